// The fund map with 20,000 funds in 200 companies (targets: layout after a data or size change
// <= 30 ms; a repaint of the shown map, from the request until its paint event has run, <= 30 ms;
// hit test and tool-tip text of one mouse move <= 1 ms). Beside the repaint, for comparison, the
// old figure: the whole map drawn into an image (what every repaint cost before the map kept its
// picture, and what the first paint after a data or size change still costs). Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_fund_map
#include "fund_analysis/fund_map/tree_map_widget_v2.h"
#include "widget_paints.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>

#include <benchmark/benchmark.h>

namespace {

using Rows = TreemapWidgetV2::Rows;

constexpr int company_count = 200;
constexpr int fund_count = 20000;

// Deterministic rows: a few large companies with many funds, many small ones; sizes in 亿元.
Rows make_rows()
{
    Rows rows;
    for (int c = 0; c < company_count; ++c) {
        services::CompanyScale company;
        company.company = QStringLiteral("基金公司") + QString::number(c);
        company.company_is_text = true;
        rows.append(company);
    }
    for (int i = 0; i < fund_count; ++i) {
        const int r = (i * 7919) % 10000;
        const int c = static_cast<int>(static_cast<long long>(r) * r / 10000 * company_count / 10000);
        const double size = ((i * 104729) % 1000) / 1000.0;
        services::FundScale fund;
        fund.name = QStringLiteral("示例基金") + QString::number(i);
        fund.size = size * size * size * 600;
        rows[c].funds.append(fund);
    }
    return rows;
}

const Rows &rows()
{
    static const Rows data = make_rows();
    return data;
}

void BM_LayoutAfterDataChange(benchmark::State &state)
{
    TreemapWidgetV2 map;
    map.resize(1600, 900);
    for (auto _ : state) {
        map.set_data(rows()); // rebuild and lay out, as the page's filters do
        benchmark::DoNotOptimize(map.companies().size());
    }
}
BENCHMARK(BM_LayoutAfterDataChange)->Unit(benchmark::kMillisecond);

void BM_LayoutAfterResize(benchmark::State &state)
{
    TreemapWidgetV2 map(rows());
    int step = 0;
    for (auto _ : state) {
        const QSize old = map.size();
        map.resize(1600 - (step++ % 2) * 40, 900);
        QResizeEvent event(map.size(), old); // what the window system delivers: it lays out
        QApplication::sendEvent(&map, &event);
        benchmark::DoNotOptimize(map.layout_count());
    }
}
BENCHMARK(BM_LayoutAfterResize)->Unit(benchmark::kMillisecond);

void BM_Repaint(benchmark::State &state)
{
    TreemapWidgetV2 map(rows());
    map.resize(1600, 900);
    map.show();
    WidgetPaints counter(&map);
    QElapsedTimer shown;
    shown.start();
    while (counter.paints == 0 && shown.elapsed() < 5000)
        QCoreApplication::processEvents(); // the first paint draws the kept picture
    for (auto _ : state) {
        // The window system asks for the map again (uncovered, a tool tip gone): nothing changed.
        const int before = counter.paints;
        map.update();
        QElapsedTimer waited;
        waited.start();
        while (counter.paints == before && waited.elapsed() < 5000)
            QCoreApplication::processEvents();
        if (counter.paints == before) {
            state.SkipWithError("the map was not painted");
            break;
        }
    }
    state.counters["whole_map_draws"] = map.static_paint_count();
}
BENCHMARK(BM_Repaint)->Unit(benchmark::kMillisecond);

void BM_WholeMapPaint(benchmark::State &state)
{
    TreemapWidgetV2 map(rows());
    map.resize(1600, 900);
    map.ensure_layout();
    QImage image(map.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        map.title_font.setPointSize(map.title_font.pointSize() == 10 ? 11 : 10); // the picture is stale
        state.ResumeTiming();
        map.render(&image); // paintEvent into an image: no layout, everything drawn
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_WholeMapPaint)->Unit(benchmark::kMillisecond);

void BM_MouseMoveHitTestAndTooltip(benchmark::State &state)
{
    TreemapWidgetV2 map(rows());
    map.resize(1600, 900);
    map.ensure_layout();
    int step = 0;
    for (auto _ : state) {
        // Points spread over the widget, the bottom right (searched first) to the top left.
        const QPointF pos((step * 37) % 1600, (step * 53) % 900);
        ++step;
        const auto found = map.hit_test(pos);
        QString text = found ? map.tooltip_text(*found) : QString();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_MouseMoveHitTestAndTooltip)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
