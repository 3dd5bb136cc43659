#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Typed readers of JSON values from the service. Each gives nothing (std::nullopt) when the value
// has another type, so a caller checks once instead of chaining find / is_... / get.
namespace json_read {

// Member `key` of `object`; nullptr when `object` is not an object, lacks the key, or it is null.
const nlohmann::ordered_json *member(const nlohmann::ordered_json &object, const char *key);

// A JSON text.
std::optional<QString> text(const nlohmann::ordered_json &value);
std::optional<QString> text(const nlohmann::ordered_json &object, const char *key);

// A whole number: a JSON integer, a floating value that is whole, or a text holding a whole
// decimal number; within the signed 64-bit range.
std::optional<long long> whole(const nlohmann::ordered_json &value);
std::optional<long long> whole(const nlohmann::ordered_json &object, const char *key);

// A number: a JSON number, or a text that reads whole as a decimal number. "nan", "inf", empty
// and partly numeric texts are not numbers.
std::optional<double> number(const nlohmann::ordered_json &value);
std::optional<double> number(const nlohmann::ordered_json &object, const char *key);

// `raw` with every number that lies beyond the range of a double (`1e999`, `-1e999`) written as an
// empty object, so it reads as a figure of the wrong kind and the rest of the body stays readable;
// nothing when `raw` holds no such number. Texts are left alone; the body's other bytes are kept.
std::optional<QByteArray> without_overflow(const QByteArray &raw);

} // namespace json_read
