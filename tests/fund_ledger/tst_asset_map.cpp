// The asset maps: the treemap geometry inside the widget, the rows they take, the money texts and
// what they paint.

#include "fund_ledger/modules/asset_map_layout.h"
#include "fund_ledger/modules/asset_map_widget.h"
#include "fund_ledger/modules/group_asset_map_widget.h"
#include "widget_shot.h"

#include <QImage>
#include <QTest>

#include <cmath>
#include <optional>

// Checks the asset maps from the pure geometry up to the painted pixels. The layout tests call the
// asset_map functions with plain numbers, while the widget tests feed rows through set_data and
// then read the resulting blocks or grab the widget as an image. Each test builds its own widgets
// and shares no state with the others, so they can run in any order. The declaration below lets a
// std::vector<double> travel through QTest's data table as a QVariant.
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// A figure that was sent: nullopt here means sent as no number, which differs from the default
// LedgerFigure{} that holding() uses for a profit not given at all.
services::LedgerFigure sent(std::optional<double> value)
{
    return {true, value, QString(), false};
}

// A holding with its code, short name (none: std::nullopt) and figures.
services::LedgerHolding holding(const QString &code, std::optional<QString> abbr,
                                services::LedgerFigure value, services::LedgerFigure yesterday = {})
{
    services::LedgerHolding row;
    row.fund_code = code;
    row.fund_abbr = std::move(abbr);
    row.market_value = value;
    row.yesterday_profit = yesterday;
    return row;
}

} // namespace

class TestAssetMap : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once per row, so
    // renaming one of the two breaks the link.
    void layout_data();
    void layout();
    void single_block_geometry();
    void grid_fallback_stays_inside();
    void money_texts_data();
    void money_texts();
    void set_data_takes_rows_whole();
    void paints_blocks_and_notice();
};

void TestAssetMap::layout_data()
{
    QTest::addColumn<std::vector<double>>("values");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("blocks"); // blocks with a rectangle; -1: no layout at all

    QTest::newRow("empty") << std::vector<double>{} << QSize(400, 300) << -1;
    QTest::newRow("all zero") << std::vector<double>{0, 0, 0} << QSize(400, 300) << -1;
    QTest::newRow("zero size") << std::vector<double>{1, 2} << QSize(0, 300) << -1;
    QTest::newRow("negative, zero and nan left out")
        << std::vector<double>{5, -3, 0, std::nan(""), 7} << QSize(400, 300) << 2;
    // The first value is 1e6 and the other 199 cycle through 1 to 7, adding up to 793. In strict
    // proportion they would share about 760 of the 960000 square pixels, under 4 each, yet every
    // one must still get a rectangle.
    std::vector<double> many(200);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = i == 0 ? 1e6 : 1.0 + double(i % 7);
    QTest::newRow("200 small beside one large") << many << QSize(1200, 800) << 200;
    QTest::newRow("150 in the minimum size (floors unmet: equal shares)")
        << std::vector<double>(150, 3.0) << QSize(400, 300) << 150;
}

void TestAssetMap::layout()
{
    QFETCH(std::vector<double>, values);
    QFETCH(QSize, size);
    QFETCH(int, blocks);
    const std::vector<QRectF> rects = asset_map::block_rects(values, size);
    if (blocks < 0) {
        QVERIFY(rects.empty());
        return;
    }
    // The result runs parallel to the input: a value left out keeps its index and gets a null
    // rectangle, so callers can match blocks to rows by position.
    QCOMPARE(rects.size(), values.size());
    const QRectF widget(0, 0, size.width(), size.height());
    int laid = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
        // Infinity passes the > 0 test, so isfinite is needed to count it as left out.
        const bool positive = std::isfinite(values[i]) && values[i] > 0;
        QCOMPARE(!rects[i].isNull(), positive);
        if (!positive)
            continue;
        ++laid;
        // The block is shrunk by 0.01 on each side so that floating-point rounding at the map's
        // edge does not count as leaving it.
        QVERIFY2(widget.adjusted(asset_map::MARGIN, asset_map::MARGIN, -asset_map::MARGIN, -asset_map::MARGIN)
                     .contains(rects[i].adjusted(0.01, 0.01, -0.01, -0.01)),
                 qPrintable(QStringLiteral("block %1 leaves the map").arg(i)));
    }
    QCOMPARE(laid, blocks);
}

void TestAssetMap::single_block_geometry()
{
    AssetMapWidget map;
    map.resize(400, 300);
    map.set_data({holding("000001", QStringLiteral("A"), sent(12.5))});
    QCOMPARE(map.holdings.size(), 1);
    const HoldingBlock &b = map.holdings.first();
    // One holding fills the map whatever its value, 8 px in from each side: 400 - 16 = 384 wide
    // and 300 - 16 = 284 high.
    QCOMPARE(QRectF(b.x, b.y, b.width, b.height), QRectF(8, 8, 384, 284));
}

void TestAssetMap::grid_fallback_stays_inside()
{
    // Five cells make 2 columns and 3 rows, each 195 by 96.67. A block sits 3 px inside its cell,
    // so the first starts at 5 + 3 = 8, the second at 5 + 195 + 3 = 203, and the width is 195 - 6
    // = 189. The fifth opens the third row at about 201.33, compared fuzzily because 290 / 3 is
    // not exact.
    const QRectF area(5, 5, 390, 290);
    const std::vector<QRectF> grid = asset_map::grid_rects(5, area);
    QCOMPARE(grid.size(), size_t(5));
    QCOMPARE(grid[0].topLeft(), QPointF(8, 8));
    QCOMPARE(grid[1].topLeft(), QPointF(203, 8));
    QVERIFY(qFuzzyCompare(grid[4].y(), 5 + 2 * 290.0 / 3 + 3));
    QCOMPARE(grid[0].width(), 189.0);
    // Cells narrower than the minimum side: the block takes the cell, never more.
    for (const QRectF &r : asset_map::grid_rects(400, QRectF(0, 0, 300, 300)))
        QVERIFY(QRectF(0, 0, 300, 300).contains(r));
}

void TestAssetMap::money_texts_data()
{
    // One value goes through both formatters: the market value changes unit at 10^4 and 10^8,
    // while the profit stays unscaled and gains a plus sign only above zero.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("money");
    QTest::addColumn<QString>("profit");
    QTest::newRow("below 10^4") << 9999.5 << "9999.50"
                                << "+9999.50";
    QTest::newRow("10^4") << 1e4 << "1.00万"
                          << "+10000.00";
    // The unit follows the unrounded value: 99999990 is below 10^8, so it is divided by 10^4 to
    // 9999.999, which two decimals then round up to 10000.00.
    QTest::newRow("just below 10^8") << 9999.999e4 << "10000.00万"
                                     << "+99999990.00";
    QTest::newRow("10^8") << 1e8 << "1.00亿"
                          << "+100000000.00";
    QTest::newRow("negative") << -5.0 << "-5.00"
                              << "-5.00";
    QTest::newRow("zero") << 0.0 << "0.00"
                          << "0.00";
}

void TestAssetMap::money_texts()
{
    QFETCH(double, value);
    QFETCH(QString, money);
    QFETCH(QString, profit);
    QCOMPARE(AssetMapWidget::format_market_value(value), money);
    QCOMPARE(GroupAssetMapWidget::format_profit(value), profit);
}

void TestAssetMap::set_data_takes_rows_whole()
{
    AssetMapWidget map;
    map.resize(600, 400);
    // A market value sent as no number leaves its holding out; a profit sent as no number leaves
    // only the tint (the block shows none); a missing one counts as 0.
    map.set_data({holding("000001", QStringLiteral("A"), sent(2.5), sent(-1)),
                  holding("000002", QStringLiteral("B"), sent(std::nullopt), sent(1)),
                  holding("000003", QStringLiteral("C"), sent(0)),
                  holding("000004", QStringLiteral("D"), sent(7), sent(std::nullopt)),
                  holding("000005", std::nullopt, sent(1.5))});
    // 000001, 000004 and 000005 remain, in the order given. 000003 was sent, but its value of 0
    // leaves no area to draw.
    QCOMPARE(map.holdings.size(), 3);
    QCOMPARE(map.holdings[0].market_value, 2.5);
    QCOMPARE(map.holdings[0].yesterday_profit, -1.0);
    QCOMPARE(map.holdings[1].fund_code, QStringLiteral("000004"));
    QCOMPARE(map.holdings[1].market_value, 7.0);
    QCOMPARE(map.holdings[1].yesterday_profit, 0.0);
    QCOMPARE(map.holdings[2].fund_code, QStringLiteral("000005"));
    QCOMPARE(map.holdings[2].fund_abbr, QString());
    map.clear_data();
    QVERIFY(map.holdings.isEmpty());

    GroupAssetMapWidget groups;
    groups.resize(600, 400);
    // The group map follows the same rule: a value of zero or NaN drops the group, whatever its
    // profit.
    groups.set_data({{QStringLiteral("未分组"), 10, 2},
                     {QStringLiteral("稳健"), 0, 0},
                     {QStringLiteral("无穷"), std::nan(""), 1}});
    QCOMPARE(groups.groups.size(), 1);
    QCOMPARE(groups.groups[0].group_name, QStringLiteral("未分组"));
}

void TestAssetMap::paints_blocks_and_notice()
{
    AssetMapWidget map;
    map.resize(400, 300);
    // grab() renders the widget without showing it. The pixel checks use block coordinates
    // directly, which holds while the device pixel ratio is 1.
    const QImage empty = map.grab().toImage();
    QCOMPARE(empty.pixelColor(5, 5), QColor(QStringLiteral("#031C20")));
    map.set_data({holding("000001", QStringLiteral("A"), sent(3), sent(1)),
                  holding("000002", QStringLiteral("B"), sent(1), sent(-1))});
    const QImage painted = map.grab().toImage();
    const HoldingBlock &gain = map.holdings[0];
    const HoldingBlock &loss = map.holdings[1];
    // A gain is painted red and a loss green; a profit of zero, checked on the group map at the
    // end, is grey.
    QCOMPARE(painted.pixelColor(int(gain.x + 5), int(gain.y + 5)), QColor(255, 100, 100));
    QCOMPARE(painted.pixelColor(int(loss.x + 5), int(loss.y + 5)), QColor(100, 200, 100));

    GroupAssetMapWidget groups;
    groups.resize(400, 300);
    groups.set_data({{QStringLiteral("G"), 3, 0}});
    const QImage grey = groups.grab().toImage();
    // Pictures for viewing by eye, made only when the variable is set; nothing in this branch is
    // asserted.
    if (!qEnvironmentVariableIsEmpty("TAMREL_SHOT_DIR")) {
        AssetMapWidget shot_map;
        shot_map.resize(800, 500);
        QList<services::LedgerHolding> rows;
        // Codes run from 000001 to 000030, values fall from 200000 to about 6667, and i % 3 - 1
        // cycles the profit through -1, 0 and 1, so all three tints appear.
        for (int i = 0; i < 30; ++i)
            rows.append(holding(QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')),
                                QStringLiteral("青岚成长混合%1").arg(i), sent(200000.0 / (i + 1)),
                                sent((i % 3) - 1.0)));
        shot_map.set_data(rows);
        save_shot(&shot_map, QStringLiteral("asset_map"));
        GroupAssetMapWidget shot_groups;
        shot_groups.resize(800, 500);
        shot_groups.set_data({{QStringLiteral("未分组"), 152345.6, 321.5},
                              {QStringLiteral("稳健债券"), 80000, -45.2},
                              {QStringLiteral("指数定投"), 23456, 0},
                              {QStringLiteral("一个名字很长很长很长的分组"), 3000, 12}});
        save_shot(&shot_groups, QStringLiteral("group_asset_map"));
    }
    QCOMPARE(grey.pixelColor(int(groups.groups[0].x + 5), int(groups.groups[0].y + 5)),
             QColor(128, 128, 128));
}

// The class with Q_OBJECT lives in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestAssetMap)
#include "tst_asset_map.moc"
