/*
 * Looks up one fund by its code in the sample data and answers with its overview row.
 */
#include "routes.h"

#include "reply_helpers.h"
#include "route_table.h"
#include "sample_data.h"
#include "service_state.h"

using namespace reply_helpers;

namespace {

// GET /fund/fund_overview?fund_code=: ApiResponse whose data is a one-element array.
ServiceReply fund_overview(const ServiceRequest &request, ServiceState &state)
{
    const QString code = request.query_value(QStringLiteral("fund_code"));
    // Refusals send an empty array, so data keeps the type it has on success.
    if (code.isEmpty())
        return api_reply(json::array(), 400, QStringLiteral("缺少参数: fund_code"));
    const int index = state.data().index_of(code);
    // A negative index means an unknown code.
    if (index < 0)
        return api_reply(json::array(), 404, QStringLiteral("未找到基金: ") + code);
    return api_reply(json::array({SampleData::overview_row(index)}));
}

} // namespace

void register_fund_routes(RouteTable &table)
{
    table.add("GET", QStringLiteral("/fund/fund_overview"), fund_overview);
}
