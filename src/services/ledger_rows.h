#pragma once

#include "services/ledger_trades.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

// For the services' own sources (and tests that build records from service rows): the readers of
// the ledger's rows. Pages include the domain headers, never this one.
namespace services {

// A member of `object` as a figure (absent when missing or null).
LedgerFigure read_ledger_figure(const nlohmann::ordered_json &object, const char *key);

// One entry of a holdings list: a null entry or an object without members is marked as such.
LedgerHolding read_ledger_holding(const nlohmann::ordered_json &entry);

// Checks the holdings of one list as every service row is checked: each entry that is not empty
// (null or {}) is an object whose `fund_code` is six digits and whose figures, where present, are
// numbers, numeric texts or no-value marks, and whose texts are texts. False with the reason
// ("第 2 条持仓: 字段 market_value 应为…") at the first entry that is not; a value that is no
// list passes.
bool check_holding_rows(const nlohmann::ordered_json &holdings, QString &error);

// One entry of a list of stored trades.
LedgerTransaction read_ledger_transaction(const nlohmann::ordered_json &entry);

} // namespace services
