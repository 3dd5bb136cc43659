#pragma once

// For the services' own sources and the reader tests: how ledger.cpp and ledger_changes.cpp read
// the ledgers, their statistics, holdings and groups. Pages include services/ledger.h and
// services/ledger_changes.h, never this one.

#include "services/ledger.h"
#include "services/ledger_changes.h"

#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

namespace services::readers {

// The ledger list of a reply (the whole body): no `data` is no ledgers; the failure texts carry
// the list's prefix.
std::optional<QList<LedgerEntry>> ledger_list(const nlohmann::ordered_json &body, QString &error);

// The account summary and its ledgers (`data`).
std::optional<LedgerStatistics> ledger_statistics(const nlohmann::ordered_json &data, QString &error);

// Every ledger with its holdings (`data`); a ledger with an unreadable holding refuses the whole.
std::optional<QList<LedgerHoldings>> ledgers_with_holdings(const nlohmann::ordered_json &data,
                                                           QString &error);

// The profit-rate trend (`data`); entries without a date are left out.
std::optional<QList<YieldPoint>> yield_trend(const nlohmann::ordered_json &data, QString &error);

// The heavily held stocks of one ledger (`data`), the failure text without its prefix.
std::optional<QList<PortfolioStock>> stock_portfolio(const nlohmann::ordered_json &data, QString &error);

// One ledger's name and description (`data`); null or {} is nothing stored.
std::optional<std::optional<LedgerInfo>> ledger_info(const nlohmann::ordered_json &data, QString &error);

// The holding groups of a ledger (`data`), "未分组" left out; the failure texts begin with `prefix`.
std::optional<QList<HoldingGroup>> holding_groups(const nlohmann::ordered_json &data, const QString &prefix,
                                                  QString &error);

// One holding group (`data`, null read as {}).
std::optional<HoldingGroup> holding_group(const nlohmann::ordered_json &payload, const QString &prefix,
                                          QString &error);

// The holdings outside any group (`data`, null read as []).
std::optional<QList<GroupHolding>> ungrouped_holdings(const nlohmann::ordered_json &payload,
                                                      const QString &prefix, QString &error);

} // namespace services::readers
