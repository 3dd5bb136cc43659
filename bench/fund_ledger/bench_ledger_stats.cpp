// The ledger page at size: 1,250 daily profits applied to the month grid (target 5 ms), a month
// step rebuilding the grid (target 16 ms), the profit-rate trend of 1,250 points redrawn (target
// 20 ms) and a page of 100 transactions appended to a list of 10,000 (target 20 ms).
//
//     BUILD_TARGETS=bench_ledger_stats scripts/build && QT_QPA_PLATFORM=offscreen
//     build/bin/bench_ledger_stats

#include "fund_ledger/profit_statistics_widget.h"
#include "fund_ledger/transaction_record_widget.h"
#include "services/ledger_analysis.h"
#include "services/ledger_rows.h"
#include "widget_bench_main.h"

#include <QApplication>
#include <QDate>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::ordered_json;

// `count` days up to today with their value.
template <class Day> QList<Day> daily_rows(int count, double scale)
{
    QList<Day> rows;
    QDate day = QDate::currentDate().addDays(-count + 1);
    for (int i = 0; i < count; ++i, day = day.addDays(1))
        rows.append({day, (double((i * 7919) % 401) - 200.0) * scale});
    return rows;
}

QList<services::LedgerTransaction> transactions(int count, int offset)
{
    json rows = json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back({{"id", offset + i},
                        {"fund_code", "000001"},
                        {"fund_abbr", "基金"},
                        {"trade_type", "申购"},
                        {"trade_date", "2026-05-01"},
                        {"confirm_date", "2026-05-02"},
                        {"trade_amount", 1000.0 + i},
                        {"trade_shares", 990.5 + i},
                        {"fee", 1.5}});
    QList<services::LedgerTransaction> records;
    for (const json &row : rows)
        records.append(services::read_ledger_transaction(row));
    return records;
}

void BM_CalendarApply1250(benchmark::State &state)
{
    ProfitStatisticsWidget page;
    const QList<services::DailyProfit> rows = daily_rows<services::DailyProfit>(1250, 0.5);
    for (auto _ : state)
        page.update_daily_profit(rows);
}
BENCHMARK(BM_CalendarApply1250)->Unit(benchmark::kMillisecond);

void BM_CalendarMonthStep(benchmark::State &state)
{
    ProfitStatisticsWidget page;
    for (auto _ : state) {
        page.current_date = page.current_date.addMonths(-1);
        page.update_calendar();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_CalendarMonthStep)->Unit(benchmark::kMillisecond);

void BM_ProfitTrend1250(benchmark::State &state)
{
    ProfitStatisticsWidget page;
    page.resize(1200, 800);
    page.tab_widget->setCurrentIndex(1);
    page.show();
    const QList<services::YieldPoint> rows = daily_rows<services::YieldPoint>(1250, 0.05);
    for (auto _ : state) {
        page.update_profit_trend(rows);
        page.grab();
    }
}
BENCHMARK(BM_ProfitTrend1250)->Unit(benchmark::kMillisecond);

void BM_AppendPageTo10000(benchmark::State &state)
{
    TransactionRecordWidget page;
    page.resize(1200, 800);
    page.show();
    for (int i = 0; i < 100; ++i)
        page.update_transaction_table(transactions(100, i * 100));
    const QList<services::LedgerTransaction> next = transactions(100, 10000);
    for (auto _ : state) {
        state.PauseTiming();
        // Back to 10,000 rows before each timed append.
        while (page.transaction_tree->topLevelItemCount() > 10000)
            delete page.transaction_tree->takeTopLevelItem(page.transaction_tree->topLevelItemCount() - 1);
        state.ResumeTiming();
        page.update_transaction_table(next);
    }
}
BENCHMARK(BM_AppendPageTo10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return run_widget_benchmarks(argc, argv);
}
