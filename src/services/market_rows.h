#pragma once

// For the services' own sources and their tests: how the market feeds' payloads read into
// records. Pages include services/market.h, never this one.

#include "services/market.h"

#include <nlohmann/json.hpp>

namespace services::market_rows {

using json = nlohmann::ordered_json;

// Whether a feed's payload counts as empty: null, false, 0, an empty text, list or object.
bool empty_payload(const json &payload);

// The trade-date moments of a list of records (nothing when the payload is not a list).
std::optional<QList<QDateTime>> trade_dates(const json &payload);

// The rows of an intraday route (nothing when the payload is not a list).
std::optional<QList<IntradayRow>> intraday_rows(const json &payload, bool route1);

} // namespace services::market_rows
