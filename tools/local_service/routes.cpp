/*
 * Fills the table by calling each area's register function once. Order counts where areas share a
 * prefix: the later route answers and passes on what it does not claim, so the handler it passes
 * to must already be in the table.
 */
#include "routes.h"

#include "route_table.h"

void register_all_routes(RouteTable &table)
{
    register_common_routes(table);
    register_account_routes(table);
    register_user_routes(table);
    register_fund_routes(table);
    register_bulk_routes(table);
    register_download_routes(table);
    register_image_routes(table);
    register_fund_history_routes(table);
    register_fund_holdings_routes(table);
    register_ledger_routes(table);
    register_fund_detail_page_routes(table);
    register_ledger_view_routes(table);
    register_ledger_analysis_routes(table); // after the ledger routes: extends them
    register_ledger_stats_routes(table);    // after the ledger routes: extends them
    register_fund_list_routes(table);
    register_market_routes(table);
    register_fund_directory_routes(table);
    register_market_stats_routes(table);
}
