// The net-value trend tab fed a 6,000-day history by the stand-in service: the longest stall of the
// user-interface thread from the reply until table and chart are painted with the rows, over every
// iteration (the first load, which stores the days, and the later ones, which find them stored); a
// range button (local read, chart, table); and the comparison drawing of 5,000 fund days against
// 5,000 index days. Targets: 100 ms, 50 ms and 20 ms.
//
//     BUILD_TARGETS=bench_trend_tab scripts/build && QT_QPA_PLATFORM=offscreen build/bin/bench_trend_tab

#include "detail_bench_support.h"

#include "fund_detail/cumulative_net_value_trend_widget.h"
#include "fund_detail/unit_net_value_trend_widget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QChartView>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <cmath>
#include <nlohmann/json.hpp>

namespace {

using detail_bench::app;
using detail_bench::PaintWatch;
using detail_bench::wait_until;

const QString fund_code = QStringLiteral("000001");

QByteArray history_body(int days)
{
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    QDate day(2026, 5, 25);
    QList<QDate> dates;
    while (dates.size() < days) {
        if (day.dayOfWeek() <= 5)
            dates.prepend(day);
        day = day.addDays(-1);
    }
    double value = 1.0;
    for (int i = 0; i < dates.size(); ++i) {
        const double growth = double((i * 37) % 301 - 148) / 100.0;
        value = std::max(0.1, value * (1.0 + growth / 100.0));
        nlohmann::ordered_json row;
        row["净值日期"] = dates.at(i).toString(Qt::ISODate).toStdString();
        row["单位净值"] = std::round(value * 10000.0) / 10000.0;
        row["日增长率"] = growth;
        rows.push_back(row);
    }
    nlohmann::ordered_json body;
    body["code"] = 200;
    body["message"] = "success";
    body["data"] = rows;
    return QByteArray::fromStdString(body.dump());
}

// Every iteration opens a new tab and loads the history: the first one stores the days, the later
// ones find them stored. Each waits until table and chart have been painted with the rows.
void BM_ReplyToTableAndChart(benchmark::State &state)
{
    double worst_ms = 0;
    double first_ms = 0;
    double reply_to_painted_ms = 0;
    double worst_cpu_ms = 0;
    int iteration = 0;
    for (auto _ : state) {
        FundUnitNetValueTrendWidget tab(fund_code);
        tab.resize(1200, 600);
        tab.show();
        QCoreApplication::processEvents();
        PaintWatch table_painted(tab.table_net_value->viewport(),
                                 [&] { return tab.table_net_value->topLevelItemCount() >= 6000; });
        PaintWatch chart_painted(tab.chart_view->viewport(), [&] { return tab._area_series != nullptr; });
        app->reset();
        app->longest_cpu_ns = 0;
        QElapsedTimer wall;
        wall.start();
        tab.query_data();
        // Until the days are stored too (the first load's store runs beside the window's thread):
        // whatever the store hands back to the window counts in the stall.
        wait_until([&] { return table_painted.painted && chart_painted.painted && !tab.storing(); });
        const double stall_ms = app->longest_ns / 1e6;
        worst_ms = std::max(worst_ms, stall_ms);
        worst_cpu_ms = std::max(worst_cpu_ms, app->longest_cpu_ns / 1e6);
        if (iteration++ == 0)
            first_ms = stall_ms;
        reply_to_painted_ms = std::max(reply_to_painted_ms, wall.nsecsElapsed() / 1e6);
    }
    // The headline: the longest stall of any iteration, the first load included.
    state.counters["longest_stall_ms"] = worst_ms;
    state.counters["first_load_stall_ms"] = first_ms;
    // The same stall in processor time of the user-interface thread (load on the machine left out).
    state.counters["longest_stall_cpu_ms"] = worst_cpu_ms;
    // The request sent to both views painted, the service's own time included.
    state.counters["request_to_painted_ms"] = reply_to_painted_ms;
}

void BM_RangeButton(benchmark::State &state)
{
    FundUnitNetValueTrendWidget tab(fund_code);
    tab.resize(1200, 600);
    tab.show();
    tab.query_data();
    wait_until([&] { return tab.table_net_value->topLevelItemCount() >= 6000; });
    int i = 0;
    for (auto _ : state) {
        // Alternate the whole history and one year, so each click redraws.
        tab.group_fund_type->button(i++ % 2 ? 5 : 0)->click();
        QCoreApplication::processEvents();
    }
}

void BM_ComparisonDrawing(benchmark::State &state)
{
    FundCumulativeNetValueTrendWidget tab(fund_code);
    tab.resize(1200, 600);
    tab.show();
    QList<FundCumulativeNetValueTrendWidget::Record> records;
    QList<services::IndexDay> index;
    QDate day(2006, 1, 2);
    for (int i = 0; i < 5000; ++i, day = day.addDays(1)) {
        records.append({day.toString(Qt::ISODate), 1.0 + i * 0.0003});
        index.append({day.toString(Qt::ISODate) + QStringLiteral("T00:00:00.000"), 3000.0 + (i % 97)});
    }
    for (auto _ : state) {
        tab.set_chart_data_v2(records, index);
        QCoreApplication::processEvents();
    }
}

} // namespace

BENCHMARK(BM_ReplyToTableAndChart)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_RangeButton)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ComparisonDrawing)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    return detail_bench::run(argc, argv, [](LocalService &service) {
        service.set_reply(QStringLiteral("/fund/open_fund_history_net_value"), 200, history_body(6000));
    });
}
