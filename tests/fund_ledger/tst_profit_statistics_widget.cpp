// The profit statistics page: figure tiles and ranking, the load of each tab, the trend axes, the
// profit calendar and the allocation pie, against the stand-in service.

#include "client_idle.h"
#include "ledger_page_flow.h"
#include "ledger_test_env.h"

#include "common/clock.h"
#include "components/custom_bar_chart.h"
#include "fund_ledger/dialogs/group_management_dialog.h"
#include "fund_ledger/modules/asset_map_widget.h"
#include "fund_ledger/modules/fund_ratio_widget.h"
#include "fund_ledger/modules/group_asset_map_widget.h"
#include "fund_ledger/profit_statistics_widget.h"
#include "fund_ledger/summary_item_widget.h"

#include <QApplication>
#include <QChart>
#include <QDateTimeAxis>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QValueAxis>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

using json = nlohmann::ordered_json;

namespace {

// The calendar as drawn: a day cell's background at its top (above its texts) for each tint, as a
// picture of the cell alone gives it (a translucent tint keeps its transparency there), and the
// colour of a profit's text.
const QColor UNTINTED(0x08, 0x31, 0x33);
// fromRgba() reads 0xAARRGGBB and keeps the alpha, which QColor's constructor from a QRgb would
// drop. Here alpha 0x5a (90 of 255) lies over pure blue.
const QColor TODAY_TINT = QColor::fromRgba(0x5a0000ff);
// Gain and loss share alpha 0x38 (56) and differ only in hue, so a comparison with either also
// fails when the transparency is wrong.
const QColor GAIN_TINT = QColor::fromRgba(0x38ff0000);
const QColor LOSS_TINT = QColor::fromRgba(0x3800ff00);
// This green is no loss: it marks today once a profit has come, and differs from LOSS_TINT by its
// alpha alone, 0x5a against 0x38. calendar_cells() sees it on a day with +7.00.
const QColor TODAY_PROFIT_TINT = QColor::fromRgba(0x5a00ff00);

// The cell must not be null, so callers pass day_cell() only dates of the month on show; for
// another month's date it gives null, as calendar_step_repaints_untinted() checks.
QColor tint_of(QWidget *cell)
{
    // The sample point is in the picture's own pixels while width() is in logical ones: with a
    // device pixel ratio of 2 it lies a quarter of the way across and 3 logical pixels down, still
    // on the background as long as nothing is drawn there.
    return cell->grab().toImage().pixelColor(cell->width() / 2, 6);
}

// Reads the colour from the label's palette rather than from drawn pixels, whose glyph edges are
// blended with the background and would match no exact colour.
QColor text_colour_of(QLabel *label)
{
    return label->palette().color(label->foregroundRole());
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and around every data row, so no
// ledger, request count or canned reply passes from one row to the next. The tests read the page's
// child widgets and stored data directly.
class TestProfitStatisticsWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    // A slot named like a test with "_data" added runs once before that test's first row and
    // outside init() and cleanup(). It may only build rows; env and page are null there.
    void tiles_data();
    void tiles();
    void ranking_stable_and_lenient();
    void unreadable_holding_left_out_data();
    void unreadable_holding_left_out();
    void tab_loads_data();
    void tab_loads();
    void holdings_reads_carry_their_own_headers();
    void ledger_change_reloads_tiles();
    void follows_a_change_on_the_holdings_page_data();
    void follows_a_change_on_the_holdings_page();
    void failure_texts_data();
    void failure_texts();
    void analysis_tab_boxes_readable_data();
    void analysis_tab_boxes_readable();
    void trend_axes_data();
    void trend_axes();
    void unreadable_trend_points_not_drawn();
    void calendar_layout_data();
    void calendar_layout();
    void calendar_cells();
    void calendar_step_repaints_untinted();
    void allocation_pie();
    void asset_map_sub_tabs_and_pie_animation();
    void group_map_of_unreadable_values_data();
    void group_map_of_unreadable_values();

private:
    // For ledger 3 the tail "/holdings" gives "/fund_ledger/3/holdings". The id is read from env
    // at each call, so this works only after init() has made env.
    QString ledger_path(const QString &tail) const
    {
        return QStringLiteral("/fund_ledger/%1%2").arg(env->ledger_id).arg(tail);
    }
    // Has the service answer the ledger's `tail` with `data`, shows the ledger with tab `tab` (a
    // refresh for the tab already current) and waits until the page has taken the reply.
    void load(const QString &tail, int tab, const QByteArray &data);
    // Declared before page so that, should cleanup() not have run, the members are destroyed in
    // the right order too: page first, then the service it talks to.
    std::unique_ptr<LedgerTestEnv> env;
    std::unique_ptr<ProfitStatisticsWidget> page;
};

// A QVERIFY that fails here makes Qt Test skip the test function itself, so no test runs with a
// null page.
void TestProfitStatisticsWidget::init()
{
    // The day must be fixed before the page is built: the calendar opens on the clock's month, and
    // calendar_cells() expects May 2026 with the 20th as today without setting either.
    Clock::set_fixed(QDate(2026, 5, 20));
    env = std::make_unique<LedgerTestEnv>();
    QVERIFY(env->isValid());
    page = std::make_unique<ProfitStatisticsWidget>();
    page->resize(1100, 700);
}

// The page goes first because its requests are addressed to env's service; the other order would
// leave a live page without it for a moment.
void TestProfitStatisticsWidget::cleanup()
{
    page.reset();
    env.reset();
    // A null QDateTime takes the place of the day set in init(), so 2026-05-20 is not left
    // standing after the test.
    Clock::set_fixed(QDateTime());
}

// The reply is put in place first, then the spy, and only then the ledger, so neither the request
// nor a status text can slip by. A check that fails in here returns from load() alone: the calling
// test runs on, already marked as failed.
void TestProfitStatisticsWidget::load(const QString &tail, int tab, const QByteArray &data)
{
    // The data is pasted in as raw JSON text, so "[]" gives {"code":200,"data":[]}. The caller
    // must pass valid JSON, as nothing is escaped.
    env->service->set_reply(ledger_path(tail), 200, QByteArray(R"({"code":200,"data":)") + data + '}');
    QSignalSpy texts(page.get(), &BasicWidget::status_bar_text_changed);
    page->set_ledger_id(env->ledger_id);
    // Setting a QTabWidget to the index it already has emits no currentChanged, so the load has to
    // be asked for with refresh(). Doing both on another tab would ask twice and break the count
    // below.
    if (page->tab_widget->currentIndex() == tab)
        page->refresh();
    else
        page->tab_widget->setCurrentIndex(tab);
    // Looks through all texts since the spy was made, not just the last, because another text may
    // follow the one that ends in "完成.".
    QTRY_VERIFY(std::any_of(texts.cbegin(), texts.cend(), [](const QList<QVariant> &args) {
        return args.at(0).toString().endsWith(QStringLiteral("完成."));
    }));
    // One request in total: setting the ledger and the trigger after it must not both ask for the
    // same path.
    QCOMPARE(env->service->request_count(ledger_path(tail)), 1);
    QCOMPARE(env->boxes.count(), 0);
}

// The four values and the four style letters stand in the order of the tile list in tiles(): total
// assets, total profit, profit rate, yesterday's profit.
void TestProfitStatisticsWidget::tiles_data()
{
    QTest::addColumn<QByteArray>("holdings");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("styles"); // "w", "r", "g" per tile
    // 100.5 + 200 gives ¥300.50 and 10 / 200 gives 5.00%. The null row and the missing members add
    // nothing. Yesterday's profit is then 0, which takes the loss style: that tile has no neutral
    // zero.
    QTest::newRow("sums") << QByteArray(R"([{"market_value":100.5,"total_cost":200,"total_profit":10},
                                            {"market_value":200}, null])")
                          << QStringList{"¥300.50", "¥10.00", "5.00%", "¥0.00"}
                          << QStringList{"w", "r", "r", "g"};
    // The sign stands after the currency mark, and the rate takes the sign of the profit: -10 /
    // 200 = -5.00%.
    QTest::newRow("loss") << QByteArray(R"([{"total_cost":200,"total_profit":-10,"yesterday_profit":-7}])")
                          << QStringList{"¥0.00", "¥-10.00", "-5.00%", "¥-7.00"}
                          << QStringList{"w", "g", "g", "g"};
    // A cost of 0 has no quotient. The rate is then a neutral 0.00%, while the profit of 12.3 is
    // still shown and coloured.
    QTest::newRow("no cost") << QByteArray(R"([{"total_cost":0,"total_profit":12.3}])")
                             << QStringList{"¥0.00", "¥12.30", "0.00%", "¥0.00"}
                             << QStringList{"w", "r", "w", "g"};
    // Numbers sent as text count, a leading blank included: 3 + 1.5 = 4.50, with null as 0 and
    // "abc" and "nan" left out. The market value stays at ¥0.00 despite "inf", since the other
    // rows merely lack the member and absent counts as 0.
    QTest::newRow("yesterday as texts")
        << QByteArray(R"([{"yesterday_profit":3},{"yesterday_profit":null},
                                                          {"yesterday_profit":"abc"},{"yesterday_profit":" 1.5"},
                                                          {"yesterday_profit":"nan"},{"market_value":"inf"}])")
        << QStringList{"¥0.00", "¥0.00", "0.00%", "¥4.50"} << QStringList{"w", "g", "w", "r"};
    // A sum over nothing readable is no figure: "--", uncoloured, never ¥0.00 in green.
    QTest::newRow("nothing readable")
        << QByteArray(R"([{"market_value":"x","total_cost":{},"total_profit":[1],"yesterday_profit":"y"},
                          {"market_value":{"v":1},"total_cost":"z","total_profit":"w","yesterday_profit":[]}])")
        << QStringList{"--", "--", "--", "--"} << QStringList{"w", "w", "w", "w"};
    // The rate needs both sums, so a cost that does not read turns it alone into "--". The profit
    // keeps its figure and its gain style.
    QTest::newRow("profit readable, cost not")
        << QByteArray(R"([{"market_value":5,"total_cost":"x","total_profit":2,"yesterday_profit":1}])")
        << QStringList{"¥5.00", "¥2.00", "--", "¥1.00"} << QStringList{"w", "r", "w", "r"};
}

void TestProfitStatisticsWidget::tiles()
{
    QFETCH(QByteArray, holdings);
    QFETCH(QStringList, values);
    QFETCH(QStringList, styles);
    load(QStringLiteral("/holdings"), 0, holdings);
    // This order has to match the lists in tiles_data(), as tile, value and style are paired by
    // index alone.
    const QList<SummaryItemWidget *> tiles = {page->total_asset_widget, page->total_profit_widget,
                                              page->total_profit_rate_widget, page->daily_profit_widget};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(tiles[i]->value_label->text(), values[i]);
        // Any letter but "w" and "r" is taken as the loss style. The styles come from
        // SummaryItemWidget itself, so a change of colour there needs no change here.
        const QString expected = styles[i] == "w"   ? SummaryItemWidget::neutral_style
                                 : styles[i] == "r" ? SummaryItemWidget::gain_style
                                                    : SummaryItemWidget::loss_style;
        QCOMPARE(tiles[i]->value_label->styleSheet(), expected);
    }
}

// The bars run from the highest profit to the lowest: 3, 1.5, 0, -2. The null row gives no bar,
// and a profit of exactly 0 keeps one.
void TestProfitStatisticsWidget::ranking_stable_and_lenient()
{
    load(QStringLiteral("/holdings"), 0, R"([{"fund_abbr":"甲","yesterday_profit":0},
        {"fund_abbr":"乙","yesterday_profit":3},{"fund_abbr":"丙","yesterday_profit":"x"},
        {"fund_abbr":"丁","yesterday_profit":"1.5"},null,{"fund_abbr":"戊","yesterday_profit":-2}])");
    QStringList names;
    for (const auto &bar : page->custom_bar_chart->data)
        names << bar.first;
    // A profit that does not read is no 0: that fund gets no bar.
    QCOMPARE(names, (QStringList{"乙", "丁", "甲", "戊"}));
    // Index 1 is 丁, whose profit came as the text "1.5" and was ranked and stored as a number.
    QCOMPARE(page->custom_bar_chart->data.at(1).second, 1.5);
}

// Each row spoils one member of one holding and says which places may notice. The last three flags
// are independent: a row may be counted as unreadable and yet keep its value and its bar.
void TestProfitStatisticsWidget::unreadable_holding_left_out_data()
{
    QTest::addColumn<QString>("key");       // the member of 青岚's row the service sends altered
    QTest::addColumn<QByteArray>("value");  // as this JSON text; empty: sent as null
    QTest::addColumn<bool>("unreadable");   // the status bar counts the row
    QTest::addColumn<bool>("value_counts"); // 青岚's market value is in the tile, slices and blocks
    QTest::addColumn<bool>("bar");          // 青岚 has a bar in the ranking of yesterday's profits
    // Only the market value is spoilt, so 青岚 leaves the tile, pie and maps but keeps its bar,
    // which is made from yesterday's profit.
    QTest::newRow("market value an object")
        << "market_value" << QByteArray(R"({"v":1})") << true << false << true;
    // "--" stands for no value. It counts as 0, so the row is not reported, and a holding worth 0
    // has no slice or block.
    QTest::newRow("market value \"--\": absent")
        << "market_value" << QByteArray("\"--\"") << false << false << true;
    // The empty byte array is the sign for the test to send null by set_null_keys() rather than a
    // replacement text.
    QTest::newRow("market value null: absent") << "market_value" << QByteArray() << false << false << true;
    QTest::newRow("yesterday's profit an object")
        << "yesterday_profit" << QByteArray(R"({"v":1})") << true << true << false;
    // An absent profit counts as 0 and 0 is ranked, so the bar stays. The object in the row before
    // takes the bar away.
    QTest::newRow("yesterday's profit \"--\": absent")
        << "yesterday_profit" << QByteArray("\"--\"") << false << true << true;
    // A code that is no text makes the row unreadable for the status bar, while its figures are
    // still summed and drawn.
    QTest::newRow("code a list") << "fund_code" << QByteArray("[1]") << true << true << true;
    // A boolean is not taken as the number 1. The cost enters none of the sums checked here, so
    // both other flags stay true.
    QTest::newRow("cost true") << "total_cost" << QByteArray("true") << true << true << true;
}

// A figure that cannot be read adds to no tile, bar, slice or block of its own column, and only
// there: the holding stays in every other sum, on the first tab and on the fund share tab, and the
// status bar counts the row. A null value or a no-value text is absent (0), not unreadable.
void TestProfitStatisticsWidget::unreadable_holding_left_out()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    QFETCH(bool, unreadable);
    QFETCH(bool, value_counts);
    QFETCH(bool, bar);
    // 青岚 is added first because the alterations below address row 0 of the reply.
    const int own = env->add_holding(QStringLiteral("000001"), QStringLiteral("青岚"), 100);
    const int other = env->add_holding(QStringLiteral("000002"), QStringLiteral("远帆"), 300);
    double own_value = 0;
    double other_value = 0;
    // The expected amounts come from the service's own state, before its reply is altered, so the
    // test needs no knowledge of how a market value is worked out.
    env->service->with_state([&](ServiceState &state) {
        own_value = state.holding_json(*state.holding_of(env->user.id, own)).at("market_value").get<double>();
        other_value =
            state.holding_json(*state.holding_of(env->user.id, other)).at("market_value").get<double>();
    });
    // With a value of 0 on either side the sums with and without 青岚 would be equal and the checks
    // below would prove nothing.
    QVERIFY(own_value > 0 && other_value > 0);
    const QString holdings = ledger_path(QStringLiteral("/holdings"));
    if (value.isEmpty())
        env->service->set_null_keys(holdings, {key}, 0);
    else
        env->service->set_row_values(holdings, {{key, value}}, 0);
    QSignalSpy texts(page.get(), &BasicWidget::status_bar_text_changed);
    page->set_ledger_id(env->ledger_id);
    page->refresh();
    // Waits for any text after the opening one, not for a particular ending, so that a wrong
    // closing text fails in the comparison below with both texts shown instead of as a timeout.
    QTRY_VERIFY(!texts.isEmpty() && texts.last().at(0).toString() != QStringLiteral("开始查询持仓列表..."));
    QCOMPARE(env->boxes.texts(), QStringList());
    const QString counted = QStringLiteral("1条记录含无法读取的数值");
    // The count of unreadable rows has to be the last word of the load. With nothing to count, the
    // plain completion text stands last.
    QCOMPARE(texts.last().at(0).toString(), unreadable ? counted : QStringLiteral("查询持仓列表完成."));

    // 远帆 is never altered and so is always in the total; only 青岚's part depends on the row.
    const double total = other_value + (value_counts ? own_value : 0.0);
    // Amounts are compared as text with two decimals, so the last bits of a double, which depend
    // on the order of adding, cannot fail the test.
    const auto money = [](double amount) { return QStringLiteral("¥") + QString::number(amount, 'f', 2); };
    QCOMPARE(page->total_asset_widget->value_label->text(), money(total));
    QStringList bars;
    for (const auto &ranked : page->custom_bar_chart->data)
        bars << ranked.first;
    QCOMPARE(bars.contains(QStringLiteral("青岚")), bar);
    QVERIFY(bars.contains(QStringLiteral("远帆")));
    QStringList blocks;
    for (const HoldingBlock &block : page->asset_map_widget->holdings)
        blocks << block.fund_abbr;
    // Unreadable and absent values end alike here, with one block left, though only the former is
    // reported.
    QCOMPARE(blocks.size(), value_counts ? 2 : 1);
    QVERIFY(blocks.contains(QStringLiteral("远帆")));
    double pie = 0;
    for (const QPieSlice *slice : page->pie_series->slices())
        pie += slice->value();
    // The holdings belong to no named group, yet the group blocks must add up to the whole total,
    // so ungrouped holdings may not drop out of this map.
    double groups = 0;
    for (const GroupBlock &block : page->group_asset_map_widget->groups)
        groups += block.market_value;
    QCOMPARE(money(pie), money(total));
    QCOMPARE(money(groups), money(total));

    // The fund share tab reads the same reply on its own.
    texts.clear();
    // The spy was emptied just before, so a count found at the end can only have been said after
    // this switch.
    page->tab_widget->setCurrentIndex(4);
    // The donut is filled when its own reply arrives, so the first series may be touched only
    // after this wait.
    QTRY_COMPARE(page->fund_ratio_widget->chart->series().size(), 1);
    auto *donut = qobject_cast<QPieSeries *>(page->fund_ratio_widget->chart->series().first());
    QVERIFY(donut);
    QCOMPARE(donut->count(), value_counts ? 2 : 1);
    // The share is taken over the readable values alone: with 青岚 gone, 远帆 makes up the whole
    // 100.0%.
    if (!value_counts)
        QCOMPARE(donut->slices().first()->label(), QStringLiteral("远帆 (100.0%)"));
    QCOMPARE(env->boxes.texts(), QStringList());
    QStringList said;
    for (const QList<QVariant> &args : std::as_const(texts))
        said << args.at(0).toString();
    // The texts are searched rather than the last one compared, and the search goes both ways: the
    // count must be there for an unreadable row and must be missing for an absent value.
    QCOMPARE(said.contains(counted), unreadable);
}

// Tabs 3 and 7 draw from the holdings the page already has, so choosing them asks nothing, while a
// refresh on them reads the holdings again.
void TestProfitStatisticsWidget::tab_loads_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("on_change"); // path tail requested on choosing the tab ("" none)
    QTest::addColumn<QString>("on_refresh");
    // The page starts on tab 0, so choosing it is no change. tab_loads() expects no request there
    // in spite of the path given here.
    QTest::newRow("0") << 0 << "/holdings"
                       << "/holdings";
    QTest::newRow("1") << 1 << "/holdings/profit-trend"
                       << "/holdings/profit-trend";
    QTest::newRow("2") << 2 << "/holdings/market-value-trend"
                       << "/holdings/market-value-trend";
    QTest::newRow("3") << 3 << ""
                       << "/holdings";
    QTest::newRow("6") << 6 << "/holdings/daily-profit"
                       << "/holdings/daily-profit";
    QTest::newRow("7") << 7 << ""
                       << "/holdings";
    QTest::newRow("8") << 8 << "/holdings/stock-portfolio"
                       << "/holdings/stock-portfolio";
}

// Each tab is tested against a page that is fully loaded, so whatever is counted comes from the
// one step taken since the last clear_requests().
void TestProfitStatisticsWidget::tab_loads()
{
    QFETCH(int, tab);
    QFETCH(QString, on_change);
    QFETCH(QString, on_refresh);
    page->refresh(); // no ledger: nothing
    page->set_ledger_id(env->ledger_id);
    page->refresh();
    QTRY_COMPARE(env->service->request_count(ledger_path("/holdings")), 1);
    QTRY_VERIFY(client_idle()); // the refresh's loads are all in
    env->service->clear_requests();
    page->tab_widget->setCurrentIndex(tab);
    QTRY_VERIFY(client_idle()); // what the tab asks has reached the service
    // The count without a path covers every request, so a tab that should ask nothing may not ask
    // for anything else either.
    if (on_change.isEmpty() || tab == 0)
        QCOMPARE(env->service->request_count(), 0);
    else
        QCOMPARE(env->service->request_count(ledger_path(on_change)), 1);
    env->service->clear_requests();
    page->refresh();
    // Waiting for the expected request proves that it comes; the total below, taken once the
    // client is idle, proves that it comes alone.
    QTRY_COMPARE(env->service->request_count(ledger_path(on_refresh)), 1);
    QTRY_VERIFY(client_idle());                 // a load asked would have reached the service
    QCOMPARE(env->service->request_count(), 1); // the tiles are for this ledger already
    QCOMPARE(env->boxes.count(), 0);
}

// Both reads go to the same path, so they can only be told apart by time: the first is inspected
// and the list emptied before the donut asks.
void TestProfitStatisticsWidget::holdings_reads_carry_their_own_headers()
{
    // The page's own holdings read sends the JSON Content-Type; the donut on "基金占比" sends none.
    page->set_ledger_id(env->ledger_id);
    page->refresh();
    QTRY_COMPARE(env->service->request_count(ledger_path("/holdings")), 1);
    const ServiceRequest tiles = env->service->last_request(ledger_path("/holdings"));
    QCOMPARE(tiles.header("Content-Type"), QByteArray("application/json;charset=UTF-8"));
    QCOMPARE(tiles.header("Authorization"), QByteArray("Bearer ") + env->user.token.toUtf8());
    // Without this wait a late request of the page could arrive after the clearing and be taken
    // for the donut's.
    QTRY_VERIFY(client_idle()); // the refresh's loads are all in
    env->service->clear_requests();
    page->tab_widget->setCurrentIndex(4);
    QTRY_COMPARE(env->service->request_count(ledger_path("/holdings")), 1);
    const ServiceRequest donut = env->service->last_request(ledger_path("/holdings"));
    QVERIFY(!donut.has_header("Content-Type"));
    QCOMPARE(donut.header("Authorization"), QByteArray("Bearer ") + env->user.token.toUtf8());
}

// Tiles must never show one ledger's figure under another, even when a slow reply for the old
// ledger is still on its way at the switch.
void TestProfitStatisticsWidget::ledger_change_reloads_tiles()
{
    env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 1000);
    page->set_ledger_id(env->ledger_id);
    page->tab_widget->setCurrentIndex(1);
    page->refresh();
    // "--" is what the tile says before any holdings have been read, so any other text means that
    // the first ledger's figure is in.
    QTRY_VERIFY(page->total_asset_widget->value_label->text() != QStringLiteral("--"));
    // The tab switch and the refresh each asked for the trend (the refresh aborting the first, which
    // may have reached the service or not): the trend has arrived before the slow one.
    QTRY_VERIFY(page->line_series->count() > 0);
    // The number so far may be one or two, so it is kept as a base and the next request is waited
    // for as one more than it.
    const int trends = env->service->request_count(ledger_path("/holdings/profit-trend"));
    QVERIFY(trends >= 1);
    int other = 0;
    // The second ledger is added straight to the service's state. It is left without holdings, so
    // its true total differs from the first ledger's.
    env->service->with_state([&](ServiceState &state) {
        other = state.add_ledger(env->user.id, json{{"ledger_name", "B"}, {"description", ""}}).id;
    });
    // The delay is set only now, so the slow answer belongs to the refresh below and not to the
    // loads before it.
    env->service->set_delay(ledger_path("/holdings/profit-trend"), 300, 1);
    page->refresh(); // slow trend of the first ledger
    // The switch must come after the service has received the slow request. Changing the ledger
    // earlier could stop it before it was sent, and no late reply would be tested.
    QTRY_COMPARE(env->service->request_count(ledger_path("/holdings/profit-trend")), trends + 1);
    page->set_ledger_id(other);
    // Compared at once, with no waiting: set_ledger_id() itself has to clear the tile, not the
    // reply that follows later.
    QCOMPARE(page->total_asset_widget->value_label->text(), QStringLiteral("--")); // not A's figure
    page->refresh();
    // The current tab is the trend, which needs no holdings of its own. They are read as well
    // because the tiles still belong to the other ledger.
    QTRY_COMPARE(env->service->request_count(QStringLiteral("/fund_ledger/%1/holdings").arg(other)), 1);
    QTRY_COMPARE(
        env->service->request_count(QStringLiteral("/fund_ledger/%1/holdings/profit-trend").arg(other)), 1);
    QTRY_VERIFY(client_idle()); // the first ledger's slow trend has come and gone (or was aborted)
    // B holds nothing: its total is 0, once read.
    QCOMPARE(page->total_asset_widget->value_label->text(), QStringLiteral("¥0.00"));
}

// "收益分析" left on "收益走势", a change on "持仓明细" (a purchase, a new group made in "管理分组"),
// back to "收益分析": the tiles show what the service holds, and so do "资产配置" and both maps of
// "资产地图" when chosen next.
void TestProfitStatisticsWidget::follows_a_change_on_the_holdings_page_data()
{
    // The index is that of the analysis tabs. Tab 7 appears twice because it holds two maps, and
    // new_group decides which of them is looked at.
    QTest::addColumn<int>("tab");        // chosen after the return
    QTest::addColumn<bool>("new_group"); // else a purchase
    QTest::newRow("tiles") << 1 << false;
    QTest::newRow("资产配置") << 3 << false;
    QTest::newRow("资产地图 基金分布") << 7 << false;
    QTest::newRow("资产地图 分组分布") << 7 << true;
}

// This test works on a whole ledger page with its own analysis widget, since the change has to
// travel from one page to the other. The lone page made in init() takes no part.
void TestProfitStatisticsWidget::follows_a_change_on_the_holdings_page()
{
    QFETCH(int, tab);
    QFETCH(bool, new_group);
    // An empty history is a whole reply without rows, so net value look-ups made along the way end
    // without an error box.
    env->service->set_reply(HISTORY, 200, R"({"code":200,"data":[]})");
    const int first = env->add_holding(QStringLiteral("000001"), QStringLiteral("甲"), 97);
    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    choose_ledger(ledger_page.get(), env->ledger_id);
    HoldingDetailWidget *holdings = ledger_page->holding_widget;
    QTRY_COMPARE(holdings->holding_tree->topLevelItemCount(), 1);
    ProfitStatisticsWidget *analysis = ledger_page->profit_widget;
    navigate(ledger_page.get(), 1);
    analysis->tab_widget->setCurrentIndex(1);
    // The old total has to be on screen before the change, otherwise the first load could bring
    // the new figure and nothing would have had to follow.
    QTRY_COMPARE(analysis->total_asset_widget->value_label->text(), service_total(*env, env->ledger_id));
    const QString before = analysis->total_asset_widget->value_label->text();

    navigate(ledger_page.get(), 0);
    // Made after the return to the holdings page and before the change, so the completion text
    // awaited below cannot be one from the first load.
    QSignalSpy status(holdings, &BasicWidget::status_bar_text_changed);
    if (new_group) {
        // The stand-in's holdings name no group: its reply is given the group's name here.
        when_modal<GroupManagementDialog>([this, first](GroupManagementDialog *dialog) {
            // The group is made behind the open dialog, directly in the service, and the holding
            // is moved into it. first is the id that add_holding() gave.
            env->service->with_state([&](ServiceState &state) {
                state.holding_of(env->user.id, first)->group_id =
                    state.add_group(env->ledger_id, QStringLiteral("jinqu")).id;
            });
            env->service->set_row_values(ledger_path("/holdings"),
                                         {{QStringLiteral("group"), QByteArray(R"({"group_name":"jinqu"})")}},
                                         0);
            // The dialog ends as rejected although a group was made, so the page may not rely on
            // the dialog's result to decide whether to reload.
            dialog->done(QDialog::Rejected);
        });
        // The handler had to be registered before this click: the dialog is modal, so the click
        // does not return until the dialog has been closed.
        QTest::mouseClick(holdings->btn_manage_group, Qt::LeftButton);
    } else {
        QVERIFY(buy_with_add_fund(holdings, QStringLiteral("000002"), 200));
    }
    // Waits until the holdings page has read the changed holdings before leaving it, so that the
    // way back starts from a settled state.
    QTRY_VERIFY(status.contains({QStringLiteral("查询持仓列表完成.")}));
    // Guards the test itself: if the purchase left the total as it was, a stale tile would pass
    // the comparison below. A new group moves no money, so it is exempt.
    QVERIFY(new_group || service_total(*env, env->ledger_id) != before);

    navigate(ledger_page.get(), 1);
    // Checked while the trend tab is still current, so the tiles must be renewed by the return to
    // the page and not by choosing another tab.
    QTRY_COMPARE(analysis->total_asset_widget->value_label->text(), service_total(*env, env->ledger_id));
    analysis->tab_widget->setCurrentIndex(tab);
    if (tab == 3) {
        // Adds up the slices afresh on every poll, as the pie may be refilled while the test
        // waits, and formats the sum as the total it is compared with.
        const auto pie_total = [analysis] {
            double total = 0;
            for (const QPieSlice *slice : analysis->pie_series->slices())
                total += slice->value();
            return ledger_view::money_text(total);
        };
        QTRY_COMPARE(pie_total(), service_total(*env, env->ledger_id));
    } else if (tab == 7 && !new_group) {
        const auto mapped = [analysis] {
            QStringList codes;
            for (const HoldingBlock &block : analysis->asset_map_widget->holdings)
                codes << block.fund_code;
            // Sorted because the test asks which funds are on the map, not in what order their
            // blocks are stored.
            codes.sort();
            return codes;
        };
        QTRY_COMPARE(mapped(), (QStringList{QStringLiteral("000001"), QStringLiteral("000002")}));
    } else if (tab == 7) {
        // The second sub-tab is the map by groups.
        analysis->asset_map_sub_tab->setCurrentIndex(1);
        const auto mapped = [analysis] {
            QStringList names;
            for (const GroupBlock &block : analysis->group_asset_map_widget->groups)
                names << block.group_name;
            return names;
        };
        // The list must hold this one name and nothing else, so the holding may not also show up
        // in a block for ungrouped funds.
        QTRY_COMPARE(mapped(), QStringList{QStringLiteral("jinqu")});
    }
    QCOMPARE(env->boxes.count(), 0);
}

// The text names the step that failed: a reply with a refusing code, a request that brought no
// usable answer, or a body that does not parse. The first part of the text differs from tab to
// tab.
void TestProfitStatisticsWidget::failure_texts_data()
{
    QTest::addColumn<QString>("tail");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    // A refusal without a message ends in "未知错误"; with one, as in the row "asset code", the
    // service's own words are used.
    QTest::newRow("holdings code") << "/holdings" << 0 << 200 << QByteArray(R"({"code":500})")
                                   << "响应持仓数据返回错误: 未知错误";
    QTest::newRow("holdings 404") << "/holdings" << 0 << 404 << QByteArray("{}")
                                  << "请求账本持仓数据失败: 请求的内容不存在（HTTP 404）";
    // 204 is a success for HTTP but not the 200 the page needs. There is no error to name, so the
    // text ends in a full stop without a reason.
    QTest::newRow("holdings status") << "/holdings" << 0 << 204 << QByteArray() << "请求账本持仓数据失败.";
    QTest::newRow("profit json") << "/holdings/profit-trend" << 1 << 200 << QByteArray("{")
                                 << "解析账本收益走势数据响应失败: 返回内容不是有效的 JSON";
    QTest::newRow("asset code") << "/holdings/market-value-trend" << 2 << 200
                                << QByteArray(R"({"code":1,"message":"无"})")
                                << "响应资产走势数据返回错误: 无";
    QTest::newRow("daily code") << "/holdings/daily-profit" << 6 << 200 << QByteArray(R"({"code":1})")
                                << "响应基金每日收益返回错误: 未知错误";
}

void TestProfitStatisticsWidget::failure_texts()
{
    page->show(); // the page on screen: its failures come as boxes
    QFETCH(QString, tail);
    QFETCH(int, tab);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    page->set_ledger_id(env->ledger_id);
    // Choosing the tab may already start a load. The failing reply is set after it, and the
    // refresh is the load whose failure is tested.
    page->tab_widget->setCurrentIndex(tab);
    QSignalSpy texts(page.get(), &BasicWidget::status_bar_text_changed);
    env->service->set_reply(ledger_path(tail), status, body);
    page->refresh();
    // The box comes when the reply has been dealt with, so the wait is for its text and not for
    // the request.
    QTRY_VERIFY(!env->boxes.texts().isEmpty());
    QCOMPARE(env->boxes.texts().at(0), text);
    // The same text follows on the status bar (after the box).
    QTRY_VERIFY(std::any_of(texts.cbegin(), texts.cend(), [&](const QList<QVariant> &args) {
        return args.at(0).toString() == env->boxes.texts().at(0);
    }));
    // The load started by choosing the tab and the refresh must not report one box each.
    QCOMPARE(env->boxes.count(), 1);
}

// These three tabs report their failures with texts of their own. Each tail is the path that
// choosing the tab asks for.
void TestProfitStatisticsWidget::analysis_tab_boxes_readable_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("text");
    QTest::newRow("基金占比") << 4 << "/holdings"
                              << "响应基金持仓数据返回错误: 服务异常";
    QTest::newRow("分组排名") << 5 << "/holding-groups"
                              << "响应分组排名数据返回错误: 服务异常";
    QTest::newRow("重仓分析") << 8 << "/holdings/stock-portfolio"
                              << "响应重仓股票数据返回错误: 服务异常";
}

// The error box of an analysis tab has the application's look, not the dark one of the tab.
void TestProfitStatisticsWidget::analysis_tab_boxes_readable()
{
    QFETCH(int, tab);
    QFETCH(QString, tail);
    QFETCH(QString, text);
    QImage shown;
    QColor text_colour;
    // The handler runs while the box is up, so the picture and the text colour are taken there and
    // compared after it has gone.
    env->boxes.on_box([&](QMessageBox &box) {
        box.show();
        // A failure inside the handler leaves only the handler. The picture then stays null, and
        // the check on shown after the wait fails the test as well.
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        shown = box.grab().toImage();
        // QMessageBox gives the label of its main text this object name. If the label were not
        // found, text_colour would stay invalid and match no palette colour.
        if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            text_colour = label->palette().color(label->foregroundRole());
        // With this environment variable set to an existing folder, each row leaves its picture
        // there for a look by eye. The checks do not depend on it.
        if (!qEnvironmentVariableIsEmpty("TAMREL_SHOT_DIR"))
            shown.save(qEnvironmentVariable("TAMREL_SHOT_DIR") + QStringLiteral("/box_tab_%1.png").arg(tab));
        box.hide();
    });
    page->show();
    page->set_ledger_id(env->ledger_id);
    // Set before the tab is chosen because choosing it starts the load; no refresh follows.
    env->service->set_reply(ledger_path(tail), 200, R"({"code":500,"message":"服务异常"})");
    page->tab_widget->setCurrentIndex(tab);
    QTRY_COMPARE(env->boxes.count(), 1);
    QCOMPARE(env->boxes.texts().at(0), text);
    QVERIFY(!shown.isNull());
    const QPalette normal = QApplication::palette();
    // A point this close to the corner lies in the box's margin, clear of icon, text and button,
    // and so shows the bare background. A box whose parent has a style sheet inherits it, which
    // would show here.
    QCOMPARE(shown.pixelColor(4, 4), normal.color(QPalette::Window));
    QCOMPARE(text_colour, normal.color(QPalette::WindowText));
}

// The two trends pad their axes differently: rates by a tenth of their range, market values by 5%
// of each end. low and high follow from that.
void TestProfitStatisticsWidget::trend_axes_data()
{
    QTest::addColumn<bool>("asset");
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("points");
    // The readable rates run from -2 to 3, a range of 5, so a tenth adds 0.5 on each side: -2.5 to
    // 3.5. The rows with a bad or missing date would stretch it to 100 but give no point.
    QTest::newRow("rates")
        << false
        << QByteArray(R"([{"date":"2026-01-02","profit_rate":-2},{"date":"2026-01-05","profit_rate":"3"},
                                             {"date":"bad","profit_rate":100},{"profit_rate":100}])")
        << -2.5 << 3.5 << 2;
    // A single rate has no range to take a tenth of, so the axis goes 1 to each side: 3 to 5.
    QTest::newRow("one rate") << false << QByteArray(R"([{"date":"2026-01-02","profit_rate":4}])") << 3.0
                              << 5.0 << 1;
    // A total of 0 gives way to market_value, so the points are 100 and 200, and the axis goes
    // from 100 - 5 = 95 to 200 + 10 = 210. The date with a letter behind it is not accepted.
    QTest::newRow("market") << true << QByteArray(R"([{"date":"2026-01-02","total_market_value":100},
                                              {"date":"2026-01-05","total_market_value":0,"market_value":200},
                                              {"date":"1970-01-01x","total_market_value":9999}])")
                            << 95.0 << 210.0 << 2;
    // 5% of 0 is 0 and would leave an axis without length, so it becomes -1 to 1. Both zeros are
    // still drawn as points.
    QTest::newRow("all zero") << true << QByteArray(R"([{"date":"2026-01-02","total_market_value":0},
                                               {"date":"2026-01-05","market_value":"0"}])")
                              << -1.0 << 1.0 << 2;
    // The 5% is taken of the amount without its sign. Multiplying -100 by 0.95 and 1.05 as if it
    // were positive would swap the two ends.
    QTest::newRow("negative") << true << QByteArray(R"([{"date":"2026-01-02","total_market_value":-100}])")
                              << -105.0 << -95.0 << 1;
    // One very large rate on every day: the axis still spans a range around it (NaN: any finite
    // range that holds the rate).
    const double any = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("flat 3e15") << false << QByteArray(R"([{"date":"2026-01-02","profit_rate":3e15},
                                                 {"date":"2026-01-05","profit_rate":3e15}])")
                               << any << any << 2;
    // The rate comes as text and is still a finite double, though not far below the largest one of
    // about 1.8e308. The padding must not push an end to infinity.
    QTest::newRow("flat 1e308 text") << false << QByteArray(R"([{"date":"2026-01-02","profit_rate":"1e308"},
                                                       {"date":"2026-01-05","profit_rate":"1e308"}])")
                                     << any << any << 2;
    // Neighbouring doubles near 1e20 are 16384 apart, so adding or taking away 1 gives the same
    // number again and the axis would have no length.
    QTest::newRow("flat -1e20") << false << QByteArray(R"([{"date":"2026-01-02","profit_rate":-1e20},
                                                  {"date":"2026-01-05","profit_rate":-1e20}])")
                                << any << any << 2;
    // 5% above the largest double is infinity, so the upper end has to stop at that double itself
    // while the lower end still moves away from it.
    QTest::newRow("market at the largest double")
        << true << QByteArray(R"([{"date":"2026-01-02","total_market_value":1.7976931348623157e308},
                          {"date":"2026-01-05","total_market_value":1.7976931348623157e308}])")
        << any << any << 2;
    // The distance between the two values is itself too large for a double, so a range worked out
    // by subtraction would be infinite.
    QTest::newRow("market at both largest doubles")
        << true << QByteArray(R"([{"date":"2026-01-02","total_market_value":-1.7976931348623157e308},
                          {"date":"2026-01-05","total_market_value":1.7976931348623157e308}])")
        << any << any << 2;
}

void TestProfitStatisticsWidget::trend_axes()
{
    QFETCH(bool, asset);
    QFETCH(QByteArray, rows);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, points);
    // The two services answer in different shapes: market values as a bare list, rates as a list
    // inside an object under "profit_trend".
    if (asset)
        load(QStringLiteral("/holdings/market-value-trend"), 2, rows);
    else
        load(QStringLiteral("/holdings/profit-trend"), 1, R"({"profit_trend":)" + rows + '}');
    QLineSeries *series = asset ? page->asset_line_series : page->line_series;
    QValueAxis *values = asset ? page->asset_value_axis : page->value_axis;
    QDateTimeAxis *dates = asset ? page->asset_date_axis : page->date_axis;
    QCOMPARE(series->count(), points);
    QVERIFY(std::isfinite(values->min()) && std::isfinite(values->max()));
    QVERIFY(values->min() < values->max());
    // NaN compares unequal even to itself, so the rows without fixed ends have to be recognised by
    // isnan().
    if (std::isnan(low)) {
        const double rate = series->at(0).y();
        // Together with the check for finite ends this is strict at the limit: for the largest
        // double the upper end can only be that double itself.
        QVERIFY(values->min() <= rate && rate <= values->max());
    } else {
        // qFuzzyCompare works relative to the size of its arguments and is of no use against 0; no
        // row expects an end at 0.
        QVERIFY(qFuzzyCompare(values->min(), low));
        QVERIFY(qFuzzyCompare(values->max(), high));
    }
    page->grab(); // draws the chart with that axis
    // An accepted "1970-01-01x" would pull the start of the axis back to 1970 and fail here.
    QVERIFY(dates->min().date().year() == 2026 || dates->min().date() == QDate(2026, 1, 1));
    // Holds for a single day too: the axis has to be widened around it, as equal ends would give
    // it no length.
    QVERIFY(dates->min() < dates->max());
}

// A day whose value cannot be read is no point at 0; a trend left without a point draws none and
// its date axis tells no date (never "1970-01-01").
void TestProfitStatisticsWidget::unreadable_trend_points_not_drawn()
{
    // The four days are an object, a text that is no number, a plain 5, and a 7 found only in
    // market_value. The last two are the points expected.
    load(
        QStringLiteral("/holdings/market-value-trend"), 2,
        R"([{"date":"2026-01-02","total_market_value":{"v":1}},{"date":"2026-01-05","total_market_value":"x"},
             {"date":"2026-01-06","total_market_value":5},{"date":"2026-01-07","market_value":7}])");
    QCOMPARE(page->asset_line_series->count(), 2);
    QCOMPARE(page->asset_line_series->at(0).y(), 5.0);
    QCOMPARE(page->asset_line_series->at(1).y(), 7.0);
    QVERIFY(page->asset_date_axis->labelsVisible());
    // Had either unreadable day been drawn as 0, the axis would reach down to 0 or below.
    QVERIFY(page->asset_value_axis->min() > 0);

    // A second load() in the same test is possible because it asks for another path, whose count
    // still starts at none.
    load(
        QStringLiteral("/holdings/profit-trend"), 1,
        R"({"profit_trend":[{"date":"2026-01-02","profit_rate":"x"},{"date":"2026-01-05","profit_rate":[1]}]})");
    QCOMPARE(page->line_series->count(), 0);
    QVERIFY(!page->date_axis->labelsVisible());
}

// The weeks start on Sunday, and row 0 is the week that holds the 1st. Every month given must be
// the first of its month, as the last day is reckoned from it.
void TestProfitStatisticsWidget::calendar_layout_data()
{
    QTest::addColumn<QDate>("month");
    QTest::addColumn<int>("first_row_cells"); // day cells in row 0
    QTest::addColumn<int>("last_day_row");
    QTest::addColumn<int>("days");
    // All of row 0 is filled, and 28 days end exactly in row 3. The two rows below must still be
    // there as fillers.
    QTest::newRow("starts Sunday") << QDate(2026, 2, 1) << 7 << 3 << 28;
    // One day in row 0 and 28 in rows 1 to 4 make 29, so the 30th and 31st need the sixth row.
    QTest::newRow("31 days from Saturday") << QDate(2026, 8, 1) << 1 << 5 << 31;
    // The 1st is a Thursday: three days in row 0, then 21 up to the 24th, so the 25th to 29th fall
    // in row 4.
    QTest::newRow("leap February") << QDate(2024, 2, 1) << 3 << 4 << 29;
}

void TestProfitStatisticsWidget::calendar_layout()
{
    QFETCH(QDate, month);
    QFETCH(int, first_row_cells);
    QFETCH(int, last_day_row);
    QFETCH(int, days);
    // Sets the month directly instead of stepping with the buttons, so any month is reached at
    // once.
    page->current_date = month;
    page->update_calendar();
    // Six rows of seven for every month, so the calendar keeps its height when the month changes.
    QCOMPARE(page->calendar_grid->count(), 42);
    int first_row = 0;
    int day_cells = 0;
    for (int i = 0; i < page->calendar_grid->count(); ++i) {
        QWidget *cell = page->calendar_grid->itemAt(i)->widget();
        // Day and filler cells alike are at least 40 x 60.
        QVERIFY(cell->minimumWidth() >= 40 && cell->minimumHeight() >= 60);
        // A filler cell has an empty "date" property, or none; only day cells carry their day
        // there.
        if (cell->property("date").toString().isEmpty())
            continue;
        ++day_cells;
        // The day number and the profit sit 2 px inside the cell, with nothing between them.
        QCOMPARE(cell->layout()->contentsMargins(), QMargins(2, 2, 2, 2));
        QCOMPARE(cell->layout()->spacing(), 0);
        int row, column, rs, cs;
        // The position is asked of the grid because the order in which the items were added need
        // not be the order on screen.
        page->calendar_grid->getItemPosition(i, &row, &column, &rs, &cs);
        if (row == 0)
            ++first_row;
        if (cell->property("date").toString() == month.addDays(days - 1).toString("yyyy-MM-dd"))
            QCOMPARE(row, last_day_row);
    }
    QCOMPARE(day_cells, days);
    QCOMPARE(first_row, first_row_cells);
    // The month is written without a leading zero, as 2026年2月.
    QCOMPARE(page->month_label->text(), QStringLiteral("%1年%2月").arg(month.year()).arg(month.month()));
    QVERIFY(page->next_month_btn->isEnabled()); // not the current month
}

void TestProfitStatisticsWidget::calendar_cells()
{
    page->tab_widget->setCurrentWidget(page->profit_calendar_tab);
    page->show();
    // The cells are drawn and their colours read below, so the window has to be up and its style
    // applied first.
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    QCOMPARE(page->month_label->text(), QStringLiteral("2026年5月"));
    // The month on show is the clock's own, and there is no stepping into the future.
    QVERIFY(!page->next_month_btn->isEnabled());
    // Today is tinted before any profit is known. Once one arrives, the tint changes to
    // TODAY_PROFIT_TINT, as checked below.
    QCOMPARE(tint_of(page->day_cell(QDate(2026, 5, 20))), TODAY_TINT);
    QCOMPARE(tint_of(page->day_cell(QDate(2026, 5, 4))), UNTINTED);
    // The calendar tab is already current, so load() goes by refresh(). The rows mix numbers and
    // text, a day given twice, a date in another form, a day of April and three ways of giving no
    // usable profit.
    load(QStringLiteral("/holdings/daily-profit"), 6,
         R"({"daily_profit":[{"date":"2026-05-04","day_profit":12.3},
        {"date":"2026-05-05","day_profit":"-5"},{"date":"2026-05-06","day_profit":0},
        {"date":"2026-05-07","day_profit":1},{"date":"2026-05-07","day_profit":-1},
        {"date":"2026-5-8","day_profit":9},{"date":"2026-05-20","day_profit":7},{"date":"2026-04-30","day_profit":9},
        {"date":"2026-05-09","day_profit":{"v":1}},{"date":"2026-05-11","day_profit":"x"},{"date":"2026-05-12"}]})");
    // A day cell's layout holds the day number as item 0 and the profit as item 1.
    const auto label = [&](int day) {
        return qobject_cast<QLabel *>(page->day_cell(QDate(2026, 5, day))->layout()->itemAt(1)->widget());
    };
    const auto tint = [&](int day) { return tint_of(page->day_cell(QDate(2026, 5, day))); };
    // A gain is written with a plus sign and two decimals; a loss has its own minus, and 0 has no
    // sign.
    QCOMPARE(label(4)->text(), QStringLiteral("+12.30"));
    QCOMPARE(text_colour_of(label(4)), QColor(0xff, 0, 0));
    QCOMPARE(tint(4), GAIN_TINT);
    QCOMPARE(label(5)->text(), QStringLiteral("-5.00"));
    QCOMPARE(text_colour_of(label(5)), QColor(0, 0xff, 0));
    QCOMPARE(tint(5), LOSS_TINT);
    // A profit of exactly 0 is neither gain nor loss: white text and no tint.
    QCOMPARE(label(6)->text(), QStringLiteral("0.00"));
    QCOMPARE(text_colour_of(label(6)), QColor(0xff, 0xff, 0xff));
    QCOMPARE(tint(6), UNTINTED);
    QCOMPARE(label(7)->text(), QStringLiteral("-1.00")); // the later row wins
    QCOMPARE(tint(7), LOSS_TINT);
    QCOMPARE(label(8)->text(), QStringLiteral("0.00")); // not exactly YYYY-MM-DD
    QCOMPARE(tint(8), UNTINTED);
    // A profit that cannot be read is no 0: "--", white, untinted; an absent one counts 0.
    for (int day : {9, 11}) {
        QCOMPARE(label(day)->text(), QStringLiteral("--"));
        QCOMPARE(text_colour_of(label(day)), QColor(0xff, 0xff, 0xff));
        QCOMPARE(tint(day), UNTINTED);
    }
    QCOMPARE(label(12)->text(), QStringLiteral("0.00"));
    // The profit of 2026-04-30 must leave no trace in this month. Today's text is red like any
    // gain, and only its background is special.
    QCOMPARE(label(20)->text(), QStringLiteral("+7.00"));
    QCOMPARE(text_colour_of(label(20)), QColor(0xff, 0, 0));
    QCOMPARE(tint(20), TODAY_PROFIT_TINT);
    // The day number keeps its white, whatever the profit.
    auto *number = qobject_cast<QLabel *>(page->day_cell(QDate(2026, 5, 4))->layout()->itemAt(0)->widget());
    QCOMPARE(number->text(), QStringLiteral("4"));
    QCOMPARE(text_colour_of(number), QColor(0xff, 0xff, 0xff));

    // Month steps fetch once each for the ledger.
    env->service->clear();
    page->prev_month_btn->click();
    QCOMPARE(page->month_label->text(), QStringLiteral("2026年4月"));
    QVERIFY(page->next_month_btn->isEnabled());
    // The tab stays the same, so the request can only come from the step to April.
    QTRY_COMPARE(env->service->request_count(ledger_path("/holdings/daily-profit")), 1);
    const auto april = [&](int day) {
        return qobject_cast<QLabel *>(page->day_cell(QDate(2026, 4, day))->layout()->itemAt(1)->widget());
    };
    // Either of the first two days is enough, as a profit may itself round to 0.00. Before the
    // reply every day stands at "0.00".
    QTRY_VERIFY(april(1)->text() != QStringLiteral("0.00") || april(2)->text() != QStringLiteral("0.00"));
}

void TestProfitStatisticsWidget::calendar_step_repaints_untinted()
{
    page->tab_widget->setCurrentWidget(page->profit_calendar_tab);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    // Odd days gain 10 and even days lose 10, so both tints are on show. The profits are handed
    // over directly, as no ledger is set in this test.
    QList<services::DailyProfit> profits;
    for (int day = 1; day <= 31; ++day)
        profits.append({QDate(2026, 5, day), day % 2 ? 10.0 : -10.0});
    page->update_daily_profit(profits);
    const auto profit_label = [&](const QDate &date) {
        return qobject_cast<QLabel *>(page->day_cell(date)->layout()->itemAt(1)->widget());
    };
    const auto background = [&](const QDate &date) { return tint_of(page->day_cell(date)); };
    QCOMPARE(profit_label(QDate(2026, 5, 4))->text(), QStringLiteral("-10.00"));
    const QColor untinted = UNTINTED;
    QCOMPARE(background(QDate(2026, 5, 4)), LOSS_TINT);
    QCOMPARE(background(QDate(2026, 5, 5)), GAIN_TINT);

    // A month step shows every day of the new month untinted at "0.00", whatever the cell showed.
    page->prev_month_btn->click();
    // A date outside the month on show has no cell.
    QVERIFY(!page->day_cell(QDate(2026, 5, 4)));
    for (int day = 1; day <= 30; ++day) {
        const QDate date(2026, 4, day);
        QCOMPARE(profit_label(date)->text(), QStringLiteral("0.00"));
        QCOMPARE(text_colour_of(profit_label(date)), QColor(0xff, 0xff, 0xff));
    }
    // April starts on a Wednesday and May on a Friday, so the 4th and 5th of April stand in the
    // places of the 2nd and 3rd of May, one of which showed a loss and the other a gain. Neither
    // tint may stay behind.
    QCOMPARE(background(QDate(2026, 4, 4)), untinted);
    QCOMPARE(background(QDate(2026, 4, 5)), untinted);

    // Back in the current month: today keeps its own tint, the rest none until profits come.
    page->next_month_btn->click();
    QCOMPARE(background(QDate(2026, 5, 20)), TODAY_TINT);
    // April has no 31st, so this place was a filler a moment ago and has to come back as a day at
    // 0, without the +10 it had before.
    QCOMPARE(profit_label(QDate(2026, 5, 31))->text(), QStringLiteral("0.00"));
    QCOMPARE(background(QDate(2026, 5, 4)), untinted);
    int grid_days = 0;
    for (int i = 0; i < page->calendar_grid->count(); ++i) {
        QWidget *cell = page->calendar_grid->itemAt(i)->widget();
        // Cells hidden for the shorter month would have to be shown again, fillers included.
        QVERIFY(cell->isVisible());
        grid_days += cell->property("date").toString().isEmpty() ? 0 : 1;
    }
    QCOMPARE(grid_days, 31);
}

// The pie adds up the holdings by type, taking only the part of the type before the dash, and
// keeps the slices in the order in which the types first appear.
void TestProfitStatisticsWidget::allocation_pie()
{
    json holdings = json::array();
    for (int i = 0; i < 12; ++i)
        holdings.push_back(
            json{{"fund_type", QStringLiteral("类%1-子").arg(i).toStdString()}, {"market_value", 10 + i}});
    // The type without a dash joins the first slice and its amount in text form counts: 10 + 5 =
    // 15. A holding without a type goes to "其他".
    holdings.push_back(json{{"fund_type", "类0"}, {"market_value", "5"}});
    holdings.push_back(json{{"market_value", 1}});
    holdings.push_back(json{{"fund_type", "<b>零</b>"}, {"market_value", 0}});
    // A sum past the room of a label is written in exponent form.
    holdings.push_back(json{{"fund_type", "巨"}, {"market_value", 1e20}});
    // The pie is filled from the page's own holdings read, so it can be checked with tab 0 still
    // in front.
    load(QStringLiteral("/holdings"), 0, QByteArray::fromStdString(holdings.dump()));
    const QList<QPieSlice *> slices = page->pie_series->slices();
    // Twelve numbered types, "其他" and "巨" make 14. The type worth 0 gets no slice.
    QCOMPARE(slices.size(), 14);
    QCOMPARE(slices[0]->label(), QStringLiteral("类0: ¥15.00"));
    QCOMPARE(slices[12]->label(), QStringLiteral("其他: ¥1.00"));
    // The largest amount stands last, so the slices are not sorted by size.
    QCOMPARE(slices[13]->label(), QStringLiteral("巨: ¥1.00e+20"));
    QCOMPARE(slices[10]->brush().color(), slices[0]->brush().color()); // the palette wraps at eleven
    QCOMPARE(slices[0]->brush().color(), QColor(42, 130, 218));
}

// The "资产地图" sub-tabs at the bottom: the selected one in blue (#0F62FE) on the page's dark
// green with a blue top border; the allocation pie animates its changes.
void TestProfitStatisticsWidget::asset_map_sub_tabs_and_pie_animation()
{
    QTabWidget *sub_tabs = page->asset_map_sub_tab;
    // The sheet is compared letter for letter, so a change of spacing in the widget's text needs
    // the same change here.
    QCOMPARE(sub_tabs->styleSheet(),
             QStringLiteral(
                 "QTabWidget{font:12px;}QTabWidget::panel{border:2px;}QTabWidget::tab-bar{alignment:left;}"
                 "QTabBar::tab{background:#031C20;color:#cccccc;border-top-left-radius:3px;"
                 "border-top-right-radius:3px;padding:2px 3px;min-width:20ex;max-width:40ex;min-height:5ex;"
                 "width:100;text-align:left;border-top: 2px solid #031C20;qproperty-alignment:AlignLeft;}"
                 "QTabBar::tab:hover{background:#022E2F;color:#ffffff;border-top: 2px solid #022E2F;}"
                 "QTabBar::tab:selected{border-color:#0F62FE; background:#031C20; color:#0F62FE; "
                 "border-top: 2px solid #0F62FE;}"));
    QCOMPARE(sub_tabs->tabPosition(), QTabWidget::South);
    QCOMPARE(sub_tabs->tabShape(), QTabWidget::Triangular);
    QCOMPARE(page->chart->animationOptions(), QChart::AllAnimations);

    // As drawn: the selected tab carries the blue, on the dark green, and no other colour of old.
    page->show();
    page->tab_widget->setCurrentIndex(7);
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    // Only the bar is pictured, so colours used on the maps or the outer tabs cannot enter the
    // count.
    const QImage bar = sub_tabs->tabBar()->grab().toImage();
    int blue = 0;
    int green = 0;
    int teal = 0;
    for (int y = 0; y < bar.height(); ++y)
        for (int x = 0; x < bar.width(); ++x) {
            // The mask drops the alpha byte, which would otherwise make an opaque pixel differ
            // from the six-digit colours below.
            const QRgb pixel = bar.pixel(x, y) & 0xFFFFFF;
            blue += pixel == 0x0F62FE ? 1 : 0;
            green += pixel == 0x031C20 ? 1 : 0;
            teal += pixel == 0x027E86 ? 1 : 0;
        }
    // Only exact matches are counted, so blended letter edges do not count. One plain pixel each
    // of blue and green is enough, while a single teal one fails.
    QVERIFY2(blue > 0 && green > 0 && teal == 0,
             qPrintable(QStringLiteral("blue %1, green %2, teal %3").arg(blue).arg(green).arg(teal)));
}

// "资产地图" → "分组分布" sizes a group by the market values of its holdings that can be read: a
// value that cannot be read adds nothing, a group none of whose values reads gets no block, and
// when no group is drawn for that the map says so rather than "暂无分组数据".
void TestProfitStatisticsWidget::group_map_of_unreadable_values_data()
{
    // groups and unreadable run side by side, one entry for each holding, and must be of equal
    // length. The notice is expected even where blocks are drawn.
    QTest::addColumn<QStringList>("groups");     // the group of each holding
    QTest::addColumn<QList<bool>>("unreadable"); // whether each holding's market value reads not
    QTest::addColumn<QStringList>("blocks");
    QTest::addColumn<QString>("notice");
    QTest::newRow("none held") << QStringList() << QList<bool>() << QStringList() << "暂无分组数据";
    // The count is of groups without a single readable value, not of holdings.
    QTest::newRow("every group unreadable")
        << QStringList{"稳健", "进取"} << QList<bool>{true, true} << QStringList() << "2个分组的市值无法读取";
    QTest::newRow("one group of two unreadable") << QStringList{"稳健", "进取"} << QList<bool>{true, false}
                                                 << QStringList{"进取"} << "1个分组的市值无法读取";
    // One readable value is enough to draw the group, so no group is counted and the notice keeps
    // its ordinary text.
    QTest::newRow("one value of a group unreadable")
        << QStringList{"稳健", "稳健"} << QList<bool>{true, false} << QStringList{"稳健"} << "暂无分组数据";
}

void TestProfitStatisticsWidget::group_map_of_unreadable_values()
{
    QFETCH(QStringList, groups);
    QFETCH(QList<bool>, unreadable);
    QFETCH(QStringList, blocks);
    QFETCH(QString, notice);
    env->service->set_reply(HISTORY, 200, R"({"code":200,"data":[]})");
    // The codes come out as 000001, 000002 and so on, six digits for fewer than ten holdings.
    for (qsizetype i = 0; i < groups.size(); ++i)
        env->add_holding(QStringLiteral("00000%1").arg(i + 1), QStringLiteral("基金%1").arg(i + 1), 100);
    // The stand-in's holdings name no group: its reply is given them here.
    json rows = json::array();
    env->service->with_state([&](ServiceState &state) {
        for (ServiceState::Holding *holding : state.holdings_of(env->user.id, env->ledger_id)) {
            json row = state.holding_json(*holding);
            // The number of rows made so far is the index of the holding at hand. This pairs
            // groups and holdings correctly only while the service lists the holdings in the order
            // they were added.
            const qsizetype i = qsizetype(rows.size());
            row["group"] = json{{"group_name", groups.at(i).toStdString()}};
            // An object with a number inside is still no number: the 3 must not be dug out and
            // drawn.
            if (unreadable.at(i))
                row["market_value"] = json{{"value", 3}};
            rows.push_back(std::move(row));
        }
    });
    // The whole reply is replaced before the ledger page is opened, so its first read already
    // carries the groups.
    env->service->set_reply(ledger_path(QStringLiteral("/holdings")), 200,
                            QByteArray::fromStdString(json{{"code", 200}, {"data", rows}}.dump()));

    std::unique_ptr<FundLedgerWidget> ledger_page = open_ledger_page();
    QVERIFY(ledger_page);
    choose_ledger(ledger_page.get(), env->ledger_id);
    ProfitStatisticsWidget *analysis = ledger_page->profit_widget;
    // Made before the page is turned to, since that is what starts the load.
    QSignalSpy status(analysis, &BasicWidget::status_bar_text_changed);
    navigate(ledger_page.get(), 1);
    QTRY_VERIFY(status.contains({QStringLiteral("查询持仓列表完成.")}));
    analysis->tab_widget->setCurrentIndex(7);
    analysis->asset_map_sub_tab->setCurrentIndex(1);
    // No waiting is needed here: the map is filled from the holdings whose completion was awaited
    // above, not by a request of its own.
    QStringList drawn;
    for (const GroupBlock &block : analysis->group_asset_map_widget->groups)
        drawn << block.group_name;
    QCOMPARE(drawn, blocks);
    QCOMPARE(analysis->group_asset_map_widget->notice(), notice);
    QCOMPARE(env->boxes.count(), 0);
}

// Builds a main() with a QApplication, which widgets need. The class with Q_OBJECT is defined in a
// .cpp file, so the code moc makes for it has to be included at the end, after the class.
QTEST_MAIN(TestProfitStatisticsWidget)
#include "tst_profit_statistics_widget.moc"
