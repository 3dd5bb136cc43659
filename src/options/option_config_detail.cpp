// The fund detail bundles and the fund overview cache.

#include "options/option_config.h"

#include "options/option_sql.h"

#include <QSqlQuery>

namespace {

// Joins the tables that describe one fund into a single SELECT and turns the matching row into
// several typed records. Each public bundle query picks column lists and joins, query_bundle runs
// the statement under the database lock, and a callback hands a BundleRow to the record builders,
// which pull fields out by qualified name. The column lists and the builders are thus tied by
// spelling: a builder gets null for a field whose column was not selected. The last two methods
// work on the fund_overview table by itself and there the column order counts as well.
const QStringList ARCHIVE_COLUMNS = {
    QStringLiteral("a.fund_code"),
    QStringLiteral("a.fund_abbr"),
    QStringLiteral("a.fund_type"),
    QStringLiteral("a.fund_pinyin"),
    QStringLiteral("a.fund_pinyin_full_name"),
};

// The alias n stands for a different table in each net value list: here fund_net_value, in the
// next two the exchange-traded and the money fund table. A statement can therefore carry just one
// of these three lists, the one that fits its join.
const QStringList OPEN_NET_VALUE_COLUMNS = {
    QStringLiteral("n.today_net_asset_value"),
    QStringLiteral("n.today_cumulative_net_value"),
    QStringLiteral("n.yesterday_net_asset_value"),
    QStringLiteral("n.yesterday_cumulative_net_value"),
    QStringLiteral("n.daily_growth_value"),
    QStringLiteral("n.daily_growth_rate"),
    QStringLiteral("n.subscription_status"),
    QStringLiteral("n.redemption_status"),
    QStringLiteral("n.service_fee"),
    QStringLiteral("n.today_date"),
    QStringLiteral("n.yesterday_date"),
};

const QStringList ETF_NET_VALUE_COLUMNS = {
    QStringLiteral("n.last_day_net_value"),
    QStringLiteral("n.last_day_cumulative_net_value"),
    QStringLiteral("n.last_day_before_net_value"),
    QStringLiteral("n.last_day_before_cumulative_net_value"),
    QStringLiteral("n.increase_value"),
    QStringLiteral("n.increase_rate"),
    QStringLiteral("n.market_price"),
    QStringLiteral("n.discount_rate"),
    QStringLiteral("n.today_date"),
    QStringLiteral("n.yesterday_date"),
};

// The service fee in this list is read twice, by earnings_record and by money_rank_record, so
// dropping it would blank a field in both records.
const QStringList EARNINGS_COLUMNS = {
    QStringLiteral("n.last_day_earnings_per_ten_thousand_units"),
    QStringLiteral("n.last_day_seven_day_annualized_yield"),
    QStringLiteral("n.last_day_net_asset_value"),
    QStringLiteral("n.last_day_before_earnings_per_ten_thousand_units"),
    QStringLiteral("n.last_day_before_seven_day_annualized_yield"),
    QStringLiteral("n.last_day_before_net_asset_value"),
    QStringLiteral("n.daily_increase"),
    QStringLiteral("n.establishment_date"),
    QStringLiteral("n.fund_manager"),
    QStringLiteral("n.service_fee"),
    QStringLiteral("n.buy_all"),
    QStringLiteral("n.today_date"),
    QStringLiteral("n.yesterday_date"),
};

// The joins that supply rt differ in kind. Under an inner join a fund without a rating row gives
// no result at all, while under the LEFT JOIN of the money fund query these five columns come back
// null.
const QStringList RATING_COLUMNS = {
    QStringLiteral("rt.five_star_rating"),     QStringLiteral("rt.shanghai_securities"),
    QStringLiteral("rt.zhaoshang_securities"), QStringLiteral("rt.jianjinxing_securities"),
    QStringLiteral("rt.chenxing_securities"),
};

// The code, short name and type of the fund are left out here because overview_record takes them
// from the archive columns. A statement that uses this list has to select ARCHIVE_COLUMNS too.
const QStringList OVERVIEW_COLUMNS = {
    QStringLiteral("o.fund_name"),
    QStringLiteral("o.publish_date"),
    QStringLiteral("o.establishment_date"),
    QStringLiteral("o.asset_size"),
    QStringLiteral("o.market_share_size"),
    QStringLiteral("o.fund_company"),
    QStringLiteral("o.fund_hosting"),
    QStringLiteral("o.fund_manager"),
    QStringLiteral("o.distribute_since_establishment"),
    QStringLiteral("o.manage_fee_rate"),
    QStringLiteral("o.hosting_fee_rate"),
    QStringLiteral("o.sell_service_fee_rate"),
    QStringLiteral("o.max_subscription_fee_rate"),
    QStringLiteral("o.max_purchase_fee_rate"),
    QStringLiteral("o.max_redeem_fee_rate"),
    QStringLiteral("o.performance_benchmark"),
    QStringLiteral("o.tracked_target"),
};

const QStringList OPEN_RANK_COLUMNS = {
    QStringLiteral("r.rank_date"),
    QStringLiteral("r.unit_net_value"),
    QStringLiteral("r.unit_cumulative_net_value"),
    QStringLiteral("r.daily_growth_rate"),
    QStringLiteral("r.past_week"),
    QStringLiteral("r.past_month"),
    QStringLiteral("r.past_3_month"),
    QStringLiteral("r.past_6_month"),
    QStringLiteral("r.past_year"),
    QStringLiteral("r.past_2_year"),
    QStringLiteral("r.past_3_year"),
    QStringLiteral("r.this_year"),
    QStringLiteral("r.since_establishment"),
    QStringLiteral("r.custom"),
    QStringLiteral("r.service_fee"),
};

// Unlike the open-end ranking list, this one has no service fee column; money_rank_record fills
// that field from n.
const QStringList MONEY_RANK_COLUMNS = {
    QStringLiteral("r.rank_date"),
    QStringLiteral("r.earnings_per_ten_thousand_units"),
    QStringLiteral("r.annualized_yield_7_days"),
    QStringLiteral("r.annualized_yield_14_days"),
    QStringLiteral("r.annualized_yield_28_days"),
    QStringLiteral("r.past_month"),
    QStringLiteral("r.past_3_month"),
    QStringLiteral("r.past_6_month"),
    QStringLiteral("r.past_year"),
    QStringLiteral("r.past_2_year"),
    QStringLiteral("r.past_3_year"),
    QStringLiteral("r.past_5_year"),
    QStringLiteral("r.this_year"),
    QStringLiteral("r.since_establishment"),
};

// Stands in for a rating when the rating table is not joined, so the net value record holds the
// text 0 there instead of the null a failed column lookup would give.
const QString ZERO_RATING = QStringLiteral("0");

// One result row of a bundle statement; values are looked up by their qualified select expression,
// so two columns of one name from different tables never mix.
class BundleRow
{
public:
    // Both arguments are kept by reference, so a row must not outlive the query or the column
    // list. query_bundle meets this by building it as a temporary for each fill call; a callback
    // that stored the row for later would read a query that has moved on or is gone.
    BundleRow(const QSqlQuery &query, const QStringList &columns) : query_(query), columns_(columns) {}

    QVariant operator()(const QString &column) const
    {
        // The position in the column list equals the position in the SELECT, since the statement
        // is joined from the same list. With the rated open-end overview, rt.chenxing_securities
        // is found at 5 + 11 + 4 = 20 and o.fund_name at 21; without the rating, o.fund_name moves
        // to 16 and the builders need no change.
        const qsizetype index = columns_.indexOf(column);
        // A name that is not in the list yields a null value and no error, so a misspelled column
        // shows up as an empty field. The comparison is exact, including the alias prefix and
        // letter case.
        return index < 0 ? QVariant() : query_.value(int(index));
    }

private:
    const QSqlQuery &query_;
    const QStringList &columns_;
};

// The arguments follow the constructor's order, which differs from that of ARCHIVE_COLUMNS: the
// pinyin comes before the short name here. The first argument is a null id, as no row id is
// selected.
OpenFundArchive archive_record(const BundleRow &v)
{
    return OpenFundArchive(QVariant(), v("a.fund_code"), v("a.fund_pinyin"), v("a.fund_abbr"),
                           v("a.fund_type"), v("a.fund_pinyin_full_name"));
}

// Code, short name and type come from the archive row, although fund_overview has columns of the
// same names. The overview in a bundle therefore agrees with the archive record next to it, even
// where the cached overview row differs.
FundOverView overview_record(const BundleRow &v)
{
    return FundOverView(QVariant(), v("a.fund_code"), v("a.fund_abbr"), v("o.fund_name"), v("a.fund_type"),
                        v("o.publish_date"), v("o.establishment_date"), v("o.asset_size"),
                        v("o.market_share_size"), v("o.fund_company"), v("o.fund_hosting"),
                        v("o.fund_manager"), v("o.distribute_since_establishment"), v("o.manage_fee_rate"),
                        v("o.hosting_fee_rate"), v("o.sell_service_fee_rate"),
                        v("o.max_subscription_fee_rate"), v("o.max_purchase_fee_rate"),
                        v("o.max_redeem_fee_rate"), v("o.performance_benchmark"), v("o.tracked_target"));
}

// The id is a plain 0 here, not the null used by the other builders, so it must not be taken for a
// key of fund_rating_all.
FundRatingSummary rating_record(const BundleRow &v)
{
    return FundRatingSummary(0, v("a.fund_code"), v("a.fund_abbr"), v("rt.five_star_rating"),
                             v("rt.shanghai_securities"), v("rt.zhaoshang_securities"),
                             v("rt.jianjinxing_securities"), v("rt.chenxing_securities"));
}

// The flag must match the statement: true needs the rating columns to be selected, otherwise the
// two rating fields turn out null. With false they are set to ZERO_RATING without a lookup.
FundNetValue open_net_value_record(const BundleRow &v, bool with_rating)
{
    return FundNetValue(
        QVariant(), v("a.fund_code"), v("a.fund_abbr"), v("a.fund_type"), v("n.today_net_asset_value"),
        v("n.today_cumulative_net_value"), v("n.yesterday_net_asset_value"),
        v("n.yesterday_cumulative_net_value"), v("n.daily_growth_value"), v("n.daily_growth_rate"),
        with_rating ? v("rt.chenxing_securities") : QVariant(ZERO_RATING),
        with_rating ? v("rt.zhaoshang_securities") : QVariant(ZERO_RATING), v("n.subscription_status"),
        v("n.redemption_status"), v("n.service_fee"), v("n.today_date"), v("n.yesterday_date"));
}

// Same rating rule as open_net_value_record, but for the columns of the exchange-traded table,
// which has a market price and discount rate in place of the subscription and redemption status.
ExchangeTradedFundNetValue etf_net_value_record(const BundleRow &v, bool with_rating)
{
    return ExchangeTradedFundNetValue(
        QVariant(), v("a.fund_code"), v("a.fund_abbr"), v("a.fund_type"), v("n.last_day_net_value"),
        v("n.last_day_cumulative_net_value"), v("n.last_day_before_net_value"),
        v("n.last_day_before_cumulative_net_value"), v("n.increase_value"), v("n.increase_rate"),
        with_rating ? v("rt.chenxing_securities") : QVariant(ZERO_RATING),
        with_rating ? v("rt.zhaoshang_securities") : QVariant(ZERO_RATING), v("n.market_price"),
        v("n.discount_rate"), v("n.today_date"), v("n.yesterday_date"));
}

// Takes no rating flag, so its statement has to select RATING_COLUMNS. A money fund without a
// rating row gets null in both rating fields, not the text 0 of the other two net value builders.
MoneyFundRealTimeEarnings earnings_record(const BundleRow &v)
{
    return MoneyFundRealTimeEarnings(
        QVariant(), v("a.fund_code"), v("a.fund_abbr"), v("n.last_day_earnings_per_ten_thousand_units"),
        v("n.last_day_seven_day_annualized_yield"), v("n.last_day_net_asset_value"),
        v("n.last_day_before_earnings_per_ten_thousand_units"),
        v("n.last_day_before_seven_day_annualized_yield"), v("n.last_day_before_net_asset_value"),
        v("n.daily_increase"), v("rt.chenxing_securities"), v("rt.jianjinxing_securities"),
        v("n.establishment_date"), v("n.fund_manager"), v("n.service_fee"), v("n.buy_all"), v("n.today_date"),
        v("n.yesterday_date"));
}

// All ranking fields, the service fee among them, come from r, so this builder needs the archive
// and open-end ranking columns but no net value columns.
OpenFundRank open_rank_record(const BundleRow &v)
{
    return OpenFundRank(QVariant(), v("a.fund_code"), v("a.fund_abbr"), v("a.fund_type"), v("r.rank_date"),
                        v("r.unit_net_value"), v("r.unit_cumulative_net_value"), v("r.daily_growth_rate"),
                        v("r.past_week"), v("r.past_month"), v("r.past_3_month"), v("r.past_6_month"),
                        v("r.past_year"), v("r.past_2_year"), v("r.past_3_year"), v("r.this_year"),
                        v("r.since_establishment"), v("r.custom"), v("r.service_fee"));
}

// Needs EARNINGS_COLUMNS as well as the ranking columns, because the last field is read from n.
// When the ranking row is absent, the r fields are null while the code, short name and service fee
// are still filled.
MoneyFundRank money_rank_record(const BundleRow &v)
{
    return MoneyFundRank(QVariant(), v("a.fund_code"), v("a.fund_abbr"), v("r.rank_date"),
                         v("r.earnings_per_ten_thousand_units"), v("r.annualized_yield_7_days"),
                         v("r.annualized_yield_14_days"), v("r.annualized_yield_28_days"), v("r.past_month"),
                         v("r.past_3_month"), v("r.past_6_month"), v("r.past_year"), v("r.past_2_year"),
                         v("r.past_3_year"), v("r.past_5_year"), v("r.this_year"), v("r.since_establishment"),
                         v("n.service_fee"));
}

// Runs one bundle statement for `fund_code`; `fill` stores one row's records, a later row replacing an
// earlier one's.
FundDetailBundle query_bundle(const QStringList &columns, const QString &from_and_joins,
                              const QString &fund_code,
                              const std::function<void(const BundleRow &, FundDetailBundle &)> &fill)
{
    // Taken before the database is opened and held until the return, so the whole read, including
    // the fill callbacks, runs under it. The functions that build on query_bundle take no lock of
    // their own.
    const auto guard = OptionSql::lock();
    FundDetailBundle bundle;
    // A database that cannot be opened and a fund with no matching row both end in an empty
    // bundle, so a caller cannot tell the two apart from the result.
    if (!OptionSql::open())
        return bundle;
    // The two-argument form of arg replaces both markers in one pass, so a marker-like sequence
    // inside the column text would not be expanded again. The fund code stays a bound value and
    // every caller's FROM clause has to name the archive table a for the WHERE to work.
    const QString sql = QStringLiteral("SELECT %1 %2 WHERE a.fund_code = ?")
                            .arg(columns.join(QStringLiteral(", ")), from_and_joins);
    // The column list passed to BundleRow must be the very one joined into the statement above, as
    // the lookup turns names into positions with it.
    OptionSql::select(sql, {fund_code}, [&](const QSqlQuery &q) { fill(BundleRow(q, columns), bundle); });
    return bundle;
}

// The overview bundle of an open-end or exchange-traded fund: archive, latest net value from
// `net_value_table`, overview and, when asked for, the rating.
FundDetailBundle overview_bundle(const QString &fund_code, bool with_rating,
                                 const QStringList &net_value_columns, const QString &net_value_table,
                                 FundDetailBundle::Record (*net_value_record)(const BundleRow &, bool))
{
    // The order of the parts is free because fields are found by name, but each part needs its
    // table in the joins below, or the statement would refer to an unknown alias.
    QStringList columns = ARCHIVE_COLUMNS + net_value_columns;
    if (with_rating)
        columns += RATING_COLUMNS;
    columns += OVERVIEW_COLUMNS;
    // The table name is placed in the text since SQL cannot bind an identifier; the callers in
    // this file pass literals. Both joins are inner, so a fund that lacks its net value or its
    // overview row gives an empty bundle rather than a partial one.
    QString joins = QStringLiteral("FROM fund_archive a"
                                   " JOIN %1 n ON n.fund_code = a.fund_code"
                                   " JOIN fund_overview o ON o.fund_code = a.fund_code")
                        .arg(net_value_table);
    // Goes together with the rating columns added above. This is an inner join too: asking for the
    // rating of an unrated fund loses the whole bundle, which is what the variants without a
    // rating avoid.
    if (with_rating)
        joins += QStringLiteral(" JOIN fund_rating_all rt ON rt.fund_code = a.fund_code");
    // Capturing by reference works because query_bundle uses the callback during the call and does
    // not keep it.
    return query_bundle(columns, joins, fund_code, [&](const BundleRow &v, FundDetailBundle &b) {
        b.insert(FundDetailBundle::ARCHIVE_INFO, archive_record(v));
        b.insert(FundDetailBundle::NET_VALUE_INFO, net_value_record(v, with_rating));
        b.insert(FundDetailBundle::OVERVIEW_INFO, overview_record(v));
        // Without the rating the bundle gets no RATING_INFO entry at all, although the net value
        // record then still carries the text 0 in its two rating fields.
        if (with_rating)
            b.insert(FundDetailBundle::RATING_INFO, rating_record(v));
    });
}

FundDetailBundle open_overview_bundle(const QString &fund_code, bool with_rating)
{
    // The lambda converts the FundNetValue into a Record. The builder cannot be passed directly,
    // because a function pointer's return type must match exactly, and the lambda has to stay free
    // of captures to convert to such a pointer.
    return overview_bundle(fund_code, with_rating, OPEN_NET_VALUE_COLUMNS, QStringLiteral("fund_net_value"),
                           [](const BundleRow &v, bool rated) -> FundDetailBundle::Record {
                               return open_net_value_record(v, rated);
                           });
}

FundDetailBundle exchange_overview_bundle(const QString &fund_code, bool with_rating)
{
    return overview_bundle(fund_code, with_rating, ETF_NET_VALUE_COLUMNS,
                           QStringLiteral("exchange_traded_fund_net_value"),
                           [](const BundleRow &v, bool rated) -> FundDetailBundle::Record {
                               return etf_net_value_record(v, rated);
                           });
}

// The order is part of the contract here: query_open_fund_overview reads by position and passes
// the values on in this order. The names carry no alias because the statements using them touch a
// single table.
const QStringList OVERVIEW_TABLE_COLUMNS = {
    QStringLiteral("fund_code"),
    QStringLiteral("fund_abbr"),
    QStringLiteral("fund_name"),
    QStringLiteral("fund_type"),
    QStringLiteral("publish_date"),
    QStringLiteral("establishment_date"),
    QStringLiteral("asset_size"),
    QStringLiteral("market_share_size"),
    QStringLiteral("fund_company"),
    QStringLiteral("fund_hosting"),
    QStringLiteral("fund_manager"),
    QStringLiteral("distribute_since_establishment"),
    QStringLiteral("manage_fee_rate"),
    QStringLiteral("hosting_fee_rate"),
    QStringLiteral("sell_service_fee_rate"),
    QStringLiteral("max_subscription_fee_rate"),
    QStringLiteral("max_purchase_fee_rate"),
    QStringLiteral("max_redeem_fee_rate"),
    QStringLiteral("performance_benchmark"),
    QStringLiteral("tracked_target"),
};

} // namespace

FundDetailBundle OptionConfig::query_open_fund_overview_detail(const QString &fund_code)
{
    return open_overview_bundle(fund_code, true);
}

FundDetailBundle OptionConfig::query_open_fund_overview_detail_without_rating(const QString &fund_code)
{
    return open_overview_bundle(fund_code, false);
}

FundDetailBundle OptionConfig::query_fund_archive_and_overview(const QString &fund_code)
{
    // Joins no value table, so it also answers for a fund that has an archive and an overview row
    // but no latest net value.
    return query_bundle(
        ARCHIVE_COLUMNS + OVERVIEW_COLUMNS,
        QStringLiteral("FROM fund_archive a JOIN fund_overview o ON o.fund_code = a.fund_code"), fund_code,
        [](const BundleRow &v, FundDetailBundle &b) {
            b.insert(FundDetailBundle::ARCHIVE_INFO, archive_record(v));
            b.insert(FundDetailBundle::OVERVIEW_INFO, overview_record(v));
        });
}

FundDetailBundle OptionConfig::query_open_fund_detail(const QString &fund_code)
{
    return query_bundle(ARCHIVE_COLUMNS + OPEN_NET_VALUE_COLUMNS + RATING_COLUMNS + OPEN_RANK_COLUMNS,
                        QStringLiteral("FROM fund_archive a"
                                       " JOIN fund_net_value n ON n.fund_code = a.fund_code"
                                       " JOIN open_fund_rank r ON r.fund_code = a.fund_code"
                                       " JOIN fund_rating_all rt ON rt.fund_code = a.fund_code"),
                        fund_code, [](const BundleRow &v, FundDetailBundle &b) {
                            // The archive record is stored under BASIC_INFO here, whereas the
                            // overview bundles use ARCHIVE_INFO. Code that reads a bundle has to
                            // know which query made it.
                            b.insert(FundDetailBundle::BASIC_INFO, archive_record(v));
                            b.insert(FundDetailBundle::NET_VALUE_INFO, open_net_value_record(v, true));
                            b.insert(FundDetailBundle::RANK_INFO, open_rank_record(v));
                            b.insert(FundDetailBundle::RATING_INFO, rating_record(v));
                        });
}

FundDetailBundle OptionConfig::query_exchange_fund_overview_detail(const QString &fund_code)
{
    return exchange_overview_bundle(fund_code, true);
}

FundDetailBundle OptionConfig::query_exchange_fund_overview_detail_without_rating(const QString &fund_code)
{
    return exchange_overview_bundle(fund_code, false);
}

FundDetailBundle OptionConfig::query_money_fund_overview_detail(const QString &fund_code)
{
    // The ranking and rating rows are optional: the template brings no money-market ranking, and a fund
    // without one still has a header to show.
    return query_bundle(ARCHIVE_COLUMNS + EARNINGS_COLUMNS + RATING_COLUMNS + MONEY_RANK_COLUMNS +
                            OVERVIEW_COLUMNS,
                        QStringLiteral("FROM fund_archive a"
                                       " JOIN money_fund_real_time_earnings n ON n.fund_code = a.fund_code"
                                       " LEFT JOIN money_fund_rank r ON r.fund_code = a.fund_code"
                                       " JOIN fund_overview o ON o.fund_code = a.fund_code"
                                       " LEFT JOIN fund_rating_all rt ON rt.fund_code = a.fund_code"),
                        fund_code, [](const BundleRow &v, FundDetailBundle &b) {
                            b.insert(FundDetailBundle::ARCHIVE_INFO, archive_record(v));
                            b.insert(FundDetailBundle::NET_VALUE_INFO, earnings_record(v));
                            // Stored for each row found, even if the LEFT JOIN matched no ranking.
                            // The presence of RANK_INFO therefore does not show that a ranking
                            // exists; the null ranking date does.
                            b.insert(FundDetailBundle::RANK_INFO, money_rank_record(v));
                            b.insert(FundDetailBundle::OVERVIEW_INFO, overview_record(v));
                            // An unrated money fund likewise still gets this record, with its code
                            // and short name set and the five ratings null.
                            b.insert(FundDetailBundle::RATING_INFO, rating_record(v));
                        });
}

// ---- fund_overview ----

std::optional<FundOverView> OptionConfig::query_open_fund_overview(const QString &fund_code)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return std::nullopt;
    // Stays empty when no row matches, so an uncached fund looks the same to the caller as a
    // database that did not open. If several rows matched, the last one would win.
    std::optional<FundOverView> result;
    OptionSql::select(QStringLiteral("SELECT id, %1 FROM fund_overview WHERE fund_code = ?")
                          .arg(OVERVIEW_TABLE_COLUMNS.join(QStringLiteral(", "))),
                      {fund_code}, [&](const QSqlQuery &q) {
                          QVariantList values;
                          // The 21 values are the id at position 0 and the 20 table columns after
                          // it, so fund_code is value 1 and tracked_target value 20. A new column
                          // means changing this number, the loop bound and what from_values
                          // expects together.
                          values.reserve(21);
                          for (int i = 0; i < 21; ++i)
                              values << q.value(i);
                          result = FundOverView::from_values(values);
                      });
    return result;
}

bool OptionConfig::insert_fund_overview(const FundOverView &fund_overview)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return false;
    QVariantList values;
    // Values are fetched by column name in list order, which keeps them in step with the names
    // handed to named_values. The id is not in the list, so it is not written.
    for (const QString &column : OVERVIEW_TABLE_COLUMNS)
        values << fund_overview.field(column);
    // With INSERT OR REPLACE, a row that collides on a unique key is deleted and written anew
    // instead of failing. Columns outside the list, such as the id, are not carried over from the
    // old row.
    return OptionSql::exec_named(OptionSql::insert_sql(QStringLiteral("INSERT OR REPLACE INTO"),
                                                       QStringLiteral("fund_overview"),
                                                       OVERVIEW_TABLE_COLUMNS, true),
                                 OptionSql::named_values(OVERVIEW_TABLE_COLUMNS, values));
}
