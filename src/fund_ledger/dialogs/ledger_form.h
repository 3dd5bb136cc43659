#pragma once

#include "services/ledger_changes.h"
#include "services/ledger_id.h"

#include <QDate>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

class QBoxLayout;
class QDateEdit;
class QLineEdit;
class QObject;
class QTextEdit;
class QValidator;
class QWidget;

// Small rules the ledger entry dialogs share: dates, exact decimals, number fields.
namespace ledger_form {

// The confirmation date of a trade: the next calendar day, skipping Saturday and Sunday
// (public holidays are not considered).
QDate confirm_date_for(const QDate &trade_date);

// Whether `text` (trimmed) is a plain decimal number: digits with at most one point and at least
// one digit ("12", "12.5", ".5", and "12." as typing leaves it, which reads 12); no sign, no
// exponent, no "nan".
bool is_number_text(const QString &text);

// A decimal text as whole hundredths, rounded half-up (away from zero) on the exact decimal
// digits, never through a double: "1234.565" -> 123457. Empty when not a number text.
std::optional<qint64> hundredths_half_up(const QString &text);
// Hundredths as a two-decimal text: 123457 -> "1234.57".
QString hundredths_text(qint64 hundredths);

// Whether the plain decimal number `text` (see is_number_text) is above `limit`, compared exactly:
// the text's own digits against the shortest decimal that reads back as `limit` ("1.005" is not
// above 1.005, "1000.004" is above 1000). A text that is no number counts as above.
bool exceeds(const QString &text, double limit);

// Shares as the dialogs show what is available: the shortest decimal that reads back as `value`,
// with at least two decimals (12 -> "12.00", 1234.565 -> "1234.565").
QString shares_text(double value);

// A double with two decimals, rounded to the nearest on the exact binary value (ties to even):
// 0.125 -> "0.12", -0.004 -> "-0.00".
QString two_decimals(double value);

// "^\d*\.?\d+$" (typing may leave a trailing point or nothing) and a six-digit fund code.
QValidator *decimal_validator(QObject *parent);
QValidator *code_validator(QObject *parent);

// Whether a fund code has its six digits.
bool is_fund_code(const QString &code);

// A date of a stored record: a four-digit year, then month and day of one or two digits, joined by
// "-" ("2026-05-06", "2026-5-6"), nothing else; empty with `error` set ("解析日期失败: ...") when it
// does not parse or names no calendar day.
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

// A stored value put into an edit form's field. A member the record could not read (named in
// `record.unread`) opens the field empty and marks it as unread; a no-value text ("--") opens it
// empty as an absent value does. Anything else is set as read.
void fill_stored(QLineEdit *edit, const services::LedgerTrade &record, const char *key, const QString &text);
// Whether the field opened empty because its stored value could not be read.
bool is_unread(const QLineEdit *edit);
// The refusal of the first unread field that does not hold a number yet (with `signed_value` a
// leading "-" is taken), else an empty text: what could not be read is sent only once it is typed.
QString unread_number_problem(std::initializer_list<NumberField> fields);

// The checks of a fund and an amount field, in order: the code present (and, with `six_digits`, of
// six digits), the name present, the amount present, then with `amount_checked` a number and (with
// `above_zero`) above 0. The refusal of the first that fails ("基金代码不能为空", ...,
// `amount_name` + "必须大于0"), else an empty text.
struct AmountChecks
{
    bool six_digits = true;
    bool amount_checked = true;
    bool above_zero = true;
};
QString fund_and_amount_problem(const QLineEdit *code_edit, const QLineEdit *name_edit,
                                const QLineEdit *amount_edit, const QString &amount_name,
                                AmountChecks checks = {});

// "账本ID不能为空" without a ledger, "交易记录ID不能为空" when `needs_record` and there is no
// record id (0 counts as none); else an empty text.
QString missing_id(const services::OptionalLedgerId &ledger_id, bool needs_record,
                   const std::optional<qlonglong> &record_id);

// A form line at the end of `layout`: the label, then `field` (taking the spare width when `wide`)
// and `extra` when given. With `stretch_after`, a line whose field is not wide ends in a stretch,
// which keeps the field beside its label.
void add_row(QBoxLayout *layout, const QString &label, QWidget *field, bool wide, QWidget *extra = nullptr,
             bool stretch_after = true);

// A form line edit with its placeholder and (optional) validator.
QLineEdit *line_edit(const QString &placeholder, QValidator *validator = nullptr);
// The remark field: plain text only, 60 pixels high.
QTextEdit *remark_edit(const QString &placeholder = QStringLiteral("请输入备注"));
// A date field with its calendar pop-up, showing today, in one numeric form ("yyyy-MM-dd") in
// every locale, so a date can be typed as well as picked: a DateField, which takes the whole date
// typed as digits or with dashes, after select-all, after clearing, from a click anywhere in it,
// or pasted, and refuses beside itself a text that reads as no date (readable_changed()).
QDateEdit *date_edit();
// Empties a date field: it shows nothing until a date is chosen; its calendar then opens on the
// current month. has_date() tells whether it holds a date: not while it is empty, nor while its
// text reads as no date.
void clear_date(QDateEdit *edit);
bool has_date(const QDateEdit *edit);
// Runs `changed` (while `context` lives) whenever what has_date() tells of `edit` may have changed:
// its date, or its typed text coming to read or no longer to read as a date.
void on_date_state_changed(QDateEdit *edit, QObject *context, const std::function<void()> &changed);

// Sets the trade and the confirm date of a record (record_date; an absent or empty one is
// skipped). A trade date that does not parse sets `error` and empties both fields; a confirm date
// that does not parse sets `error` and empties that field (clear_date), so no date is saved that
// the user did not choose. False when a date did not parse.
bool fill_record_dates(const services::LedgerTrade &record, QDateEdit *trade_date_edit,
                       QDateEdit *confirm_date_edit, QString *error);

} // namespace ledger_form
