// A full fund data synchronisation from the stand-in service into a fresh local database:
//
//     build/bin/bench_sync [--funds 20000] [--verbose]
//
// Starts build/bin/local_service in its own process, runs the five chained downloads and the five
// workers as the main window does, and prints the wall time, the longest stall of the
// user-interface thread's event loop and the peak memory of this process. Then it writes each
// downloaded list again with its worker and, beside it, through the raw SQLite C API (one prepared
// statement, one transaction) and prints the ratios. Last, the synchronisation as the program runs
// it after a first sign-in: the real main window shown in a fresh home, its empty-database question
// answered 是, its home page loading beside the run; the longest stall of the event loop from the
// show until the run has finished.

#include "common/thread_manager.h"
#include "components/msg_box.h"
#include "main_interface/fund_data_sync_view.h"
#include "main_interface/main_window.h"
#include "main_interface/start_up.h"
#include "options/option_config.h"
#include "services/sync/fund_archive_sync_event.h"
#include "services/sync/fund_data_sync.h"
#include "stand_in_process.h"
#include "sync_write_timing.h"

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
#include <functional>
#include <memory>
#include <string>

using json = nlohmann::ordered_json;
using sync_bench::ListDef;
using sync_bench::lists;

namespace {

long peak_rss_kb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

const char *verdict(bool ok)
{
    return ok ? "met" : "MISSED";
}

// Event-loop ticks every millisecond: the longest gap between two is the longest stall of the
// interface. With `verbose`, each stall over 30 ms is printed with the last notice before it.
class StallClock
{
public:
    StallClock(bool verbose, const QString &last_notice) : verbose_(verbose), last_notice_(last_notice)
    {
        ticker_.setTimerType(Qt::PreciseTimer);
        ticker_.setInterval(1);
        QObject::connect(&ticker_, &QTimer::timeout, [this]() {
            const qint64 now = clock_.nsecsElapsed();
            if (last_tick_ >= 0) {
                longest_gap_ns_ = std::max(longest_gap_ns_, now - last_tick_);
                if (verbose_ && now - last_tick_ > 30 * 1000000LL)
                    std::printf("    stall of %.1f ms ending at %.1f ms, after \"%s\"\n",
                                (now - last_tick_) / 1e6, now / 1e6, qPrintable(last_notice_));
            }
            last_tick_ = now;
        });
    }
    void start()
    {
        clock_.start();
        ticker_.start();
    }
    void stop() { ticker_.stop(); }
    double elapsed_ms() const { return clock_.nsecsElapsed() / 1e6; }
    qint64 elapsed_ns() const { return clock_.nsecsElapsed(); }
    qint64 longest_gap_ns() const { return longest_gap_ns_; }

private:
    bool verbose_;
    const QString &last_notice_;
    QElapsedTimer clock_;
    QTimer ticker_;
    qint64 last_tick_ = -1;
    qint64 longest_gap_ns_ = 0;
};

// The synchronisation beside the real main window: shown in a fresh home (a new empty database
// from the template), its question answered 是, until the run ends. False when it did not complete.
bool run_beside_main_window(bool verbose, double &wall_ms, qint64 &longest_gap_ns)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    MsgBox::Recorder boxes; // recorded, not shown; the first to ask is the empty-database question
    boxes.answer(QMessageBox::Yes);
    MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
    auto window = std::make_unique<MainWindow>();
    FundDataSync *sync = window->fund_data_sync();
    QString last_notice;
    StallClock stalls(verbose, last_notice);
    QObject::connect(sync, &FundDataSync::notify_status_text, [&](const QString &text) {
        last_notice = text;
        if (verbose)
            std::printf("    %8.1f ms  %s\n", stalls.elapsed_ms(), qPrintable(text));
    });
    bool completed = false;
    QEventLoop loop;
    QObject::connect(sync, &FundDataSync::sync_finished, [&](bool ok) {
        completed = ok;
        loop.quit();
    });
    stalls.start();
    window->show();
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    wall_ms = stalls.elapsed_ms();
    stalls.stop();
    longest_gap_ns = stalls.longest_gap_ns();
    if (!completed && boxes.count() > 0)
        std::fprintf(stderr, "bench_sync: boxes beside the main window: %s\n",
                     qPrintable(boxes.texts().join(QStringLiteral(" | "))));
    return completed;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    start_up::install_font_substitutions();
    const auto translators = start_up::setup_translators(app, QStringLiteral("zh_CN"));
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
    QProcess service;
    if (!start_stand_in(service, bin, home.path(), funds)) {
        std::fprintf(stderr, "bench_sync: the stand-in service did not start\n");
        return 1;
    }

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

    StallClock stalls(verbose, last_notice);

    qint64 downloads_done_ns = 0;
    QObject::connect(&sync, &FundDataSync::notify_status_text, [&](const QString &text) {
        last_notice = text;
        if (verbose)
            std::printf("    %8.1f ms  %s\n", stalls.elapsed_ms(), qPrintable(text));
        if (text == QStringLiteral("请求远程基金评级数据完成."))
            downloads_done_ns = stalls.elapsed_ns();
    });
    bool completed = false;
    QEventLoop loop;
    QObject::connect(&sync, &FundDataSync::sync_finished, [&](bool ok) {
        completed = ok;
        loop.quit();
    });

    const long rss_before = peak_rss_kb();
    stalls.start();
    QTimer::singleShot(0, &sync, [&]() { sync.start_sync_data(); });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    const double wall_ms = stalls.elapsed_ms();
    stalls.stop();
    const qint64 longest_gap_ns = stalls.longest_gap_ns();
    const long rss_peak = peak_rss_kb();

    if (!completed) {
        std::fprintf(stderr, "bench_sync: the synchronisation did not complete\n");
        service.kill();
        service.waitForFinished();
        return 1;
    }

    std::printf("Fund data synchronisation of %d funds from the stand-in service\n", funds);
    std::printf(
        "  whole run            %8.1f ms  (downloads %.1f ms, writes %.1f ms)  target < 1000 ms: %s\n",
        wall_ms, downloads_done_ns / 1e6, wall_ms - downloads_done_ns / 1e6, verdict(wall_ms < 1000));
    std::printf("  longest UI stall     %8.1f ms  target <= 16 ms: %s\n", longest_gap_ns / 1e6,
                verdict(longest_gap_ns <= 16 * 1000000LL));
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
            worker_ms = std::min(worker_ms, sync_bench::worker_write_ms(list_def, list));
            raw_ms = std::min(raw_ms, sync_bench::raw_write_ms(db_path, list_def, *list));
        }
        worker_total += worker_ms;
        raw_total += raw_ms;
        std::printf("  %-32s %6zu rows  worker %7.1f ms  raw %7.1f ms  ratio %.2f\n", list_def.table,
                    list->size(), worker_ms, raw_ms, worker_ms / raw_ms);
    }
    std::printf("  all five lists                          worker %7.1f ms  raw %7.1f ms  ratio %.2f  "
                "target <= 1.2: %s\n",
                worker_total, raw_total, worker_total / raw_total, verdict(worker_total <= 1.2 * raw_total));

    // Beside the real main window, as after a first sign-in.
    double window_wall_ms = 0;
    qint64 window_gap_ns = 0;
    if (!run_beside_main_window(verbose, window_wall_ms, window_gap_ns)) {
        std::fprintf(stderr, "bench_sync: the synchronisation beside the main window did not complete\n");
        service.kill();
        service.waitForFinished();
        return 1;
    }
    std::printf("Beside the main window (its home page loading, the question answered 是)\n");
    std::printf("  whole run            %8.1f ms\n", window_wall_ms);
    std::printf("  longest UI stall     %8.1f ms  target <= 16 ms: %s\n", window_gap_ns / 1e6,
                verdict(window_gap_ns <= 16 * 1000000LL));

    service.kill();
    service.waitForFinished();
    return 0;
}
