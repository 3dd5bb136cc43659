// The two net-value trend tabs against the stand-in service and a real database: download, store
// and show; days without a daily growth; the trend switch race; failure texts; range buttons; the
// index comparison and the fund line that does not wait for it; a return to the cumulative tab.

#include "fund_detail/cumulative_net_value_trend_widget.h"
#include "fund_detail/fund_detail_widget.h"
#include "fund_detail/trend_tab_parts.h"
#include "fund_detail/unit_net_value_trend_widget.h"

#include "chart_animations.h"
#include "client_idle.h"
#include "common/clock.h"
#include "common/service_client.h"
#include "components/msg_box.h"
#include "components/window_paints.h"
#include "detail_test_parts.h"
#include "local_service_fixture.h"
#include "main_interface/fund_detail_windows.h"
#include "options/option_sql.h"
#include "test_database.h"

#include <QAbstractButton>
#include <QAreaSeries>
#include <QButtonGroup>
#include <QChart>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QElapsedTimer>
#include <QLegend>
#include <QLineSeries>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QValueAxis>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

const QString open_code = QStringLiteral("000001");     // open-end sample fund
const QString exchange_code = QStringLiteral("000050"); // exchange-traded sample fund
const QString history_path = QStringLiteral("/fund/open_fund_history_net_value");
const QString index_path = QStringLiteral("/index/stock_zh_index_daily");

// How long a store of a few thousand days may take on a loaded machine (a wait, not a measure).
constexpr int store_wait_ms = 30000;

int count_rows(const QString &table, const QString &extra = QString())
{
    return TestDatabase::scalar(
               QStringLiteral("SELECT COUNT(*) FROM %1 WHERE fund_code = '000001' %2").arg(table, extra))
        .toInt();
}

using detail_test::column;

QStringList header(QTreeWidget *tree)
{
    QStringList texts;
    for (int i = 0; i < tree->columnCount(); ++i)
        texts << tree->headerItem()->text(i);
    return texts;
}

QAbstractButton *range_button(QButtonGroup *group, const QString &text)
{
    for (QAbstractButton *button : group->buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// The page at `index` of the detail window.
template <class Page> Page *page(FundDetailWidget &window, int index)
{
    return qobject_cast<Page *>(window.tabs_view->widget(index));
}

// Downloads of the cumulative history so far (the unit history shares the path).
int cumulative_downloads(LocalServiceFixture &service)
{
    int count = 0;
    for (const ServiceRequest &request : service->requests_to(history_path))
        count += request.query_value(QStringLiteral("indicator")) == QStringLiteral("累计净值走势");
    return count;
}

// Stores the overview an exchange-traded fund's download needs: a publish date before every
// sample fund's first day, so the download covers the whole history.
bool store_exchange_overview()
{
    return OptionConfig::insert_fund_overview(FundOverView(
        {}, exchange_code, QStringLiteral("场内基金"), QStringLiteral("场内基金全称"),
        QStringLiteral("指数型"), QStringLiteral("2004年12月31日"), QStringLiteral("2010年03月29日"), {}, {},
        {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}));
}

} // namespace

class TestNetValueTrend : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void unit_download_stores_lists_and_draws();
    void day_without_daily_growth_data();
    void day_without_daily_growth();
    void reply_after_trend_switch_is_dropped();
    void download_failures_data();
    void download_failures();
    void unreadable_days_left_out_data();
    void unreadable_days_left_out();
    void days_stored_off_the_window_thread();
    void wrong_kind_figures_show_dashes();
    void range_button_reads_stored_days();
    void exchange_fund_needs_overview();
    void cumulative_chain_draws_fund_and_index();
    void cumulative_draws_once_history_exists();
    void cumulative_tab_draws_when_first_tab_stores_late();
    void return_to_cumulative_tab_keeps_range();
    void fund_line_drawn_without_index_data();
    void fund_line_drawn_without_index();
    void comparison_values_and_axis();
    void index_stamp_forms_data();
    void index_stamp_forms();
    void long_comparison_redrawn_in_place();
    void day_text_read_as_qt_reads_it_data();
    void day_text_read_as_qt_reads_it();
    void extreme_figures_drawn_data();
    void extreme_figures_drawn();
    // Last: it installs the program's paint rules for the rest of the process.
    void table_follows_the_painted_chart();
    void table_filled_meanwhile_is_kept();

private:
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<LocalServiceFixture> service_;
    std::unique_ptr<MsgBox::Recorder> boxes_;
};

void TestNetValueTrend::init()
{
    db_ = std::make_unique<TestDatabase>();
    QVERIFY(db_->isValid());
    service_ = std::make_unique<LocalServiceFixture>(20);
    QVERIFY(service_->isValid());
    boxes_ = std::make_unique<MsgBox::Recorder>();
    Clock::set_fixed(QDate(2026, 5, 26));
}

void TestNetValueTrend::cleanup()
{
    FundDetailOpener::set_handler({});
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<FundDetailWidget *>(widget))
            widget->close();
    }
    Clock::reset();
    boxes_.reset();
    service_.reset();
    db_.reset();
}

void TestNetValueTrend::unit_download_stores_lists_and_draws()
{
    FundUnitNetValueTrendWidget tab(open_code);
    QCOMPARE(header(tab.table_net_value), QStringList({"日期", "单位净值", "日增长率"}));
    QCOMPARE((*service_)->request_count(history_path), 0);

    tab.query_data();
    QTRY_VERIFY_WITH_TIMEOUT(tab.table_net_value->topLevelItemCount() > 1000, store_wait_ms);
    const ServiceRequest request = (*service_)->last_request(history_path);
    QCOMPARE(request.query_value(QStringLiteral("indicator")), QStringLiteral("单位净值走势"));
    QVERIFY(!request.has_header("Authorization"));

    QCOMPARE(header(tab.table_net_value), QStringList({"净值日期", "单位净值", "日增长率"}));
    const QStringList dates = column(tab.table_net_value, 0);
    QCOMPARE(dates.first(), QStringLiteral("2026-05-25"));
    QVERIFY(std::is_sorted(dates.rbegin(), dates.rend()));
    QVERIFY(column(tab.table_net_value, 2).first().endsWith(QLatin1Char('%')));
    QCOMPARE(count_rows(QStringLiteral("open_fund_history_net_value")),
             tab.table_net_value->topLevelItemCount());
    QCOMPARE(count_rows(QStringLiteral("open_fund_history_net_value"), QStringLiteral("AND net_value = 0")),
             0);
    QVERIFY(tab._area_series);
    QCOMPARE(tab.chart->series().size(), 1);
    QCOMPARE(tab.chart->axes().size(), 2);
    QVERIFY(boxes_->texts().isEmpty());

    // A second load adds no stored day twice.
    const int stored = count_rows(QStringLiteral("open_fund_history_net_value"));
    tab.query_data();
    QTRY_COMPARE((*service_)->request_count(history_path), 2);
    QTRY_COMPARE(tab.chart->series().size(), 1);
    QCOMPARE(count_rows(QStringLiteral("open_fund_history_net_value")), stored);
}

void TestNetValueTrend::day_without_daily_growth_data()
{
    QTest::addColumn<bool>("exchange");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("day");
    // Three days; the open-end rows carry both values, so the cumulative download can take them too.
    const auto rows = [](const char *first, const char *second) {
        return QByteArray(R"({"code":200,"data":[{"净值日期":"2024-01-02","单位净值":1.0,"累计净值":1.0)") +
               first + R"(},{"净值日期":"2024-01-03","单位净值":1.01,"累计净值":1.01)" + second +
               R"(},{"净值日期":"2024-01-04","单位净值":"1.02","累计净值":1.02,"日增长率":"0.99",)"
               R"("申购状态":"开放申购","赎回状态":"开放赎回"}]})";
    };
    QTest::newRow("first day null") << false << rows(R"(,"日增长率":null)", R"(,"日增长率":1.0)")
                                    << "2024-01-02";
    QTest::newRow("middle day empty")
        << false << rows(R"(,"日增长率":0)", R"(,"日增长率":"")") << "2024-01-03";
    QTest::newRow("middle day missing") << false << rows(R"(,"日增长率":0)", "") << "2024-01-03";
    QTest::newRow("exchange-traded, first day null")
        << true << rows(R"(,"日增长率":null)", R"(,"日增长率":1.0)") << "2024-01-02";
    QTest::newRow("exchange-traded, middle day empty")
        << true << rows(R"(,"日增长率":0)", R"(,"日增长率":"")") << "2024-01-03";
    // The stand-in's own history: its first day has none.
    QTest::newRow("stand-in history") << false << QByteArray() << QString();
    QTest::newRow("stand-in exchange-traded history") << true << QByteArray() << QString();
}

void TestNetValueTrend::day_without_daily_growth()
{
    QFETCH(bool, exchange);
    QFETCH(QByteArray, body);
    QFETCH(QString, day);
    const QString code = exchange ? exchange_code : open_code;
    const QString table = exchange ? QStringLiteral("exchange_fund_history_net_value")
                                   : QStringLiteral("open_fund_history_net_value");
    if (!body.isEmpty())
        (*service_)->set_reply(
            exchange ? QStringLiteral("/fund/exchange_fund_history_net_value") : history_path, 200, body);
    if (exchange)
        QVERIFY(store_exchange_overview());

    FundDetailWidget window(code, exchange ? FundPrimaryClassification::ExchangeTradedFund
                                           : FundPrimaryClassification::OpenEndFund);
    window.query_data();
    auto *unit = page<FundUnitNetValueTrendWidget>(window, 0);
    QTRY_VERIFY(unit->table_net_value->topLevelItemCount() >= 3);
    QCOMPARE(boxes_->texts(), QStringList());
    const QString missing = day.isEmpty() ? column(unit->table_net_value, 0).last() : day;

    // Every day is stored, the one without a growth with NULL (the days are shown while stored).
    QTRY_VERIFY_WITH_TIMEOUT(!unit->storing(), store_wait_ms);
    const int days = unit->table_net_value->topLevelItemCount();
    QCOMPARE(TestDatabase::scalar(
                 QStringLiteral("SELECT COUNT(*) FROM %1 WHERE fund_code = '%2'").arg(table, code))
                 .toInt(),
             days);
    QCOMPARE(
        TestDatabase::scalar(QStringLiteral("SELECT group_concat(net_value_date) FROM %1 WHERE fund_code = "
                                            "'%2' AND daily_growth_rate IS NULL")
                                 .arg(table, code))
            .toString(),
        missing);

    // The table shows "--" for that day, from the reply and from the store (range button).
    const auto check_growth = [&missing](QTreeWidget *tree, int growth_column) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = tree->topLevelItem(i);
            const QString growth = item->text(growth_column);
            if (item->text(0) == missing)
                QCOMPARE(growth, QStringLiteral("--"));
            else
                QVERIFY2(growth.endsWith(QLatin1Char('%')) && growth.size() > 1, qPrintable(growth));
        }
    };
    check_growth(unit->table_net_value, 2);
    QVERIFY(unit->_area_series);
    range_button(unit->group_fund_type, QStringLiteral("成立来"))->click();
    QCOMPARE(unit->table_net_value->topLevelItemCount(), days);
    check_growth(unit->table_net_value, 2);

    // The cumulative tab lists the day and draws the fund; its table keeps the default look.
    window.tabs_view->setCurrentIndex(1);
    auto *cumulative = page<FundCumulativeNetValueTrendWidget>(window, 1);
    QCOMPARE(unit->table_net_value->styleSheet(), trend_tab::table_style());
    QCOMPARE(cumulative->table_net_value->styleSheet(), QString());
    QCOMPARE(cumulative->table_net_value->topLevelItemCount(), days);
    check_growth(cumulative->table_net_value, 1);
    QTRY_VERIFY(cumulative->_upper_series && cumulative->_upper_series->count() > 0);
    QCOMPARE(cumulative->_upper_series->at(0).y(), 0.0);
    QCOMPARE(boxes_->texts(), QStringList());

    const QString shot =
        QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "_");
    detail_test::save_shot(window, 1, shot + QStringLiteral("_cumulative"), true);
    detail_test::save_shot(window, 0, shot + QStringLiteral("_unit"), true);
}

void TestNetValueTrend::reply_after_trend_switch_is_dropped()
{
    // The unit download is slow; the user switches to the cumulative trend meanwhile.
    (*service_)->set_delay(history_path, 400, 1);
    QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
    FundUnitNetValueTrendWidget tab(open_code);
    tab.query_data();
    QVERIFY(service_->wait_for_requests(1, 5000, history_path));
    tab.combo_trend->setCurrentIndex(1);
    QTRY_COMPARE(finished.count(), 2);

    QCOMPARE(tab.current_net_value_type, QStringLiteral("cumulative_net_value"));
    // The rows are stored and shown in an event after the reply's own.
    QTRY_COMPARE(header(tab.table_net_value), QStringList({"净值日期", "累计净值"}));
    QCOMPARE(count_rows(QStringLiteral("open_fund_history_net_value")), 0);
    const int cumulative = count_rows(QStringLiteral("open_fund_history_cumulative_net_value"));
    QCOMPARE(cumulative, tab.table_net_value->topLevelItemCount());
    QCOMPARE(count_rows(QStringLiteral("open_fund_history_cumulative_net_value"),
                        QStringLiteral("AND net_value = 0")),
             0);
    QVERIFY(boxes_->texts().isEmpty());
}

void TestNetValueTrend::download_failures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");
    QTest::newRow("HTTP 500") << 500 << QByteArray("{}") << "查询基金净值请求失败." << false;
    QTest::newRow("HTTP 204") << 204 << QByteArray() << "查询基金净值失败." << false;
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "解析基金净值数据异常:返回内容不是有效的 JSON"
                              << false;
    QTest::newRow("code 500") << 200 << QByteArray(R"({"code":500,"message":"维护中"})")
                              << "查询基金净值失败:维护中" << false;
    QTest::newRow("code as text") << 200 << QByteArray(R"({"code":"200","data":[]})")
                                  << "查询基金净值失败:返回的 code 类型不正确" << false;
    QTest::newRow("data not a list") << 200 << QByteArray(R"({"code":200,"data":{"a":1}})")
                                     << "解析基金净值数据异常:数据不是行的列表" << false;
}

void TestNetValueTrend::download_failures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QFETCH(bool, shown);
    (*service_)->set_reply(history_path, status, body);
    FundUnitNetValueTrendWidget tab(open_code);
    tab.query_data();
    QTRY_COMPARE(boxes_->count(), 1);
    QCOMPARE(boxes_->texts().first(), text);
    QCOMPARE(boxes_->titles().first(), QStringLiteral("错误:"));
    QCOMPARE(count_rows(QStringLiteral("open_fund_history_net_value")), 0);
    QCOMPARE(tab.table_net_value->topLevelItemCount() > 0, shown);
}

void TestNetValueTrend::unreadable_days_left_out_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("stored"); // the days stored
    QTest::addColumn<int>("left_out");
    const QByteArray good = R"({"净值日期":"2024-01-02","单位净值":1.01,"日增长率":0.5})";
    QTest::newRow("value null") << R"({"code":200,"data":[)" + good +
                                       R"(,{"净值日期":"2024-01-03","单位净值":null,"日增长率":"0.2"}]})"
                                << QStringList{"2024-01-02"} << 1;
    QTest::newRow("impossible date") << R"({"code":200,"data":[)" + good +
                                            R"(,{"净值日期":"2024-13-02","单位净值":1.02,"日增长率":0.1}]})"
                                     << QStringList{"2024-01-02"} << 1;
    QTest::newRow("value a word and an object")
        << R"({"code":200,"data":[{"净值日期":"2024-01-01","单位净值":"abc"},)" + good +
               R"(,{"净值日期":"2024-01-03","单位净值":{"v":1}},{"净值日期":"2024-01-04","单位净值":1.03}]})"
        << QStringList{"2024-01-02", "2024-01-04"} << 2;
}

// A day without a readable date or unit value is left out of the store and counted in the log;
// the other days are stored, no box blames the database, and every day is listed.
void TestNetValueTrend::unreadable_days_left_out()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, stored);
    QFETCH(int, left_out);
    (*service_)->set_reply(history_path, 200, body);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(services::left_out_days_text(left_out)));
    FundDetailWidget window(open_code);
    window.query_data();
    auto *tab = page<FundUnitNetValueTrendWidget>(window, 0);
    QTRY_COMPARE(tab->table_net_value->topLevelItemCount(), int(stored.size()) + left_out);
    QTRY_VERIFY_WITH_TIMEOUT(!tab->storing(), store_wait_ms);
    QCOMPARE(boxes_->texts(), QStringList());
    QCOMPARE(TestDatabase::scalar(QStringLiteral("SELECT group_concat(net_value_date) FROM (SELECT "
                                                 "net_value_date FROM open_fund_history_net_value WHERE "
                                                 "fund_code = '000001' ORDER BY net_value_date)"))
                 .toString(),
             stored.join(QLatin1Char(',')));
    QCOMPARE(services::left_out_days_text(2),
             QStringLiteral("净值历史中有 2 天的日期或净值无法读取, 已略过, 其余已保存."));
}

// The days are shown while their store waits for the database (held here by another thread),
// and are stored once it is free; a tab closed meanwhile waits for the store and goes.
void TestNetValueTrend::days_stored_off_the_window_thread()
{
    (*service_)->set_delay(history_path, 300);
    // Another thread holding the database until it is let go (with release_later, a little after it
    // is told to), for thirty seconds at most. It lets go when it goes, so a failed check
    // cannot leave it holding.
    struct DatabaseHolder
    {
        std::atomic<bool> held{false};
        std::atomic<bool> release{false};
        std::atomic<bool> go{false};
        std::thread holder;
        std::thread releaser;
        void start()
        {
            holder = std::thread([this]() {
                const auto guard = OptionSql::lock();
                held = true;
                QElapsedTimer clock;
                clock.start();
                while (!release && clock.elapsed() < 30000)
                    QThread::msleep(2);
                held = false;
            });
            while (!held)
                QThread::msleep(1);
        }
        // Lets go 200 ms after `go`, for a tab that waits for its store as it goes.
        void release_later()
        {
            releaser = std::thread([this]() {
                QElapsedTimer clock;
                clock.start();
                while (!go && clock.elapsed() < 5000)
                    QThread::msleep(2);
                QThread::msleep(200);
                release = true;
            });
        }
        ~DatabaseHolder()
        {
            if (releaser.joinable())
                releaser.join();
            release = true;
            if (holder.joinable())
                holder.join();
        }
    };
    // The tab alone: the window's other parts read and store their own data on this thread.
    {
        auto tab = std::make_unique<FundUnitNetValueTrendWidget>(open_code);
        tab->query_data();
        DatabaseHolder database; // goes before the tab, which waits for its store
        database.start();
        QTRY_VERIFY_WITH_TIMEOUT(tab->table_net_value->topLevelItemCount() > 1000, store_wait_ms);
        QVERIFY(database.held);  // shown while the database was held
        QVERIFY(tab->storing()); // (the database is not read here: it waits for the holder too)
        const int shown = tab->table_net_value->topLevelItemCount();
        // A range chosen meanwhile waits for the store rather than reading the days of before, and
        // the click does not wait for the database: it is still held when the click returns.
        range_button(tab->group_fund_type, QStringLiteral("1月"))->click();
        QVERIFY(database.held);
        QCOMPARE(tab->table_net_value->topLevelItemCount(), shown);
        database.release = true;
        QTRY_VERIFY_WITH_TIMEOUT(!tab->storing(), store_wait_ms);
        QCOMPARE(count_rows(QStringLiteral("open_fund_history_net_value")), shown);
        QTRY_VERIFY(tab->table_net_value->topLevelItemCount() < 40);
        QVERIFY(tab->table_net_value->topLevelItemCount() > 0);
        QCOMPARE(boxes_->texts(), QStringList());
    }
    QVERIFY(TestDatabase::exec(QStringLiteral("DELETE FROM open_fund_history_net_value")));

    // Closed while its store waits: the tab goes once the store has ended; the days are stored.
    {
        DatabaseHolder database; // goes after the tab, which lets go of it as it waits
        database.release_later();
        auto tab = std::make_unique<FundUnitNetValueTrendWidget>(open_code);
        tab->query_data();
        database.start();
        QTRY_VERIFY_WITH_TIMEOUT(tab->table_net_value->topLevelItemCount() > 1000, store_wait_ms);
        QVERIFY(tab->storing());
        database.go = true;
        tab.reset();
        QVERIFY(database.release);
    }
    QVERIFY(count_rows(QStringLiteral("open_fund_history_net_value")) > 1000);
    QCOMPARE(boxes_->texts(), QStringList());
}

// A day, a net value or a daily growth of the wrong kind (an object or a list) shows "--" in its own
// cell and leaves the chart; a day without a readable date or value is not stored, the others are.
void TestNetValueTrend::wrong_kind_figures_show_dashes()
{
    (*service_)->set_reply(
        history_path, 200,
        R"({"code":200,"data":[{"净值日期":"2024-01-02","单位净值":1.0,"累计净值":1.5,"日增长率":0.5},)"
        R"({"净值日期":"2024-01-03","单位净值":{"value":1.01},"累计净值":[1.51],"日增长率":[0.2]},)"
        R"({"净值日期":{"value":"2024-01-04"},"单位净值":1.02,"累计净值":1.52,"日增长率":0.3}]})");
    QTest::ignoreMessage(QtWarningMsg, qPrintable(services::left_out_days_text(2)));
    FundDetailWidget window(open_code);
    window.query_data();
    auto *tab = page<FundUnitNetValueTrendWidget>(window, 0);
    QTRY_COMPARE(tab->table_net_value->topLevelItemCount(), 3);
    QCOMPARE(column(tab->table_net_value, 0), QStringList({"2024-01-03", "2024-01-02", "--"}));
    QCOMPARE(column(tab->table_net_value, 1), QStringList({"--", "1.0", "1.02"}));
    QCOMPARE(column(tab->table_net_value, 2), QStringList({"--", "0.5%", "0.3%"}));
    QVERIFY(tab->_area_series);
    QCOMPARE(tab->_area_series->upperSeries()->count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!tab->storing(), store_wait_ms);
    QCOMPARE(boxes_->texts(), QStringList());
    QCOMPARE(count_rows(QStringLiteral("open_fund_history_net_value")), 1);

    QTest::ignoreMessage(QtWarningMsg, qPrintable(services::left_out_days_text(2)));
    tab->combo_trend->setCurrentIndex(1);
    QTRY_COMPARE(header(tab->table_net_value), QStringList({"净值日期", "累计净值"}));
    QCOMPARE(column(tab->table_net_value, 1), QStringList({"--", "1.5", "1.52"}));
    QTRY_VERIFY_WITH_TIMEOUT(!tab->storing(), store_wait_ms);
    QCOMPARE(boxes_->texts(), QStringList());
    QCOMPARE(count_rows(QStringLiteral("open_fund_history_cumulative_net_value")), 1);
    detail_test::save_shot(window, 0, QStringLiteral("net_value_wrong_kinds"));
}

void TestNetValueTrend::range_button_reads_stored_days()
{
    FundUnitNetValueTrendWidget tab(open_code);
    tab.query_data();
    QTRY_VERIFY_WITH_TIMEOUT(tab.table_net_value->topLevelItemCount() > 1000, store_wait_ms);
    const int requests = (*service_)->request_count(history_path);

    range_button(tab.group_fund_type, QStringLiteral("1月"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!tab.storing(),
                             store_wait_ms); // a range chosen while the days are stored is read once they are
    QTRY_VERIFY(tab.table_net_value->topLevelItemCount() < 30);
    const QStringList dates = column(tab.table_net_value, 0);
    QVERIFY(dates.size() > 15 && dates.size() < 30);
    QCOMPARE(dates.first(), QStringLiteral("2026-05-25"));
    QVERIFY(dates.last() >= QStringLiteral("2026-04-25"));
    QVERIFY(tab.table_net_value->topLevelItem(0)->text(2).endsWith(QLatin1Char('%')));
    auto *date_axis = qobject_cast<QDateTimeAxis *>(tab.chart->axes(Qt::Horizontal).value(0));
    QVERIFY(date_axis);
    QCOMPARE(date_axis->format(), QStringLiteral("MM-dd"));
    QCOMPARE(tab._area_series->upperSeries()->count(), dates.size());
    QCOMPARE((*service_)->request_count(history_path), requests);
}

void TestNetValueTrend::exchange_fund_needs_overview()
{
    const QString path = QStringLiteral("/fund/exchange_fund_history_net_value");
    FundUnitNetValueTrendWidget without(exchange_code, FundPrimaryClassification::ExchangeTradedFund);
    without.query_data();
    QCOMPARE((*service_)->request_count(path), 0);

    FundOverView overview({}, exchange_code, QStringLiteral("场内基金"), QStringLiteral("场内基金全称"),
                          QStringLiteral("指数型"), QStringLiteral("2010年3月8日"),
                          QStringLiteral("2010年03月29日"), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
                          {}, {});
    QVERIFY(OptionConfig::insert_fund_overview(overview));
    FundUnitNetValueTrendWidget tab(exchange_code, FundPrimaryClassification::ExchangeTradedFund);
    tab.query_data();
    QTRY_VERIFY(tab.table_net_value->topLevelItemCount() > 100);
    const ServiceRequest request = (*service_)->last_request(path);
    QCOMPARE(request.query_value(QStringLiteral("start_date")), QStringLiteral("20100308"));
    QCOMPARE(request.query_value(QStringLiteral("end_date")), QStringLiteral("20260526"));
    QVERIFY(
        TestDatabase::scalar(QStringLiteral("SELECT COUNT(*) FROM exchange_fund_history_net_value")).toInt() >
        100);

    // The cumulative trend shows the other stored value of the same history.
    tab.combo_trend->setCurrentIndex(1);
    QTRY_COMPARE(header(tab.table_net_value), QStringList({"净值日期", "累计净值"}));
    QVERIFY(boxes_->texts().isEmpty());
}

void TestNetValueTrend::cumulative_chain_draws_fund_and_index()
{
    FundUnitNetValueTrendWidget unit_tab(open_code);
    unit_tab.query_data();
    QTRY_VERIFY_WITH_TIMEOUT(unit_tab.table_net_value->topLevelItemCount() > 1000, store_wait_ms);

    FundCumulativeNetValueTrendWidget tab(open_code);
    tab.query_data();
    tab.query_data(); // a second activation before the index reply sends no second index request
    QCOMPARE(tab.table_net_value->topLevelItem(0)->text(0), QStringLiteral("2026-05-25"));
    QVERIFY(tab.table_net_value->topLevelItem(0)->text(1).endsWith(QLatin1Char('%')));
    QTRY_VERIFY_WITH_TIMEOUT(tab._compare_series, store_wait_ms);
    QCOMPARE((*service_)->request_count(index_path), 1);
    const ServiceRequest cumulative = (*service_)->last_request(history_path);
    QCOMPARE(cumulative.query_value(QStringLiteral("indicator")), QStringLiteral("累计净值走势"));
    QVERIFY(!cumulative.has_header("Content-Type"));

    QCOMPARE(tab.chart->series().size(), 2);
    QCOMPARE(tab.chart->axes().size(), 2);
    QVERIFY(tab.chart->legend()->isVisible());
    QCOMPARE(tab._upper_series->name(), QStringLiteral("基金日增长率"));
    QCOMPARE(tab._compare_series->name(), QStringLiteral("沪深300"));
    QCOMPARE(tab._upper_series->at(0).y(), 0.0);
    QCOMPARE(tab._compare_series->at(0).y(), 0.0);
    QVERIFY(tab._compare_series->count() > 1000);
    QVERIFY(tab._compare_series->at(0).x() >= tab._upper_series->at(0).x());
    QCOMPARE(count_rows(QStringLiteral("open_fund_history_cumulative_net_value"),
                        QStringLiteral("AND net_value = 0")),
             0);

    // A range button redraws from the database, the index cut to the range's own days.
    range_button(tab.group_fund_type, QStringLiteral("1年"))->click();
    const double first_fund_x = tab._upper_series->at(0).x();
    QVERIFY(tab._compare_series->at(0).x() >= first_fund_x);
    QVERIFY(tab._compare_series->count() < 300);
    QCOMPARE(tab.table_net_value->topLevelItemCount(), tab._upper_series->count());

    // Coming back lists the whole history again, sends nothing, keeps the one-year chart.
    tab.query_data();
    QVERIFY(tab.table_net_value->topLevelItemCount() > 1000);
    QCOMPARE(tab._upper_series->at(0).x(), first_fund_x);
    QCOMPARE((*service_)->request_count(index_path), 1);
    QVERIFY(boxes_->texts().isEmpty());
}

void TestNetValueTrend::cumulative_draws_once_history_exists()
{
    // Nothing stored yet: the cumulative history is asked at once, but without the unit history
    // the ranges find nothing to draw.
    FundCumulativeNetValueTrendWidget tab(open_code);
    tab.query_data();
    QTRY_VERIFY(!tab.compare_index_hist.empty());
    QTRY_VERIFY(count_rows(QStringLiteral("open_fund_history_cumulative_net_value")) > 1000);
    QCOMPARE(cumulative_downloads(*service_), 1);
    QVERIFY(!tab._upper_series);

    // Another page stores the unit history: the tab lists it and draws both lines at once.
    FundUnitNetValueTrendWidget unit_tab(open_code);
    unit_tab.query_data();
    QTRY_VERIFY_WITH_TIMEOUT(unit_tab.table_net_value->topLevelItemCount() > 1000, store_wait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(tab._compare_series, 15000);
    QCOMPARE(tab.table_net_value->topLevelItemCount(), unit_tab.table_net_value->topLevelItemCount());
    QVERIFY(tab._upper_series->count() > 100);

    // The next activation sends no second index request.
    tab.query_data();
    QCOMPARE((*service_)->request_count(index_path), 1);
    const int downloads = (*service_)->request_count(history_path);
    tab.query_data();
    QCOMPARE((*service_)->request_count(history_path), downloads);
}

// The window's first tab stores the unit history after the cumulative tab, shown at once, has
// stored its own series and has the index: the tab then lists the days and draws both lines.
void TestNetValueTrend::cumulative_tab_draws_when_first_tab_stores_late()
{
    ServiceFault late;
    late.delay_ms = 3000;
    late.times = 1; // the first tab's unit history
    (*service_)->set_fault(history_path, late);
    FundDetailWidget window(open_code);
    window.query_data();
    QVERIFY(service_->wait_for_requests(1, 10000, history_path));
    window.tabs_view->setCurrentIndex(1);
    auto *tab = page<FundCumulativeNetValueTrendWidget>(window, 1);
    QTRY_VERIFY_WITH_TIMEOUT(count_rows(QStringLiteral("open_fund_history_cumulative_net_value")) > 1000,
                             15000);
    QTRY_VERIFY_WITH_TIMEOUT(!tab->compare_index_hist.empty(), 15000);

    auto *unit = page<FundUnitNetValueTrendWidget>(window, 0);
    QTRY_VERIFY_WITH_TIMEOUT(unit->table_net_value->topLevelItemCount() > 1000, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(tab->_compare_series, 15000);
    QVERIFY(tab->_upper_series->count() > 100);
    QCOMPARE(tab->table_net_value->topLevelItemCount(), unit->table_net_value->topLevelItemCount());
    QCOMPARE(cumulative_downloads(*service_), 1);
    QCOMPARE((*service_)->request_count(index_path), 1);
    QCOMPARE(boxes_->texts(), QStringList());
}

void TestNetValueTrend::return_to_cumulative_tab_keeps_range()
{
    FundDetailWidget window(open_code);
    window.query_data();
    auto *unit = page<FundUnitNetValueTrendWidget>(window, 0);
    QTRY_VERIFY_WITH_TIMEOUT(unit->table_net_value->topLevelItemCount() > 1000, store_wait_ms);
    window.tabs_view->setCurrentIndex(1);
    auto *tab = page<FundCumulativeNetValueTrendWidget>(window, 1);
    QTRY_VERIFY_WITH_TIMEOUT(tab->_compare_series, store_wait_ms);
    QTRY_COMPARE(count_rows(QStringLiteral("open_fund_history_cumulative_net_value")),
                 unit->table_net_value->topLevelItemCount());
    QCOMPARE(cumulative_downloads(*service_), 1);

    QAbstractButton *one_year = range_button(tab->group_fund_type, QStringLiteral("1年"));
    one_year->click();
    const double first_x = tab->_upper_series->at(0).x();
    const qsizetype points = tab->_upper_series->count();
    QPointer<QLineSeries> line = tab->_upper_series;
    QSignalSpy redrawn(line.data(), &QXYSeries::pointsReplaced);

    // Away to the unit tab (which downloads again) and back.
    QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
    const int requests = (*service_)->request_count(history_path);
    window.tabs_view->setCurrentIndex(0);
    QTRY_COMPARE(finished.count(), 1);
    window.tabs_view->setCurrentIndex(1);

    // Nothing is downloaded and nothing redrawn: the one-year drawing stays under "1年".
    QVERIFY(!service_->wait_for_requests(requests + 2, 1000, history_path));
    QCOMPARE(cumulative_downloads(*service_), 1);
    QVERIFY(line);
    QCOMPARE(redrawn.count(), 0);
    QCOMPARE(tab->_upper_series->at(0).x(), first_x);
    QCOMPARE(tab->_upper_series->count(), points);
    QCOMPARE(tab->group_fund_type->checkedButton(), one_year);
    QVERIFY(tab->table_net_value->topLevelItemCount() > 1000);

    // With nothing stored, a return downloads again and draws the checked range.
    QVERIFY(TestDatabase::exec(QStringLiteral("DELETE FROM open_fund_history_cumulative_net_value")));
    window.tabs_view->setCurrentIndex(0);
    window.tabs_view->setCurrentIndex(1);
    QTRY_COMPARE(cumulative_downloads(*service_), 2);
    QTRY_VERIFY(count_rows(QStringLiteral("open_fund_history_cumulative_net_value")) > 1000);
    QTRY_VERIFY(client_idle()); // the download is handled whole
    QCOMPARE(tab->_upper_series->at(0).x(), first_x);
    QCOMPARE(tab->_upper_series->count(), points);
    QCOMPARE(tab->group_fund_type->checkedButton(), one_year);
    QCOMPARE(boxes_->texts(), QStringList());
    detail_test::save_shot(window, 1, QStringLiteral("cumulative_return_one_year"));
}

void TestNetValueTrend::fund_line_drawn_without_index_data()
{
    QTest::addColumn<bool>("hangs");
    QTest::newRow("index fails") << false;
    QTest::newRow("index hangs") << true;
}

void TestNetValueTrend::fund_line_drawn_without_index()
{
    QFETCH(bool, hangs);
    if (hangs)
        (*service_)->set_no_answer(index_path);
    else
        (*service_)->set_reply(index_path, 500, QByteArray("{}"));
    FundDetailWidget window(open_code);
    window.query_data();
    auto *unit = page<FundUnitNetValueTrendWidget>(window, 0);
    QTRY_VERIFY_WITH_TIMEOUT(unit->table_net_value->topLevelItemCount() > 1000, store_wait_ms);
    window.tabs_view->setCurrentIndex(1);
    auto *tab = page<FundCumulativeNetValueTrendWidget>(window, 1);

    // The fund's own line comes without the index.
    QTRY_VERIFY(tab->_upper_series && tab->_upper_series->count() > 100);
    QVERIFY(!tab->_compare_series);
    QCOMPARE(tab->chart->series().size(), 1);
    QCOMPARE(tab->_upper_series->at(0).y(), 0.0);
    if (!hangs)
        QTRY_COMPARE(boxes_->texts(), QStringList({QStringLiteral("查询沪深300指数失败。")}));
    else
        QCOMPARE(boxes_->texts(), QStringList());
    detail_test::save_shot(window, 1,
                           hangs ? QStringLiteral("cumulative_index_hangs")
                                 : QStringLiteral("cumulative_index_fails"));
}

void TestNetValueTrend::comparison_values_and_axis()
{
    FundCumulativeNetValueTrendWidget tab(open_code);
    using Record = FundCumulativeNetValueTrendWidget::Record;
    const QList<Record> records = {{QStringLiteral("2024-01-02"), 1.0},
                                   {QStringLiteral("2024-01-03"), QVariant()},
                                   {QStringLiteral("2024-01-04"), 1.1},
                                   {QStringLiteral("2024-01-05"), 1.21}};
    const QList<services::IndexDay> index = {{QStringLiteral("2024-01-02T00:00:00.000"), 3000},
                                             {QStringLiteral("2024-01-04"), 3150},
                                             {QStringLiteral("2024-01-05T00:00:00.000"), 3300}};
    tab.set_chart_data_v2(records, index);
    QCOMPARE(tab._upper_series->count(), 3);
    QCOMPARE(tab._upper_series->at(1).x(), double(QDate(2024, 1, 4).startOfDay().toMSecsSinceEpoch()));
    QVERIFY(qAbs(tab._upper_series->at(2).y() - 21.0) < 1e-9);
    QCOMPARE(tab._compare_series->at(1).y(), 5.0);
    auto *value_axis = qobject_cast<QValueAxis *>(tab.chart->axes(Qt::Vertical).value(0));
    QVERIFY(qAbs(value_axis->min() + 1.05) < 1e-9);
    QVERIFY(qAbs(value_axis->max() - 22.05) < 1e-9);
    QCOMPARE(value_axis->labelFormat(), QStringLiteral("%.2f%%"));
    QCOMPARE(QString::asprintf(value_axis->labelFormat().toLatin1().constData(), 22.05),
             QStringLiteral("22.05%"));

    // An empty list leaves the chart as it was; one record is widened to a visible range.
    tab.set_chart_data_v2({}, index);
    QCOMPARE(tab.chart->series().size(), 2);
    tab.set_chart_data_v2({{QStringLiteral("2024-01-02"), 1.5}}, {});
    QCOMPARE(tab.chart->series().size(), 1);
    value_axis = qobject_cast<QValueAxis *>(tab.chart->axes(Qt::Vertical).value(0));
    QVERIFY(qAbs(value_axis->min() + 0.05) < 1e-9);
    auto *date_axis = qobject_cast<QDateTimeAxis *>(tab.chart->axes(Qt::Horizontal).value(0));
    QVERIFY(date_axis->min() < date_axis->max());
}

void TestNetValueTrend::index_stamp_forms_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("milliseconds") << "2024-01-03T00:00:00.000" << true;
    QTest::newRow("one fraction digit") << "2024-01-03T00:00:00.5" << true;
    QTest::newRow("six fraction digits") << "2024-01-03T15:30:59.123456" << true;
    QTest::newRow("final line break") << "2024-01-03T00:00:00.000\n" << true;
    QTest::newRow("plain date") << "2024-01-03" << true;
    QTest::newRow("no fraction") << "2024-01-03T00:00:00" << false;
    QTest::newRow("seven fraction digits") << "2024-01-03T00:00:00.1234567" << false;
    QTest::newRow("hour 24") << "2024-01-03T24:00:00.000" << false;
    QTest::newRow("no such day") << "2024-02-30T00:00:00.000" << false;
    QTest::newRow("one-digit month") << "2024-1-03T00:00:00.000" << false;
    QTest::newRow("space for a digit") << "2024-01-03T 0:00:00.000" << false;
    QTest::newRow("full-width digit") << QStringLiteral("2024-01-0３T00:00:00.000") << false;
}

void TestNetValueTrend::index_stamp_forms()
{
    QFETCH(QString, date);
    QFETCH(bool, drawn);
    FundCumulativeNetValueTrendWidget tab(open_code);
    using Record = FundCumulativeNetValueTrendWidget::Record;
    const QList<Record> records = {{QStringLiteral("2024-01-02"), 1.0}, {QStringLiteral("2024-01-03"), 1.1}};
    const QList<services::IndexDay> index = {{QStringLiteral("2024-01-02T00:00:00.000"), 3000}, {date, 3300}};
    tab.set_chart_data_v2(records, index);
    QVERIFY(tab._compare_series);
    QCOMPARE(tab._compare_series->count(), drawn ? 2 : 1);
    if (drawn) {
        // Drawn at the start of its day, whatever the time of the stamp.
        QCOMPARE(tab._compare_series->at(1).x(), double(QDate(2024, 1, 3).startOfDay().toMSecsSinceEpoch()));
        QCOMPARE(tab._compare_series->at(1).y(), 10.0);
    }
}

void TestNetValueTrend::long_comparison_redrawn_in_place()
{
    using Record = FundCumulativeNetValueTrendWidget::Record;
    const auto history = [](const QDate &first, int days, double step) {
        QList<Record> records;
        QList<services::IndexDay> index;
        for (int i = 0; i < days; ++i) {
            const QDate day = first.addDays(i);
            records.append({day.toString(Qt::ISODate), 1.0 + i * step});
            index.append({day.toString(Qt::ISODate) + QStringLiteral("T00:00:00.000"), 3000.0 + (i % 50)});
        }
        return std::pair{records, index};
    };
    FundCumulativeNetValueTrendWidget tab(open_code);
    tab.resize(1000, 500);
    tab.show();
    const auto [long_records, long_index] = history(QDate(2010, 1, 4), 4000, 0.001);
    tab.set_chart_data_v2(long_records, long_index);
    QCOMPARE(tab.chart->animationOptions(), QChart::NoAnimation);

    // A second long drawing: other days and values on the same chart, both lines and both axes new.
    const auto [records, index] = history(QDate(2020, 3, 2), 700, -0.0005);
    tab.set_chart_data_v2(records, index);
    QCoreApplication::processEvents();
    QCOMPARE(tab.chart->series().size(), 2);
    QCOMPARE(tab.chart->axes().size(), 2);
    QCOMPARE(tab._upper_series->count(), 700);
    QCOMPARE(tab._compare_series->count(), 700);
    const double first_x = double(QDate(2020, 3, 2).startOfDay().toMSecsSinceEpoch());
    QCOMPARE(tab._upper_series->at(0).x(), first_x);
    QCOMPARE(tab._compare_series->at(0).x(), first_x);
    QVERIFY(qAbs(tab._upper_series->at(699).y() - (1.0 - 699 * 0.0005 - 1.0) * 100.0) < 1e-9);
    auto *date_axis = qobject_cast<QDateTimeAxis *>(tab.chart->axes(Qt::Horizontal).value(0));
    auto *value_axis = qobject_cast<QValueAxis *>(tab.chart->axes(Qt::Vertical).value(0));
    QVERIFY(date_axis && value_axis);
    QCOMPARE(date_axis->min(), QDate(2020, 3, 2).startOfDay());
    QCOMPARE(date_axis->max(), QDate(2020, 3, 2).addDays(699).startOfDay());
    QCOMPARE(date_axis->format(), QStringLiteral("yyyy-MM"));
    // The fund falls to -34.95 %, the index rises to 49 / 3000 = 1.6333 %; 5 % of the span each way.
    const double low = -34.95;
    const double high = 1.6333;
    QVERIFY(qAbs(value_axis->min() - (low - 0.05 * (high - low))) < 1e-9);
    QVERIFY(qAbs(value_axis->max() - (high + 0.05 * (high - low))) < 1e-9);
    for (QAbstractSeries *series : tab.chart->series())
        QCOMPARE(series->attachedAxes().size(), 2);

    // Without index rows the index line goes; a short drawing starts afresh with its animation.
    tab.set_chart_data_v2(records, {});
    QCOMPARE(tab.chart->series().size(), 1);
    QVERIFY(!tab._compare_series);
    QCOMPARE(tab._upper_series->count(), 700);
    const auto [short_records, short_index] = history(QDate(2021, 1, 4), 30, 0.001);
    tab.set_chart_data_v2(short_records, short_index);
    QCOMPARE(tab.chart->animationOptions(), QChart::SeriesAnimations);
    QCOMPARE(tab.chart->series().size(), 2);
    QCOMPARE(tab.chart->axes().size(), 2);
    QCOMPARE(tab._upper_series->count(), 30);
    QCOMPARE(tab._compare_series->count(), 30);
    date_axis = qobject_cast<QDateTimeAxis *>(tab.chart->axes(Qt::Horizontal).value(0));
    QCOMPARE(date_axis->format(), QStringLiteral("MM-dd"));
}

void TestNetValueTrend::day_text_read_as_qt_reads_it_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("day") << "2024-01-05";
    QTest::newRow("leap day") << "2024-02-29";
    QTest::newRow("no leap day") << "2023-02-29";
    QTest::newRow("month 13") << "2024-13-01";
    QTest::newRow("day 0") << "2024-01-00";
    QTest::newRow("year 0") << "0000-01-01";
    QTest::newRow("one-digit month") << "2024-1-05";
    QTest::newRow("one-digit month and day") << "2024-1-5";
    QTest::newRow("slashes") << "2024/01/05";
    QTest::newRow("leading space") << " 2024-01-05";
    QTest::newRow("full-width digit") << QStringLiteral("２024-01-05");
    QTest::newRow("empty") << "";
}

void TestNetValueTrend::day_text_read_as_qt_reads_it()
{
    QFETCH(QString, text);
    QCOMPARE(trend_tab::parse_day(text), QDate::fromString(text, QStringLiteral("yyyy-MM-dd")));
}

void TestNetValueTrend::extreme_figures_drawn_data()
{
    // Three days' net values (both histories) and index closes, as JSON.
    QTest::addColumn<QByteArrayList>("values");
    QTest::addColumn<QByteArrayList>("closes");
    QTest::newRow("flat 3e15") << QByteArrayList{"3e15", "3e15", "3e15"}
                               << QByteArrayList{"3e15", "3e15", "3e15"};
    QTest::newRow("flat 1e20 as text") << QByteArrayList{"\"1e20\"", "\"1e20\"", "\"1e20\""}
                                       << QByteArrayList{"\"1e20\"", "\"1e20\"", "\"1e20\""};
    QTest::newRow("flat largest double")
        << QByteArrayList{"1.7976931348623157e308", "1.7976931348623157e308", "1.7976931348623157e308"}
        << QByteArrayList{"1e308", "1e308", "1e308"};
    QTest::newRow("flat smallest double")
        << QByteArrayList{"5e-324", "5e-324", "5e-324"} << QByteArrayList{"5e-324", "5e-324", "5e-324"};
    // Growths beyond the largest double, and a span between them that has no finite width.
    QTest::newRow("growth past the largest double")
        << QByteArrayList{"1", "1.7976931348623157e308", "1"} << QByteArrayList{"1", "1e306", "1"};
    QTest::newRow("growths of opposite sign")
        << QByteArrayList{"1", "1e306", "-1e306"} << QByteArrayList{"1", "-1e300", "1e300"};
    QTest::newRow("largest of both signs")
        << QByteArrayList{"-1.7976931348623157e308", "1.7976931348623157e308", "1"}
        << QByteArrayList{"1", "1", "1"};
}

void TestNetValueTrend::extreme_figures_drawn()
{
    QFETCH(QByteArrayList, values);
    QFETCH(QByteArrayList, closes);
    // Qt Charts says so when it is given a range or a point it cannot take.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("invalid range|NaN, Inf")));
    QByteArray history;
    QByteArray index;
    for (int i = 0; i < 3; ++i) {
        const QByteArray day = "2024-01-0" + QByteArray::number(i + 2);
        history += QByteArray(i ? "," : "") + R"({"净值日期":")" + day + R"(","单位净值":)" + values.at(i) +
                   R"(,"累计净值":)" + values.at(i) + R"(,"日增长率":null})";
        index += QByteArray(i ? "," : "") + R"({"date":")" + day + R"(","close":)" + closes.at(i) + "}";
    }
    (*service_)->set_reply(history_path, 200, R"({"code":200,"data":[)" + history + "]}");
    (*service_)->set_reply(index_path, 200, R"({"code":200,"data":[)" + index + "]}");

    // The value axis has a finite, non-empty range that holds every point drawn.
    const auto check_axis = [](QChart *chart, const QList<QPointF> &points) {
        auto *axis = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
        QVERIFY(axis);
        const QString range = QStringLiteral("%1 .. %2").arg(axis->min()).arg(axis->max());
        QVERIFY2(std::isfinite(axis->min()) && std::isfinite(axis->max()) && axis->min() < axis->max(),
                 qPrintable(range));
        QVERIFY(!points.isEmpty());
        for (const QPointF &point : points)
            QVERIFY2(axis->min() <= point.y() && point.y() <= axis->max(),
                     qPrintable(QString::number(point.y()) + QStringLiteral(" outside ") + range));
    };
    const AnimationFrames frames;
    FundDetailWidget window(open_code);
    window.resize(1200, 700);
    window.show();
    window.query_data();
    auto *unit = page<FundUnitNetValueTrendWidget>(window, 0);
    QTRY_COMPARE(unit->table_net_value->topLevelItemCount(), 3);
    QVERIFY(unit->_area_series);
    check_axis(unit->chart, unit->_area_series->upperSeries()->points());
    // Frames of the series animation painted while it runs, then the whole window drawn.
    QTRY_VERIFY(frames.in_midst());
    QVERIFY(!pending_paints_done(unit->chart_view->viewport()).isEmpty());
    QVERIFY(!window.grab().isNull());

    window.tabs_view->setCurrentIndex(1);
    auto *cumulative = page<FundCumulativeNetValueTrendWidget>(window, 1);
    QTRY_VERIFY(cumulative->_compare_series);
    check_axis(cumulative->chart,
               cumulative->_upper_series->points() + cumulative->_compare_series->points());
    // The series animation runs (as above).
    QTRY_VERIFY(frames.in_midst());
    QVERIFY(!pending_paints_done(cumulative->chart_view->viewport()).isEmpty());
    QVERIFY(!window.grab().isNull());
    QCOMPARE(boxes_->texts(), QStringList());
}

// The open-end sample fund's detail window opened as the program opens it (the opener, with the
// program's windows and paint rules installed), and its first tab, loading; null when none came up.
// The window goes at the test's end (cleanup()).
static FundUnitNetValueTrendWidget *open_with_paint_rules()
{
    WindowPaints::install();
    FundDetailWindows::install();
    auto *window =
        detail_test::open_window<FundDetailWidget>(open_code, FundPrimaryClassification::OpenEndFund);
    return window ? page<FundUnitNetValueTrendWidget>(*window, 0) : nullptr;
}

// With the program's paint rules (a window repainted in a turn of its own, at most once a frame):
// the first load's table is filled only once the chart drawn from the same rows is on screen.
void TestNetValueTrend::table_follows_the_painted_chart()
{
    FundUnitNetValueTrendWidget *unit = open_with_paint_rules();
    QVERIFY(unit);

    // Paints of the chart's view once the chart has its series.
    struct ChartPaints : QObject
    {
        FundUnitNetValueTrendWidget *tab = nullptr;
        int drawn = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && tab->_area_series)
                ++drawn;
            return false;
        }
    } chart_paints;
    chart_paints.tab = unit;
    unit->chart_view->viewport()->installEventFilter(&chart_paints);
    int drawn_at_fill = -1;
    connect(unit->table_net_value->model(), &QAbstractItemModel::rowsInserted, this, [&] {
        if (drawn_at_fill < 0)
            drawn_at_fill = chart_paints.drawn;
    });

    QTRY_VERIFY_WITH_TIMEOUT(unit->table_net_value->topLevelItemCount() > 1000, store_wait_ms);
    QVERIFY(unit->_area_series);
    QVERIFY2(drawn_at_fill > 0, "the table was filled before the chart was painted");
    unit->chart_view->viewport()->removeEventFilter(&chart_paints);
}

// A table filled while the download's table waits for the chart's paint (a range read from the
// store) is the newer one: the download's does not overwrite it.
void TestNetValueTrend::table_filled_meanwhile_is_kept()
{
    FundUnitNetValueTrendWidget *unit = open_with_paint_rules();
    QVERIFY(unit);

    // At the chart's first paint with its series, the table is filled from a stored range.
    struct FillAtPaint : QObject
    {
        FundUnitNetValueTrendWidget *tab = nullptr;
        bool filled = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && tab->_area_series && !filled) {
                filled = true;
                tab->set_table_data(QList<FundHistoryNetValue>{
                    FundHistoryNetValue(1, open_code, QStringLiteral("2001-01-02"), 1.5, 1.5, 0.1)});
            }
            return false;
        }
    } fill_at_paint;
    fill_at_paint.tab = unit;
    unit->chart_view->viewport()->installEventFilter(&fill_at_paint);

    QTRY_VERIFY_WITH_TIMEOUT(fill_at_paint.filled, store_wait_ms);
    // The turn the download's table waited for has passed (timers due sooner go first).
    bool later_turn = false;
    QTimer::singleShot(50, Qt::PreciseTimer, this, [&later_turn] { later_turn = true; });
    QTRY_VERIFY(later_turn);
    unit->chart_view->viewport()->removeEventFilter(&fill_at_paint);
    QCOMPARE(unit->table_net_value->topLevelItemCount(), 1);
    QCOMPARE(unit->table_net_value->topLevelItem(0)->text(0), QStringLiteral("2001-01-02"));
}

QTEST_MAIN(TestNetValueTrend)
#include "tst_net_value_trend.moc"
