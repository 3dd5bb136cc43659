/*
 * Checks the behaviour of small widgets through three kinds of evidence: values read back from
 * them, the rectangles they lay out, and the pixels of an image taken with grab(). A slot ending
 * in _data fills a table, and the test of the same name then runs once per row. The tests share no
 * state, so their order does not matter. Within a test order does matter: where pixels or laid-out
 * rectangles are compared, the size is set before they are read, and the comparisons that depend
 * on a real window wait until it is exposed.
 */
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "components/basic_widget.h"
#include "components/custom_bar_chart.h"
#include "components/custom_indicator.h"
#include "components/custom_tree_widget_item.h"
#include "components/index_card.h"
#include "components/segmented_bar.h"
#include "components/vflow_layout.h"
#include "components/view_load.h"
#include "components/view_notice.h"

#include <algorithm>
#include <cmath>
#include <limits>

using Rects = QList<QRect>;

class TestWidgets : public QObject
{
    Q_OBJECT

private slots:
    void tree_item_parse_data();
    void tree_item_parse();
    void tree_item_sort_data();
    void tree_item_sort();
    void tree_item_sort_follows_changed_text();

    void bar_chart_scale_and_layout();
    void bar_chart_empty_and_zero();
    void bar_chart_set_data_refuses_bad_values();
    void bar_chart_paints_bars();
    void bar_chart_extreme_values_data();
    void bar_chart_extreme_values();
    void bar_chart_labels_keep_their_place();

    void indicator_clamps_data();
    void indicator_clamps();
    void indicator_paints_segments_and_marker();

    void segmented_bar_rejects_wrong_count();
    void segmented_bar_geometry_data();
    void segmented_bar_geometry();

    void flow_layout_geometry_data();
    void flow_layout_geometry();
    void flow_layout_sizes();

    void index_card_data();
    void index_card();
    void index_card_hidden_label_stays_hidden();
    void index_card_looks_like_its_sheets_data();
    void index_card_looks_like_its_sheets();

    void basic_widget_paints_black();

    void one_line_failure_fits_data();
    void one_line_failure_fits();
    void failure_status_ends_with_the_next_load();
};

// ---- sortable row -------------------------------------------------------------------------

void TestWidgets::tree_item_parse_data()
{
    // The whole text has to be a number once surrounding blanks and trailing percent signs are
    // gone; a leading number, as in a date or 3/100, is not enough. Text that fails gives 0.0
    // together with false, so a caller has to look at the flag to tell it from a real zero.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("percent") << "12.5%" << true << 12.5;
    QTest::newRow("negative percent") << "-1.20%" << true << -1.2;
    QTest::newRow("blank before percent") << "5 %" << true << 5.0;
    QTest::newRow("two percent signs") << "50%%" << true << 50.0;
    QTest::newRow("plus sign") << "+2.5%" << true << 2.5;
    QTest::newRow("fund code") << "000001" << true << 1.0;
    QTest::newRow("exponent") << "1e3" << true << 1000.0;
    QTest::newRow("surrounding blanks") << "  7 " << true << 7.0;
    QTest::newRow("dashes") << "--" << false << 0.0;
    QTest::newRow("dashes with percent") << "--%" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("lone percent") << "%" << false << 0.0;
    QTest::newRow("date") << "2024-05-06" << false << 0.0;
    QTest::newRow("rank") << "3/100" << false << 0.0;
    QTest::newRow("grouping") << "1,234.56" << false << 0.0;
    QTest::newRow("unit") << "12亿" << false << 0.0;
    QTest::newRow("word") << "股票型" << false << 0.0;
    QTest::newRow("hex") << "0x10" << false << 0.0;
}

void TestWidgets::tree_item_parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const auto [parsed, ok] = CustomTreeWidgetItem::parse_value(text);
    QCOMPARE(ok, valid);
    QCOMPARE(parsed, value);
}

void TestWidgets::tree_item_sort_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("order");
    // Rows without a number have no order among themselves, so the table splits the outcome into
    // an exact head and a tail that is compared without regard to order.
    QTest::addColumn<QStringList>("numbers");    // expected head, exact order
    QTest::addColumn<QStringList>("no_numbers"); // expected tail, any order

    // The percent sign does not scale the value: 12.5% counts as 12.5 and so comes before the
    // plain 100.
    const QStringList mixed{"3%", "--", "12.5%", "-1.20%", "", "0.50%", "abc", "100"};
    QTest::newRow("percent ascending")
        << mixed << int(Qt::AscendingOrder) << QStringList{"-1.20%", "0.50%", "3%", "12.5%", "100"}
        << QStringList{"", "--", "abc"};
    QTest::newRow("percent descending")
        << mixed << int(Qt::DescendingOrder) << QStringList{"100", "12.5%", "3%", "0.50%", "-1.20%"}
        << QStringList{"", "--", "abc"};
    QTest::newRow("codes") << QStringList{"161725", "000001", "--", "005827"} << int(Qt::AscendingOrder)
                           << QStringList{"000001", "005827", "161725"} << QStringList{"--"};
    QTest::newRow("names only") << QStringList{"乙", "甲", "丙"} << int(Qt::DescendingOrder) << QStringList{}
                                << QStringList{"丙", "乙", "甲"};
}

void TestWidgets::tree_item_sort()
{
    QFETCH(QStringList, cells);
    QFETCH(int, order);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, no_numbers);

    QTreeWidget tree;
    tree.setColumnCount(1);
    for (const QString &cell : cells)
        (new CustomTreeWidgetItem(&tree))->setText(0, cell);
    tree.setSortingEnabled(true);
    tree.sortByColumn(0, Qt::SortOrder(order));

    QStringList result;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        result << tree.topLevelItem(i)->text(0);
    QCOMPARE(result.mid(0, numbers.size()), numbers);
    QStringList tail = result.mid(numbers.size());
    tail.sort();
    no_numbers.sort();
    QCOMPARE(tail, no_numbers);

    // The same rows sorted the other way keep the rows without numbers at the end.
    tree.sortByColumn(0, order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    // QTreeWidget sorts downwards by turning the comparison round, which would carry the rows
    // without numbers to the top; the row's comparison has to take the tree's sort order into
    // account to keep them last in both directions.
    QStringList again;
    for (int i = numbers.size(); i < tree.topLevelItemCount(); ++i)
        again << tree.topLevelItem(i)->text(0);
    again.sort();
    QCOMPARE(again, no_numbers);
}

void TestWidgets::tree_item_sort_follows_changed_text()
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    // Texts given to the constructor, and texts set afterwards.
    new CustomTreeWidgetItem(&tree, QStringList{QStringLiteral("a"), QStringLiteral("3")});
    auto *changed = new CustomTreeWidgetItem(&tree);
    changed->setText(0, QStringLiteral("b"));
    changed->setText(1, QStringLiteral("1"));
    auto *second = new CustomTreeWidgetItem(&tree);
    second->setText(0, QStringLiteral("c"));
    second->setText(1, QStringLiteral("2"));
    tree.setSortingEnabled(true);
    tree.sortByColumn(1, Qt::AscendingOrder);
    const auto order = [&tree] {
        QString names;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            names += tree.topLevelItem(i)->text(0);
        return names;
    };
    // The second column holds a = 3, b = 1, c = 2, so rising order reads b, c, a.
    QCOMPARE(order(), QStringLiteral("bca"));

    // A sorted cell whose text changes sorts by its new number, and by none once it has none.
    changed->setText(1, QStringLiteral("5%"));
    tree.sortByColumn(1, Qt::AscendingOrder);
    // b now stands at 5, behind c = 2 and a = 3; a number kept from the first sort would leave it
    // in front.
    QCOMPARE(order(), QStringLiteral("cab"));
    second->setText(1, QStringLiteral("--"));
    tree.sortByColumn(1, Qt::DescendingOrder);
    QCOMPARE(order(), QStringLiteral("bac"));
}

// ---- bar chart ----------------------------------------------------------------------------

void TestWidgets::bar_chart_scale_and_layout()
{
    CustomBarChart chart;
    chart.resize(400, 300);
    QVERIFY(chart.set_data({{"A", 10}, {"B", -5}}));
    // At 400 by 300 the plot keeps 50 pixels free at the left, top and right and 100 at the
    // bottom. The zero line runs through its middle, at 50 + 75 = 125.
    QCOMPARE(chart.chart_rect(), QRectF(50, 50, 300, 150));
    QCOMPARE(chart.center_y(), 125.0);
    // The range is the largest magnitude with a fifth added, 10 * 1.2, and it stands for half the
    // plot's height. So 10 takes 10 / 12 of 75 = 62.5 pixels upwards from the zero line, and -5
    // takes 31.25 downwards.
    QCOMPARE(chart.value_range(), 12.0);
    // The gap between bars is half a bar wide: two bars and one gap are 2.5 widths, 300 / 2.5 =
    // 120, and the second bar starts at 50 + 120 + 60 = 230.
    QCOMPARE(chart.bar_rect(0), QRectF(50, 62.5, 120, 62.5));
    QCOMPARE(chart.bar_rect(1), QRectF(230, 125, 120, 31.25));

    // Small magnitudes have no floor; one bar fills the plot width.
    QVERIFY(chart.set_data({{"tiny", 0.05}}));
    QVERIFY(qAbs(chart.value_range() - 0.06) < 1e-12);
    QCOMPARE(chart.bar_rect(0).width(), 300.0);
    QVERIFY(qAbs(chart.bar_rect(0).height() - 75.0 / 1.2) < 1e-9);

    // 40 bars at the minimum size.
    QList<QPair<QString, QVariant>> many;
    for (int i = 0; i < 40; ++i)
        many.append({QString::number(i), i});
    QVERIFY(chart.set_data(many));
    // Forty bars and 39 half-width gaps make 59.5 bar widths across the 300 pixels, and the last
    // bar ends at the right edge of the plot, 350.
    QVERIFY(qAbs(chart.bar_rect(0).width() - 300.0 / 59.5) < 1e-9);
    QVERIFY(qAbs(chart.bar_rect(39).right() - 350.0) < 1e-9);
}

void TestWidgets::bar_chart_empty_and_zero()
{
    CustomBarChart chart;
    QCOMPARE(chart.minimumSize(), QSize(320, 200));
    QCOMPARE(chart.title, QStringLiteral("基金日收益排行"));
    QVERIFY(chart.data.isEmpty());
    // Without data the largest magnitude is taken as 1, so the scale is 1.2 and not zero.
    QCOMPARE(chart.max_value(), 1.0);
    QCOMPARE(chart.value_range(), 1.2);

    chart.resize(400, 300);
    QVERIFY(chart.set_data({{"a", 0}, {"b", 0.0}}));
    // Data of zeros alone, unlike no data, gives a range of 0. A bar's height cannot then come
    // from a division by the range; it is a fixed 4 pixels set across the zero line.
    QCOMPARE(chart.value_range(), 0.0);
    QCOMPARE(chart.bar_rect(1).height(), 4.0);
    QCOMPARE(chart.bar_rect(1).center().y(), chart.center_y());
    QVERIFY(!chart.grab().isNull()); // paints without dividing by the zero range

    // An empty list is valid data: it is accepted and clears the chart, and the background still
    // gets painted.
    QVERIFY(chart.set_data({}));
    QVERIFY(chart.data.isEmpty());
    const QImage image = chart.grab().toImage();
    QCOMPARE(image.pixelColor(395, 295), QColor(3, 28, 32));
}

void TestWidgets::bar_chart_set_data_refuses_bad_values()
{
    CustomBarChart chart;
    QVERIFY(chart.set_data({{"text value", QStringLiteral("12.5")}, {"int", 3}}));
    QCOMPARE(chart.data.value(0).second, 12.5);
    QCOMPARE(chart.data.value(1).second, 3.0);

    const auto before = chart.data;
    QString error;
    // The list is taken whole or not at all: the first pair is good, but the second stops it too,
    // and the data set before stays.
    QVERIFY(!chart.set_data({{"ok", 1}, {"bad", QStringLiteral("abc")}}, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!chart.set_data({{"null", QVariant()}}));
    QVERIFY(!chart.set_data({{"grouped", QStringLiteral("1,234.5")}}));
    // Infinity is a double but has no place on a finite scale, so it is refused like text that is
    // no number.
    QVERIFY(!chart.set_data({{"inf", std::numeric_limits<double>::infinity()}}));
    QCOMPARE(chart.data, before);
}

void TestWidgets::bar_chart_paints_bars()
{
    CustomBarChart chart;
    chart.resize(400, 300);
    QVERIFY(chart.set_data({{"A", 10}, {"B", -5}, {"C", 0}}));
    const QImage image = chart.grab().toImage();
    // Colours go by sign: red above zero, green below, grey for zero. The probes lie on the fill
    // of the bars, the grey one 20 pixels beside the middle of a bar just 4 pixels high.
    QCOMPARE(image.pixelColor(chart.bar_rect(0).center().toPoint() + QPoint(0, 12)), QColor(231, 76, 60));
    QCOMPARE(image.pixelColor(chart.bar_rect(1).center().toPoint()), QColor(46, 204, 113));
    QCOMPARE(image.pixelColor(chart.bar_rect(2).center().toPoint() + QPoint(20, 0)), QColor(149, 165, 166));
    QCOMPARE(image.pixelColor(2, 2), QColor(3, 28, 32));
}

// Values near the largest double keep a finite scale: the tallest bar fills its half of the plot
// and is painted in its colour.
void TestWidgets::bar_chart_extreme_values_data()
{
    QTest::addColumn<QVariantList>("values");
    const double largest = std::numeric_limits<double>::max();
    // 1.2 times the largest double would overflow to infinity and flatten the bars to nothing, so
    // the range has to stop at a finite value here.
    QTest::newRow("largest of both signs") << QVariantList{largest, -largest};
    QTest::newRow("flat 1e308") << QVariantList{1e308, 1e308};
    QTest::newRow("flat 1e20 as text") << QVariantList{QStringLiteral("1e20"), QStringLiteral("1e20")};
}

void TestWidgets::bar_chart_extreme_values()
{
    QFETCH(QVariantList, values);
    CustomBarChart chart;
    chart.resize(400, 300);
    QList<QPair<QString, QVariant>> data;
    for (const QVariant &value : values)
        data.append({QString::number(data.size()), value});
    QVERIFY(chart.set_data(data));
    QVERIFY(std::isfinite(chart.value_range()) && chart.value_range() > 0);
    double tallest = 0;
    for (int i = 0; i < data.size(); ++i) {
        QVERIFY(std::isfinite(chart.bar_rect(i).height()) && chart.bar_rect(i).height() > 0);
        tallest = std::max(tallest, chart.bar_rect(i).height());
    }
    // With a fifth added to the range the tallest bar takes 1 / 1.2, about 0.83, of its half;
    // where the range cannot grow that far it takes more. 0.8 leaves a little room below both.
    QVERIFY(tallest > 0.8 * chart.chart_rect().height() / 2);
    const QImage image = chart.grab().toImage();
    QCOMPARE(image.pixelColor(chart.bar_rect(0).center().toPoint()), QColor(231, 76, 60));
}

// Labels of huge values stay short: the value above a bar in exponent form, the axis levels
// within the left margin rather than across the plot.
void TestWidgets::bar_chart_labels_keep_their_place()
{
    CustomBarChart chart;
    chart.resize(400, 300);
    QVERIFY(chart.set_data({{"A", 1e308}, {"B", -1e20}, {"C", 12.345}}));
    QCOMPARE(chart.value_label(0), QStringLiteral("1.00e+308"));
    QCOMPARE(chart.value_label(1), QStringLiteral("-1.00e+20"));
    QCOMPARE(chart.value_label(2), QStringLiteral("12.35"));
    QCOMPARE(chart.value_label(3), QString());

    // The top level's label stands at the top edge of the plot, left of the title: nothing white
    // may be drawn there inside the plot.
    const QImage image = chart.grab().toImage();
    const QRectF area = chart.chart_rect();
    // The strip spans 6 pixels either side of the plot's top edge, y 44 to 56, and x 52 to 139.
    // Near-white means that the three channels are at 200 or more together, which the bar colours
    // and the dark background do not reach.
    for (int y = int(area.top()) - 6; y <= int(area.top()) + 6; ++y) {
        for (int x = int(area.left()) + 2; x < int(area.left()) + 90; ++x) {
            const QColor c = image.pixelColor(x, y);
            QVERIFY2(c.red() < 200 || c.green() < 200 || c.blue() < 200,
                     qPrintable(QStringLiteral("label ink at %1,%2").arg(x).arg(y)));
        }
    }
}

// ---- gauge --------------------------------------------------------------------------------

void TestWidgets::indicator_clamps_data()
{
    QTest::addColumn<double>("input");
    QTest::addColumn<double>("stored");
    QTest::newRow("below") << -5.0 << 0.0;
    QTest::newRow("above") << 150.0 << 100.0;
    QTest::newRow("fraction kept") << 37.5 << 37.5;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("hundred") << 100.0 << 100.0;
    // NaN compares false with both limits, so a clamp made of comparisons alone could let it
    // through; it has to end up as 0.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
}

void TestWidgets::indicator_clamps()
{
    QFETCH(double, input);
    QFETCH(double, stored);
    CustomIndicator indicator;
    QCOMPARE(indicator.value(), 0.0);
    indicator.set_value(input);
    QCOMPARE(indicator.value(), stored);
    QCOMPARE(indicator.height(), 50);
    QCOMPARE(indicator.minimumWidth(), 200);
}

void TestWidgets::indicator_paints_segments_and_marker()
{
    QWidget host;
    host.setStyleSheet("background: white;");
    auto *indicator = new CustomIndicator(&host, QColor("#B7BBFF"), QColor("#0000FF"));
    indicator->resize(200, 50);
    indicator->set_value(30);
    const QImage image = indicator->grab().toImage();
    const QColor active("#0000FF"), bg("#B7BBFF");
    QCOMPARE(image.pixelColor(25, 20), active);  // segment 0 full
    QCOMPARE(image.pixelColor(59, 20), active);  // segment 1 filled to x 63
    QCOMPARE(image.pixelColor(80, 20), bg);      // rest of segment 1
    QCOMPARE(image.pixelColor(125, 20), bg);     // segment 2
    // 30 of 100 on a width of 200 puts the marker at x 60; y 26 lies below the line, which the
    // other probes hit at y 20.
    QCOMPARE(image.pixelColor(60, 26), active);  // marker under the line at x 60
    QVERIFY(image.pixelColor(50, 20) != active); // gap between the segments
}

// ---- segmented bar ------------------------------------------------------------------------

void TestWidgets::segmented_bar_rejects_wrong_count()
{
    SegmentedBar bar;
    QCOMPARE(bar.height(), 3);
    // The attribute tells Qt that the widget paints its whole area itself, which holds as long as
    // the segments fill the bar.
    QVERIFY(bar.testAttribute(Qt::WA_OpaquePaintEvent));
    // A list of the wrong length changes nothing: after the refusal the four segments still have
    // their starting weight of 1.0.
    for (const QList<double> &wrong :
         {QList<double>{1, 2, 3}, QList<double>{1, 2, 3, 4, 5}, QList<double>{}}) {
        QString error;
        QVERIFY(!bar.set_all_width_ratios(wrong, &error));
        QCOMPARE(error, QStringLiteral("必须提供4个宽度比例值"));
        for (const auto &segment : bar.segments())
            QCOMPARE(segment.ratio, 1.0);
    }
    // A negative weight counts as 0; kept as -3 it would cancel the others, 2 + 0 + 1, and leave a
    // sum of 0 to divide by.
    QVERIFY(bar.set_all_width_ratios({-3, 2, 0, 1}));
    QCOMPARE(bar.segments().at(0).ratio, 0.0);
    QCOMPARE(bar.segments().at(1).ratio, 2.0);

    // Indexes outside 0..3 are ignored. The last segment keeping its own colour shows that -1 does
    // not count from the end and that 4 is not pulled back to 3.
    bar.set_segment_color(4, Qt::black);
    bar.set_segment_color(-1, Qt::black);
    bar.set_segment_color(2, QColor("#F1C40F"));
    QCOMPARE(bar.segments().at(2).color, QColor("#F1C40F"));
    QCOMPARE(bar.segments().at(3).color, QColor("#F333FF"));
}

void TestWidgets::segmented_bar_geometry_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<double>>("ratios");
    QTest::addColumn<QList<double>>("lefts"); // -1: segment not drawn
    QTest::addColumn<QList<double>>("widths");
    QTest::newRow("equal") << 300 << QList<double>{1, 1, 1, 1} << QList<double>{0, 75, 150, 225}
                           << QList<double>{75, 75, 75, 75};
    // 301 / 4 is 75.25: edges stay fractional, so the segments meet without a gap and no rounding
    // adds up.
    QTest::newRow("fractional") << 301 << QList<double>{1, 1, 1, 1} << QList<double>{0, 75.25, 150.5, 225.75}
                                << QList<double>{75.25, 75.25, 75.25, 75.25};
    QTest::newRow("last empty") << 300 << QList<double>{60, 30, 10, 0} << QList<double>{0, 180, 270, -1}
                                << QList<double>{180, 90, 30, 0};
    // Weights are shares of their own sum: 30 of 50 gives 0.6 * 300 = 180, the same as 60 of 100
    // in the row before.
    QTest::newRow("sum not 100") << 300 << QList<double>{30, 15, 5, 0} << QList<double>{0, 180, 270, -1}
                                 << QList<double>{180, 90, 30, 0};
    QTest::newRow("only last") << 300 << QList<double>{0, 0, 0, 5} << QList<double>{-1, -1, -1, 0}
                               << QList<double>{0, 0, 0, 300};
}

void TestWidgets::segmented_bar_geometry()
{
    QFETCH(int, width);
    QFETCH(QList<double>, ratios);
    QFETCH(QList<double>, lefts);
    QFETCH(QList<double>, widths);
    SegmentedBar bar;
    bar.resize(width, 3);
    QVERIFY(bar.set_all_width_ratios(ratios));
    // The list keeps a place for each segment, with a null rectangle where the weight is 0, so an
    // index means the same segment as in segments().
    const QList<QRectF> rects = bar.segment_rects();
    QCOMPARE(rects.size(), 4);
    for (int i = 0; i < 4; ++i) {
        if (lefts[i] < 0) {
            QVERIFY2(rects[i].isNull(), qPrintable(QString::number(i)));
            continue;
        }
        QCOMPARE(rects[i].left(), lefts[i]);
        QCOMPARE(rects[i].width(), widths[i]);
        QCOMPARE(rects[i].height(), 3.0);
    }

    // All weights 0: nothing drawn, and the parent's background shows.
    QVERIFY(bar.set_all_width_ratios({0, 0, 0, 0}));
    // A sum of 0 gives no shares to divide by, so the list is empty instead of holding four null
    // rectangles. The opaque attribute has to go as well: Qt does not draw the background behind
    // an opaque widget, and old pixels could stay.
    QVERIFY(bar.segment_rects().isEmpty());
    QVERIFY(!bar.testAttribute(Qt::WA_OpaquePaintEvent));
}

// ---- vertical flow layout -----------------------------------------------------------------

void TestWidgets::flow_layout_geometry_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("margin");
    QTest::addColumn<Rects>("expected");
    // One column of the three items: 30 + 6 + 30 + 6 + 40 is 112 high. The column starts at (0, 0)
    // even in the row with margins of 5, because margins count towards the size asked for and do
    // not shift the items.
    const Rects one_column{{0, 0, 40, 30}, {0, 36, 60, 30}, {0, 72, 50, 40}};
    // The third item would end at 112, beyond 100, so it opens a second column at x 66: the widest
    // item of the first, 60, plus the spacing of 6.
    QTest::newRow("third item breaks")
        << QRect(0, 0, 100, 100) << 0 << Rects{{0, 0, 40, 30}, {0, 36, 60, 30}, {66, 0, 50, 40}};
    QTest::newRow("minimum size with margins") << QRect(0, 0, 70, 122) << 5 << one_column;
    // An exact fit still breaks: the column needs 112 and has 112. In the row before, the margins
    // leave 10 more pixels and the column holds.
    QTest::newRow("minimum size without margins")
        << QRect(0, 0, 60, 112) << 0 << Rects{{0, 0, 40, 30}, {0, 36, 60, 30}, {66, 0, 50, 40}};
    // With no height the items stand side by side, but the first of a column stays where it is, so
    // no empty column appears: x is 0, then 40 + 6, then 46 + 60 + 6.
    QTest::newRow("zero height") << QRect(0, 0, 10, 0) << 0
                                 << Rects{{0, 0, 40, 30}, {46, 0, 60, 30}, {112, 0, 50, 40}};
    QTest::newRow("offset origin") << QRect(10, 20, 100, 200) << 0
                                   << Rects{{10, 20, 40, 30}, {10, 56, 60, 30}, {10, 92, 50, 40}};
}

void TestWidgets::flow_layout_geometry()
{
    QFETCH(QRect, area);
    QFETCH(int, margin);
    QFETCH(Rects, expected);

    QVFlowLayout layout(nullptr, -1, 6, 6);
    layout.setContentsMargins(margin, margin, margin, margin);
    layout.addItem(new QSpacerItem(40, 30));
    layout.addItem(new QSpacerItem(60, 30));
    layout.addItem(new QSpacerItem(50, 40));
    layout.setGeometry(area);
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(layout.itemAt(i)->geometry(), expected[i]);
}

void TestWidgets::flow_layout_sizes()
{
    QVFlowLayout layout(nullptr, -1, 6, 6);
    layout.setContentsMargins(5, 5, 5, 5);
    QCOMPARE(layout.minimumSize(), QSize(10, 10));
    layout.addItem(new QSpacerItem(40, 30));
    layout.addItem(new QSpacerItem(60, 30));
    layout.addItem(new QSpacerItem(50, 40));
    // Called with true, doLayout() gives the size of a single column, 60 for the widest item and
    // 112 high. The empty rectangle forces no breaks here, unlike the zero height given to
    // setGeometry() in the geometry test. minimumSize() then adds the margins, 60 + 10 and 112 +
    // 10.
    QCOMPARE(layout.doLayout(QRect(), true), std::make_pair(60, 112));
    QCOMPARE(layout.minimumSize(), QSize(70, 122));
    QCOMPARE(layout.sizeHint(), QSize(70, 122));
    QCOMPARE(layout.heightForWidth(1), layout.heightForWidth(1000));
    QCOMPARE(layout.expandingDirections(), Qt::Orientations());

    QVERIFY(!layout.itemAt(3));
    QVERIFY(!layout.itemAt(-1));
    QVERIFY(!layout.takeAt(5));
    // takeAt() hands the item over, so the caller has to delete it.
    QLayoutItem *taken = layout.takeAt(0);
    QVERIFY(taken);
    delete taken;
    QCOMPARE(layout.count(), 2);

    // Without a parent the derived spacings are -1 and used as they are.
    QVFlowLayout derived;
    QCOMPARE(derived.verticalSpacing(), -1);
    derived.addItem(new QSpacerItem(10, 10));
    derived.addItem(new QSpacerItem(10, 10));
    // Two items of 10 with a spacing of -1 overlap by a pixel: 10 - 1 + 10 = 19.
    QCOMPARE(derived.doLayout(QRect(), true).second, 19);

    // On a widget the layout holds widgets at their size hints; the margins only enlarge the
    // size hint, so a widget of that size keeps one column.
    QWidget host;
    auto *flow = new QVFlowLayout(&host, 5, 0, 0);
    auto *a = new QLabel("投资目标");
    auto *b = new QLabel("业绩比较基准");
    flow->addWidget(a);
    flow->addWidget(b);
    // The size hint includes the margins, 10 pixels more than the column needs, so the second
    // label stays below the first; the height of the bare column would be an exact fit, and that
    // breaks.
    host.resize(host.sizeHint());
    host.show();
    QCOMPARE(a->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(b->geometry().topLeft(), QPoint(0, a->sizeHint().height()));
}

// ---- index card ---------------------------------------------------------------------------

using OptDouble = std::optional<double>;

void TestWidgets::index_card_data()
{
    QTest::addColumn<bool>("rate");
    QTest::addColumn<double>("value");
    // An invalid QVariant stands for a figure that is missing, as opposed to 0.0, which is a
    // reading and gets a sign and a tone.
    QTest::addColumn<QVariant>("change");
    QTest::addColumn<QVariant>("percent");
    QTest::addColumn<QString>("tone");
    QTest::addColumn<QString>("value_text");
    QTest::addColumn<QString>("value_colour");
    QTest::addColumn<QString>("change_text");
    QTest::addColumn<QString>("percent_text");

    QTest::newRow("plain fall") << false << 3250.123 << QVariant(-12.5) << QVariant(-0.38) << "fall"
                                << "3250.12"
                                << "green"
                                << "-12.50"
                                << "-0.38%";
    QTest::newRow("plain zero") << false << 100.0 << QVariant(0.0) << QVariant(0.0) << "rise"
                                << "100.00"
                                << "red"
                                << "+0.00"
                                << "+0.00%";
    QTest::newRow("plain large") << false << 1234567.891 << QVariant(1.0) << QVariant(0.1) << "rise"
                                 << "1234567.89"
                                 << "red"
                                 << "+1.00"
                                 << "+0.10%";
    // Past the digits a card has room for, in exponent form: the card (and the board's column)
    // keeps its width.
    QTest::newRow("plain huge") << false << 1e20 << QVariant(-1e20) << QVariant(-1e300) << "fall"
                                << "1.00e+20"
                                << "green"
                                << "-1.00e+20"
                                << "-1.00e+300%";
    QTest::newRow("rate huge") << true << 1.7976931348623157e308 << QVariant() << QVariant() << "rise"
                               << "+1.80e+308%"
                               << "red"
                               << ""
                               << "";
    // A rate card has the value alone, shown as a signed percentage, and takes tone and colour
    // from the value's own sign; the empty texts mean that the two change labels are hidden.
    QTest::newRow("rate rise") << true << 1.234 << QVariant() << QVariant() << "rise"
                               << "+1.23%"
                               << "red"
                               << ""
                               << "";
    QTest::newRow("rate fall") << true << -0.5 << QVariant() << QVariant() << "fall"
                               << "-0.50%"
                               << "green"
                               << ""
                               << "";
    QTest::newRow("rate zero") << true << 0.0 << QVariant() << QVariant() << "rise"
                               << "+0.00%"
                               << "red"
                               << ""
                               << "";
}

void TestWidgets::index_card()
{
    QFETCH(bool, rate);
    QFETCH(double, value);
    QFETCH(QVariant, change);
    QFETCH(QVariant, percent);
    QFETCH(QString, tone);
    QFETCH(QString, value_text);
    QFETCH(QString, value_colour);
    QFETCH(QString, change_text);
    QFETCH(QString, percent_text);

    IndexCardWidget card(QStringLiteral("行业1"), 0, rate);
    QCOMPARE(card.lb_name->text(), QStringLiteral("行业1"));
    QCOMPARE(card.lb_value->text(), QStringLiteral("--"));
    QVERIFY(!card.autoFillBackground());

    card.set_data(QStringLiteral("上证指数"), value,
                  change.isValid() ? OptDouble(change.toDouble()) : std::nullopt,
                  percent.isValid() ? OptDouble(percent.toDouble()) : std::nullopt);
    QCOMPARE(card.lb_name->text(), QStringLiteral("上证指数"));
    QCOMPARE(card.tone(), tone);
    QCOMPARE(card.lb_value->text(), value_text);
    QCOMPARE(card.lb_value->palette().color(QPalette::WindowText), QColor(value_colour));
    // The card is not shown in this test, so isVisible() would be false for both labels in either
    // case; isHidden() tells whether the label itself was hidden.
    QCOMPARE(card.lb_increase_value->isHidden(), change_text.isEmpty());
    QCOMPARE(card.lb_increase_percent->isHidden(), percent_text.isEmpty());
    if (!change_text.isEmpty())
        QCOMPARE(card.lb_increase_value->text(), change_text);
    if (!percent_text.isEmpty())
        QCOMPARE(card.lb_increase_percent->text(), percent_text);
    QVERIFY(card.autoFillBackground());
    QCOMPARE(card.lb_name->textFormat(), Qt::PlainText);
}

void TestWidgets::index_card_hidden_label_stays_hidden()
{
    IndexCardWidget card(QStringLiteral("主力1"), 120);
    QCOMPARE(card.maximumWidth(), 120);
    card.set_data("a", 1.0);
    QCOMPARE(card.tone(), QString()); // no change: background untouched
    // The labels hidden by the reading without a change stay hidden when one comes, though their
    // texts are kept up to date. The tone follows the change, -1.0, and not the percent, 0.5.
    card.set_data("b", 2.0, -1.0, 0.5);
    QVERIFY(card.lb_increase_value->isHidden());
    QVERIFY(card.lb_increase_percent->isHidden());
    QCOMPARE(card.lb_increase_value->text(), QStringLiteral("-1.00"));
    QCOMPARE(card.tone(), QStringLiteral("fall"));
}

// A card painted after any run of readings looks exactly like a card that shows the last reading
// with the plain style sheets of its colours (the card's background on it and its labels, each
// label's colour and size), on the market pages' black.
void TestWidgets::index_card_looks_like_its_sheets_data()
{
    QTest::addColumn<bool>("rate");
    QTest::addColumn<QList<QVariantList>>("readings"); // value, change, percent; the last is drawn
    QTest::addColumn<QStringList>("sheets");           // card, name, value, change, percent

    const QVariant none;
    const QString rise = QStringLiteral("background-color: #f9bdbb;");
    const QString fall = QStringLiteral("background-color: #a3e9a4;");
    const QString grey = QStringLiteral("color: #c0c0c0;");
    QTest::newRow("rise") << false << QList<QVariantList>{{3128.46, 12.35, 0.4}}
                          << QStringList{rise, "", "color: red; font-size: 18px;",
                                         "color: red; font-size: 11px;", "color: red; font-size: 11px;"};
    QTest::newRow("rise then fall") << false
                                    << QList<QVariantList>{{3128.46, 12.35, 0.4}, {3100.0, -28.46, -0.91}}
                                    << QStringList{fall, "", "color: green; font-size: 18px;",
                                                   "color: green; font-size: 11px;",
                                                   "color: green; font-size: 11px;"};
    QTest::newRow("fall then rise") << false
                                    << QList<QVariantList>{{3100.0, -28.46, -0.91}, {3128.46, 12.35, 0.4}}
                                    << QStringList{rise, "", "color: red; font-size: 18px;",
                                                   "color: red; font-size: 11px;",
                                                   "color: red; font-size: 11px;"};
    // Nothing may stay from the earlier rise: no background on the card, and grey for the name and
    // the three figures.
    QTest::newRow("rise then nothing")
        << false << QList<QVariantList>{{3128.46, 12.35, 0.4}, {none, none, none}}
        << QStringList{"", grey, grey + " font-size: 18px;", grey + " font-size: 11px;",
                       grey + " font-size: 11px;"};
    // The change alone gives the card its fall background. The figures that are missing take no
    // colour of their own, unlike in the row above, where the whole reading is missing.
    QTest::newRow("fall, value missing")
        << false << QList<QVariantList>{{3128.46, 12.35, 0.4}, {none, -1.0, none}}
        << QStringList{fall, "", "font-size: 18px;", "color: green; font-size: 11px;", "font-size: 11px;"};
    // The grey sheets of the last two labels have no effect on the picture, because a rate card
    // hides them; the list just needs an entry per part.
    QTest::newRow("rate fall then rise")
        << true << QList<QVariantList>{{-0.5, none, none}, {1.25, none, none}}
        << QStringList{rise, "", "color: red; font-size: 18px;", grey + " font-size: 11px;",
                       grey + " font-size: 11px;"};
}

void TestWidgets::index_card_looks_like_its_sheets()
{
    QFETCH(bool, rate);
    QFETCH(QList<QVariantList>, readings);
    QFETCH(QStringList, sheets);

    auto figure = [](const QVariant &value) {
        return value.isValid() ? OptDouble(value.toDouble()) : std::nullopt;
    };
    QWidget page;
    page.setStyleSheet(QStringLiteral("background:black;"));
    auto *card = new IndexCardWidget(QStringLiteral("上证指数"), 0, rate);
    auto *layout = new QVBoxLayout(&page);
    layout->addWidget(card);
    page.resize(200, 110);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Events run after each reading, so the card can be painted in each state and leftovers of an
    // earlier colour would show in the last one.
    for (const QVariantList &reading : readings) {
        card->set_figures(QStringLiteral("上证指数"), figure(reading.at(0)), figure(reading.at(1)),
                          figure(reading.at(2)));
        QCoreApplication::processEvents();
    }

    // The same texts on a card of plain widgets with the plain sheets.
    QWidget reference_page;
    reference_page.setStyleSheet(QStringLiteral("background:black;"));
    auto *reference = new QWidget;
    reference->setAttribute(Qt::WA_StyledBackground, true);
    reference->setAutoFillBackground(card->autoFillBackground());
    QList<QWidget *> parts{reference};
    // Text and hidden state are copied from the card, so that a difference in the images points to
    // colours, sizes or backgrounds.
    for (const QLabel *shown_label :
         {card->lb_name, card->lb_value, card->lb_increase_value, card->lb_increase_percent}) {
        auto *label = new QLabel(reference);
        label->setTextFormat(Qt::PlainText);
        label->setText(shown_label->text());
        label->setVisible(!shown_label->isHidden());
        parts.append(label);
    }
    // The layout repeats the card's own, the name above the value above a row of change and
    // percent; a difference here would show in the images even with the right colours.
    auto *card_layout = new QVBoxLayout(reference);
    card_layout->addWidget(parts.at(1), 0, Qt::AlignCenter);
    card_layout->addWidget(parts.at(2), 0, Qt::AlignCenter);
    auto *row = new QHBoxLayout;
    row->addWidget(parts.at(3));
    row->addWidget(parts.at(4));
    card_layout->addLayout(row);
    for (int i = 0; i < parts.size(); ++i)
        parts.at(i)->setStyleSheet(sheets.at(i));
    auto *reference_layout = new QVBoxLayout(&reference_page);
    reference_layout->addWidget(reference);
    // Images of different sizes are never equal, so the reference page takes the size the first
    // page really has.
    reference_page.resize(page.size());
    reference_page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reference_page));
    QCoreApplication::processEvents();

    const QImage shown = page.grab().toImage();
    const QImage expected = reference_page.grab().toImage();
    if (!qEnvironmentVariableIsEmpty("TAMREL_GRAB_DIR")) {
        const QString dir =
            qEnvironmentVariable("TAMREL_GRAB_DIR") + QLatin1Char('/') + QTest::currentDataTag();
        shown.save(dir + QStringLiteral("-card.png"));
        expected.save(dir + QStringLiteral("-sheets.png"));
    }
    QCOMPARE(shown, expected);
}

// ---- base page ----------------------------------------------------------------------------

void TestWidgets::basic_widget_paints_black()
{
    BasicWidget page;
    // The page's own sheet asks for red, yet the page has to come out black; a child's sheet still
    // counts.
    page.setStyleSheet("background-color: red;");
    page.resize(60, 40);
    auto *child = new QLabel(&page);
    child->setStyleSheet("background-color: rgb(0, 0, 255);");
    child->setGeometry(40, 0, 20, 20);
    const QImage image = page.grab().toImage();
    QCOMPARE(image.pixelColor(5, 30), QColor(0, 0, 0));
    QCOMPARE(image.pixelColor(50, 10), QColor(0, 0, 255));
    page.resize(200, 100);
    // Point (190, 90) lay outside the page of 60 by 40, so the black has to follow the new size.
    QCOMPARE(page.grab().toImage().pixelColor(190, 90), QColor(0, 0, 0));
}

// ---- one-line notice ------------------------------------------------------------------------

void TestWidgets::one_line_failure_fits_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("text"); // empty: any form with the click line
    QTest::newRow("wide") << 400 << QStringLiteral("载入失败, 请刷新 (点击此处重新载入)");
    // How much fits into 150 pixels depends on the font, so the row leaves the exact wording open
    // and asks for the click line alone.
    QTest::newRow("a chooser of the rating page") << 150 << QString();
    QTest::newRow("narrow") << 56 << QStringLiteral("载入失败");
}

// The failure of a chooser's names on one line: the longest of its forms that fits the chooser
// whole (in the notice's own font), again as the chooser's width changes; its reason in the tool tip.
void TestWidgets::one_line_failure_fits()
{
    QFETCH(int, width);
    QFETCH(QString, text);
    QWidget page;
    auto *chooser = new QComboBox(&page);
    // The failure is shown while the chooser is 400 wide and the row's width is set afterwards, so
    // the notice has to choose its text again on a resize.
    chooser->setFixedWidth(400);
    page.resize(500, 60);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    ViewNotice *notice = ViewNotice::of(chooser);
    notice->set_one_line(true);
    notice->set_fitted(true);
    connect(notice, &ViewNotice::reload_requested, &page, [] {});
    notice->show_failed(ViewNotice::load_failed_text(), QStringLiteral("查询公司及类型请求失败: 请求超时"));
    chooser->setFixedWidth(width);
    QTRY_COMPARE(notice->geometry(), chooser->rect());
    QCOMPARE(notice->toolTip(), QStringLiteral("查询公司及类型请求失败: 请求超时"));
    if (text.isEmpty())
        QVERIFY2(notice->text().contains(QStringLiteral("(点击此处重新载入)")), qPrintable(notice->text()));
    else
        QCOMPARE(notice->text(), text);
    // The text is measured in the notice's own font against the width inside its margins; another
    // font here could pass a text that is cut on screen.
    const int advance = QFontMetrics(notice->font()).horizontalAdvance(notice->text());
    QVERIFY2(advance <= notice->contentsRect().width(), qPrintable(QStringLiteral("%1: %2 > %3")
                                                                       .arg(notice->text())
                                                                       .arg(advance)
                                                                       .arg(notice->contentsRect().width())));
}

// A load's failure on the status line stands for its view's load: once the view loads again, the
// page no longer says it, while what another view of the page said stays.
void TestWidgets::failure_status_ends_with_the_next_load()
{
    BasicWidget page;
    auto *table = new QTreeWidget(&page);
    auto *other = new QTreeWidget(&page);
    ViewLoad *load = ViewLoad::of(table);
    ViewLoad *other_load = ViewLoad::of(other);
    LoadTell quiet;
    quiet.may_raise_box = false;
    // Both failures go to the one status line of the page; the later one is in view and the
    // earlier one is kept behind it.
    other_load->failed(QStringLiteral("查询基金公司失败: 请求超时"), quiet);
    load->failed(QStringLiteral("查询基金经理失败: 服务器内部错误（HTTP 500）"), quiet);
    QCOMPARE(page.status_in_view(),
             std::optional<QString>(QStringLiteral("查询基金经理失败: 服务器内部错误（HTTP 500）")));
    load->start();
    // Starting the load again withdraws that view's own failure and nothing else, so the other
    // view's failure, told earlier, comes back into view.
    QCOMPARE(page.status_in_view(), std::optional<QString>(QStringLiteral("查询基金公司失败: 请求超时")));
    load->start(QStringLiteral("开始查询基金经理..."));
    QCOMPARE(page.status_in_view(), std::optional<QString>(QStringLiteral("开始查询基金经理...")));
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
