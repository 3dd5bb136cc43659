#pragma once

#include <QDate>
#include <QString>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QDateEdit;
class QLineEdit;
class QObject;
class QTextEdit;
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

// The value of a plain decimal text (see is_number_text); with `signed_value` a leading "-" is
// taken too (the computed result fields). Empty when the text is no such number.
std::optional<double> number_value(const QString &text, bool signed_value = false);

// A number field's trimmed text, "0.0" when empty (the bodies that send numbers as texts).
std::string text_or_zero(const QLineEdit *edit);
// A number field's value, 0.0 when empty (the bodies that send JSON numbers); call after
// optional_number_problem has passed.
double number_or_zero(const QLineEdit *edit, bool signed_value = false);
// `refusal` when the field holds a non-empty text that is no number, else an empty text.
QString optional_number_problem(const QLineEdit *edit, const QString &refusal, bool signed_value = false);
// The same over several optional number fields: the refusal of the first that fails.
struct NumberField
{
    const QLineEdit *edit;
    QString refusal;
    bool signed_value = false;
};
QString first_number_problem(std::initializer_list<NumberField> fields);

// A form line edit with its placeholder and (optional) validator.
QLineEdit *line_edit(const QString &placeholder, QValidator *validator = nullptr);
// The remark field: plain text only, 60 pixels high.
QTextEdit *remark_edit(const QString &placeholder = QStringLiteral("请输入备注"));
// A date field with its calendar pop-up, showing today.
QDateEdit *date_edit();

// The display text of a record's member, empty when it is absent or null.
QString record_text(const nlohmann::ordered_json &record, const char *key);
// A record's `id` when it is an integer.
std::optional<qlonglong> record_id(const nlohmann::ordered_json &record);
// Sets the trade and the confirm date of a record ("yyyy-MM-dd"; an absent or empty one is
// skipped). A trade date that does not parse sets `error` and leaves both fields; a confirm date
// that does not parse sets `error` and leaves that field. False when a date did not parse.
bool fill_record_dates(const nlohmann::ordered_json &record, QDateEdit *trade_date_edit,
                       QDateEdit *confirm_date_edit, QString *error);

} // namespace ledger_form
