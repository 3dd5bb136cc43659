#include "main_interface/fund_data_sync_view.h"
#include "services/sync/fund_data_sync.h"
#include "services/sync/fund_data_sync_mark.h"

#include "common/clock.h"
#include "common/json_limits.h"
#include "common/service_client.h"
#include "common/thread_manager.h"
#include "components/msg_box.h"
#include "event_turns.h"
#include "local_service_fixture.h"
#include "sample_data.h"
#include "test_database.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTextEdit>

#include <algorithm>

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

const QStringList PATHS{"/fund/fund_archive_list", "/fund/open_fund_net_value_list",
                        "/fund/money_fund_real_time_earnings_list",
                        "/fund/exchange_traded_fund_net_value_list", "/fund/fund_rating_all"};

// The rows each bulk list of the service carries, in the order of the tables.
QList<int> service_list_sizes(const LocalService &service)
{
    QList<int> sizes;
    for (auto list :
         {SampleData::BulkList::FundArchive, SampleData::BulkList::OpenFundNetValue,
          SampleData::BulkList::MoneyFundRealTimeEarnings, SampleData::BulkList::ExchangeTradedFundNetValue,
          SampleData::BulkList::FundRatingAll}) {
        const QByteArray &body = service.sample_data().bulk_body(list);
        sizes << int(json::parse(body.begin(), body.end())["data"]["funds"].size());
    }
    return sizes;
}

QList<int> table_counts()
{
    QList<int> counts;
    for (const QString &table : TestDatabase::sync_tables())
        counts << TestDatabase::count(table);
    return counts;
}

// The messages of log lines "yyyy-MM-dd hh:mm:ss,zzz - LEVEL - message", checking the format.
QStringList messages_of(const QStringList &lines, QStringList *levels = nullptr)
{
    static const QRegularExpression line_format(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2},\\d{3} - (INFO|WARNING|ERROR) - (.*)$"));
    QStringList messages;
    for (const QString &line : lines) {
        const auto match = line_format.match(line);
        if (!match.hasMatch())
            return {QStringLiteral("bad line: ") + line};
        messages << match.captured(2);
        if (levels)
            *levels << match.captured(1);
    }
    return messages;
}

} // namespace

class TestFundDataSync : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void chain_in_order();
    void completion_seconds_data();
    void completion_seconds();
    void download_failure_data();
    void download_failure();
    void failure_told_before_its_box();
    void run_after_failure();
    void worker_failure_goes_on();
    void nothing_stored_data();
    void nothing_stored();
    void rows_lacking_keys_data();
    void rows_lacking_keys();
    void missing_funds_list();
    void stop_while_downloading();
    void stop_while_writing();
    void mark_of_a_run_data();
    void mark_of_a_run();
    void reports_without_view();
    void list_past_the_bound_data();
    void list_past_the_bound();

private:
    bool run_to_end(int timeout_ms = 20000);
    QStringList file_lines() const;
    QStringList dock_lines() const;

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<LocalServiceFixture> service;
    std::unique_ptr<MsgBox::Recorder> boxes;
    std::unique_ptr<QMainWindow> window;
    QAction *act = nullptr;
    QDockWidget *dock = nullptr;
    QTextEdit *edit = nullptr;
    std::unique_ptr<FundDataSync> sync;
    std::unique_ptr<QSignalSpy> finished;
    QStringList notices;
};

void TestFundDataSync::init()
{
    db = std::make_unique<TestDatabase>();
    QVERIFY(db->isValid());
    service = std::make_unique<LocalServiceFixture>(60);
    QVERIFY(service->isValid());
    boxes = std::make_unique<MsgBox::Recorder>();
    window = std::make_unique<QMainWindow>();
    act = new QAction(QStringLiteral("数据同步"), window.get());
    edit = new QTextEdit(window.get());
    edit->setReadOnly(true);
    dock = new QDockWidget(QStringLiteral("Log"), window.get());
    dock->setWidget(edit);
    window->addDockWidget(Qt::BottomDockWidgetArea, dock);
    dock->setVisible(false);
    sync = std::make_unique<FundDataSync>();
    connect_fund_data_sync_view(sync.get(), window.get(), act, dock, edit);
    finished = std::make_unique<QSignalSpy>(sync.get(), &FundDataSync::sync_finished);
    notices.clear();
    connect(sync.get(), &FundDataSync::notify_status_text, this,
            [this](const QString &text) { notices << text; });
}

void TestFundDataSync::cleanup()
{
    Clock::reset();
    finished.reset();
    sync.reset();
    window.reset();
    boxes.reset();
    service.reset();
    db.reset();
}

bool TestFundDataSync::run_to_end(int timeout_ms)
{
    sync->start_sync_data();
    return QTest::qWaitFor([&] { return !finished->isEmpty(); }, timeout_ms);
}

QStringList TestFundDataSync::file_lines() const
{
    QFile file(db->home() + QStringLiteral("/zodururoze/log/fund_archive_sync.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("no log file")};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList TestFundDataSync::dock_lines() const
{
    return edit->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestFundDataSync::chain_in_order()
{
    const QDateTime t0(QDate(2026, 5, 26), QTime(9, 30));
    Clock::set_fixed(t0);
    // The last worker starts 12.5 s after the run.
    connect(sync.get(), &FundDataSync::notify_status_text, this, [&](const QString &text) {
        if (text == QStringLiteral("开始同步基金评级数据..."))
            Clock::set_fixed(t0.addMSecs(12500));
    });

    sync->start_sync_data();
    QVERIFY(!act->isEnabled());
    // The log opens as the run starts (at the next turn of the event loop), long before its end.
    QTRY_VERIFY(!dock->isHidden());
    QVERIFY(finished->isEmpty());
    QVERIFY(QTest::qWaitFor([&] { return !finished->isEmpty(); }, 20000));
    QCOMPARE(finished->takeFirst().at(0).toBool(), true);
    QVERIFY(act->isEnabled());
    QCOMPARE(boxes->count(), 0);

    // The five lists, one after another, plain GETs without Authorization.
    QStringList paths;
    for (const ServiceRequest &request : service->service().requests()) {
        paths << request.path;
        QCOMPARE(request.method, QByteArray("GET"));
        QVERIFY(!request.has_header("Authorization"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json;charset=UTF-8"));
    }
    QCOMPARE(paths, PATHS);

    // Every list landed in its table, and the fund search finds the funds.
    QCOMPARE(table_counts(), service_list_sizes(service->service()));
    const QString code = SampleData::fund_code(5);
    QCOMPARE(OptionConfig::query_fund_archive_list(code).size(), 1);
    QVERIFY(!OptionConfig::query_fund_archive_list(QString(), SampleData::fund_pinyin(5)).isEmpty());

    const QString completion = QStringLiteral("Synchronized completion, time used: 12.5 s.");
    const QStringList expected_notices{
        "开始请求远程基金档案数据...",
        "请求远程基金档案数据完成.",
        "开始请求远程开放式基金净值数据...",
        "请求远程开放式基金净值数据完成.",
        "开始请求远程货币型基金增长数据...",
        "请求远程货币型基金增长数据完成.",
        "开始请求远程场内交易基金净值数据...",
        "请求远程场内交易基金净值数据完成.",
        "开始请求远程基金评级数据...",
        "请求远程基金评级数据完成.",
        "开始同步基金档案...",
        "基金档案同步本地成功。",
        "开始同步开放式基金净值...",
        "开放式基金净值同步本地成功。",
        "开始同步货币基金实时收益...",
        "货币型基金日增长数据同步本地成功。",
        "开始同步场内交易基金净值...",
        "场内交易型基金净值数据同步本地成功。",
        "开始同步基金评级数据...",
        "基金评级数据同步本地成功。",
        completion,
    };
    QCOMPARE(notices, expected_notices);

    // The same lines in the dock and in the file, all at INFO, in the run log's format.
    QStringList levels;
    QCOMPARE(messages_of(file_lines(), &levels), expected_notices);
    QCOMPARE(levels, QStringList(expected_notices.size(), QStringLiteral("INFO")));
    QCOMPARE(dock_lines(), file_lines());
    QCOMPARE(file_lines().first(),
             QStringLiteral("2026-05-26 09:30:00,000 - INFO - 开始请求远程基金档案数据..."));
}

void TestFundDataSync::completion_seconds_data()
{
    QTest::addColumn<qint64>("elapsed_usecs");
    QTest::addColumn<QString>("seconds");
    QTest::newRow("microseconds") << qint64(3004512) << "3.004512";
    QTest::newRow("whole seconds") << qint64(3000000) << "3.0";
}

void TestFundDataSync::completion_seconds()
{
    QFETCH(qint64, elapsed_usecs);
    QFETCH(QString, seconds);

    const qint64 t0 = QDateTime(QDate(2026, 5, 26), QTime(9, 30)).toMSecsSinceEpoch() * 1000 + 250;
    Clock::set_fixed_usecs(t0);
    connect(sync.get(), &FundDataSync::notify_status_text, this, [&](const QString &text) {
        if (text == QStringLiteral("开始同步基金评级数据..."))
            Clock::set_fixed_usecs(t0 + elapsed_usecs);
    });
    QVERIFY(run_to_end());
    QCOMPARE(finished->takeFirst().at(0).toBool(), true);
    const QString completion = QStringLiteral("Synchronized completion, time used: %1 s.").arg(seconds);
    QCOMPARE(notices.last(), completion);
    QCOMPARE(messages_of(file_lines()).last(), completion);
}

void TestFundDataSync::download_failure_data()
{
    QTest::addColumn<int>("step"); // 0..4
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("box"); // the whole box text

    const QString failed = QStringLiteral("Data request failed:");
    const char *parse_prefixes[] = {"解析基金档案信息失败:(", "解析获取基金净值打败:(",
                                    "解析货币基金收益数据失败:(", "解析场内交易基金净值数据失败:(",
                                    "解析基金评级数据失败:("};
    for (int step : {0, 2, 4}) {
        const QString parse = QString::fromUtf8(parse_prefixes[step]);
        const QByteArray n = QByteArray::number(step + 1);
        QTest::newRow("network error, step " + n)
            << step << "drop" << failed + QStringLiteral("连接在应答前被关闭");
        QTest::newRow("cut in its body, step " + n)
            << step << "cut" << failed + QStringLiteral("连接在完整应答前中断");
        QTest::newRow("status, step " + n)
            << step << "status" << failed + QStringLiteral("服务返回了意外的状态（HTTP 202）");
        QTest::newRow("body, step " + n)
            << step << "body" << parse + QStringLiteral("返回内容不是有效的 JSON)");
        QTest::newRow("code, step " + n) << step << "code" << QStringLiteral("服务繁忙");
        QTest::newRow("payload, step " + n)
            << step << "payload" << parse + QStringLiteral("返回数据 data 不是对象)");
    }
    QTest::newRow("code as text") << 1 << "code text" << QStringLiteral("返回的 code 类型不正确");
    QTest::newRow("funds not a list")
        << 3 << "funds" << QStringLiteral("解析场内交易基金净值数据失败:(返回数据 funds 不是列表)");
    QTest::newRow("body not an object")
        << 1 << "array" << QStringLiteral("解析获取基金净值打败:(返回数据不是对象)");
}

void TestFundDataSync::download_failure()
{
    QFETCH(int, step);
    QFETCH(QString, fault);
    QFETCH(QString, box);

    const QString path = PATHS.at(step);
    if (fault == QLatin1String("drop"))
        service->service().set_drop(path);
    else if (fault == QLatin1String("cut"))
        service->service().set_cut_after_half_body(path);
    else if (fault == QLatin1String("status"))
        service->service().set_reply(path, 202, R"({"code":200,"data":{"funds":[]}})");
    else if (fault == QLatin1String("body"))
        service->service().set_reply(path, 200, "not json");
    else if (fault == QLatin1String("code"))
        service->service().set_reply(path, 200, R"({"code":500,"message":"服务繁忙","data":null})");
    else if (fault == QLatin1String("code text"))
        service->service().set_reply(path, 200, R"({"code":"200","data":{"funds":[]}})");
    else if (fault == QLatin1String("payload"))
        service->service().set_reply(path, 200,
                                     R"({"code":200,"message":"ok","data":[{"fund_code":"000001"}]})");
    else if (fault == QLatin1String("funds"))
        service->service().set_reply(path, 200, R"({"code":200,"message":"ok","data":{"funds":"000001"}})");
    else if (fault == QLatin1String("array"))
        service->service().set_reply(path, 200, R"([{"code":200}])");

    // Whether the progress bar is on screen, as the main window shows and hides it.
    bool bar_shown = false;
    connect(sync.get(), &FundDataSync::status_bar_progress, this, [&]() { bar_shown = true; });
    connect(sync.get(), &FundDataSync::status_bar_progress_finished, this, [&]() { bar_shown = false; });
    connect(sync.get(), &FundDataSync::request_progress_hidden, this, [&]() { bar_shown = false; });

    QVERIFY(run_to_end());
    QCOMPARE(finished->takeFirst().at(0).toBool(), false);

    // One box with the step's message, after the run's end; the status line says that the run
    // stopped and why, and the bar is gone.
    QTRY_COMPARE(boxes->texts(), QStringList{box});
    QCOMPARE(boxes->titles().first(), QStringLiteral("错误:"));
    QCOMPARE(notices.last(), QStringLiteral("Data request error, synchronization stopped: ") + box);
    QVERIFY(!bar_shown);

    // The chain stopped at the failed step; nothing was written; the command works again.
    QStringList paths;
    for (const ServiceRequest &request : service->service().requests())
        paths << request.path;
    // (The network layer itself sends a GET again once when the connection closes unanswered.)
    paths.removeDuplicates();
    QCOMPARE(paths, PATHS.mid(0, step + 1));
    QCOMPARE(table_counts(), QList<int>(5, 0));
    QVERIFY(act->isEnabled());
    QVERIFY(sync->workers().empty());

    QStringList levels;
    const QStringList messages = messages_of(file_lines(), &levels);
    QCOMPARE(messages.last(), QStringLiteral("请求数据异常，同步中断。"));
    QCOMPARE(levels.last(), QStringLiteral("ERROR"));
    QCOMPARE(dock_lines(), file_lines());
    QCOMPARE(finished->size(), 0);
}

// A failed step is told in the log and the status line when it fails, the bar taken away, whatever
// the box does: when the box comes up, all of it is there already.
void TestFundDataSync::failure_told_before_its_box()
{
    service->service().set_reply(PATHS.at(1), 503, R"({"message":"维护中"})");
    bool bar_shown = false;
    connect(sync.get(), &FundDataSync::status_bar_progress, this, [&]() { bar_shown = true; });
    connect(sync.get(), &FundDataSync::status_bar_progress_finished, this, [&]() { bar_shown = false; });
    connect(sync.get(), &FundDataSync::request_progress_hidden, this, [&]() { bar_shown = false; });
    QString status_at_box;
    QString log_at_box;
    bool bar_at_box = true;
    boxes->on_box([&](QMessageBox &) {
        status_at_box = notices.isEmpty() ? QString() : notices.last();
        log_at_box = edit->toPlainText();
        bar_at_box = bar_shown;
    });

    QVERIFY(run_to_end());
    QTRY_COMPARE(boxes->count(), 1);
    QVERIFY2(log_at_box.contains(QStringLiteral("请求数据异常，同步中断。")), qPrintable(log_at_box));
    QVERIFY2(status_at_box.startsWith(QStringLiteral("Data request error, synchronization stopped: ")),
             qPrintable(status_at_box));
    QVERIFY(!bar_at_box);
}

void TestFundDataSync::run_after_failure()
{
    service->service().set_reply(PATHS.at(2), 503, R"({"message":"维护中"})", 1);
    QVERIFY(run_to_end());
    QCOMPARE(finished->takeFirst().at(0).toBool(), false);
    QVERIFY(act->isEnabled());

    // The next run (the fault has run out) goes through; the log holds the new run only, once.
    notices.clear();
    service->service().clear_requests();
    QVERIFY(run_to_end());
    QCOMPARE(finished->takeFirst().at(0).toBool(), true);
    QCOMPARE(boxes->count(), 1);
    QCOMPARE(table_counts(), service_list_sizes(service->service()));
    QCOMPARE(messages_of(file_lines()), notices);
    QCOMPARE(messages_of(dock_lines()), notices);
    QCOMPARE(notices.count(QStringLiteral("开始请求远程基金档案数据...")), 1);
}

void TestFundDataSync::worker_failure_goes_on()
{
    // No row of the money-market list has a fund code that can be read: nothing of it is written,
    // the lists before it stay, the lists after it are written, and the status line says that the
    // run stored four lists of five.
    service->service().set_row_values(PATHS.at(2), {{"fund_code", "1"}});
    Clock::set_fixed(QDateTime(QDate(2026, 5, 26), QTime(9, 30))); // no time passes

    QVERIFY(run_to_end());
    QCOMPARE(finished->takeFirst().at(0).toBool(), true);
    // Proves that no second report follows: the workers have ended, and what they posted has run.
    QVERIFY(sync->manager());
    sync->manager()->wait_all();
    QVERIFY(queued_work_done());
    QCOMPARE(finished->size(), 0);

    const int rows = service_list_sizes(service->service()).at(2);
    const QString failure =
        QStringLiteral("同步基金数据异常:货币型基金日增长数据同步本地失败。%1 行均无法读取"
                       "(第 1 行: 字段 fund_code 应为六位数字文本, 实为 number 1)。")
            .arg(rows);
    QVERIFY(notices.contains(failure));
    const QString outcome =
        QStringLiteral("Synchronization incomplete: 4 of 5 lists stored, time used: 0.0 s. See the log.");
    QCOMPARE(notices.last(), outcome);
    QStringList levels;
    const QStringList messages = messages_of(file_lines(), &levels);
    QCOMPARE(levels.at(messages.indexOf(failure)), QStringLiteral("INFO"));
    QCOMPARE(messages.count(outcome), 1);
    QCOMPARE(levels.last(), QStringLiteral("ERROR"));

    QList<int> expected = service_list_sizes(service->service());
    expected[2] = 0;
    QCOMPARE(table_counts(), expected);
    QCOMPARE(boxes->count(), 0);
}

void TestFundDataSync::nothing_stored_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("outcome"); // the status line at the end of the run
    QTest::newRow("empty archive") << "empty archive"
                                   << "Synchronization incomplete: 4 of 5 lists stored, time used: 0.0 s. "
                                      "See the log.";
    QTest::newRow("every list empty") << "every list empty"
                                      << "Synchronization stored nothing, time used: 0.0 s. See the log.";
    QTest::newRow("database without its tables")
        << "no tables"
        << "Synchronization stored nothing, time used: 0.0 s. See the log.";
}

// A run that stored nothing, or not every list, says so at its end rather than that it completed.
void TestFundDataSync::nothing_stored()
{
    QFETCH(QString, fault);
    QFETCH(QString, outcome);
    Clock::set_fixed(QDateTime(QDate(2026, 5, 26), QTime(9, 30))); // no time passes
    const QByteArray empty = R"({"code":200,"message":"ok","data":{"funds":[]}})";
    if (fault == QLatin1String("empty archive")) {
        service->service().set_reply(PATHS.at(0), 200, empty);
    } else if (fault == QLatin1String("every list empty")) {
        for (const QString &path : PATHS)
            service->service().set_reply(path, 200, empty);
    } else {
        for (const QString &table : TestDatabase::sync_tables())
            QVERIFY(QSqlQuery(OptionConfig::get_db()).exec(QStringLiteral("DROP TABLE %1").arg(table)));
    }

    QVERIFY(run_to_end());
    QCOMPARE(finished->takeFirst().at(0).toBool(), true);
    QCOMPARE(notices.last(), outcome);
    QVERIFY(!notices.contains(QStringLiteral("Synchronized completion, time used: 0.0 s.")));
    QStringList levels;
    QCOMPARE(messages_of(file_lines(), &levels).last(), outcome);
    QCOMPARE(levels.last(), QStringLiteral("ERROR"));
    QCOMPARE(boxes->count(), 0);
}

void TestFundDataSync::rows_lacking_keys_data()
{
    QTest::addColumn<int>("list");      // the list's place in the run
    QTest::addColumn<QString>("fault"); // "drop", "null", or a JSON text put under the key
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("column"); // where the key is stored
    QTest::addColumn<QString>("stored"); // what the second fund's row holds there: "null" or "text:..."
    QTest::addColumn<QString>("report"); // the step's whole report when it left the row out; empty: kept

    QTest::newRow("archive, type missing") << 0 << "drop"
                                           << "fund_type"
                                           << "fund_type"
                                           << "text:"
                                           << "";
    QTest::newRow("open-end, growth missing") << 1 << "drop"
                                              << "daily_growth_rate"
                                              << "daily_growth_rate"
                                              << "null"
                                              << "";
    QTest::newRow("open-end, date null") << 1 << "null"
                                         << "last_day_date"
                                         << "today_date"
                                         << "text:"
                                         << "";
    QTest::newRow("money-market, earnings missing") << 2 << "drop"
                                                    << "last_day_earnings_per_ten_thousand_units"
                                                    << "last_day_earnings_per_ten_thousand_units"
                                                    << "null"
                                                    << "";
    QTest::newRow("money-market, earnings null") << 2 << "null"
                                                 << "last_day_before_earnings_per_ten_thousand_units"
                                                 << "last_day_before_earnings_per_ten_thousand_units"
                                                 << "null"
                                                 << "";
    QTest::newRow("exchange-traded, price missing") << 3 << "drop"
                                                    << "market_price"
                                                    << "market_price"
                                                    << "text:"
                                                    << "";
    QTest::newRow("ratings, stars missing") << 4 << "drop"
                                            << "five_star_rating"
                                            << "five_star_rating"
                                            << "text:"
                                            << "";
    // A row without its code is left out, and the rest of its list is stored.
    QTest::newRow("ratings, code missing")
        << 4 << "drop"
        << "fund_code"
        << "fund_code"
        << ""
        << "基金评级数据同步本地成功。略过 1 行无法读取的数据(第 2 行: 缺少字段 "
           "fund_code)。";
    // A figure of the wrong kind is no figure: the row and the list are kept, the figure stored as the
    // row's lack of it (NULL where the column keeps values as received, the empty text where the column
    // keeps text).
    QTest::newRow("open-end, value an object") << 1 << "{}"
                                               << "last_day_unit_net_value"
                                               << "today_net_asset_value"
                                               << "null"
                                               << "";
    QTest::newRow("exchange-traded, type a list") << 3 << "[1]"
                                                  << "fund_type"
                                                  << "fund_type"
                                                  << "text:"
                                                  << "";
    QTest::newRow("ratings, fee an object") << 4 << "{}"
                                            << "service_fee"
                                            << "service_fee"
                                            << "text:"
                                            << "";
    QTest::newRow("money-market, manager an object") << 2 << "{\"name\":\"王\"}"
                                                     << "fund_manager"
                                                     << "fund_manager"
                                                     << "text:"
                                                     << "";
    // The service's no-value marks in the earnings are no figure: stored as NULL, never 0.
    QTest::newRow("money-market, earlier earnings empty") << 2 << "\"\""
                                                          << "last_day_before_earnings_per_ten_thousand_units"
                                                          << "last_day_before_earnings_per_ten_thousand_units"
                                                          << "null"
                                                          << "";
    QTest::newRow("money-market, earlier earnings --") << 2 << "\"--\""
                                                       << "last_day_before_earnings_per_ten_thousand_units"
                                                       << "last_day_before_earnings_per_ten_thousand_units"
                                                       << "null"
                                                       << "";
    QTest::newRow("money-market, earnings ---") << 2 << "\"---\""
                                                << "last_day_earnings_per_ten_thousand_units"
                                                << "last_day_earnings_per_ten_thousand_units"
                                                << "null"
                                                << "";
    // A text, number or flag where the other kind is usual is stored as its column keeps it: as
    // received, or as its text.
    QTest::newRow("open-end, fee a word") << 1 << "\"免费\""
                                          << "service_fee"
                                          << "service_fee"
                                          << "text:免费"
                                          << "";
    QTest::newRow("open-end, net value a word") << 1 << "\"暂无\""
                                                << "last_day_unit_net_value"
                                                << "today_net_asset_value"
                                                << "text:暂无"
                                                << "";
    QTest::newRow("open-end, date a number") << 1 << "20260526"
                                             << "last_day_date"
                                             << "today_date"
                                             << "text:20260526"
                                             << "";
    QTest::newRow("money-market, fee a word") << 2 << "\"免费\""
                                              << "service_fee"
                                              << "service_fee"
                                              << "text:免费"
                                              << "";
    QTest::newRow("money-market, purchase text a flag") << 2 << "true"
                                                        << "buy_all"
                                                        << "buy_all"
                                                        << "text:True"
                                                        << "";
    QTest::newRow("archive, pinyin a number") << 0 << "12"
                                              << "fund_pinyin"
                                              << "fund_pinyin"
                                              << "text:12"
                                              << "";
    QTest::newRow("exchange-traded, type a number") << 3 << "5"
                                                    << "fund_type"
                                                    << "fund_type"
                                                    << "text:5"
                                                    << "";
    QTest::newRow("ratings, stars a word") << 4 << "\"五星\""
                                           << "five_star_rating"
                                           << "five_star_rating"
                                           << "text:五星"
                                           << "";
    // The fund code keeps its check, and the earnings are stored as numbers: a word there is none.
    QTest::newRow("archive, code a number") << 0 << "1"
                                            << "fund_code"
                                            << "fund_code"
                                            << ""
                                            << "基金档案同步本地成功。略过 1 行无法读取的数据(第 2 行: 字段 "
                                               "fund_code 应为六位数字文本, 实为 number "
                                               "1)。";
    QTest::newRow("money-market, earnings a word") << 2 << "\"免费\""
                                                   << "last_day_earnings_per_ten_thousand_units"
                                                   << "last_day_earnings_per_ten_thousand_units"
                                                   << "null"
                                                   << "";
}

// The service leaves a key out of one element, sends it null, or sends a text, number or flag where
// the other kind is usual: the list is still written, with null at that place (which the table's
// batch stores as its empty value) or the value as its column keeps it. An object or a list, or
// earnings that are no number, are no value: the row is kept with none there. A row without its
// six-digit code is left out, the rest of its list stored, and the report says so.
void TestFundDataSync::rows_lacking_keys()
{
    QFETCH(int, list);
    QFETCH(QString, fault);
    QFETCH(QString, key);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, report);
    const QString &path = PATHS.at(list);
    Clock::set_fixed(QDateTime(QDate(2026, 5, 26), QTime(9, 30))); // no time passes
    if (fault == QLatin1String("drop"))
        service->service().set_dropped_keys(path, {key}, 1);
    else if (fault == QLatin1String("null"))
        service->service().set_null_keys(path, {key}, 1);
    else
        service->service().set_row_values(path, {{key, fault.toUtf8()}}, 1);

    QVERIFY(run_to_end());
    QCOMPARE(finished->takeFirst().at(0).toBool(), true);
    QList<int> expected = service_list_sizes(service->service());
    QCOMPARE(notices.filter(QStringLiteral("同步基金数据异常:")), QStringList());
    if (!report.isEmpty()) {
        QVERIFY2(notices.contains(report), qPrintable(notices.join(QLatin1Char('\n'))));
        expected[list] -= 1;
        QCOMPARE(table_counts(), expected);
        QCOMPARE(
            notices.last(),
            QStringLiteral("Synchronized completion, time used: 0.0 s. Rows left out as unreadable: 1."));
        return;
    }
    QCOMPARE(table_counts(), expected);

    // The second fund of the list, as the service sends it without the fault.
    const SampleData::BulkList lists[] = {
        SampleData::BulkList::FundArchive, SampleData::BulkList::OpenFundNetValue,
        SampleData::BulkList::MoneyFundRealTimeEarnings, SampleData::BulkList::ExchangeTradedFundNetValue,
        SampleData::BulkList::FundRatingAll};
    const QByteArray &body = service->service().sample_data().bulk_body(lists[list]);
    const json sent = json::parse(body.begin(), body.end())["data"]["funds"][1];
    const QString code = QString::fromStdString(sent["fund_code"].get<std::string>());
    const QString table = TestDatabase::sync_tables().at(list);
    const QVariant found =
        TestDatabase::scalar(QStringLiteral("SELECT typeof(%1) || ':' || ifnull(%1, '') FROM %2 WHERE "
                                            "fund_code = '%3'")
                                 .arg(column, table, code));
    QCOMPARE(found.toString() == QLatin1String("null:") ? QStringLiteral("null") : found.toString(), stored);
    // Its other values are stored as sent.
    QCOMPARE(TestDatabase::scalar(
                 QStringLiteral("SELECT fund_abbr FROM %1 WHERE fund_code = '%2'").arg(table, code))
                 .toString(),
             QString::fromStdString(sent["fund_abbr"].get<std::string>()));
}

void TestFundDataSync::missing_funds_list()
{
    Clock::set_fixed(QDateTime(QDate(2026, 5, 26), QTime(9, 30))); // no time passes
    service->service().set_reply(PATHS.at(1), 200, R"({"code":200,"message":"ok","data":{}})");
    service->service().set_reply(PATHS.at(4), 200, R"({"code":200,"message":"ok","data":{"funds":[]}})");
    QVERIFY(run_to_end());
    QCOMPARE(finished->takeFirst().at(0).toBool(), true);
    QVERIFY(sync->has_fund_data(QStringLiteral("open_fund_net_value_list")));
    QVERIFY(!sync->fund_data(QStringLiteral("open_fund_net_value_list")));
    QList<int> expected = service_list_sizes(service->service());
    expected[1] = 0;
    expected[4] = 0;
    QCOMPARE(table_counts(), expected);
    QVERIFY(!notices.contains(QStringLiteral("开始同步开放式基金净值...")));

    // The log tells which lists came without rows, in the dock and in the file.
    QStringList levels;
    const QStringList messages = messages_of(file_lines(), &levels);
    QStringList warnings;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (levels.at(i) == QLatin1String("WARNING"))
            warnings << messages.at(i);
    }
    QCOMPARE(warnings, (QStringList{"远程开放式基金净值数据为空, 本地开放式基金净值未更新。",
                                    "远程基金评级数据为空, 本地基金评级未更新。"}));
    QCOMPARE(dock_lines(), file_lines());
    QVERIFY(messages.indexOf(warnings.first()) >
            messages.indexOf(QStringLiteral("请求远程基金评级数据完成.")));
    // Two lists came without rows: the run did not store them, and says so.
    QCOMPARE(
        messages.last(),
        QStringLiteral("Synchronization incomplete: 3 of 5 lists stored, time used: 0.0 s. See the log."));
}

void TestFundDataSync::stop_while_downloading()
{
    service->service().set_no_answer(PATHS.at(1));
    sync->start_sync_data();
    QVERIFY(service->wait_for_requests(1, 5000, PATHS.at(1)));
    sync->stop();
    QCOMPARE(finished->size(), 1);
    QCOMPARE(finished->takeFirst().at(0).toBool(), false);
    QVERIFY(act->isEnabled());
    // Proves that the stopped download shows no box: what the stop and the dropped reply queued has
    // run, and no reply is left to bring one.
    QVERIFY(queued_work_done());
    QVERIFY(net::ServiceClient::manager()->findChildren<QNetworkReply *>().isEmpty());
    QCOMPARE(boxes->count(), 0);
    QCOMPARE(table_counts(), QList<int>(5, 0));
    QCOMPARE(messages_of(file_lines()).last(), QStringLiteral("同步已中止。"));
}

void TestFundDataSync::stop_while_writing()
{
    // Quit as soon as the first worker reports its start: it completes its batch, no later worker
    // writes anything, and the run never reports completion.
    connect(sync.get(), &FundDataSync::notify_status_text, this, [&](const QString &text) {
        if (text == QStringLiteral("开始同步基金档案..."))
            sync->stop();
    });
    QVERIFY(run_to_end());
    QCOMPARE(finished->takeFirst().at(0).toBool(), false);
    QVERIFY(sync->manager());
    sync->manager()->wait_all();
    QVERIFY(queued_work_done()); // the threads have ended; what they posted has run
    QCOMPARE(finished->size(), 0);
    QList<int> expected(5, 0);
    expected[0] = service_list_sizes(service->service()).at(0);
    QCOMPARE(table_counts(), expected);
    QCOMPARE(notices.last(), QStringLiteral("基金档案同步本地成功。"));
}

void TestFundDataSync::mark_of_a_run_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("left"); // FundDataSyncMark::State after the run
    QTest::newRow("complete") << "complete" << int(FundDataSyncMark::State::Clear);
    QTest::newRow("a value of the wrong kind") << "wrong kind" << int(FundDataSyncMark::State::Clear);
    QTest::newRow("a write refused") << "write refused" << int(FundDataSyncMark::State::Set);
    QTest::newRow("a list without rows") << "empty list" << int(FundDataSyncMark::State::Clear);
    QTest::newRow("stopped while writing") << "stopped" << int(FundDataSyncMark::State::Set);
    QTest::newRow("failed download") << "download" << int(FundDataSyncMark::State::Unknown);
}

// The run marks the database before its first worker writes and clears the mark when it completes
// with every list stored (a value of the wrong kind costs only itself, a list without rows has
// nothing to store); a run whose write was refused (as on a full disk) or that was stopped while
// writing leaves it, so the next start asks again, and a run that never came to write never sets it.
// A refused write's log line names the database's reason.
void TestFundDataSync::mark_of_a_run()
{
    QFETCH(QString, ending);
    QFETCH(int, left);
    QCOMPARE(int(FundDataSyncMark::state()), int(FundDataSyncMark::State::Unknown));
    if (ending == QLatin1String("wrong kind"))
        service->service().set_row_values(PATHS.at(0), {{QStringLiteral("fund_abbr"), "{}"}}, 3);
    if (ending == QLatin1String("write refused"))
        QVERIFY(
            TestDatabase::exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON fund_net_value "
                                              "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")));
    if (ending == QLatin1String("empty list"))
        service->service().set_reply(PATHS.at(3), 200, R"({"code":200,"message":"ok","data":{"funds":[]}})");
    if (ending == QLatin1String("download"))
        service->service().set_reply(PATHS.at(4), 500, "{}");
    QList<int> while_writing; // the mark as each worker starts
    bool first_run = true;
    connect(sync.get(), &FundDataSync::notify_status_text, this, [&](const QString &text) {
        if (!first_run || !text.startsWith(QStringLiteral("开始同步")))
            return;
        while_writing << int(FundDataSyncMark::state());
        if (ending == QLatin1String("stopped"))
            sync->stop();
    });
    QVERIFY(run_to_end());
    if (sync->manager())
        sync->manager()->wait_all();
    QCOMPARE(int(FundDataSyncMark::state()), left);
    // (A list without rows has no step of its own.)
    const qsizetype steps = ending == QLatin1String("download")     ? 0
                            : ending == QLatin1String("stopped")    ? 1
                            : ending == QLatin1String("empty list") ? 4
                                                                    : 5;
    QCOMPARE(while_writing, QList<int>(steps, int(FundDataSyncMark::State::Set)));
    if (ending == QLatin1String("write refused")) {
        // The cause in the program's words; the database's own (here a trigger's) in a line of its own.
        const QString refused = QStringLiteral(
            "同步基金数据异常:开放式基金净值同步本地失败。数据库写入出错(数据不符合数据库的约束)。");
        QVERIFY2(messages_of(file_lines()).contains(refused),
                 qPrintable(file_lines().join(QLatin1Char('\n'))));
        QVERIFY2(
            file_lines().filter(QStringLiteral("database or disk is full")).size() == 1 &&
                file_lines()
                    .filter(QStringLiteral("database or disk is full"))
                    .first()
                    .contains(QStringLiteral(" - WARNING - 开放式基金净值同步本地失败。数据库的错误信息：")),
            qPrintable(file_lines().join(QLatin1Char('\n'))));
        QCOMPARE(TestDatabase::count(QStringLiteral("fund_net_value")), 0);
        QVERIFY(TestDatabase::exec(QStringLiteral("DROP TRIGGER refuse")));
    }

    // The next run that completes clears a mark left behind.
    first_run = false;
    service->service().clear_faults();
    finished->clear();
    QVERIFY(run_to_end());
    QCOMPARE(finished->takeFirst().at(0).toBool(), true);
    QCOMPARE(int(FundDataSyncMark::state()), int(FundDataSyncMark::State::Clear));
}

// The run itself touches no widget: without a view it reports its start, its log lines and a
// failed download by signals only, and shows no box.
void TestFundDataSync::reports_without_view()
{
    FundDataSync bare;
    QSignalSpy started(&bare, &FundDataSync::sync_started);
    QSignalSpy lines(&bare, &FundDataSync::log_line);
    QSignalSpy failed(&bare, &FundDataSync::download_failed);
    QSignalSpy ended(&bare, &FundDataSync::sync_finished);
    service->service().set_reply(PATHS.at(1), 200, "not json");

    bare.start_sync_data();
    QCOMPARE(started.size(), 1);
    QVERIFY(ended.wait(20000));
    QCOMPARE(ended.takeFirst().at(0).toBool(), false);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().at(0).toString(),
             QStringLiteral("解析获取基金净值打败:(返回内容不是有效的 JSON)"));
    QCOMPARE(boxes->count(), 0);
    QStringList shown;
    for (const QList<QVariant> &line : lines)
        shown << line.at(0).toString();
    QCOMPARE(shown, file_lines());
    QCOMPARE(messages_of(shown).last(), QStringLiteral("请求数据异常，同步中断。"));
    QVERIFY(edit->toPlainText().isEmpty());
}

// A list past the size bound stops the run with "返回内容过大". While it comes, the run takes its body in
// pieces of its own small read buffer (the bound's guard does not widen it), and its box comes only
// once the reply is released (the box is not shown inside the reply's own handler, which would hold
// the reply and its connection while the box is up).
void TestFundDataSync::list_past_the_bound_data()
{
    QTest::addColumn<bool>("announced");
    QTest::newRow("length announced") << true;
    QTest::newRow("no length") << false;
}

void TestFundDataSync::list_past_the_bound()
{
    QFETCH(bool, announced);
    json_limits::set_body_bound(1024 * 1024);
    const auto restore = qScopeGuard([] { json_limits::set_body_bound(0); });
    ServiceFault big;
    big.stream_bytes = qint64(8) * 1024 * 1024;
    big.no_length = !announced;
    service->service().set_fault(PATHS.at(0), big);

    QNetworkAccessManager *manager = net::ServiceClient::manager();
    const auto list_replies = [manager]() {
        QList<QNetworkReply *> found;
        for (QNetworkReply *reply : manager->findChildren<QNetworkReply *>()) {
            if (reply->url().path() == PATHS.at(0))
                found << reply;
        }
        return found;
    };
    int live_at_box = -1;
    boxes->on_box([&](QMessageBox &) { live_at_box = int(list_replies().size()); });

    sync->start_sync_data();
    const QList<QNetworkReply *> sent = list_replies();
    QCOMPARE(sent.size(), 1);
    QList<qint64> buffers; // the reply's read buffer each time a piece of its body came
    connect(sent.first(), &QNetworkReply::readyRead, this,
            [&buffers, reply = sent.first()]() { buffers << reply->readBufferSize(); });
    QVERIFY(QTest::qWaitFor([&] { return !finished->isEmpty(); }, 20000));
    QCOMPARE(finished->takeFirst().at(0).toBool(), false);

    const QString box = QStringLiteral("Data request failed:返回内容过大");
    QTRY_COMPARE(boxes->texts(), QStringList{box});
    if (!announced)
        QVERIFY(!buffers.isEmpty());
    QVERIFY2(std::all_of(buffers.cbegin(), buffers.cend(), [](qint64 size) { return size == 256 * 1024; }),
             qPrintable(QString::number(buffers.isEmpty() ? 0 : buffers.last())));
    QCOMPARE(live_at_box, 0);
    QCOMPARE(table_counts(), QList<int>(5, 0));
}

QTEST_MAIN(TestFundDataSync)
#include "tst_fund_data_sync.moc"
