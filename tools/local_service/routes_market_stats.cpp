/*
 * Answers the market-wide fund statistics with rows from sample_market_stats. Two handlers depend
 * on a report date and check it before any rows are built; the stock report also cuts its rows
 * into pages. Most replies go through api_reply, but the stock report and the company scale build
 * their body by hand, because their rows sit under the keys "results" and "result".
 */
#include "routes.h"

#include "reply_helpers.h"
#include "route_table.h"
#include "sample_market_stats.h"
#include "service_state.h"

using namespace reply_helpers;

namespace {

// Fixed by the service: a request cannot change it, and the reply states it as page_size.
constexpr int stock_page_size = 100;

// Shared refusal of both dated reports: code 400, null data and a message quoting the rejected
// date.
ServiceReply bad_date(const QString &date)
{
    return api_reply(json(), 400, QStringLiteral("报告期 %1 不是季度末日期").arg(date));
}

// The date is checked before the page, so a request with both wrong is told about the date.
ServiceReply report_stock(const ServiceRequest &request, ServiceState &)
{
    const QString date = request.query_value(QStringLiteral("date"));
    if (!sample_market_stats::is_report_date(date))
        return bad_date(date);
    bool ok = false;
    const int page = request.query_value(QStringLiteral("page")).toInt(&ok);
    // Empty or non-numeric text leaves ok false, so there is no default page; zero and negative
    // numbers are refused too.
    if (!ok || page < 1)
        return api_reply(json(), 400, QStringLiteral("page 必须是正整数"));
    const json rows = sample_market_stats::heavily_held_stock_rows(date);
    const int count = static_cast<int>(rows.size());
    // Integer division rounded up: 250 rows give 349 / 100 = 3 pages, 200 rows give 299 / 100 = 2,
    // and no rows give 0.
    const int page_count = (count + stock_page_size - 1) / stock_page_size;
    json data = json::array();
    // With 250 rows, page 3 copies rows 200 to 249. Page 4 would start at 300, so the loop does
    // not run and an empty list goes out with code 200.
    for (int i = (page - 1) * stock_page_size; i < std::min(count, page * stock_page_size); ++i)
        data.push_back(rows[i]);
    json body = json::object();
    body["code"] = 200;
    body["message"] = "success";
    body["results"] = json{{"page", page},
                           {"page_size", stock_page_size},
                           {"page_count", page_count},
                           {"count", count},
                           {"data", data}};
    return json_reply(200, body);
}

// Takes the same kind of date as report_stock but returns its rows in one piece.
ServiceReply industry_allocation(const ServiceRequest &request, ServiceState &)
{
    const QString date = request.query_value(QStringLiteral("date"));
    if (!sample_market_stats::is_report_date(date))
        return bad_date(date);
    return api_reply(sample_market_stats::industry_allocation_rows(date));
}

} // namespace

void register_market_stats_routes(RouteTable &table)
{
    table.add("GET", QStringLiteral("/fund/fund_report_asset_allocation_cninfo"),
              [](const ServiceRequest &, ServiceState &) {
                  return api_reply(sample_market_stats::asset_allocation_rows());
              });
    table.add("GET", QStringLiteral("/fund/fund_report_stock_cninfo"), report_stock);
    table.add("GET", QStringLiteral("/fund/fund_hold_structure_em"),
              [](const ServiceRequest &, ServiceState &) {
                  return api_reply(sample_market_stats::hold_structure_rows());
              });
    table.add("GET", QStringLiteral("/fund/fund_report_industry_allocation_cninfo"), industry_allocation);
    table.add("GET", QStringLiteral("/fund/fund_scale_change_em"),
              [](const ServiceRequest &, ServiceState &) {
                  return api_reply(sample_market_stats::scale_change_rows());
              });
    table.add("GET", QStringLiteral("/fund/fund_company_scale"),
              [](const ServiceRequest &, ServiceState &state) {
                  json body = json::object();
                  body["code"] = 200;
                  body["message"] = "success";
                  // The only rows here built from the service's own fund data, which is why this
                  // handler needs the state.
                  body["result"] = sample_market_stats::company_scale_rows(state.data());
                  return json_reply(200, body);
              });
}
