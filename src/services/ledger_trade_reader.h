#pragma once

#include "services/ledger_changes.h"

#include <QtGlobal>

#include <nlohmann/json_fwd.hpp>
#include <optional>

// For the pages that still keep a transaction row as the service sent it: the row as the edit
// forms read it.
namespace services {

LedgerTrade read_ledger_trade(const nlohmann::ordered_json &row);

// A stored trade's `id`, the one reader of it for the lists and the edit forms: a whole number,
// sent as a number or as a text.
std::optional<qint64> read_trade_id(const nlohmann::ordered_json &row);

} // namespace services
