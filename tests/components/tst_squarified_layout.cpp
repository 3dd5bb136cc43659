// The squarified treemap layout: areas in proportion, every block inside, floors (lowered to equal
// shares where they do not fit), weights of any size, left-out weights.

#include "components/squarified_layout.h"

#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>

using Weights = std::vector<double>;
// Lets a test data column hold a vector of weights.
Q_DECLARE_METATYPE(Weights)

namespace {

// Slack in the units of the area, for edges that are off by floating-point rounding.
constexpr double tolerance = 1e-6;

bool inside(const QRectF &block, const QRectF &area)
{
    return block.left() >= area.left() - tolerance && block.top() >= area.top() - tolerance &&
           block.right() <= area.right() + tolerance && block.bottom() <= area.bottom() + tolerance;
}

// Blocks that only touch do not overlap: spans 0 to 10 and 10 to 20 give a width of 0. Separate
// blocks give a negative one, so both sides must exceed the tolerance.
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
    void empty_area_or_no_counting_weight_gives_no_layout();
    void equal_weights_in_a_square_give_squares();
};

void TestSquarifiedLayout::layout_data()
{
    QTest::addColumn<Weights>("weights");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<double>("min_area");

    const QRectF widget(5, 5, 390, 290);
    // Two of these add up to about 1.33 times the largest double, which is infinity, though each
    // is finite.
    const double huge = std::numeric_limits<double>::max() / 1.5;
    // The weights sum to 24 on 240,000 px², so weight 6 gets 60,000 px².
    QTest::newRow("proportional") << Weights{6, 6, 4, 3, 2, 2, 1} << QRectF(0, 0, 600, 400) << 0.0;
    QTest::newRow("input order kept, unsorted") << Weights{1, 50, 2, 30, 3} << widget << 0.0;
    QTest::newRow("zero, negative, NaN and infinity left out")
        << Weights{10, 0, -5, std::nan(""), std::numeric_limits<double>::infinity(), 20} << widget << 0.0;
    // In proportion, a weight of 1 would get only about 1.13 px² of the 113,100.
    QTest::newRow("floor lifts the small blocks") << Weights{100000, 1, 1, 1, 1, 1} << widget << 1000.0;
    // The floors take 100,000 px² of 113,100 and so fit; each block gets 1,131.
    QTest::newRow("floor on many small blocks") << Weights(100, 1.0) << widget << 1000.0;
    Weights many(10000);
    // A repeatable spread of weights from 1 to 1000, in no sorted order.
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = 1 + static_cast<double>((i * 7919) % 1000);
    QTest::newRow("10,000 blocks") << many << QRectF(0, 0, 1920, 1080) << 20.0;
    QTest::newRow("tall area") << Weights{3, 2, 1} << QRectF(10, 20, 50, 800) << 0.0;
    // 121 blocks of 1000 px² need more than 110,000 px²: the floor becomes an equal share.
    QTest::newRow("floors beyond the area") << Weights(121, 1.0) << QRectF(0, 0, 400, 275) << 1000.0;
    // Ten floors need 10,000 px² but only 9,000 exist, so each block gets 900 whatever its weight.
    QTest::newRow("floors beyond the area, uneven weights")
        << Weights{5000, 1, 2, 3, 4000, 5, 6, 7, 8, 9} << QRectF(0, 0, 100, 90) << 1000.0;
    Weights funds(20000);
    // The cube makes most weights small, with a few near 600.
    for (std::size_t i = 0; i < funds.size(); ++i)
        funds[i] = 0.01 + std::pow(static_cast<double>((i * 104729) % 1000) / 1000.0, 3) * 600;
    // The floors would need 4,000,000 px² of 1,342,752, so each share drops to about 67.
    QTest::newRow("20,000 blocks at a floor of 200") << funds << QRectF(12, 30, 1576, 852) << 200.0;
    QTest::newRow("sizes whose sum is not finite") << Weights{huge, huge, 1} << widget << 0.0;
    QTest::newRow("sizes whose sum is not finite, with a floor")
        << Weights{huge, 1, huge} << widget << 5000.0;
}

// Recomputes the expected areas independently of the layout and checks each block against them.
void TestSquarifiedLayout::layout()
{
    QFETCH(Weights, weights);
    QFETCH(QRectF, area);
    QFETCH(double, min_area);

    const auto rects = treemap::squarified_layout(weights, area, min_area);
    QVERIFY(rects);
    QCOMPARE(rects->size(), weights.size());

    // Shares of the weights divided by the largest (their plain sum may not be finite).
    double largest = 0;
    std::size_t count = 0;
    for (double w : weights) {
        if (std::isfinite(w) && w > 0) {
            largest = std::max(largest, w);
            ++count;
        }
    }
    // Needs a second pass because the largest weight must be known first. For the weights 6, 6, 4,
    // 3, 2, 2, 1 the sum is 4, and weight 6 gets 1 / 4 of the area.
    double share_sum = 0;
    for (double w : weights)
        if (std::isfinite(w) && w > 0)
            share_sum += w / largest;
    const double total = area.width() * area.height();
    // The floor each block gets: `min_area`, or an equal share where the floors do not fit.
    const bool floors_overflow = static_cast<double>(count) * min_area > total;
    const double floor = floors_overflow ? total / static_cast<double>(count) : min_area;

    double covered = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const QRectF &block = (*rects)[i];
        const bool counts = std::isfinite(weights[i]) && weights[i] > 0;
        // A left-out weight keeps its place as a null block, so results and weights share their
        // indexes.
        if (!counts) {
            QVERIFY2(block.isNull(), qPrintable(QString::number(i)));
            continue;
        }
        QVERIFY2(inside(block, area), qPrintable(QString::number(i)));
        const double block_area = block.width() * block.height();
        covered += block_area;
        QVERIFY2(block_area >= floor * (1 - 1e-6), qPrintable(QString::number(i)));
        // Exact areas are known in two cases: equal shares when the floors do not fit, plain
        // proportion when there is no floor. Otherwise only the lower bound above is checked.
        if (floors_overflow)
            QVERIFY2(std::abs(block_area - floor) <= 1e-6 * floor, qPrintable(QString::number(i)));
        else if (min_area == 0)
            QVERIFY2(std::abs(block_area / total - weights[i] / largest / share_sum) < 1e-9,
                     qPrintable(QString::number(i)));
    }
    // Together with the inside and overlap checks, a matching sum means that no gap is left.
    QVERIFY(std::abs(covered - total) < 1e-6 * covered);
    // Comparing all pairs grows with the square of the count: 20,000 blocks would need about 200
    // million comparisons.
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

// An area without positive width and height, or weights of which none is finite and positive,
// gives an empty result rather than a list of null blocks.
void TestSquarifiedLayout::empty_area_or_no_counting_weight_gives_no_layout()
{
    QVERIFY(!treemap::squarified_layout(Weights{1, 2}, QRectF(0, 0, 0, 100)));
    QVERIFY(!treemap::squarified_layout(Weights{1, 2}, QRectF(0, 0, 100, -1)));
    QVERIFY(!treemap::squarified_layout(Weights{0, -1}, QRectF(0, 0, 100, 100)));
    QVERIFY(!treemap::squarified_layout(Weights{}, QRectF(0, 0, 100, 100)));
}

// Each block gets 10,000 px². Four strips of 50 x 200 would have that area too, so the sides are
// checked, not the area.
void TestSquarifiedLayout::equal_weights_in_a_square_give_squares()
{
    const auto rects = treemap::squarified_layout(Weights(4, 1.0), QRectF(0, 0, 200, 200));
    QVERIFY(rects);
    for (const QRectF &block : *rects) {
        QVERIFY(std::abs(block.width() - 100) < tolerance);
        QVERIFY(std::abs(block.height() - 100) < tolerance);
    }
}

// No application object is created; the layout works on plain numbers and rectangles.
QTEST_APPLESS_MAIN(TestSquarifiedLayout)
#include "tst_squarified_layout.moc"
