#pragma once

// For the services' own sources and their tests: how the fund map's rows read into records.
// Pages include services/fund_map.h, never this one.

#include "services/fund_map.h"

#include <nlohmann/json.hpp>

namespace services::fund_map_rows {

// The company rows of a list (nothing when `rows` is not a list).
std::optional<QList<CompanyScale>> company_scales(const nlohmann::ordered_json &rows);

} // namespace services::fund_map_rows
