// The ledger's analysis views: the asset map of 500 holdings laid out and painted in a 1200 x 800
// widget (target 8 ms), the treemap layout of 10,000 blocks (target 30 ms), and the holding
// detail chart of 6,500 history days against 6,500 index days with 200 trade markers, from the
// rows to the chart painted in the dialog on screen (target 50 ms; the "Unpainted" line keeps the
// former figure, the chart drawn but never painted).
//
//     BUILD_TARGETS=bench_ledger_analysis scripts/build && QT_QPA_PLATFORM=offscreen
//     build/bin/bench_ledger_analysis

#include "common/clock.h"
#include "fund_ledger/dialogs/asset_detail_dialog.h"
#include "fund_ledger/modules/asset_map_layout.h"
#include "fund_ledger/modules/asset_map_widget.h"
#include "services/ledger.h"
#include "services/ledger_rows.h"
#include "widget_bench_main.h"

#include <QChart>
#include <QChartView>
#include <QImage>
#include <QPainter>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <cmath>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::ordered_json;

QList<services::LedgerHolding> holdings(int count)
{
    QList<services::LedgerHolding> rows;
    for (int i = 0; i < count; ++i) {
        services::LedgerHolding row;
        row.fund_code = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        row.fund_abbr = QStringLiteral("基金%1").arg(i);
        row.market_value = {true, 1000.0 + double((i * 7919) % 100000), {}};
        row.yesterday_profit = {true, double((i * 31) % 21) - 10.0, {}};
        rows.append(row);
    }
    return rows;
}

void BM_AssetMapLayoutAndPaint500(benchmark::State &state)
{
    AssetMapWidget map;
    map.resize(1200, 800);
    map.set_data(holdings(500));
    QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        map.render(&painter);
    }
}
BENCHMARK(BM_AssetMapLayoutAndPaint500)->Unit(benchmark::kMillisecond);

void BM_TreemapLayout10000(benchmark::State &state)
{
    std::vector<double> values;
    for (int i = 0; i < 10000; ++i)
        values.push_back(1.0 + double((i * 7919) % 1000));
    // Room for every block's floor, so the squarified layout runs (not the grid).
    const QSizeF size(4000, 3000);
    for (auto _ : state)
        benchmark::DoNotOptimize(asset_map::block_rects(values, size));
}
BENCHMARK(BM_TreemapLayout10000)->Unit(benchmark::kMillisecond);

// 6,500 history days with 200 trade markers and as many index days, set on `dialog`.
QList<AssetDetailDialog::NetValueRow> holding_chart_rows(AssetDetailDialog &dialog)
{
    QList<AssetDetailDialog::NetValueRow> rows;
    QDate day(2000, 1, 3);
    double value = 1.0;
    for (int i = 0; i < 6500; ++i) {
        rows.append({day.toString(Qt::ISODate), std::round(value * 10000) / 10000});
        if (i % 33 == 0 && dialog.buy_date_list.size() + dialog.sell_date_list.size() < 200)
            (i % 66 ? dialog.sell_date_list : dialog.buy_date_list).append(day.toString(Qt::ISODate));
        value *= 1.0 + double((i * 37) % 301 - 148) / 10000.0;
        day = day.addDays(day.dayOfWeek() == 5 ? 3 : 1);
    }
    QList<services::IndexDay> index;
    for (int i = 0; i < rows.size(); ++i)
        index.append({rows[i].net_value_date + QStringLiteral("T00:00:00.000"), 3000.0 + (i * 13) % 500});
    dialog.compare_index_list = index;
    // Newest first, as the exchange-traded reads come: the step sorts them.
    std::reverse(rows.begin(), rows.end());
    return rows;
}

// From the rows to the chart drawn and painted in the dialog on screen.
void BM_HoldingChart6500(benchmark::State &state)
{
    PaintCounter counter;
    AssetDetailDialog dialog(services::read_ledger_holding(json{{"fund_code", "000001"}}));
    const QList<AssetDetailDialog::NetValueRow> rows = holding_chart_rows(dialog);
    // The chart's tab on screen, as the user picks it.
    QWidget *tab = dialog.chart_view->parentWidget();
    for (QWidget *up = tab; up; up = up->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(up)) {
            tabs->setCurrentWidget(tab);
            break;
        }
    }
    dialog.show();
    process_until_painted(counter);
    for (auto _ : state) {
        dialog.handle_fund_history_net_value_for_chart(rows);
        if (!process_until_painted(counter))
            state.SkipWithError("the chart was not painted");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["points"] = double(dialog.chart->series().size());
}
BENCHMARK(BM_HoldingChart6500)->Unit(benchmark::kMillisecond);

// The chart drawn alone, never painted (the former figure).
void BM_HoldingChart6500Unpainted(benchmark::State &state)
{
    AssetDetailDialog dialog(services::read_ledger_holding(json{{"fund_code", "000001"}}));
    const QList<AssetDetailDialog::NetValueRow> rows = holding_chart_rows(dialog);
    for (auto _ : state)
        dialog.handle_fund_history_net_value_for_chart(rows);
}
BENCHMARK(BM_HoldingChart6500Unpainted)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    Clock::settle_time_zone(); // as the program does at start
    return run_widget_benchmarks(argc, argv);
}
