// The local ledger: fund_ledger, ledger_holding, ledger_transaction, ledger_auto_invest.

#include "options/option_config.h"

#include "options/option_sql.h"

#include <QSqlQuery>

namespace {

// Serves as the SELECT list and as the keys of the returned maps, which keeps the two in the same
// order. Each name must be a column of ledger_holding. The ledger_id is not among them, as the
// caller passes it as the filter.
const QStringList HOLDING_KEYS = {
    QStringLiteral("id"),
    QStringLiteral("fund_code"),
    QStringLiteral("fund_abbr"),
    QStringLiteral("fund_type"),
    QStringLiteral("total_shares"),
    QStringLiteral("total_cost"),
    QStringLiteral("avg_cost_price"),
    QStringLiteral("latest_net_value"),
    QStringLiteral("market_value"),
    QStringLiteral("total_profit"),
    QStringLiteral("profit_rate"),
    QStringLiteral("first_buy_date"),
    QStringLiteral("last_trade_date"),
    QStringLiteral("status"),
};

// Plays the same double part for ledger_transaction: a name added here is both selected and
// returned, so the table needs that column first.
const QStringList TRANSACTION_KEYS = {
    QStringLiteral("id"),           QStringLiteral("fund_code"),        QStringLiteral("fund_abbr"),
    QStringLiteral("trade_type"),   QStringLiteral("trade_date"),       QStringLiteral("confirm_date"),
    QStringLiteral("trade_amount"), QStringLiteral("trade_shares"),     QStringLiteral("trade_net_value"),
    QStringLiteral("fee"),          QStringLiteral("target_fund_code"), QStringLiteral("target_fund_abbr"),
    QStringLiteral("remark"),       QStringLiteral("created_date"),
};

// Column list and map keys for ledger_auto_invest, again without ledger_id. It is separate from
// the column list in update_ledger_auto_invest, which holds what may be changed.
const QStringList AUTO_INVEST_KEYS = {
    QStringLiteral("id"),
    QStringLiteral("fund_code"),
    QStringLiteral("fund_abbr"),
    QStringLiteral("invest_amount"),
    QStringLiteral("frequency"),
    QStringLiteral("invest_day"),
    QStringLiteral("start_date"),
    QStringLiteral("end_date"),
    QStringLiteral("status"),
    QStringLiteral("total_invested_count"),
    QStringLiteral("total_invested_amount"),
    QStringLiteral("created_date"),
};

// Runs the four CREATE TABLE statements, which bind no values. The lock covers opening and
// executing together.
bool run_plain(const QString &sql)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return false;
    return OptionSql::exec_plain(sql);
}

// The names in `values` carry their leading colon and must be spelled as in the SQL. Each call
// locks for one statement, so work that needs several statements to succeed together cannot be
// built from it; delete_ledger does its own locking for that reason.
bool run_named(const QString &sql, const QList<OptionSql::NamedValue> &values)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return false;
    return OptionSql::exec_named(sql, values);
}

// Values of `fields` of a record, bound under their own names.
QList<OptionSql::NamedValue> record_values(const QList<std::pair<QString, QVariant>> &fields,
                                           const QStringList &names)
{
    // Follows the order of `names`, not that of the record. A name the record does not have is
    // passed over without an error, and its placeholder is then left without a value, so column
    // lists must match what to_fields gives.
    QList<OptionSql::NamedValue> result;
    for (const QString &name : names) {
        for (const auto &[field, value] : fields) {
            if (field == name) {
                // The colon turns a column name into its placeholder, "fund_code" into
                // ":fund_code", so the SQL run with this list has to name its placeholders after
                // the columns.
                result.append({QLatin1Char(':') + name, value});
                // The first match wins, so a field listed twice is still bound once.
                break;
            }
        }
    }
    return result;
}

QString text_of(const QVariant &value)
{
    // Brings null, invalid and empty text down to one empty string, so that a single isEmpty()
    // tells whether an optional argument was given. A number 0 becomes "0" and counts as given.
    return value.isNull() || !value.isValid() ? QString() : value.toString();
}

} // namespace

// ---- fund_ledger ----

bool OptionConfig::create_table_fund_ledger()
{
    // Two users may use the same ledger name, but one user may not use it twice. IF NOT EXISTS
    // leaves a present table as it is, so a column added here does not reach databases that
    // already have the table. No other table refers to this one by a foreign key, hence the
    // separate deletes in delete_ledger.
    return run_plain(QStringLiteral("CREATE TABLE IF NOT EXISTS fund_ledger ("
                                    "id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                                    "user_id INTEGER NOT NULL, "
                                    "ledger_name TEXT NOT NULL, "
                                    "description TEXT DEFAULT '', "
                                    "created_date TEXT NOT NULL, "
                                    "updated_date TEXT NOT NULL, "
                                    "UNIQUE (user_id, ledger_name))"));
}

bool OptionConfig::insert_ledger(const QVariant &user_id, const QVariant &ledger_name,
                                 const QVariant &description, const QVariant &created_date,
                                 const QVariant &updated_date)
{
    // A plain INSERT, so a name the user already has breaks the UNIQUE rule and the statement
    // fails. The default of description does not apply, because the column is named: a null passed
    // here is stored as NULL, not as ''.
    return run_named(
        QStringLiteral("INSERT INTO fund_ledger (user_id, ledger_name, description, created_date, "
                       "updated_date) VALUES (:user_id, :ledger_name, :description, :created_date, "
                       ":updated_date)"),
        {{QStringLiteral(":user_id"), user_id},
         {QStringLiteral(":ledger_name"), ledger_name},
         {QStringLiteral(":description"), description},
         {QStringLiteral(":created_date"), created_date},
         {QStringLiteral(":updated_date"), updated_date}});
}

bool OptionConfig::update_ledger(const QVariant &ledger_id, const QVariant &ledger_name,
                                 const QVariant &description, const QVariant &updated_date)
{
    // Renaming a ledger to another name of the same user fails on the UNIQUE rule as well. The
    // owner and created_date are left alone, and both name and description are overwritten, so a
    // caller changing one must pass the other's current value.
    return run_named(
        QStringLiteral("UPDATE fund_ledger SET ledger_name = :ledger_name, description = :description, "
                       "updated_date = :updated_date WHERE id = :id"),
        {{QStringLiteral(":ledger_name"), ledger_name},
         {QStringLiteral(":description"), description},
         {QStringLiteral(":updated_date"), updated_date},
         {QStringLiteral(":id"), ledger_id}});
}

bool OptionConfig::delete_ledger(const QVariant &ledger_id)
{
    // Held over the whole transaction, so that no other user of the lock can slip a statement
    // between the deletes and the commit.
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return false;
    // The transaction covers the deletes below only as long as exec_named works on this same
    // connection.
    QSqlDatabase db = OptionSql::connection();
    // Without a transaction the deletes would take effect one by one, so nothing is deleted if it
    // cannot begin. SQLite refuses to begin one inside another, so this method must not be called
    // while one is open on the connection.
    if (!db.transaction()) {
        OptionSql::note_failure(db.lastError());
        return false;
    }
    // The rows of a table that was never created are simply not there.
    OptionSql::exec_named(QStringLiteral("DELETE FROM ledger_holding WHERE ledger_id = :ledger_id"),
                          {{QStringLiteral(":ledger_id"), ledger_id}});
    // A statement that fails because its table is missing does not end an SQLite transaction, so
    // the deletes after it still run inside the same one.
    OptionSql::exec_named(QStringLiteral("DELETE FROM ledger_transaction WHERE ledger_id = :ledger_id"),
                          {{QStringLiteral(":ledger_id"), ledger_id}});
    OptionSql::exec_named(QStringLiteral("DELETE FROM ledger_auto_invest WHERE ledger_id = :ledger_id"),
                          {{QStringLiteral(":ledger_id"), ledger_id}});
    // The outcome hangs on this statement. A DELETE that matches no row is not an SQL error, so an
    // unknown id does not count as a failure in SQL.
    const bool deleted = OptionSql::exec_named(QStringLiteral("DELETE FROM fund_ledger WHERE id = :id"),
                                               {{QStringLiteral(":id"), ledger_id}});
    // The commit is tried only after the ledger row's delete succeeded; otherwise control falls
    // through to the rollback.
    if (deleted && db.commit())
        return true;
    // Reached with `deleted` true only when the commit failed, which is the one case where the
    // connection's last error belongs to this step.
    if (deleted)
        OptionSql::note_failure(db.lastError());
    // Brings back the holdings, transactions and plans removed above, so a ledger that could not
    // be deleted keeps its contents.
    db.rollback();
    return false;
}

QList<QVariantMap> OptionConfig::query_ledger_list(const QVariant &user_id)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return {};
    // The keys repeat the selected columns in the same order, and the two lists must be changed
    // together. Newest ledgers come first by the text of created_date, so callers have to store it
    // in a form that sorts by time, such as "2024-02-09".
    return OptionSql::select_maps(
        QStringLiteral("SELECT id, ledger_name, description, created_date, updated_date "
                       "FROM fund_ledger WHERE user_id = ? ORDER BY created_date DESC"),
        {user_id},
        {QStringLiteral("id"), QStringLiteral("ledger_name"), QStringLiteral("description"),
         QStringLiteral("created_date"), QStringLiteral("updated_date")});
}

std::optional<QVariantMap> OptionConfig::query_ledger_by_id(const QVariant &ledger_id)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return std::nullopt;
    // Includes user_id, which the list above leaves out because there it is the filter. The id is
    // the primary key, so at most one row can match.
    return OptionSql::select_first_map(
        QStringLiteral("SELECT id, user_id, ledger_name, description, created_date, "
                       "updated_date FROM fund_ledger WHERE id = ?"),
        {ledger_id},
        {QStringLiteral("id"), QStringLiteral("user_id"), QStringLiteral("ledger_name"),
         QStringLiteral("description"), QStringLiteral("created_date"), QStringLiteral("updated_date")});
}

// ---- ledger_holding ----

bool OptionConfig::create_table_ledger_holding()
{
    // The UNIQUE pair does not include status, so a ledger has one row per fund whatever its
    // state: a fund that was closed and is bought again needs its old row updated, not a second
    // one. The amounts are stored figures that SQLite does not derive from ledger_transaction.
    return run_plain(QStringLiteral("CREATE TABLE IF NOT EXISTS ledger_holding ("
                                    "id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                                    "ledger_id INTEGER NOT NULL, "
                                    "fund_code TEXT NOT NULL, "
                                    "fund_abbr TEXT DEFAULT '', "
                                    "fund_type TEXT DEFAULT '', "
                                    "total_shares REAL DEFAULT 0, "
                                    "total_cost REAL DEFAULT 0, "
                                    "avg_cost_price REAL DEFAULT 0, "
                                    "latest_net_value REAL DEFAULT 0, "
                                    "market_value REAL DEFAULT 0, "
                                    "total_profit REAL DEFAULT 0, "
                                    "profit_rate REAL DEFAULT 0, "
                                    "first_buy_date TEXT DEFAULT '', "
                                    "last_trade_date TEXT DEFAULT '', "
                                    "status TEXT DEFAULT 'holding', "
                                    "UNIQUE (ledger_id, fund_code))"));
}

bool OptionConfig::insert_ledger_holding(const LedgerHolding &holding)
{
    // Drops the first field name. This relies on id coming first in field_names(), so that the
    // insert leaves it out and AUTOINCREMENT assigns it.
    const QStringList columns = LedgerHolding::field_names().mid(1);
    // With OR IGNORE, a second holding of the same fund in the ledger is skipped without an SQL
    // error, and so is a null ledger_id or fund_code. A successful statement is thus no proof that
    // a row was added.
    return run_named(OptionSql::insert_sql(QStringLiteral("INSERT OR IGNORE INTO"),
                                           QStringLiteral("ledger_holding"), columns, true),
                     record_values(holding.to_fields(), columns));
}

bool OptionConfig::update_ledger_holding_shares(const QVariant &holding_id, const QVariant &total_shares,
                                                const QVariant &total_cost, const QVariant &avg_cost_price,
                                                const QVariant &market_value, const QVariant &total_profit,
                                                const QVariant &profit_rate, const QVariant &last_trade_date,
                                                const QVariant &status)
{
    // None of the totals is worked out here: the caller passes figures that already agree with
    // each other. The row's latest_net_value stays as stored, even when market_value changes.
    QList<OptionSql::NamedValue> values = {
        {QStringLiteral(":total_shares"), total_shares},
        {QStringLiteral(":total_cost"), total_cost},
        {QStringLiteral(":avg_cost_price"), avg_cost_price},
        {QStringLiteral(":market_value"), market_value},
        {QStringLiteral(":total_profit"), total_profit},
        {QStringLiteral(":profit_rate"), profit_rate},
        {QStringLiteral(":last_trade_date"), last_trade_date},
        {QStringLiteral(":id"), holding_id},
    };
    QString sql =
        QStringLiteral("UPDATE ledger_holding SET total_shares = :total_shares, total_cost = :total_cost, "
                       "avg_cost_price = :avg_cost_price, market_value = :market_value, "
                       "total_profit = :total_profit, profit_rate = :profit_rate, "
                       "last_trade_date = :last_trade_date");
    // An empty or null status keeps the stored one, so a caller can update amounts without knowing
    // the state.
    if (!text_of(status).isEmpty()) {
        // The placeholder and its value are added together, because a bound name that is missing
        // from the SQL would not match the statement.
        sql += QStringLiteral(", status = :status");
        values.append({QStringLiteral(":status"), status});
    }
    // Comes last because the optional status assignment has to stand before WHERE.
    sql += QStringLiteral(" WHERE id = :id");
    return run_named(sql, values);
}

bool OptionConfig::delete_ledger_holding(const QVariant &holding_id)
{
    // Removes the holding alone. The fund's trades stay in ledger_transaction until
    // delete_ledger_transactions_by_fund is called for them.
    return run_named(QStringLiteral("DELETE FROM ledger_holding WHERE id = :id"),
                     {{QStringLiteral(":id"), holding_id}});
}

QList<QVariantMap> OptionConfig::query_ledger_holdings(const QVariant &ledger_id, const QVariant &status)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return {};
    // The status is required: in SQL "status = NULL" is not true for any row, so a null gives an
    // empty list, not all holdings. The transaction list below treats a missing type the other
    // way.
    return OptionSql::select_maps(
        QStringLiteral("SELECT %1 FROM ledger_holding WHERE ledger_id = ? AND status = ? "
                       "ORDER BY market_value DESC")
            .arg(HOLDING_KEYS.join(QStringLiteral(", "))),
        {ledger_id, status}, HOLDING_KEYS);
}

std::optional<QVariantMap> OptionConfig::query_ledger_holding_by_fund(const QVariant &ledger_id,
                                                                      const QVariant &fund_code)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return std::nullopt;
    // Finds the holding whatever its status, which suits a check before an insert. The UNIQUE pair
    // of the table allows one match at most.
    return OptionSql::select_first_map(
        QStringLiteral("SELECT %1 FROM ledger_holding WHERE ledger_id = ? AND fund_code = ?")
            .arg(HOLDING_KEYS.join(QStringLiteral(", "))),
        {ledger_id, fund_code}, HOLDING_KEYS);
}

// ---- ledger_transaction ----

bool OptionConfig::create_table_ledger_transaction()
{
    // Has no UNIQUE rule besides the id, so two equal trades of one fund on the same day can both
    // be kept.
    return run_plain(QStringLiteral("CREATE TABLE IF NOT EXISTS ledger_transaction ("
                                    "id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                                    "ledger_id INTEGER NOT NULL, "
                                    "fund_code TEXT NOT NULL, "
                                    "fund_abbr TEXT DEFAULT '', "
                                    "trade_type TEXT NOT NULL, "
                                    "trade_date TEXT NOT NULL, "
                                    "confirm_date TEXT DEFAULT '', "
                                    "trade_amount REAL DEFAULT 0, "
                                    "trade_shares REAL DEFAULT 0, "
                                    "trade_net_value REAL DEFAULT 0, "
                                    "fee REAL DEFAULT 0, "
                                    "target_fund_code TEXT DEFAULT '', "
                                    "target_fund_abbr TEXT DEFAULT '', "
                                    "remark TEXT DEFAULT '', "
                                    "created_date TEXT NOT NULL)"));
}

bool OptionConfig::insert_ledger_transaction(const LedgerTransaction &txn)
{
    // As with holdings, the first name is dropped on the understanding that it is id.
    const QStringList columns = LedgerTransaction::field_names().mid(1);
    // No OR IGNORE here: storing the same record twice gives two rows, and a null in a NOT NULL
    // column such as trade_date makes the statement fail instead of being skipped.
    return run_named(OptionSql::insert_sql(QStringLiteral("INSERT INTO"),
                                           QStringLiteral("ledger_transaction"), columns, true),
                     record_values(txn.to_fields(), columns));
}

QList<QVariantMap> OptionConfig::query_ledger_transactions(const QVariant &ledger_id,
                                                           const QVariant &trade_type)
{
    // Used just to decide whether to filter. It touches no shared state, so it can run before the
    // lock is taken.
    const QString type_text = text_of(trade_type);
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return {};
    QString sql = QStringLiteral("SELECT %1 FROM ledger_transaction WHERE ledger_id = ?")
                      .arg(TRANSACTION_KEYS.join(QStringLiteral(", ")));
    QVariantList values{ledger_id};
    // With a type, the text ends in "WHERE ledger_id = ? AND trade_type = ? ORDER BY trade_date
    // DESC" and the values are the ledger and the type, in that order. Without one, trades of
    // every type are returned.
    if (!type_text.isEmpty()) {
        sql += QStringLiteral(" AND trade_type = ?");
        values << trade_type;
    }
    // Appended after the optional filter, since ORDER BY must follow the whole WHERE clause.
    // Trades of the same date have no further order that a caller could count on.
    sql += QStringLiteral(" ORDER BY trade_date DESC");
    return OptionSql::select_maps(sql, values, TRANSACTION_KEYS);
}

bool OptionConfig::delete_ledger_transaction(const QVariant &transaction_id)
{
    // The holding's totals are not recalculated, so a caller that wants them to reflect the
    // removal has to pass new ones to update_ledger_holding_shares.
    return run_named(QStringLiteral("DELETE FROM ledger_transaction WHERE id = :id"),
                     {{QStringLiteral(":id"), transaction_id}});
}

bool OptionConfig::delete_ledger_transactions_by_fund(const QVariant &ledger_id, const QVariant &fund_code)
{
    // Both conditions are needed, as other ledgers may hold trades of the same fund. Rows where
    // the fund appears only as target_fund_code are not matched and stay.
    return run_named(
        QStringLiteral(
            "DELETE FROM ledger_transaction WHERE ledger_id = :ledger_id AND fund_code = :fund_code"),
        {{QStringLiteral(":ledger_id"), ledger_id}, {QStringLiteral(":fund_code"), fund_code}});
}

// ---- ledger_auto_invest ----

bool OptionConfig::create_table_ledger_auto_invest()
{
    // One plan per fund and ledger, whatever its status, so a stopped plan has to be updated or
    // deleted before a new one for that fund can be inserted. The defaults apply only to columns
    // an INSERT does not name.
    return run_plain(QStringLiteral("CREATE TABLE IF NOT EXISTS ledger_auto_invest ("
                                    "id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                                    "ledger_id INTEGER NOT NULL, "
                                    "fund_code TEXT NOT NULL, "
                                    "fund_abbr TEXT DEFAULT '', "
                                    "invest_amount REAL DEFAULT 0, "
                                    "frequency TEXT DEFAULT 'monthly', "
                                    "invest_day INTEGER DEFAULT 1, "
                                    "start_date TEXT NOT NULL, "
                                    "end_date TEXT DEFAULT '', "
                                    "status TEXT DEFAULT 'active', "
                                    "total_invested_count INTEGER DEFAULT 0, "
                                    "total_invested_amount REAL DEFAULT 0, "
                                    "created_date TEXT NOT NULL, "
                                    "UNIQUE (ledger_id, fund_code))"));
}

bool OptionConfig::insert_ledger_auto_invest(const LedgerAutoInvest &invest)
{
    const QStringList columns = LedgerAutoInvest::field_names().mid(1);
    // A plan for a fund that already has one in this ledger is skipped and the stored plan keeps
    // its settings; update_ledger_auto_invest is the way to change it.
    return run_named(OptionSql::insert_sql(QStringLiteral("INSERT OR IGNORE INTO"),
                                           QStringLiteral("ledger_auto_invest"), columns, true),
                     record_values(invest.to_fields(), columns));
}

bool OptionConfig::update_ledger_auto_invest_status(const QVariant &invest_id, const QVariant &status)
{
    // Leaves the schedule and the running totals as they are, so a plan can change state without
    // the caller loading the whole record.
    return run_named(QStringLiteral("UPDATE ledger_auto_invest SET status = :status WHERE id = :id"),
                     {{QStringLiteral(":status"), status}, {QStringLiteral(":id"), invest_id}});
}

bool OptionConfig::update_ledger_auto_invest(const LedgerAutoInvest &invest)
{
    // Leaves out ledger_id, fund_code and created_date: a plan stays with its ledger and fund, so
    // this update cannot run into the UNIQUE pair. The two totals are included and take the
    // record's values, so a record read long before would put old totals back.
    const QStringList columns = {
        QStringLiteral("fund_abbr"),
        QStringLiteral("invest_amount"),
        QStringLiteral("frequency"),
        QStringLiteral("invest_day"),
        QStringLiteral("start_date"),
        QStringLiteral("end_date"),
        QStringLiteral("status"),
        QStringLiteral("total_invested_count"),
        QStringLiteral("total_invested_amount"),
    };
    QStringList assignments;
    // arg() replaces both places of %1 at once, so "status" becomes "status = :status".
    for (const QString &column : columns)
        assignments << QStringLiteral("%1 = :%1").arg(column);
    // Built from the same list as the assignments, so each placeholder in SET gets its value from
    // the field of that name.
    QList<OptionSql::NamedValue> values = record_values(invest.to_fields(), columns);
    // The id is not in the list, as it must not be assigned; it is bound separately for the WHERE
    // clause.
    values.append({QStringLiteral(":id"), invest.id});
    return run_named(QStringLiteral("UPDATE ledger_auto_invest SET %1 WHERE id = :id")
                         .arg(assignments.join(QStringLiteral(", "))),
                     values);
}

bool OptionConfig::delete_ledger_auto_invest(const QVariant &invest_id)
{
    return run_named(QStringLiteral("DELETE FROM ledger_auto_invest WHERE id = :id"),
                     {{QStringLiteral(":id"), invest_id}});
}

QList<QVariantMap> OptionConfig::query_ledger_auto_invest_list(const QVariant &ledger_id)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return {};
    // Returns plans of every status along with the status itself, so a caller that wants just the
    // active ones has to filter the result.
    return OptionSql::select_maps(QStringLiteral("SELECT %1 FROM ledger_auto_invest WHERE ledger_id = ? "
                                                 "ORDER BY created_date DESC")
                                      .arg(AUTO_INVEST_KEYS.join(QStringLiteral(", "))),
                                  {ledger_id}, AUTO_INVEST_KEYS);
}
