// The main window's fund search listing the whole archive (Enter on empty text) at 20,000 funds, in
// a process that has done what a user's process has before it: a synchronisation of 20,000 funds
// from the stand-in service (the archive is stored by it) and a few pages opened with their replies.
// Each search is timed from Enter, the rows of the previous search included (a closed pop-up keeps
// them until the next search replaces them): until the pop-up is painted with its first screen of
// rows, until its last row is in and painted (the rows after the first screens come a slice at a
// time on later turns), and the longest stall of the window on the way (Enter's own handling, then
// each turn of the event loop until the old rows are deleted too). The whole list after a narrow
// search, the whole list again over the whole list, and a narrow search after the whole list; mean
// and longest of each (the first iteration included).
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_search_popup        (or under xvfb-run)
#include "main_interface/main_window.h"
#include "main_interface/start_up.h"

#include "sample_data.h"

#include "components/msg_box.h"
#include "components/tree_row_slices.h"
#include "options/option_config.h"
#include "program_environment.h"
#include "services/sync/fund_data_sync.h"
#include "stand_in_process.h"
#include "widget_paints.h"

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

// Counts the paints of the pop-up's rows.
WidgetPaints *g_paints = nullptr;

TreeRowSlices *slices()
{
    return TreeRowSlices::of(g_window->fund_tree_popup);
}

struct Timing
{
    double first_screen_ms = -1; // Enter until the pop-up is painted with its first rows
    double filled_ms = -1;       // Enter until the last row is in and painted
    double stall_ms = 0;         // the longest the window did not take events on the way
};

// Enter on `text`, then the event loop turn by turn until the last row is in and painted and the
// previous search's rows are deleted.
Timing search(const QString &text)
{
    Timing timing;
    g_window->edit_search->setText(text);
    QElapsedTimer total;
    total.start();
    g_window->on_edit_search_return_pressed();
    timing.stall_ms = total.nsecsElapsed() / 1e6;
    // A turn that ends with nothing painted after the last row came in (nothing left to show) ends
    // the filling there.
    for (int idle_turns = 0; idle_turns < 1000;) {
        const bool last_row_in = !slices()->filling();
        const int paints = g_paints->paints;
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents();
        timing.stall_ms = std::max(timing.stall_ms, turn.nsecsElapsed() / 1e6);
        const bool painted = g_paints->paints > paints;
        if (painted && timing.first_screen_ms < 0)
            timing.first_screen_ms = total.nsecsElapsed() / 1e6;
        if (last_row_in && (painted || timing.first_screen_ms >= 0) && timing.filled_ms < 0)
            timing.filled_ms = total.nsecsElapsed() / 1e6;
        if (timing.filled_ms >= 0 && slices()->idle())
            break;
        if (!painted && last_row_in)
            ++idle_turns;
    }
    return timing;
}

// The pop-up as the user leaves it: closed by a click outside it, its rows kept.
void close_popup()
{
    g_window->fund_tree_popup->hide();
    QCoreApplication::processEvents();
}

// Each round: a search for `before`, the pop-up closed on its rows, then the timed search for
// `text` (its old rows' removal included).
void time_search_after(benchmark::State &state, const QString &before, const QString &text)
{
    double first_sum = 0, first_longest = 0, filled_sum = 0, filled_longest = 0, stall_longest = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        search(before);
        close_popup();
        state.ResumeTiming();
        const Timing timing = search(text);
        ++runs;
        first_sum += timing.first_screen_ms;
        first_longest = std::max(first_longest, timing.first_screen_ms);
        filled_sum += timing.filled_ms;
        filled_longest = std::max(filled_longest, timing.filled_ms);
        stall_longest = std::max(stall_longest, timing.stall_ms);
    }
    state.counters["rows"] = double(g_window->fund_tree_popup->topLevelItemCount());
    state.counters["first_screen_ms"] = first_sum / std::max(runs, 1);
    state.counters["first_screen_longest_ms"] = first_longest;
    state.counters["filled_ms"] = filled_sum / std::max(runs, 1);
    state.counters["longest_ms"] = filled_longest;
    state.counters["longest_stall_ms"] = stall_longest;
}

// Enter on the empty text with the pop-up closed on a narrow search's rows (a code: a handful).
void BM_ListAll_AfterNarrow(benchmark::State &state)
{
    time_search_after(state, SampleData::fund_code(7), QString());
}

// Enter on the empty text with the pop-up closed on the whole list: 20,000 rows go, 20,000 come.
void BM_ListAll_OverListAll(benchmark::State &state)
{
    time_search_after(state, QString(), QString());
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
BENCHMARK(BM_ListAll_OverListAll)->Unit(benchmark::kMillisecond)->Iterations(10);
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
            if (run.iterations > 0)
                for (const auto &[key, counter] : run.counters)
                    counters[run.benchmark_name()][key] = counter.value;
    }
    // The counters of each benchmark by name.
    std::map<std::string, std::map<std::string, double>> counters;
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

    WidgetPaints paints(window->fund_tree_popup->viewport());
    g_paints = &paints;

    MeanReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    // Each search's mean and longest, both measured in every iteration (the first included); the
    // archive query alone is there for comparison.
    const auto counter = [&reporter](const std::string &name, const char *key) {
        const auto &of = reporter.counters[name];
        const auto it = of.find(key);
        return it == of.end() ? -1.0 : it->second;
    };
    const char *query = "BM_QueryWholeArchive/iterations:10";
    std::printf("%-40s %5.0f rows, longest %.1f ms (the archive query alone, for comparison)\n", query,
                counter(query, "rows"), counter(query, "longest_ms"));
    for (const char *name : {"BM_ListAll_AfterNarrow/iterations:10", "BM_ListAll_OverListAll/iterations:10",
                             "BM_NarrowAfterListAll/iterations:10"}) {
        if (!reporter.counters.count(name))
            continue;
        std::printf(
            "%-40s %5.0f rows, first screen mean %.1f ms, longest %.1f ms; filled mean %.1f ms, longest "
            "%.1f ms (target: at most 100 ms each); longest stall %.1f ms\n",
            name, counter(name, "rows"), counter(name, "first_screen_ms"),
            counter(name, "first_screen_longest_ms"), counter(name, "filled_ms"), counter(name, "longest_ms"),
            counter(name, "longest_stall_ms"));
    }
    window.reset();
    MainWindow::set_start_window_factory({});
    service.kill();
    service.waitForFinished();
    return 0;
}
