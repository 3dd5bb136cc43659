/*
 * Renders JSON values as display text by their type. Floating values go through float_text(),
 * which takes the shortest digits that read back to the same double and lays them out again,
 * either in plain decimal form or with an exponent. The layout depends on the digits and the
 * decimal exponent alone; the sign is set aside first and put back last.
 */
#include "json_text.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

QString float_text(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // Zero is settled here so that negative zero keeps its sign.
    if (value == 0.0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // Shortest round-trip digits in scientific form, e.g. "1.2345e+02".
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    bool negative = false;
    if (!sci.empty() && sci[0] == '-') {
        negative = true;
        sci.erase(0, 1);
    }
    const auto epos = sci.find('e');
    const std::string mantissa = sci.substr(0, epos);
    // stoi() accepts the leading sign, so "+02" reads as 2.
    const int exponent = std::stoi(sci.substr(epos + 1));
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;

    std::string out;
    // The single leading digit stays before the point: 1.5e20 gives "1.5e+20", and 1e-5 gives
    // "1e-05" with no point.
    if (exponent < -4 || exponent >= 16) {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        char ebuf[16];
        std::snprintf(ebuf, sizeof ebuf, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += ebuf;
    } else if (exponent < 0) {
        // Here the exponent is -4 to -1: 0.00012 has digits "12" and exponent -4, so three zeros
        // follow the point.
        out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        const size_t int_len = static_cast<size_t>(exponent) + 1;
        // All digits fall before the point and zeros fill the gap: 1200 has digits "12" and
        // exponent 3, giving "1200.0".
        if (digits.size() <= int_len) {
            out = digits + std::string(int_len - digits.size(), '0') + ".0";
        } else {
            // The point falls within the digits: 123.45 has exponent 2, so three of "12345" go
            // before it.
            out = digits.substr(0, int_len) + "." + digits.substr(int_len);
        }
    }
    if (negative)
        out.insert(out.begin(), '-');
    return QString::fromStdString(out);
}

QString json_text(const nlohmann::ordered_json &value)
{
    using json = nlohmann::ordered_json;
    switch (value.type()) {
    case json::value_t::null:
    case json::value_t::discarded:
        return QStringLiteral("None");
    case json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    case json::value_t::number_integer:
        return QString::number(value.get<long long>());
    case json::value_t::number_unsigned:
        return QString::number(value.get<unsigned long long>());
    case json::value_t::number_float:
        return float_text(value.get<double>());
    case json::value_t::object:
    case json::value_t::array:
    case json::value_t::binary:
        return QStringLiteral("--");
    }
    return QStringLiteral("None");
}

QString json_text(const nlohmann::ordered_json &object, const char *key)
{
    if (!object.is_object())
        return QStringLiteral("None");
    const auto it = object.find(key);
    // A lacking member and a null one thus read the same.
    if (it == object.end())
        return QStringLiteral("None");
    return json_text(*it);
}
