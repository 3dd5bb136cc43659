/*
 * Serves the paged fund rankings and net-value lists, plus one unpaged list of REIT quotes. Each
 * paged route gives paged_list a filter that picks funds by index and a row builder; paged_list
 * checks the paging, narrows to followed funds if asked, and builds rows only for the requested
 * page. Routes by type create their filter per request, since the type is known only then. Nothing
 * is kept between requests except what ServiceState holds.
 */
#include "routes.h"

#include "reply_helpers.h"
#include "route_table.h"
#include "sample_data.h"
#include "sample_fund_lists.h"
#include "service_state.h"

#include <QSet>

#include <functional>

using namespace reply_helpers;

// The fund rankings and the net-value lists: paged by `page`/`page_size`, filtered by `fund_type`
// and, with only_show_followed=true, by the followed funds of the user the bearer token names.
namespace {

using RowOf = std::function<json(int index)>;
using Filter = std::function<bool(int index)>;

QString main_type(int index)
{
    // Keeps the text before the first '-', or the whole text when there is none, so a type like
    // "a-b" is filtered as "a".
    return SampleData::fund_type(index).section(u'-', 0, 0);
}

// Reads `name` as a whole number >= 1 (absent: `fallback`); false for anything else.
bool positive(const ServiceRequest &request, const QString &name, int fallback, int *out)
{
    // Only an absent parameter takes the fallback. One that is present but empty fails the
    // conversion below and is refused.
    if (!request.query.hasQueryItem(name)) {
        *out = fallback;
        return true;
    }
    bool ok = false;
    const int value = request.query_value(name).toInt(&ok);
    if (!ok || value < 1)
        return false;
    *out = value;
    return true;
}

ServiceReply paged_list(const ServiceRequest &request, ServiceState &state, const Filter &filter,
                        const RowOf &row_of)
{
    int page = 1;
    int page_size = 100;
    // Paging is checked before the user, so bad paging gives 400 even without a token. A page_size
    // above 1000 is refused, not cut down.
    if (!positive(request, QStringLiteral("page"), 1, &page) ||
        !positive(request, QStringLiteral("page_size"), 100, &page_size) || page_size > 1000)
        return api_reply(json(), 400, QStringLiteral("参数错误: page/page_size"));
    QSet<QString> followed;
    const bool only_followed =
        request.query_value(QStringLiteral("only_show_followed")) == QLatin1String("true");
    // The token matters only in this branch; without only_show_followed=true the list is answered
    // for anyone.
    if (only_followed) {
        const ServiceState::User *user = state.user_from_request(request);
        if (!user)
            return error_reply(401, QStringLiteral("Unauthorized"), QStringLiteral("请先登录"));
        const QStringList codes = state.followed_codes(user->id);
        followed = QSet<QString>(codes.begin(), codes.end());
    }
    const int fund_count = state.data().fund_count();
    // Filtering comes before paging, because count and page_count have to describe the filtered
    // list and not all funds. Funds keep their index order.
    QList<int> selected;
    for (int index = 0; index < fund_count; ++index) {
        if (!filter(index))
            continue;
        if (only_followed && !followed.contains(SampleData::fund_code(index)))
            continue;
        selected.append(index);
    }
    const int count = int(selected.size());
    // Rounds up: 205 funds at 100 per page give 304 / 100 = 3 pages, and no funds give 99 / 100 =
    // 0.
    const int page_count = (count + page_size - 1) / page_size;
    json data = json::array();
    // 64 bits are needed because page may be as large as an int and is multiplied by up to 1000.
    // Page 3 of the 205 funds covers 200 to 204; a page past the end skips the loop and returns an
    // empty data array with code 200.
    const qint64 first = qint64(page - 1) * page_size;
    for (qint64 i = first; i < qMin<qint64>(first + page_size, count); ++i)
        data.push_back(row_of(selected.at(i)));
    json result = json::object();
    result["page"] = page;
    result["page_size"] = page_size;
    result["page_count"] = page_count;
    result["count"] = count;
    result["data"] = data;
    json body = json::object();
    body["code"] = 200;
    body["message"] = "success";
    body["result"] = result;
    return json_reply(200, body);
}

bool of_kind(int index, SampleData::Kind kind)
{
    return SampleData::kind(index) == kind;
}

// One fixed date for all ranking rows, so replies do not change with the clock.
const QString rank_date = QStringLiteral("2026-05-25");

} // namespace

void register_fund_list_routes(RouteTable &table)
{
    using Kind = SampleData::Kind;
    const auto open = [](int index) { return of_kind(index, Kind::OpenEnd); };
    const auto money = [](int index) { return of_kind(index, Kind::MoneyMarket); };
    const auto exchange = [](int index) { return of_kind(index, Kind::ExchangeTraded); };
    // Returns a new filter holding the request's type. Lambdas are captured by value here and
    // below, because the handlers in the table run after this function's locals are gone.
    const auto open_of_type = [open](const ServiceRequest &request) {
        const QString type = request.query_value(QStringLiteral("fund_type"));
        return Filter([open, type](int index) { return open(index) && main_type(index) == type; });
    };

    table.add("GET", QStringLiteral("/fund_rank/open_fund_rank_pagination"),
              [open](const ServiceRequest &request, ServiceState &state) {
                  return paged_list(request, state, open,
                                    [](int i) { return sample_fund_lists::open_rank_row(i, rank_date); });
              });
    table.add("GET", QStringLiteral("/fund_rank/open_fund_rank_by_type"),
              [open_of_type](const ServiceRequest &request, ServiceState &state) {
                  return paged_list(request, state, open_of_type(request),
                                    [](int i) { return sample_fund_lists::open_rank_row(i, rank_date); });
              });
    table.add("GET", QStringLiteral("/fund_rank/money_fund_rank_pagination"),
              [money](const ServiceRequest &request, ServiceState &state) {
                  return paged_list(request, state, money,
                                    [](int i) { return sample_fund_lists::money_rank_row(i, rank_date); });
              });
    table.add("GET", QStringLiteral("/fund_rank/exchanged_fund_rank_pagination"),
              [exchange](const ServiceRequest &request, ServiceState &state) {
                  return paged_list(request, state, exchange,
                                    [](int i) { return sample_fund_lists::exchange_rank_row(i, rank_date); });
              });

    table.add("GET", QStringLiteral("/fund_net_value/open_fund_net_value_pagination"),
              [open](const ServiceRequest &request, ServiceState &state) {
                  return paged_list(request, state, open, sample_fund_lists::open_net_value_row);
              });
    table.add("GET", QStringLiteral("/fund_net_value/open_fund_net_value_by_type"),
              [open_of_type](const ServiceRequest &request, ServiceState &state) {
                  return paged_list(request, state, open_of_type(request),
                                    sample_fund_lists::open_net_value_row);
              });
    table.add("GET", QStringLiteral("/fund_net_value/money_fund_real_time_earnings_pagination"),
              [money](const ServiceRequest &request, ServiceState &state) {
                  return paged_list(request, state, money, sample_fund_lists::money_earnings_row);
              });
    table.add("GET", QStringLiteral("/fund_net_value/exchanged_fund_net_value_by_type"),
              [exchange](const ServiceRequest &request, ServiceState &state) {
                  // Only the exact text "ETF" narrows the list; with any other fund_type all
                  // exchange-traded funds are returned.
                  const bool etf_only =
                      request.query_value(QStringLiteral("fund_type")) == QLatin1String("ETF");
                  const Filter filter = [exchange, etf_only](int index) {
                      return exchange(index) && (!etf_only || sample_fund_lists::is_etf(index));
                  };
                  return paged_list(request, state, filter, sample_fund_lists::exchange_net_value_row);
              });
    // Neither the request nor the state is read, so paging, type and followed filters have no
    // effect on this list.
    table.add(
        "GET", QStringLiteral("/fund_net_value/reits_realtime_em"),
        [](const ServiceRequest &, ServiceState &) { return api_reply(sample_fund_lists::reits_quotes()); });
}
