/*
 * Gives the fund and ledger record types one shared set of operations driven by a table per
 * record. Each table row links a field name, a JSON key and a member pointer, and the helper
 * templates walk that table to read maps and JSON rows, list values, look up, change and compare
 * fields. TAMREL_RECORD_OPERATIONS turns the helpers into member functions of a record.
 * Construction runs through a positional list, so table order, constructor parameter order and the
 * count given to the macro must agree. The from_reply_row functions and from_overview_reply
 * overwrite identifying fields after this generic reading.
 */
#include "common/data_class.h"

#include "common/json_read.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// One field of a record: its name, the key a JSON row carries it under and the member that holds it.
template <typename Record> struct RecordField
{
    // The C++ side of the mapping: field_names, from_map, field and set_field work with this text,
    // compared exactly and with case.
    const char *name;
    // Only the JSON reader uses this key. It may differ from the name, and for several records it
    // is Chinese text matched byte for byte as UTF-8.
    const char *json_key;
    // A pointer to member names the place inside a Record without holding one, so a single static
    // table serves reading and writing for every object of the type.
    QVariant Record::*member;
};

// The order of this vector is the order of values(), to_fields() and the list handed to
// from_values.
template <typename Record> using RecordFields = std::vector<RecordField<Record>>;

// Declared without a body: each record supplies an explicit specialization further down, placed
// before its macro line because the language requires a specialization to be declared before the
// first use that would instantiate the template.
template <typename Record> const RecordFields<Record> &record_fields();

// Builds the list anew on each call; the macro keeps the result in a function-local static, so
// field_names() pays for it once per record type and can return a reference.
template <typename Record> QStringList names_of()
{
    QStringList names;
    for (const auto &f : record_fields<Record>())
        names << QString::fromUtf8(f.name);
    return names;
}

// Strict reading by field name: one missing name refuses the whole map, while names the table does
// not know are ignored. This differs from record_from_json, which fills a missing key with an
// empty value.
template <typename Record> std::optional<Record> record_from_map(const QVariantMap &fields)
{
    QVariantList values;
    for (const auto &f : record_fields<Record>()) {
        const auto it = fields.constFind(QString::fromUtf8(f.name));
        // Presence is tested, not content: a key that holds an invalid QVariant passes and keeps
        // that value in the record.
        if (it == fields.constEnd())
            return std::nullopt;
        values << it.value();
    }
    // The list was filled in table order, and position alone decides which constructor parameter
    // gets a value. All parameters are QVariant, so two swapped table rows would compile and
    // silently exchange two fields.
    return Record::from_values(values);
}

// Lenient reading by JSON key: any object gives a record, even an empty one, whose fields are then
// all invalid QVariants. An array, text, number or null gives nothing. Keys outside the table are
// dropped.
template <typename Record> std::optional<Record> record_from_json(const nlohmann::ordered_json &row)
{
    if (!row.is_object())
        return std::nullopt;
    QVariantList values;
    for (const auto &f : record_fields<Record>()) {
        const auto it = row.find(f.json_key);
        // An absent key and a JSON null both end as an invalid QVariant, so the record cannot tell
        // them apart afterwards. A value is appended in either case, which keeps later values at
        // their positions.
        values << (it == row.end() ? QVariant() : record_value_from_json(*it));
    }
    return Record::from_values(values);
}

// The inverse of from_values: the list has the table's order and length, so passing it back
// rebuilds a record with the same field values.
template <typename Record> QVariantList record_values(const Record &record)
{
    QVariantList values;
    for (const auto &f : record_fields<Record>())
        values << record.*(f.member);
    return values;
}

// A list of pairs keeps the table's order, where a QVariantMap would sort the fields by name.
template <typename Record> QList<std::pair<QString, QVariant>> record_to_fields(const Record &record)
{
    QList<std::pair<QString, QVariant>> out;
    for (const auto &f : record_fields<Record>())
        out.append({QString::fromUtf8(f.name), record.*(f.member)});
    return out;
}

// A linear walk over the table, at most 21 comparisons for the widest record here. The result is a
// copy, so changing it leaves the record alone; set_field is the way to write by name.
template <typename Record> QVariant record_field(const Record &record, const QString &name)
{
    for (const auto &f : record_fields<Record>()) {
        if (name == QLatin1String(f.name))
            return record.*(f.member);
    }
    // An unknown name gives the same invalid QVariant as a known field without a value. A caller
    // that must tell the two apart can look in field_names().
    return {};
}

// Writes through the member pointer without checking or converting the value's type, so a text
// stored in a numeric field stays text and then compares unequal to the number.
template <typename Record> bool record_set_field(Record &record, const QString &name, const QVariant &value)
{
    for (const auto &f : record_fields<Record>()) {
        if (name == QLatin1String(f.name)) {
            record.*(f.member) = value;
            return true;
        }
    }
    return false;
}

// Field equality as the values themselves compare: numbers by value whatever their type (2 equals
// 2.0), but text never equals a number ("1" differs from 1), which QVariant alone would allow.
bool field_equal(const QVariant &a, const QVariant &b)
{
    // Only QString counts as text here; the rule concerns the stored types, not what the values
    // could convert to.
    const bool a_text = a.typeId() == QMetaType::QString;
    const bool b_text = b.typeId() == QMetaType::QString;
    // One side being text, or one side being empty, settles the matter as unequal. An absent value
    // therefore differs from 0 and from an empty text, while two absent values pass on to the
    // comparison below, which holds two invalid QVariants equal.
    if (a_text != b_text || a.isValid() != b.isValid())
        return false;
    return a == b;
}

// Compares the full table, id included, so two rows with the same data but different ids are
// unequal. It stops at the first difference.
template <typename Record> bool record_equal(const Record &a, const Record &b)
{
    for (const auto &f : record_fields<Record>()) {
        if (!field_equal(a.*(f.member), b.*(f.member)))
            return false;
    }
    return true;
}

// Positional construction from a list; the record's constructor takes each value in turn.
template <typename Record, std::size_t... I>
Record construct_from(const QVariantList &values, std::index_sequence<I...>)
{
    // The pack expands to values.at(0), values.at(1) and so on up to the count less one.
    // from_values checks the list's size first; without that check a short list would be read past
    // its end.
    return Record(values.at(I)...);
}

// The serial number "序号" of a holdings row as a whole number: an integer as it is, a floating value
// cut to its whole part, or a text of digits. Anything else is refused.
std::optional<qlonglong> serial_number(const nlohmann::ordered_json &row)
{
    const auto it = row.find("序号");
    if (it == row.end())
        return std::nullopt;
    // Unsigned must be tested before integer: nlohmann's is_number_integer() is true for unsigned
    // values too, and reading a number above the signed range as qint64 would change it.
    if (it->is_number_unsigned()) {
        const quint64 u = it->get<quint64>();
        // The limit is 9223372036854775807; one more has no qlonglong form and is refused instead
        // of wrapping to a negative number.
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qlonglong(u);
    }
    // Unsigned values have returned above, so what arrives here is a signed integer, such as -3,
    // and fits qint64 as stored.
    if (it->is_number_integer())
        return qlonglong(it->get<qint64>());
    if (it->is_number_float()) {
        // Cut to the whole part, inside the range only (the cast alone would be undefined outside it).
        const double d = std::trunc(it->get<double>());
        // 3.9 becomes 3 and -3.9 becomes -3. The bound stays a little inside the type's limit of
        // about 9.223e18, and NaN fails both comparisons, so neither an oversized value nor NaN
        // reaches the cast.
        if (d >= -9.2e18 && d <= 9.2e18)
            return qlonglong(d);
        return std::nullopt;
    }
    if (it->is_string()) {
        bool ok = false;
        // Surrounding spaces are removed and the rest must be a whole decimal number: " 12 " gives
        // 12, while "12.0" and an empty text fail, although the JSON number 12.0 is accepted
        // above.
        const qlonglong v = QString::fromStdString(it->get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return v;
    }
    return std::nullopt;
}

// Shared reading for the holdings records. The generic table reading fills the row's own fields
// first, then id and fund_code are replaced, the fund code always by the caller's argument. The
// flag picks between a fixed id of 0 and the row's serial number.
template <typename Record>
std::optional<Record> holding_from_row(const nlohmann::ordered_json &row, const QString &fund_code,
                                       bool id_from_serial)
{
    if (!row.is_object())
        return std::nullopt;
    // 0 is the id of records read without a serial number; it is a valid value, unlike the empty
    // QVariant that marks an unreadable serial below.
    QVariant id = 0;
    if (id_from_serial) {
        // Nothing shown uses the serial number: a row whose number cannot be read is kept without it.
        const auto serial = serial_number(row);
        // A serial of 5.0 gives 5, a text such as "n/a" gives an empty id. Both branches are
        // written as QVariant because the conditional needs one common type.
        id = serial ? QVariant(*serial) : QVariant();
    }
    // Holds a record for sure: the row is an object, and the counts given to the macro match the
    // tables of the records that use this function. If a count and its table disagreed, the
    // reading would return nothing and the lines below would dereference an empty optional.
    auto record = record_from_json<Record>(row);
    // Replaces whatever the table reading stored. For bonds and industries that was the raw "序号"
    // value, possibly a double or a text.
    record->id = id;
    record->fund_code = fund_code;
    return record;
}

} // namespace

// Maps each JSON kind to a Qt type and calls itself for the items of arrays and objects. Text
// becomes QString, whole numbers qlonglong where they fit, floating numbers double, and null an
// invalid QVariant, so a field's type in the record follows the row and not the table.
QVariant record_value_from_json(const nlohmann::ordered_json &value)
{
    switch (value.type()) {
    case nlohmann::ordered_json::value_t::null:
    case nlohmann::ordered_json::value_t::discarded:
        return {};
    case nlohmann::ordered_json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case nlohmann::ordered_json::value_t::boolean:
        return value.get<bool>();
    case nlohmann::ordered_json::value_t::number_integer:
        return qlonglong(value.get<qint64>());
    case nlohmann::ordered_json::value_t::number_unsigned: {
        const quint64 u = value.get<quint64>();
        // The parser stores non-negative integers as unsigned. Folding those up to the signed
        // maximum into qlonglong gives 7 and -7 the same Qt type; only larger numbers stay
        // qulonglong.
        if (u <= quint64(std::numeric_limits<qint64>::max()))
            return qlonglong(u);
        return qulonglong(u);
    }
    case nlohmann::ordered_json::value_t::number_float:
        // 2.0 stays a double here and is not folded into an integer; field_equal still treats it
        // as equal to 2.
        return value.get<double>();
    case nlohmann::ordered_json::value_t::array: {
        QVariantList list;
        // Items keep their order and their empty places: [1, null] becomes a list of two with an
        // invalid second entry. A nested array is appended as one item, not flattened.
        for (const auto &item : value)
            list << record_value_from_json(item);
        return list;
    }
    case nlohmann::ordered_json::value_t::object: {
        QVariantMap map;
        // An iterator is used because a range-for over an object yields values without their keys.
        // QVariantMap sorts by key, so the order of the JSON object is not kept.
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), record_value_from_json(it.value()));
        return map;
    }
    case nlohmann::ordered_json::value_t::binary:
        break;
    }
    // Reached by the binary kind, which has no counterpart here and counts as no value.
    return {};
}

// The operations every record shares, written once.
#define TAMREL_RECORD_OPERATIONS(Record, count)                                                              \
    const QStringList &Record::field_names()                                                                 \
    {                                                                                                        \
        static const QStringList names = names_of<Record>();                                                 \
        return names;                                                                                        \
    }                                                                                                        \
    std::optional<Record> Record::from_values(const QVariantList &values)                                    \
    {                                                                                                        \
        if (values.size() != qsizetype(count))                                                               \
            return std::nullopt;                                                                             \
        return construct_from<Record>(values, std::make_index_sequence<count>());                            \
    }                                                                                                        \
    std::optional<Record> Record::from_map(const QVariantMap &fields)                                        \
    {                                                                                                        \
        return record_from_map<Record>(fields);                                                              \
    }                                                                                                        \
    std::optional<Record> Record::from_json(const nlohmann::ordered_json &row)                               \
    {                                                                                                        \
        return record_from_json<Record>(row);                                                                \
    }                                                                                                        \
    QVariantList Record::values() const                                                                      \
    {                                                                                                        \
        return record_values(*this);                                                                         \
    }                                                                                                        \
    QList<std::pair<QString, QVariant>> Record::to_fields() const                                            \
    {                                                                                                        \
        return record_to_fields(*this);                                                                      \
    }                                                                                                        \
    QVariant Record::field(const QString &name) const                                                        \
    {                                                                                                        \
        return record_field(*this, name);                                                                    \
    }                                                                                                        \
    bool Record::operator==(const Record &other) const                                                       \
    {                                                                                                        \
        return record_equal(*this, other);                                                                   \
    }                                                                                                        \
    bool Record::set_field(const QString &name, const QVariant &value)                                       \
    {                                                                                                        \
        return record_set_field(*this, name, value);                                                         \
    }

// Parameters are taken by value and moved into the members, so a temporary passed in is not copied
// again. Their order is part of the contract with construct_from: an added parameter needs a table
// row at the same position and a higher count on the macro line.
OpenFundArchive::OpenFundArchive(QVariant id_, QVariant fund_code_, QVariant fund_pinyin_,
                                 QVariant fund_abbr_, QVariant fund_type_, QVariant fund_pinyin_full_name_)
    : id(std::move(id_)), fund_code(std::move(fund_code_)), fund_pinyin(std::move(fund_pinyin_)),
      fund_abbr(std::move(fund_abbr_)), fund_type(std::move(fund_type_)),
      fund_pinyin_full_name(std::move(fund_pinyin_full_name_))
{
}

namespace {
// Names and JSON keys coincide in this table, so a row keyed by field_names() can be read by
// from_json as well as from_map. The unnamed namespace is reopened because the specialization
// belongs to the namespace of its primary template.
template <> const RecordFields<OpenFundArchive> &record_fields<OpenFundArchive>()
{
    // Built on the first call and shared afterwards; the language makes that first initialization
    // of a local static thread-safe. The helpers only borrow it by reference.
    static const RecordFields<OpenFundArchive> fields{
        {"id", "id", &OpenFundArchive::id},
        {"fund_code", "fund_code", &OpenFundArchive::fund_code},
        {"fund_pinyin", "fund_pinyin", &OpenFundArchive::fund_pinyin},
        {"fund_abbr", "fund_abbr", &OpenFundArchive::fund_abbr},
        {"fund_type", "fund_type", &OpenFundArchive::fund_type},
        {"fund_pinyin_full_name", "fund_pinyin_full_name", &OpenFundArchive::fund_pinyin_full_name},
    };
    return fields;
}
} // namespace

// The 6 serves twice: from_values accepts lists of exactly that size, and the index sequence 0 to
// 5 picks the constructor arguments. A seventh table row without a new count here would make
// from_json and from_map return nothing for every input.
TAMREL_RECORD_OPERATIONS(OpenFundArchive, 6)

FundOverView::FundOverView(QVariant id_, QVariant fund_code_, QVariant fund_abbr_, QVariant fund_name_,
                           QVariant fund_type_, QVariant publish_date_, QVariant establishment_date_,
                           QVariant asset_size_, QVariant market_share_size_, QVariant fund_company_,
                           QVariant fund_hosting_, QVariant fund_manager_,
                           QVariant distribute_since_establishment_, QVariant manage_fee_rate_,
                           QVariant hosting_fee_rate_, QVariant sell_service_fee_rate_,
                           QVariant max_subscription_fee_rate_, QVariant max_purchase_fee_rate_,
                           QVariant max_redeem_fee_rate_, QVariant performance_benchmark_,
                           QVariant tracked_target_)
    : id(std::move(id_)), fund_code(std::move(fund_code_)), fund_abbr(std::move(fund_abbr_)),
      fund_name(std::move(fund_name_)), fund_type(std::move(fund_type_)),
      publish_date(std::move(publish_date_)), establishment_date(std::move(establishment_date_)),
      asset_size(std::move(asset_size_)), market_share_size(std::move(market_share_size_)),
      fund_company(std::move(fund_company_)), fund_hosting(std::move(fund_hosting_)),
      fund_manager(std::move(fund_manager_)),
      distribute_since_establishment(std::move(distribute_since_establishment_)),
      manage_fee_rate(std::move(manage_fee_rate_)), hosting_fee_rate(std::move(hosting_fee_rate_)),
      sell_service_fee_rate(std::move(sell_service_fee_rate_)),
      max_subscription_fee_rate(std::move(max_subscription_fee_rate_)),
      max_purchase_fee_rate(std::move(max_purchase_fee_rate_)),
      max_redeem_fee_rate(std::move(max_redeem_fee_rate_)),
      performance_benchmark(std::move(performance_benchmark_)), tracked_target(std::move(tracked_target_))
{
}

namespace {
// Apart from id, the keys are Chinese labels compared in full, slash included in "成立日期/规模", whose
// value is stored whole and not split. A map with these labels fails from_map, which looks for the
// English names, while a row with the English names passes from_json but leaves the fields other
// than id empty.
template <> const RecordFields<FundOverView> &record_fields<FundOverView>()
{
    static const RecordFields<FundOverView> fields{
        {"id", "id", &FundOverView::id},
        {"fund_code", "基金代码", &FundOverView::fund_code},
        {"fund_abbr", "基金简称", &FundOverView::fund_abbr},
        {"fund_name", "基金全称", &FundOverView::fund_name},
        {"fund_type", "基金类型", &FundOverView::fund_type},
        {"publish_date", "发行日期", &FundOverView::publish_date},
        {"establishment_date", "成立日期/规模", &FundOverView::establishment_date},
        {"asset_size", "净资产规模", &FundOverView::asset_size},
        {"market_share_size", "份额规模", &FundOverView::market_share_size},
        {"fund_company", "基金管理人", &FundOverView::fund_company},
        {"fund_hosting", "基金托管人", &FundOverView::fund_hosting},
        {"fund_manager", "基金经理人", &FundOverView::fund_manager},
        {"distribute_since_establishment", "成立来分红", &FundOverView::distribute_since_establishment},
        {"manage_fee_rate", "管理费率", &FundOverView::manage_fee_rate},
        {"hosting_fee_rate", "托管费率", &FundOverView::hosting_fee_rate},
        {"sell_service_fee_rate", "销售服务费率", &FundOverView::sell_service_fee_rate},
        {"max_subscription_fee_rate", "最高认购费率", &FundOverView::max_subscription_fee_rate},
        {"max_purchase_fee_rate", "最高申购费率", &FundOverView::max_purchase_fee_rate},
        {"max_redeem_fee_rate", "最高赎回费率", &FundOverView::max_redeem_fee_rate},
        {"performance_benchmark", "业绩比较基准", &FundOverView::performance_benchmark},
        {"tracked_target", "跟踪标的", &FundOverView::tracked_target},
    };
    return fields;
}
} // namespace

// Positions run from 0 for id to 20 for tracked_target. The from_json made here keeps the fund
// code and id as the row gives them; from_overview_reply is the variant that adjusts both.
TAMREL_RECORD_OPERATIONS(FundOverView, 21)

FundNetValue::FundNetValue(QVariant id_, QVariant fund_code_, QVariant fund_abbr_, QVariant fund_type_,
                           QVariant last_day_net_value_, QVariant last_day_cumulative_net_value_,
                           QVariant last_day_before_net_value_,
                           QVariant last_day_before_cumulative_net_value_, QVariant daily_growth_value_,
                           QVariant daily_growth_rate_, QVariant fund_rating_cx_, QVariant fund_rating_zs_,
                           QVariant subscription_status_, QVariant redemption_status_, QVariant service_fee_,
                           QVariant today_date_, QVariant yesterday_date_)
    : id(std::move(id_)), fund_code(std::move(fund_code_)), fund_abbr(std::move(fund_abbr_)),
      fund_type(std::move(fund_type_)), last_day_net_value(std::move(last_day_net_value_)),
      last_day_cumulative_net_value(std::move(last_day_cumulative_net_value_)),
      last_day_before_net_value(std::move(last_day_before_net_value_)),
      last_day_before_cumulative_net_value(std::move(last_day_before_cumulative_net_value_)),
      daily_growth_value(std::move(daily_growth_value_)), daily_growth_rate(std::move(daily_growth_rate_)),
      fund_rating_cx(std::move(fund_rating_cx_)), fund_rating_zs(std::move(fund_rating_zs_)),
      subscription_status(std::move(subscription_status_)), redemption_status(std::move(redemption_status_)),
      service_fee(std::move(service_fee_)), today_date(std::move(today_date_)),
      yesterday_date(std::move(yesterday_date_))
{
}

namespace {
// Eight keys differ from their field names: "last_day_date" fills today_date and "purchase_status"
// fills subscription_status, for example. A JSON object keyed by field names would therefore lose
// those eight in from_json; from_map is the reader that expects such names.
template <> const RecordFields<FundNetValue> &record_fields<FundNetValue>()
{
    static const RecordFields<FundNetValue> fields{
        {"id", "id", &FundNetValue::id},
        {"fund_code", "fund_code", &FundNetValue::fund_code},
        {"fund_abbr", "fund_abbr", &FundNetValue::fund_abbr},
        {"fund_type", "fund_type", &FundNetValue::fund_type},
        {"last_day_net_value", "last_day_unit_net_value", &FundNetValue::last_day_net_value},
        {"last_day_cumulative_net_value", "last_day_cumulative_net_value",
         &FundNetValue::last_day_cumulative_net_value},
        {"last_day_before_net_value", "last_day_before_unit_net_value",
         &FundNetValue::last_day_before_net_value},
        {"last_day_before_cumulative_net_value", "last_day_before_cumulative_net_value",
         &FundNetValue::last_day_before_cumulative_net_value},
        {"daily_growth_value", "daily_growth_value", &FundNetValue::daily_growth_value},
        {"daily_growth_rate", "daily_growth_rate", &FundNetValue::daily_growth_rate},
        {"fund_rating_cx", "chenxing_securities", &FundNetValue::fund_rating_cx},
        {"fund_rating_zs", "zhaoshang_securities", &FundNetValue::fund_rating_zs},
        {"subscription_status", "purchase_status", &FundNetValue::subscription_status},
        {"redemption_status", "redeem_status", &FundNetValue::redemption_status},
        {"service_fee", "service_fee", &FundNetValue::service_fee},
        {"today_date", "last_day_date", &FundNetValue::today_date},
        {"yesterday_date", "last_day_before_date", &FundNetValue::yesterday_date},
    };
    return fields;
}
} // namespace

// today_date and yesterday_date sit at positions 15 and 16, the last of the 17. A field added in
// the middle shifts them for callers that build lists by hand.
TAMREL_RECORD_OPERATIONS(FundNetValue, 17)

FundHistoryNetValue::FundHistoryNetValue(QVariant id_, QVariant fund_code_, QVariant net_value_date_,
                                         QVariant net_value_, QVariant cumulative_net_value_,
                                         QVariant daily_growth_rate_)
    : id(std::move(id_)), fund_code(std::move(fund_code_)), net_value_date(std::move(net_value_date_)),
      net_value(std::move(net_value_)), cumulative_net_value(std::move(cumulative_net_value_)),
      daily_growth_rate(std::move(daily_growth_rate_))
{
}

namespace {
// Here the growth key is "daily_growth_rate". A row that carries the growth under "日增长率" leaves
// that field empty in from_json, and history_daily_growth below reads it instead.
template <> const RecordFields<FundHistoryNetValue> &record_fields<FundHistoryNetValue>()
{
    static const RecordFields<FundHistoryNetValue> fields{
        {"id", "id", &FundHistoryNetValue::id},
        {"fund_code", "fund_code", &FundHistoryNetValue::fund_code},
        {"net_value_date", "net_value_date", &FundHistoryNetValue::net_value_date},
        {"net_value", "net_value", &FundHistoryNetValue::net_value},
        {"cumulative_net_value", "cumulative_net_value", &FundHistoryNetValue::cumulative_net_value},
        {"daily_growth_rate", "daily_growth_rate", &FundHistoryNetValue::daily_growth_rate},
    };
    return fields;
}
} // namespace

// Size is the one check from_values makes, and OpenFundArchive, FundIndustryHold and FundLedger
// also have six fields. A list meant for one of them would be accepted here with its values in the
// wrong members.
TAMREL_RECORD_OPERATIONS(FundHistoryNetValue, 6)

std::optional<QVariant> history_daily_growth(const nlohmann::ordered_json &row)
{
    // The outer optional says whether the growth could be read, the inner QVariant whether there
    // is one. That gives three outcomes: a number, a known absence, and nothing for a value that
    // cannot be understood.
    const nlohmann::ordered_json *growth = json_read::member(row, "日增长率");
    // A missing member and an empty text both count as no growth and return a filled optional
    // around an invalid QVariant. The string test comes first because get_ref throws for a value
    // of another kind.
    if (!growth || (growth->is_string() && growth->get_ref<const std::string &>().empty()))
        return QVariant();
    // Whatever json_read::number accepts is wrapped as the growth, so 0 is a real result and stays
    // apart from absence.
    if (const auto number = json_read::number(*growth))
        return QVariant(*number);
    // Present, not an empty text and not readable as a number: the caller gets no value at all and
    // can treat the growth as unreadable.
    return std::nullopt;
}

// The earnings, yield and net asset values come as a last-day group followed by the same group for
// the day before, at positions 3 to 5 and 6 to 8. The groups have the same types, so mixing them
// up goes unnoticed by the compiler.
MoneyFundRealTimeEarnings::MoneyFundRealTimeEarnings(
    QVariant id_, QVariant fund_code_, QVariant fund_abbr_,
    QVariant last_day_earnings_per_ten_thousand_units_, QVariant last_day_seven_day_annualized_yield_,
    QVariant last_day_net_asset_value_, QVariant last_day_before_earnings_per_ten_thousand_units_,
    QVariant last_day_before_seven_day_annualized_yield_, QVariant last_day_before_net_asset_value_,
    QVariant daily_increase_, QVariant fund_rating_cx_, QVariant fund_rating_jajx_,
    QVariant establishment_date_, QVariant fund_manager_, QVariant service_fee_, QVariant buy_all_,
    QVariant today_date_, QVariant yesterday_date_)
    : id(std::move(id_)), fund_code(std::move(fund_code_)), fund_abbr(std::move(fund_abbr_)),
      last_day_earnings_per_ten_thousand_units(std::move(last_day_earnings_per_ten_thousand_units_)),
      last_day_seven_day_annualized_yield(std::move(last_day_seven_day_annualized_yield_)),
      last_day_net_asset_value(std::move(last_day_net_asset_value_)),
      last_day_before_earnings_per_ten_thousand_units(
          std::move(last_day_before_earnings_per_ten_thousand_units_)),
      last_day_before_seven_day_annualized_yield(std::move(last_day_before_seven_day_annualized_yield_)),
      last_day_before_net_asset_value(std::move(last_day_before_net_asset_value_)),
      daily_increase(std::move(daily_increase_)), fund_rating_cx(std::move(fund_rating_cx_)),
      fund_rating_jajx(std::move(fund_rating_jajx_)), establishment_date(std::move(establishment_date_)),
      fund_manager(std::move(fund_manager_)), service_fee(std::move(service_fee_)),
      buy_all(std::move(buy_all_)), today_date(std::move(today_date_)),
      yesterday_date(std::move(yesterday_date_))
{
}

namespace {
// Four keys are renamed: the two ratings, where "chenxing_securities" fills fund_rating_cx and
// "jianjinxing_securities" fills fund_rating_jajx, and the two dates, where "last_day_date" fills
// today_date and "last_day_before_date" fills yesterday_date. The other names equal their keys.
template <> const RecordFields<MoneyFundRealTimeEarnings> &record_fields<MoneyFundRealTimeEarnings>()
{
    static const RecordFields<MoneyFundRealTimeEarnings> fields{
        {"id", "id", &MoneyFundRealTimeEarnings::id},
        {"fund_code", "fund_code", &MoneyFundRealTimeEarnings::fund_code},
        {"fund_abbr", "fund_abbr", &MoneyFundRealTimeEarnings::fund_abbr},
        {"last_day_earnings_per_ten_thousand_units", "last_day_earnings_per_ten_thousand_units",
         &MoneyFundRealTimeEarnings::last_day_earnings_per_ten_thousand_units},
        {"last_day_seven_day_annualized_yield", "last_day_seven_day_annualized_yield",
         &MoneyFundRealTimeEarnings::last_day_seven_day_annualized_yield},
        {"last_day_net_asset_value", "last_day_net_asset_value",
         &MoneyFundRealTimeEarnings::last_day_net_asset_value},
        {"last_day_before_earnings_per_ten_thousand_units", "last_day_before_earnings_per_ten_thousand_units",
         &MoneyFundRealTimeEarnings::last_day_before_earnings_per_ten_thousand_units},
        {"last_day_before_seven_day_annualized_yield", "last_day_before_seven_day_annualized_yield",
         &MoneyFundRealTimeEarnings::last_day_before_seven_day_annualized_yield},
        {"last_day_before_net_asset_value", "last_day_before_net_asset_value",
         &MoneyFundRealTimeEarnings::last_day_before_net_asset_value},
        {"daily_increase", "daily_increase", &MoneyFundRealTimeEarnings::daily_increase},
        {"fund_rating_cx", "chenxing_securities", &MoneyFundRealTimeEarnings::fund_rating_cx},
        {"fund_rating_jajx", "jianjinxing_securities", &MoneyFundRealTimeEarnings::fund_rating_jajx},
        {"establishment_date", "establishment_date", &MoneyFundRealTimeEarnings::establishment_date},
        {"fund_manager", "fund_manager", &MoneyFundRealTimeEarnings::fund_manager},
        {"service_fee", "service_fee", &MoneyFundRealTimeEarnings::service_fee},
        {"buy_all", "buy_all", &MoneyFundRealTimeEarnings::buy_all},
        {"today_date", "last_day_date", &MoneyFundRealTimeEarnings::today_date},
        {"yesterday_date", "last_day_before_date", &MoneyFundRealTimeEarnings::yesterday_date},
    };
    return fields;
}
} // namespace

// A reply row without some of the 18 keys still gives a record, with those fields empty; a list
// with 17 values gives none.
TAMREL_RECORD_OPERATIONS(MoneyFundRealTimeEarnings, 18)

MoneyFundHistoryEarnings::MoneyFundHistoryEarnings(QVariant id_, QVariant fund_code_, QVariant value_date_,
                                                   QVariant earnings_per_ten_thousand_units_,
                                                   QVariant seven_day_annualized_yield_,
                                                   QVariant purchase_status_, QVariant redeem_status_)
    : id(std::move(id_)), fund_code(std::move(fund_code_)), value_date(std::move(value_date_)),
      earnings_per_ten_thousand_units(std::move(earnings_per_ten_thousand_units_)),
      seven_day_annualized_yield(std::move(seven_day_annualized_yield_)),
      purchase_status(std::move(purchase_status_)), redeem_status(std::move(redeem_status_))
{
}

namespace {
// "purchase_status" and "redeem_status" keep their names as fields here, whereas FundNetValue
// stores the same keys as subscription_status and redemption_status. Generic code that asks
// field() by name has to use the spelling of the record at hand.
template <> const RecordFields<MoneyFundHistoryEarnings> &record_fields<MoneyFundHistoryEarnings>()
{
    static const RecordFields<MoneyFundHistoryEarnings> fields{
        {"id", "id", &MoneyFundHistoryEarnings::id},
        {"fund_code", "fund_code", &MoneyFundHistoryEarnings::fund_code},
        {"value_date", "value_date", &MoneyFundHistoryEarnings::value_date},
        {"earnings_per_ten_thousand_units", "earnings_per_ten_thousand_units",
         &MoneyFundHistoryEarnings::earnings_per_ten_thousand_units},
        {"seven_day_annualized_yield", "seven_day_annualized_yield",
         &MoneyFundHistoryEarnings::seven_day_annualized_yield},
        {"purchase_status", "purchase_status", &MoneyFundHistoryEarnings::purchase_status},
        {"redeem_status", "redeem_status", &MoneyFundHistoryEarnings::redeem_status},
    };
    return fields;
}
} // namespace

TAMREL_RECORD_OPERATIONS(MoneyFundHistoryEarnings, 7)

ExchangeTradedFundNetValue::ExchangeTradedFundNetValue(
    QVariant id_, QVariant fund_code_, QVariant fund_abbr_, QVariant fund_type_, QVariant last_day_net_value_,
    QVariant last_day_cumulative_net_value_, QVariant last_day_before_net_value_,
    QVariant last_day_before_cumulative_net_value_, QVariant daily_growth_value_, QVariant daily_growth_rate_,
    QVariant fund_rating_cx_, QVariant fund_rating_zs_, QVariant market_price_, QVariant discount_rate_,
    QVariant today_date_, QVariant yesterday_date_)
    : id(std::move(id_)), fund_code(std::move(fund_code_)), fund_abbr(std::move(fund_abbr_)),
      fund_type(std::move(fund_type_)), last_day_net_value(std::move(last_day_net_value_)),
      last_day_cumulative_net_value(std::move(last_day_cumulative_net_value_)),
      last_day_before_net_value(std::move(last_day_before_net_value_)),
      last_day_before_cumulative_net_value(std::move(last_day_before_cumulative_net_value_)),
      daily_growth_value(std::move(daily_growth_value_)), daily_growth_rate(std::move(daily_growth_rate_)),
      fund_rating_cx(std::move(fund_rating_cx_)), fund_rating_zs(std::move(fund_rating_zs_)),
      market_price(std::move(market_price_)), discount_rate(std::move(discount_rate_)),
      today_date(std::move(today_date_)), yesterday_date(std::move(yesterday_date_))
{
}

namespace {
// The first twelve positions, id to fund_rating_zs, match FundNetValue in name and key. After them
// come market_price and discount_rate in place of the two status fields and the service fee, so
// from position 12 on the two tables part and the dates move to 14 and 15.
template <> const RecordFields<ExchangeTradedFundNetValue> &record_fields<ExchangeTradedFundNetValue>()
{
    static const RecordFields<ExchangeTradedFundNetValue> fields{
        {"id", "id", &ExchangeTradedFundNetValue::id},
        {"fund_code", "fund_code", &ExchangeTradedFundNetValue::fund_code},
        {"fund_abbr", "fund_abbr", &ExchangeTradedFundNetValue::fund_abbr},
        {"fund_type", "fund_type", &ExchangeTradedFundNetValue::fund_type},
        {"last_day_net_value", "last_day_unit_net_value", &ExchangeTradedFundNetValue::last_day_net_value},
        {"last_day_cumulative_net_value", "last_day_cumulative_net_value",
         &ExchangeTradedFundNetValue::last_day_cumulative_net_value},
        {"last_day_before_net_value", "last_day_before_unit_net_value",
         &ExchangeTradedFundNetValue::last_day_before_net_value},
        {"last_day_before_cumulative_net_value", "last_day_before_cumulative_net_value",
         &ExchangeTradedFundNetValue::last_day_before_cumulative_net_value},
        {"daily_growth_value", "daily_growth_value", &ExchangeTradedFundNetValue::daily_growth_value},
        {"daily_growth_rate", "daily_growth_rate", &ExchangeTradedFundNetValue::daily_growth_rate},
        {"fund_rating_cx", "chenxing_securities", &ExchangeTradedFundNetValue::fund_rating_cx},
        {"fund_rating_zs", "zhaoshang_securities", &ExchangeTradedFundNetValue::fund_rating_zs},
        {"market_price", "market_price", &ExchangeTradedFundNetValue::market_price},
        {"discount_rate", "discount_rate", &ExchangeTradedFundNetValue::discount_rate},
        {"today_date", "last_day_date", &ExchangeTradedFundNetValue::today_date},
        {"yesterday_date", "last_day_before_date", &ExchangeTradedFundNetValue::yesterday_date},
    };
    return fields;
}
} // namespace

// One field fewer than FundNetValue: a 17-value list of that record is refused here by the size
// check instead of being cut short.
TAMREL_RECORD_OPERATIONS(ExchangeTradedFundNetValue, 16)

ExchangeFundHistoryNetValue::ExchangeFundHistoryNetValue(QVariant id_, QVariant fund_code_,
                                                         QVariant net_value_date_, QVariant net_value_,
                                                         QVariant cumulative_net_value_,
                                                         QVariant daily_growth_rate_,
                                                         QVariant purchase_status_, QVariant redeem_status_)
    : id(std::move(id_)), fund_code(std::move(fund_code_)), net_value_date(std::move(net_value_date_)),
      net_value(std::move(net_value_)), cumulative_net_value(std::move(cumulative_net_value_)),
      daily_growth_rate(std::move(daily_growth_rate_)), purchase_status(std::move(purchase_status_)),
      redeem_status(std::move(redeem_status_))
{
}

namespace {
// Positions 0 to 5 repeat FundHistoryNetValue exactly; the two trading states follow. A six-value
// history list does not become this record with empty states, it has to be extended by two values
// first.
template <> const RecordFields<ExchangeFundHistoryNetValue> &record_fields<ExchangeFundHistoryNetValue>()
{
    static const RecordFields<ExchangeFundHistoryNetValue> fields{
        {"id", "id", &ExchangeFundHistoryNetValue::id},
        {"fund_code", "fund_code", &ExchangeFundHistoryNetValue::fund_code},
        {"net_value_date", "net_value_date", &ExchangeFundHistoryNetValue::net_value_date},
        {"net_value", "net_value", &ExchangeFundHistoryNetValue::net_value},
        {"cumulative_net_value", "cumulative_net_value", &ExchangeFundHistoryNetValue::cumulative_net_value},
        {"daily_growth_rate", "daily_growth_rate", &ExchangeFundHistoryNetValue::daily_growth_rate},
        {"purchase_status", "purchase_status", &ExchangeFundHistoryNetValue::purchase_status},
        {"redeem_status", "redeem_status", &ExchangeFundHistoryNetValue::redeem_status},
    };
    return fields;
}
} // namespace

// from_map needs purchase_status and redeem_status in the map even when there is nothing to say
// about them; an invalid QVariant under each name is enough.
TAMREL_RECORD_OPERATIONS(ExchangeFundHistoryNetValue, 8)

OpenFundRank::OpenFundRank(QVariant id_, QVariant fund_code_, QVariant fund_abbr_, QVariant fund_type_,
                           QVariant rank_date_, QVariant unit_net_value_, QVariant unit_cumulative_net_value_,
                           QVariant daily_growth_rate_, QVariant past_week_, QVariant past_month_,
                           QVariant past_3_month_, QVariant past_6_month_, QVariant past_year_,
                           QVariant past_2_year_, QVariant past_3_year_, QVariant this_year_,
                           QVariant since_establishment_, QVariant custom_, QVariant service_fee_)
    : id(std::move(id_)), fund_code(std::move(fund_code_)), fund_abbr(std::move(fund_abbr_)),
      fund_type(std::move(fund_type_)), rank_date(std::move(rank_date_)),
      unit_net_value(std::move(unit_net_value_)),
      unit_cumulative_net_value(std::move(unit_cumulative_net_value_)),
      daily_growth_rate(std::move(daily_growth_rate_)), past_week(std::move(past_week_)),
      past_month(std::move(past_month_)), past_3_month(std::move(past_3_month_)),
      past_6_month(std::move(past_6_month_)), past_year(std::move(past_year_)),
      past_2_year(std::move(past_2_year_)), past_3_year(std::move(past_3_year_)),
      this_year(std::move(this_year_)), since_establishment(std::move(since_establishment_)),
      custom(std::move(custom_)), service_fee(std::move(service_fee_))
{
}

namespace {
// The period fields are stored as the row gives them, with no arithmetic here. A period that is
// null in the row, say past_3_year, stays empty and remains distinct from a growth of 0 in
// record_equal.
template <> const RecordFields<OpenFundRank> &record_fields<OpenFundRank>()
{
    static const RecordFields<OpenFundRank> fields{
        {"id", "id", &OpenFundRank::id},
        {"fund_code", "fund_code", &OpenFundRank::fund_code},
        {"fund_abbr", "fund_abbr", &OpenFundRank::fund_abbr},
        {"fund_type", "fund_type", &OpenFundRank::fund_type},
        {"rank_date", "rank_date", &OpenFundRank::rank_date},
        {"unit_net_value", "unit_net_value", &OpenFundRank::unit_net_value},
        {"unit_cumulative_net_value", "unit_cumulative_net_value", &OpenFundRank::unit_cumulative_net_value},
        {"daily_growth_rate", "daily_growth_rate", &OpenFundRank::daily_growth_rate},
        {"past_week", "past_week", &OpenFundRank::past_week},
        {"past_month", "past_month", &OpenFundRank::past_month},
        {"past_3_month", "past_3_month", &OpenFundRank::past_3_month},
        {"past_6_month", "past_6_month", &OpenFundRank::past_6_month},
        {"past_year", "past_year", &OpenFundRank::past_year},
        {"past_2_year", "past_2_year", &OpenFundRank::past_2_year},
        {"past_3_year", "past_3_year", &OpenFundRank::past_3_year},
        {"this_year", "this_year", &OpenFundRank::this_year},
        {"since_establishment", "since_establishment", &OpenFundRank::since_establishment},
        {"custom", "custom", &OpenFundRank::custom},
        {"service_fee", "service_fee", &OpenFundRank::service_fee},
    };
    return fields;
}
} // namespace

TAMREL_RECORD_OPERATIONS(OpenFundRank, 19)

MoneyFundRank::MoneyFundRank(QVariant id_, QVariant fund_code_, QVariant fund_abbr_, QVariant rank_date_,
                             QVariant earnings_per_ten_thousand_units_, QVariant annualized_yield_7_days_,
                             QVariant annualized_yield_14_days_, QVariant annualized_yield_28_days_,
                             QVariant past_month_, QVariant past_3_month_, QVariant past_6_month_,
                             QVariant past_year_, QVariant past_2_year_, QVariant past_3_year_,
                             QVariant past_5_year_, QVariant this_year_, QVariant since_establishment_,
                             QVariant service_fee_)
    : id(std::move(id_)), fund_code(std::move(fund_code_)), fund_abbr(std::move(fund_abbr_)),
      rank_date(std::move(rank_date_)),
      earnings_per_ten_thousand_units(std::move(earnings_per_ten_thousand_units_)),
      annualized_yield_7_days(std::move(annualized_yield_7_days_)),
      annualized_yield_14_days(std::move(annualized_yield_14_days_)),
      annualized_yield_28_days(std::move(annualized_yield_28_days_)), past_month(std::move(past_month_)),
      past_3_month(std::move(past_3_month_)), past_6_month(std::move(past_6_month_)),
      past_year(std::move(past_year_)), past_2_year(std::move(past_2_year_)),
      past_3_year(std::move(past_3_year_)), past_5_year(std::move(past_5_year_)),
      this_year(std::move(this_year_)), since_establishment(std::move(since_establishment_)),
      service_fee(std::move(service_fee_))
{
}

namespace {
// Unlike the other two rank tables it has no fund_type, so rank_date is at position 3 and not 4.
// It also has no past_week, but three annualized yields and past_5_year. Code that handles ranks
// generically has to go by field name, not by position.
template <> const RecordFields<MoneyFundRank> &record_fields<MoneyFundRank>()
{
    static const RecordFields<MoneyFundRank> fields{
        {"id", "id", &MoneyFundRank::id},
        {"fund_code", "fund_code", &MoneyFundRank::fund_code},
        {"fund_abbr", "fund_abbr", &MoneyFundRank::fund_abbr},
        {"rank_date", "rank_date", &MoneyFundRank::rank_date},
        {"earnings_per_ten_thousand_units", "earnings_per_ten_thousand_units",
         &MoneyFundRank::earnings_per_ten_thousand_units},
        {"annualized_yield_7_days", "annualized_yield_7_days", &MoneyFundRank::annualized_yield_7_days},
        {"annualized_yield_14_days", "annualized_yield_14_days", &MoneyFundRank::annualized_yield_14_days},
        {"annualized_yield_28_days", "annualized_yield_28_days", &MoneyFundRank::annualized_yield_28_days},
        {"past_month", "past_month", &MoneyFundRank::past_month},
        {"past_3_month", "past_3_month", &MoneyFundRank::past_3_month},
        {"past_6_month", "past_6_month", &MoneyFundRank::past_6_month},
        {"past_year", "past_year", &MoneyFundRank::past_year},
        {"past_2_year", "past_2_year", &MoneyFundRank::past_2_year},
        {"past_3_year", "past_3_year", &MoneyFundRank::past_3_year},
        {"past_5_year", "past_5_year", &MoneyFundRank::past_5_year},
        {"this_year", "this_year", &MoneyFundRank::this_year},
        {"since_establishment", "since_establishment", &MoneyFundRank::since_establishment},
        {"service_fee", "service_fee", &MoneyFundRank::service_fee},
    };
    return fields;
}
} // namespace

// The MoneyFundRealTimeEarnings table is also 18 long, so the size check cannot tell the two
// records' lists apart; the caller has to know which record a list came from.
TAMREL_RECORD_OPERATIONS(MoneyFundRank, 18)

ExchangeFundRank::ExchangeFundRank(QVariant id_, QVariant fund_code_, QVariant fund_abbr_,
                                   QVariant fund_type_, QVariant rank_date_, QVariant unit_net_value_,
                                   QVariant unit_cumulative_net_value_, QVariant past_week_,
                                   QVariant past_month_, QVariant past_3_month_, QVariant past_6_month_,
                                   QVariant past_year_, QVariant past_2_year_, QVariant past_3_year_,
                                   QVariant this_year_, QVariant since_establishment_,
                                   QVariant establishment_date_)
    : id(std::move(id_)), fund_code(std::move(fund_code_)), fund_abbr(std::move(fund_abbr_)),
      fund_type(std::move(fund_type_)), rank_date(std::move(rank_date_)),
      unit_net_value(std::move(unit_net_value_)),
      unit_cumulative_net_value(std::move(unit_cumulative_net_value_)), past_week(std::move(past_week_)),
      past_month(std::move(past_month_)), past_3_month(std::move(past_3_month_)),
      past_6_month(std::move(past_6_month_)), past_year(std::move(past_year_)),
      past_2_year(std::move(past_2_year_)), past_3_year(std::move(past_3_year_)),
      this_year(std::move(this_year_)), since_establishment(std::move(since_establishment_)),
      establishment_date(std::move(establishment_date_))
{
}

namespace {
// Against OpenFundRank, daily_growth_rate, custom and service_fee are absent and
// establishment_date is added at the end, which makes 19 - 3 + 1 = 17 fields. From position 7 on
// the tables differ: past_week is there instead of the daily growth.
template <> const RecordFields<ExchangeFundRank> &record_fields<ExchangeFundRank>()
{
    static const RecordFields<ExchangeFundRank> fields{
        {"id", "id", &ExchangeFundRank::id},
        {"fund_code", "fund_code", &ExchangeFundRank::fund_code},
        {"fund_abbr", "fund_abbr", &ExchangeFundRank::fund_abbr},
        {"fund_type", "fund_type", &ExchangeFundRank::fund_type},
        {"rank_date", "rank_date", &ExchangeFundRank::rank_date},
        {"unit_net_value", "unit_net_value", &ExchangeFundRank::unit_net_value},
        {"unit_cumulative_net_value", "unit_cumulative_net_value",
         &ExchangeFundRank::unit_cumulative_net_value},
        {"past_week", "past_week", &ExchangeFundRank::past_week},
        {"past_month", "past_month", &ExchangeFundRank::past_month},
        {"past_3_month", "past_3_month", &ExchangeFundRank::past_3_month},
        {"past_6_month", "past_6_month", &ExchangeFundRank::past_6_month},
        {"past_year", "past_year", &ExchangeFundRank::past_year},
        {"past_2_year", "past_2_year", &ExchangeFundRank::past_2_year},
        {"past_3_year", "past_3_year", &ExchangeFundRank::past_3_year},
        {"this_year", "this_year", &ExchangeFundRank::this_year},
        {"since_establishment", "since_establishment", &ExchangeFundRank::since_establishment},
        {"establishment_date", "establishment_date", &ExchangeFundRank::establishment_date},
    };
    return fields;
}
} // namespace

TAMREL_RECORD_OPERATIONS(ExchangeFundRank, 17)

FundStockHold::FundStockHold(QVariant id_, QVariant fund_code_, QVariant stock_code_, QVariant stock_name_,
                             QVariant proportion_of_net_value_, QVariant number_of_shares_held_,
                             QVariant market_value_, QVariant season_)
    : id(std::move(id_)), fund_code(std::move(fund_code_)), stock_code(std::move(stock_code_)),
      stock_name(std::move(stock_name_)), proportion_of_net_value(std::move(proportion_of_net_value_)),
      number_of_shares_held(std::move(number_of_shares_held_)), market_value(std::move(market_value_)),
      season(std::move(season_))
{
}

namespace {
// The "id" and "fund_code" keys matter for plain from_json alone; from_reply_row overwrites both
// fields. The season is kept as "季度" gives it, with no parsing.
template <> const RecordFields<FundStockHold> &record_fields<FundStockHold>()
{
    static const RecordFields<FundStockHold> fields{
        {"id", "id", &FundStockHold::id},
        {"fund_code", "fund_code", &FundStockHold::fund_code},
        {"stock_code", "股票代码", &FundStockHold::stock_code},
        {"stock_name", "股票名称", &FundStockHold::stock_name},
        {"proportion_of_net_value", "占净值比例", &FundStockHold::proportion_of_net_value},
        {"number_of_shares_held", "持股数", &FundStockHold::number_of_shares_held},
        {"market_value", "持仓市值", &FundStockHold::market_value},
        {"season", "季度", &FundStockHold::season},
    };
    return fields;
}
} // namespace

// number_of_shares_held at position 5 is what sets these eight fields apart from the seven of
// FundBondHold, where market_value takes that place.
TAMREL_RECORD_OPERATIONS(FundStockHold, 8)

FundBondHold::FundBondHold(QVariant id_, QVariant fund_code_, QVariant bond_code_, QVariant bond_name_,
                           QVariant proportion_of_net_value_, QVariant market_value_, QVariant season_)
    : id(std::move(id_)), fund_code(std::move(fund_code_)), bond_code(std::move(bond_code_)),
      bond_name(std::move(bond_name_)), proportion_of_net_value(std::move(proportion_of_net_value_)),
      market_value(std::move(market_value_)), season(std::move(season_))
{
}

namespace {
template <> const RecordFields<FundBondHold> &record_fields<FundBondHold>()
{
    static const RecordFields<FundBondHold> fields{
        {"id", "序号", &FundBondHold::id},
        {"fund_code", "fund_code", &FundBondHold::fund_code},
        {"bond_code", "债券代码", &FundBondHold::bond_code},
        {"bond_name", "债券名称", &FundBondHold::bond_name},
        {"proportion_of_net_value", "占净值比例", &FundBondHold::proportion_of_net_value},
        {"market_value", "持仓市值", &FundBondHold::market_value},
        {"season", "季度", &FundBondHold::season},
    };
    return fields;
}
} // namespace

TAMREL_RECORD_OPERATIONS(FundBondHold, 7)

FundIndustryHold::FundIndustryHold(QVariant id_, QVariant fund_code_, QVariant industry_name_,
                                   QVariant proportion_of_net_value_, QVariant market_value_,
                                   QVariant deadline_)
    : id(std::move(id_)), fund_code(std::move(fund_code_)), industry_name(std::move(industry_name_)),
      proportion_of_net_value(std::move(proportion_of_net_value_)), market_value(std::move(market_value_)),
      deadline(std::move(deadline_))
{
}

namespace {
// The market value key is "市值", not the "持仓市值" of stocks and bonds. A key copied from those tables
// would raise no error and just leave market_value empty, because a missing key is no failure for
// the JSON reader. In place of a season there is deadline, read from "截止时间".
template <> const RecordFields<FundIndustryHold> &record_fields<FundIndustryHold>()
{
    static const RecordFields<FundIndustryHold> fields{
        {"id", "序号", &FundIndustryHold::id},
        {"fund_code", "fund_code", &FundIndustryHold::fund_code},
        {"industry_name", "行业类别", &FundIndustryHold::industry_name},
        {"proportion_of_net_value", "占净值比例", &FundIndustryHold::proportion_of_net_value},
        {"market_value", "市值", &FundIndustryHold::market_value},
        {"deadline", "截止时间", &FundIndustryHold::deadline},
    };
    return fields;
}
} // namespace

TAMREL_RECORD_OPERATIONS(FundIndustryHold, 6)

FundIndividualHold::FundIndividualHold(QVariant id_, QVariant fund_code_, QVariant asset_name_,
                                       QVariant asset_percent_, QVariant quarter_)
    : id(std::move(id_)), fund_code(std::move(fund_code_)), asset_name(std::move(asset_name_)),
      asset_percent(std::move(asset_percent_)), quarter(std::move(quarter_))
{
}

namespace {
// The "quarter" key counts only when from_json is called directly; from_reply_row sets the field
// from its own argument after the reading.
template <> const RecordFields<FundIndividualHold> &record_fields<FundIndividualHold>()
{
    static const RecordFields<FundIndividualHold> fields{
        {"id", "id", &FundIndividualHold::id},
        {"fund_code", "fund_code", &FundIndividualHold::fund_code},
        {"asset_name", "资产类型", &FundIndividualHold::asset_name},
        {"asset_percent", "仓位占比", &FundIndividualHold::asset_percent},
        {"quarter", "quarter", &FundIndividualHold::quarter},
    };
    return fields;
}
} // namespace

// The shortest record. from_values refuses a list of four, so a quarter that is not known has to
// be passed as an empty QVariant.
TAMREL_RECORD_OPERATIONS(FundIndividualHold, 5)

FundRatingSummary::FundRatingSummary(QVariant id_, QVariant fund_code_, QVariant fund_abbr_,
                                     QVariant five_star_rating_, QVariant shanghai_securities_,
                                     QVariant zhaoshang_securities_, QVariant jianjinxing_securities_,
                                     QVariant chenxing_securities_)
    : id(std::move(id_)), fund_code(std::move(fund_code_)), fund_abbr(std::move(fund_abbr_)),
      five_star_rating(std::move(five_star_rating_)), shanghai_securities(std::move(shanghai_securities_)),
      zhaoshang_securities(std::move(zhaoshang_securities_)),
      jianjinxing_securities(std::move(jianjinxing_securities_)),
      chenxing_securities(std::move(chenxing_securities_))
{
}

namespace {
// Ratings keep the "_securities" spelling as field names, while FundNetValue and
// MoneyFundRealTimeEarnings store the key "chenxing_securities" as fund_rating_cx. Asking this
// record for field("fund_rating_cx") gives an empty value, not an error.
template <> const RecordFields<FundRatingSummary> &record_fields<FundRatingSummary>()
{
    static const RecordFields<FundRatingSummary> fields{
        {"id", "id", &FundRatingSummary::id},
        {"fund_code", "fund_code", &FundRatingSummary::fund_code},
        {"fund_abbr", "fund_abbr", &FundRatingSummary::fund_abbr},
        {"five_star_rating", "five_star_rating", &FundRatingSummary::five_star_rating},
        {"shanghai_securities", "shanghai_securities", &FundRatingSummary::shanghai_securities},
        {"zhaoshang_securities", "zhaoshang_securities", &FundRatingSummary::zhaoshang_securities},
        {"jianjinxing_securities", "jianjinxing_securities", &FundRatingSummary::jianjinxing_securities},
        {"chenxing_securities", "chenxing_securities", &FundRatingSummary::chenxing_securities},
    };
    return fields;
}
} // namespace

TAMREL_RECORD_OPERATIONS(FundRatingSummary, 8)

FundLedger::FundLedger(QVariant id_, QVariant user_id_, QVariant ledger_name_, QVariant description_,
                       QVariant created_date_, QVariant updated_date_)
    : id(std::move(id_)), user_id(std::move(user_id_)), ledger_name(std::move(ledger_name_)),
      description(std::move(description_)), created_date(std::move(created_date_)),
      updated_date(std::move(updated_date_))
{
}

namespace {
// Ledger rows use the same spelling for names and keys. The dates are carried in the form the
// source gives them, and field_equal looks at that form: a date stored as text never equals the
// same day stored as a QDate.
template <> const RecordFields<FundLedger> &record_fields<FundLedger>()
{
    static const RecordFields<FundLedger> fields{
        {"id", "id", &FundLedger::id},
        {"user_id", "user_id", &FundLedger::user_id},
        {"ledger_name", "ledger_name", &FundLedger::ledger_name},
        {"description", "description", &FundLedger::description},
        {"created_date", "created_date", &FundLedger::created_date},
        {"updated_date", "updated_date", &FundLedger::updated_date},
    };
    return fields;
}
} // namespace

// updated_date is a plain field at position 5; set_field on another field does not touch it.
TAMREL_RECORD_OPERATIONS(FundLedger, 6)

LedgerHolding::LedgerHolding(QVariant id_, QVariant ledger_id_, QVariant fund_code_, QVariant fund_abbr_,
                             QVariant fund_type_, QVariant total_shares_, QVariant total_cost_,
                             QVariant avg_cost_price_, QVariant latest_net_value_, QVariant market_value_,
                             QVariant total_profit_, QVariant profit_rate_, QVariant first_buy_date_,
                             QVariant last_trade_date_, QVariant status_)
    : id(std::move(id_)), ledger_id(std::move(ledger_id_)), fund_code(std::move(fund_code_)),
      fund_abbr(std::move(fund_abbr_)), fund_type(std::move(fund_type_)),
      total_shares(std::move(total_shares_)), total_cost(std::move(total_cost_)),
      avg_cost_price(std::move(avg_cost_price_)), latest_net_value(std::move(latest_net_value_)),
      market_value(std::move(market_value_)), total_profit(std::move(total_profit_)),
      profit_rate(std::move(profit_rate_)), first_buy_date(std::move(first_buy_date_)),
      last_trade_date(std::move(last_trade_date_)), status(std::move(status_))
{
}

namespace {
// avg_cost_price, market_value, total_profit and profit_rate are stored, not computed. Changing
// total_shares through set_field leaves them as they were, so whoever changes one has to bring the
// others up to date.
template <> const RecordFields<LedgerHolding> &record_fields<LedgerHolding>()
{
    static const RecordFields<LedgerHolding> fields{
        {"id", "id", &LedgerHolding::id},
        {"ledger_id", "ledger_id", &LedgerHolding::ledger_id},
        {"fund_code", "fund_code", &LedgerHolding::fund_code},
        {"fund_abbr", "fund_abbr", &LedgerHolding::fund_abbr},
        {"fund_type", "fund_type", &LedgerHolding::fund_type},
        {"total_shares", "total_shares", &LedgerHolding::total_shares},
        {"total_cost", "total_cost", &LedgerHolding::total_cost},
        {"avg_cost_price", "avg_cost_price", &LedgerHolding::avg_cost_price},
        {"latest_net_value", "latest_net_value", &LedgerHolding::latest_net_value},
        {"market_value", "market_value", &LedgerHolding::market_value},
        {"total_profit", "total_profit", &LedgerHolding::total_profit},
        {"profit_rate", "profit_rate", &LedgerHolding::profit_rate},
        {"first_buy_date", "first_buy_date", &LedgerHolding::first_buy_date},
        {"last_trade_date", "last_trade_date", &LedgerHolding::last_trade_date},
        {"status", "status", &LedgerHolding::status},
    };
    return fields;
}
} // namespace

// LedgerTransaction also has 15 fields and agrees in the first four, so a list passed to the wrong
// record looks plausible at first and goes wrong from position 4 on, fund_type against trade_type.
TAMREL_RECORD_OPERATIONS(LedgerHolding, 15)

LedgerTransaction::LedgerTransaction(QVariant id_, QVariant ledger_id_, QVariant fund_code_,
                                     QVariant fund_abbr_, QVariant trade_type_, QVariant trade_date_,
                                     QVariant confirm_date_, QVariant trade_amount_, QVariant trade_shares_,
                                     QVariant trade_net_value_, QVariant fee_, QVariant target_fund_code_,
                                     QVariant target_fund_abbr_, QVariant remark_, QVariant created_date_)
    : id(std::move(id_)), ledger_id(std::move(ledger_id_)), fund_code(std::move(fund_code_)),
      fund_abbr(std::move(fund_abbr_)), trade_type(std::move(trade_type_)),
      trade_date(std::move(trade_date_)), confirm_date(std::move(confirm_date_)),
      trade_amount(std::move(trade_amount_)), trade_shares(std::move(trade_shares_)),
      trade_net_value(std::move(trade_net_value_)), fee(std::move(fee_)),
      target_fund_code(std::move(target_fund_code_)), target_fund_abbr(std::move(target_fund_abbr_)),
      remark(std::move(remark_)), created_date(std::move(created_date_))
{
}

namespace {
// target_fund_code and target_fund_abbr are part of each transaction whatever its trade_type;
// nothing here ties them together. From JSON they may be absent, from a map both names must exist.
template <> const RecordFields<LedgerTransaction> &record_fields<LedgerTransaction>()
{
    static const RecordFields<LedgerTransaction> fields{
        {"id", "id", &LedgerTransaction::id},
        {"ledger_id", "ledger_id", &LedgerTransaction::ledger_id},
        {"fund_code", "fund_code", &LedgerTransaction::fund_code},
        {"fund_abbr", "fund_abbr", &LedgerTransaction::fund_abbr},
        {"trade_type", "trade_type", &LedgerTransaction::trade_type},
        {"trade_date", "trade_date", &LedgerTransaction::trade_date},
        {"confirm_date", "confirm_date", &LedgerTransaction::confirm_date},
        {"trade_amount", "trade_amount", &LedgerTransaction::trade_amount},
        {"trade_shares", "trade_shares", &LedgerTransaction::trade_shares},
        {"trade_net_value", "trade_net_value", &LedgerTransaction::trade_net_value},
        {"fee", "fee", &LedgerTransaction::fee},
        {"target_fund_code", "target_fund_code", &LedgerTransaction::target_fund_code},
        {"target_fund_abbr", "target_fund_abbr", &LedgerTransaction::target_fund_abbr},
        {"remark", "remark", &LedgerTransaction::remark},
        {"created_date", "created_date", &LedgerTransaction::created_date},
    };
    return fields;
}
} // namespace

TAMREL_RECORD_OPERATIONS(LedgerTransaction, 15)

LedgerAutoInvest::LedgerAutoInvest(QVariant id_, QVariant ledger_id_, QVariant fund_code_,
                                   QVariant fund_abbr_, QVariant invest_amount_, QVariant frequency_,
                                   QVariant invest_day_, QVariant start_date_, QVariant end_date_,
                                   QVariant status_, QVariant total_invested_count_,
                                   QVariant total_invested_amount_, QVariant created_date_)
    : id(std::move(id_)), ledger_id(std::move(ledger_id_)), fund_code(std::move(fund_code_)),
      fund_abbr(std::move(fund_abbr_)), invest_amount(std::move(invest_amount_)),
      frequency(std::move(frequency_)), invest_day(std::move(invest_day_)),
      start_date(std::move(start_date_)), end_date(std::move(end_date_)), status(std::move(status_)),
      total_invested_count(std::move(total_invested_count_)),
      total_invested_amount(std::move(total_invested_amount_)), created_date(std::move(created_date_))
{
}

namespace {
// total_invested_count and total_invested_amount are independent values: three investments of 100
// have to be stored as 3 and 300 by the caller, and nothing here derives one from invest_amount.
template <> const RecordFields<LedgerAutoInvest> &record_fields<LedgerAutoInvest>()
{
    static const RecordFields<LedgerAutoInvest> fields{
        {"id", "id", &LedgerAutoInvest::id},
        {"ledger_id", "ledger_id", &LedgerAutoInvest::ledger_id},
        {"fund_code", "fund_code", &LedgerAutoInvest::fund_code},
        {"fund_abbr", "fund_abbr", &LedgerAutoInvest::fund_abbr},
        {"invest_amount", "invest_amount", &LedgerAutoInvest::invest_amount},
        {"frequency", "frequency", &LedgerAutoInvest::frequency},
        {"invest_day", "invest_day", &LedgerAutoInvest::invest_day},
        {"start_date", "start_date", &LedgerAutoInvest::start_date},
        {"end_date", "end_date", &LedgerAutoInvest::end_date},
        {"status", "status", &LedgerAutoInvest::status},
        {"total_invested_count", "total_invested_count", &LedgerAutoInvest::total_invested_count},
        {"total_invested_amount", "total_invested_amount", &LedgerAutoInvest::total_invested_amount},
        {"created_date", "created_date", &LedgerAutoInvest::created_date},
    };
    return fields;
}
} // namespace

// The 13 has to follow the constructor and the table. A count above the constructor's parameters
// would fail to compile in construct_from, whereas a table of another length shows only at run
// time, as readers that return nothing.
TAMREL_RECORD_OPERATIONS(LedgerAutoInvest, 13)
std::optional<FundOverView> FundOverView::from_overview_reply(const nlohmann::ordered_json &element)
{
    // Reads the overview by its Chinese keys first; the two corrections follow on the finished
    // record. Only an element that is not an object fails here.
    auto record = record_from_json<FundOverView>(element);
    if (!record)
        return std::nullopt;
    // The id is 0 whatever the element holds, so it never makes two records from this path compare
    // unequal.
    record->id = 0;
    // Text codes are cut to their first six characters, so "000001（前端）" becomes "000001" and a
    // shorter text stays whole. A code that arrived as a number or is missing is left untouched;
    // toString() on a missing one would otherwise turn it into an empty text.
    if (record->fund_code.typeId() == QMetaType::QString)
        record->fund_code = record->fund_code.toString().left(6);
    return record;
}

std::optional<FundStockHold> FundStockHold::from_reply_row(const nlohmann::ordered_json &row,
                                                           const QString &fund_code)
{
    // Stocks take id 0: their table has no serial key, and a "序号" in the row is ignored.
    return holding_from_row<FundStockHold>(row, fund_code, false);
}

std::optional<FundBondHold> FundBondHold::from_reply_row(const nlohmann::ordered_json &row,
                                                         const QString &fund_code)
{
    // The serial becomes the id, so two rows for the same bond with different serials compare
    // unequal.
    return holding_from_row<FundBondHold>(row, fund_code, true);
}

std::optional<FundIndustryHold> FundIndustryHold::from_reply_row(const nlohmann::ordered_json &row,
                                                                 const QString &fund_code)
{
    // Same path as for bonds; a row with an unreadable "序号" still gives a record, with an empty
    // id.
    return holding_from_row<FundIndustryHold>(row, fund_code, true);
}

std::optional<FundIndividualHold> FundIndividualHold::from_reply_row(const nlohmann::ordered_json &row,
                                                                     const QString &fund_code,
                                                                     const QString &quarter)
{
    // id is 0 and the fund code is the argument. The row itself supplies the asset name and
    // percentage from "资产类型" and "仓位占比".
    auto record = holding_from_row<FundIndividualHold>(row, fund_code, false);
    // A row that is not an object has given nothing, and writing through an empty optional is
    // undefined, so the quarter is set only on a record that exists. It replaces any "quarter" the
    // row carried.
    if (record)
        record->quarter = quarter;
    return record;
}
