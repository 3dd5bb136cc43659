// The money-market detail window: header, the earnings tab against the stand-in service (storing
// and failures) and the 7-day yield tab reading what was stored.

#include "money_fund_detail/earnings_per_ten_thousand_units_trend_widget.h"
#include "money_fund_detail/money_fund_detail_widget.h"
#include "money_fund_detail/seven_day_annualized_yield_trend_widget.h"

#include "client_idle.h"
#include "common/service_client.h"
#include "components/fund_detail_opener.h"
#include "components/msg_box.h"
#include "components/view_notice.h"
#include "fund_detail/fund_overview_widget.h"
#include "local_service_fixture.h"
#include "main_interface/fund_detail_windows.h"
#include "options/fund_detail_bundle.h"
#include "sample_data.h"
#include "service_fault.h"
#include "test_database.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAreaSeries>
#include <QButtonGroup>
#include <QChart>
#include <QLabel>
#include <QLineSeries>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <nlohmann/json.hpp>

namespace {

// The signs "载入中…" shown in `area`: the badge over figures that stay readable, or the notice that
// covers a view without figures of its own.
QList<const QLabel *> loading_signs_in(const QWidget *area)
{
    // A label counts unless it was itself hidden: isHidden() stays false for a label whose window
    // or tab page is not on screen, so signs are found on a background page too. A caller that
    // needs a sign the user can see checks isVisible() as well.
    QList<const QLabel *> signs;
    for (const QLabel *label : area->findChildren<QLabel *>())
        if (!label->isHidden() && label->text() == QStringLiteral("载入中…"))
            signs << label;
    return signs;
}

using json = nlohmann::ordered_json;

// The key under which the tests set replies and faults, wait for requests and count them; it has
// to match the path the earnings tab asks for.
const QString history_path = QStringLiteral("/fund/money_fund_history_earnings");

// Wraps the rows as a successful reply: code 200, a message and the rows under "data". Bodies that
// must fail are written out as raw text instead.
QByteArray envelope(const json &data)
{
    return QByteArray::fromStdString(json{{"code", 200}, {"message", "success"}, {"data", data}}.dump());
}

// Gives a record with every field null, so a test sets just the fields it is about and the rest
// reads as missing.
template <class T> T empty_record()
{
    // One null per field name keeps the list as long as from_values() needs. Its result is
    // dereferenced unchecked, so T has to accept a row of nulls.
    QList<QVariant> values(T::field_names().size(), QVariant());
    return *T::from_values(values);
}

// Reads one column of one fund's day straight from the table, past the widgets, to tell what was
// stored from what is shown.
QVariant stored(const QString &code, const QString &date, const char *column)
{
    // A column name cannot be a bound parameter, so the statement is built as text. The arg() call
    // with three values fills them in one pass, so a "%1" inside a value would not be replaced
    // again.
    return TestDatabase::scalar(
        QStringLiteral("SELECT %1 FROM money_fund_history_earnings WHERE fund_code='%2' AND "
                       "value_date='%3'")
            .arg(QLatin1String(column), code, date));
}

} // namespace

// Qt Test runs init() before and cleanup() after each test and each data row, so a test starts
// with its own database, service and box recorder. A slot ending in _data feeds the rows to the
// test of the same name without that ending.
class TestMoneyFundDetail : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void header_from_bundle();
    void header_stays_initial_without_bundle();
    void null_latest_earning_reads_dashes();
    void earnings_stored_and_shown();
    void zero_kept_and_rows_without_date_skipped();
    void earnings_failures_data();
    void earnings_failures();
    void tabs_load_on_change();
    void first_tab_shows_a_busy_sign_while_it_loads();
    void yield_tab_shows_the_download_running();
    void failed_overview_texts_load_again();
    void failed_download_loads_again_data();
    void failed_download_loads_again();
    void failed_download_says_why_data();
    void failed_download_says_why();

private:
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<LocalServiceFixture> service_;
    // Collects the message boxes raised during a test; tests read their count, titles and texts
    // from here.
    std::unique_ptr<MsgBox::Recorder> boxes_;
    QString code_;
};

void TestMoneyFundDetail::init()
{
    // The database and the service have to stand before a test builds a window, because building
    // one already starts the earnings download.
    database_ = std::make_unique<TestDatabase>();
    QVERIFY(database_->isValid());
    service_ = std::make_unique<LocalServiceFixture>(20);
    QVERIFY(service_->isValid());
    boxes_ = std::make_unique<MsgBox::Recorder>();
    code_ = SampleData::fund_code(3); // a money-market fund of the stand-in
}

void TestMoneyFundDetail::cleanup()
{
    // Torn down in the reverse order of init().
    boxes_.reset();
    service_.reset();
    database_.reset();
}

void TestMoneyFundDetail::header_from_bundle()
{
    // Here the header is filled by handing a bundle to handle_fund_basic_info() directly, so the
    // expected texts depend on these records and not on the database.
    MoneyFundDetailWidget window(code_);
    FundDetailBundle bundle;
    bundle.insert(FundDetailBundle::ARCHIVE_INFO,
                  OpenFundArchive(1, QStringLiteral("000777"), QStringLiteral("P"),
                                  QStringLiteral("<b>货币A</b>"), QStringLiteral("货币型"),
                                  QStringLiteral("PP")));
    auto earnings = empty_record<MoneyFundRealTimeEarnings>();
    earnings.today_date = QStringLiteral("2026-05-25");
    // The minus sign is what turns the label green below; a null value is black.
    earnings.last_day_earnings_per_ten_thousand_units = QStringLiteral("-0.0021");
    earnings.last_day_seven_day_annualized_yield = QStringLiteral("1.8450");
    bundle.insert(FundDetailBundle::NET_VALUE_INFO, earnings);
    auto rank = empty_record<MoneyFundRank>();
    rank.annualized_yield_14_days = QStringLiteral("1.9000");
    rank.annualized_yield_28_days = QVariant(); // null: "--", black
    bundle.insert(FundDetailBundle::RANK_INFO, rank);
    auto overview = empty_record<FundOverView>();
    overview.fund_manager = QStringLiteral("王芳");
    bundle.insert(FundDetailBundle::OVERVIEW_INFO, overview);
    // The two ratings arrive in different types, the number 9 and the text "3", and both have to
    // come out as stars.
    bundle.insert(
        FundDetailBundle::RATING_INFO,
        FundRatingSummary(1, code_, QString(), QVariant(), QVariant(), QVariant(), 9, QStringLiteral("3")));
    window.handle_fund_basic_info(bundle);

    // The code in the title is that of the archive record, "000777", not the code_ the window was
    // built with. The tags of the name must appear as typed, hence the check for plain text on the
    // label too.
    QCOMPARE(window.windowTitle(), QStringLiteral("基金详情-<b>货币A</b>(000777)"));
    QCOMPARE(window.lb_fund_abbr->textFormat(), Qt::PlainText);
    QCOMPARE(window.lb_ten_thousand_income_date->text(), QStringLiteral("(2026-05-25)"));
    QCOMPARE(window.lb_ten_thousand_income->text(), QStringLiteral("-0.0021"));
    QCOMPARE(window.lb_ten_thousand_income->styleSheet(), QStringLiteral("font-size:16px; color:green"));
    // The three yields in one form: percent, as the tabs show them.
    QCOMPARE(window.lb_7_days_annualized_yield->text(), QStringLiteral("1.8450%"));
    QCOMPARE(window.lb_14_days_annualized_yield->text(), QStringLiteral("1.9000%"));
    QCOMPARE(window.lb_28_days_annualized_yield->text(), QStringLiteral("--"));
    QCOMPARE(window.lb_28_days_annualized_yield->styleSheet(), QStringLiteral("font-size:16px; color:black"));
    QCOMPARE(window.lb_fund_manager->text(), QStringLiteral("基金经理:王芳"));
    QCOMPARE(window.lb_chenxing->text(), QStringLiteral("★★★☆☆"));
    QCOMPARE(window.lb_jajx->text(), QStringLiteral("★★★★★")); // 9 clamps to five stars
}

void TestMoneyFundDetail::header_stays_initial_without_bundle()
{
    MoneyFundDetailWidget window(code_);
    // No fund record was stored, so this read finds nothing to put in the header, and the texts
    // set at construction have to survive it.
    window.query_data();
    QCOMPARE(window.windowTitle(), QStringLiteral("基金详情"));
    QCOMPARE(window.lb_ten_thousand_income_date->text(), QStringLiteral("--"));
    QCOMPARE(window.lb_7_days_annualized_yield->text(), QStringLiteral("--"));
    QCOMPARE(window.lb_28_days_annualized_yield->text(), QStringLiteral("--"));
    QCOMPARE(window.lb_invest_scale->text(), QStringLiteral("资产规模:"));
    // Without a rating the label is empty rather than a row of hollow stars.
    QCOMPARE(window.lb_chenxing->text(), QString());
    // The order matters to the other tests, which address the tabs by index: 0 earnings, 1 yield,
    // 2 overview.
    QStringList tabs;
    for (int i = 0; i < window.tabs_view->count(); ++i)
        tabs << window.tabs_view->tabText(i);
    QCOMPARE(tabs, QStringList({"基金收益走势", "7日年化收益率走势", "基金概况"}));
}

// A latest earning per 10,000 units stored as NULL (the service sent no figure) reads "--" in the
// header of the window the program opens for the fund, never an empty label.
void TestMoneyFundDetail::null_latest_earning_reads_dashes()
{
    QVERIFY(TestDatabase::exec(QStringLiteral("INSERT INTO fund_archive (fund_code, fund_abbr, fund_type) "
                                              "VALUES ('%1', '货币A', '货币型')")
                                   .arg(code_)));
    // Only the earning is NULL; the yield and the date beside it are set, so the test also shows
    // that one missing figure leaves its neighbours alone.
    QVERIFY(TestDatabase::exec(
        QStringLiteral("INSERT INTO money_fund_real_time_earnings (fund_code, fund_abbr, "
                       "last_day_earnings_per_ten_thousand_units, last_day_seven_day_annualized_yield, "
                       "today_date) VALUES ('%1', '货币A', NULL, '1.8450', '2026-05-25')")
            .arg(code_)));
    QVERIFY(TestDatabase::exec(
        QStringLiteral("INSERT INTO fund_overview (fund_code, fund_abbr) VALUES ('%1', '货币A')")
            .arg(code_)));

    // Installs the program's own handler for opening detail windows. The guard takes it off again
    // even when a failed check returns early, so the next test does not inherit it.
    FundDetailWindows::install();
    const auto restore = qScopeGuard([] { FundDetailOpener::set_handler({}); });
    QString income;
    QString date;
    QString yield;
    bool seen = false;
    // The timer looks for the modal window every 10 ms and gives up at the 500th tick, about 5 s.
    // That is shorter than the 10 s wait below, so it has stopped by the time the wait runs out
    // and the locals it refers to go away.
    auto *timer = new QTimer;
    int left = 500;
    connect(timer, &QTimer::timeout, [&] {
        auto *window = qobject_cast<MoneyFundDetailWidget *>(QApplication::activeModalWidget());
        if (!window && --left > 0)
            return;
        timer->stop();
        timer->deleteLater();
        if (!window)
            return;
        seen = true;
        // The texts are copied out before reject(), because the checks run after the window has
        // closed.
        income = window->lb_ten_thousand_income->text();
        date = window->lb_ten_thousand_income_date->text();
        yield = window->lb_7_days_annualized_yield->text();
        window->reject();
    });
    timer->start(10);
    // The class of the fund is looked up here, while the other tests that open a window this way
    // pass MoneyMarketFund outright.
    FundDetailOpener::open(code_, OptionConfig::query_fund_primary_classification(code_));
    // The window opens and returns: the timer finds it up and closes it.
    QTRY_VERIFY_WITH_TIMEOUT(seen, 10000);
    QTRY_VERIFY(!FundDetailOpener::window_open());
    QCOMPARE(date, QStringLiteral("(2026-05-25)"));
    QCOMPARE(income, QStringLiteral("--"));
    QCOMPARE(yield, QStringLiteral("1.8450%"));
}

void TestMoneyFundDetail::earnings_stored_and_shown()
{
    // Built before the earnings tab, while no day is stored, so it starts empty. It stays so until
    // query_data() is called on it further down, although the days have arrived by then.
    MoneyFundSevenDayAnnualizedYieldTrendWidget yield(code_);
    QCOMPARE(yield.table_net_value->topLevelItemCount(), 0);
    QCOMPARE(yield.chart->series().size(), 0);

    MoneyFundEarningsPerTenThousandUnitsTrendWidget earnings(code_);
    // Constructing the tab sends the request and the reply comes through the event loop, so the
    // count has to be waited for.
    QTRY_COMPARE(earnings.table_net_value->topLevelItemCount(), 3000);
    QCOMPARE(earnings.chart->series().size(), 1);
    QCOMPARE(earnings.chart->axes().size(), 2);
    // The line runs from the oldest day to the newest.
    const QLineSeries *line = qobject_cast<QAreaSeries *>(earnings.chart->series().value(0))->upperSeries();
    // With fewer than two points the loop below would check nothing.
    QVERIFY(line->count() > 1);
    for (int i = 1; i < line->count(); ++i)
        QVERIFY(line->at(i).x() > line->at(i - 1).x());
    // A point's x is the start of its day in local time, in milliseconds since the epoch; the
    // expected value is built in the same way, so the check holds in any time zone.
    QCOMPARE(line->at(line->count() - 1).x(), double(QDate(2026, 5, 25).startOfDay().toMSecsSinceEpoch()));
    // The table runs the other way from the chart: row 0 is the newest day.
    QTreeWidgetItem *newest = earnings.table_net_value->topLevelItem(0);
    QCOMPARE(newest->text(0), QStringLiteral("2026-05-25"));
    QVERIFY(newest->text(2).endsWith(QLatin1Char('%')));
    // Rows 5, 9 and 12 are the special days of the sample series: a zero earning that stays
    // "0.0000", a missing earning, and a missing yield. A missing earning reads "---" in this
    // column, a missing yield "--" in the next.
    QCOMPARE(earnings.table_net_value->topLevelItem(5)->text(1), QStringLiteral("0.0000"));
    QCOMPARE(earnings.table_net_value->topLevelItem(9)->text(1), QStringLiteral("---"));
    QCOMPARE(earnings.table_net_value->topLevelItem(12)->text(2), QStringLiteral("--"));
    QCOMPARE(boxes_->count(), 0);

    // The yield tab shows each day's yield as the earnings tab shows it: the same day reads the same
    // in both tabs, a day without a stored yield "--" in both.
    yield.query_data();
    // Compared without waiting, since the yield tab reads the database within the call.
    QCOMPARE(yield.table_net_value->topLevelItemCount(), 3000);
    for (int row : {0, 5, 9, 12})
        QCOMPARE(yield.table_net_value->topLevelItem(row)->text(2),
                 earnings.table_net_value->topLevelItem(row)->text(2));
    QVERIFY(yield.table_net_value->topLevelItem(0)->text(2).endsWith(QLatin1Char('%')));
    QCOMPARE(yield.table_net_value->topLevelItem(12)->text(2), QStringLiteral("--"));
    QCOMPARE(yield.chart->series().size(), 1);

    // A period button reads the database only: "1月" from 2026-04-25 to 2026-05-25.
    const int requests = service_->service().request_count(history_path);
    yield.group_fund_type->button(1)->click();
    // Both ends belong to the period: 25 to 30 April are 6 days and 1 to 25 May are 25, together
    // 31 rows.
    QCOMPARE(yield.table_net_value->topLevelItemCount(), 31);
    QCOMPARE(yield.table_net_value->topLevelItem(30)->text(0), QStringLiteral("2026-04-25"));
    QCOMPARE(service_->service().request_count(history_path), requests);
    // A reload shows the whole series again while "1月" stays checked.
    yield.query_data();
    QCOMPARE(yield.table_net_value->topLevelItemCount(), 3000);
    QVERIFY(yield.group_fund_type->button(1)->isChecked());
}

void TestMoneyFundDetail::zero_kept_and_rows_without_date_skipped()
{
    // Four rows, of which two may be kept: a day with zero figures, a row without a date, a row
    // with the impossible month 13, and a day whose earning is null and whose yield comes as text.
    const json rows = json::array({
        {{"净值日期", "2024-03-31"}, {"每万份收益", 0}, {"7日年化收益率", 0.0}, {"申购状态", "开放申购"}},
        {{"每万份收益", 1.2}, {"7日年化收益率", 2.0}},
        {{"净值日期", "2024-13-01"}, {"每万份收益", 1.2}},
        {{"净值日期", "2024-03-30"}, {"每万份收益", nullptr}, {"7日年化收益率", "1.8420"}},
    });
    // Has to be set before the tab is built, because its constructor sends the request.
    service_->service().set_reply(history_path, 200, envelope(rows));
    MoneyFundEarningsPerTenThousandUnitsTrendWidget earnings(code_);
    QTRY_COMPARE(earnings.table_net_value->topLevelItemCount(), 2);
    // Figures are stored as text in the form JSON gave them, so the integer 0 becomes "0" and the
    // 0.0 of the next check "0.0". Neither zero may be taken for a missing value.
    QCOMPARE(stored(code_, QStringLiteral("2024-03-31"), "earnings_per_ten_thousand_units").toString(),
             QStringLiteral("0"));
    QCOMPARE(stored(code_, QStringLiteral("2024-03-31"), "seven_day_annualized_yield").toString(),
             QStringLiteral("0.0"));
    // The JSON null must not turn into a zero or the word "null"; it reads back as an empty
    // string.
    QCOMPARE(stored(code_, QStringLiteral("2024-03-30"), "earnings_per_ten_thousand_units").toString(),
             QString());
    QCOMPARE(TestDatabase::scalar(QStringLiteral("SELECT COUNT(*) FROM money_fund_history_earnings")).toInt(),
             2);
    QCOMPARE(earnings.table_net_value->topLevelItem(0)->text(1), QStringLiteral("0"));
    // The yield was sent as the text "1.8420"; its last zero is kept and only the percent sign is
    // added.
    QCOMPARE(earnings.table_net_value->topLevelItem(1)->text(2), QStringLiteral("1.8420%"));
    // The zero day is a point of the chart; the day without earnings is not.
    auto *area = qobject_cast<QAreaSeries *>(earnings.chart->series().value(0));
    QVERIFY(area);
    QCOMPARE(area->upperSeries()->count(), 1);
}

void TestMoneyFundDetail::earnings_failures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // The text expected in the box; an empty one means that no box may appear.
    QTest::addColumn<QString>("text");
    // The wording tells the stage that failed: HTTP 500 is a failed request, 204 a query without
    // content, "<html>" a parsing error, and a code other than 200 inside the JSON a refusal by
    // the service, with its message or "未知错误" when it sent none.
    QTest::newRow("500") << 500 << QByteArray("{}") << "查询基金万份收益请求失败.";
    QTest::newRow("204") << 204 << QByteArray() << "查询基金万份收益失败.";
    QTest::newRow("not JSON") << 200 << QByteArray("<html>")
                              << "解析基金万份收益数据异常:返回内容不是有效的 JSON";
    QTest::newRow("code 500") << 200 << QByteArray(R"({"code":500,"message":"维护中"})")
                              << "查询基金万份收益失败:维护中";
    QTest::newRow("no message") << 200 << QByteArray(R"({"code":500})") << "查询基金万份收益失败:未知错误";
    // The last two bodies are valid JSON of the wrong shape, a list at the top and numbers where
    // rows belong. They are passed over without a box and must store nothing.
    QTest::newRow("JSON list") << 200 << QByteArray("[]") << QString();
    QTest::newRow("data of numbers") << 200 << QByteArray(R"({"code":200,"data":[1,2]})") << QString();
}

void TestMoneyFundDetail::earnings_failures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    service_->service().set_reply(history_path, status, body);
    MoneyFundEarningsPerTenThousandUnitsTrendWidget earnings(code_);
    // Makes sure that the request reached the service, so the checks below cannot pass merely
    // because nothing was asked yet.
    QVERIFY(service_->wait_for_requests(1, 5000, history_path));
    if (text.isEmpty()) {
        // There is no box to wait for here, and a count of 0 would also hold before the reply came
        // in.
        QTRY_VERIFY(client_idle()); // the reply is handled
        QCOMPARE(boxes_->count(), 0);
    } else {
        QTRY_COMPARE(boxes_->count(), 1);
        QCOMPARE(boxes_->titles().first(), QStringLiteral("错误:"));
        QCOMPARE(boxes_->texts().first(), text);
    }
    // Whatever the failure, nothing may be stored and the table stays empty.
    QCOMPARE(TestDatabase::scalar(QStringLiteral("SELECT COUNT(*) FROM money_fund_history_earnings")).toInt(),
             0);
    QCOMPARE(earnings.table_net_value->topLevelItemCount(), 0);
}

void TestMoneyFundDetail::tabs_load_on_change()
{
    MoneyFundDetailWidget window(code_);
    // query_data() is not called here: constructing the window is enough to start the download of
    // its first tab.
    QVERIFY(service_->wait_for_requests(1, 5000, history_path));
    auto *earnings =
        qobject_cast<MoneyFundEarningsPerTenThousandUnitsTrendWidget *>(window.tabs_view->widget(0));
    QTRY_COMPARE(earnings->table_net_value->topLevelItemCount(), 3000);
    auto *yield = qobject_cast<MoneyFundSevenDayAnnualizedYieldTrendWidget *>(window.tabs_view->widget(1));
    // The days are stored by now, but the yield tab does not read them until it is chosen.
    QCOMPARE(yield->table_net_value->topLevelItemCount(), 0);
    window.tabs_view->setCurrentIndex(1);
    // The change of tab reads the database before setCurrentIndex() returns, so there is nothing
    // to wait for.
    QCOMPARE(yield->table_net_value->topLevelItemCount(), 3000);
    window.tabs_view->setCurrentIndex(0);
    // Going back to the earnings tab downloads again, which makes the second request.
    QVERIFY(service_->wait_for_requests(2, 5000, history_path));
    QTRY_COMPARE(earnings->table_net_value->topLevelItemCount(), 3000);
    // The second download brings the same 3000 days; they must replace the stored ones and not be
    // added as another 3000.
    QCOMPARE(TestDatabase::scalar(QStringLiteral("SELECT COUNT(*) FROM money_fund_history_earnings")).toInt(),
             3000);
}

// The window opens on its earnings tab, whose download says that it runs ("载入中…" over the tab)
// until its reply has been handled; here a late failure.
void TestMoneyFundDetail::first_tab_shows_a_busy_sign_while_it_loads()
{
    ServiceFault late_failure;
    late_failure.status = 500;
    late_failure.body = R"({"error":"boom"})";
    // Holds the failure back long enough for the sign to be seen before the reply is handled.
    late_failure.delay_ms = 300;
    service_->service().set_fault(QStringLiteral("/*"), late_failure);
    MoneyFundDetailWidget window(code_);
    window.query_data();
    window.show();
    QWidget *page = window.tabs_view->currentWidget();
    const auto signs_shown = [page]() { return int(loading_signs_in(page).size()); };
    // Exactly one sign, compared without waiting, so it must already be up when the window is
    // shown and must not be stacked twice.
    QCOMPARE(signs_shown(), 1);
    QVERIFY(service_->wait_for_requests(1, 5000));
    // The sign has to go after a failed reply as well, or the tab would look busy for good.
    QTRY_COMPARE_WITH_TIMEOUT(signs_shown(), 0, 10000);
}

// The yield tab reads the days the earnings tab downloads: while that download is hung, the yield
// tab of the window the program opens says "载入中…" over its figures too.
void TestMoneyFundDetail::yield_tab_shows_the_download_running()
{
    // The request stays unanswered, so the download is still running when the yield tab is opened.
    service_->service().set_no_answer(history_path);
    FundDetailWindows::install();
    // The opener made the window and no local object owns it, so the guard has to close it as well
    // as take off the handler.
    const auto restore = qScopeGuard([] {
        FundDetailOpener::set_handler({});
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<MoneyFundDetailWidget *>(widget))
                widget->close();
        }
    });
    FundDetailOpener::open(code_, FundPrimaryClassification::MoneyMarketFund);
    MoneyFundDetailWidget *window = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Only a visible window counts, so one that was closed but not yet deleted is not taken
        // for the new one.
        if (auto *found = qobject_cast<MoneyFundDetailWidget *>(widget); found && found->isVisible())
            window = found;
    }
    QVERIFY(window);
    QVERIFY(service_->wait_for_requests(1, 10000, history_path));
    QTabBar *bar = window->tabs_view->tabBar();
    // Clicks the middle of the tab as a user would, instead of setting the index.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QWidget *yield = window->tabs_view->currentWidget();
    QVERIFY(qobject_cast<MoneyFundSevenDayAnnualizedYieldTrendWidget *>(yield));
    const auto sign_shown = [yield]() {
        // The yield tab is in front now, so the sign must really be on screen and not just
        // unhidden.
        for (const QLabel *label : loading_signs_in(yield))
            if (label->isVisible())
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(sign_shown(), 10000);
}

// The overview tab of the money-market window tells a failed read of its texts over them and reads
// them again on a click once the service is well.
void TestMoneyFundDetail::failed_overview_texts_load_again()
{
    auto overview = empty_record<FundOverView>();
    overview.fund_code = code_;
    overview.fund_name = QStringLiteral("安澜现金宝货币市场基金");
    // Stores an overview record for the fund first; its descriptive texts are fetched separately
    // from basic_path, which is the request made to fail.
    QVERIFY(OptionConfig::insert_fund_overview(overview));
    const QString basic_path = QStringLiteral("/fund/fund_basic_info");
    service_->service().set_reply(basic_path, 500, R"({"error":"维护中"})");
    FundDetailWindows::install();
    const auto restore = qScopeGuard([] {
        FundDetailOpener::set_handler({});
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<MoneyFundDetailWidget *>(widget))
                widget->close();
        }
    });
    FundDetailOpener::open(code_, FundPrimaryClassification::MoneyMarketFund);
    MoneyFundDetailWidget *window = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<MoneyFundDetailWidget *>(widget); found && found->isVisible())
            window = found;
    }
    QVERIFY(window);
    QTabBar *bar = window->tabs_view->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    auto *page = qobject_cast<FundOverviewWidget *>(window->tabs_view->currentWidget());
    QVERIFY(page);
    // Looks the notice up afresh on each call and gives null unless it is visible and in the
    // failed state, so the same helper serves the wait, the text check and the click.
    const auto failure = [page]() -> ViewNotice * {
        ViewNotice *notice = ViewNotice::shown_on(page->profile);
        return notice && notice->isVisible() && notice->state() == ViewNotice::State::Failed ? notice
                                                                                             : nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(failure(), 10000);
    // The notice is built of the general failure text, the error the service sent with its HTTP
    // status, and the hint to click.
    QCOMPARE(failure()->text(),
             ViewNotice::load_failed_text() + QStringLiteral("\n维护中（HTTP 500）\n(点击此处重新载入)"));
    QCOMPARE(page->lb_invest_target->text(), QStringLiteral("--"));

    // The service has to be well before the click, as the click sends the new request at once.
    service_->service().clear_fault(basic_path);
    QTest::mouseClick(failure(), Qt::LeftButton);
    // Waits for the placeholder "--" to give way; any other text counts as loaded.
    QTRY_VERIFY_WITH_TIMEOUT(page->lb_invest_target->text() != QStringLiteral("--"), 10000);
    QVERIFY(!ViewNotice::shown_on(page->profile));
}

void TestMoneyFundDetail::failed_download_loads_again_data()
{
    QTest::addColumn<int>("tab");    // where the user asks for the days again
    QTest::addColumn<bool>("range"); // by the period button "1月" rather than the notice
    QTest::addColumn<int>("rows");   // the rows the tab shows then
    // The notice brings back the whole series of 3000 days, the period button the 31 days of "1月".
    QTest::newRow("earnings notice") << 0 << false << 3000;
    QTest::newRow("earnings 1月") << 0 << true << 31;
    QTest::newRow("yield notice") << 1 << false << 3000;
    QTest::newRow("yield 1月") << 1 << true << 31;
}

// The window the program opens for a money-market fund whose earnings download fails tells it over
// the figures of both trend tabs (the yield tab reads the same days), keeps the box, and with the
// service well again downloads on a click of the notice or a period button of either tab.
void TestMoneyFundDetail::failed_download_says_why_data()
{
    // The name of the fault picks a branch in failed_download_says_why(); the reason is what the
    // notice has to give for it.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("500") << "500"
                         << "服务器内部错误（HTTP 500）";
    QTest::newRow("cut") << "cut"
                         << "连接在完整应答前中断";
    QTest::newRow("hang") << "hang"
                          << "请求超时";
}

// The failed download says why on both tabs that read its days, after its own text.
void TestMoneyFundDetail::failed_download_says_why()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    // The timeout is static, shared by the whole test program, so the old value is kept for the
    // guard to put back.
    const int timeout = net::ServiceClient::default_timeout();
    LocalService &service = service_->service();
    if (fault == QStringLiteral("500"))
        service.set_reply(history_path, 500, R"({"error":"维护中"})");
    else if (fault == QStringLiteral("cut"))
        service.set_cut_after_half_body(history_path);
    else
        service.set_no_answer(history_path);
    // Short enough for the "hang" row to time out well within the 10 s wait below, and set before
    // the window opens and sends its request.
    net::ServiceClient::set_default_timeout(1500);
    FundDetailWindows::install();
    const auto restore = qScopeGuard([timeout] {
        net::ServiceClient::set_default_timeout(timeout);
        FundDetailOpener::set_handler({});
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<MoneyFundDetailWidget *>(widget))
                widget->close();
        }
    });
    FundDetailOpener::open(code_, FundPrimaryClassification::MoneyMarketFund);
    MoneyFundDetailWidget *window = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<MoneyFundDetailWidget *>(widget); found && found->isVisible())
            window = found;
    }
    QVERIFY(window);
    auto *earnings =
        qobject_cast<MoneyFundEarningsPerTenThousandUnitsTrendWidget *>(window->tabs_view->widget(0));
    auto *yield = qobject_cast<MoneyFundSevenDayAnnualizedYieldTrendWidget *>(window->tabs_view->widget(1));
    QVERIFY(earnings && yield);
    // Three lines: the general text, the download's own text with the reason, and the hint to
    // click. In the "500" row the reason comes from the status; the "维护中" of the body does not
    // appear.
    const QString failed = ViewNotice::load_failed_text() + QStringLiteral("\n查询基金万份收益请求失败: ") +
                           reason + QStringLiteral("\n(点击此处重新载入)");
    // Gives the text of a failed notice, or an empty string when there is none or it is in another
    // state. It does not ask for visibility, because the yield page lies behind the earnings page.
    const auto notice_of = [](MoneyFundTrendPage *page) {
        const ViewNotice *notice = ViewNotice::shown_on(page->figures);
        return notice && notice->state() == ViewNotice::State::Failed ? notice->text() : QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!notice_of(earnings).isEmpty(), 10000);
    QCOMPARE(notice_of(earnings), failed);
    // Compared without waiting: both tabs have to be told of the failure together.
    QCOMPARE(notice_of(yield), failed);
}

void TestMoneyFundDetail::failed_download_loads_again()
{
    QFETCH(int, tab);
    QFETCH(bool, range);
    QFETCH(int, rows);
    service_->service().set_reply(history_path, 500, R"({"error":"维护中"})");
    FundDetailWindows::install();
    const auto restore = qScopeGuard([] {
        FundDetailOpener::set_handler({});
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<MoneyFundDetailWidget *>(widget))
                widget->close();
        }
    });
    FundDetailOpener::open(code_, FundPrimaryClassification::MoneyMarketFund);
    MoneyFundDetailWidget *window = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<MoneyFundDetailWidget *>(widget); found && found->isVisible())
            window = found;
    }
    QVERIFY(window);
    auto *earnings =
        qobject_cast<MoneyFundEarningsPerTenThousandUnitsTrendWidget *>(window->tabs_view->widget(0));
    auto *yield = qobject_cast<MoneyFundSevenDayAnnualizedYieldTrendWidget *>(window->tabs_view->widget(1));
    QVERIFY(earnings && yield);
    const QString failed =
        ViewNotice::load_failed_text() +
        QStringLiteral("\n查询基金万份收益请求失败: 服务器内部错误（HTTP 500）\n(点击此处重新载入)");
    // Visibility is left out, as the yield page is behind the other one here; it is checked apart
    // for the tab in front.
    const auto tells_failure = [failed](MoneyFundTrendPage *page) {
        const ViewNotice *notice = ViewNotice::shown_on(page->figures);
        return notice && notice->state() == ViewNotice::State::Failed && notice->text() == failed;
    };
    QTRY_VERIFY_WITH_TIMEOUT(tells_failure(earnings), 10000);
    QVERIFY(ViewNotice::shown_on(earnings->figures)->isVisible());
    QVERIFY(tells_failure(yield));
    // One failure raises one box with the short text, although two tabs show a notice; the reason
    // is given in the notices alone.
    QCOMPARE(boxes_->texts(), QStringList{QStringLiteral("查询基金万份收益请求失败.")});

    // The two pages are of different classes, so one is cast to their common base to give the
    // conditional a type.
    MoneyFundTrendPage *page = tab == 0 ? static_cast<MoneyFundTrendPage *>(earnings) : yield;
    if (tab == 1) {
        QTabBar *bar = window->tabs_view->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QCOMPARE(window->tabs_view->currentWidget(), page);
        // The notice was set while this page was in the background; it has to be still there once
        // the page comes to the front, with the service still failing.
        QVERIFY(ViewNotice::shown_on(yield->figures)->isVisible());
    }

    service_->service().clear_fault(history_path);
    // Counted after the failed download, so the wait below is met only by a request that the click
    // causes.
    const int sent = service_->service().request_count(history_path);
    if (range) {
        // After a failed download the period button has to download again, unlike in
        // earnings_stored_and_shown(), where the days were stored and it read the database alone.
        QAbstractButton *month = page->group_fund_type->button(1);
        QCOMPARE(month->text(), QStringLiteral("1月"));
        QTest::mouseClick(month, Qt::LeftButton);
    } else {
        QTest::mouseClick(ViewNotice::shown_on(page->figures), Qt::LeftButton);
    }
    QVERIFY(service_->wait_for_requests(sent + 1, 10000, history_path));
    QTRY_COMPARE_WITH_TIMEOUT(page->table_net_value->topLevelItemCount(), rows, 10000);
    // A reload from either tab must clear the notice on both.
    QVERIFY(!ViewNotice::shown_on(earnings->figures));
    QVERIFY(!ViewNotice::shown_on(yield->figures));
    QCOMPARE(page->chart->series().size(), 1);
    // Still the one box of the first failure: the reload that succeeded raised none.
    QCOMPARE(boxes_->count(), 1);
}

// Supplies main() with a QApplication, which the widgets need. The class is declared in this
// source file, so the moc output has to be included after it.
QTEST_MAIN(TestMoneyFundDetail)
#include "tst_money_fund_detail.moc"
