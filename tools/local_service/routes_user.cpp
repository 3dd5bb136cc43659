#include "routes.h"

#include "reply_helpers.h"
#include "route_table.h"
#include "service_state.h"

void register_user_routes(RouteTable &table)
{
    (void)table;
}
