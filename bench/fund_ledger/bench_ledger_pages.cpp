// The ledger pages at size (targets: 300 holdings with their row buttons painted <= 100 ms, the
// category view of 300 holdings <= 50 ms, the all-funds tree of 20 ledgers x 100 holdings
// <= 50 ms, one keystroke of its filter over those 2,000 rows <= 16 ms). Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bin/bench_ledger_pages
#include "common/clock.h"
#include "fund_ledger/account_summary_widget.h"
#include "fund_ledger/holding_detail_widget.h"
#include "services/ledger_rows.h"
#include "widget_bench_main.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

// Every figure is a remainder of n, so each run gets the same rows while the values still vary
// from row to row. Seed 12 with i = 3 gives n = 12003: code "012003", type index 3, market value
// 1000 + 279 and total profit 3 - 100.5 = -97.5. Total profit is never zero, as its fraction is
// always one half, while yesterday's profit runs from -3 to 3 and does reach zero.
json make_holdings(int count, int seed)
{
    static const char *types[] = {"混合型-偏股", "股票型", "债券型-长债", "指数型-股票", "货币型-普通货币"};
    json list = json::array();
    for (int i = 0; i < count; ++i) {
        // Seeds lie 1,000 apart, so codes and ids stay distinct between ledgers as long as count
        // is at most 1,000.
        const int n = seed * 1000 + i;
        char code[16];
        std::snprintf(code, sizeof code, "%06d", n);
        // The JSON value keeps its own copy of the code, so the local buffer can be reused for the
        // next row.
        list.push_back(json{{"id", n + 1},
                            {"fund_code", code},
                            {"fund_abbr", "示例基金" + std::to_string(n)},
                            {"fund_type", types[n % 5]},
                            {"market_value", 1000.0 + n % 977},
                            {"total_cost", 900.0 + n % 1013},
                            {"total_shares", 800.5 + n % 31},
                            {"total_profit", (n % 200) - 100.5},
                            {"profit_rate", (n % 40) - 20.25},
                            {"yesterday_profit", (n % 7) - 3.0},
                            {"yesterday_profit_rate", (n % 9) / 10.0 - 0.4},
                            {"latest_net_value", 1.0 + (n % 3000) / 1000.0},
                            {"last_day_date", "2026-05-25"}});
    }
    return list;
}

// The records the holdings call makes of `list`.
QList<services::LedgerHolding> holding_records(const json &list)
{
    QList<services::LedgerHolding> records;
    for (const json &entry : list)
        records.append(services::read_ledger_holding(entry));
    return records;
}

// From the records to the list of 300 holdings with their row buttons painted on screen.
void BM_holdings_list_300(benchmark::State &state)
{
    PaintCounter counter;
    HoldingDetailWidget page;
    page.resize(1400, 800);
    page.show();
    const json holdings = make_holdings(300, 0);
    // The empty page's first paint is finished here, so it is not charged to the first iteration.
    process_until_painted(counter);
    for (auto _ : state) {
        // Turning the JSON into records is inside the timed part; building the JSON is not.
        page.display_holdings(holding_records(holdings));
        if (!process_until_painted(counter))
            state.SkipWithError("the page was not painted");
        // Outside a running event loop, processEvents leaves deleteLater requests pending.
        // Delivering them here stops released objects piling up over the iterations, and their
        // deletion counts in the time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
// With no fixed iteration count the library may call the function several times while it settles
// on one, building a new page each time; only the loop is timed.
BENCHMARK(BM_holdings_list_300)->Unit(benchmark::kMillisecond);

void BM_holdings_by_type_300(benchmark::State &state)
{
    HoldingDetailWidget page;
    page.resize(1400, 800);
    page.show();
    // The records are set once, before timing, so the loop measures the view alone. With n % 5
    // choosing the type, each of the five types gets 60 holdings.
    page.holding_list = holding_records(make_holdings(300, 0));
    QApplication::processEvents();
    for (auto _ : state) {
        page.display_holdings_by_type();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_holdings_by_type_300)->Unit(benchmark::kMillisecond);

// The records the service call makes of 20 ledgers of make_holdings(100, ledger).
QList<services::LedgerHoldings> make_ledgers()
{
    QList<services::LedgerHoldings> ledgers;
    for (int l = 0; l < 20; ++l) {
        services::LedgerHoldings ledger;
        ledger.ledger_name = QStringLiteral("账本%1").arg(l);
        // The temporary array lives until the loop ends, so the references to its entries stay
        // valid.
        for (const json &h : make_holdings(100, l)) {
            // The lookup is on a const object, which requires the key to exist: a key used below
            // must also be written by make_holdings.
            const auto figure = [&h](const char *key) {
                return services::LedgerFigure{true, h[key].get<double>(), {}};
            };
            services::LedgerHolding row;
            row.fund_code = QString::fromStdString(h["fund_code"].get<std::string>());
            row.fund_abbr = QString::fromStdString(h["fund_abbr"].get<std::string>());
            row.fund_type = QString::fromStdString(h["fund_type"].get<std::string>());
            row.last_day_date = QString::fromStdString(h["last_day_date"].get<std::string>());
            row.market_value = figure("market_value");
            row.total_cost = figure("total_cost");
            row.total_shares = figure("total_shares");
            row.total_profit = figure("total_profit");
            row.profit_rate = figure("profit_rate");
            row.yesterday_profit = figure("yesterday_profit");
            row.yesterday_profit_rate = figure("yesterday_profit_rate");
            row.latest_net_value = figure("latest_net_value");
            ledger.holdings.append(row);
        }
        ledgers.append(ledger);
    }
    return ledgers;
}

void BM_all_funds_2000(benchmark::State &state)
{
    AccountSummaryWidget page;
    page.resize(1400, 800);
    page.show();
    // Built once outside the loop, so only filling the tree and handling the resulting events are
    // timed.
    const QList<services::LedgerHoldings> ledgers = make_ledgers();
    QApplication::processEvents();
    for (auto _ : state) {
        page.update_funds_table(ledgers);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_all_funds_2000)->Unit(benchmark::kMillisecond);

void BM_filter_keystroke_2000(benchmark::State &state)
{
    AccountSummaryWidget page;
    page.resize(1400, 800);
    page.show();
    page.update_funds_table(make_ledgers());
    QApplication::processEvents();
    bool narrow = false;
    // The text differs on every pass, which matters because QLineEdit does not signal a change
    // when set to the text it already holds. The first pass sets "001", found in 139 of the 2,000
    // codes; the next sets "0012", found only in 000012 and 010012.
    for (auto _ : state) {
        // Alternates a narrowing keystroke and its removal, each repainted.
        page.search_edit->setText(narrow ? QStringLiteral("0012") : QStringLiteral("001"));
        narrow = !narrow;
        QApplication::processEvents();
    }
}
BENCHMARK(BM_filter_keystroke_2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Runs before any widget or date is made, so all the benchmarks work under the same time zone
    // rule.
    Clock::settle_time_zone(); // as the program does at start
    return run_widget_benchmarks(argc, argv);
}
