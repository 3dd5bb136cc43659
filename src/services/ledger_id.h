#pragma once

#include <QtGlobal>

#include <optional>

namespace services {

// A ledger's id as the service gives it, from the selector to the request. "No ledger" is an empty
// std::optional<LedgerId>, never a magic value such as -1 or 0.
using LedgerId = qint64;
using OptionalLedgerId = std::optional<LedgerId>;

} // namespace services
