// The fund map with 20,000 funds in 200 companies, shown at 1600 x 900 on the offscreen platform,
// every fund drawn (each run checks that every fund has a rectangle to draw).
// Each step is timed from the action until the map has painted its result, everything it shows
// built inside the timing. Targets:
// - a data change (new rows for the shown map, as a reply or a filter brings them) <= 30 ms: the
//   rows made, the blocks built and laid out, the whole map drawn and painted (`rows_ms`,
//   `layout_ms` and `paint_ms` split it);
// - a resize of the shown map (40 pixels narrower or wider) <= 30 ms: laid out again, drawn and
//   painted;
// - hit test and tool-tip text of one mouse move <= 1 ms;
// - the page opened as the main window opens it, against the stand-in service with 20,000 funds:
//   from the request until the map is painted with every company, the longest stall of the
//   window's thread (`longest_stall_ms`, every open, the first included; `later_stall_ms` the
//   opens after the first) <= 50 ms, and the whole wait (`request_to_painted_ms`, the service's
//   own time included).
// `longest_ms` is the longest single step, the first included. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_fund_map
#include "fund_analysis/fund_map/fund_map_widget.h"
#include "fund_analysis/fund_map/tree_map_widget_v2.h"
#include "timed_application.h"
#include "widget_paints.h"

#include "local_service.h"
#include "no_page_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using Rows = TreemapWidgetV2::Rows;

constexpr int company_count = 200;
constexpr int fund_count = 20000;

// Deterministic rows: a few large companies with many funds, many small ones; sizes in 亿元.
// `variant` changes every fund's size, so that each data change lays out and draws a new map.
Rows make_rows(int variant)
{
    Rows rows;
    rows.reserve(company_count);
    for (int c = 0; c < company_count; ++c) {
        services::CompanyScale company;
        company.company = QStringLiteral("基金公司") + QString::number(c);
        company.company_is_text = true;
        rows.append(company);
    }
    for (int i = 0; i < fund_count; ++i) {
        const int r = (i * 7919) % 10000;
        const int c = static_cast<int>(static_cast<long long>(r) * r / 10000 * company_count / 10000);
        const double size = (((i + variant) * 104729) % 1000) / 1000.0;
        services::FundScale fund;
        fund.name = QStringLiteral("示例基金") + QString::number(i);
        fund.size = size * size * size * 600;
        rows[c].funds.append(fund);
    }
    return rows;
}

// Handles events until `counter` has seen a paint after `before` paints and nothing is left queued;
// false when none came.
bool painted(const WidgetPaints &counter, int before)
{
    QElapsedTimer guard;
    guard.start();
    while (counter.paints == before && guard.elapsed() < 5000)
        QApplication::processEvents();
    QApplication::processEvents();
    return counter.paints != before;
}

// How many funds of `map` have a rectangle to draw.
int drawn_funds(const TreemapWidgetV2 &map)
{
    int drawn = 0;
    for (const CompanyBlock &block : map.companies())
        for (const FundItem &fund : block.funds)
            drawn += fund.width > 0 && fund.height > 0;
    return drawn;
}

// The map shown on screen and painted once.
struct ShownMap
{
    explicit ShownMap(const Rows &rows) : map(rows), counter(&map)
    {
        map.resize(1600, 900);
        map.show();
        painted(counter, 0);
    }

    // False (and the benchmark skipped) when not every fund is drawn.
    bool every_fund_drawn(benchmark::State &state) const
    {
        const int drawn = drawn_funds(map);
        state.counters["drawn_funds"] = drawn;
        if (drawn == fund_count)
            return true;
        state.SkipWithError("not every fund is drawn");
        return false;
    }

    TreemapWidgetV2 map;
    WidgetPaints counter;
};

void BM_DataChangePainted(benchmark::State &state)
{
    ShownMap shown(make_rows(0));
    int variant = 0;
    double rows_ms = 0;
    double layout_ms = 0;
    double paint_ms = 0;
    double longest = 0;
    for (auto _ : state) {
        const int before = shown.counter.paints;
        QElapsedTimer clock;
        clock.start();
        const Rows rows = make_rows(++variant);
        const qint64 made = clock.nsecsElapsed();
        shown.map.set_data(rows); // rebuilt and laid out, as the page's reply and filters do
        const qint64 laid_out = clock.nsecsElapsed();
        const bool done = painted(shown.counter, before);
        const qint64 end = clock.nsecsElapsed();
        if (!done) {
            state.SkipWithError("the map was not painted");
            break;
        }
        rows_ms += double(made) / 1e6;
        layout_ms += double(laid_out - made) / 1e6;
        paint_ms += double(end - laid_out) / 1e6;
        longest = std::max(longest, double(end) / 1e6);
    }
    state.counters["rows_ms"] = benchmark::Counter(rows_ms, benchmark::Counter::kAvgIterations);
    state.counters["layout_ms"] = benchmark::Counter(layout_ms, benchmark::Counter::kAvgIterations);
    state.counters["paint_ms"] = benchmark::Counter(paint_ms, benchmark::Counter::kAvgIterations);
    state.counters["longest_ms"] = longest;
    shown.every_fund_drawn(state);
}
BENCHMARK(BM_DataChangePainted)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_ResizePainted(benchmark::State &state)
{
    ShownMap shown(make_rows(0));
    const int layouts = shown.map.layout_count();
    int step = 0;
    double longest = 0;
    for (auto _ : state) {
        const int before = shown.counter.paints;
        QElapsedTimer clock;
        clock.start();
        shown.map.resize(1600 - (++step % 2) * 40, 900); // the window made narrower or wider
        const bool done = painted(shown.counter, before);
        longest = std::max(longest, double(clock.nsecsElapsed()) / 1e6);
        if (!done) {
            state.SkipWithError("the map was not painted");
            break;
        }
    }
    if (shown.map.layout_count() - layouts < step)
        state.SkipWithError("a resize was not laid out");
    state.counters["longest_ms"] = longest;
    shown.every_fund_drawn(state);
}
BENCHMARK(BM_ResizePainted)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_MouseMoveHitTestAndTooltip(benchmark::State &state)
{
    ShownMap shown(make_rows(0));
    int step = 0;
    for (auto _ : state) {
        // Points spread over the widget, the bottom right (searched first) to the top left.
        const QPointF pos((step * 37) % 1600, (step * 53) % 900);
        ++step;
        const auto found = shown.map.hit_test(pos);
        QString text = found ? shown.map.tooltip_text(*found) : QString();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_MouseMoveHitTestAndTooltip)->Unit(benchmark::kMicrosecond);

TimedApplication *timed_app = nullptr;

// Notes the first paint of the map that shows companies.
class MapPaints : public QObject
{
public:
    explicit MapPaints(TreemapWidgetV2 *map) : map_(map) { map->installEventFilter(this); }

    bool with_companies = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !map_->companies().isEmpty())
            with_companies = true;
        return false;
    }

private:
    TreemapWidgetV2 *map_;
};

void BM_PageReplyToMapPainted(benchmark::State &state)
{
    LocalService service(fund_count);
    if (!service.start()) {
        state.SkipWithError("the stand-in service did not start");
        return;
    }
    qputenv("TAMREL_FUND_SERVICE_BASE_URL", service.base_url().toUtf8());
    NoPageHost host;
    double longest = 0;
    double later = 0;
    double request_to_painted = 0;
    int iteration = 0;
    for (auto _ : state) {
        FundMapWidget page(&host);
        page.resize(1600, 950);
        page.show();
        QApplication::processEvents();
        MapPaints painted(page.tree_map());
        timed_app->reset();
        QElapsedTimer clock;
        clock.start();
        page.refresh();
        while (!painted.with_companies && clock.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!painted.with_companies) {
            state.SkipWithError("the map was not painted");
            break;
        }
        const double stall = double(timed_app->longest_ns) / 1e6;
        longest = std::max(longest, stall);
        if (iteration++ > 0)
            later = std::max(later, stall);
        request_to_painted = std::max(request_to_painted, double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["later_stall_ms"] = later;
    state.counters["request_to_painted_ms"] = request_to_painted;
}
BENCHMARK(BM_PageReplyToMapPainted)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    TimedApplication app(argc, argv);
    timed_app = &app;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
