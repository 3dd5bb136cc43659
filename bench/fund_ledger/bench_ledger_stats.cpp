// The ledger page at size, each shown on the offscreen platform and timed until painted: 1,250
// daily profits applied to the month grid on screen (target 8 ms), a month step rebuilding the
// grid (target 16 ms), the profit-rate trend of 1,250 points redrawn (target 20 ms) and a page of
// 100 transactions appended to a list of 10,000, relaid out and painted (target 20 ms). The
// "Unshown"/"Unpainted" lines keep the former figures, without the paint.
//
//     BUILD_TARGETS=bench_ledger_stats scripts/build && QT_QPA_PLATFORM=offscreen
//     build/bin/bench_ledger_stats

#include "common/clock.h"
#include "fund_ledger/profit_statistics_widget.h"
#include "fund_ledger/transaction_record_widget.h"
#include "services/ledger_analysis.h"
#include "services/ledger_rows.h"
#include "widget_bench_main.h"

#include <QApplication>
#include <QDate>
#include <QPushButton>
#include <QTabWidget>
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

// The page at its size with `tab` on screen and painted.
void show_page(QWidget &page, QTabWidget *tabs, QWidget *tab, PaintCounter &counter)
{
    page.resize(1200, 800);
    if (tabs)
        tabs->setCurrentWidget(tab);
    page.show();
    process_until_painted(counter);
}

void check_painted(benchmark::State &state, bool painted)
{
    if (!painted)
        state.SkipWithError("the page was not painted");
}

// From the reply's rows to the month grid painted, alternating two sets of profits so that every
// application changes the texts and tints of the month shown.
void BM_CalendarApply1250(benchmark::State &state)
{
    PaintCounter counter;
    ProfitStatisticsWidget page;
    show_page(page, page.tab_widget, page.profit_calendar_tab, counter);
    const QList<services::DailyProfit> rows[2] = {daily_rows<services::DailyProfit>(1250, 0.5),
                                                  daily_rows<services::DailyProfit>(1250, -0.5)};
    int turn = 0;
    SplitTimer split(counter);
    for (auto _ : state) {
        split.start();
        page.update_daily_profit(rows[turn]);
        split.filled();
        turn = 1 - turn;
        check_painted(state, process_until_painted(counter));
        split.painted();
    }
    split.report(state);
}
BENCHMARK(BM_CalendarApply1250)->Unit(benchmark::kMillisecond);

// The same fill alone, the page never shown (the former figure).
void BM_CalendarApply1250Unshown(benchmark::State &state)
{
    ProfitStatisticsWidget page;
    const QList<services::DailyProfit> rows = daily_rows<services::DailyProfit>(1250, 0.5);
    for (auto _ : state)
        page.update_daily_profit(rows);
}
BENCHMARK(BM_CalendarApply1250Unshown)->Unit(benchmark::kMillisecond);

// From a click on the month buttons (back one month, then forward again) to the new grid painted
// and the old one deleted.
void BM_CalendarMonthStep(benchmark::State &state)
{
    PaintCounter counter;
    ProfitStatisticsWidget page;
    show_page(page, page.tab_widget, page.profit_calendar_tab, counter);
    bool back = true;
    SplitTimer split(counter);
    for (auto _ : state) {
        split.start();
        (back ? page.prev_month_btn : page.next_month_btn)->click();
        split.filled();
        back = !back;
        check_painted(state, process_until_painted(counter));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        split.painted();
    }
    split.report(state);
}
BENCHMARK(BM_CalendarMonthStep)->Unit(benchmark::kMillisecond);

// The grid rebuilt alone, the page never shown (the former figure).
void BM_CalendarMonthStepUnshown(benchmark::State &state)
{
    ProfitStatisticsWidget page;
    for (auto _ : state) {
        page.current_date = page.current_date.addMonths(-1);
        page.update_calendar();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_CalendarMonthStepUnshown)->Unit(benchmark::kMillisecond);

// From the reply's points to the trend chart painted.
void BM_ProfitTrend1250(benchmark::State &state)
{
    PaintCounter counter;
    ProfitStatisticsWidget page;
    show_page(page, page.tab_widget, page.profit_trend_tab, counter);
    const QList<services::YieldPoint> rows = daily_rows<services::YieldPoint>(1250, 0.05);
    SplitTimer split(counter);
    for (auto _ : state) {
        split.start();
        page.update_profit_trend(rows);
        split.filled();
        check_painted(state, process_until_painted(counter));
        split.painted();
    }
    split.report(state);
}
BENCHMARK(BM_ProfitTrend1250)->Unit(benchmark::kMillisecond);

// From a page of 100 transactions to the list of 10,100 relaid out and painted.
void BM_AppendPageTo10000(benchmark::State &state)
{
    PaintCounter counter;
    TransactionRecordWidget page;
    show_page(page, nullptr, nullptr, counter);
    for (int i = 0; i < 100; ++i)
        page.update_transaction_table(transactions(100, i * 100));
    process_until_painted(counter);
    const QList<services::LedgerTransaction> next = transactions(100, 10000);
    SplitTimer split(counter);
    for (auto _ : state) {
        state.PauseTiming();
        // Back to 10,000 rows, relaid out and painted, before each timed append.
        while (page.transaction_tree->topLevelItemCount() > 10000)
            delete page.transaction_tree->takeTopLevelItem(page.transaction_tree->topLevelItemCount() - 1);
        process_until_painted(counter);
        state.ResumeTiming();
        split.start();
        page.update_transaction_table(next);
        split.filled();
        check_painted(state, process_until_painted(counter));
        split.painted();
    }
    split.report(state);
}
BENCHMARK(BM_AppendPageTo10000)->Unit(benchmark::kMillisecond);

// The rows appended alone, without the relayout and paint (the former figure).
void BM_AppendPageTo10000Unpainted(benchmark::State &state)
{
    TransactionRecordWidget page;
    page.resize(1200, 800);
    page.show();
    for (int i = 0; i < 100; ++i)
        page.update_transaction_table(transactions(100, i * 100));
    const QList<services::LedgerTransaction> next = transactions(100, 10000);
    for (auto _ : state) {
        state.PauseTiming();
        while (page.transaction_tree->topLevelItemCount() > 10000)
            delete page.transaction_tree->takeTopLevelItem(page.transaction_tree->topLevelItemCount() - 1);
        state.ResumeTiming();
        page.update_transaction_table(next);
    }
}
BENCHMARK(BM_AppendPageTo10000Unpainted)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    Clock::settle_time_zone(); // as the program does at start
    return run_widget_benchmarks(argc, argv);
}
