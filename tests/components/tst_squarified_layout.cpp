// The squarified treemap layout: areas in proportion, every block inside, floors, left-out weights.

#include "components/squarified_layout.h"

#include <QTest>
#include <cmath>
#include <limits>

using Weights = std::vector<double>;
Q_DECLARE_METATYPE(Weights)

namespace {

constexpr double tolerance = 1e-6;

bool inside(const QRectF &block, const QRectF &area)
{
    return block.left() >= area.left() - tolerance && block.top() >= area.top() - tolerance &&
           block.right() <= area.right() + tolerance && block.bottom() <= area.bottom() + tolerance;
}

bool overlap(const QRectF &a, const QRectF &b)
{
    const double w = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const double h = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    return w > tolerance && h > tolerance;
}

} // namespace

class TestSquarifiedLayout : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void single_block_fills_the_area();
    void floors_that_cannot_be_met_give_no_layout();
    void empty_area_or_no_counting_weight_gives_no_layout();
    void equal_weights_in_a_square_give_squares();
};

void TestSquarifiedLayout::layout_data()
{
    QTest::addColumn<Weights>("weights");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<double>("min_area");

    const QRectF widget(5, 5, 390, 290);
    QTest::newRow("proportional") << Weights{6, 6, 4, 3, 2, 2, 1} << QRectF(0, 0, 600, 400) << 0.0;
    QTest::newRow("input order kept, unsorted") << Weights{1, 50, 2, 30, 3} << widget << 0.0;
    QTest::newRow("zero, negative, NaN and infinity left out")
        << Weights{10, 0, -5, std::nan(""), std::numeric_limits<double>::infinity(), 20} << widget << 0.0;
    QTest::newRow("floor lifts the small blocks") << Weights{100000, 1, 1, 1, 1, 1} << widget << 1000.0;
    QTest::newRow("floor on many small blocks") << Weights(100, 1.0) << widget << 1000.0;
    Weights many(10000);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = 1 + static_cast<double>((i * 7919) % 1000);
    QTest::newRow("10,000 blocks") << many << QRectF(0, 0, 1920, 1080) << 20.0;
    QTest::newRow("tall area") << Weights{3, 2, 1} << QRectF(10, 20, 50, 800) << 0.0;
}

void TestSquarifiedLayout::layout()
{
    QFETCH(Weights, weights);
    QFETCH(QRectF, area);
    QFETCH(double, min_area);

    const auto rects = treemap::squarified_layout(weights, area, min_area);
    QVERIFY(rects);
    QCOMPARE(rects->size(), weights.size());

    double weight_sum = 0;
    for (double w : weights)
        if (std::isfinite(w) && w > 0)
            weight_sum += w;
    const auto areas = treemap::fitted_areas(weights, area.width() * area.height(), min_area);
    QVERIFY(areas);

    double covered = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const QRectF &block = (*rects)[i];
        const bool counts = std::isfinite(weights[i]) && weights[i] > 0;
        if (!counts) {
            QVERIFY2(block.isNull(), qPrintable(QString::number(i)));
            continue;
        }
        QVERIFY2(inside(block, area), qPrintable(QString::number(i)));
        const double block_area = block.width() * block.height();
        covered += block_area;
        QVERIFY2(std::abs(block_area - (*areas)[i]) <= 1e-6 * area.width() * area.height(),
                 qPrintable(QString::number(i)));
        if (min_area > 0)
            QVERIFY(block_area >= min_area * (1 - 1e-9));
        else
            QVERIFY(std::abs(block_area / (area.width() * area.height()) - weights[i] / weight_sum) < 1e-9);
    }
    QVERIFY(std::abs(covered - area.width() * area.height()) < 1e-6 * covered);
    if (weights.size() <= 200) {
        for (std::size_t i = 0; i < rects->size(); ++i)
            for (std::size_t k = i + 1; k < rects->size(); ++k)
                QVERIFY2(!overlap((*rects)[i], (*rects)[k]),
                         qPrintable(QStringLiteral("%1 %2").arg(i).arg(k)));
    }
}

void TestSquarifiedLayout::single_block_fills_the_area()
{
    const auto rects = treemap::squarified_layout(Weights{42.5}, QRectF(5, 5, 390, 290), 1000);
    QVERIFY(rects);
    QCOMPARE(rects->front(), QRectF(5, 5, 390, 290));
}

void TestSquarifiedLayout::floors_that_cannot_be_met_give_no_layout()
{
    // 121 blocks of 1000 px² need more than 110,000 px².
    QVERIFY(!treemap::squarified_layout(Weights(121, 1.0), QRectF(0, 0, 400, 275), 1000));
    QVERIFY(treemap::squarified_layout(Weights(110, 1.0), QRectF(0, 0, 400, 275), 1000));
}

void TestSquarifiedLayout::empty_area_or_no_counting_weight_gives_no_layout()
{
    QVERIFY(!treemap::squarified_layout(Weights{1, 2}, QRectF(0, 0, 0, 100)));
    QVERIFY(!treemap::squarified_layout(Weights{1, 2}, QRectF(0, 0, 100, -1)));
    QVERIFY(!treemap::squarified_layout(Weights{0, -1}, QRectF(0, 0, 100, 100)));
    QVERIFY(!treemap::squarified_layout(Weights{}, QRectF(0, 0, 100, 100)));
}

void TestSquarifiedLayout::equal_weights_in_a_square_give_squares()
{
    const auto rects = treemap::squarified_layout(Weights(4, 1.0), QRectF(0, 0, 200, 200));
    QVERIFY(rects);
    for (const QRectF &block : *rects) {
        QVERIFY(std::abs(block.width() - 100) < tolerance);
        QVERIFY(std::abs(block.height() - 100) < tolerance);
    }
}

QTEST_APPLESS_MAIN(TestSquarifiedLayout)
#include "tst_squarified_layout.moc"
