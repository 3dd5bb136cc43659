#include "services/fund_lists.h"

#include "common/data_class.h"
#include "common/json_read.h"
#include "common/json_text.h"
#include "common/reply_check.h"
#include "common/settings.h"
#include "common/token_manager.h"
#include "services/readers/fund_lists_readers.h"
#include "services/service_request.h"

#include <utility>

namespace services {

using detail::json;

namespace {

// One (record field, member of the service row) pair of a list's rows.
using FieldMapping = QList<std::pair<const char *, const char *>>;

// The returns over past periods every ranking carries, in their order.
const FieldMapping return_periods{
    {"past_month", "past_month"}, {"past_3_month", "past_3_month"}, {"past_6_month", "past_6_month"},
    {"past_year", "past_year"},   {"past_2_year", "past_2_year"},   {"past_3_year", "past_3_year"},
};

// The returns of this year and since the fund was established, after the periods in every ranking.
const FieldMapping to_date_periods{
    {"this_year", "this_year"},
    {"since_establishment", "since_establishment"},
};

// The members the open-end and exchange rankings start with.
const FieldMapping value_rank_head{
    {"id", "id"},
    {"fund_code", "fund_code"},
    {"fund_abbr", "fund_abbr"},
    {"fund_type", "fund_type"},
    {"rank_date", "rank_date"},
    {"unit_net_value", "unit_net_value"},
    {"unit_cumulative_net_value", "unit_cumulative_net_value"},
};

const FieldMapping open_rank_fields = value_rank_head +
                                      FieldMapping{
                                          {"daily_growth_rate", "daily_growth_rate"},
                                          {"past_week", "past_week"},
                                      } +
                                      return_periods + to_date_periods +
                                      FieldMapping{
                                          {"custom", "custom"},
                                          {"service_fee", "service_fee"},
                                      };

const FieldMapping money_rank_fields =
    FieldMapping{
        {"id", "id"},
        {"fund_code", "fund_code"},
        {"fund_abbr", "fund_abbr"},
        {"rank_date", "rank_date"},
        {"earnings_per_ten_thousand_units", "earnings_per_ten_thousand_units"},
        {"annualized_yield_7_days", "annualized_yield_7_days"},
        {"annualized_yield_14_days", "annualized_yield_14_days"},
        {"annualized_yield_28_days", "annualized_yield_28_days"},
    } +
    return_periods +
    FieldMapping{
        {"past_5_year", "past_5_year"},
    } +
    to_date_periods +
    FieldMapping{
        {"service_fee", "service_fee"},
    };

const FieldMapping exchange_rank_fields = value_rank_head +
                                          FieldMapping{
                                              {"past_week", "past_week"},
                                          } +
                                          return_periods + to_date_periods +
                                          FieldMapping{
                                              {"establishment_date", "establishment_date"},
                                          };

// The members every net-value list of funds starts with.
const FieldMapping net_value_fields{
    {"id", "id"},
    {"fund_code", "fund_code"},
    {"fund_abbr", "fund_abbr"},
    {"fund_type", "fund_type"},
    {"last_day_net_value", "last_day_unit_net_value"},
    {"last_day_cumulative_net_value", "last_day_cumulative_net_value"},
    {"last_day_before_net_value", "last_day_before_unit_net_value"},
    {"last_day_before_cumulative_net_value", "last_day_before_cumulative_net_value"},
    {"daily_growth_value", "daily_growth_value"},
    {"daily_growth_rate", "daily_growth_rate"},
};

const FieldMapping open_net_value_fields = net_value_fields + FieldMapping{
                                                                  {"subscription_status", "purchase_status"},
                                                                  {"redemption_status", "redeem_status"},
                                                                  {"service_fee", "service_fee"},
                                                                  {"today_date", "last_day_date"},
                                                                  {"yesterday_date", "last_day_before_date"},
                                                                  {"fund_rating_cx", "chenxing_securities"},
                                                                  {"fund_rating_zs", "zhaoshang_securities"},
                                                              };

const FieldMapping money_earnings_fields{
    {"id", "id"},
    {"fund_code", "fund_code"},
    {"fund_abbr", "fund_abbr"},
    {"last_day_earnings_per_ten_thousand_units", "last_day_earnings_per_ten_thousand_units"},
    {"last_day_seven_day_annualized_yield", "last_day_seven_day_annualized_yield"},
    {"last_day_net_asset_value", "last_day_net_asset_value"},
    {"last_day_before_earnings_per_ten_thousand_units", "last_day_before_earnings_per_ten_thousand_units"},
    {"last_day_before_seven_day_annualized_yield", "last_day_before_seven_day_annualized_yield"},
    {"last_day_before_net_asset_value", "last_day_before_net_asset_value"},
    {"daily_increase", "daily_increase"},
    {"fund_rating_cx", "chenxing_securities"},
    {"fund_rating_jajx", "jianjinxing_securities"},
    {"fund_manager", "fund_manager"},
    {"establishment_date", "establishment_date"},
    {"buy_all", "buy_all"},
    {"service_fee", "service_fee"},
    {"today_date", "last_day_date"},
    {"yesterday_date", "last_day_before_date"},
};

const FieldMapping exchange_net_value_fields =
    net_value_fields +
    FieldMapping{
        {"market_price", "market_price"},          {"discount_rate", "discount_rate"},
        {"today_date", "last_day_date"},           {"yesterday_date", "last_day_before_date"},
        {"fund_rating_cx", "chenxing_securities"}, {"fund_rating_zs", "zhaoshang_securities"},
    };

ListValue list_value(const json &value)
{
    ListValue out;
    out.number = json_read::number(value);
    if (value.is_null()) {
        out.kind = ListValue::Kind::Null;
    } else if (value.is_string()) {
        out.kind = ListValue::Kind::Text;
        const std::string &text = value.get_ref<const std::string &>();
        out.text = QString::fromUtf8(text.data(), qsizetype(text.size()));
    } else if (value.is_number()) {
        out.kind = ListValue::Kind::Number;
        out.text = json_text(value);
        out.received = record_value_from_json(value);
    } else {
        out.kind = ListValue::Kind::Other;
        out.text = json_text(value);
        out.received = record_value_from_json(value);
    }
    return out;
}

// The record of a service row (an object): the mapping's fields in mapping order, null where the
// row lacks the member.
ListRecord mapped_record(const json &row, const FieldMapping &mapping)
{
    static const json null;
    ListRecord record;
    record.fields.reserve(mapping.size());
    for (const auto &[field, key] : mapping) {
        const auto it = row.find(key);
        // The field names are the mapping's literals: every record refers to them, none copies them.
        record.fields.append(
            {QByteArray::fromRawData(field, qstrlen(field)), list_value(it == row.end() ? null : *it)});
    }
    return record;
}

// Every member of a row (an object), in its order.
ListRecord whole_record(const json &row)
{
    ListRecord record;
    for (auto it = row.begin(); it != row.end(); ++it)
        record.fields.append({QByteArray::fromStdString(it.key()), list_value(it.value())});
    return record;
}

// `absent_page_size`: the page size of a reply that gives none.
std::optional<FundListPage> read_page(const json &payload, int absent_page_size, const FieldMapping &mapping,
                                      QString &error)
{
    FundListPage page;
    page.page_size = absent_page_size;
    if (payload.is_null() || (payload.is_object() && payload.empty()))
        return page; // nothing to show
    net::PagedResult paged;
    paged.page_size = absent_page_size;
    if (!net::read_paged(payload, paged, &error))
        return std::nullopt;
    page.received = static_cast<qsizetype>(paged.data.size());
    if (page.received == 0)
        return page;
    page.records.reserve(page.received);
    for (const json &row : paged.data) {
        // An element that is no object has no row to show: it is left out and counted.
        if (!row.is_object()) {
            ++page.left_out;
            continue;
        }
        // A row whose code is no six-digit text (null, a number, missing) is shown all the same.
        page.records.append(mapped_record(row, mapping));
    }
    // A reply without a page number counts as the page asked for.
    if (json_read::member(payload, "page"))
        page.page = paged.page;
    page.page_size = paged.page_size;
    page.page_count = paged.page_count;
    page.count = paged.count;
    return page;
}

// One paged list of funds: its path, whether its request names the fund type, its fields, and
// whether it is a ranking (a ranking reply without a page size sets it back to Settings::PAGE_SIZE;
// a net-value list keeps the size it asked for).
struct PagedList
{
    const char16_t *path;
    bool by_type;
    const FieldMapping *fields;
    bool ranking;
};

QNetworkReply *fetch_list(const PagedList &list, const FundListRequest &request, const FundListTexts &texts,
                          QObject *context, FundListHandler done, FailureHandler failed)
{
    const bool by_type = list.by_type;
    const FieldMapping &mapping = *list.fields;
    const int absent_page_size = list.ranking ? Settings::PAGE_SIZE : request.page_size;
    QUrlQuery query;
    if (by_type)
        net::add_query_item(query, QStringLiteral("fund_type"), request.fund_type);
    net::add_query_item(query, QStringLiteral("only_show_followed"),
                        request.only_followed ? QStringLiteral("true") : QStringLiteral("false"));
    net::add_query_item(query, QStringLiteral("page"), QString::number(request.page));
    net::add_query_item(query, QStringLiteral("page_size"), QString::number(request.page_size));

    const net::ReplyCheck check =
        detail::list_check({texts.network, texts.status, texts.parse, texts.envelope});

    // The followed funds are the signed-in user's: the token says whose. Without a sign-in there is no
    // token to send, and the service refuses the request. Every list sends it, the open-end net values
    // included: without it the service cannot tell whose funds to keep, and "只显示我关注的基金"
    // could not filter the list.
    const bool with_token = request.only_followed && !TokenManager::instance().token().isEmpty();
    const net::Endpoint endpoint = net::Endpoint::get(QString::fromUtf16(list.path), query, check,
                                                      with_token ? net::Auth::Token : net::Auth::None);
    auto read = [&mapping, absent_page_size, parse = texts.parse](const net::ReplyResult &result,
                                                                  QString &error) {
        std::optional<FundListPage> page = read_page(result.payload, absent_page_size, mapping, error);
        if (!page)
            error = parse + error;
        return page;
    };
    return detail::fetch<FundListPage>(endpoint, context, std::move(read), std::move(done),
                                       std::move(failed));
}

// The call of one paged list.
template <const PagedList &list>
QNetworkReply *call_list(const FundListRequest &request, const FundListTexts &texts, QObject *context,
                         FundListHandler done, FailureHandler failed)
{
    return fetch_list(list, request, texts, context, std::move(done), std::move(failed));
}

constexpr PagedList open_rank{u"/fund_rank/open_fund_rank_pagination", false, &open_rank_fields, true};
constexpr PagedList open_rank_by_type{u"/fund_rank/open_fund_rank_by_type", true, &open_rank_fields, true};
constexpr PagedList money_rank{u"/fund_rank/money_fund_rank_pagination", false, &money_rank_fields, true};
constexpr PagedList exchange_rank{u"/fund_rank/exchanged_fund_rank_pagination", false, &exchange_rank_fields,
                                  true};
constexpr PagedList open_net_value{u"/fund_net_value/open_fund_net_value_pagination", false,
                                   &open_net_value_fields, false};
constexpr PagedList open_net_value_by_type{u"/fund_net_value/open_fund_net_value_by_type", true,
                                           &open_net_value_fields, false};
constexpr PagedList money_earnings{u"/fund_net_value/money_fund_real_time_earnings_pagination", false,
                                   &money_earnings_fields, false};
constexpr PagedList exchange_net_value_by_type{u"/fund_net_value/exchanged_fund_net_value_by_type", true,
                                               &exchange_net_value_fields, false};

} // namespace

namespace readers {

std::optional<FundListPage> fund_list_page(FundList list, const json &payload, int page_size, QString &error)
{
    switch (list) {
    case FundList::OpenRank:
        return read_page(payload, Settings::PAGE_SIZE, open_rank_fields, error);
    case FundList::MoneyRank:
        return read_page(payload, Settings::PAGE_SIZE, money_rank_fields, error);
    case FundList::ExchangeRank:
        return read_page(payload, Settings::PAGE_SIZE, exchange_rank_fields, error);
    case FundList::OpenNetValue:
        return read_page(payload, page_size, open_net_value_fields, error);
    case FundList::MoneyEarnings:
        return read_page(payload, page_size, money_earnings_fields, error);
    case FundList::ExchangeNetValue:
        break;
    }
    return read_page(payload, page_size, exchange_net_value_fields, error);
}

std::optional<ReitsQuotes> reits_quotes(const json &data, QString &error)
{
    const QString parse = QStringLiteral("解析REITs实时数据异常:");
    ReitsQuotes quotes;
    if (data.is_null() || (data.is_array() && data.empty()))
        return quotes; // nothing to show
    if (!data.is_array()) {
        error = parse + QStringLiteral("data 不是列表");
        return std::nullopt;
    }
    quotes.received = static_cast<qsizetype>(data.size());
    for (const json &row : data) {
        // An element that is no object has no quote to show: it is left out and counted.
        if (!row.is_object()) {
            ++quotes.left_out;
            continue;
        }
        // A quote without a readable code is shown with what it has.
        quotes.records.append(whole_record(row));
    }
    return quotes;
}

} // namespace readers

QString ListValue::display() const
{
    return is_null() ? QStringLiteral("None") : text;
}

QVariant ListValue::stored() const
{
    switch (kind) {
    case Kind::Absent:
    case Kind::Null:
        return {};
    case Kind::Text:
        return text;
    case Kind::Number:
    case Kind::Other:
        break;
    }
    return received;
}

ListValue ListValue::from_json(const QByteArray &text)
{
    const json value = json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (value.is_discarded())
        return {};
    return list_value(value);
}

const ListValue &ListRecord::value(const char *field) const
{
    static const ListValue absent;
    // The name's length is taken once, not at every field.
    const QByteArrayView wanted(field);
    for (const auto &[name, value] : fields) {
        if (name == wanted)
            return value;
    }
    return absent;
}

QVariantMap ListRecord::map() const
{
    QVariantMap map;
    for (const auto &[name, value] : fields)
        map.insert(QString::fromUtf8(name), value.stored());
    return map;
}

const FundListCall fetch_open_fund_rank = call_list<open_rank>;
const FundListCall fetch_open_fund_rank_by_type = call_list<open_rank_by_type>;
const FundListCall fetch_money_fund_rank = call_list<money_rank>;
const FundListCall fetch_exchange_fund_rank = call_list<exchange_rank>;
const FundListCall fetch_open_fund_net_value = call_list<open_net_value>;
const FundListCall fetch_open_fund_net_value_by_type = call_list<open_net_value_by_type>;
const FundListCall fetch_money_fund_earnings = call_list<money_earnings>;
const FundListCall fetch_exchange_fund_net_value_by_type = call_list<exchange_net_value_by_type>;

QNetworkReply *fetch_reits_realtime(QObject *context, Handler<ReitsQuotes> done, FailureHandler failed)
{
    const net::ReplyCheck check = detail::list_check(
        {QStringLiteral("查询REITs实时数据请求失败."), QStringLiteral("查询REITs实时数据失败."),
         QStringLiteral("解析REITs实时数据异常:"), QStringLiteral("查询REITs实时数据失败:")},
        QStringLiteral("data"));
    const net::Endpoint endpoint =
        net::Endpoint::get(QStringLiteral("/fund_net_value/reits_realtime_em"), {}, check);
    auto read = [](const net::ReplyResult &result, QString &error) {
        return readers::reits_quotes(result.payload, error);
    };
    return detail::fetch<ReitsQuotes>(endpoint, context, std::move(read), std::move(done), std::move(failed));
}

} // namespace services
