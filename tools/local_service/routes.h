#pragma once

// The routes of the stand-in service, one file per area of the service.
//
// Adding a route:
//  - In the file of its area (routes_<area>.cpp), inside that file's register function, call
//      table.add("GET", "/area/path", [](const ServiceRequest &request, ServiceState &state) {
//          return ServiceReply::json(200, ...);
//      });
//    or table.add_prefix("DELETE", "/area/thing/", ...) for a path that ends in a value
//    (the value is request.tail, already percent-decoded).
//  - A new area: add routes_<area>.cpp with `void register_<area>_routes(RouteTable &table)`,
//    declare it below and call it from register_all_routes() in routes.cpp.
//  - Handlers run on the service thread with the state locked. Take the user only from
//    state.user_from_request(request) (the bearer token), never from the body or query, and reach
//    ledgers only through state.ledger_of(user, id), which refuses another user's ledger.
//  - Build bodies with nlohmann::ordered_json (reply_helpers.h) so member order and 1.0 versus 1
//    survive. Large, fixed bodies are built once and cached (see routes_bulk.cpp).
//  - Tests can still override any path with LocalService::set_fault, routes or not.

#include "service_state.h"

#include <QStringList>

#include <functional>

class RouteTable;
struct ServiceReply;
struct ServiceRequest;

// GET routes below /fund_ledger/<ledger>/ that extend the ledger routes: `claims` says from the
// path's parts (ledger id first) whether a request is one of them; any other goes on to the
// handler registered before for that prefix. A claimed request needs the token's user and a ledger
// of theirs before `answer` runs. `paths` names the paths claimed, below "/fund_ledger/"
// (RouteTable::add_prefix).
using LedgerGetClaim = std::function<bool(const QStringList &parts)>;
using LedgerGetAnswer =
    std::function<ServiceReply(const ServiceRequest &request, ServiceState &state,
                               const ServiceState::User &user, int ledger_id, const QStringList &parts)>;
void add_ledger_get_routes(RouteTable &table, const QStringList &paths, LedgerGetClaim claims,
                           LedgerGetAnswer answer);

void register_all_routes(RouteTable &table);

void register_common_routes(RouteTable &table);
void register_account_routes(RouteTable &table);
void register_user_routes(RouteTable &table);
void register_fund_routes(RouteTable &table);
void register_bulk_routes(RouteTable &table);
void register_download_routes(RouteTable &table);
void register_image_routes(RouteTable &table);
void register_fund_history_routes(RouteTable &table);
void register_fund_holdings_routes(RouteTable &table);
void register_ledger_routes(RouteTable &table);
void register_fund_detail_page_routes(RouteTable &table);
void register_ledger_view_routes(RouteTable &table);
void register_ledger_analysis_routes(RouteTable &table);
void register_ledger_stats_routes(RouteTable &table);
void register_fund_list_routes(RouteTable &table);
void register_market_routes(RouteTable &table);
void register_fund_directory_routes(RouteTable &table);
void register_market_stats_routes(RouteTable &table);
