/*
 * Turns loosely typed JSON values into optional C++ values, and repairs raw bodies whose numbers
 * no double can hold. The keyed readers look the member up through member() and pass it to the
 * reader of a single value, so a missing or null member and one of the wrong type give the same
 * empty result. without_overflow() works on bytes instead: it walks the body outside its texts and
 * asks overflows() about each number token.
 */
#include "json_read.h"

#include <charconv>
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
    // The pointer refers into `object`, so it is good only while that object lives and is not
    // modified.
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
    // Tested first because is_number_integer() is true for unsigned values as well; one above the
    // signed maximum must be refused, not wrapped to a negative.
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
        // The limits lie just inside the signed 64-bit range, about 9.223e18. The negated test
        // also refuses NaN, for which both comparisons are false. 12.0 gives 12 and 12.5 gives
        // nothing.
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

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether the number token [begin, end) lies beyond the range of a double (and not below it).
bool overflows(const char *begin, const char *end)
{
    double value = 0;
    // The error code is the same for a number too large and one too close to zero, so the token
    // has to be examined further. A malformed token gives another code and is left as it is.
    if (std::from_chars(begin, end, value).ec != std::errc::result_out_of_range)
        return false;
    // Out of range either way: the power of ten of the first significant digit tells which.
    const char *p = begin;
    if (p != end && *p == '-')
        ++p;
    // Starts at -1 so that the first significant digit makes it 0: "123" ends at 2, and "007" at 0
    // because leading zeros do not count.
    long long power = -1;
    bool significant = false;
    for (; p != end && is_digit(*p); ++p) {
        if (*p != '0')
            significant = true;
        if (significant)
            ++power;
    }
    if (p != end && *p == '.') {
        long long place = 0;
        for (++p; p != end && is_digit(*p); ++p) {
            --place;
            // With no significant digit before the point, the first one after it sets the power:
            // "0.05" gives -2.
            if (!significant && *p != '0') {
                significant = true;
                power = place;
            }
        }
    }
    long long exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+'))
            ++p;
        // Capped at each step so that a very long exponent cannot overflow the integer.
        for (; p != end && is_digit(*p); ++p)
            exponent = std::min<long long>(exponent * 10 + (*p - '0'), 1'000'000'000LL);
        if (negative)
            exponent = -exponent;
    }
    // The token is already known to be out of range, so the sign is enough: "0.001e400" gives -3 +
    // 400 = 397, too large, while "1e-999" gives -999, too small.
    return significant && power + exponent > 0;
}

} // namespace

std::optional<QByteArray> without_overflow(const QByteArray &raw)
{
    QByteArray out;
    const char *const begin = raw.constData();
    const char *const end = begin + raw.size();
    // Start of the bytes not yet written to `out`; they are copied in one run when a number is
    // replaced, and once more at the end.
    const char *copied = begin;
    bool in_string = false;
    bool escaped = false;
    for (const char *p = begin; p != end;) {
        const char c = *p;
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            ++p;
            continue;
        }
        if (c == '"') {
            in_string = true;
            ++p;
            continue;
        }
        if (c != '-' && !is_digit(c)) {
            ++p;
            continue;
        }
        const char *token_end = p + 1;
        // Takes in signs and exponent letters anywhere, without checking the grammar, so the token
        // is passed over as a whole.
        while (token_end != end && (is_digit(*token_end) || *token_end == '.' || *token_end == 'e' ||
                                    *token_end == 'E' || *token_end == '+' || *token_end == '-'))
            ++token_end;
        if (overflows(p, token_end)) {
            out.append(copied, p - copied);
            // "[1,1e999]" becomes "[1,{}]".
            out.append("{}");
            copied = token_end;
        }
        p = token_end;
    }
    // A replacement moves `copied` past at least one byte, so equality means none was made.
    if (copied == begin)
        return std::nullopt;
    out.append(copied, end - copied);
    return out;
}

} // namespace json_read
