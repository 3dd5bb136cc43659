#pragma once

#include "services/ledger_changes.h"

#include <nlohmann/json_fwd.hpp>

// For the pages that still keep a transaction row as the service sent it: the row as the edit
// forms read it.
namespace services {

LedgerTrade read_ledger_trade(const nlohmann::ordered_json &row);

} // namespace services
