// The holding detail dialog against the stand-in service and a real database: figures, trades,
// share, daily profit, the performance chart in either order of its replies, failures; and, as the
// holdings page's row button runs it, each read told in place while it runs and when it fails, with
// a click that reads it again.

#include "chart_animations.h"
#include "client_idle.h"
#include "ledger_test_env.h"
#include "opened_dialog.h"
#include "services/ledger_rows.h"
#include "widget_shot.h"

#include "common/clock.h"
#include "common/service_client.h"
#include "components/fund_detail_opener.h"
#include "components/view_notice.h"
#include "fund_ledger/dialogs/asset_detail_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QChart>
#include <QCommandLinkButton>
#include <QDateTimeAxis>
#include <QLabel>
#include <QLineSeries>
#include <QPointer>
#include <QPushButton>
#include <QScatterSeries>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTreeWidget>
#include <QValueAxis>
#include <cmath>

using json = nlohmann::ordered_json;

namespace {

// The fund most tests use. open_end_holding() also writes this code out in its SQL and trade JSON,
// and the service paths in the tests end in it, so a new value has to be changed in those places
// too.
const QString open_code = QStringLiteral("000001");
const QString index_path = QStringLiteral("/index/stock_zh_index_daily");

// Names come in the order chart->series() gives them, so comparing the whole list also pins the
// order. Other tests rely on it when they take series 1 as the ▲ marks and series 2 as the ▼
// marks.
QStringList series_names(QChart *chart)
{
    QStringList names;
    for (QAbstractSeries *s : chart->series())
        names << s->name();
    return names;
}

// The view of the dialog that shows a read's figures, by name: the performance chart, the index's
// line under it, 持有天数, 持仓占比.
QWidget *view_of(AssetDetailDialog *dialog, const QString &view)
{
    if (view == QStringLiteral("chart"))
        return dialog->chart_view;
    // Found by object name, so this is the one view that can come back null, namely when no child
    // has that name. notice_text() accepts a null view.
    if (view == QStringLiteral("index"))
        return dialog->findChild<QWidget *>(QStringLiteral("index_line"));
    if (view == QStringLiteral("days"))
        return dialog->label_holding_days;
    // Reached for "share", but also for any name not handled above: a misspelt view name would
    // quietly test 持仓占比.
    return dialog->label_holding_percent;
}

// What the notice over `view` says, empty when none covers it.
QString notice_text(QWidget *view)
{
    // A null view and a view without a notice both give an empty text, so an empty result alone
    // does not prove that the view exists.
    const ViewNotice *notice = view ? ViewNotice::shown_on(view) : nullptr;
    return notice ? notice->text() : QString();
}

// Whether `view` shows the figures its read brings.
bool figures_back(AssetDetailDialog *dialog, const QString &view)
{
    // "chart" and "index" share one condition, all four series in order. The chart therefore
    // counts as back only once the 沪深300 line is drawn too, even when only the fund's history had
    // failed.
    if (view == QStringLiteral("chart") || view == QStringLiteral("index"))
        return series_names(dialog->chart) == QStringList{"基金日增长率", "▲", "▼", "沪深300"};
    // Holds only for the trades of open_end_holding() and the day set in init().
    if (view == QStringLiteral("days"))
        return dialog->label_holding_days->text() == QStringLiteral("36天");
    // Only the percent sign is checked, not the number. An empty label, as before the holdings
    // reply, does not pass.
    return dialog->label_holding_percent->text().endsWith(QLatin1Char('%'));
}

} // namespace

// Tests of three kinds. Some hand figures straight to the dialog and check what it draws, some
// call query_data() and wait for the service's replies, and some open it modally through
// run_from_row() to see the notices over its views. Replies arrive through the event loop, so
// their effects are awaited with QTRY_ macros or qWaitFor. A slot named with _data supplies the
// rows for the slot of the same name without it.
class TestAssetDetailDialog : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every data row, so each starts from the same "today". Figures counted up to
    // today, such as 36天, would otherwise change from day to day.
    void init() { Clock::set_fixed(QDate(2026, 5, 26)); }
    // Qt Test calls this after a failed row as well, so the pinned day does not outlast its test.
    void cleanup() { Clock::reset(); }
    void figures_data();
    void figures();
    void loads_an_open_end_holding();
    void trades_with_unreadable_figures();
    void comparison_in_either_order_data();
    void comparison_in_either_order();
    void chart_points_data();
    void chart_points();
    void chart_from_history_data();
    void chart_from_history();
    void index_dates_data();
    void index_dates();
    void failures_data();
    void failures();
    void latest_net_value_data();
    void latest_net_value();
    void flat_large_profits_drawn_data();
    void flat_large_profits_drawn();
    void kinds_without_history();
    void period_buttons_clicked_quickly();
    void read_fails_in_place_and_loads_again_data();
    void read_fails_in_place_and_loads_again();
    void slow_reads_show_their_sign();
    void chart_and_index_failing_together_give_one_box();

private:
    struct Opened
    {
        // Held by pointer, so the environment keeps its address when Opened is returned, and the
        // `env` references the tests take from it stay valid for as long as the Opened lives.
        std::unique_ptr<LedgerTestEnv> env;
        json holding;
    };
    static Opened open_end_holding();
    // Runs the dialog of the holding of 000001 as the holdings page's row button "详情" opens it
    // (modally): the page is loaded, `before` runs, the button is clicked and `act` runs on the dialog
    // once it is up; it is closed after `act`. False when it did not come.
    static bool run_from_row(LedgerTestEnv &env, const std::function<void()> &before,
                             const std::function<void(AssetDetailDialog *)> &act);
};

// `value` is raw JSON text for one key of the holding. The colours follow the sign: red above
// zero, green below, black for zero and for a figure that cannot be shown.
void TestAssetDetailDialog::figures_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::newRow("profit 0") << QByteArray("total_profit") << QByteArray("0") << "¥0.00"
                              << "black";
    QTest::newRow("profit 12.5") << QByteArray("total_profit") << QByteArray("12.5") << "¥12.50"
                                 << "red";
    QTest::newRow("profit -3") << QByteArray("total_profit") << QByteArray("-3") << "¥-3.00"
                               << "green";
    QTest::newRow("rate 5.678") << QByteArray("profit_rate") << QByteArray("5.678") << "5.68%"
                                << "red";
    QTest::newRow("yesterday rate -0.2")
        << QByteArray("yesterday_profit_rate") << QByteArray("-0.2") << "-0.20%"
        << "green";
    // The inner quotes make this a JSON string, which must be read as the number 1.5 and coloured
    // like one.
    QTest::newRow("text number") << QByteArray("yesterday_profit") << QByteArray("\"1.5\"") << "¥1.50"
                                 << "red";
    // A text that many number parsers accept as NaN. It has to end as "--" in black, not as a
    // figure.
    QTest::newRow("not a number") << QByteArray("yesterday_profit") << QByteArray("\"nan\"") << "--"
                                  << "black";
    // The empty value is a marker for figures(): the key is left out of the holding altogether.
    QTest::newRow("missing") << QByteArray("total_profit") << QByteArray() << "--"
                             << "black";
}

void TestAssetDetailDialog::figures()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    TestDatabase database;
    json holding = {{"fund_code", "000001"},
                    {"fund_abbr", "<b>青岚</b>"},
                    {"latest_net_value", 1.2345},
                    {"last_day_date", "2026-05-22"}};
    // An empty text is not valid JSON and parsing it would throw, so the "missing" row skips this
    // step and the key stays absent.
    if (!value.isEmpty())
        holding[key.toStdString()] = json::parse(value.toStdString());
    AssetDetailDialog dialog(services::read_ledger_holding(holding));
    QLabel *labels[] = {dialog.label_holding_profit, dialog.label_holding_profit_rate,
                        dialog.label_yesterday_profit, dialog.label_yesterday_profit_rate};
    // Must keep the same order as `labels` above, since the position of a key here picks its
    // label. A key used in figures_data() but not listed here would give index -1.
    const QStringList keys = {"total_profit", "profit_rate", "yesterday_profit", "yesterday_profit_rate"};
    QLabel *label = labels[keys.indexOf(QString::fromLatin1(key))];
    QCOMPARE(label->text(), text);
    // The whole style sheet is compared, so a change of font size in the dialog breaks every row
    // here, not only those about colour.
    QCOMPARE(label->styleSheet(), QStringLiteral("font-size:14px; color:%1;").arg(colour));
    QCOMPARE(dialog.label_nav->text(), QStringLiteral("1.2345(2026-05-22)")); // four decimals
    // The name holds markup on purpose. As plain text the label shows the tags as typed, where
    // Qt's automatic detection could take them for rich text.
    QCOMPARE(dialog.label_fund_abbr->textFormat(), Qt::PlainText);
    QCOMPARE(dialog.label_fund_abbr->text(), QStringLiteral("<b>青岚</b>"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("资产详情"));
    QCOMPARE(dialog.group_fund_type->checkedId(), 0);
    // query_data() has not been called, so the parts filled by replies, such as the holding days
    // and the chart, must still be empty.
    QVERIFY(dialog.label_holding_days->text().isEmpty());
    QVERIFY(dialog.chart->series().isEmpty());
}

// 最新净值 shows the net value as sent when it is a number (or a text that reads as one), "--"
// for any other kind, never the JSON text of an object.
void TestAssetDetailDialog::latest_net_value_data()
{
    // `value` is JSON text, parsed into the holding. The date stays in the label in every row: an
    // unreadable value replaces only the number, as in "--(2026-05-25)".
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("number") << QByteArray("2.9387") << "2.9387(2026-05-25)";
    // Same digits as the row before but as a JSON string; both must give the same label.
    QTest::newRow("text") << QByteArray("\"2.9387\"") << "2.9387(2026-05-25)";
    QTest::newRow("object") << QByteArray(R"({"value":2.9387})") << "--(2026-05-25)";
    QTest::newRow("list") << QByteArray("[2.9387]") << "--(2026-05-25)";
    QTest::newRow("flag") << QByteArray("true") << "--(2026-05-25)";
    QTest::newRow("no-value text") << QByteArray("\"--\"") << "--(2026-05-25)";
    QTest::newRow("word") << QByteArray("\"abc\"") << "--(2026-05-25)";
    QTest::newRow("empty text") << QByteArray("\"\"") << "--(2026-05-25)";
    // The key is present with a null value, unlike the "missing" row of figures_data(), where the
    // key is left out.
    QTest::newRow("null") << QByteArray("null") << "--(2026-05-25)";
}

void TestAssetDetailDialog::latest_net_value()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, text);
    TestDatabase database;
    const json holding = {{"fund_code", "000001"},
                          {"fund_abbr", "青岚"},
                          {"latest_net_value", json::parse(value.toStdString())},
                          {"last_day_date", "2026-05-25"}};
    AssetDetailDialog dialog(services::read_ledger_holding(holding));
    QCOMPARE(dialog.label_nav->text(), text);
}

// Daily profits that all share one large figure: the value axis keeps a range around it (a share
// of the value, as a fixed padding vanishes in rounding) and the chart is drawn while it animates.
void TestAssetDetailDialog::flat_large_profits_drawn_data()
{
    // Neighbouring doubles are 0.5 apart near 3e15 and 16384 apart near 1e20, so adding a small
    // constant there gives the same number back. -1e308 tests the other end: the largest double is
    // about 1.8e308, so doubling the value would already overflow to infinity.
    QTest::addColumn<double>("profit");
    QTest::newRow("3e15") << 3e15;
    QTest::newRow("1e20") << 1e20;
    QTest::newRow("-1e308") << -1e308;
}

void TestAssetDetailDialog::flat_large_profits_drawn()
{
    QFETCH(double, profit);
    TestDatabase database;
    AssetDetailDialog dialog(services::read_ledger_holding(json{{"fund_code", "000009"}}));
    dialog.show();
    // The dialog is shown with the daily profit tab in front, so the chart under test is the
    // visible one while it animates.
    dialog.findChild<QTabWidget *>()->setCurrentIndex(2);
    // Two different small profits give a drawing that really moves. The flat figures below then
    // replace it while it is still under way.
    dialog.set_profit_chart_data({{QStringLiteral("2024-03-01"), 1.0}, {QStringLiteral("2024-03-02"), 2.0}});
    // In the midst of its animation, so that the next drawing starts from there.
    QTRY_VERIFY(chart_animating(dialog.profit_chart));
    dialog.set_profit_chart_data({{QStringLiteral("2024-03-01"), profit},
                                  {QStringLiteral("2024-03-02"), profit},
                                  {QStringLiteral("2024-03-03"), profit}});
    QVERIFY(dialog.profit_series);
    QCOMPARE(dialog.profit_series->count(), 3);
    auto *axis = qobject_cast<QValueAxis *>(dialog.profit_chart->axes(Qt::Vertical).value(0));
    QVERIFY(axis);
    // Strict comparisons, so an axis whose ends have collapsed onto the profit fails, as does one
    // with an infinite or NaN end. The message prints both ends.
    QVERIFY2(std::isfinite(axis->min()) && std::isfinite(axis->max()) && axis->min() < profit &&
                 profit < axis->max(),
             qPrintable(QStringLiteral("%1 .. %2").arg(axis->min()).arg(axis->max())));
    // The animation runs, and runs to its end.
    QTRY_VERIFY(chart_animating(dialog.profit_chart));
    // Waits longer than the default five seconds of QTRY_VERIFY, since the animation has to play
    // to its end.
    QTRY_VERIFY_WITH_TIMEOUT(chart_animations_ended(dialog.profit_chart), 15000);
    // Grabbing paints the dialog at once, so the large figures also pass through the drawing code
    // and not just through the axis.
    QVERIFY(!dialog.grab().isNull());
}

TestAssetDetailDialog::Opened TestAssetDetailDialog::open_end_holding()
{
    Opened o;
    o.env = std::make_unique<LedgerTestEnv>();
    OptionConfig::insert_fund_archive(open_code, "QLA", "青岚成长混合A", "混合型-偏股", "QINGLAN");
    TestDatabase::exec(
        QStringLiteral("INSERT INTO fund_net_value (fund_code, fund_abbr) VALUES ('000001', '青岚')"));
    LedgerTestEnv &env = *o.env;
    // A second fund in the same ledger, so that the ledger's holdings list is not just the fund
    // under test.
    env.add_holding(QStringLiteral("000002"), QStringLiteral("远帆"), 300);
    // The id is needed to find this very holding in the service's state below.
    const int id = env.add_holding(open_code, QStringLiteral("青岚"), 100);
    // The two trades are written straight into the service's state. With the purchase of
    // 2026-05-01 that the holding already has, the dialog lists three.
    env.service->with_state([&](ServiceState &state) {
        ServiceState::Holding *h = state.holding_of(env.user.id, id);
        // Figures picked for their display: zero shares must show as "-", and 1.23456 must be
        // rounded to 1.2346. The trade and confirm dates differ, so a test can tell which of them
        // the dialog keeps in its sell list.
        state.add_transaction(*h, json{{"fund_code", "000001"},
                                       {"trade_type", "赎回"},
                                       {"trade_date", "2026-05-15"},
                                       {"confirm_date", "2026-05-18"},
                                       {"trade_amount", 10},
                                       {"trade_shares", 0},
                                       {"trade_net_value", 1.23456},
                                       {"fee", 5}});
        // Has the earliest date although it is added last, and a null fee, which must show as
        // ¥0.00. It is neither a purchase nor a sale, so it must not enter the buy or sell dates.
        state.add_transaction(*h, json{{"fund_code", "000001"},
                                       {"trade_type", "分红"},
                                       {"trade_date", "2026-04-20"},
                                       {"trade_amount", 1},
                                       {"fee", nullptr}});
        // Taken after the trades are added, so the JSON describes the holding as the service has
        // it at the end of the setup.
        o.holding = state.holding_json(*h);
    });
    return o;
}

void TestAssetDetailDialog::loads_an_open_end_holding()
{
    Opened o = open_end_holding();
    LedgerTestEnv &env = *o.env;
    QVERIFY(env.isValid());
    std::optional<FundPrimaryClassification> opened_type;
    QString opened_code;
    // The handler stands in for opening the fund's page and only records what it was given. It
    // writes to locals of this function by reference, so it must be unset before they go out of
    // scope.
    FundDetailOpener::set_handler([&](const QString &code, std::optional<FundPrimaryClassification> type) {
        opened_code = code;
        opened_type = type;
    });
    AssetDetailDialog dialog(services::read_ledger_holding(o.holding));
    QCOMPARE(dialog.fund_primary_type, FundPrimaryClassification::OpenEndFund);
    // Starts the reads and returns. The replies are handled later in the event loop, hence the
    // waiting checks that follow.
    dialog.query_data();
    QTRY_COMPARE(dialog.transaction_tree->topLevelItemCount(), 3);
    // The redemption has the latest trade date and stands last, although the setup added it before
    // the dividend.
    const QTreeWidgetItem *sell = dialog.transaction_tree->topLevelItem(2);
    QCOMPARE(sell->text(0), QStringLiteral("赎回"));
    QCOMPARE(sell->text(3), QStringLiteral("¥10.00"));
    // Zero shares are shown as "-", which is not the same as the "--" of a figure that cannot be
    // read.
    QCOMPARE(sell->text(4), QStringLiteral("-"));
    QCOMPARE(sell->text(5), QStringLiteral("1.2346"));
    QCOMPARE(sell->text(6), QStringLiteral("¥5.00"));
    QCOMPARE(sell->text(7), QStringLiteral("已确认"));
    QCOMPARE(dialog.transaction_tree->topLevelItem(0)->text(6), QStringLiteral("¥0.00"));
    QCOMPARE(dialog.buy_date_list, QStringList{"2026-05-01"});
    // The trade date of the redemption, not its confirm date of 2026-05-18.
    QCOMPARE(dialog.sell_date_list, QStringList{"2026-05-15"});
    // Counted from the earliest trade, the dividend of 2026-04-20, to the pinned 2026-05-26: 10
    // days to the end of April plus 26 in May. From the purchase on 2026-05-01 it would be 25. No
    // waiting is needed, as the trades are already listed.
    QCOMPARE(dialog.label_holding_days->text(), QStringLiteral("36天"));
    QTRY_VERIFY(!dialog.label_holding_percent->text().isEmpty());
    const double own = o.holding["market_value"].get<double>();
    // With a market value above zero, the holding has a real share in its ledger for the dialog to
    // show.
    QVERIFY(own > 0);
    QTRY_VERIFY(dialog.profit_series != nullptr);
    QVERIFY(dialog.profit_series->count() > 200);
    // Oldest first, whatever the order of the reply.
    QVERIFY(dialog.profit_series->at(0).x() < dialog.profit_series->at(1).x());
    // The fourth name appears only when the index has been drawn beside the fund, so this waits
    // for both reads.
    QTRY_COMPARE(series_names(dialog.chart), (QStringList{"基金日增长率", "▲", "▼", "沪深300"}));
    // The line shows growth since the first day in the chart, so that day is the zero point.
    QCOMPARE(dialog.upper_series->at(0).y(), 0.0);
    QVERIFY(dialog.compare_series->count() > 100);
    auto *buys = qobject_cast<QScatterSeries *>(dialog.chart->series().at(1));
    QCOMPARE(buys->count(), 1);
    QCOMPARE(env.service->request_count(HISTORY), 2); // unit, then cumulative once
    QCOMPARE(env.boxes.count(), 0);
    save_shot(&dialog, QStringLiteral("asset_detail_trades"));
    // Pictures are saved only when this variable names a place for them. The tab is switched
    // before each shot so that its page is the one in front, and the first tab is put back
    // afterwards.
    if (!qEnvironmentVariableIsEmpty("TAMREL_SHOT_DIR")) {
        auto *tabs = dialog.findChild<QTabWidget *>();
        tabs->setCurrentIndex(1);
        save_shot(&dialog, QStringLiteral("asset_detail_performance"));
        tabs->setCurrentIndex(2);
        save_shot(&dialog, QStringLiteral("asset_detail_profit"));
        tabs->setCurrentIndex(0);
    }
    const ServiceRequest trades = env.service->last_request(
        QStringLiteral("/fund_ledger/%1/transactions/fund/000001").arg(env.ledger_id));
    // The request carries the login but no content type, as it sends no body.
    QVERIFY(trades.has_header("Authorization"));
    QVERIFY(!trades.has_header("Content-Type"));

    // A period button reads the store only.
    const int requests = env.service->request_count();
    // Button 1 is the one-month period, so fewer than 40 daily points remain of the longer
    // history. The redraw happens inside the click, which is why the checks after it do not wait.
    dialog.group_fund_type->button(1)->click();
    QVERIFY(dialog.upper_series->count() < 40);
    QCOMPARE(env.service->request_count(), requests);
    // Still four: the redraw replaces the old series instead of adding to them, and keeps the
    // index line without asking for it again.
    QCOMPARE(dialog.chart->series().size(), 4);

    dialog.findChild<QCommandLinkButton *>()->click();
    QTRY_COMPARE(opened_code, open_code);
    QCOMPARE(opened_type, std::optional(FundPrimaryClassification::OpenEndFund));
    // Drops the handler while the locals it refers to still exist.
    FundDetailOpener::set_handler({});
}

// A trade whose figures cannot be read is listed all the same, each such figure "--" in its own
// cell; no box, and the other trades keep their figures.
void TestAssetDetailDialog::trades_with_unreadable_figures()
{
    Opened o = open_end_holding();
    LedgerTestEnv &env = *o.env;
    QVERIFY(env.isValid());
    // The first trade has a different unreadable kind for each figure: a word, an object, a list
    // and a flag. The second is well formed and shows that the trouble stays within its own row.
    env.service->set_reply(QStringLiteral("/fund_ledger/%1/transactions/fund/000001").arg(env.ledger_id), 200,
                           R"({"code":200,"data":[)"
                           R"({"trade_type":"申购","trade_date":"2026-05-01","trade_amount":"x",)"
                           R"("trade_shares":{"v":1},"trade_net_value":[1],"fee":true},)"
                           R"({"trade_type":"申购","trade_date":"2026-05-02","trade_amount":100,)"
                           R"("trade_shares":10,"trade_net_value":1.5,"fee":0}]})");
    AssetDetailDialog dialog(services::read_ledger_holding(o.holding));
    dialog.query_data();
    QTRY_COMPARE(dialog.transaction_tree->topLevelItemCount(), 2);
    QStringList unreadable;
    QStringList readable;
    // Columns 3 to 6 hold the amount, shares, net value and fee.
    for (int column = 3; column <= 6; ++column) {
        unreadable << dialog.transaction_tree->topLevelItem(0)->text(column);
        readable << dialog.transaction_tree->topLevelItem(1)->text(column);
    }
    QCOMPARE(unreadable, (QStringList{"--", "--", "--", "--"}));
    QCOMPARE(readable, (QStringList{"¥100.00", "10.00", "1.5000", "¥0.00"}));
    // The unreadable trade still counts as a purchase: its type and date are good, so its day is
    // kept for the chart's marks.
    QCOMPARE(dialog.buy_date_list, (QStringList{"2026-05-01", "2026-05-02"}));
    QTRY_VERIFY(client_idle()); // the reply is handled whole
    QCOMPARE(env.boxes.count(), 0);
}

void TestAssetDetailDialog::comparison_in_either_order_data()
{
    // The path whose reply is held back, so the other one arrives first. Empty means that neither
    // is delayed.
    QTest::addColumn<QString>("slow_path");
    QTest::addColumn<bool>("index_fails");
    QTest::newRow("index first") << HISTORY << false;
    QTest::newRow("history first") << index_path << false;
    QTest::newRow("index fails") << QString() << true;
}

void TestAssetDetailDialog::comparison_in_either_order()
{
    QFETCH(QString, slow_path);
    QFETCH(bool, index_fails);
    Opened o = open_end_holding();
    LedgerTestEnv &env = *o.env;
    QVERIFY(env.isValid());
    if (!slow_path.isEmpty()) {
        ServiceFault slow;
        slow.delay_ms = 300;
        // Only one reply is delayed. The history is requested twice, so without this limit its
        // second read would be slowed as well.
        slow.times = 1;
        env.service->set_fault(slow_path, slow);
    }
    // The transfer succeeds with status 200 and the failure is in the body's code, so the box
    // shows the service's own message after the prefix.
    if (index_fails)
        env.service->set_reply(index_path, 200, R"({"code":500,"message":"服务异常"})");
    AssetDetailDialog dialog(services::read_ledger_holding(o.holding));
    dialog.query_data();
    // A failed index costs only its own line: the fund's growth and both kinds of marks must still
    // be drawn.
    const QStringList expected = index_fails ? QStringList{"基金日增长率", "▲", "▼"}
                                             : QStringList{"基金日增长率", "▲", "▼", "沪深300"};
    // The chart may pass through a drawing without the index when the history arrives first, so
    // the check waits for the final list.
    QTRY_COMPARE(series_names(dialog.chart), expected);
    if (index_fails) {
        QTRY_COMPARE(env.boxes.count(), 1);
        QCOMPARE(env.boxes.texts().first(), QStringLiteral("查询沪深300指数失败:服务异常"));
    }
    // The second history read follows the first and may come after the chart is complete, so its
    // count is awaited too.
    QTRY_COMPARE(env.service->request_count(HISTORY), 2);
}

void TestAssetDetailDialog::chart_points_data()
{
    // Inputs are net values and index closes for consecutive days from 2024-03-01. Outputs are
    // growth in percent and the ends of the value axis, which leave 5% of the drawn range free on
    // each side.
    QTest::addColumn<QList<double>>("fund");
    QTest::addColumn<QList<double>>("closes");
    QTest::addColumn<QList<double>>("fund_points");
    QTest::addColumn<QList<double>>("index_points");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // Against the base of 1.0, 1.1 is +10 and 0.95 is -5. The range is 15 and 5% of it is 0.75,
    // which gives -5.75 to 10.75.
    QTest::newRow("fund only") << QList<double>{1.0, 1.1, 0.95} << QList<double>{} << QList<double>{0, 10, -5}
                               << QList<double>{} << -5.75 << 10.75;
    // One point has a range of zero, so 5% of it would leave no room. The axis then gets 0.05 on
    // each side instead.
    QTest::newRow("single row") << QList<double>{2.0} << QList<double>{} << QList<double>{0}
                                << QList<double>{} << -0.05 << 0.05;
    // 3150.5 / 3000 is a growth of 5.01666…%, expected as 5.0167, rounded to four decimals. The
    // axis covers both lines: 5% of 5.0167 is 0.250835, added above and below.
    QTest::newRow("with index") << QList<double>{1.0, 1.0} << QList<double>{3000, 3150.5}
                                << QList<double>{0, 0} << QList<double>{0, 5.0167} << -0.250835 << 5.267535;
    // A first value of zero cannot serve as a divisor. The zero day is drawn at 0, growth starts
    // at the next value (2.0 gives 0, 2.2 gives 10), and the index going from 0 to 10 stays at 0.
    QTest::newRow("zero base: no division") << QList<double>{0, 2.0, 2.2} << QList<double>{0, 10}
                                            << QList<double>{0, 0, 10} << QList<double>{0, 0} << -0.5 << 10.5;
}

void TestAssetDetailDialog::chart_points()
{
    QFETCH(QList<double>, fund);
    QFETCH(QList<double>, closes);
    QFETCH(QList<double>, fund_points);
    QFETCH(QList<double>, index_points);
    QFETCH(double, low);
    QFETCH(double, high);
    TestDatabase database;
    AssetDetailDialog dialog(services::read_ledger_holding(json{{"fund_code", "000009"}}));
    // A purchase and a sale on the same day must each leave one mark, in their own series.
    dialog.buy_date_list = {"2024-03-01"};
    dialog.sell_date_list = {"2024-03-01"};
    QList<AssetDetailDialog::NetValueRow> rows;
    for (int i = 0; i < fund.size(); ++i)
        rows.append({QDate(2024, 3, 1).addDays(i).toString(Qt::ISODate), fund[i]});
    // A row whose date cannot be read must be left out. If it were drawn, the fund line would have
    // one point more than expected.
    rows.append({QStringLiteral("bad"), 1.0});
    QList<services::IndexDay> index;
    // The index days carry a time part while the fund rows are plain dates, so both forms have to
    // land on the same time axis.
    for (int i = 0; i < closes.size(); ++i)
        index.append({QDate(2024, 3, 1).addDays(i).toString(Qt::ISODate) + QStringLiteral("T00:00:00.000"),
                      closes[i]});
    dialog.set_chart_data_v2(rows, index);
    // A series that was never made counts as one without points, which is how the rows without an
    // index pass the comparison.
    auto same = [](QLineSeries *series, const QList<double> &expected) {
        const QList<QPointF> points = series ? series->points() : QList<QPointF>();
        if (points.size() != expected.size())
            return false;
        for (int i = 0; i < points.size(); ++i) {
            // Allows for rounding in the floating-point arithmetic only. It is far tighter than
            // the fourth decimal, so the rounding of the index figures is really tested.
            if (qAbs(points[i].y() - expected[i]) > 1e-9)
                return false;
        }
        return true;
    };
    QVERIFY(same(dialog.upper_series, fund_points));
    QVERIFY(same(dialog.compare_series, index_points));
    auto *axis = qobject_cast<QValueAxis *>(dialog.chart->axes(Qt::Vertical).value(0));
    QVERIFY(qAbs(axis->min() - low) < 1e-9);
    QVERIFY(qAbs(axis->max() - high) < 1e-9);
    // The doubled percent sign is the printf escape for a literal one, so a label reads like
    // 10.00%.
    QCOMPARE(axis->labelFormat(), QStringLiteral("%.2f%%"));
    QCOMPARE(qobject_cast<QScatterSeries *>(dialog.chart->series().at(1))->count(), 1);
    QCOMPARE(qobject_cast<QScatterSeries *>(dialog.chart->series().at(2))->count(), 1);
    // A second drawing replaces the first.
    dialog.set_chart_data_v2(rows, index);
    // Three or four series, not twice as many: fund, purchases and sales, and the index line only
    // when there are index days.
    QCOMPARE(dialog.chart->series().size(), index.empty() ? 3 : 4);
    // One time axis and one value axis; a redraw must not leave the earlier pair on the chart.
    QCOMPARE(dialog.chart->axes().size(), 2);
}

// The chart from stored rows (newest first, as exchange-traded reads come): the index is cut to
// the instants from the first day's midnight to the last day's, and a trade marks the day it
// names in plain ISO form.
void TestAssetDetailDialog::chart_from_history_data()
{
    // Only the dates are given. chart_from_history() sets each close from its position in the
    // list, 3000 + 300 * i, so days that are cut off still use up a step.
    QTest::addColumn<QStringList>("index_dates");
    QTest::addColumn<QList<double>>("index_points");
    QTest::addColumn<int>("series");
    // The span is 2024-03-01 to 2024-03-05, both at midnight. Positions 1 and 2 stay, with closes
    // of 3300 and 3600, hence 0 and 9.0909%. The base is the first day kept, not 2024-02-29, and
    // 15:00 on the last day is already too late.
    QTest::newRow("index around the span")
        << QStringList{"2024-02-29", "2024-03-01T00:00:00.000", "2024-03-03", "2024-03-05T15:00:00.000",
                       "2024-03-06"}
        << QList<double>{0, 9.0909} << 4;
    // The second date is one millisecond past the end. With no index day left there is no fourth
    // series.
    QTest::newRow("index only outside the span")
        << QStringList{"2024-02-28", "2024-03-05T00:00:00.001", "2024-03-09"} << QList<double>{} << 3;
}

void TestAssetDetailDialog::chart_from_history()
{
    QFETCH(QStringList, index_dates);
    QFETCH(QList<double>, index_points);
    QFETCH(int, series);
    TestDatabase database;
    AssetDetailDialog dialog(services::read_ledger_holding(json{{"fund_code", "000009"}}));
    // Only the first may leave a mark. The second lacks its leading zeros and the third has a time
    // part, although both name a day that is in the chart.
    dialog.buy_date_list = {"2024-03-02", "2024-3-4", "2024-03-04T00:00:00.000"};
    // The first is the last day of the history and is marked; the second lies after it and has no
    // point to sit on.
    dialog.sell_date_list = {"2024-03-05", "2024-03-09"};
    const QList<double> values = {1.0, 1.1, 1.2, 0.9, 1.05};
    QList<AssetDetailDialog::NetValueRow> rows;
    // Counts down, so the newest day goes in first, while the points checked below must run from
    // the oldest.
    for (int i = int(values.size()) - 1; i >= 0; --i)
        rows.append({QDate(2024, 3, 1).addDays(i).toString(Qt::ISODate), values[i]});
    QList<services::IndexDay> index;
    for (int i = 0; i < index_dates.size(); ++i)
        index.append({index_dates[i], 3000.0 + 300 * i});
    // Has to be set before the next call, which draws the chart with whatever index days are
    // stored by then. This is the case of the index reply arriving first.
    dialog.compare_index_list = index;
    dialog.handle_fund_history_net_value_for_chart(rows);

    // The x value of a day: its local midnight in milliseconds since the epoch, the unit a
    // QDateTimeAxis works in.
    const auto x_of = [](int day) {
        return double(QDateTime(QDate(2024, 3, 1).addDays(day), QTime(0, 0)).toMSecsSinceEpoch());
    };
    QCOMPARE(dialog.chart->series().size(), series);
    const QList<QPointF> line = dialog.upper_series->points();
    QCOMPARE(line.size(), values.size());
    for (int i = 0; i < line.size(); ++i) {
        QCOMPARE(line[i].x(), x_of(i));
        // Growth in percent since the first day, whose value is 1.0; the last value, 1.05, must
        // give 5.
        QVERIFY(qAbs(line[i].y() - (values[i] - 1.0) * 100) < 1e-9);
    }
    auto *buys = qobject_cast<QScatterSeries *>(dialog.chart->series().at(1));
    auto *sells = qobject_cast<QScatterSeries *>(dialog.chart->series().at(2));
    // The marks sit exactly on the fund's line: 2024-03-02 is its second point and, below,
    // 2024-03-05 its fifth.
    QCOMPARE(buys->points(), (QList<QPointF>{line[1]}));
    QCOMPARE(sells->points(), (QList<QPointF>{line[4]}));
    // No index line is right only for a row that expects no index points; the other branch checks
    // just that.
    if (dialog.compare_series) {
        QList<double> ys;
        for (const QPointF &p : dialog.compare_series->points())
            ys << p.y();
        QCOMPARE(ys, index_points);
        QCOMPARE(dialog.compare_series->points().first().x(), x_of(0));
    } else {
        QVERIFY(index_points.isEmpty());
    }
    auto *axis = qobject_cast<QDateTimeAxis *>(dialog.chart->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    // The time axis spans the fund's own days exactly. Index days or trades outside them must not
    // widen it.
    QCOMPARE(axis->min(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    QCOMPARE(axis->max(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
}

void TestAssetDetailDialog::index_dates_data()
{
    QTest::addColumn<QString>("text");
    // An invalid QDateTime stands for a text that must be refused. Two invalid values compare
    // equal, so the same check serves both kinds of row.
    QTest::addColumn<QDateTime>("date");
    QTest::newRow("fraction 3") << "2024-06-28T15:00:00.000" << QDateTime(QDate(2024, 6, 28), QTime(15, 0));
    // Digits beyond the millisecond are cut: .123456 becomes 123 ms.
    QTest::newRow("fraction 6") << "2024-06-28T00:00:00.123456"
                                << QDateTime(QDate(2024, 6, 28), QTime(0, 0, 0, 123));
    // The digits are a decimal fraction and not a count of milliseconds, so .5 is 500 ms and .25
    // in a later row is 250 ms.
    QTest::newRow("fraction 1") << "2024-06-28T00:00:01.5"
                                << QDateTime(QDate(2024, 6, 28), QTime(0, 0, 1, 500));
    QTest::newRow("plain date") << "2024-06-28" << QDateTime(QDate(2024, 6, 28), QTime(0, 0));
    QTest::newRow("fraction 2") << "2024-06-28T00:00:01.25"
                                << QDateTime(QDate(2024, 6, 28), QTime(0, 0, 1, 250));
    // One line feed at the very end is tolerated; two, as in a later row, are not.
    QTest::newRow("one final line feed") << "2024-06-28T09:30:00.000\n"
                                         << QDateTime(QDate(2024, 6, 28), QTime(9, 30));
    // A text with a time must also have a fraction of one to six digits. The next two rows test it
    // with seven digits and with none after the dot.
    QTest::newRow("no fraction") << "2024-06-28T00:00:00" << QDateTime();
    QTest::newRow("fraction 7") << "2024-06-28T00:00:00.1234567" << QDateTime();
    QTest::newRow("empty fraction") << "2024-06-28T00:00:00." << QDateTime();
    QTest::newRow("hour 24") << "2024-06-28T24:00:00.000" << QDateTime();
    QTest::newRow("one-digit hour") << "2024-06-28T9:00:00.000" << QDateTime();
    QTest::newRow("two line feeds") << "2024-06-28T00:00:00.000\n\n" << QDateTime();
    // Has the right form but is not a day of the calendar, so matching the pattern alone is not
    // enough.
    QTest::newRow("30 February") << "2024-02-30" << QDateTime();
    QTest::newRow("year 0") << "0000-01-01" << QDateTime();
    QTest::newRow("one-digit month") << "2024-6-28" << QDateTime();
    QTest::newRow("space before") << " 2024-06-28" << QDateTime();
    // These characters are digits in Unicode but not in ASCII, and must not be accepted as a year.
    QTest::newRow("full-width digits") << QStringLiteral("２０２４-06-28") << QDateTime();
    QTest::newRow("garbage") << "28/06/2024" << QDateTime();
}

void TestAssetDetailDialog::index_dates()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, date);
    // A static function, so neither a dialog nor a database is set up here.
    QCOMPARE(AssetDetailDialog::convert_str_to_date(text), date);
}

void TestAssetDetailDialog::failures_data()
{
    QTest::addColumn<QString>("path"); // %1: the ledger id
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    const QString trades = QStringLiteral("/fund_ledger/%1/transactions/fund/000001");
    const QString holdings = QStringLiteral("/fund_ledger/%1/holdings");
    const QString profit = QStringLiteral("/fund_ledger/%1/holdings/000001/daily-profit");
    // The reads are made to fail at successive stages: an HTTP error, a body that is not JSON, and
    // a body whose code reports a failure. The expected text shows the stage by its wording.
    QTest::newRow("trades network") << trades << 500 << QByteArray("{}")
                                    << "请求交易记录失败: 服务器内部错误（HTTP 500）";
    QTest::newRow("trades parse") << trades << 200 << QByteArray("{x")
                                  << "解析交易记录响应失败: 返回内容不是有效的 JSON";
    // The reply has no message, so a fixed "unknown error" takes its place.
    QTest::newRow("trades code") << trades << 200 << QByteArray(R"({"code":500})")
                                 << "响应交易记录返回错误: 未知错误";
    QTest::newRow("holdings network")
        << holdings << 500 << QByteArray("{}") << "请求持仓列表数据失败: 服务器内部错误（HTTP 500）";
    QTest::newRow("holdings parse") << holdings << 200 << QByteArray("{x")
                                    << "解析持仓列表数据异常:(返回内容不是有效的 JSON";
    QTest::newRow("holdings code") << holdings << 200 << QByteArray(R"({"code":500,"message":"m"})")
                                   << "持仓列表接口返回错误: m";
    // Valid JSON with a success code, but an object where a list is needed. It must be reported,
    // not taken for an empty ledger.
    QTest::newRow("holdings data not a list")
        << holdings << 200 << QByteArray(R"({"code":200,"data":{"fund_code":"000001"}})")
        << "解析持仓列表数据异常:(data 不是列表)";
    QTest::newRow("profit network") << profit << 500 << QByteArray("{}")
                                    << "请求每日收益数据失败: 服务器内部错误（HTTP 500）";
    QTest::newRow("profit parse") << profit << 200 << QByteArray("{x")
                                  << "解析每日收益数据响应失败: 返回内容不是有效的 JSON";
    // The code is the text "200" and not the number, which does not count as success.
    QTest::newRow("profit code") << profit << 200 << QByteArray(R"({"code":"200"})")
                                 << "响应每日收益数据返回错误: 返回的 code 类型不正确";
    // An HTTP error status is a failed transfer (the network step comes first); another status
    // than 200 is a failed query.
    QTest::newRow("history 500") << HISTORY << 500 << QByteArray("{}") << "查询基金净值请求失败.";
    QTest::newRow("history 404") << HISTORY << 404 << QByteArray("{}") << "查询基金净值请求失败.";
    // 204 is a success for HTTP but brings no body, so it falls under the failed query and not the
    // failed transfer.
    QTest::newRow("history 204") << HISTORY << 204 << QByteArray() << "查询基金净值失败.";
    QTest::newRow("history code") << HISTORY << 200 << QByteArray(R"({"code":500,"message":"m"})")
                                  << "查询基金净值失败:m";
    QTest::newRow("history parse") << HISTORY << 200 << QByteArray("{x")
                                   << "解析基金净值数据异常:返回内容不是有效的 JSON";
    QTest::newRow("index status") << index_path << 503 << QByteArray("{}") << "查询沪深300指数失败。";
    QTest::newRow("index data an object") << index_path << 200 << QByteArray(R"({"code":200,"data":{}})")
                                          << "查询沪深300指数失败:data 不是列表";
}

void TestAssetDetailDialog::failures()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    Opened o = open_end_holding();
    LedgerTestEnv &env = *o.env;
    QVERIFY(env.isValid());
    // Only the ledger paths contain the marker. Calling arg() on a text without one makes Qt print
    // a warning at run time.
    env.service->set_reply(path.contains(QLatin1String("%1")) ? path.arg(env.ledger_id) : path, status, body);
    AssetDetailDialog dialog(services::read_ledger_holding(o.holding));
    dialog.query_data();
    // One failing read gives one box, while the other reads of the same dialog go on normally.
    QTRY_COMPARE(env.boxes.count(), 1);
    QCOMPARE(env.boxes.texts().first(), text);
    // A failed history read must leave nothing behind: no start date in the dialog and no rows in
    // the table, whichever stage it failed at.
    if (path == HISTORY) {
        QVERIFY(dialog.start_net_value_date.isEmpty());
        QCOMPARE(TestDatabase::count(QStringLiteral("open_fund_history_net_value")), 0);
    }
}

// Three dialogs side by side: an exchange-traded fund, a money market fund, and a holding without
// a ledger id. None of them may ask for a net value history.
void TestAssetDetailDialog::kinds_without_history()
{
    LedgerTestEnv env;
    QVERIFY(env.isValid());
    OptionConfig::insert_fund_archive("000050", "CN", "场内基金", "指数型", "QINGLAN");
    // The fund has a row in the exchange-traded table, where open_end_holding() uses
    // fund_net_value. The check below expects the matching type.
    TestDatabase::exec(
        QStringLiteral("INSERT INTO exchange_traded_fund_net_value (fund_code) VALUES ('000050')"));
    OptionConfig::insert_fund_archive("000003", "QLH", "青岚货币A", "货币型-普通货币", "QINGLAN");
    {
        AssetDetailDialog exchange(
            services::read_ledger_holding(json{{"fund_code", "000050"}, {"ledger_id", env.ledger_id}}));
        QCOMPARE(exchange.fund_primary_type, FundPrimaryClassification::ExchangeTradedFund);
        AssetDetailDialog money(
            services::read_ledger_holding(json{{"fund_code", "000003"}, {"ledger_id", env.ledger_id}}));
        QCOMPARE(money.fund_primary_type, FundPrimaryClassification::MoneyMarketFund);
        // Built without a ledger_id, to show that such a holding does not send a ledger request at
        // all.
        AssetDetailDialog no_ledger(services::read_ledger_holding(json{{"fund_code", "000003"}}));
        exchange.query_data();
        money.query_data();
        no_ledger.query_data();
        QVERIFY(env.service.wait_for_requests(2, 5000, index_path));
        // The holdings requests go out beside the index ones: waited for as themselves, before the
        // dialogs (and their requests) go.
        QVERIFY(env.service.wait_for_requests(2, 5000,
                                              QStringLiteral("/fund_ledger/%1/holdings").arg(env.ledger_id)));
    }
    // Counted after the block has closed and the dialogs are gone, so they can send nothing more.
    QCOMPARE(env.service->request_count(QStringLiteral("/fund/exchange_fund_history_net_value")), 0);
    QCOMPARE(env.service->request_count(HISTORY), 0);
    // Only the two dialogs with a ledger asked for their ledger's holdings.
    QCOMPARE(env.service->request_count(QStringLiteral("/fund_ledger/%1/holdings").arg(env.ledger_id)), 2);
    // With an empty ledger id put into the path, the request would have this double slash.
    QCOMPARE(env.service->request_count(QStringLiteral("/fund_ledger//holdings")), 0);
}

void TestAssetDetailDialog::period_buttons_clicked_quickly()
{
    Opened o = open_end_holding();
    LedgerTestEnv &env = *o.env;
    QVERIFY(env.isValid());
    {
        AssetDetailDialog dialog(services::read_ledger_holding(o.holding));
        // The dialog is shown with the performance tab in front, so that the mouse clicks reach
        // visible buttons and the chart animates on screen.
        dialog.resize(800, 600);
        dialog.show();
        dialog.findChild<QTabWidget *>()->setCurrentIndex(1);
        dialog.query_data();
        QTRY_COMPARE(dialog.chart->series().size(), 4);
        // Each click redraws while the series drawn by the click before are still animated. Those
        // leave the chart at once but are deleted only after the chart's items for them have gone.
        QPointer<QAbstractSeries> replaced;
        for (int round = 0; round < 3; ++round) {
            // Starts at 1, leaving out button 0, which is the one checked when a dialog opens.
            for (int i = 1; i < dialog.group_fund_type->buttons().size(); ++i) {
                replaced = dialog.upper_series;
                QTest::mouseClick(dialog.group_fund_type->button(i), Qt::LeftButton);
                // Directly after the click the old series must still exist, while the next check
                // wants it off the chart. Deleting it at once would pull it away from under the
                // running animation.
                QVERIFY(replaced);
                QVERIFY(!dialog.chart->series().contains(replaced.data()));
                // The next click comes in the midst of the animation (a period of many points is drawn
                // without one).
                if (dialog.chart->animationOptions() != QChart::NoAnimation)
                    QTRY_VERIFY(chart_animating(dialog.chart));
            }
            // Ends each round on the month, which has few points and so is drawn with an
            // animation. The checks after the loop rely on that.
            QTest::mouseClick(dialog.group_fund_type->button(1), Qt::LeftButton);
            QTRY_VERIFY(chart_animating(dialog.chart)); // as above
        }
        QCOMPARE(dialog.chart->series().size(), 4);
        QVERIFY(dialog.upper_series->count() < 40); // the last click's month
        // Waits, because the deletion is carried out later by the event loop. The pointer still
        // names the series replaced by the last click of the inner loop.
        QTRY_VERIFY(!replaced);                     // and nothing is kept
        // Closed while the last drawing is still animated.
        QTRY_VERIFY(chart_animating(dialog.chart));
    }
    QTRY_VERIFY(client_idle()); // nothing the dialog asked is left to tell
    QCOMPARE(env.boxes.count(), 0);
}

bool TestAssetDetailDialog::run_from_row(LedgerTestEnv &env, const std::function<void()> &before,
                                         const std::function<void(AssetDetailDialog *)> &act)
{
    std::unique_ptr<HoldingDetailWidget> page = holdings_page(env, 2);
    QTreeWidgetItem *row = page ? holding_row(*page, open_code) : nullptr;
    // The row's button sits in a cell widget of column 13. A page, row or button that is missing
    // ends in false here and not in a crash.
    auto *button = row ? qobject_cast<QPushButton *>(page->holding_tree->itemWidget(row, 13)) : nullptr;
    if (!button)
        return false;
    // Runs only now, after the page has loaded, so that faults or holds set by it meet the
    // dialog's reads and not those of the page.
    before();
    bool ran = false;
    // Has to be arranged before the click, because the click opens the dialog modally and does not
    // return until it is closed.
    when_modal<AssetDetailDialog>(
        [&act](AssetDetailDialog *dialog) {
            // Closes the dialog however `act` ends. A failed QVERIFY returns early from `act`, and
            // without this guard the modal dialog would stay open and the click would not return.
            const auto close = qScopeGuard([dialog] { dialog->reject(); });
            dialog->resize(900, 650);
            act(dialog);
        },
        &ran);
    QTest::mouseClick(button, Qt::LeftButton);
    return ran;
}

// Each read of the dialog that fails (a 500, a reply cut half-way, no answer within the limit) is
// told over the view its figures show in, with its reason; the box is the failure's one. Once the
// service answers again, a click on the notice reads it again and its figures come (the 沪深300
// line as well).
void TestAssetDetailDialog::read_fails_in_place_and_loads_again_data()
{
    // Four reads times three faults make twelve rows, named like "chart 500" or "share hang".
    QTest::addColumn<QString>("path"); // %1: the ledger id
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("told");     // the notice over the view
    QTest::addColumn<QString>("tool_tip"); // its tool tip (a one-line notice's reason)
    const QString click = QStringLiteral("(点击此处重新载入)");
    struct Read
    {
        QString path;
        QString view;
    };
    const Read reads[] = {
        {HISTORY, QStringLiteral("chart")},
        {index_path, QStringLiteral("index")},
        {QStringLiteral("/fund_ledger/%1/transactions/fund/000001"), QStringLiteral("days")},
        {QStringLiteral("/fund_ledger/%1/holdings"), QStringLiteral("share")},
    };
    // `faults` and `reasons` are matched by position, so an entry added to one needs its partner
    // at the same place in the other.
    const QStringList faults = {QStringLiteral("500"), QStringLiteral("cut"), QStringLiteral("hang")};
    const QStringList reasons = {QStringLiteral("服务器内部错误（HTTP 500）"),
                                 QStringLiteral("连接在完整应答前中断"), QStringLiteral("请求超时")};
    for (const Read &read : reads) {
        for (int i = 0; i < faults.size(); ++i) {
            const QString &reason = reasons[i];
            QString told;
            QString tip;
            if (read.view == QStringLiteral("chart")) {
                // The chart has room for several lines, so its notice spells out the reason
                // itself. The tool tip is left empty here, which means it is not checked.
                told = QStringLiteral("载入失败, 请刷新\n查询基金净值请求失败: ") + reason +
                       QLatin1Char('\n') + click;
            } else if (read.view == QStringLiteral("index")) {
                // One line has to hold everything, so the notice is the tool tip's text followed
                // by the hint to click.
                tip = QStringLiteral("查询沪深300指数失败: ") + reason;
                told = tip + QLatin1Char(' ') + click;
            } else if (read.view == QStringLiteral("days")) {
                // The label is small: its notice says only that loading failed, and the reason is
                // found in the tool tip alone.
                told = QStringLiteral("载入失败 ") + click;
                tip = QStringLiteral("请求交易记录失败: ") + reason;
            } else {
                told = QStringLiteral("载入失败 ") + click;
                tip = QStringLiteral("请求持仓列表数据失败: ") + reason;
            }
            QTest::newRow(qPrintable(read.view + QLatin1Char(' ') + faults[i]))
                << read.path << faults[i] << read.view << told << tip;
        }
    }
}

void TestAssetDetailDialog::read_fails_in_place_and_loads_again()
{
    QFETCH(QString, path);
    QFETCH(QString, fault);
    QFETCH(QString, view);
    QFETCH(QString, told);
    QFETCH(QString, tool_tip);
    Opened o = open_end_holding();
    LedgerTestEnv &env = *o.env;
    QVERIFY(env.isValid());
    // The timeout is a setting of the whole process. The guard puts the default back even when a
    // check below ends the test early, so that later tests are not affected.
    const auto restore =
        qScopeGuard([] { net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS); });
    // Short enough for the "hang" rows to time out well within the 10 seconds the test waits for
    // the notice.
    net::ServiceClient::set_default_timeout(2000);
    const QString route = path.contains(QLatin1String("%1")) ? path.arg(env.ledger_id) : path;
    QString seen_told;
    QString seen_tip;
    bool back = false;
    QStringList boxes;
    const auto fail = [&] {
        // The holdings page has read its ledger: the dialog's reads are the ones to fail.
        if (fault == QStringLiteral("500"))
            env.service->set_reply(route, 500, QByteArray("{}"));
        else if (fault == QStringLiteral("cut"))
            env.service->set_cut_after_half_body(route);
        else
            env.service->set_no_answer(route);
    };
    // A failed QVERIFY inside this function leaves only the function, not the test. What it sees
    // is therefore copied to the variables outside and compared after the dialog has closed.
    const bool ran = run_from_row(env, fail, [&](AssetDetailDialog *dialog) {
        QWidget *shown = view_of(dialog, view);
        QVERIFY(shown);
        // Waits for the hint to click and not for just any notice, since the loading notice covers
        // the view first.
        QVERIFY(QTest::qWaitFor(
            [&] { return notice_text(shown).contains(QStringLiteral("(点击此处重新载入)")); }, 10000));
        seen_told = notice_text(shown);
        seen_tip = ViewNotice::shown_on(shown)->toolTip();
        if (!qEnvironmentVariableIsEmpty("TAMREL_SHOT_DIR")) {
            // Only for the picture: it brings the performance tab to the front when the notice
            // belongs to it.
            if (shown->window() == dialog &&
                (view == QStringLiteral("chart") || view == QStringLiteral("index")))
                dialog->findChild<QTabWidget *>()->setCurrentIndex(1);
            save_shot(dialog, QStringLiteral("asset_detail_failed_") + view + QLatin1Char('_') + fault);
        }
        // Lets every read finish before the boxes are counted, so a second box that comes late is
        // not missed.
        QVERIFY(QTest::qWaitFor([] { return client_idle(); }, 10000));
        boxes = env.boxes.texts();
        // The fault must be gone before the click, or the new read would run into it again.
        env.service->clear_fault(route);
        ViewNotice *notice = ViewNotice::shown_on(shown);
        QTest::mouseClick(notice, Qt::LeftButton, {}, notice->rect().center());
        // Both must hold: the figures are there and the notice no longer covers them.
        back = QTest::qWaitFor([&] { return figures_back(dialog, view) && notice_text(shown).isEmpty(); },
                               10000);
    });
    QVERIFY(ran);
    QCOMPARE(seen_told, told);
    if (!tool_tip.isEmpty())
        QCOMPARE(seen_tip, tool_tip);
    QCOMPARE(boxes.size(), 1);
    QVERIFY(back);
}

// While the reads are on their way, each view says so at once: the chart, the index's line,
// 持有天数 and 持仓占比 (none of them empty, as if the holding had none); once the answers come, each
// shows its figures.
void TestAssetDetailDialog::slow_reads_show_their_sign()
{
    Opened o = open_end_holding();
    LedgerTestEnv &env = *o.env;
    QVERIFY(env.isValid());
    // All four reads are held at the service. Their order matches `views` below only for the
    // reader's sake; the checks do not pair them.
    const QStringList held = {HISTORY, index_path,
                              QStringLiteral("/fund_ledger/%1/transactions/fund/000001").arg(env.ledger_id),
                              QStringLiteral("/fund_ledger/%1/holdings").arg(env.ledger_id)};
    const QStringList views = {QStringLiteral("chart"), QStringLiteral("index"), QStringLiteral("days"),
                               QStringLiteral("share")};
    QStringList said;
    bool ended = false;
    const auto hold = [&] {
        for (const QString &path : held)
            env.service->hold_answers(path);
    };
    const bool ran = run_from_row(env, hold, [&](AssetDetailDialog *dialog) {
        // Once all four requests are held, no view can have its answer yet, so the notices read
        // next must be the loading ones. If this wait runs out, `said` stays empty and the
        // comparison below fails.
        if (!QTest::qWaitFor([&] { return env.service->held_count() == held.size(); }, 10000))
            return;
        for (const QString &view : views)
            said << notice_text(view_of(dialog, view));
        for (const QString &path : held)
            env.service->let_go(path);
        // Checks all the views together, so the wait ends only at a moment when each has its
        // figures and none has a notice.
        ended = QTest::qWaitFor(
            [&] {
                for (const QString &view : views)
                    if (!figures_back(dialog, view) || !notice_text(view_of(dialog, view)).isEmpty())
                        return false;
                return true;
            },
            15000);
    });
    QVERIFY(ran);
    // Four equal texts, one for each view; a view without a notice would have added an empty one.
    QCOMPARE(said, QStringList(4, ViewNotice::loading_text()));
    QVERIFY(ended);
    QCOMPARE(env.boxes.count(), 0);
}

// The fund's series and the index both fail: each is told in place, in one box between them.
void TestAssetDetailDialog::chart_and_index_failing_together_give_one_box()
{
    Opened o = open_end_holding();
    LedgerTestEnv &env = *o.env;
    QVERIFY(env.isValid());
    // Both reads that feed the performance chart fail with the same status, while the trades and
    // holdings still load.
    const auto fail = [&] {
        env.service->set_reply(HISTORY, 500, QByteArray("{}"));
        env.service->set_reply(index_path, 500, QByteArray("{}"));
    };
    QStringList told;
    const bool ran = run_from_row(env, fail, [&](AssetDetailDialog *dialog) {
        QVERIFY(QTest::qWaitFor(
            [&] {
                return notice_text(dialog->chart_view).contains(QStringLiteral("载入失败")) &&
                       notice_text(view_of(dialog, QStringLiteral("index"))).contains(QStringLiteral("失败"));
            },
            10000));
        // The two failures may arrive at different times. Waiting until no request is left gives a
        // second box every chance to appear before the count.
        QVERIFY(QTest::qWaitFor([] { return client_idle(); }, 10000));
        told = env.boxes.texts();
    });
    QVERIFY(ran);
    QCOMPARE(told.size(), 1);
}

// Makes a main() with a QApplication, which widgets need, and runs the private slots. The class
// with Q_OBJECT is defined in this .cpp, so its moc file has to be included at the end.
QTEST_MAIN(TestAssetDetailDialog)
#include "tst_asset_detail_dialog.moc"
