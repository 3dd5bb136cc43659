/*
 * Converts parsed JSON into Records: record_of walks an object and passes each member to value_of,
 * which picks the kind from the JSON type and then fills text and number. Nested objects and lists
 * are not descended into; they become a single Value of kind Other.
 */
#include "services/record_reader.h"

#include "common/json_read.h"
#include "common/json_text.h"

#include <algorithm>

namespace services::detail {

Value value_of(const json &value)
{
    Value out;
    switch (value.type()) {
    case json::value_t::null:
    case json::value_t::discarded:
        out.kind = Value::Kind::Null;
        // Returns before text and number are filled, so both stay empty for null.
        return out;
    case json::value_t::string:
        out.kind = Value::Kind::Text;
        break;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        out.kind = Value::Kind::Integer;
        break;
    case json::value_t::number_float:
        out.kind = Value::Kind::Real;
        break;
    case json::value_t::boolean:
        out.kind = Value::Kind::Boolean;
        break;
    case json::value_t::object:
    case json::value_t::array:
    case json::value_t::binary:
        out.kind = Value::Kind::Other;
        break;
    }
    out.text = json_text(value);
    out.number = json_read::number(value);
    return out;
}

Record record_of(const json &object)
{
    Record record;
    if (!object.is_object())
        return record;
    // ordered_json iterates in insertion order, so the record keeps the order of the object.
    for (auto it = object.begin(); it != object.end(); ++it)
        record.append(QByteArray::fromStdString(it.key()), value_of(it.value()));
    return record;
}

bool is_row_list(const json &value)
{
    if (!value.is_array())
        return false;
    // An empty list passes, since all_of holds when there is nothing to test.
    return std::all_of(value.begin(), value.end(), [](const json &row) { return row.is_object(); });
}

} // namespace services::detail
