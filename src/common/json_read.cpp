#include "json_read.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace json_read {

using json = nlohmann::ordered_json;

const json *member(const json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<QString> text(const json &value)
{
    if (!value.is_string())
        return std::nullopt;
    return QString::fromStdString(value.get_ref<const std::string &>());
}

std::optional<QString> text(const json &object, const char *key)
{
    const json *value = member(object, key);
    return value ? text(*value) : std::nullopt;
}

std::optional<long long> whole(const json &value)
{
    if (value.is_number_unsigned()) {
        const auto u = value.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            return std::nullopt;
        return static_cast<long long>(u);
    }
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_number_float()) {
        // The cast alone would be undefined outside the range.
        const double d = value.get<double>();
        if (!(d >= -9.2e18 && d <= 9.2e18) || d != std::trunc(d))
            return std::nullopt;
        return static_cast<long long>(d);
    }
    if (value.is_string()) {
        bool ok = false;
        const long long parsed =
            QString::fromStdString(value.get_ref<const std::string &>()).trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return parsed;
    }
    return std::nullopt;
}

std::optional<long long> whole(const json &object, const char *key)
{
    const json *value = member(object, key);
    return value ? whole(*value) : std::nullopt;
}

std::optional<double> number(const json &value)
{
    if (value.is_number()) {
        const double d = value.get<double>();
        if (!std::isfinite(d))
            return std::nullopt;
        return d;
    }
    if (value.is_string()) {
        const QString trimmed = QString::fromStdString(value.get_ref<const std::string &>()).trimmed();
        bool ok = false;
        const double d = trimmed.toDouble(&ok); // C locale; rejects partly numeric text
        if (!ok || !std::isfinite(d))
            return std::nullopt;
        return d;
    }
    return std::nullopt;
}

std::optional<double> number(const json &object, const char *key)
{
    const json *value = member(object, key);
    return value ? number(*value) : std::nullopt;
}

} // namespace json_read
