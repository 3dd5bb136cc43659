/*
 * Gives rows their lookups and conversions: a member by name, the whole row as item data, a fund
 * code checked digit by digit. Text parsed here passes through detail::record_of and
 * detail::value_of, which set each Value's kind, text and number. The conversions then rely on
 * that kind and text alone, except that a Real takes its number.
 */
#include "services/record.h"

#include "services/record_reader.h"

#include <cstring>

namespace services {

QVariant Value::variant() const
{
    switch (kind) {
    case Kind::Absent:
    case Kind::Null:
        return {};
    case Kind::Integer: {
        bool ok = false;
        const qlonglong whole = text.toLongLong(&ok);
        // Whole numbers above the signed range need the unsigned reading: 9223372036854775808
        // fails toLongLong and is returned as a qulonglong.
        if (ok)
            return whole;
        return text.toULongLong();
    }
    case Kind::Real:
        return number.value_or(0.0);
    case Kind::Boolean:
        return text == QStringLiteral("True");
    case Kind::Text:
    case Kind::Other:
        break;
    }
    return text;
}

const Value &Record::value(const char *name) const
{
    // Static because the returned reference must outlive the call.
    static const Value absent;
    for (const auto &[key, value] : fields_) {
        if (std::strcmp(key.constData(), name) == 0)
            return value;
    }
    return absent;
}

QVariantMap Record::map() const
{
    QVariantMap map;
    for (const auto &[key, value] : fields_)
        map.insert(QString::fromUtf8(key), value.variant());
    return map;
}

std::optional<QString> fund_code(const Record &record, const char *name)
{
    const Value &value = record.value(name);
    if (value.kind != Value::Kind::Text || value.text.size() != 6)
        return std::nullopt;
    for (const QChar c : value.text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return value.text;
}

Record read_record(const QByteArray &json_text)
{
    const detail::json value =
        detail::json::parse(json_text.constBegin(), json_text.constEnd(), nullptr, false);
    return value.is_object() ? detail::record_of(value) : Record();
}

Value read_value(const QByteArray &json_text)
{
    const detail::json value =
        detail::json::parse(json_text.constBegin(), json_text.constEnd(), nullptr, false);
    // Checked first because value_of would make a discarded parse Null, not Absent.
    return value.is_discarded() ? Value() : detail::value_of(value);
}

} // namespace services
