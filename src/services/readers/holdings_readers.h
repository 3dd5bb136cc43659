#pragma once

// For the services' own sources and the reader tests: how holdings.cpp reads the rows of the
// holdings reports of one fund. Pages include services/holdings.h, never this one.

#include "services/holdings.h"

#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

namespace services::readers {

// Each reads the list whole: null gives no rows; a payload that is no list, or an element that
// cannot be read, refuses it (the bond and industry reports say which row and why).
std::optional<QList<FundStockHold>> stock_holdings(const nlohmann::ordered_json &payload,
                                                   const QString &fund_code, QString &error);
std::optional<QList<FundBondHold>> bond_holdings(const nlohmann::ordered_json &payload,
                                                 const QString &fund_code, QString &error);
std::optional<QList<FundIndustryHold>> industry_holdings(const nlohmann::ordered_json &payload,
                                                         const QString &fund_code, QString &error);
std::optional<QList<FundIndividualHold>> asset_allocation(const nlohmann::ordered_json &payload,
                                                          const QString &fund_code, const QString &quarter,
                                                          QString &error);

} // namespace services::readers
