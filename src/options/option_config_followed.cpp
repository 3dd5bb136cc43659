// Ratings, the fund kind queries and the followed funds.

#include "options/option_config.h"

#include "options/option_sql.h"
#include "options/sync_batch_writes.h"

#include <QSqlQuery>

#include <optional>

namespace {

using K = OptionSql::Kind;

// The order matters: the rating query below reads fixed positions, with five_star_rating at 4 and
// chenxing_securities at 8. Inserting a name before those shifts them. This list is separate from
// the one of the same name in the detail file, as both have internal linkage.
const QStringList RATING_COLUMNS = {
    QStringLiteral("fund_code"),
    QStringLiteral("fund_abbr"),
    QStringLiteral("fund_manager"),
    QStringLiteral("fund_company"),
    QStringLiteral("five_star_rating"),
    QStringLiteral("shanghai_securities"),
    QStringLiteral("zhaoshang_securities"),
    QStringLiteral("jianjinxing_securities"),
    QStringLiteral("chenxing_securities"),
    QStringLiteral("service_fee"),
    QStringLiteral("fund_type"),
    QStringLiteral("create_time"),
    QStringLiteral("update_time"),
};

// The archive row of one fund with the three latest-value tables left-joined to it.
const QString KIND_JOINS =
    QStringLiteral(" FROM fund_archive a"
                   " LEFT JOIN fund_net_value n ON n.fund_code = a.fund_code"
                   " LEFT JOIN exchange_traded_fund_net_value e ON e.fund_code = a.fund_code"
                   " LEFT JOIN money_fund_real_time_earnings m ON m.fund_code = a.fund_code");

// Category with open-end tested first.
const QString OPEN_FIRST_CATEGORY = QStringLiteral("CASE WHEN n.fund_code IS NOT NULL THEN 'open_fund'"
                                                   " WHEN e.fund_code IS NOT NULL THEN 'exchange_fund'"
                                                   " WHEN m.fund_code IS NOT NULL THEN 'money_fund'"
                                                   " ELSE 'unknow_fund' END AS fund_cate");

// Matches a fund type that contains the Chinese word for money at any place, for example 货币型.
const QString MONEY_PATTERN = QStringLiteral("%货币%");

} // namespace

// ---- fund_rating_all ----

bool OptionConfig::delete_fund_rating_all()
{
    // The guard covers this one statement and is released on return, so emptying the table and
    // refilling it are two separate steps.
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return false;
    return OptionSql::exec_plain(QStringLiteral("DELETE FROM fund_rating_all"));
}

namespace {

const QString &rating_batch_sql()
{
    // Built on the first call and then reused, so both batch writers share one text and the
    // returned reference stays valid for the rest of the program.
    static const QString sql = OptionSql::insert_sql(
        QStringLiteral("INSERT OR REPLACE INTO"), QStringLiteral("fund_rating_all"), RATING_COLUMNS, false);
    return sql;
}

} // namespace

bool OptionConfig::batch_insert_fund_rating_all(const DataList &data_list)
{
    // Each column is declared as text, the ratings and the two time columns included. The kind
    // list takes its length from RATING_COLUMNS, so it grows with the list.
    return OptionSql::run_batch(rating_batch_sql(), data_list, QList<K>(RATING_COLUMNS.size(), K::Text));
}

// Writes the same table with the same statement and kinds as batch_insert_fund_rating_all, but
// takes its cells from a callback instead of a finished list. A change to the kinds has to be made
// in both.
bool SyncBatchWrites::fund_rating_all(qsizetype row_count, const OptionSql::CellFill &fill)
{
    return OptionSql::run_cell_batch(rating_batch_sql(), row_count, QList<K>(RATING_COLUMNS.size(), K::Text),
                                     fill);
}

QList<FundRatingSummary> OptionConfig::query_fund_rating_by_fund_code(const QString &fund_code)
{
    const auto guard = OptionSql::lock();
    QList<FundRatingSummary> result;
    if (!OptionSql::open())
        return result;
    // Positions 2 and 3, the manager and the company, are selected but skipped, as the summary
    // does not take them.
    OptionSql::select(QStringLiteral("SELECT %1 FROM fund_rating_all WHERE fund_code = ?")
                          .arg(RATING_COLUMNS.join(QStringLiteral(", "))),
                      {fund_code}, [&](const QSqlQuery &q) {
                          // No row id is selected: the record's id stays null.
                          result.append(FundRatingSummary(QVariant(), q.value(0), q.value(1), q.value(4),
                                                          q.value(5), q.value(6), q.value(7), q.value(8)));
                      });
    return result;
}

// ---- fund kind ----

std::optional<QVariantMap> OptionConfig::query_fund_primary_type(const QString &fund_code)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return std::nullopt;
    // The result names are listed in the order of the SELECT, with the computed category last.
    // Since the value tables are left-joined, an archived fund without any latest value still
    // gives a row, whose category is unknow_fund.
    return OptionSql::select_first_map(QStringLiteral("SELECT a.fund_code, a.fund_abbr, a.fund_type, ") +
                                           OPEN_FIRST_CATEGORY + KIND_JOINS +
                                           QStringLiteral(" WHERE a.fund_code = ?"),
                                       {fund_code},
                                       {QStringLiteral("fund_code"), QStringLiteral("fund_abbr"),
                                        QStringLiteral("fund_type"), QStringLiteral("fund_cate")});
}

// Tests in another order than OPEN_FIRST_CATEGORY, so the two can disagree. A fund with rows in
// both the open-end and the exchange-traded table is open_fund in query_fund_primary_type but
// ExchangeTradedFund here, and a money type name decides here even without an earnings row.
FundPrimaryClassification OptionConfig::query_fund_primary_classification(const QString &fund_code)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return FundPrimaryClassification::UnknownFund;
    std::optional<QString> category;
    // The pattern is bound first because the CASE stands before the WHERE in the statement.
    OptionSql::select(
        QStringLiteral("SELECT a.fund_code, a.fund_abbr, a.fund_type, "
                       "CASE WHEN a.fund_type LIKE ? OR m.fund_code IS NOT NULL THEN 'money_fund'"
                       " WHEN e.fund_code IS NOT NULL THEN 'exchange_fund'"
                       " WHEN n.fund_code IS NOT NULL THEN 'open_fund'"
                       " ELSE 'unknow_fund' END AS fund_cate") +
            KIND_JOINS + QStringLiteral(" WHERE a.fund_code = ?"),
        {MONEY_PATTERN, fund_code}, [&](const QSqlQuery &q) {
            // Keeps the first row's category; the joins could return more than one row if a value
            // table held several for the fund. Position 3 is fund_cate.
            if (!category)
                category = q.value(3).toString();
        });
    // No row means that the code is not in fund_archive, which is reported like a fund without a
    // category.
    if (!category)
        return FundPrimaryClassification::UnknownFund;
    if (*category == QLatin1String("open_fund"))
        return FundPrimaryClassification::OpenEndFund;
    if (*category == QLatin1String("exchange_fund"))
        return FundPrimaryClassification::ExchangeTradedFund;
    if (*category == QLatin1String("money_fund"))
        return FundPrimaryClassification::MoneyMarketFund;
    return FundPrimaryClassification::UnknownFund;
}

// ---- followed_fund (written through FollowedSet only) ----

QList<QVariantMap> OptionConfig::query_my_fund_list(const QVariant &user_id)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return {};
    // Reads the followed rows without joining the archive, so a followed code that has no archive
    // row is listed here but is missing from query_my_fund_list_detail.
    return OptionSql::select_maps(
        QStringLiteral("SELECT id, fund_code, add_date FROM followed_fund WHERE user_id = ? "
                       "ORDER BY add_date DESC"),
        {user_id}, {QStringLiteral("id"), QStringLiteral("fund_code"), QStringLiteral("add_date")});
}

QList<QVariantMap> OptionConfig::query_my_fund_list_detail(const QVariant &user_id, const QString &fund_type)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return {};
    // KIND_JOINS cannot be reused because this statement starts from followed_fund, but the
    // aliases n, e and m must stay the same, as the category expression tests them.
    QString sql = QStringLiteral("SELECT a.fund_code, a.fund_abbr, a.fund_type, f.add_date, ") +
                  OPEN_FIRST_CATEGORY +
                  QStringLiteral(" FROM followed_fund f JOIN fund_archive a ON a.fund_code = f.fund_code"
                                 " LEFT JOIN fund_net_value n ON n.fund_code = a.fund_code"
                                 " LEFT JOIN exchange_traded_fund_net_value e ON e.fund_code = a.fund_code"
                                 " LEFT JOIN money_fund_real_time_earnings m ON m.fund_code = a.fund_code"
                                 " WHERE f.user_id = ?");
    QVariantList values{user_id};
    // The compared word means all and switches the type filter off.
    if (fund_type != QStringLiteral("全部")) {
        sql += QStringLiteral(" AND a.fund_type LIKE ?");
        // Appended after the user id to match the order of the placeholders. The match is by
        // substring: 债券 becomes %债券% and also finds 债券型.
        values << QStringLiteral("%") + fund_type + QStringLiteral("%");
    }
    // Added last because the optional condition has to come before the ORDER BY.
    sql += QStringLiteral(" ORDER BY f.add_date DESC");
    return OptionSql::select_maps(sql, values,
                                  {QStringLiteral("fund_code"), QStringLiteral("fund_abbr"),
                                   QStringLiteral("fund_type"), QStringLiteral("add_date"),
                                   QStringLiteral("fund_cate")});
}
