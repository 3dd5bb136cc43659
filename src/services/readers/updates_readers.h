#pragma once

// For the services' own sources and the reader tests: how updates.cpp reads a version reply.
// Pages include services/updates.h, never this one.

#include "services/updates.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace services::readers {

// The version information of a reply body; nothing when the body is no object or its build
// number is none.
std::optional<VersionInfo> version_info(const nlohmann::ordered_json &body);

} // namespace services::readers
