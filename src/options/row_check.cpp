#include "options/row_check.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

using json = nlohmann::ordered_json;

namespace {

const char OVERVIEW_CODE_KEY[] = "基金代码";

// "number 123", "string \"\"", "object {...}": what a value holds, short enough for a message.
QString describe(const json &value)
{
    QString text = QString::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace));
    if (text.size() > 40)
        text = text.left(37) + QStringLiteral("...");
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(value.type_name()), text);
}

QString key_text(const char *key)
{
    return QString::fromUtf8(key);
}

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

bool is_ascii_digit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// "-?D+(.D+)?" of at most 64 characters: a number of at most 64 digits, finite whatever its value.
bool is_plain_decimal(QStringView text)
{
    if (text.size() > 64)
        return false;
    qsizetype i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype integer_start = i;
    while (i < text.size() && is_ascii_digit(text[i]))
        ++i;
    if (i == integer_start)
        return false;
    if (i == text.size())
        return true;
    if (text[i] != QLatin1Char('.'))
        return false;
    const qsizetype fraction_start = ++i;
    while (i < text.size() && is_ascii_digit(text[i]))
        ++i;
    return i > fraction_start && i == text.size();
}

// The check of a numeric text, on a view.
bool numeric_view(QStringView text)
{
    QStringView number = text.trimmed();
    if (number.endsWith(QLatin1Char('%')))
        number.chop(1);
    if (number.isEmpty())
        return false;
    // What the service sends nearly always: an optional minus, digits, and a point followed by
    // digits. Such a short text always reads as a finite number, so it need not be parsed.
    if (is_plain_decimal(number))
        return true;
    // Plain decimal notation only: digits, one point, a leading sign, an exponent.
    for (const QChar c : number) {
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-') &&
            c != QLatin1Char('+') && c != QLatin1Char('e') && c != QLatin1Char('E'))
            return false;
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok && std::isfinite(value);
}

bool is_no_value(QStringView text)
{
    // Nothing, or one to three hyphens.
    if (text.size() > 3)
        return false;
    for (const QChar c : text) {
        if (c != QLatin1Char('-'))
            return false;
    }
    return true;
}

// A text that may hold a number: nothing, a no-value mark or a numeric text. Short ASCII texts (all
// that the service sends) are read in place, without a text object.
bool number_text_fits(const std::string &raw)
{
    constexpr size_t short_text = 64;
    if (raw.size() <= short_text) {
        char16_t units[short_text];
        bool ascii = true;
        for (size_t i = 0; i < raw.size() && ascii; ++i) {
            const auto byte = static_cast<unsigned char>(raw[i]);
            ascii = byte < 0x80;
            units[i] = char16_t(byte);
        }
        if (ascii) {
            const QStringView text = QStringView(units, qsizetype(raw.size())).trimmed();
            return is_no_value(text) || numeric_view(text);
        }
    }
    const QString text = QString::fromStdString(raw).trimmed();
    return is_no_value(text) || numeric_view(text);
}

// Six ASCII digits, read on the bytes (a text of six digits has no other UTF-8 form).
bool is_fund_code_bytes(const std::string &raw)
{
    return raw.size() == 6 &&
           std::all_of(raw.begin(), raw.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool value_fits(const json &value, RowCheck::Kind kind)
{
    switch (kind) {
    case RowCheck::Kind::FundCode:
        return value.is_string() && is_fund_code_bytes(value.get_ref<const std::string &>());
    case RowCheck::Kind::Value:
        if (value.is_number_float())
            return std::isfinite(value.get<double>());
        return value.is_null() || value.is_string() || value.is_number() || value.is_boolean();
    case RowCheck::Kind::Number: {
        if (value.is_null())
            return true;
        if (value.is_number())
            return !value.is_number_float() || std::isfinite(value.get<double>());
        if (!value.is_string())
            return false;
        return number_text_fits(value.get_ref<const std::string &>());
    }
    }
    return false;
}

QString expected_text(RowCheck::Kind kind)
{
    switch (kind) {
    case RowCheck::Kind::FundCode:
        return QStringLiteral("六位数字文本");
    case RowCheck::Kind::Value:
        return QStringLiteral("文本或数值");
    case RowCheck::Kind::Number:
        return QStringLiteral("数值或数值文本");
    }
    return QString();
}

} // namespace

bool RowCheck::check(const json &element, const Columns &columns, QString *error)
{
    if (!element.is_object())
        return fail(
            error, QStringLiteral("列表元素应为对象, 实为 %1").arg(QString::fromLatin1(element.type_name())));
    for (const Column &column : columns) {
        const auto it = element.find(column.key);
        if (it == element.end()) {
            // The row's identity cannot be missing; any other value is stored as null.
            if (column.kind == Kind::FundCode)
                return fail(error, QStringLiteral("缺少字段 %1").arg(key_text(column.key)));
            continue;
        }
        if (!value_fits(*it, column.kind))
            return fail(error, misfit_text(column.key, *it, column.kind));
    }
    return true;
}

bool RowCheck::fits(const json &value, Kind kind)
{
    return value_fits(value, kind);
}

QString RowCheck::misfit_text(const char *key, const json &value, Kind kind)
{
    return QStringLiteral("字段 %1 应为%2, 实为 %3").arg(key_text(key), expected_text(kind), describe(value));
}

bool RowCheck::check_fund_overview(const json &element, QString *error)
{
    if (!element.is_object())
        return fail(
            error, QStringLiteral("基金概况应为对象, 实为 %1").arg(QString::fromLatin1(element.type_name())));
    // The stored code is the first six characters of the reply's code ("110022.OF").
    const auto code = element.find(OVERVIEW_CODE_KEY);
    if (code == element.end())
        return fail(error, QStringLiteral("缺少字段 %1").arg(key_text(OVERVIEW_CODE_KEY)));
    if (!code->is_string() || !is_fund_code(QString::fromStdString(code->get<std::string>()).left(6))) {
        return fail(error, QStringLiteral("字段 %1 应为以六位数字开头的文本, 实为 %2")
                               .arg(key_text(OVERVIEW_CODE_KEY), describe(*code)));
    }
    return true;
}

bool RowCheck::is_fund_code(const QString &text)
{
    if (text.size() != 6)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool RowCheck::is_numeric_text(const QString &text)
{
    return numeric_view(text);
}

bool RowCheck::is_no_value_text(const QString &text)
{
    return is_no_value(QStringView(text).trimmed());
}
