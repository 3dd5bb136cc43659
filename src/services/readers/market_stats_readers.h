#pragma once

// For the services' own sources and the reader tests: how market_stats.cpp reads its payloads.
// Pages include services/market_stats.h, never this one.

#include "services/market_stats.h"

#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

namespace services::readers {

// The rows of `data`: absent, null or [] give no data; anything but a list of objects fails with
// `not_rows`.
std::optional<StatsRows> stats_rows(const nlohmann::ordered_json &data, const QString &not_rows,
                                    QString &error);

// The heavily held stocks of a `results` object (rows, page count and size); the failure texts
// begin with `parse_prefix`.
std::optional<StatsRows> heavily_held_stocks(const nlohmann::ordered_json &results,
                                             const QString &parse_prefix, QString &error);

} // namespace services::readers
