#pragma once

// For the services' own sources only: service rows (JSON) read into Records.

#include "services/record.h"

#include <nlohmann/json.hpp>

namespace services::detail {

using json = nlohmann::ordered_json;

// A JSON value as a member of a row.
Value value_of(const json &value);
// The members of a JSON object, in order (an empty record for anything else).
Record record_of(const json &object);
// Whether `value` is a list whose every element is an object.
bool is_row_list(const json &value);

} // namespace services::detail
