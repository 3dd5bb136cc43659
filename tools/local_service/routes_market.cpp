/*
 * Binds GET paths to the generator functions of sample_market and wraps their JSON in a reply. Ten
 * routes without parameters come from a table; the other handlers look at the query or at the
 * state's current day before calling their generator. Unusable input is answered in two ways: the
 * fund flows reply with code 400, the intraday routes with an ordinary reply holding an empty
 * array.
 */
#include "reply_helpers.h"
#include "route_table.h"
#include "routes.h"
#include "sample_market.h"

#include <QDate>
#include <QDateTime>

using namespace reply_helpers;

// The market routes: index quotes (two routes per market), sector boards and fund flows, finance
// news, the trade-date calendar (relative to the real date) and the intraday series of the
// Shanghai Composite for the day asked. Replies are the same on every run for the same day.

namespace {

// Passes the data only, which leaves api_reply's code and message at their defaults.
ServiceReply fixed(const json &data)
{
    return api_reply(data);
}

// Keeps the first ten characters, so "2026-05-25 09:30:00" gives 2026-05-25. Text that is no ISO
// date gives an invalid QDate, which callers have to test for.
QDate day_of(const QString &text)
{
    return QDate::fromString(text.left(10), Qt::ISODate);
}

} // namespace

void register_market_routes(RouteTable &table)
{
    const struct
    {
        const char *path;
        // A function pointer, so the data is generated for each request and not at registration.
        json (*data)();
    } fixed_routes[] = {
        {"/stock_index/stock_zh_index_spot_sina", sample_market::a_share_index_route1},
        {"/stock_index/a_stock_index_from_sina", sample_market::a_share_index_route2},
        {"/stock_index/stock_hk_index_spot_sina", sample_market::hk_index_route1},
        {"/stock_index/hk_stock_index_from_em", sample_market::hk_index_route2},
        {"/stock_index/index_global_spot_em", sample_market::usa_index_route1},
        {"/stock_index/usa_stock_index_from_em", sample_market::usa_index_route2},
        {"/stock_index/stock_board_industry_summary_ths", sample_market::industry_summary},
        {"/stock_index/stock_board_industry_name_em", sample_market::industry_names},
        {"/index/stock_news_main_cx", sample_market::news_cx},
        {"/index/stock_news_em", sample_market::news_em},
    };
    for (const auto &route : fixed_routes) {
        // The handler captures a copy of the pointer because it runs after this function has
        // returned, when fixed_routes no longer exists.
        auto data = route.data;
        table.add("GET", QString::fromUtf8(route.path),
                  [data](const ServiceRequest &, ServiceState &) { return fixed(data()); });
    }

    // The fund flows answer the real-time symbol only.
    table.add("GET", QStringLiteral("/stock_index/stock_fund_flow_industry"),
              [](const ServiceRequest &request, ServiceState &) {
                  // Any other symbol gets code 400 with an empty array in place of the rows.
                  if (request.query_value(QStringLiteral("symbol")) != QStringLiteral("即时"))
                      return api_reply(json::array(), 400, QStringLiteral("不支持的 symbol"));
                  return fixed(sample_market::industry_fund_flow());
              });
    table.add("GET", QStringLiteral("/stock_index/stock_fund_flow_concept"),
              [](const ServiceRequest &request, ServiceState &) {
                  // Same symbol rule as the industry route; only the generator differs.
                  if (request.query_value(QStringLiteral("symbol")) != QStringLiteral("即时"))
                      return api_reply(json::array(), 400, QStringLiteral("不支持的 symbol"));
                  return fixed(sample_market::concept_fund_flow());
              });

    // The one handler here that uses the service state: the calendar is built around
    // state.today().
    table.add("GET", QStringLiteral("/fund/trade_date"), [](const ServiceRequest &, ServiceState &state) {
        return fixed(sample_market::trade_dates(state.today()));
    });

    table.add("GET", QStringLiteral("/index/index_zh_a_hist_min_em"),
              [](const ServiceRequest &request, ServiceState &) {
                  const QDate day = day_of(request.query_value(QStringLiteral("start_date")));
                  // A bad date or a symbol other than 000001 counts as "no data", not as an error:
                  // the reply is an ordinary one with an empty list.
                  if (!day.isValid() ||
                      request.query_value(QStringLiteral("symbol")) != QStringLiteral("000001"))
                      return fixed(json::array());
                  return fixed(sample_market::intraday_route1(day));
              });
    table.add("GET", QStringLiteral("/index/get_day_shang_zheng_trend"),
              [](const ServiceRequest &request, ServiceState &) {
                  // This route reads the parameter date instead of start_date and checks no
                  // symbol, since its path already names the index.
                  const QDate day = day_of(request.query_value(QStringLiteral("date")));
                  if (!day.isValid())
                      return fixed(json::array());
                  return fixed(sample_market::intraday_route2(day));
              });
}
