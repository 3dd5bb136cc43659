#pragma once

#include "common/data_class.h"
#include "common/fund_type.h"
#include "options/fund_detail_bundle.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The local database (~/zodururoze/config/config.db): cached fund lists, overviews, histories, the
// followed funds, the remembered login and a local ledger.
//
// Every operation is class-level. Construct the class once on the user-interface thread (that registers
// the default connection) and call init_db() with the file's path. Operations may then run on any thread:
// the user-interface thread uses the default connection, any other thread gets its own connection to the
// same file, and one re-entrant lock lets only one operation run at a time (a batch write holds it for its
// whole transaction, so a reader sees a table before or after a batch, never half of it).
//
// Each operation first makes sure its connection is open and otherwise returns its failure result
// without a message: false for writes, batches and table creation; null (std::nullopt) for one-row reads;
// an empty list for list reads; an empty bundle for the detail queries. Every caller value is bound as a
// parameter. A batch write runs in one transaction: its first failing row prints
// "第 <n> 行插入失败: <error>" to the standard output, later rows are not tried, nothing of the batch stays
// and the result is false.
//
// Keyed rows (QVariantMap) hold the selected columns under their names, values as stored.
class OptionConfig
{
public:
    // Rows of a batch write, each a sequence of column values in the table's column order.
    using DataList = QList<QVariantList>;

    // Registers a new default connection (replacing an earlier one); it has no file until init_db().
    OptionConfig();

    // ---- Connection and the `options` table ----

    // Sets the database file (made readable by its owner only) and opens it; true when it opened and reads
    // as a database. A file that is no database gives false, stays untouched and counts as unopenable.
    static bool init_db(const QString &local_db_path);
    // Why the last init_db() of this process returned false, in the database's terms: its native error
    // code is SQLite's result code ("26": not a database, "11": damaged, "14": cannot be opened); no
    // error after an init_db() that succeeded, and none when the path was empty.
    static QSqlError init_db_error();
    // The calling thread's connection.
    static QSqlDatabase get_db();
    // Removes the calling worker thread's own connection; also happens by itself when the thread ends.
    static void release_thread_connection();

    static bool create_table_options();
    static bool add_option(const QVariant &username, const QVariant &option_cate, const QVariant &option_name,
                           const QVariant &option_value);
    static bool update_option_value(const QVariant &opt_id, const QVariant &opt_value);
    // Keys "id", "username", "category", "opt_name", "opt_value" of the first matching row.
    static std::optional<QVariantMap> query_option(const QString &username, const QString &option_cate,
                                                   const QString &option_name);

    // ---- Remembered login ----

    // True when the database holds a table of exactly that name (letter case included).
    static bool check_table_exists(const QString &table_name);
    static bool create_table_user_password();
    static bool update_user_password(const QVariant &record_id, const QVariant &username,
                                     const QVariant &password, const QVariant &is_remember,
                                     const QVariant &crypto_key);
    // Keys "id", "username", "password", "is_remember", "crypto_key".
    static std::optional<QVariantMap> query_default_user_password(const QVariant &record_id);

    // ---- Fund archive ----

    static bool insert_fund_archive(const QVariant &fund_code, const QVariant &fund_pinyin,
                                    const QVariant &fund_abbr, const QVariant &fund_type,
                                    const QVariant &fund_pinyin_full_name);
    // Rows of fund_code, fund_pinyin, fund_abbr, fund_type, fund_pinyin_full_name; a stored fund keeps its
    // id.
    static bool batch_insert_fund_archive(const DataList &data_list);
    // Substring match on the first non-empty of code, pinyin and short name; every fund when all are empty.
    static QList<OpenFundArchive> query_fund_archive_list(const QString &fund_code = QString(),
                                                          const QString &fund_pinyin = QString(),
                                                          const QString &fund_abbr = QString());
    static std::optional<OpenFundArchive> query_fund_archive_by_code(const QString &fund_code);

    // ---- Open-end fund latest net values ----

    static bool insert_fund_net_value(const QVariant &fund_code, const QVariant &fund_abbr,
                                      const QVariant &today_net_asset_value,
                                      const QVariant &today_cumulative_net_value,
                                      const QVariant &yesterday_net_asset_value,
                                      const QVariant &yesterday_cumulative_net_value,
                                      const QVariant &daily_growth_value, const QVariant &daily_growth_rate,
                                      const QVariant &subscription_status, const QVariant &redemption_status,
                                      const QVariant &service_fee, const QVariant &today_date,
                                      const QVariant &yesterday_date);
    static bool batch_insert_fund_net_value(const DataList &data_list);
    static bool delete_fund_net_value();
    static QList<FundNetValue> query_fund_net_value_list();
    static QList<FundNetValue> query_fund_net_value_by_type(const QString &fund_type);
    static QList<FundNetValue> query_fund_net_value_by_code(const QString &fund_code);

    // ---- Money-market fund real-time earnings ----

    static bool insert_money_fund_real_time_earnings(
        const QVariant &fund_code, const QVariant &fund_abbr,
        const QVariant &last_day_earnings_per_ten_thousand_units,
        const QVariant &last_day_seven_day_annualized_yield, const QVariant &last_day_net_asset_value,
        const QVariant &last_day_before_earnings_per_ten_thousand_units,
        const QVariant &last_day_before_seven_day_annualized_yield,
        const QVariant &last_day_before_net_asset_value, const QVariant &daily_increase,
        const QVariant &establishment_date, const QVariant &fund_manager, const QVariant &service_fee,
        const QVariant &buy_all, const QVariant &today_date, const QVariant &yesterday_date);
    // Earnings "---" are stored as 0; an earnings value that is no number fails the whole batch.
    static bool batch_insert_money_fund_real_time_earnings(const DataList &data_list);
    static bool delete_money_fund_real_time_earnings();
    static QList<MoneyFundRealTimeEarnings> query_money_fund_real_time_earnings_list();

    // ---- Exchange-traded fund latest net values ----

    static bool insert_exchange_traded_fund_net_value(
        const QVariant &fund_code, const QVariant &fund_abbr, const QVariant &fund_type,
        const QVariant &last_day_net_value, const QVariant &last_day_cumulative_net_value,
        const QVariant &last_day_before_net_value, const QVariant &last_day_before_cumulative_net_value,
        const QVariant &increase_value, const QVariant &increase_rate, const QVariant &market_price,
        const QVariant &discount_rate, const QVariant &today_date, const QVariant &yesterday_date);
    static bool batch_insert_exchange_traded_fund_net_value(const DataList &data_list);
    static bool delete_exchange_traded_fund_net_value();
    // A non-empty `fund_type` keeps the funds whose short name contains it.
    static QList<ExchangeTradedFundNetValue>
    query_exchange_traded_fund_net_value_list(const QString &fund_type = QString());

    // ---- Fund rankings ----

    static bool insert_open_fund_rank(const QVariant &fund_code, const QVariant &fund_abbr,
                                      const QVariant &rank_date, const QVariant &unit_net_value,
                                      const QVariant &unit_cumulative_net_value,
                                      const QVariant &daily_growth_rate, const QVariant &past_week,
                                      const QVariant &past_month, const QVariant &past_3_month,
                                      const QVariant &past_6_month, const QVariant &past_year,
                                      const QVariant &past_2_year, const QVariant &past_3_year,
                                      const QVariant &this_year, const QVariant &since_establishment,
                                      const QVariant &custom, const QVariant &service_fee);
    static bool insert_money_fund_rank(
        const QVariant &fund_code, const QVariant &fund_abbr, const QVariant &rank_date,
        const QVariant &earnings_per_ten_thousand_units, const QVariant &annualized_yield_7_days,
        const QVariant &annualized_yield_14_days, const QVariant &annualized_yield_28_days,
        const QVariant &past_month, const QVariant &past_3_month, const QVariant &past_6_month,
        const QVariant &past_year, const QVariant &past_2_year, const QVariant &past_3_year,
        const QVariant &past_5_year, const QVariant &this_year, const QVariant &since_establishment,
        const QVariant &service_fee);
    static bool insert_exchange_fund_rank(
        const QVariant &fund_code, const QVariant &fund_abbr, const QVariant &rank_date,
        const QVariant &unit_net_value, const QVariant &unit_cumulative_net_value, const QVariant &past_week,
        const QVariant &past_month, const QVariant &past_3_month, const QVariant &past_6_month,
        const QVariant &past_year, const QVariant &past_2_year, const QVariant &past_3_year,
        const QVariant &this_year, const QVariant &since_establishment, const QVariant &establishment_date);
    static bool batch_insert_open_fund_rank(const DataList &data_list);
    static bool batch_insert_money_fund_rank(const DataList &data_list);
    static bool batch_insert_exchange_fund_rank(const DataList &data_list);
    static bool delete_open_fund_rank();
    static bool delete_money_fund_rank();
    static bool delete_exchange_fund_rank();
    // A non-empty `fund_type` keeps the funds whose archive type contains it.
    static QList<OpenFundRank> query_open_fund_rank_list(const QString &fund_type = QString());
    static QList<MoneyFundRank> query_money_fund_rank_list();
    static QList<ExchangeFundRank> query_exchange_fund_rank_list();

    // ---- Ratings and fund kind ----

    static bool delete_fund_rating_all();
    // Rows of the 13 columns of fund_rating_all, all stored as text.
    static bool batch_insert_fund_rating_all(const DataList &data_list);
    static QList<FundRatingSummary> query_fund_rating_by_fund_code(const QString &fund_code);
    // Keys "fund_code", "fund_abbr", "fund_type", "fund_cate" ("open_fund", "exchange_fund", "money_fund",
    // "unknow_fund"; open-end tested first).
    static std::optional<QVariantMap> query_fund_primary_type(const QString &fund_code);
    // Money-market first (archive type containing "货币" or an earnings row), then exchange-traded, then
    // open-end; UnknownFund when none or when the fund is not in the archive.
    static FundPrimaryClassification query_fund_primary_classification(const QString &fund_code);

    // ---- Followed funds ----

    // Read here; written through FollowedSet only, so every page follows each write.
    // Keys "id", "fund_code", "add_date"; latest follow first.
    static QList<QVariantMap> query_my_fund_list(const QVariant &user_id);
    // Keys "fund_code", "fund_abbr", "fund_type", "fund_cate", "add_date"; "全部" means every type.
    static QList<QVariantMap> query_my_fund_list_detail(const QVariant &user_id,
                                                        const QString &fund_type = QStringLiteral("全部"));

    // ---- Local ledger: ledgers and holdings ----

    static bool create_table_fund_ledger();
    static bool insert_ledger(const QVariant &user_id, const QVariant &ledger_name,
                              const QVariant &description, const QVariant &created_date,
                              const QVariant &updated_date);
    static bool update_ledger(const QVariant &ledger_id, const QVariant &ledger_name,
                              const QVariant &description, const QVariant &updated_date);
    // Removes the ledger with its holdings, transactions and plans in one transaction.
    static bool delete_ledger(const QVariant &ledger_id);
    // Keys "id", "ledger_name", "description", "created_date", "updated_date"; newest first.
    static QList<QVariantMap> query_ledger_list(const QVariant &user_id);
    // Keys "id", "user_id", "ledger_name", "description", "created_date", "updated_date".
    static std::optional<QVariantMap> query_ledger_by_id(const QVariant &ledger_id);
    static bool create_table_ledger_holding();
    static bool insert_ledger_holding(const LedgerHolding &holding);
    // A null or empty `status` leaves the stored status.
    static bool update_ledger_holding_shares(const QVariant &holding_id, const QVariant &total_shares,
                                             const QVariant &total_cost, const QVariant &avg_cost_price,
                                             const QVariant &market_value, const QVariant &total_profit,
                                             const QVariant &profit_rate, const QVariant &last_trade_date,
                                             const QVariant &status = QVariant());
    static bool delete_ledger_holding(const QVariant &holding_id);
    // The 14 holding keys (no "ledger_id"); largest market value first.
    static QList<QVariantMap> query_ledger_holdings(const QVariant &ledger_id,
                                                    const QVariant &status = QStringLiteral("holding"));
    static std::optional<QVariantMap> query_ledger_holding_by_fund(const QVariant &ledger_id,
                                                                   const QVariant &fund_code);

    // ---- Local ledger: transactions and automatic investment ----

    static bool create_table_ledger_transaction();
    static bool insert_ledger_transaction(const LedgerTransaction &txn);
    // The 14 transaction keys (no "ledger_id"); latest trade date first. A null or empty type means all.
    static QList<QVariantMap> query_ledger_transactions(const QVariant &ledger_id,
                                                        const QVariant &trade_type = QVariant());
    static bool delete_ledger_transaction(const QVariant &transaction_id);
    static bool delete_ledger_transactions_by_fund(const QVariant &ledger_id, const QVariant &fund_code);
    static bool create_table_ledger_auto_invest();
    static bool insert_ledger_auto_invest(const LedgerAutoInvest &invest);
    static bool update_ledger_auto_invest_status(const QVariant &invest_id, const QVariant &status);
    static bool update_ledger_auto_invest(const LedgerAutoInvest &invest);
    static bool delete_ledger_auto_invest(const QVariant &invest_id);
    // The 12 plan keys (no "ledger_id"); newest first.
    static QList<QVariantMap> query_ledger_auto_invest_list(const QVariant &ledger_id);

    // ---- Fund detail bundles ----

    static FundDetailBundle query_open_fund_overview_detail(const QString &fund_code);
    static FundDetailBundle query_open_fund_overview_detail_without_rating(const QString &fund_code);
    static FundDetailBundle query_fund_archive_and_overview(const QString &fund_code);
    static FundDetailBundle query_open_fund_detail(const QString &fund_code);
    static FundDetailBundle query_exchange_fund_overview_detail(const QString &fund_code);
    static FundDetailBundle query_exchange_fund_overview_detail_without_rating(const QString &fund_code);
    // Ranking and rating rows are optional here: all five keys are filled whenever the archive, earnings and
    // overview rows exist; the fields taken from a missing ranking or rating row are null.
    static FundDetailBundle query_money_fund_overview_detail(const QString &fund_code);

    // ---- Fund overview cache ----

    static std::optional<FundOverView> query_open_fund_overview(const QString &fund_code);
    // Replaces the fund's earlier overview; the record's id is not stored.
    static bool insert_fund_overview(const FundOverView &fund_overview);

    // ---- Net-value and earnings histories ----

    // Rows of fund code, "YYYY-MM-DD", net value, daily growth rate. Days already stored are kept as stored.
    // A daily growth that is null or the empty text (a first day, a day after a suspension) is stored as
    // NULL; the net values as numbers.
    static bool batch_insert_open_fund_history_net_value(const DataList &data_list);
    static bool batch_insert_open_fund_history_cumulative_net_value(const DataList &data_list);
    // Rows of fund code, date, unit and cumulative net value, growth rate, purchase and redemption status.
    static bool batch_insert_exchange_fund_history_net_value(const DataList &data_list);
    // Rows of fund code, date, earnings per 10,000 units, 7-day yield, purchase and redemption status.
    static bool batch_insert_money_fund_history_earnings(const DataList &data_list);

    // Whole series, oldest first. The open-end reads list the days stored in both open-end series.
    static QList<FundHistoryNetValue> query_open_fund_history_net_value(const QString &fund_code);
    static QList<FundHistoryNetValue> query_open_fund_history_cumulative_net_value(const QString &fund_code);
    static QList<ExchangeFundHistoryNetValue> query_exchange_fund_history_net_value(const QString &fund_code);
    static QList<MoneyFundHistoryEarnings> query_money_fund_history_earnings_value(const QString &fund_code);

    // Latest stored date text of the fund's series.
    static std::optional<QString> query_open_fund_history_net_value_last_date(const QString &fund_code);
    static std::optional<QString>
    query_open_fund_history_cumulative_net_value_last_date(const QString &fund_code);
    static std::optional<QString> query_exchange_fund_history_net_value_last_date(const QString &fund_code);
    static std::optional<QString> query_money_fund_history_earnings_last_date(const QString &fund_code);

    // ---- History series by duration ----

    // Duration keys: "all", "one_month_ago", "three_month_ago", "six_month_ago", "one_year_ago",
    // "three_year_ago", "five_year_ago", "this_year" (any other text counts as "this_year"). Periods end on
    // the latest stored date of the anchoring series and count back from it; both ends are inclusive.
    // The open-end results come oldest first, the exchange-traded and money-market results newest first.
    static QList<FundHistoryNetValue>
    query_open_fund_history_unit_net_value_by_duration(const QString &fund_code,
                                                       const QString &duration = QStringLiteral("all"));
    static QList<FundHistoryNetValue>
    query_open_fund_history_cumulative_net_value_by_duration(const QString &fund_code,
                                                             const QString &duration = QStringLiteral("all"));
    static QList<FundHistoryNetValue>
    query_open_fund_history_net_value_by_duration(const QString &fund_code,
                                                  const QString &duration = QStringLiteral("all"));
    static QList<FundHistoryNetValue>
    query_open_fund_history_all_net_value_by_duration(const QString &fund_code,
                                                      const QString &duration = QStringLiteral("all"));
    static QList<ExchangeFundHistoryNetValue>
    query_exchange_fund_history_all_net_value_by_duration(const QString &fund_code,
                                                          const QString &duration = QStringLiteral("all"));
    static QList<MoneyFundHistoryEarnings>
    query_money_fund_history_earnings_by_duration(const QString &fund_code,
                                                  const QString &duration = QStringLiteral("all"));

    // First day of the period `duration` that ends on `latest`; none for "all".
    static std::optional<QDate> duration_first_date(const QDate &latest, const QString &duration);
};
