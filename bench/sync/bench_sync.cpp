// A full fund data synchronisation from the stand-in service into a fresh local database:
//
//     build/bin/bench_sync [--funds 20000] [--verbose]
//
// Starts build/bin/local_service in its own process, runs the five chained downloads and the five
// workers as the main window does, and prints the wall time, the longest stall of the
// user-interface thread's event loop and the peak memory of this process. Then it writes each
// downloaded list again with its worker and, beside it, through the raw SQLite C API (one prepared
// statement, one transaction) and prints the ratios.

#include "common/thread_manager.h"
#include "main_interface/fund_data_sync_view.h"
#include "options/option_config.h"
#include "services/sync/fund_archive_sync_event.h"
#include "services/sync/fund_data_sync.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <string>

using json = nlohmann::ordered_json;

namespace {

struct ListDef
{
    const char *key;
    const char *sync_type;
    const char *table;
    const char *sql;
    std::vector<const char *> keys;
};

const std::vector<ListDef> &lists()
{
    static const std::vector<ListDef> definitions = {
        {"fund_archive_list",
         FundArchiveSyncWorker::SYNC_ARCHIVE,
         "fund_archive",
         "INSERT INTO fund_archive (fund_code, fund_pinyin, fund_abbr, fund_type, fund_pinyin_full_name) "
         "VALUES (?, ?, ?, ?, ?) ON CONFLICT(fund_code) DO UPDATE SET fund_pinyin = excluded.fund_pinyin, "
         "fund_abbr = excluded.fund_abbr, fund_type = excluded.fund_type, "
         "fund_pinyin_full_name = excluded.fund_pinyin_full_name",
         {"fund_code", "fund_pinyin", "fund_abbr", "fund_type", "fund_pinyin_full_name"}},
        {"open_fund_net_value_list",
         FundArchiveSyncWorker::SYNC_OPEN_FUND_NET_VALUE,
         "fund_net_value",
         "INSERT OR REPLACE INTO fund_net_value (fund_code, fund_abbr, today_net_asset_value, "
         "today_cumulative_net_value, yesterday_net_asset_value, yesterday_cumulative_net_value, "
         "daily_growth_value, daily_growth_rate, subscription_status, redemption_status, service_fee, "
         "today_date, "
         "yesterday_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {"fund_code", "fund_abbr", "last_day_unit_net_value", "last_day_cumulative_net_value",
          "last_day_before_unit_net_value", "last_day_before_cumulative_net_value", "daily_growth_value",
          "daily_growth_rate", "purchase_status", "redeem_status", "service_fee", "last_day_date",
          "last_day_before_date"}},
        {"money_fund_real_time_earnings_list",
         FundArchiveSyncWorker::SYNC_MONEY_FUND_REAL_TIME_EARNINGS,
         "money_fund_real_time_earnings",
         "INSERT OR REPLACE INTO money_fund_real_time_earnings (fund_code, fund_abbr, "
         "last_day_earnings_per_ten_thousand_units, last_day_seven_day_annualized_yield, "
         "last_day_net_asset_value, "
         "last_day_before_earnings_per_ten_thousand_units, last_day_before_seven_day_annualized_yield, "
         "last_day_before_net_asset_value, daily_increase, establishment_date, fund_manager, service_fee, "
         "buy_all, "
         "today_date, yesterday_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {"fund_code", "fund_abbr", "last_day_earnings_per_ten_thousand_units",
          "last_day_seven_day_annualized_yield", "last_day_net_asset_value",
          "last_day_before_earnings_per_ten_thousand_units", "last_day_before_seven_day_annualized_yield",
          "last_day_before_net_asset_value", "daily_growth_rate", "establishment_date", "fund_manager",
          "service_fee", "buy_all", "last_day_date", "last_day_before_date"}},
        {"exchange_traded_fund_net_value_list",
         FundArchiveSyncWorker::SYNC_EXCHANGE_TRADED_FUND_NET_VALUE,
         "exchange_traded_fund_net_value",
         "INSERT OR REPLACE INTO exchange_traded_fund_net_value (fund_code, fund_abbr, fund_type, "
         "last_day_net_value, "
         "last_day_cumulative_net_value, last_day_before_net_value, last_day_before_cumulative_net_value, "
         "increase_value, increase_rate, market_price, discount_rate, today_date, yesterday_date) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {"fund_code", "fund_abbr", "fund_type", "last_day_unit_net_value", "last_day_cumulative_net_value",
          "last_day_before_unit_net_value", "last_day_before_cumulative_net_value", "daily_growth_value",
          "daily_growth_rate", "market_price", "discount_rate", "last_day_date", "last_day_before_date"}},
        {"fund_rating_list",
         FundArchiveSyncWorker::SYNC_FUND_RATING_ALL,
         "fund_rating_all",
         "INSERT OR REPLACE INTO fund_rating_all (fund_code, fund_abbr, fund_manager, fund_company, "
         "five_star_rating, "
         "shanghai_securities, zhaoshang_securities, jianjinxing_securities, chenxing_securities, "
         "service_fee, "
         "fund_type, create_time, update_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {"fund_code", "fund_abbr", "fund_manager", "fund_company", "five_star_rating", "shanghai_securities",
          "zhaoshang_securities", "jianjinxing_securities", "chenxing_securities", "service_fee", "fund_type",
          "create_time", "update_time"}},
    };
    return definitions;
}

long peak_rss_kb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool clear_table(const char *table)
{
    QSqlQuery query(OptionConfig::get_db());
    return query.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
}

// The raw baseline: the list's values bound straight from the JSON (texts as text, numbers as
// numbers, null as the empty text) into one prepared statement inside one transaction.
double raw_write_ms(const QString &db_path, const ListDef &list_def, const json &list)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(db_path.toUtf8().constData(), &db) != SQLITE_OK)
        return -1;
    sqlite3_exec(db, (std::string("DELETE FROM ") + list_def.table).c_str(), nullptr, nullptr, nullptr);
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, list_def.sql, -1, &stmt, nullptr);
    bool ok = stmt != nullptr;
    for (const json &element : list) {
        if (!ok)
            break;
        int column = 1;
        for (const char *key : list_def.keys) {
            const auto it = element.find(key);
            if (it == element.end() || it->is_null()) {
                sqlite3_bind_text(stmt, column, "", 0, SQLITE_STATIC);
            } else if (it->is_string()) {
                const std::string &text = it->get_ref<const std::string &>();
                sqlite3_bind_text(stmt, column, text.data(), int(text.size()), SQLITE_TRANSIENT);
            } else if (it->is_number_integer()) {
                sqlite3_bind_int64(stmt, column, it->get<long long>());
            } else if (it->is_number()) {
                sqlite3_bind_double(stmt, column, it->get<double>());
            } else {
                const std::string text = it->dump();
                sqlite3_bind_text(stmt, column, text.data(), int(text.size()), SQLITE_TRANSIENT);
            }
            ++column;
        }
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ok ? ms : -1;
}

// One list written by its worker, from start to the end of its thread.
double worker_write_ms(const ListDef &list_def, const FundDataSync::FundList &list)
{
    clear_table(list_def.table);
    FundArchiveSyncWorker worker(QString::fromLatin1(list_def.sync_type), list);
    bool failed = false;
    QObject::connect(worker.signals_.get(), &WorkerSignals::error, [&](const QString &) { failed = true; });
    QElapsedTimer timer;
    timer.start();
    worker.start();
    worker.wait();
    const double ms = timer.nsecsElapsed() / 1e6;
    QCoreApplication::processEvents();
    return failed ? -1 : ms;
}

const char *verdict(bool ok)
{
    return ok ? "met" : "MISSED";
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int funds = 20000;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--funds"));
    if (at > 0 && at + 1 < args.size())
        funds = args.at(at + 1).toInt();

    // A fresh home with the template database.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    const QString bin = QCoreApplication::applicationDirPath();
    const QString config = home.path() + QStringLiteral("/zodururoze/config");
    QDir().mkpath(config);
    const QString db_path = config + QStringLiteral("/config.db");
    if (!QFile::copy(bin + QStringLiteral("/assets/database/config.db"), db_path)) {
        std::fprintf(stderr, "bench_sync: no template database in %s/assets/database\n", qPrintable(bin));
        return 1;
    }
    OptionConfig option_config;
    if (!OptionConfig::init_db(db_path)) {
        std::fprintf(stderr, "bench_sync: cannot open the database\n");
        return 1;
    }

    // The stand-in service in its own process, its lists built before it listens.
    const QString port_file = home.path() + QStringLiteral("/port");
    QProcess service;
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.start(bin + QStringLiteral("/local_service"),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--port-file"), port_file,
                   QStringLiteral("--funds"), QString::number(funds)});
    QElapsedTimer wait_port;
    wait_port.start();
    while (!QFile::exists(port_file) && wait_port.elapsed() < 120000 &&
           service.state() != QProcess::NotRunning)
        QThread::msleep(20);
    QFile port(port_file);
    if (!port.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_sync: the stand-in service did not start\n");
        return 1;
    }
    qputenv("TAMREL_FUND_SERVICE_BASE_URL", "http://127.0.0.1:" + port.readAll().trimmed());

    QMainWindow window;
    auto *act = new QAction(QStringLiteral("数据同步"), &window);
    auto *edit = new QTextEdit(&window);
    auto *dock = new QDockWidget(QStringLiteral("Log"), &window);
    dock->setWidget(edit);
    window.addDockWidget(Qt::BottomDockWidgetArea, dock);
    FundDataSync sync;
    connect_fund_data_sync_view(&sync, &window, act, dock, edit);

    // --verbose lists the steps and every stall over 30 ms.
    const bool verbose = args.contains(QStringLiteral("--verbose"));
    QString last_notice;

    // Event-loop ticks: the longest gap between two is the longest stall of the interface.
    QElapsedTimer clock;
    qint64 last_tick = -1;
    qint64 longest_gap_ns = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&]() {
        const qint64 now = clock.nsecsElapsed();
        if (last_tick >= 0) {
            longest_gap_ns = std::max(longest_gap_ns, now - last_tick);
            if (verbose && now - last_tick > 30 * 1000000LL)
                std::printf("    stall of %.1f ms ending at %.1f ms, after \"%s\"\n", (now - last_tick) / 1e6,
                            now / 1e6, qPrintable(last_notice));
        }
        last_tick = now;
    });

    qint64 downloads_done_ns = 0;
    QObject::connect(&sync, &FundDataSync::notify_status_text, [&](const QString &text) {
        last_notice = text;
        if (verbose)
            std::printf("    %8.1f ms  %s\n", clock.nsecsElapsed() / 1e6, qPrintable(text));
        if (text == QStringLiteral("请求远程基金评级数据完成."))
            downloads_done_ns = clock.nsecsElapsed();
    });
    bool completed = false;
    QEventLoop loop;
    QObject::connect(&sync, &FundDataSync::sync_finished, [&](bool ok) {
        completed = ok;
        loop.quit();
    });

    const long rss_before = peak_rss_kb();
    clock.start();
    ticker.start();
    QTimer::singleShot(0, &sync, [&]() { sync.start_sync_data(); });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    const double wall_ms = clock.nsecsElapsed() / 1e6;
    ticker.stop();
    const long rss_peak = peak_rss_kb();

    if (!completed) {
        std::fprintf(stderr, "bench_sync: the synchronisation did not complete\n");
        service.kill();
        service.waitForFinished();
        return 1;
    }

    std::printf("Fund data synchronisation of %d funds from the stand-in service\n", funds);
    std::printf(
        "  whole run            %8.1f ms  (downloads %.1f ms, writes %.1f ms)  target < 2000 ms: %s\n",
        wall_ms, downloads_done_ns / 1e6, wall_ms - downloads_done_ns / 1e6, verdict(wall_ms < 2000));
    std::printf("  longest UI stall     %8.1f ms  target <= 100 ms: %s\n", longest_gap_ns / 1e6,
                verdict(longest_gap_ns <= 100 * 1000000LL));
    std::printf("  peak memory          %8.1f MB  (%.1f MB before the run)\n", rss_peak / 1024.0,
                rss_before / 1024.0);
    for (const ListDef &list_def : lists()) {
        QSqlQuery count(OptionConfig::get_db());
        count.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(list_def.table)));
        count.next();
        std::printf("  rows in %-32s %6d\n", list_def.table, count.value(0).toInt());
    }

    // The writes again, each list by its worker and by the raw C API, best of three.
    std::printf("Writes (rows built and written by the worker) beside the raw SQLite baseline, best of 3\n");
    double worker_total = 0, raw_total = 0;
    for (const ListDef &list_def : lists()) {
        const FundDataSync::FundList list = sync.fund_data(QString::fromLatin1(list_def.key));
        if (!list)
            continue;
        double worker_ms = 1e12, raw_ms = 1e12;
        for (int round = 0; round < 3; ++round) {
            worker_ms = std::min(worker_ms, worker_write_ms(list_def, list));
            raw_ms = std::min(raw_ms, raw_write_ms(db_path, list_def, *list));
        }
        worker_total += worker_ms;
        raw_total += raw_ms;
        std::printf("  %-32s %6zu rows  worker %7.1f ms  raw %7.1f ms  ratio %.2f\n", list_def.table,
                    list->size(), worker_ms, raw_ms, worker_ms / raw_ms);
    }
    std::printf("  all five lists                          worker %7.1f ms  raw %7.1f ms  ratio %.2f  "
                "target <= 1.5: %s\n",
                worker_total, raw_total, worker_total / raw_total, verdict(worker_total <= 1.5 * raw_total));

    service.kill();
    service.waitForFinished();
    return 0;
}
