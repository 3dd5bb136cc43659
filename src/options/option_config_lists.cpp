// Latest values and rankings: fund_net_value, money_fund_real_time_earnings,
// exchange_traded_fund_net_value, open_fund_rank, money_fund_rank, exchange_fund_rank.

#include "options/option_config.h"

#include "options/option_sql.h"
#include "options/sync_batch_writes.h"

#include <QSqlQuery>

namespace {

using K = OptionSql::Kind;

// Stands in for both ratings when query_net_values leaves the rating join out. It is a string, so
// the record's constructor receives text in those two places.
const QString ZERO_RATING = QStringLiteral("0");

// Column order is a contract here: insert_fund_net_value lists its values in this order, batch
// rows must arrive in it, and NET_VALUE_KINDS pairs with it by index. Adding or moving a column
// means changing all of these together. The 13 names also have to match the table's own columns,
// since they go straight into the SQL.
const QStringList NET_VALUE_COLUMNS = {
    QStringLiteral("fund_code"),
    QStringLiteral("fund_abbr"),
    QStringLiteral("today_net_asset_value"),
    QStringLiteral("today_cumulative_net_value"),
    QStringLiteral("yesterday_net_asset_value"),
    QStringLiteral("yesterday_cumulative_net_value"),
    QStringLiteral("daily_growth_value"),
    QStringLiteral("daily_growth_rate"),
    QStringLiteral("subscription_status"),
    QStringLiteral("redemption_status"),
    QStringLiteral("service_fee"),
    QStringLiteral("today_date"),
    QStringLiteral("yesterday_date"),
};

// earnings_kinds addresses positions 2 and 5 of this list by number, so a column inserted before
// either of them shifts the special kinds onto the wrong cells. The read query spells its columns
// out separately and does not follow changes made here.
const QStringList EARNINGS_COLUMNS = {
    QStringLiteral("fund_code"),
    QStringLiteral("fund_abbr"),
    QStringLiteral("last_day_earnings_per_ten_thousand_units"),
    QStringLiteral("last_day_seven_day_annualized_yield"),
    QStringLiteral("last_day_net_asset_value"),
    QStringLiteral("last_day_before_earnings_per_ten_thousand_units"),
    QStringLiteral("last_day_before_seven_day_annualized_yield"),
    QStringLiteral("last_day_before_net_asset_value"),
    QStringLiteral("daily_increase"),
    QStringLiteral("establishment_date"),
    QStringLiteral("fund_manager"),
    QStringLiteral("service_fee"),
    QStringLiteral("buy_all"),
    QStringLiteral("today_date"),
    QStringLiteral("yesterday_date"),
};

// fund_type is stored with the row, yet the list query reads the type from fund_archive instead,
// so the copy written through this list does not reach that query's result.
const QStringList ETF_COLUMNS = {
    QStringLiteral("fund_code"),
    QStringLiteral("fund_abbr"),
    QStringLiteral("fund_type"),
    QStringLiteral("last_day_net_value"),
    QStringLiteral("last_day_cumulative_net_value"),
    QStringLiteral("last_day_before_net_value"),
    QStringLiteral("last_day_before_cumulative_net_value"),
    QStringLiteral("increase_value"),
    QStringLiteral("increase_rate"),
    QStringLiteral("market_price"),
    QStringLiteral("discount_rate"),
    QStringLiteral("today_date"),
    QStringLiteral("yesterday_date"),
};

// The first two entries must stay the code and the short name, because rank_select_columns skips
// them by position and query_rank_list subtracts 2 from the size. Everything from rank_date on is
// both written and read in this order, so a new column also reaches the values handed to
// OpenFundRank::from_values.
const QStringList OPEN_RANK_COLUMNS = {
    QStringLiteral("fund_code"),
    QStringLiteral("fund_abbr"),
    QStringLiteral("rank_date"),
    QStringLiteral("unit_net_value"),
    QStringLiteral("unit_cumulative_net_value"),
    QStringLiteral("daily_growth_rate"),
    QStringLiteral("past_week"),
    QStringLiteral("past_month"),
    QStringLiteral("past_3_month"),
    QStringLiteral("past_6_month"),
    QStringLiteral("past_year"),
    QStringLiteral("past_2_year"),
    QStringLiteral("past_3_year"),
    QStringLiteral("this_year"),
    QStringLiteral("since_establishment"),
    QStringLiteral("custom"),
    QStringLiteral("service_fee"),
};

// Same layout rule as the other ranking lists: code and short name first, then the figures in the
// order MoneyFundRank::from_values takes them. past_year has to remain in the list's table, as the
// shared query sorts on it.
const QStringList MONEY_RANK_COLUMNS = {
    QStringLiteral("fund_code"),
    QStringLiteral("fund_abbr"),
    QStringLiteral("rank_date"),
    QStringLiteral("earnings_per_ten_thousand_units"),
    QStringLiteral("annualized_yield_7_days"),
    QStringLiteral("annualized_yield_14_days"),
    QStringLiteral("annualized_yield_28_days"),
    QStringLiteral("past_month"),
    QStringLiteral("past_3_month"),
    QStringLiteral("past_6_month"),
    QStringLiteral("past_year"),
    QStringLiteral("past_2_year"),
    QStringLiteral("past_3_year"),
    QStringLiteral("past_5_year"),
    QStringLiteral("this_year"),
    QStringLiteral("since_establishment"),
    QStringLiteral("service_fee"),
};

// Unlike the other two ranking lists this one ends in establishment_date and has no service_fee,
// so the lists cannot be swapped for one another even though their middle parts look alike.
const QStringList EXCHANGE_RANK_COLUMNS = {
    QStringLiteral("fund_code"),
    QStringLiteral("fund_abbr"),
    QStringLiteral("rank_date"),
    QStringLiteral("unit_net_value"),
    QStringLiteral("unit_cumulative_net_value"),
    QStringLiteral("past_week"),
    QStringLiteral("past_month"),
    QStringLiteral("past_3_month"),
    QStringLiteral("past_6_month"),
    QStringLiteral("past_year"),
    QStringLiteral("past_2_year"),
    QStringLiteral("past_3_year"),
    QStringLiteral("this_year"),
    QStringLiteral("since_establishment"),
    QStringLiteral("establishment_date"),
};

// Adds one row and leaves an existing one alone: under INSERT OR IGNORE, SQLite skips a row that
// clashes with a unique key and does not treat that as an error. To overwrite stored figures, use
// the batch path, which replaces. Columns and values are paired by position, so both lists need
// the same length and order.
bool insert_or_ignore(const QString &table, const QStringList &columns, const QVariantList &values)
{
    // The lock comes before open() and is held in a named variable, so it lasts until the
    // statement has run and the function returns.
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return false;
    // Values are bound by column name here, and the final true passed to insert_sql goes with
    // that; the batch helpers below pass false and hand over rows by position.
    return OptionSql::exec_named(
        OptionSql::insert_sql(QStringLiteral("INSERT OR IGNORE INTO"), table, columns, true),
        OptionSql::named_values(columns, values));
}

// Writes whole rows, newest wins: INSERT OR REPLACE deletes the row that clashes on a unique key
// and inserts the new one, so within a batch a later duplicate overwrites an earlier one. Each row
// must follow the order of columns, and kinds must hold one entry per column. No lock is taken
// here, unlike in insert_or_ignore; the work goes straight to run_batch.
bool replace_batch(const QString &table, const QStringList &columns, const OptionConfig::DataList &rows,
                   const QList<K> &kinds)
{
    return OptionSql::run_batch(
        OptionSql::insert_sql(QStringLiteral("INSERT OR REPLACE INTO"), table, columns, false), rows, kinds);
}

// Counterpart of replace_batch for callers that supply cells through a callback rather than
// building a DataList. It uses the same SQL text and the same kinds, so both routes store a table
// in the same way.
bool replace_cells(const QString &table, const QStringList &columns, qsizetype row_count,
                   const OptionSql::CellFill &fill, const QList<K> &kinds)
{
    // run_cell_batch takes kinds before fill, the reverse of this helper's own parameter order.
    return OptionSql::run_cell_batch(
        OptionSql::insert_sql(QStringLiteral("INSERT OR REPLACE INTO"), table, columns, false), row_count,
        kinds, fill);
}

// Gives one Text entry per column, for tables whose cells are all written as text. Callers pass
// the size of their column list, so the result keeps in step when a column is added.
QList<K> all_text(qsizetype count)
{
    // Parentheses matter: QList<K>(count, value) makes count copies, while braces would ask for a
    // list of the elements given.
    return QList<K>(count, K::Text);
}

// Empties the table but keeps its structure. The lock is released on return, so it does not cover
// an insert that the caller makes afterwards.
bool delete_all(const QString &table)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return false;
    // An SQL identifier cannot be bound as a parameter, so the table name is placed in the text.
    // The callers in this file pass fixed literals; a name taken from input must not be passed in.
    return OptionSql::exec_plain(QStringLiteral("DELETE FROM %1").arg(table));
}

// "r.col1, r.col2, ..." for the ranking columns after the code and short name.
QString rank_select_columns(const QStringList &columns)
{
    QStringList parts;
    // Starts at 2 because the code and short name come from the archive instead. For
    // OPEN_RANK_COLUMNS this gives 15 of the 17 columns, from r.rank_date to r.service_fee. A list
    // of two or fewer columns gives an empty string, which would leave a dangling comma in the
    // caller's SELECT.
    for (qsizetype i = 2; i < columns.size(); ++i)
        parts << QStringLiteral("r.") + columns.at(i);
    return parts.join(QStringLiteral(", "));
}

// Ranking rows joined with the archive: id and code from the archive's code, the archive's short name
// (and type when `with_type`), then the ranking columns in table order.
template <class Record>
QList<Record> query_rank_list(const QString &table, const QStringList &columns, bool with_type,
                              const QString &fund_type_filter)
{
    // Stays held while the rows are read, since the callback below runs on the open query.
    const auto guard = OptionSql::lock();
    QList<Record> result;
    // A failed open gives the same empty list as a table without rows, so callers cannot tell the
    // two apart.
    if (!OptionSql::open())
        return result;
    // The order of the pieces fixes the value positions used in the callback: code at 0, short
    // name at 1, type at 2 when asked for, and the ranking columns after that.
    QString sql = QStringLiteral("SELECT a.fund_code, a.fund_abbr, ");
    if (with_type)
        sql += QStringLiteral("a.fund_type, ");
    sql += rank_select_columns(columns);
    // arg() is applied to this fragment alone, before it is appended, so the column names already
    // in sql are not scanned for place markers. The inner join drops ranking rows whose code is
    // not in fund_archive, and archive funds that have no ranking.
    sql += QStringLiteral(" FROM fund_archive a JOIN %1 r ON r.fund_code = a.fund_code").arg(table);
    QVariantList values;
    // An empty filter leaves the WHERE out altogether rather than matching on "%%", which would
    // lose funds whose type is NULL. Otherwise the text may occur anywhere in the type, and a % or
    // _ inside it acts as a wildcard.
    if (!fund_type_filter.isEmpty()) {
        sql += QStringLiteral(" WHERE a.fund_type LIKE ?");
        values << QStringLiteral("%") + fund_type_filter + QStringLiteral("%");
    }
    // Goes last, after any WHERE. Each ranking table read through this template therefore needs a
    // past_year column.
    sql += QLatin1Char(' ') + OptionSql::rank_order(QStringLiteral("r.past_year"));
    OptionSql::select(sql, values, [&](const QSqlQuery &q) {
        // Number of columns selected: the list without its first two, plus code and short name,
        // plus the type if present. For open_fund_rank that is 17 - 2 + 3 = 18; for
        // money_fund_rank, without type, 17 - 2 + 2 = 17. It must match the SELECT built above.
        const int column_count = int(columns.size()) - 2 + (with_type ? 3 : 2);
        QVariantList fields;
        fields.reserve(column_count + 1);
        // The code goes in twice: once here as the record's id and again as the first pass of the
        // loop. An open_fund_rank row thus hands 19 values to from_values, one more than the query
        // returns.
        fields << q.value(0);
        for (int i = 0; i < column_count; ++i)
            fields << q.value(i);
        // A row that from_values does not turn into a record is left out without a message, so the
        // list can be shorter than the query result.
        if (auto record = Record::from_values(fields))
            result.append(*record);
    });
    return result;
}

// Open-end net values joined with the archive (and the ratings unless `with_rating` is false).
QList<FundNetValue> query_net_values(bool with_rating, const QString &where, const QVariantList &values)
{
    // Held until the return, so the open check, the query and the reading of its rows happen under
    // one lock.
    const auto guard = OptionSql::lock();
    QList<FundNetValue> result;
    if (!OptionSql::open())
        return result;
    // These 14 columns take positions 0 to 13 whether or not ratings are wanted. Add new ones with
    // care: the ratings are read at 14 and 15, right behind them.
    QString sql = QStringLiteral(
        "SELECT a.fund_code, a.fund_abbr, a.fund_type, n.today_net_asset_value, "
        "n.today_cumulative_net_value, "
        "n.yesterday_net_asset_value, n.yesterday_cumulative_net_value, n.daily_growth_value, "
        "n.daily_growth_rate, n.subscription_status, n.redemption_status, n.service_fee, n.today_date, "
        "n.yesterday_date");
    // Appended at the end so that the positions of the other columns stay the same in both forms
    // of the query.
    if (with_rating)
        sql += QStringLiteral(", rt.chenxing_securities, rt.zhaoshang_securities");
    sql += QStringLiteral(" FROM fund_archive a JOIN fund_net_value n ON n.fund_code = a.fund_code");
    // An inner join, so with ratings on, a fund that has no row in fund_rating_all is missing from
    // the result. The form without ratings still finds it.
    if (with_rating)
        sql += QStringLiteral(" JOIN fund_rating_all rt ON rt.fund_code = a.fund_code");
    // The condition is pasted in as SQL, so it must be fixed text with a ? for each entry in
    // values. An empty one adds just a space.
    sql += QLatin1Char(' ') + where;
    // Sorting is tied to the rating flag: without ratings the rows come back in no promised order,
    // which does not matter for the lookup by one code.
    if (with_rating)
        sql += QLatin1Char(' ') + OptionSql::rank_order(QStringLiteral("n.daily_growth_rate"));
    OptionSql::select(sql, values, [&](const QSqlQuery &q) {
        // The index is read only when the join is there; without it the query has no column 14 or
        // 15. A fund fetched this way shows "0" for both ratings even if fund_rating_all holds
        // some for it.
        const QVariant rating_cx = with_rating ? q.value(14) : QVariant(ZERO_RATING);
        const QVariant rating_zs = with_rating ? q.value(15) : QVariant(ZERO_RATING);
        // Argument order differs from column order. The code is passed twice, as id and as code,
        // and the ratings from 14 and 15 go between the growth rate (8) and the subscription
        // status (9). All arguments are QVariant, so the compiler would not notice a swap.
        result.append(FundNetValue(q.value(0), q.value(0), q.value(1), q.value(2), q.value(3), q.value(4),
                                   q.value(5), q.value(6), q.value(7), q.value(8), rating_cx, rating_zs,
                                   q.value(9), q.value(10), q.value(11), q.value(12), q.value(13)));
    });
    return result;
}

} // namespace

// ---- fund_net_value ----

bool OptionConfig::insert_fund_net_value(
    const QVariant &fund_code, const QVariant &fund_abbr, const QVariant &today_net_asset_value,
    const QVariant &today_cumulative_net_value, const QVariant &yesterday_net_asset_value,
    const QVariant &yesterday_cumulative_net_value, const QVariant &daily_growth_value,
    const QVariant &daily_growth_rate, const QVariant &subscription_status, const QVariant &redemption_status,
    const QVariant &service_fee, const QVariant &today_date, const QVariant &yesterday_date)
{
    // The values repeat the order of NET_VALUE_COLUMNS, 13 against 13. As all of them are
    // QVariant, a swapped pair compiles and ends up in the wrong columns.
    return insert_or_ignore(QStringLiteral("fund_net_value"), NET_VALUE_COLUMNS,
                            {fund_code, fund_abbr, today_net_asset_value, today_cumulative_net_value,
                             yesterday_net_asset_value, yesterday_cumulative_net_value, daily_growth_value,
                             daily_growth_rate, subscription_status, redemption_status, service_fee,
                             today_date, yesterday_date});
}

namespace {

// The six figures keep the type the service gave them; the rest is text.
const QList<K> NET_VALUE_KINDS = {K::Text, K::Text, K::Raw,  K::Raw,  K::Raw,  K::Raw, K::Raw,
                                  K::Raw,  K::Text, K::Text, K::Text, K::Text, K::Text};

} // namespace

// Overwrites stored rows of the same key, whereas insert_fund_net_value keeps them. Each row needs
// its 13 cells in the order of NET_VALUE_COLUMNS.
bool OptionConfig::batch_insert_fund_net_value(const DataList &data_list)
{
    return replace_batch(QStringLiteral("fund_net_value"), NET_VALUE_COLUMNS, data_list, NET_VALUE_KINDS);
}

// Shares columns and kinds with batch_insert_fund_net_value, so a change to either list applies to
// both ways of writing.
bool SyncBatchWrites::fund_net_value(qsizetype row_count, const OptionSql::CellFill &fill)
{
    return replace_cells(QStringLiteral("fund_net_value"), NET_VALUE_COLUMNS, row_count, fill,
                         NET_VALUE_KINDS);
}

bool OptionConfig::delete_fund_net_value()
{
    return delete_all(QStringLiteral("fund_net_value"));
}

// Gives funds that are present in all three tables: archive, net values and ratings. The empty
// condition means no filter.
QList<FundNetValue> OptionConfig::query_fund_net_value_list()
{
    return query_net_values(true, QString(), {});
}

QList<FundNetValue> OptionConfig::query_fund_net_value_by_type(const QString &fund_type)
{
    // Matches from the start of the type, as the wildcard stands only at the end: "ab" finds "abc"
    // but not "cab". The ranking query, by contrast, matches anywhere. An empty type becomes "%"
    // and lets through every fund whose type is not NULL.
    return query_net_values(true, QStringLiteral("WHERE a.fund_type LIKE ?"),
                            {fund_type + QStringLiteral("%")});
}

// Leaves the ratings out so that an unrated fund can still be found; the two rating fields are
// then filled with ZERO_RATING. An unknown code gives an empty list.
QList<FundNetValue> OptionConfig::query_fund_net_value_by_code(const QString &fund_code)
{
    return query_net_values(false, QStringLiteral("WHERE a.fund_code = ?"), {fund_code});
}

// ---- money_fund_real_time_earnings ----

bool OptionConfig::insert_money_fund_real_time_earnings(
    const QVariant &fund_code, const QVariant &fund_abbr,
    const QVariant &last_day_earnings_per_ten_thousand_units,
    const QVariant &last_day_seven_day_annualized_yield, const QVariant &last_day_net_asset_value,
    const QVariant &last_day_before_earnings_per_ten_thousand_units,
    const QVariant &last_day_before_seven_day_annualized_yield,
    const QVariant &last_day_before_net_asset_value, const QVariant &daily_increase,
    const QVariant &establishment_date, const QVariant &fund_manager, const QVariant &service_fee,
    const QVariant &buy_all, const QVariant &today_date, const QVariant &yesterday_date)
{
    // The 15 values follow EARNINGS_COLUMNS. The earnings, yield and net value of the last day
    // come as one group of three, followed by the same three for the day before, so it is easy to
    // mix up the groups.
    return insert_or_ignore(
        QStringLiteral("money_fund_real_time_earnings"), EARNINGS_COLUMNS,
        {fund_code, fund_abbr, last_day_earnings_per_ten_thousand_units, last_day_seven_day_annualized_yield,
         last_day_net_asset_value, last_day_before_earnings_per_ten_thousand_units,
         last_day_before_seven_day_annualized_yield, last_day_before_net_asset_value, daily_increase,
         establishment_date, fund_manager, service_fee, buy_all, today_date, yesterday_date});
}

namespace {

// Builds the list on each call from the column count, then changes the two cells that are not
// plain text.
QList<K> earnings_kinds()
{
    QList<K> kinds = all_text(EARNINGS_COLUMNS.size());
    // Index 2 is last_day_earnings_per_ten_thousand_units and index 5 is
    // last_day_before_earnings_per_ten_thousand_units. The yields and net values beside them, at
    // 3, 4, 6 and 7, remain text.
    kinds[2] = K::Earnings;
    kinds[5] = K::Earnings;
    return kinds;
}

} // namespace

// Goes through earnings_kinds, so the two earnings cells are handled by their own kind. The
// single-row insert passes no kinds at all.
bool OptionConfig::batch_insert_money_fund_real_time_earnings(const DataList &data_list)
{
    return replace_batch(QStringLiteral("money_fund_real_time_earnings"), EARNINGS_COLUMNS, data_list,
                         earnings_kinds());
}

// Uses the same kinds as the DataList version, which keeps the earnings cells alike whichever
// route wrote them.
bool SyncBatchWrites::money_fund_real_time_earnings(qsizetype row_count, const OptionSql::CellFill &fill)
{
    return replace_cells(QStringLiteral("money_fund_real_time_earnings"), EARNINGS_COLUMNS, row_count, fill,
                         earnings_kinds());
}

bool OptionConfig::delete_money_fund_real_time_earnings()
{
    return delete_all(QStringLiteral("money_fund_real_time_earnings"));
}

// Written out instead of sharing query_net_values because the table, the sort column and the
// second rating differ: this one reads jianjinxing_securities. Both joins are inner, so a fund
// without a rating row does not appear.
QList<MoneyFundRealTimeEarnings> OptionConfig::query_money_fund_real_time_earnings_list()
{
    const auto guard = OptionSql::lock();
    QList<MoneyFundRealTimeEarnings> result;
    if (!OptionSql::open())
        return result;
    const QString sql =
        QStringLiteral("SELECT a.fund_code, a.fund_abbr, n.last_day_earnings_per_ten_thousand_units, "
                       "n.last_day_seven_day_annualized_yield, n.last_day_net_asset_value, "
                       "n.last_day_before_earnings_per_ten_thousand_units, "
                       "n.last_day_before_seven_day_annualized_yield, n.last_day_before_net_asset_value, "
                       "n.daily_increase, n.establishment_date, n.fund_manager, n.service_fee, n.buy_all, "
                       "n.today_date, n.yesterday_date, rt.chenxing_securities, rt.jianjinxing_securities "
                       "FROM fund_archive a "
                       "JOIN money_fund_real_time_earnings n ON n.fund_code = a.fund_code "
                       "JOIN fund_rating_all rt ON rt.fund_code = a.fund_code ") +
        OptionSql::rank_order(QStringLiteral("n.last_day_seven_day_annualized_yield"));
    OptionSql::select(sql, {}, [&](const QSqlQuery &q) {
        // The ratings are selected last, at 15 and 16, but passed between the daily increase (8)
        // and the establishment date (9). A column added to the SELECT before them moves both
        // indexes.
        result.append(MoneyFundRealTimeEarnings(q.value(0), q.value(0), q.value(1), q.value(2), q.value(3),
                                                q.value(4), q.value(5), q.value(6), q.value(7), q.value(8),
                                                q.value(15), q.value(16), q.value(9), q.value(10),
                                                q.value(11), q.value(12), q.value(13), q.value(14)));
    });
    return result;
}

// ---- exchange_traded_fund_net_value ----

bool OptionConfig::insert_exchange_traded_fund_net_value(
    const QVariant &fund_code, const QVariant &fund_abbr, const QVariant &fund_type,
    const QVariant &last_day_net_value, const QVariant &last_day_cumulative_net_value,
    const QVariant &last_day_before_net_value, const QVariant &last_day_before_cumulative_net_value,
    const QVariant &increase_value, const QVariant &increase_rate, const QVariant &market_price,
    const QVariant &discount_rate, const QVariant &today_date, const QVariant &yesterday_date)
{
    return insert_or_ignore(QStringLiteral("exchange_traded_fund_net_value"), ETF_COLUMNS,
                            {fund_code, fund_abbr, fund_type, last_day_net_value,
                             last_day_cumulative_net_value, last_day_before_net_value,
                             last_day_before_cumulative_net_value, increase_value, increase_rate,
                             market_price, discount_rate, today_date, yesterday_date});
}

// All 13 cells are written as text, including prices and rates, in contrast to fund_net_value,
// where the six figures are Raw.
bool OptionConfig::batch_insert_exchange_traded_fund_net_value(const DataList &data_list)
{
    return replace_batch(QStringLiteral("exchange_traded_fund_net_value"), ETF_COLUMNS, data_list,
                         all_text(ETF_COLUMNS.size()));
}

// Takes its kinds from the column list's size, so an added column needs no separate change here.
bool SyncBatchWrites::exchange_traded_fund_net_value(qsizetype row_count, const OptionSql::CellFill &fill)
{
    return replace_cells(QStringLiteral("exchange_traded_fund_net_value"), ETF_COLUMNS, row_count, fill,
                         all_text(ETF_COLUMNS.size()));
}

bool OptionConfig::delete_exchange_traded_fund_net_value()
{
    return delete_all(QStringLiteral("exchange_traded_fund_net_value"));
}

// The result holds funds found in the archive, this table and fund_rating_all alike; a missing
// rating row removes the fund. An empty argument returns them all.
QList<ExchangeTradedFundNetValue>
OptionConfig::query_exchange_traded_fund_net_value_list(const QString &fund_type)
{
    const auto guard = OptionSql::lock();
    QList<ExchangeTradedFundNetValue> result;
    if (!OptionSql::open())
        return result;
    QString sql = QStringLiteral(
        "SELECT a.fund_code, a.fund_abbr, a.fund_type, n.last_day_net_value, "
        "n.last_day_cumulative_net_value, "
        "n.last_day_before_net_value, n.last_day_before_cumulative_net_value, n.increase_value, "
        "n.increase_rate, "
        "n.market_price, n.discount_rate, n.today_date, n.yesterday_date, rt.chenxing_securities, "
        "rt.zhaoshang_securities "
        "FROM fund_archive a "
        "JOIN exchange_traded_fund_net_value n ON n.fund_code = a.fund_code "
        "JOIN fund_rating_all rt ON rt.fund_code = a.fund_code");
    QVariantList values;
    if (!fund_type.isEmpty()) {
        // The argument filters on the short name, as the list pages expect.
        sql += QStringLiteral(" WHERE a.fund_abbr LIKE ?");
        // Wildcards on both sides, so the text may stand anywhere in the short name. The value is
        // bound, not pasted, so quotes in it do no harm to the SQL.
        values << QStringLiteral("%") + fund_type + QStringLiteral("%");
    }
    // The leading space separates the sort clause from the join or the WHERE, neither of which
    // ends in one.
    sql += QLatin1Char(' ') + OptionSql::rank_order(QStringLiteral("n.increase_rate"));
    OptionSql::select(sql, values, [&](const QSqlQuery &q) {
        // Positions 13 and 14 are the ratings, passed ahead of the market price (9), discount
        // rate, and the two dates. The code again fills both id and code.
        result.append(ExchangeTradedFundNetValue(q.value(0), q.value(0), q.value(1), q.value(2), q.value(3),
                                                 q.value(4), q.value(5), q.value(6), q.value(7), q.value(8),
                                                 q.value(13), q.value(14), q.value(9), q.value(10),
                                                 q.value(11), q.value(12)));
    });
    return result;
}

// ---- rankings ----

bool OptionConfig::insert_open_fund_rank(const QVariant &fund_code, const QVariant &fund_abbr,
                                         const QVariant &rank_date, const QVariant &unit_net_value,
                                         const QVariant &unit_cumulative_net_value,
                                         const QVariant &daily_growth_rate, const QVariant &past_week,
                                         const QVariant &past_month, const QVariant &past_3_month,
                                         const QVariant &past_6_month, const QVariant &past_year,
                                         const QVariant &past_2_year, const QVariant &past_3_year,
                                         const QVariant &this_year, const QVariant &since_establishment,
                                         const QVariant &custom, const QVariant &service_fee)
{
    // 17 values in the order of OPEN_RANK_COLUMNS. A rank already stored under the same key is
    // kept, so refreshing figures takes the batch version.
    return insert_or_ignore(QStringLiteral("open_fund_rank"), OPEN_RANK_COLUMNS,
                            {fund_code, fund_abbr, rank_date, unit_net_value, unit_cumulative_net_value,
                             daily_growth_rate, past_week, past_month, past_3_month, past_6_month, past_year,
                             past_2_year, past_3_year, this_year, since_establishment, custom, service_fee});
}

bool OptionConfig::insert_money_fund_rank(
    const QVariant &fund_code, const QVariant &fund_abbr, const QVariant &rank_date,
    const QVariant &earnings_per_ten_thousand_units, const QVariant &annualized_yield_7_days,
    const QVariant &annualized_yield_14_days, const QVariant &annualized_yield_28_days,
    const QVariant &past_month, const QVariant &past_3_month, const QVariant &past_6_month,
    const QVariant &past_year, const QVariant &past_2_year, const QVariant &past_3_year,
    const QVariant &past_5_year, const QVariant &this_year, const QVariant &since_establishment,
    const QVariant &service_fee)
{
    // The values mirror MONEY_RANK_COLUMNS, with the three yields by day count before the spans
    // from past_month on. past_5_year exists only in this ranking.
    return insert_or_ignore(QStringLiteral("money_fund_rank"), MONEY_RANK_COLUMNS,
                            {fund_code, fund_abbr, rank_date, earnings_per_ten_thousand_units,
                             annualized_yield_7_days, annualized_yield_14_days, annualized_yield_28_days,
                             past_month, past_3_month, past_6_month, past_year, past_2_year, past_3_year,
                             past_5_year, this_year, since_establishment, service_fee});
}

bool OptionConfig::insert_exchange_fund_rank(
    const QVariant &fund_code, const QVariant &fund_abbr, const QVariant &rank_date,
    const QVariant &unit_net_value, const QVariant &unit_cumulative_net_value, const QVariant &past_week,
    const QVariant &past_month, const QVariant &past_3_month, const QVariant &past_6_month,
    const QVariant &past_year, const QVariant &past_2_year, const QVariant &past_3_year,
    const QVariant &this_year, const QVariant &since_establishment, const QVariant &establishment_date)
{
    // The last two values are since_establishment, then establishment_date: first the figure, then
    // the date.
    return insert_or_ignore(QStringLiteral("exchange_fund_rank"), EXCHANGE_RANK_COLUMNS,
                            {fund_code, fund_abbr, rank_date, unit_net_value, unit_cumulative_net_value,
                             past_week, past_month, past_3_month, past_6_month, past_year, past_2_year,
                             past_3_year, this_year, since_establishment, establishment_date});
}

// The width of the kinds list comes from OPEN_RANK_COLUMNS, so rows must have 17 cells, all
// written as text.
bool OptionConfig::batch_insert_open_fund_rank(const DataList &data_list)
{
    return replace_batch(QStringLiteral("open_fund_rank"), OPEN_RANK_COLUMNS, data_list,
                         all_text(OPEN_RANK_COLUMNS.size()));
}

bool OptionConfig::batch_insert_money_fund_rank(const DataList &data_list)
{
    return replace_batch(QStringLiteral("money_fund_rank"), MONEY_RANK_COLUMNS, data_list,
                         all_text(MONEY_RANK_COLUMNS.size()));
}

bool OptionConfig::batch_insert_exchange_fund_rank(const DataList &data_list)
{
    return replace_batch(QStringLiteral("exchange_fund_rank"), EXCHANGE_RANK_COLUMNS, data_list,
                         all_text(EXCHANGE_RANK_COLUMNS.size()));
}

bool OptionConfig::delete_open_fund_rank()
{
    return delete_all(QStringLiteral("open_fund_rank"));
}

bool OptionConfig::delete_money_fund_rank()
{
    return delete_all(QStringLiteral("money_fund_rank"));
}

bool OptionConfig::delete_exchange_fund_rank()
{
    return delete_all(QStringLiteral("exchange_fund_rank"));
}

// fund_type matches any part of the archive's type here, and an empty string returns the whole
// ranking. This is the only ranking query that offers a filter.
QList<OpenFundRank> OptionConfig::query_open_fund_rank_list(const QString &fund_type)
{
    return query_rank_list<OpenFundRank>(QStringLiteral("open_fund_rank"), OPEN_RANK_COLUMNS, true,
                                         fund_type);
}

QList<MoneyFundRank> OptionConfig::query_money_fund_rank_list()
{
    // with_type is false, so no type is selected and from_values gets 18 values: the id, the code,
    // the short name and 15 ranking columns. The flag has to agree with what
    // MoneyFundRank::from_values expects.
    return query_rank_list<MoneyFundRank>(QStringLiteral("money_fund_rank"), MONEY_RANK_COLUMNS, false,
                                          QString());
}

QList<ExchangeFundRank> OptionConfig::query_exchange_fund_rank_list()
{
    // Includes the type but applies no filter. That makes 17 values for each record: 15 - 2 + 3 =
    // 16 selected columns plus the repeated code.
    return query_rank_list<ExchangeFundRank>(QStringLiteral("exchange_fund_rank"), EXCHANGE_RANK_COLUMNS,
                                             true, QString());
}
