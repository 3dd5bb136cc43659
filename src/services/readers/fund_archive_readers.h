#pragma once

// For the services' own sources and the reader tests: how fund_archive.cpp reads a fund's
// overview. Pages include services/fund_archive.h, never this one.

#include "common/data_class.h"

#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

namespace services::readers {

// The overview of `fund_code` from the `data` of its reply, checked whole; nothing (with the
// reason in `error`) when it cannot be used.
std::optional<FundOverView> fund_overview(const nlohmann::ordered_json &data, const QString &fund_code,
                                          QString &error);

} // namespace services::readers
