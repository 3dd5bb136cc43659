#pragma once

#include <QDate>
#include <QString>
#include <optional>

class QObject;
class QValidator;

// Small rules the ledger entry dialogs share: dates, exact decimals, number fields.
namespace ledger_form {

// The confirmation date of a trade: the next calendar day, skipping Saturday and Sunday
// (public holidays are not considered).
QDate confirm_date_for(const QDate &trade_date);

// Whether `text` (trimmed) is a plain decimal number: digits with at most one point, ending in a
// digit ("12", "12.5", ".5"); no sign, no exponent, no "nan".
bool is_number_text(const QString &text);

// A decimal text as whole hundredths, rounded half-up (away from zero) on the exact decimal
// digits, never through a double: "1234.565" -> 123457. Empty when not a number text.
std::optional<qint64> hundredths_half_up(const QString &text);
// Hundredths as a two-decimal text: 123457 -> "1234.57".
QString hundredths_text(qint64 hundredths);

// A double with two decimals, rounded to the nearest on the exact binary value (ties to even):
// 0.125 -> "0.12", -0.004 -> "-0.00".
QString two_decimals(double value);

// "^\d*\.?\d+$" (typing may leave a trailing point or nothing) and a six-digit fund code.
QValidator *decimal_validator(QObject *parent);
QValidator *code_validator(QObject *parent);

// Whether a fund code has its six digits.
bool is_fund_code(const QString &code);

// A date of a stored record, "yyyy-MM-dd"; empty with `error` set ("解析日期失败: ...") when it
// does not parse.
std::optional<QDate> record_date(const QString &text, QString *error);

} // namespace ledger_form
