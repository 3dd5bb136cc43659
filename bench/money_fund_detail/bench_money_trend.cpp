// The money-market earnings tab fed by the stand-in service: the longest stall of the
// user-interface thread from the tab's construction (which sends the request) until chart and table
// are painted with the days, for 3,000 days as the first tab of the process (target 50 ms) and for
// 5,000 days on first load (target 250 ms) and with every day already stored (150 ms); and a range
// button (local read, chart, table; target 100 ms).
//
//     BUILD_TARGETS="bench_money_trend template_database" scripts/build &&
//     QT_QPA_PLATFORM=offscreen build/bin/bench_money_trend

#include "detail_bench_support.h"

#include "money_fund_detail/earnings_per_ten_thousand_units_trend_widget.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QChartView>
#include <QDate>
#include <QPixmap>
#include <QSqlQuery>
#include <QTreeWidget>

#include <cmath>
#include <nlohmann/json.hpp>

namespace {

using detail_bench::app;
using detail_bench::PaintWatch;
using detail_bench::service;
using detail_bench::wait_until;

const QString fund_code = QStringLiteral("000003");
const QString path = QStringLiteral("/fund/money_fund_history_earnings");

QByteArray history_body(int days)
{
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    const QDate last(2026, 5, 25);
    for (int k = 0; k < days; ++k) {
        nlohmann::ordered_json row;
        row["净值日期"] = last.addDays(-k).toString(Qt::ISODate).toStdString();
        row["每万份收益"] = QString::number(0.45 + 0.1 * std::sin(k / 40.0), 'f', 4).toStdString();
        row["7日年化收益率"] = QString::number(1.6 + 0.5 * std::sin(k / 40.0), 'f', 4).toStdString();
        row["申购状态"] = "开放申购";
        row["赎回状态"] = "开放赎回";
        rows.push_back(row);
    }
    nlohmann::ordered_json body;
    body["code"] = 200;
    body["message"] = "success";
    body["data"] = rows;
    return QByteArray::fromStdString(body.dump());
}

void clear_history()
{
    QSqlQuery(OptionConfig::get_db()).exec(QStringLiteral("DELETE FROM money_fund_history_earnings"));
}

// Construction sends the request; the stall is measured from there until chart and table have been
// painted with the days.
void run_reply(benchmark::State &state, int days, bool stored_before)
{
    service->set_reply(path, 200, history_body(days));
    double worst_ms = 0;
    double worst_cpu_ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!stored_before)
            clear_history();
        state.ResumeTiming();
        app->longest_ns = 0;
        app->longest_cpu_ns = 0;
        MoneyFundEarningsPerTenThousandUnitsTrendWidget tab(fund_code);
        PaintWatch table_painted(tab.table_net_value->viewport(),
                                 [&] { return tab.table_net_value->topLevelItemCount() >= days; });
        PaintWatch chart_painted(tab.chart_view->viewport(), [&] { return tab._area_series != nullptr; });
        tab.resize(1200, 600);
        tab.show();
        wait_until([&] { return table_painted.painted && chart_painted.painted; });
        worst_ms = std::max(worst_ms, app->longest_ns / 1e6);
        // TAMREL_BENCH_SHOT=<file.png> keeps a picture of the painted tab.
        if (const QString shot = qEnvironmentVariable("TAMREL_BENCH_SHOT"); !shot.isEmpty())
            tab.grab().save(shot);
        worst_cpu_ms = std::max(worst_cpu_ms, app->longest_cpu_ns / 1e6);
    }
    state.counters["worst_stall_ms"] = worst_ms;
    // The same stall in processor time of the user-interface thread (load on the machine left out).
    state.counters["worst_stall_cpu_ms"] = worst_cpu_ms;
}

void BM_Reply3000Days(benchmark::State &state)
{
    run_reply(state, 3000, false);
}

void BM_Reply5000DaysFirstLoad(benchmark::State &state)
{
    run_reply(state, 5000, false);
}

void BM_Reply5000DaysStored(benchmark::State &state)
{
    run_reply(state, 5000, true);
}

void BM_RangeButton(benchmark::State &state)
{
    service->set_reply(path, 200, history_body(5000));
    MoneyFundEarningsPerTenThousandUnitsTrendWidget tab(fund_code);
    tab.resize(1200, 600);
    tab.show();
    wait_until([&] { return tab.table_net_value->topLevelItemCount() >= 5000; });
    int i = 0;
    for (auto _ : state) {
        tab.group_fund_type->button(i++ % 2 ? 5 : 0)->click();
        QCoreApplication::processEvents();
    }
}

} // namespace

BENCHMARK(BM_Reply3000Days)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_Reply5000DaysFirstLoad)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_Reply5000DaysStored)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_RangeButton)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    return detail_bench::run(argc, argv);
}
