// The main window's fund search listing the whole archive (Enter on empty text, or a mixed text) at
// 20,000 funds: the first fill of the hidden pop-up, a refill of the shown one, and a narrow search
// that replaces the full list. Each time is Enter to the pop-up filled and laid out.
//
//   QT_QPA_PLATFORM=offscreen build/bin/bench_search_popup        (or under xvfb-run)
#include "main_interface/main_window.h"
#include "main_interface/start_up.h"

#include "sample_data.h"

#include "components/simple_message_box.h"
#include "options/option_config.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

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
    // What the user waits for: the rows laid out once the pop-up is on screen.
    QCoreApplication::processEvents();
}

// Enter on the empty text with the pop-up closed and empty before each search.
void BM_ListAll_FirstFill(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        g_window->fund_tree_popup->hide();
        g_window->fund_tree_popup->clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        search(QString());
    }
    state.counters["rows"] = double(g_window->fund_tree_popup->topLevelItemCount());
}

// A mixed text while the pop-up is open with every fund listed: the old rows go, the new rows come.
void BM_ListAll_Refill(benchmark::State &state)
{
    search(QString());
    for (auto _ : state)
        search(SampleData::fund_code(1) + QLatin1Char(' '));
    state.counters["rows"] = double(g_window->fund_tree_popup->topLevelItemCount());
}

// A narrow search after the whole list: mostly the cost of removing 20,000 rows.
void BM_NarrowAfterListAll(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        search(QString());
        state.ResumeTiming();
        search(SampleData::fund_abbr(7));
    }
    state.counters["rows"] = double(g_window->fund_tree_popup->topLevelItemCount());
}

// The archive query alone, for comparison: what the fill adds is the rest.
void BM_QueryWholeArchive(benchmark::State &state)
{
    qsizetype rows = 0;
    for (auto _ : state)
        rows = OptionConfig::query_fund_archive_list().size();
    state.counters["rows"] = double(rows);
}

BENCHMARK(BM_QueryWholeArchive)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ListAll_FirstFill)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ListAll_Refill)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_NarrowAfterListAll)->Unit(benchmark::kMillisecond)->Iterations(10);

class MeanReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.iterations > 0)
                seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
    }
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("TAMREL_FUND_SERVICE_BASE_URL", "http://127.0.0.1:9"); // refused at once
    QApplication app(argc, argv);
    start_up::install_font_substitutions();
    const auto translators = start_up::setup_translators(app, QStringLiteral("zh_CN"));
    benchmark::Initialize(&argc, argv);
    MsgBox::Recorder boxes; // the failed version check's box is recorded, not shown

    MainWindow::set_start_window_factory([](MainWindow *) { return new QWidget(); });
    auto window = std::make_unique<MainWindow>();
    g_window = window.get();

    // The stand-in service's fictional archive, as a synchronisation stores it.
    OptionConfig::DataList archive;
    for (int i = 0; i < FUNDS; ++i) {
        archive.append({SampleData::fund_code(i), SampleData::fund_pinyin(i), SampleData::fund_abbr(i),
                        SampleData::fund_type(i), SampleData::fund_pinyin_full_name(i)});
    }
    if (!OptionConfig::batch_insert_fund_archive(archive)) {
        std::fprintf(stderr, "cannot fill the archive\n");
        return 1;
    }
    window->show();
    QCoreApplication::processEvents();

    MeanReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    for (const char *name : {"BM_QueryWholeArchive/iterations:10", "BM_ListAll_FirstFill/iterations:10",
                             "BM_ListAll_Refill/iterations:10", "BM_NarrowAfterListAll/iterations:10"}) {
        const auto it = reporter.seconds.find(name);
        if (it != reporter.seconds.end())
            std::printf("%-38s %.1f ms (target: at most 100 ms)\n", name, it->second * 1000.0);
    }
    window.reset();
    MainWindow::set_start_window_factory({});
    return 0;
}
