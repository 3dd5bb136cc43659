// The main window's fund search listing the whole archive (Enter on empty text, or a mixed text) at
// 20,000 funds, in a process that has done what a user's process has before it: a synchronisation of
// 20,000 funds from the stand-in service (the archive is stored by it) and a few pages opened with
// their replies. Each time is Enter to the pop-up filled, laid out and painted, the rows of the
// previous search included (a closed pop-up keeps them until the next search replaces them): the
// whole list after a narrow search, the whole list again over the whole list, and a narrow search
// after the whole list. Mean and longest of each (the first included).
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_search_popup        (or under xvfb-run)
#include "main_interface/main_window.h"
#include "main_interface/start_up.h"

#include "sample_data.h"

#include "components/msg_box.h"
#include "options/option_config.h"
#include "program_environment.h"
#include "services/sync/fund_data_sync.h"
#include "stand_in_process.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int FUNDS = 20000;

MainWindow *g_window = nullptr;

void search(const QString &text)
{
    g_window->edit_search->setText(text);
    g_window->on_edit_search_return_pressed();
    // What the user waits for: the rows laid out and painted once the pop-up is on screen.
    QCoreApplication::processEvents();
}

// The pop-up as the user leaves it: closed by a click outside it, its rows kept.
void close_popup()
{
    g_window->fund_tree_popup->hide();
    QCoreApplication::processEvents();
}

void count_longest(benchmark::State &state, double longest_ms)
{
    state.counters["rows"] = double(g_window->fund_tree_popup->topLevelItemCount());
    state.counters["longest_ms"] = longest_ms;
}

// Each round: a search for `before`, the pop-up closed on its rows, then the timed search for
// `text` (its old rows' removal included).
void time_search_after(benchmark::State &state, const QString &before, const QString &text)
{
    double longest_ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        search(before);
        close_popup();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        search(text);
        longest_ms = std::max(longest_ms, timer.nsecsElapsed() / 1e6);
    }
    count_longest(state, longest_ms);
}

// Enter on the empty text with the pop-up closed on a narrow search's rows (a code: a handful).
void BM_ListAll_AfterNarrow(benchmark::State &state)
{
    time_search_after(state, SampleData::fund_code(7), QString());
}

// Enter on a mixed text with the pop-up closed on the whole list: 20,000 rows go, 20,000 come.
void BM_ListAll_Refill(benchmark::State &state)
{
    time_search_after(state, QString(), SampleData::fund_code(1) + QLatin1Char(' '));
}

// A narrow search (a code: a handful of rows) with the pop-up closed on the whole list.
void BM_NarrowAfterListAll(benchmark::State &state)
{
    time_search_after(state, QString(), SampleData::fund_code(7));
}

// The archive query of the other readers (six columns into records) alone, for comparison.
void BM_QueryWholeArchive(benchmark::State &state)
{
    qsizetype rows = 0;
    double longest_ms = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        rows = OptionConfig::query_fund_archive_list().size();
        longest_ms = std::max(longest_ms, timer.nsecsElapsed() / 1e6);
    }
    state.counters["rows"] = double(rows);
    state.counters["longest_ms"] = longest_ms;
}

BENCHMARK(BM_QueryWholeArchive)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ListAll_AfterNarrow)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ListAll_Refill)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_NarrowAfterListAll)->Unit(benchmark::kMillisecond)->Iterations(10);

// Processes events for `ms` milliseconds.
void run_events(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class MeanReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.iterations > 0) {
                seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
                const auto it = run.counters.find("longest_ms");
                if (it != run.counters.end())
                    longest[run.benchmark_name()] = it->second.value;
                const auto count = run.counters.find("rows");
                if (count != run.counters.end())
                    rows[run.benchmark_name()] = count->second.value;
            }
    }
    std::map<std::string, double> seconds;
    std::map<std::string, double> longest;
    std::map<std::string, double> rows;
};

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    use_program_environment(home);
    QApplication app(argc, argv);
    start_up::install_font_substitutions();
    const auto translators = start_up::setup_translators(app, QStringLiteral("zh_CN"));
    benchmark::Initialize(&argc, argv);
    MsgBox::Recorder boxes; // boxes are recorded, not shown
    boxes.answer(QMessageBox::No);

    // The stand-in service in its own process, as in the local run.
    const QString bin = QCoreApplication::applicationDirPath();
    QProcess service;
    if (!start_stand_in(service, bin, home.path(), FUNDS)) {
        std::fprintf(stderr, "bench_search_popup: the stand-in service (%s/local_service) did not start\n",
                     qPrintable(bin));
        return 1;
    }

    MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
    auto window = std::make_unique<MainWindow>();
    g_window = window.get();
    window->show();
    QCoreApplication::processEvents();

    // The synchronisation stores the archive, as after a user's first sign-in.
    {
        FundDataSync sync;
        bool completed = false;
        QEventLoop loop;
        QObject::connect(&sync, &FundDataSync::sync_finished, [&](bool ok) {
            completed = ok;
            loop.quit();
        });
        QTimer::singleShot(0, &sync, [&sync]() { sync.start_sync_data(); });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        if (!completed) {
            std::fprintf(stderr, "bench_search_popup: the synchronisation did not complete\n");
            return 1;
        }
    }
    // A few pages opened with their replies.
    window->show_market_index_widget();
    run_events(1500);
    window->show_page(QStringLiteral("open_fund_rank_widget"));
    run_events(1500);
    window->show_page(QStringLiteral("fund_company_widget"));
    run_events(1000);
    const qsizetype archived = OptionConfig::query_fund_archive_list().size();
    if (archived != FUNDS) {
        std::fprintf(stderr, "bench_search_popup: %lld funds stored, not %d\n", qlonglong(archived), FUNDS);
        return 1;
    }

    MeanReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    // Each search's mean and longest, both measured in every iteration (the first included); the
    // archive query alone is there for comparison.
    for (const char *name : {"BM_QueryWholeArchive/iterations:10", "BM_ListAll_AfterNarrow/iterations:10",
                             "BM_ListAll_Refill/iterations:10", "BM_NarrowAfterListAll/iterations:10"}) {
        const auto it = reporter.seconds.find(name);
        const auto longest = reporter.longest.find(name);
        if (it == reporter.seconds.end() || longest == reporter.longest.end())
            continue;
        const bool query = std::string(name).rfind("BM_QueryWholeArchive", 0) == 0;
        std::printf("%-40s %5.0f rows, mean %.1f ms, longest %.1f ms %s\n", name, reporter.rows[name],
                    it->second * 1000.0, longest->second,
                    query ? "(the archive query alone, for comparison)" : "(target: at most 100 ms each)");
    }
    window.reset();
    MainWindow::set_start_window_factory({});
    service.kill();
    service.waitForFinished();
    return 0;
}
