#pragma once

// The plain value records that carry fund data and ledger rows through the program.
//
// Records hand values over exactly as their source gives them: any field may hold null (an invalid
// QVariant), and a field meant to carry a number may hold text, so every field is a QVariant and every
// reader treats it as possibly null and possibly of another type. A record checks and converts nothing,
// except where a builder says so. Every construction supplies every field; there is no default.
//
// Each record offers:
//   - the constructor taking every field in declaration order;
//   - from_values (a positional database row), from_map (by field name, every field required) and
//     from_json (a JSON object, missing keys become null);
//   - field access by member or by name, the listing of fields in declaration order, and equality over
//     all fields in declaration order.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <utility>

// A JSON value as a record value: null stays null, text becomes QString, an integer qlonglong (qulonglong
// above its range), a floating value double, a boolean bool, arrays and objects QVariantList/QVariantMap.
QVariant record_value_from_json(const nlohmann::ordered_json &value);

// One fund of the fund archive, the list of all funds (table fund_archive).
class OpenFundArchive
{
public:
    // Every field, in declaration order.
    OpenFundArchive(QVariant id, QVariant fund_code, QVariant fund_pinyin, QVariant fund_abbr,
                    QVariant fund_type, QVariant fund_pinyin_full_name);

    static const QStringList &field_names();
    // Positional, in declaration order (a database row); empty unless exactly one value per field.
    static std::optional<OpenFundArchive> from_values(const QVariantList &values);
    // By field name; empty when a field is missing. Other keys are ignored.
    static std::optional<OpenFundArchive> from_map(const QVariantMap &fields);
    // From a JSON object keyed by field name, null for a missing key. Empty when not an object.
    static std::optional<OpenFundArchive> from_json(const nlohmann::ordered_json &row);

    QVariantList values() const;
    // Field name to value, in declaration order.
    QList<std::pair<QString, QVariant>> to_fields() const;
    QVariant field(const QString &name) const;
    bool set_field(const QString &name, const QVariant &value);
    bool operator==(const OpenFundArchive &other) const;

    QVariant id;
    QVariant fund_code;
    QVariant fund_pinyin;
    QVariant fund_abbr;
    QVariant fund_type;
    QVariant fund_pinyin_full_name;
};
// Six QVariants move by plain copy: a list of the whole archive grows without copying each row.
Q_DECLARE_TYPEINFO(OpenFundArchive, Q_RELOCATABLE_TYPE);

// A fund's basic facts, as the overview reply words them (cached in fund_overview).
class FundOverView
{
public:
    // Every field, in declaration order.
    FundOverView(QVariant id, QVariant fund_code, QVariant fund_abbr, QVariant fund_name, QVariant fund_type,
                 QVariant publish_date, QVariant establishment_date, QVariant asset_size,
                 QVariant market_share_size, QVariant fund_company, QVariant fund_hosting,
                 QVariant fund_manager, QVariant distribute_since_establishment, QVariant manage_fee_rate,
                 QVariant hosting_fee_rate, QVariant sell_service_fee_rate,
                 QVariant max_subscription_fee_rate, QVariant max_purchase_fee_rate,
                 QVariant max_redeem_fee_rate, QVariant performance_benchmark, QVariant tracked_target);

    static const QStringList &field_names();
    // Positional, in declaration order (a database row); empty unless exactly one value per field.
    static std::optional<FundOverView> from_values(const QVariantList &values);
    // By field name; empty when a field is missing. Other keys are ignored.
    static std::optional<FundOverView> from_map(const QVariantMap &fields);
    // From a JSON object keyed as in the reply, null for a missing key. Empty when not an object.
    static std::optional<FundOverView> from_json(const nlohmann::ordered_json &row);
    // From the first element of the overview reply's data: id 0, fund_code cut to its first six characters,
    // every other field from its key (null when absent). Empty when the element is not an object.
    static std::optional<FundOverView> from_overview_reply(const nlohmann::ordered_json &element);

    QVariantList values() const;
    // Field name to value, in declaration order.
    QList<std::pair<QString, QVariant>> to_fields() const;
    QVariant field(const QString &name) const;
    bool set_field(const QString &name, const QVariant &value);
    bool operator==(const FundOverView &other) const;

    QVariant id;
    QVariant fund_code;
    QVariant fund_abbr;
    QVariant fund_name;
    QVariant fund_type;
    QVariant publish_date;
    QVariant establishment_date;
    QVariant asset_size;
    QVariant market_share_size;
    QVariant fund_company;
    QVariant fund_hosting;
    QVariant fund_manager;
    QVariant distribute_since_establishment;
    QVariant manage_fee_rate;
    QVariant hosting_fee_rate;
    QVariant sell_service_fee_rate;
    QVariant max_subscription_fee_rate;
    QVariant max_purchase_fee_rate;
    QVariant max_redeem_fee_rate;
    QVariant performance_benchmark;
    QVariant tracked_target;
};

// The two latest net values of an open-end fund with its ratings and trading status.
class FundNetValue
{
public:
    // Every field, in declaration order.
    FundNetValue(QVariant id, QVariant fund_code, QVariant fund_abbr, QVariant fund_type,
                 QVariant last_day_net_value, QVariant last_day_cumulative_net_value,
                 QVariant last_day_before_net_value, QVariant last_day_before_cumulative_net_value,
                 QVariant daily_growth_value, QVariant daily_growth_rate, QVariant fund_rating_cx,
                 QVariant fund_rating_zs, QVariant subscription_status, QVariant redemption_status,
                 QVariant service_fee, QVariant today_date, QVariant yesterday_date);

    static const QStringList &field_names();
    // Positional, in declaration order (a database row); empty unless exactly one value per field.
    static std::optional<FundNetValue> from_values(const QVariantList &values);
    // By field name; empty when a field is missing. Other keys are ignored.
    static std::optional<FundNetValue> from_map(const QVariantMap &fields);
    // From a service row: each field from its service key, null when the row lacks it.
    static std::optional<FundNetValue> from_json(const nlohmann::ordered_json &row);

    QVariantList values() const;
    // Field name to value, in declaration order.
    QList<std::pair<QString, QVariant>> to_fields() const;
    QVariant field(const QString &name) const;
    bool set_field(const QString &name, const QVariant &value);
    bool operator==(const FundNetValue &other) const;

    QVariant id;
    QVariant fund_code;
    QVariant fund_abbr;
    QVariant fund_type;
    QVariant last_day_net_value;
    QVariant last_day_cumulative_net_value;
    QVariant last_day_before_net_value;
    QVariant last_day_before_cumulative_net_value;
    QVariant daily_growth_value;
    QVariant daily_growth_rate;
    QVariant fund_rating_cx;
    QVariant fund_rating_zs;
    QVariant subscription_status;
    QVariant redemption_status;
    QVariant service_fee;
    QVariant today_date;
    QVariant yesterday_date;
};

// The daily growth ("日增长率") of one day of a net-value history reply: null when the row lacks it or
// holds null or the empty text (a fund's first day, a day after a suspension), the number when it
// holds a number or a text that reads as one; nothing for any other value.
std::optional<QVariant> history_daily_growth(const nlohmann::ordered_json &row);

// One day of an open-end fund's net-value history.
class FundHistoryNetValue
{
public:
    // Every field, in declaration order.
    FundHistoryNetValue(QVariant id, QVariant fund_code, QVariant net_value_date, QVariant net_value,
                        QVariant cumulative_net_value, QVariant daily_growth_rate);

    static const QStringList &field_names();
    // Positional, in declaration order (a database row); empty unless exactly one value per field.
    static std::optional<FundHistoryNetValue> from_values(const QVariantList &values);
    // By field name; empty when a field is missing. Other keys are ignored.
    static std::optional<FundHistoryNetValue> from_map(const QVariantMap &fields);
    // From a JSON object keyed by field name, null for a missing key. Empty when not an object.
    static std::optional<FundHistoryNetValue> from_json(const nlohmann::ordered_json &row);

    QVariantList values() const;
    // Field name to value, in declaration order.
    QList<std::pair<QString, QVariant>> to_fields() const;
    QVariant field(const QString &name) const;
    bool set_field(const QString &name, const QVariant &value);
    bool operator==(const FundHistoryNetValue &other) const;

    QVariant id;
    QVariant fund_code;
    QVariant net_value_date;
    QVariant net_value;
    QVariant cumulative_net_value;
    QVariant daily_growth_rate;
};

// The two latest earnings of a money-market fund with its ratings and facts.
class MoneyFundRealTimeEarnings
{
public:
    // Every field, in declaration order.
    MoneyFundRealTimeEarnings(QVariant id, QVariant fund_code, QVariant fund_abbr,
                              QVariant last_day_earnings_per_ten_thousand_units,
                              QVariant last_day_seven_day_annualized_yield, QVariant last_day_net_asset_value,
                              QVariant last_day_before_earnings_per_ten_thousand_units,
                              QVariant last_day_before_seven_day_annualized_yield,
                              QVariant last_day_before_net_asset_value, QVariant daily_increase,
                              QVariant fund_rating_cx, QVariant fund_rating_jajx, QVariant establishment_date,
                              QVariant fund_manager, QVariant service_fee, QVariant buy_all,
                              QVariant today_date, QVariant yesterday_date);

    static const QStringList &field_names();
    // Positional, in declaration order (a database row); empty unless exactly one value per field.
    static std::optional<MoneyFundRealTimeEarnings> from_values(const QVariantList &values);
    // By field name; empty when a field is missing. Other keys are ignored.
    static std::optional<MoneyFundRealTimeEarnings> from_map(const QVariantMap &fields);
    // From a service row: each field from its service key, null when the row lacks it.
    static std::optional<MoneyFundRealTimeEarnings> from_json(const nlohmann::ordered_json &row);

    QVariantList values() const;
    // Field name to value, in declaration order.
    QList<std::pair<QString, QVariant>> to_fields() const;
    QVariant field(const QString &name) const;
    bool set_field(const QString &name, const QVariant &value);
    bool operator==(const MoneyFundRealTimeEarnings &other) const;

    QVariant id;
    QVariant fund_code;
    QVariant fund_abbr;
    QVariant last_day_earnings_per_ten_thousand_units;
    QVariant last_day_seven_day_annualized_yield;
    QVariant last_day_net_asset_value;
    QVariant last_day_before_earnings_per_ten_thousand_units;
    QVariant last_day_before_seven_day_annualized_yield;
    QVariant last_day_before_net_asset_value;
    QVariant daily_increase;
    QVariant fund_rating_cx;
    QVariant fund_rating_jajx;
    QVariant establishment_date;
    QVariant fund_manager;
    QVariant service_fee;
    QVariant buy_all;
    QVariant today_date;
    QVariant yesterday_date;
};

// One day of a money-market fund's earnings history.
class MoneyFundHistoryEarnings
{
public:
    // Every field, in declaration order.
    MoneyFundHistoryEarnings(QVariant id, QVariant fund_code, QVariant value_date,
                             QVariant earnings_per_ten_thousand_units, QVariant seven_day_annualized_yield,
                             QVariant purchase_status, QVariant redeem_status);

    static const QStringList &field_names();
    // Positional, in declaration order (a database row); empty unless exactly one value per field.
    static std::optional<MoneyFundHistoryEarnings> from_values(const QVariantList &values);
    // By field name; empty when a field is missing. Other keys are ignored.
    static std::optional<MoneyFundHistoryEarnings> from_map(const QVariantMap &fields);
    // From a JSON object keyed by field name, null for a missing key. Empty when not an object.
    static std::optional<MoneyFundHistoryEarnings> from_json(const nlohmann::ordered_json &row);

    QVariantList values() const;
    // Field name to value, in declaration order.
    QList<std::pair<QString, QVariant>> to_fields() const;
    QVariant field(const QString &name) const;
    bool set_field(const QString &name, const QVariant &value);
    bool operator==(const MoneyFundHistoryEarnings &other) const;

    QVariant id;
    QVariant fund_code;
    QVariant value_date;
    QVariant earnings_per_ten_thousand_units;
    QVariant seven_day_annualized_yield;
    QVariant purchase_status;
    QVariant redeem_status;
};

// The two latest net values of an exchange-traded fund with its market price.
class ExchangeTradedFundNetValue
{
public:
    // Every field, in declaration order.
    ExchangeTradedFundNetValue(QVariant id, QVariant fund_code, QVariant fund_abbr, QVariant fund_type,
                               QVariant last_day_net_value, QVariant last_day_cumulative_net_value,
                               QVariant last_day_before_net_value,
                               QVariant last_day_before_cumulative_net_value, QVariant daily_growth_value,
                               QVariant daily_growth_rate, QVariant fund_rating_cx, QVariant fund_rating_zs,
                               QVariant market_price, QVariant discount_rate, QVariant today_date,
                               QVariant yesterday_date);

    static const QStringList &field_names();
    // Positional, in declaration order (a database row); empty unless exactly one value per field.
    static std::optional<ExchangeTradedFundNetValue> from_values(const QVariantList &values);
    // By field name; empty when a field is missing. Other keys are ignored.
    static std::optional<ExchangeTradedFundNetValue> from_map(const QVariantMap &fields);
    // From a service row: each field from its service key, null when the row lacks it.
    static std::optional<ExchangeTradedFundNetValue> from_json(const nlohmann::ordered_json &row);

    QVariantList values() const;
    // Field name to value, in declaration order.
    QList<std::pair<QString, QVariant>> to_fields() const;
    QVariant field(const QString &name) const;
    bool set_field(const QString &name, const QVariant &value);
    bool operator==(const ExchangeTradedFundNetValue &other) const;

    QVariant id;
    QVariant fund_code;
    QVariant fund_abbr;
    QVariant fund_type;
    QVariant last_day_net_value;
    QVariant last_day_cumulative_net_value;
    QVariant last_day_before_net_value;
    QVariant last_day_before_cumulative_net_value;
    QVariant daily_growth_value;
    QVariant daily_growth_rate;
    QVariant fund_rating_cx;
    QVariant fund_rating_zs;
    QVariant market_price;
    QVariant discount_rate;
    QVariant today_date;
    QVariant yesterday_date;
};

// One day of an exchange-traded fund's net-value history.
class ExchangeFundHistoryNetValue
{
public:
    // Every field, in declaration order.
    ExchangeFundHistoryNetValue(QVariant id, QVariant fund_code, QVariant net_value_date, QVariant net_value,
                                QVariant cumulative_net_value, QVariant daily_growth_rate,
                                QVariant purchase_status, QVariant redeem_status);

    static const QStringList &field_names();
    // Positional, in declaration order (a database row); empty unless exactly one value per field.
    static std::optional<ExchangeFundHistoryNetValue> from_values(const QVariantList &values);
    // By field name; empty when a field is missing. Other keys are ignored.
    static std::optional<ExchangeFundHistoryNetValue> from_map(const QVariantMap &fields);
    // From a JSON object keyed by field name, null for a missing key. Empty when not an object.
    static std::optional<ExchangeFundHistoryNetValue> from_json(const nlohmann::ordered_json &row);

    QVariantList values() const;
    // Field name to value, in declaration order.
    QList<std::pair<QString, QVariant>> to_fields() const;
    QVariant field(const QString &name) const;
    bool set_field(const QString &name, const QVariant &value);
    bool operator==(const ExchangeFundHistoryNetValue &other) const;

    QVariant id;
    QVariant fund_code;
    QVariant net_value_date;
    QVariant net_value;
    QVariant cumulative_net_value;
    QVariant daily_growth_rate;
    QVariant purchase_status;
    QVariant redeem_status;
};

// One row of the open-end fund ranking (returns in percent).
class OpenFundRank
{
public:
    // Every field, in declaration order.
    OpenFundRank(QVariant id, QVariant fund_code, QVariant fund_abbr, QVariant fund_type, QVariant rank_date,
                 QVariant unit_net_value, QVariant unit_cumulative_net_value, QVariant daily_growth_rate,
                 QVariant past_week, QVariant past_month, QVariant past_3_month, QVariant past_6_month,
                 QVariant past_year, QVariant past_2_year, QVariant past_3_year, QVariant this_year,
                 QVariant since_establishment, QVariant custom, QVariant service_fee);

    static const QStringList &field_names();
    // Positional, in declaration order (a database row); empty unless exactly one value per field.
    static std::optional<OpenFundRank> from_values(const QVariantList &values);
    // By field name; empty when a field is missing. Other keys are ignored.
    static std::optional<OpenFundRank> from_map(const QVariantMap &fields);
    // From a JSON object keyed by field name, null for a missing key. Empty when not an object.
    static std::optional<OpenFundRank> from_json(const nlohmann::ordered_json &row);

    QVariantList values() const;
    // Field name to value, in declaration order.
    QList<std::pair<QString, QVariant>> to_fields() const;
    QVariant field(const QString &name) const;
    bool set_field(const QString &name, const QVariant &value);
    bool operator==(const OpenFundRank &other) const;

    QVariant id;
    QVariant fund_code;
    QVariant fund_abbr;
    QVariant fund_type;
    QVariant rank_date;
    QVariant unit_net_value;
    QVariant unit_cumulative_net_value;
    QVariant daily_growth_rate;
    QVariant past_week;
    QVariant past_month;
    QVariant past_3_month;
    QVariant past_6_month;
    QVariant past_year;
    QVariant past_2_year;
    QVariant past_3_year;
    QVariant this_year;
    QVariant since_establishment;
    QVariant custom;
    QVariant service_fee;
};

// One row of the money-market fund ranking.
class MoneyFundRank
{
public:
    // Every field, in declaration order.
    MoneyFundRank(QVariant id, QVariant fund_code, QVariant fund_abbr, QVariant rank_date,
                  QVariant earnings_per_ten_thousand_units, QVariant annualized_yield_7_days,
                  QVariant annualized_yield_14_days, QVariant annualized_yield_28_days, QVariant past_month,
                  QVariant past_3_month, QVariant past_6_month, QVariant past_year, QVariant past_2_year,
                  QVariant past_3_year, QVariant past_5_year, QVariant this_year,
                  QVariant since_establishment, QVariant service_fee);

    static const QStringList &field_names();
    // Positional, in declaration order (a database row); empty unless exactly one value per field.
    static std::optional<MoneyFundRank> from_values(const QVariantList &values);
    // By field name; empty when a field is missing. Other keys are ignored.
    static std::optional<MoneyFundRank> from_map(const QVariantMap &fields);
    // From a JSON object keyed by field name, null for a missing key. Empty when not an object.
    static std::optional<MoneyFundRank> from_json(const nlohmann::ordered_json &row);

    QVariantList values() const;
    // Field name to value, in declaration order.
    QList<std::pair<QString, QVariant>> to_fields() const;
    QVariant field(const QString &name) const;
    bool set_field(const QString &name, const QVariant &value);
    bool operator==(const MoneyFundRank &other) const;

    QVariant id;
    QVariant fund_code;
    QVariant fund_abbr;
    QVariant rank_date;
    QVariant earnings_per_ten_thousand_units;
    QVariant annualized_yield_7_days;
    QVariant annualized_yield_14_days;
    QVariant annualized_yield_28_days;
    QVariant past_month;
    QVariant past_3_month;
    QVariant past_6_month;
    QVariant past_year;
    QVariant past_2_year;
    QVariant past_3_year;
    QVariant past_5_year;
    QVariant this_year;
    QVariant since_establishment;
    QVariant service_fee;
};

// One row of the exchange-traded fund ranking.
class ExchangeFundRank
{
public:
    // Every field, in declaration order.
    ExchangeFundRank(QVariant id, QVariant fund_code, QVariant fund_abbr, QVariant fund_type,
                     QVariant rank_date, QVariant unit_net_value, QVariant unit_cumulative_net_value,
                     QVariant past_week, QVariant past_month, QVariant past_3_month, QVariant past_6_month,
                     QVariant past_year, QVariant past_2_year, QVariant past_3_year, QVariant this_year,
                     QVariant since_establishment, QVariant establishment_date);

    static const QStringList &field_names();
    // Positional, in declaration order (a database row); empty unless exactly one value per field.
    static std::optional<ExchangeFundRank> from_values(const QVariantList &values);
    // By field name; empty when a field is missing. Other keys are ignored.
    static std::optional<ExchangeFundRank> from_map(const QVariantMap &fields);
    // From a JSON object keyed by field name, null for a missing key. Empty when not an object.
    static std::optional<ExchangeFundRank> from_json(const nlohmann::ordered_json &row);

    QVariantList values() const;
    // Field name to value, in declaration order.
    QList<std::pair<QString, QVariant>> to_fields() const;
    QVariant field(const QString &name) const;
    bool set_field(const QString &name, const QVariant &value);
    bool operator==(const ExchangeFundRank &other) const;

    QVariant id;
    QVariant fund_code;
    QVariant fund_abbr;
    QVariant fund_type;
    QVariant rank_date;
    QVariant unit_net_value;
    QVariant unit_cumulative_net_value;
    QVariant past_week;
    QVariant past_month;
    QVariant past_3_month;
    QVariant past_6_month;
    QVariant past_year;
    QVariant past_2_year;
    QVariant past_3_year;
    QVariant this_year;
    QVariant since_establishment;
    QVariant establishment_date;
};

// One stock in a fund's portfolio.
class FundStockHold
{
public:
    // Every field, in declaration order.
    FundStockHold(QVariant id, QVariant fund_code, QVariant stock_code, QVariant stock_name,
                  QVariant proportion_of_net_value, QVariant number_of_shares_held, QVariant market_value,
                  QVariant season);

    static const QStringList &field_names();
    // Positional, in declaration order (a database row); empty unless exactly one value per field.
    static std::optional<FundStockHold> from_values(const QVariantList &values);
    // By field name; empty when a field is missing. Other keys are ignored.
    static std::optional<FundStockHold> from_map(const QVariantMap &fields);
    // From a JSON object keyed as in the reply, null for a missing key. Empty when not an object.
    static std::optional<FundStockHold> from_json(const nlohmann::ordered_json &row);
    // From one element of the stock holdings reply: id 0, fund_code the page's fund. Empty when not an
    // object.
    static std::optional<FundStockHold> from_reply_row(const nlohmann::ordered_json &row,
                                                       const QString &fund_code);

    QVariantList values() const;
    // Field name to value, in declaration order.
    QList<std::pair<QString, QVariant>> to_fields() const;
    QVariant field(const QString &name) const;
    bool set_field(const QString &name, const QVariant &value);
    bool operator==(const FundStockHold &other) const;

    QVariant id;
    QVariant fund_code;
    QVariant stock_code;
    QVariant stock_name;
    QVariant proportion_of_net_value;
    QVariant number_of_shares_held;
    QVariant market_value;
    QVariant season;
};

// One bond in a fund's portfolio.
class FundBondHold
{
public:
    // Every field, in declaration order.
    FundBondHold(QVariant id, QVariant fund_code, QVariant bond_code, QVariant bond_name,
                 QVariant proportion_of_net_value, QVariant market_value, QVariant season);

    static const QStringList &field_names();
    // Positional, in declaration order (a database row); empty unless exactly one value per field.
    static std::optional<FundBondHold> from_values(const QVariantList &values);
    // By field name; empty when a field is missing. Other keys are ignored.
    static std::optional<FundBondHold> from_map(const QVariantMap &fields);
    // From a JSON object keyed as in the reply, null for a missing key. Empty when not an object.
    static std::optional<FundBondHold> from_json(const nlohmann::ordered_json &row);
    // From one element of the bond holdings reply: id the row's "序号" as an integer (a number cut to its
    // whole part; null when it cannot be read), fund_code the page's fund. Empty when the row is not an
    // object.
    static std::optional<FundBondHold> from_reply_row(const nlohmann::ordered_json &row,
                                                      const QString &fund_code);

    QVariantList values() const;
    // Field name to value, in declaration order.
    QList<std::pair<QString, QVariant>> to_fields() const;
    QVariant field(const QString &name) const;
    bool set_field(const QString &name, const QVariant &value);
    bool operator==(const FundBondHold &other) const;

    QVariant id;
    QVariant fund_code;
    QVariant bond_code;
    QVariant bond_name;
    QVariant proportion_of_net_value;
    QVariant market_value;
    QVariant season;
};

// One industry in a fund's industry allocation.
class FundIndustryHold
{
public:
    // Every field, in declaration order.
    FundIndustryHold(QVariant id, QVariant fund_code, QVariant industry_name,
                     QVariant proportion_of_net_value, QVariant market_value, QVariant deadline);

    static const QStringList &field_names();
    // Positional, in declaration order (a database row); empty unless exactly one value per field.
    static std::optional<FundIndustryHold> from_values(const QVariantList &values);
    // By field name; empty when a field is missing. Other keys are ignored.
    static std::optional<FundIndustryHold> from_map(const QVariantMap &fields);
    // From a JSON object keyed as in the reply, null for a missing key. Empty when not an object.
    static std::optional<FundIndustryHold> from_json(const nlohmann::ordered_json &row);
    // From one element of the industry allocation reply; id as for FundBondHold.
    static std::optional<FundIndustryHold> from_reply_row(const nlohmann::ordered_json &row,
                                                          const QString &fund_code);

    QVariantList values() const;
    // Field name to value, in declaration order.
    QList<std::pair<QString, QVariant>> to_fields() const;
    QVariant field(const QString &name) const;
    bool set_field(const QString &name, const QVariant &value);
    bool operator==(const FundIndustryHold &other) const;

    QVariant id;
    QVariant fund_code;
    QVariant industry_name;
    QVariant proportion_of_net_value;
    QVariant market_value;
    QVariant deadline;
};

// One asset class in a fund's asset allocation.
class FundIndividualHold
{
public:
    // Every field, in declaration order.
    FundIndividualHold(QVariant id, QVariant fund_code, QVariant asset_name, QVariant asset_percent,
                       QVariant quarter);

    static const QStringList &field_names();
    // Positional, in declaration order (a database row); empty unless exactly one value per field.
    static std::optional<FundIndividualHold> from_values(const QVariantList &values);
    // By field name; empty when a field is missing. Other keys are ignored.
    static std::optional<FundIndividualHold> from_map(const QVariantMap &fields);
    // From a JSON object keyed as in the reply, null for a missing key. Empty when not an object.
    static std::optional<FundIndividualHold> from_json(const nlohmann::ordered_json &row);
    // From one element of the asset allocation reply: id 0, fund_code and quarter from the page.
    static std::optional<FundIndividualHold> from_reply_row(const nlohmann::ordered_json &row,
                                                            const QString &fund_code, const QString &quarter);

    QVariantList values() const;
    // Field name to value, in declaration order.
    QList<std::pair<QString, QVariant>> to_fields() const;
    QVariant field(const QString &name) const;
    bool set_field(const QString &name, const QVariant &value);
    bool operator==(const FundIndividualHold &other) const;

    QVariant id;
    QVariant fund_code;
    QVariant asset_name;
    QVariant asset_percent;
    QVariant quarter;
};

// One fund's ratings by five rating agencies (table fund_rating_all).
class FundRatingSummary
{
public:
    // Every field, in declaration order.
    FundRatingSummary(QVariant id, QVariant fund_code, QVariant fund_abbr, QVariant five_star_rating,
                      QVariant shanghai_securities, QVariant zhaoshang_securities,
                      QVariant jianjinxing_securities, QVariant chenxing_securities);

    static const QStringList &field_names();
    // Positional, in declaration order (a database row); empty unless exactly one value per field.
    static std::optional<FundRatingSummary> from_values(const QVariantList &values);
    // By field name; empty when a field is missing. Other keys are ignored.
    static std::optional<FundRatingSummary> from_map(const QVariantMap &fields);
    // From a JSON object keyed by field name, null for a missing key. Empty when not an object.
    static std::optional<FundRatingSummary> from_json(const nlohmann::ordered_json &row);

    QVariantList values() const;
    // Field name to value, in declaration order.
    QList<std::pair<QString, QVariant>> to_fields() const;
    QVariant field(const QString &name) const;
    bool set_field(const QString &name, const QVariant &value);
    bool operator==(const FundRatingSummary &other) const;

    QVariant id;
    QVariant fund_code;
    QVariant fund_abbr;
    QVariant five_star_rating;
    QVariant shanghai_securities;
    QVariant zhaoshang_securities;
    QVariant jianjinxing_securities;
    QVariant chenxing_securities;
};

// One ledger of a user (table fund_ledger).
class FundLedger
{
public:
    // Every field, in declaration order.
    FundLedger(QVariant id, QVariant user_id, QVariant ledger_name, QVariant description,
               QVariant created_date, QVariant updated_date);

    static const QStringList &field_names();
    // Positional, in declaration order (a database row); empty unless exactly one value per field.
    static std::optional<FundLedger> from_values(const QVariantList &values);
    // By field name; empty when a field is missing. Other keys are ignored.
    static std::optional<FundLedger> from_map(const QVariantMap &fields);
    // From a JSON object keyed by field name, null for a missing key. Empty when not an object.
    static std::optional<FundLedger> from_json(const nlohmann::ordered_json &row);

    QVariantList values() const;
    // Field name to value, in declaration order.
    QList<std::pair<QString, QVariant>> to_fields() const;
    QVariant field(const QString &name) const;
    bool set_field(const QString &name, const QVariant &value);
    bool operator==(const FundLedger &other) const;

    QVariant id;
    QVariant user_id;
    QVariant ledger_name;
    QVariant description;
    QVariant created_date;
    QVariant updated_date;
};

// One fund held in a ledger (table ledger_holding).
class LedgerHolding
{
public:
    // Every field, in declaration order.
    LedgerHolding(QVariant id, QVariant ledger_id, QVariant fund_code, QVariant fund_abbr, QVariant fund_type,
                  QVariant total_shares, QVariant total_cost, QVariant avg_cost_price,
                  QVariant latest_net_value, QVariant market_value, QVariant total_profit,
                  QVariant profit_rate, QVariant first_buy_date, QVariant last_trade_date, QVariant status);

    static const QStringList &field_names();
    // Positional, in declaration order (a database row); empty unless exactly one value per field.
    static std::optional<LedgerHolding> from_values(const QVariantList &values);
    // By field name; empty when a field is missing. Other keys are ignored.
    static std::optional<LedgerHolding> from_map(const QVariantMap &fields);
    // From a JSON object keyed by field name, null for a missing key. Empty when not an object.
    static std::optional<LedgerHolding> from_json(const nlohmann::ordered_json &row);

    QVariantList values() const;
    // Field name to value, in declaration order.
    QList<std::pair<QString, QVariant>> to_fields() const;
    QVariant field(const QString &name) const;
    bool set_field(const QString &name, const QVariant &value);
    bool operator==(const LedgerHolding &other) const;

    QVariant id;
    QVariant ledger_id;
    QVariant fund_code;
    QVariant fund_abbr;
    QVariant fund_type;
    QVariant total_shares;
    QVariant total_cost;
    QVariant avg_cost_price;
    QVariant latest_net_value;
    QVariant market_value;
    QVariant total_profit;
    QVariant profit_rate;
    QVariant first_buy_date;
    QVariant last_trade_date;
    QVariant status;
};

// One trade recorded in a ledger (table ledger_transaction).
class LedgerTransaction
{
public:
    // Every field, in declaration order.
    LedgerTransaction(QVariant id, QVariant ledger_id, QVariant fund_code, QVariant fund_abbr,
                      QVariant trade_type, QVariant trade_date, QVariant confirm_date, QVariant trade_amount,
                      QVariant trade_shares, QVariant trade_net_value, QVariant fee,
                      QVariant target_fund_code, QVariant target_fund_abbr, QVariant remark,
                      QVariant created_date);

    static const QStringList &field_names();
    // Positional, in declaration order (a database row); empty unless exactly one value per field.
    static std::optional<LedgerTransaction> from_values(const QVariantList &values);
    // By field name; empty when a field is missing. Other keys are ignored.
    static std::optional<LedgerTransaction> from_map(const QVariantMap &fields);
    // From a JSON object keyed by field name, null for a missing key. Empty when not an object.
    static std::optional<LedgerTransaction> from_json(const nlohmann::ordered_json &row);

    QVariantList values() const;
    // Field name to value, in declaration order.
    QList<std::pair<QString, QVariant>> to_fields() const;
    QVariant field(const QString &name) const;
    bool set_field(const QString &name, const QVariant &value);
    bool operator==(const LedgerTransaction &other) const;

    QVariant id;
    QVariant ledger_id;
    QVariant fund_code;
    QVariant fund_abbr;
    QVariant trade_type;
    QVariant trade_date;
    QVariant confirm_date;
    QVariant trade_amount;
    QVariant trade_shares;
    QVariant trade_net_value;
    QVariant fee;
    QVariant target_fund_code;
    QVariant target_fund_abbr;
    QVariant remark;
    QVariant created_date;
};

// One automatic investment plan in a ledger (table ledger_auto_invest).
class LedgerAutoInvest
{
public:
    // Every field, in declaration order.
    LedgerAutoInvest(QVariant id, QVariant ledger_id, QVariant fund_code, QVariant fund_abbr,
                     QVariant invest_amount, QVariant frequency, QVariant invest_day, QVariant start_date,
                     QVariant end_date, QVariant status, QVariant total_invested_count,
                     QVariant total_invested_amount, QVariant created_date);

    static const QStringList &field_names();
    // Positional, in declaration order (a database row); empty unless exactly one value per field.
    static std::optional<LedgerAutoInvest> from_values(const QVariantList &values);
    // By field name; empty when a field is missing. Other keys are ignored.
    static std::optional<LedgerAutoInvest> from_map(const QVariantMap &fields);
    // From a JSON object keyed by field name, null for a missing key. Empty when not an object.
    static std::optional<LedgerAutoInvest> from_json(const nlohmann::ordered_json &row);

    QVariantList values() const;
    // Field name to value, in declaration order.
    QList<std::pair<QString, QVariant>> to_fields() const;
    QVariant field(const QString &name) const;
    bool set_field(const QString &name, const QVariant &value);
    bool operator==(const LedgerAutoInvest &other) const;

    QVariant id;
    QVariant ledger_id;
    QVariant fund_code;
    QVariant fund_abbr;
    QVariant invest_amount;
    QVariant frequency;
    QVariant invest_day;
    QVariant start_date;
    QVariant end_date;
    QVariant status;
    QVariant total_invested_count;
    QVariant total_invested_amount;
    QVariant created_date;
};
