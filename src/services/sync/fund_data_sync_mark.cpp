/*
 * Keeps a one-row mark in a table of the local SQLite database and reports whether it is there.
 * The three public methods take the OptionSql lock before they open the database and hold it until
 * they return, so a look for the table and the statement after it are not split by another holder
 * of the lock. Only set makes the table; clear and state first ask whether it exists.
 */
#include "services/sync/fund_data_sync_mark.h"

#include "options/option_sql.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace {

bool mark_table_exists()
{
    bool exists = false;
    // SQLite rejects a statement on a missing table, so the catalogue is asked first; the handler
    // runs only if a row comes back.
    OptionSql::select(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                      {QStringLiteral("fund_data_sync_mark")},
                      [&exists](const QSqlQuery &) { exists = true; });
    return exists;
}

} // namespace

bool FundDataSyncMark::set(const QDateTime &started)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return false;
    // Databases made before the mark was kept lack the table; it is made here, once.
    if (!OptionSql::exec_plain(QStringLiteral("CREATE TABLE IF NOT EXISTS fund_data_sync_mark ("
                                              "id INTEGER PRIMARY KEY CHECK (id = 1), "
                                              "started_at TEXT NOT NULL)")))
        return false;
    // The CHECK admits no id but 1, so a later run's mark replaces the row instead of adding a
    // second.
    return OptionSql::exec_named(
        QStringLiteral("INSERT OR REPLACE INTO fund_data_sync_mark (id, started_at) VALUES (1, :started_at)"),
        {{QStringLiteral(":started_at"), started.toString(Qt::ISODateWithMs)}});
}

bool FundDataSyncMark::clear()
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return false;
    // Without the table there can be no mark, which counts as cleared.
    if (!mark_table_exists())
        return true;
    return OptionSql::exec_plain(QStringLiteral("DELETE FROM fund_data_sync_mark"));
}

FundDataSyncMark::State FundDataSyncMark::state()
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open() || !mark_table_exists())
        return State::Unknown;
    bool set = false;
    OptionSql::select(QStringLiteral("SELECT 1 FROM fund_data_sync_mark LIMIT 1"), {},
                      [&set](const QSqlQuery &) { set = true; });
    return set ? State::Set : State::Clear;
}
