// Net-value and earnings histories: the batch writes, the whole-series and last-date reads, and the
// series by duration.

#include "options/option_config.h"

#include "options/option_sql.h"

#include <QSqlQuery>

namespace {

using K = OptionSql::Kind;

// Zero padding is what makes text order equal date order in the SQL comparisons and sorts below:
// "2024-02-09" sorts before "2024-10-01", while "2024-2-9" would sort after it.
const QString DATE_FORMAT = QStringLiteral("yyyy-MM-dd");

// Dates are stored as "YYYY-MM-DD"; a single-digit month or day is read as well.
QDate parse_date(const QString &text)
{
    // The padded form is tried first and the loose one second; when neither fits, the returned
    // QDate is invalid, which period_for tests for before it counts back.
    QDate date = QDate::fromString(text, DATE_FORMAT);
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("yyyy-M-d"));
    return date;
}

// Table and column names cannot be bound as SQL parameters, so they are spliced into the text and
// must stay fixed literals, as they are in the four callers below. The fund code is bound.
std::optional<QString> last_date(const QString &table, const QString &date_column, const QString &fund_code)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return std::nullopt;
    // Stays empty when the fund has no rows, so a caller sees the same nullopt as after a failed
    // open.
    std::optional<QString> result;
    // The column fills %2 twice, as the value read and as the sort key, so the latest date is the
    // greatest text: for the money table this reads "SELECT value_date FROM
    // money_fund_history_earnings WHERE fund_code = ? ORDER BY value_date DESC LIMIT 1".
    OptionSql::select(QStringLiteral("SELECT %2 FROM %1 WHERE fund_code = ? ORDER BY %2 DESC LIMIT 1")
                          .arg(table, date_column),
                      {fund_code}, [&](const QSqlQuery &q) {
                          // SQLite sorts NULL below any text, so under DESC a NULL arrives here
                          // only when the fund has no row with a date. It must not become an empty
                          // string that looks like a stored date.
                          if (!q.value(0).isNull())
                              result = q.value(0).toString();
                      });
    return result;
}

// The date condition of a duration read: none for "all", else the inclusive first and last dates.
struct Period
{
    // While this is true, first and last stay empty and add_period does not look at them.
    bool whole = true;
    QString first;
    QString last;
};

// The period of `duration` counted back from the anchor's latest stored date; none when the anchor holds
// no date or a date that does not parse.
std::optional<Period> period_for(const std::optional<QString> &latest, const QString &duration)
{
    // This test comes before the one for "all", so a fund without an anchor date gives no period,
    // and therefore an empty series, for every duration.
    if (!latest || latest->isEmpty())
        return std::nullopt;
    const QDate latest_date = parse_date(*latest);
    if (!latest_date.isValid())
        return std::nullopt;
    Period period;
    // Has to be settled here: duration_first_date answers "all" with nullopt, which the code below
    // would take as having no period.
    if (duration == QLatin1String("all"))
        return period;
    // The two inputs that give no date, an invalid latest date and "all", were dealt with above;
    // the check keeps the dereference below valid if more such cases are added.
    const auto first = OptionConfig::duration_first_date(latest_date, duration);
    if (!first)
        return std::nullopt;
    // With a latest date of "2024-03-31" and "one_month_ago", first becomes "2024-02-29", because
    // February has no 31st, and last stays "2024-03-31".
    period.whole = false;
    period.first = first->toString(DATE_FORMAT);
    // The stored text is kept instead of being written anew, because SQL compares text. A latest
    // date stored as "2024-3-5" is greater than "2024-03-05", so a padded upper bound would shut
    // out the very row it came from.
    period.last = *latest;
    return period;
}

// Appends the period's date condition on `date_column` and its values.
void add_period(const Period &period, const QString &date_column, QString *sql, QVariantList *values)
{
    // Otherwise two placeholders go to the end of the SQL and two values to the end of the list,
    // so both must already end with the fund code for the positions to match: code, first, last.
    if (period.whole)
        return;
    *sql += QStringLiteral(" AND %1 >= ? AND %1 <= ?").arg(date_column);
    *values << period.first << period.last;
}

// Fits only statements that name the unit table u and the cumulative table c. It backs inner
// joins, so a date held by just one of the two tables yields no row.
const QString OPEN_JOIN_ON =
    QStringLiteral("c.fund_code = u.fund_code AND c.net_value_date = u.net_value_date");

// A series read by duration: `sql` ("SELECT ... WHERE <code> = ?") limited to the period counted back
// from the latest date `anchor` gives, ordered by `order`; `record` makes each row a record. The anchor
// is read under the same lock as the series.
template <class Record>
QList<Record> select_by_duration(std::optional<QString> (*anchor)(const QString &), const QString &fund_code,
                                 const QString &duration, QString sql, const QString &date_column,
                                 const QString &order, Record (*record)(const QSqlQuery &))
{
    // The anchor goes through last_date, which takes this lock again on the same thread, so the
    // lock has to allow nested locking.
    const auto guard = OptionSql::lock();
    QList<Record> result;
    // The date is read before the series so that both bounds can be bound as values of a single
    // statement.
    const auto period = period_for(anchor(fund_code), duration);
    // An empty list therefore stands for a missing or unreadable anchor date and for a database
    // that did not open, as well as for a period without rows.
    if (!period || !OptionSql::open())
        return result;
    // The fund code answers the one placeholder the passed SQL must already have; add_period
    // appends its own values behind it.
    QVariantList values{fund_code};
    add_period(*period, date_column, &sql, &values);
    // The passed SQL must end inside its WHERE clause and carry no ORDER BY, since the date
    // condition and then the order are attached to its end: "... WHERE fund_code = ? AND
    // net_value_date >= ? AND net_value_date <= ? ORDER BY net_value_date ASC".
    sql += QStringLiteral(" ORDER BY ") + order;
    // `record` is a plain function pointer, so the lambdas passed by the callers cannot capture
    // anything and have to work from the row alone.
    OptionSql::select(sql, values, [&](const QSqlQuery &q) { result.append(record(q)); });
    return result;
}

} // namespace

// ---- batch writes ----

bool OptionConfig::batch_insert_open_fund_history_net_value(const DataList &data_list)
{
    // The kinds stand in the order of the columns, one per placeholder, so a new column needs a
    // change in all three places. OR IGNORE skips a row that breaks a uniqueness constraint and
    // leaves the stored one unchanged, so corrected values do not replace old ones this way.
    return OptionSql::run_batch(QStringLiteral("INSERT OR IGNORE INTO open_fund_history_net_value "
                                               "(fund_code, net_value_date, net_value, daily_growth_rate) "
                                               "VALUES (?, ?, ?, ?)"),
                                data_list, {K::Text, K::Text, K::Float, K::OptionalFloat});
}

bool OptionConfig::batch_insert_open_fund_history_cumulative_net_value(const DataList &data_list)
{
    // The cumulative value also goes into a column called net_value, which is why the joined reads
    // below rename c.net_value to cumulative_net_value.
    return OptionSql::run_batch(QStringLiteral("INSERT OR IGNORE INTO open_fund_history_cumulative_net_value "
                                               "(fund_code, net_value_date, net_value, daily_growth_rate) "
                                               "VALUES (?, ?, ?, ?)"),
                                data_list, {K::Text, K::Text, K::Float, K::OptionalFloat});
}

// The statuses are stored as given: a status the service did not send stays NULL.
bool OptionConfig::batch_insert_exchange_fund_history_net_value(const DataList &data_list)
{
    // Both values of a day share one row here, so reading them back takes no join, unlike the open
    // fund tables. K::Raw in the last two places belongs to the statuses.
    return OptionSql::run_batch(
        QStringLiteral("INSERT OR IGNORE INTO exchange_fund_history_net_value "
                       "(fund_code, net_value_date, unit_net_value, cumulative_net_value, daily_growth_rate, "
                       "purchase_status, redeem_status) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        data_list, {K::Text, K::Text, K::Float, K::Float, K::OptionalFloat, K::Raw, K::Raw});
}

bool OptionConfig::batch_insert_money_fund_history_earnings(const DataList &data_list)
{
    // Each column is passed as K::Text, the two figures included, while the net value tables use
    // K::Float for theirs.
    return OptionSql::run_batch(
        QStringLiteral("INSERT OR IGNORE INTO money_fund_history_earnings "
                       "(fund_code, value_date, earnings_per_ten_thousand_units, seven_day_annualized_yield, "
                       "purchase_status, redeem_status) VALUES (?, ?, ?, ?, ?, ?)"),
        data_list, {K::Text, K::Text, K::Text, K::Text, K::Text, K::Text});
}

// ---- whole series ----

QList<FundHistoryNetValue> OptionConfig::query_open_fund_history_net_value(const QString &fund_code)
{
    // Taken before open and held until the list is built, so the connection stays under the lock
    // while rows are being read.
    const auto guard = OptionSql::lock();
    QList<FundHistoryNetValue> result;
    // The caller gets the same empty list as for a fund without history.
    if (!OptionSql::open())
        return result;
    // A date must be in both tables to appear, so the list can be shorter than either series, and
    // it is empty while the cumulative table has no rows for the fund.
    OptionSql::select(QStringLiteral("SELECT u.id, u.fund_code, u.net_value_date, u.net_value, "
                                     "c.net_value AS cumulative_net_value, u.daily_growth_rate "
                                     "FROM open_fund_history_net_value u "
                                     "JOIN open_fund_history_cumulative_net_value c ON ") +
                          OPEN_JOIN_ON +
                          QStringLiteral(" WHERE u.fund_code = ? ORDER BY u.net_value_date ASC"),
                      {fund_code}, [&](const QSqlQuery &q) {
                          // Values are taken by position, not by name, so the SELECT order must
                          // stay in step with the constructor's arguments.
                          result.append(FundHistoryNetValue(q.value(0), q.value(1), q.value(2), q.value(3),
                                                            q.value(4), q.value(5)));
                      });
    return result;
}

QList<FundHistoryNetValue>
OptionConfig::query_open_fund_history_cumulative_net_value(const QString &fund_code)
{
    const auto guard = OptionSql::lock();
    QList<FundHistoryNetValue> result;
    if (!OptionSql::open())
        return result;
    // Differs from the read above in taking the id from the cumulative row. The growth rate still
    // comes from the unit table, although the cumulative table has a column of that name too.
    OptionSql::select(QStringLiteral("SELECT c.id, c.fund_code, c.net_value_date, u.net_value, "
                                     "c.net_value AS cumulative_net_value, u.daily_growth_rate "
                                     "FROM open_fund_history_cumulative_net_value c "
                                     "JOIN open_fund_history_net_value u ON ") +
                          OPEN_JOIN_ON +
                          QStringLiteral(" WHERE c.fund_code = ? ORDER BY c.net_value_date ASC"),
                      {fund_code}, [&](const QSqlQuery &q) {
                          result.append(FundHistoryNetValue(q.value(0), q.value(1), q.value(2), q.value(3),
                                                            q.value(4), q.value(5)));
                      });
    return result;
}

QList<ExchangeFundHistoryNetValue>
OptionConfig::query_exchange_fund_history_net_value(const QString &fund_code)
{
    const auto guard = OptionSql::lock();
    QList<ExchangeFundHistoryNetValue> result;
    if (!OptionSql::open())
        return result;
    // The id settles the order of rows that share a date, so repeated reads give the same
    // sequence.
    OptionSql::select(
        QStringLiteral("SELECT id, fund_code, net_value_date, unit_net_value, cumulative_net_value, "
                       "daily_growth_rate, purchase_status, redeem_status "
                       "FROM exchange_fund_history_net_value WHERE fund_code = ? "
                       "ORDER BY net_value_date ASC, id ASC"),
        {fund_code}, [&](const QSqlQuery &q) {
            result.append(ExchangeFundHistoryNetValue(q.value(0), q.value(1), q.value(2), q.value(3),
                                                      q.value(4), q.value(5), q.value(6), q.value(7)));
        });
    return result;
}

QList<MoneyFundHistoryEarnings>
OptionConfig::query_money_fund_history_earnings_value(const QString &fund_code)
{
    const auto guard = OptionSql::lock();
    QList<MoneyFundHistoryEarnings> result;
    if (!OptionSql::open())
        return result;
    // The date column is value_date in this table, and it serves for the sort here as well as for
    // the last date and duration reads.
    OptionSql::select(QStringLiteral("SELECT id, fund_code, value_date, earnings_per_ten_thousand_units, "
                                     "seven_day_annualized_yield, purchase_status, redeem_status "
                                     "FROM money_fund_history_earnings WHERE fund_code = ? "
                                     "ORDER BY value_date ASC, id ASC"),
                      {fund_code}, [&](const QSqlQuery &q) {
                          result.append(MoneyFundHistoryEarnings(q.value(0), q.value(1), q.value(2),
                                                                 q.value(3), q.value(4), q.value(5),
                                                                 q.value(6)));
                      });
    return result;
}

// ---- last dates ----

std::optional<QString> OptionConfig::query_open_fund_history_net_value_last_date(const QString &fund_code)
{
    // This date anchors all four open fund reads by duration. They pass the method as a plain
    // function pointer, so it must stay static and keep its signature.
    return last_date(QStringLiteral("open_fund_history_net_value"), QStringLiteral("net_value_date"),
                     fund_code);
}

std::optional<QString>
OptionConfig::query_open_fund_history_cumulative_net_value_last_date(const QString &fund_code)
{
    // Describes the cumulative table alone and can differ from the unit table's date; the duration
    // reads below do not use it.
    return last_date(QStringLiteral("open_fund_history_cumulative_net_value"),
                     QStringLiteral("net_value_date"), fund_code);
}

std::optional<QString> OptionConfig::query_exchange_fund_history_net_value_last_date(const QString &fund_code)
{
    return last_date(QStringLiteral("exchange_fund_history_net_value"), QStringLiteral("net_value_date"),
                     fund_code);
}

std::optional<QString> OptionConfig::query_money_fund_history_earnings_last_date(const QString &fund_code)
{
    return last_date(QStringLiteral("money_fund_history_earnings"), QStringLiteral("value_date"), fund_code);
}

// ---- series by duration ----

std::optional<QDate> OptionConfig::duration_first_date(const QDate &latest, const QString &duration)
{
    // No date means either "no lower limit" or "no valid input", so a caller that must tell them
    // apart has to test first, as period_for does. Unknown keys are not rejected: with a latest
    // date of 2024-05-17, a misspelt key gives 2024-01-01 just as "this_year" does.
    if (!latest.isValid() || duration == QLatin1String("all"))
        return std::nullopt;
    // QDate moves to the last day of the target month when the day does not exist there.
    if (duration == QLatin1String("one_month_ago"))
        return latest.addMonths(-1);
    if (duration == QLatin1String("three_month_ago"))
        return latest.addMonths(-3);
    if (duration == QLatin1String("six_month_ago"))
        return latest.addMonths(-6);
    // A leap day moves back to the end of February: 2024-02-29 gives 2023-02-28.
    if (duration == QLatin1String("one_year_ago"))
        return latest.addYears(-1);
    if (duration == QLatin1String("three_year_ago"))
        return latest.addYears(-3);
    if (duration == QLatin1String("five_year_ago"))
        return latest.addYears(-5);
    // "this_year" and any other key: the year so far.
    return QDate(latest.year(), 1, 1);
}

QList<FundHistoryNetValue>
OptionConfig::query_open_fund_history_unit_net_value_by_duration(const QString &fund_code,
                                                                 const QString &duration)
{
    return select_by_duration<FundHistoryNetValue>(
        &OptionConfig::query_open_fund_history_net_value_last_date, fund_code, duration,
        QStringLiteral("SELECT id, fund_code, net_value_date, net_value, daily_growth_rate "
                       "FROM open_fund_history_net_value WHERE fund_code = ?"),
        QStringLiteral("net_value_date"), QStringLiteral("net_value_date ASC"), [](const QSqlQuery &q) {
            // The 0.0 fills the cumulative place, which this statement does not read; it is not a
            // stored value. The growth rate is therefore column 4 here, not 5 as in the joined
            // reads.
            return FundHistoryNetValue(q.value(0), q.value(1), q.value(2), q.value(3), 0.0, q.value(4));
        });
}

// Because the anchor is the unit table, a fund with cumulative rows but no unit rows gives an
// empty list, and a bounded period leaves out cumulative rows later than the last unit date.
QList<FundHistoryNetValue>
OptionConfig::query_open_fund_history_cumulative_net_value_by_duration(const QString &fund_code,
                                                                       const QString &duration)
{
    // The period follows the unit series, also for the cumulative one.
    return select_by_duration<FundHistoryNetValue>(
        &OptionConfig::query_open_fund_history_net_value_last_date, fund_code, duration,
        QStringLiteral("SELECT id, fund_code, net_value_date, net_value, daily_growth_rate "
                       "FROM open_fund_history_cumulative_net_value WHERE fund_code = ?"),
        QStringLiteral("net_value_date"), QStringLiteral("net_value_date ASC"), [](const QSqlQuery &q) {
            // Mirror of the unit read: the 0.0 stands in the unit place and the table's net_value
            // goes to the cumulative one.
            return FundHistoryNetValue(q.value(0), q.value(1), q.value(2), 0.0, q.value(3), q.value(4));
        });
}

QList<FundHistoryNetValue>
OptionConfig::query_open_fund_history_net_value_by_duration(const QString &fund_code, const QString &duration)
{
    // Both joined tables have a net_value_date, so the date column is passed with its alias;
    // without "u." the condition and the order would be ambiguous to SQLite.
    return select_by_duration<FundHistoryNetValue>(
        &OptionConfig::query_open_fund_history_net_value_last_date, fund_code, duration,
        QStringLiteral(
            "SELECT u.id, u.fund_code, u.net_value_date, u.net_value, "
            "c.net_value AS cumulative_net_value, u.daily_growth_rate "
            "FROM open_fund_history_net_value u JOIN open_fund_history_cumulative_net_value c ON ") +
            OPEN_JOIN_ON + QStringLiteral(" WHERE u.fund_code = ?"),
        QStringLiteral("u.net_value_date"), QStringLiteral("u.net_value_date ASC"), [](const QSqlQuery &q) {
            return FundHistoryNetValue(q.value(0), q.value(1), q.value(2), q.value(3), q.value(4),
                                       q.value(5));
        });
}

QList<FundHistoryNetValue>
OptionConfig::query_open_fund_history_all_net_value_by_duration(const QString &fund_code,
                                                                const QString &duration)
{
    return select_by_duration<FundHistoryNetValue>(
        &OptionConfig::query_open_fund_history_net_value_last_date, fund_code, duration,
        QStringLiteral(
            "SELECT u.fund_code, u.net_value_date, u.net_value, "
            "c.net_value AS cumulative_net_value, u.daily_growth_rate "
            "FROM open_fund_history_net_value u JOIN open_fund_history_cumulative_net_value c ON ") +
            OPEN_JOIN_ON + QStringLiteral(" WHERE u.fund_code = ?"),
        QStringLiteral("u.net_value_date"), QStringLiteral("u.net_value_date ASC"), [](const QSqlQuery &q) {
            // No id is selected, so each column sits one place earlier than in the read above, and
            // 0 takes the id's place. Such a record cannot be traced back to its row by id.
            return FundHistoryNetValue(0, q.value(0), q.value(1), q.value(2), q.value(3), q.value(4));
        });
}

QList<ExchangeFundHistoryNetValue>
OptionConfig::query_exchange_fund_history_all_net_value_by_duration(const QString &fund_code,
                                                                    const QString &duration)
{
    // Newest date first, the reverse of query_exchange_fund_history_net_value, with the lowest id
    // first within a date. Code that takes the first element as the oldest must not swap one read
    // for the other.
    return select_by_duration<ExchangeFundHistoryNetValue>(
        &OptionConfig::query_exchange_fund_history_net_value_last_date, fund_code, duration,
        QStringLiteral("SELECT id, fund_code, net_value_date, unit_net_value, cumulative_net_value, "
                       "daily_growth_rate, purchase_status, redeem_status "
                       "FROM exchange_fund_history_net_value WHERE fund_code = ?"),
        QStringLiteral("net_value_date"), QStringLiteral("net_value_date DESC, id ASC"),
        [](const QSqlQuery &q) {
            return ExchangeFundHistoryNetValue(q.value(0), q.value(1), q.value(2), q.value(3), q.value(4),
                                               q.value(5), q.value(6), q.value(7));
        });
}

QList<MoneyFundHistoryEarnings>
OptionConfig::query_money_fund_history_earnings_by_duration(const QString &fund_code, const QString &duration)
{
    // Also newest first, while the whole-series read of the same table runs oldest first. The
    // period is bounded on value_date, the column its anchor reads.
    return select_by_duration<MoneyFundHistoryEarnings>(
        &OptionConfig::query_money_fund_history_earnings_last_date, fund_code, duration,
        QStringLiteral("SELECT id, fund_code, value_date, earnings_per_ten_thousand_units, "
                       "seven_day_annualized_yield, purchase_status, redeem_status "
                       "FROM money_fund_history_earnings WHERE fund_code = ?"),
        QStringLiteral("value_date"), QStringLiteral("value_date DESC, id ASC"), [](const QSqlQuery &q) {
            return MoneyFundHistoryEarnings(q.value(0), q.value(1), q.value(2), q.value(3), q.value(4),
                                            q.value(5), q.value(6));
        });
}
