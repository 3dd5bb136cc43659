#include "routes.h"

#include "route_table.h"
#include "sample_data.h"
#include "service_state.h"

namespace {

// The bulk lists are large (20,000 funds for the benchmarks): their bodies are built once by
// SampleData and sent as they are.
RouteHandler bulk(SampleData::BulkList list)
{
    return [list](const ServiceRequest &, ServiceState &state) {
        return ServiceReply::json(200, state.data().bulk_body(list));
    };
}

} // namespace

void register_bulk_routes(RouteTable &table)
{
    using List = SampleData::BulkList;
    table.add("GET", QStringLiteral("/fund/fund_archive_list"), bulk(List::FundArchive));
    table.add("GET", QStringLiteral("/fund/open_fund_net_value_list"), bulk(List::OpenFundNetValue));
    table.add("GET", QStringLiteral("/fund/money_fund_real_time_earnings_list"),
              bulk(List::MoneyFundRealTimeEarnings));
    table.add("GET", QStringLiteral("/fund/exchange_traded_fund_net_value_list"),
              bulk(List::ExchangeTradedFundNetValue));
    table.add("GET", QStringLiteral("/fund/fund_rating_all"), bulk(List::FundRatingAll));
}
