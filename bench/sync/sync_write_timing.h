/*
 * Supplies the table definitions and the two timing functions that the write benchmarks share. A
 * caller walks lists() and hands each ListDef, with the JSON rows that belong to it, to
 * worker_write_ms or raw_write_ms. Both empty the table before their clock starts, so repeated
 * rounds begin from the same state and can follow each other in either order. The worker path
 * clears through OptionConfig's connection, which must be open by then, while the raw path opens
 * and closes its own on the given file. Either returns milliseconds, or -1 when the write failed.
 */
#pragma once

// The five lists of a synchronisation with their tables, and the two ways their writes are timed:
// by the list's worker (rows checked and written, from its start to the end of its thread) and by
// the raw SQLite C API (the same values bound straight from the JSON into one prepared statement
// inside one transaction, no check).

#include "options/option_config.h"
#include "services/sync/fund_archive_sync_event.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QString>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace sync_bench {

using json = nlohmann::ordered_json;

// Ties one list to its names in the different layers. The order of `keys` must match the
// placeholders in `sql`, one key for each, since raw_write_ms binds by position alone.
struct ListDef
{
    // Name under which FundDataSync::fund_data hands out the downloaded list.
    const char *key;
    // Tells the worker which kind of list it is given.
    const char *sync_type;
    const char *table;
    // Used by the raw baseline only; the worker is not given it.
    const char *sql;
    // JSON names, which can differ from the column names: in the net value list the third key,
    // last_day_unit_net_value, fills today_net_asset_value.
    std::vector<const char *> keys;
};

inline const std::vector<ListDef> &lists()
{
    // Built on the first call and kept until the program ends, so references to its elements stay
    // valid.
    static const std::vector<ListDef> definitions = {
        {"fund_archive_list",
         FundArchiveSyncWorker::SYNC_ARCHIVE,
         "fund_archive",
         "INSERT INTO fund_archive (fund_code, fund_pinyin, fund_abbr, fund_type, fund_pinyin_full_name) "
         "VALUES (?, ?, ?, ?, ?) ON CONFLICT(fund_code) DO UPDATE SET fund_pinyin = excluded.fund_pinyin, "
         "fund_abbr = excluded.fund_abbr, fund_type = excluded.fund_type, "
         "fund_pinyin_full_name = excluded.fund_pinyin_full_name",
         {"fund_code", "fund_pinyin", "fund_abbr", "fund_type", "fund_pinyin_full_name"}},
        {"open_fund_net_value_list",
         FundArchiveSyncWorker::SYNC_OPEN_FUND_NET_VALUE,
         "fund_net_value",
         "INSERT OR REPLACE INTO fund_net_value (fund_code, fund_abbr, today_net_asset_value, "
         "today_cumulative_net_value, yesterday_net_asset_value, yesterday_cumulative_net_value, "
         "daily_growth_value, daily_growth_rate, subscription_status, redemption_status, service_fee, "
         "today_date, "
         "yesterday_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {"fund_code", "fund_abbr", "last_day_unit_net_value", "last_day_cumulative_net_value",
          "last_day_before_unit_net_value", "last_day_before_cumulative_net_value", "daily_growth_value",
          "daily_growth_rate", "purchase_status", "redeem_status", "service_fee", "last_day_date",
          "last_day_before_date"}},
        {"money_fund_real_time_earnings_list",
         FundArchiveSyncWorker::SYNC_MONEY_FUND_REAL_TIME_EARNINGS,
         "money_fund_real_time_earnings",
         "INSERT OR REPLACE INTO money_fund_real_time_earnings (fund_code, fund_abbr, "
         "last_day_earnings_per_ten_thousand_units, last_day_seven_day_annualized_yield, "
         "last_day_net_asset_value, "
         "last_day_before_earnings_per_ten_thousand_units, last_day_before_seven_day_annualized_yield, "
         "last_day_before_net_asset_value, daily_increase, establishment_date, fund_manager, service_fee, "
         "buy_all, "
         "today_date, yesterday_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {"fund_code", "fund_abbr", "last_day_earnings_per_ten_thousand_units",
          "last_day_seven_day_annualized_yield", "last_day_net_asset_value",
          "last_day_before_earnings_per_ten_thousand_units", "last_day_before_seven_day_annualized_yield",
          "last_day_before_net_asset_value", "daily_growth_rate", "establishment_date", "fund_manager",
          "service_fee", "buy_all", "last_day_date", "last_day_before_date"}},
        {"exchange_traded_fund_net_value_list",
         FundArchiveSyncWorker::SYNC_EXCHANGE_TRADED_FUND_NET_VALUE,
         "exchange_traded_fund_net_value",
         "INSERT OR REPLACE INTO exchange_traded_fund_net_value (fund_code, fund_abbr, fund_type, "
         "last_day_net_value, "
         "last_day_cumulative_net_value, last_day_before_net_value, last_day_before_cumulative_net_value, "
         "increase_value, increase_rate, market_price, discount_rate, today_date, yesterday_date) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {"fund_code", "fund_abbr", "fund_type", "last_day_unit_net_value", "last_day_cumulative_net_value",
          "last_day_before_unit_net_value", "last_day_before_cumulative_net_value", "daily_growth_value",
          "daily_growth_rate", "market_price", "discount_rate", "last_day_date", "last_day_before_date"}},
        {"fund_rating_list",
         FundArchiveSyncWorker::SYNC_FUND_RATING_ALL,
         "fund_rating_all",
         "INSERT OR REPLACE INTO fund_rating_all (fund_code, fund_abbr, fund_manager, fund_company, "
         "five_star_rating, "
         "shanghai_securities, zhaoshang_securities, jianjinxing_securities, chenxing_securities, "
         "service_fee, "
         "fund_type, create_time, update_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {"fund_code", "fund_abbr", "fund_manager", "fund_company", "five_star_rating", "shanghai_securities",
          "zhaoshang_securities", "jianjinxing_securities", "chenxing_securities", "service_fee", "fund_type",
          "create_time", "update_time"}},
    };
    return definitions;
}

// The name is pasted into the statement because SQL cannot bind a table name as a parameter; pass
// only names from lists().
inline bool clear_table(const char *table)
{
    QSqlQuery query(OptionConfig::get_db());
    return query.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
}

// The raw baseline: the list's values bound straight from the JSON (texts as text, numbers as
// numbers, null as the empty text) into one prepared statement inside one transaction.
inline double raw_write_ms(const QString &db_path, const ListDef &list_def, const json &list)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(db_path.toUtf8().constData(), &db) != SQLITE_OK)
        return -1;
    // Runs before the timer starts and outside the transaction below, so emptying the table is not
    // counted.
    sqlite3_exec(db, (std::string("DELETE FROM ") + list_def.table).c_str(), nullptr, nullptr, nullptr);
    QElapsedTimer timer;
    timer.start();
    // Without an explicit transaction SQLite would commit after each INSERT, and the commits would
    // dominate the time.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, list_def.sql, -1, &stmt, nullptr);
    // A statement that fails to prepare stays null; the loop then stops at once, the transaction
    // is rolled back and the result is -1.
    bool ok = stmt != nullptr;
    for (const json &element : list) {
        if (!ok)
            break;
        // SQLite numbers its parameters from 1.
        int column = 1;
        for (const char *key : list_def.keys) {
            const auto it = element.find(key);
            if (it == element.end() || it->is_null()) {
                // Bindings survive sqlite3_reset, so an absent value must be bound too, or the row
                // would keep the value of the row before. The literal outlives the statement, so
                // SQLITE_STATIC needs no copy.
                sqlite3_bind_text(stmt, column, "", 0, SQLITE_STATIC);
            } else if (it->is_string()) {
                const std::string &text = it->get_ref<const std::string &>();
                sqlite3_bind_text(stmt, column, text.data(), int(text.size()), SQLITE_TRANSIENT);
            } else if (it->is_number_integer()) {
                // Tested ahead of is_number, which is true for integers as well: 42 is bound as an
                // integer here, 1.25 as a double below.
                sqlite3_bind_int64(stmt, column, it->get<long long>());
            } else if (it->is_number()) {
                sqlite3_bind_double(stmt, column, it->get<double>());
            } else {
                // Other kinds, such as booleans or nested arrays, go in as their JSON text. The
                // string dies at the end of this block, before the step, so SQLite has to take its
                // own copy.
                const std::string text = it->dump();
                sqlite3_bind_text(stmt, column, text.data(), int(text.size()), SQLITE_TRANSIENT);
            }
            ++column;
        }
        // An INSERT returns no rows, so SQLITE_DONE is its success; any other code ends the loop
        // before the next element.
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        // Makes the statement ready for the next row without preparing it again.
        sqlite3_reset(stmt);
    }
    // Has to come before sqlite3_close, which refuses a connection with live statements;
    // finalizing a null statement does nothing.
    sqlite3_finalize(stmt);
    // Inside the timed span, since the commit is part of the cost of writing.
    sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ok ? ms : -1;
}

// One list written by its worker, from start to the end of its thread.
inline double worker_write_ms(const ListDef &list_def, const FundArchiveSyncWorker::FundList &list)
{
    clear_table(list_def.table);
    FundArchiveSyncWorker worker(QString::fromLatin1(list_def.sync_type), list);
    bool failed = false;
    // Connected without a receiver object, so the handler runs directly in the thread that emits.
    // `failed` is read only after wait() has returned, when the worker can no longer write it.
    QObject::connect(worker.signals_.get(), &WorkerSignals::error, [&](const QString &) { failed = true; });
    QElapsedTimer timer;
    timer.start();
    worker.start();
    worker.wait();
    const double ms = timer.nsecsElapsed() / 1e6;
    // Lets events that were queued for this thread during the wait run now, after the time has
    // been taken.
    QCoreApplication::processEvents();
    return failed ? -1 : ms;
}

} // namespace sync_bench
