#pragma once

#include "services/ledger_trades.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

// For the services' own sources (and tests that build records from service rows): the readers of
// the ledger's rows. Pages include the domain headers, never this one.
namespace services {

// A member of `object` as a figure (absent when missing, null or a no-value text).
LedgerFigure read_ledger_figure(const nlohmann::ordered_json &object, const char *key);

// The `fund_code` of a ledger row: the text of six digits; empty when missing, null or empty; "--"
// for anything else, which also sets `unreadable`.
QString read_ledger_fund_code(const nlohmann::ordered_json &object, bool &unreadable);
// The same for the code member `key` (`target_fund_code`).
QString read_ledger_code(const nlohmann::ordered_json &object, const char *key, bool &unreadable);

// One entry of a holdings list: a null entry or an object without members is marked as such, as
// is a member of the wrong kind (LedgerHolding::unreadable).
LedgerHolding read_ledger_holding(const nlohmann::ordered_json &entry);

// One entry of a list of stored trades.
LedgerTransaction read_ledger_transaction(const nlohmann::ordered_json &entry);

} // namespace services
