/*
 * Supplies the parsing, formatting, checking and widget building behind the ledger entry forms.
 * Number texts pass through is_number_text(), on which exact rounding, comparison and conversion
 * to double all rest. The checks return a refusal text, empty when the input passes, so a caller
 * can show the first problem found. Two pieces of state live on the widgets themselves:
 * fill_stored() leaves an unread mark that unread_number_problem() later consults, and
 * clear_date() makes a field's minimum date mean "empty", which has_date() then recognises.
 */
#include "fund_ledger/dialogs/ledger_form.h"

#include "common/clock.h"
#include "components/date_field.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTextEdit>

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// The mark of a field whose stored value could not be read.
constexpr const char *unread_property = "ledger_unread_value";

} // namespace

namespace ledger_form {

// Friday 2026-05-08 steps to Saturday, then Sunday, and ends on Monday 2026-05-11. An invalid date
// has no weekday, so the loop ends and it comes back invalid.
QDate confirm_date_for(const QDate &trade_date)
{
    QDate date = trade_date.addDays(1);
    while (date.dayOfWeek() == Qt::Saturday || date.dayOfWeek() == Qt::Sunday)
        date = date.addDays(1);
    return date;
}

bool is_number_text(const QString &text)
{
    // Two alternatives are needed so that a lone "." fails: either digits come before the point or
    // at least one follows it.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    return pattern.match(text.trimmed()).hasMatch();
}

// Works on the digits: "1234.565" gives 123400, plus 50 and 6 for the first two decimals, plus 1
// because the third is 5, so 123457. Rounding carries by itself: "0.999" gives 99 + 1 = 100.
std::optional<qint64> hundredths_half_up(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!is_number_text(trimmed))
        return std::nullopt;
    const qsizetype point = trimmed.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? trimmed : trimmed.left(point);
    const QString fraction = point < 0 ? QString() : trimmed.mid(point + 1);
    // Fifteen digits times 100 stay below 10^17, well within qint64. Leading zeros count towards
    // the fifteen.
    if (whole.size() > 15)
        return std::nullopt; // beyond what hundredths in 64 bits hold safely
    qint64 value = whole.isEmpty() ? 0 : whole.toLongLong();
    value *= 100;
    // Missing decimals count as 0, so "12.5" adds 50 and then 0.
    for (int i = 0; i < 2; ++i)
        value += (i < fraction.size() ? fraction.at(i).digitValue() : 0) * (i == 0 ? 10 : 1);
    // The third decimal alone decides: "0.0049" is below half a hundredth whatever follows the 4.
    if (fraction.size() > 2 && fraction.at(2).digitValue() >= 5)
        value += 1;
    return value;
}

QString hundredths_text(qint64 hundredths)
{
    // The sign is written separately because dividing would lose it: -5 has 0 whole units and must
    // read "-0.05".
    const bool negative = hundredths < 0;
    const qint64 magnitude = negative ? -hundredths : hundredths;
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

namespace {

// Compares two plain decimal texts without a sign by their exact values: < 0, 0 or > 0.
int compare_decimals(const QString &a, const QString &b)
{
    // Drops zeros that carry no value, so "007.50" and "7.5" both become "7" and "5", and "0.5"
    // has an empty whole part.
    auto split = [](const QString &text) {
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        QString whole = point < 0 ? text : text.left(point);
        QString fraction = point < 0 ? QString() : text.mid(point + 1);
        while (whole.startsWith(QLatin1Char('0')))
            whole.remove(0, 1);
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        return std::pair{whole, fraction};
    };
    const auto [whole_a, fraction_a] = split(a);
    const auto [whole_b, fraction_b] = split(b);
    // Without leading zeros the longer whole part is the larger number, so "1000" beats "999". At
    // equal length, text order is numeric order.
    if (whole_a.size() != whole_b.size())
        return whole_a.size() < whole_b.size() ? -1 : 1;
    if (const int order = whole_a.compare(whole_b); order != 0)
        return order;
    // Fractions without trailing zeros: the text order is the order of their values.
    return fraction_a.compare(fraction_b);
}

} // namespace

bool exceeds(const QString &text, double limit)
{
    const QString trimmed = text.trimmed();
    if (!is_number_text(trimmed) || std::isnan(limit))
        return true;
    // The text has no sign and is at least 0, so it lies above any negative limit, minus infinity
    // included. That leaves only plus infinity for the next test.
    if (limit < 0)
        return true;
    if (std::isinf(limit))
        return false;
    // fabs: -0.0 is written "0".
    return compare_decimals(trimmed, QString::number(std::fabs(limit), 'f', QLocale::FloatingPointShortest)) >
           0;
}

QString shares_text(double value)
{
    if (!std::isfinite(value))
        return QString();
    // The 'f' format avoids an exponent, and the shortest form keeps each decimal needed to read
    // the same double back.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return text + QStringLiteral(".00");
    // "12.5" has one character after the point and gains one zero; longer fractions are left
    // uncut.
    while (text.size() - point - 1 < 2)
        text += QLatin1Char('0');
    return text;
}

// Rounds the stored double, so its result can differ from hundredths_half_up(): 1.005 is held
// slightly below that value and gives "1.00", while the text "1.005" gives 101 hundredths.
QString two_decimals(double value)
{
    if (!std::isfinite(value))
        return QString();
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return QString::fromLatin1(buffer);
}

// Refuses a minus sign as it is typed, so it does not suit a field read with signed_value.
QValidator *decimal_validator(QObject *parent)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d*\\.?\\d+$")), parent);
}

// Accepts fewer than six digits so that a code can be typed step by step; is_fund_code() tests for
// completeness.
QValidator *code_validator(QObject *parent)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{0,6}$")), parent);
}

// Does not trim, so callers pass trimmed text, as fund_and_amount_problem() does.
bool is_fund_code(const QString &code)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{6}$"));
    return pattern.match(code).hasMatch();
}

std::optional<QDate> record_date(const QString &text, QString *error)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (match.hasMatch()) {
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        // "2026-02-30" fits the pattern but is no calendar day, so it falls through to the same
        // error as a malformed text.
        if (date.isValid())
            return date;
    }
    // Written only on failure; a successful parse leaves the caller's text as it was.
    if (error)
        *error = QStringLiteral("解析日期失败: 日期应为 yyyy-MM-dd 格式：") + text;
    return std::nullopt;
}

std::optional<double> number_value(const QString &text, bool signed_value)
{
    QString trimmed = text.trimmed();
    // The sign is removed for the check only, and the conversion below starts again from the full
    // text: "-12." is checked as "12." and converted as "-12".
    if (signed_value && trimmed.startsWith(QLatin1Char('-')))
        trimmed.remove(0, 1);
    if (!is_number_text(trimmed))
        return std::nullopt;
    QString number = text.trimmed();
    if (number.endsWith(QLatin1Char('.')))
        number.chop(1); // "12." reads 12
    return number.toDouble();
}

// Passes the digits on as typed, without a round trip through double and without checking them.
std::string text_or_zero(const QLineEdit *edit)
{
    const QString text = edit->text().trimmed();
    return (text.isEmpty() ? QStringLiteral("0.0") : text).toStdString();
}

double number_or_zero(const QLineEdit *edit, bool signed_value)
{
    // An unreadable text would also become 0.0 here, hence the check the caller has to make first.
    return number_value(edit->text(), signed_value).value_or(0.0);
}

QString optional_number_problem(const QLineEdit *edit, const QString &refusal, bool signed_value)
{
    const QString text = edit->text().trimmed();
    return text.isEmpty() || number_value(text, signed_value) ? QString() : refusal;
}

QString first_number_problem(std::initializer_list<NumberField> fields)
{
    for (const NumberField &field : fields) {
        const QString problem = optional_number_problem(field.edit, field.refusal, field.signed_value);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

void fill_stored(QLineEdit *edit, const services::LedgerTrade &record, const char *key, const QString &text)
{
    const bool unread = record.unread.contains(QString::fromLatin1(key));
    // Set in both cases, so refilling a field with a readable value removes an earlier mark.
    edit->setProperty(unread_property, unread);
    edit->setText(unread || services::is_no_value_text(text) ? QString() : text);
}

// A field that never went through fill_stored() lacks the property and reads as false. Typing does
// not remove the mark.
bool is_unread(const QLineEdit *edit)
{
    return edit->property(unread_property).toBool();
}

QString unread_number_problem(std::initializer_list<NumberField> fields)
{
    for (const NumberField &field : fields) {
        // An empty field passes optional_number_problem() but is refused here when marked, so the
        // unread value is not silently sent as zero.
        if (is_unread(field.edit) && !number_value(field.edit->text(), field.signed_value))
            return field.refusal;
    }
    return {};
}

QString fund_and_amount_problem(const QLineEdit *code_edit, const QLineEdit *name_edit,
                                const QLineEdit *amount_edit, const QString &amount_name, AmountChecks checks)
{
    const QString code = code_edit->text().trimmed();
    if (code.isEmpty())
        return QStringLiteral("基金代码不能为空");
    if (checks.six_digits && !is_fund_code(code))
        return QStringLiteral("基金代码必须是6位数字");
    if (name_edit->text().trimmed().isEmpty())
        return QStringLiteral("基金名称不能为空");
    const QString amount = amount_edit->text().trimmed();
    if (amount.isEmpty())
        return amount_name + QStringLiteral("不能为空");
    // Without this check any non-empty amount passes, and above_zero has no effect.
    if (!checks.amount_checked)
        return {};
    // Read without signed_value, so "-5" is refused as no number, and the above-zero test is left
    // to catch "0" or "0.00".
    const std::optional<double> value = number_value(amount);
    if (!value)
        return amount_name + QStringLiteral("必须是数字");
    if (checks.above_zero && *value <= 0)
        return amount_name + QStringLiteral("必须大于0");
    return {};
}

QString missing_id(const services::OptionalLedgerId &ledger_id, bool needs_record,
                   const std::optional<qlonglong> &record_id)
{
    if (!ledger_id || *ledger_id == 0)
        return QStringLiteral("账本ID不能为空");
    if (needs_record && (!record_id || *record_id == 0))
        return QStringLiteral("交易记录ID不能为空");
    return {};
}

void add_row(QBoxLayout *layout, const QString &label, QWidget *field, bool wide, QWidget *extra,
             bool stretch_after)
{
    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(label));
    line->addWidget(field, wide ? 1 : 0);
    if (extra)
        line->addWidget(extra);
    // A wide field already takes the spare width through its stretch factor.
    if (!wide && stretch_after)
        line->addStretch();
    layout->addLayout(line);
}

QLineEdit *line_edit(const QString &placeholder, QValidator *validator)
{
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(placeholder);
    // The line edit does not take ownership of the validator, which lives as long as the parent it
    // was created with.
    if (validator)
        edit->setValidator(validator);
    return edit;
}

QTextEdit *remark_edit(const QString &placeholder)
{
    auto *edit = new QTextEdit;
    edit->setAcceptRichText(false);
    edit->setPlaceholderText(placeholder);
    edit->setFixedHeight(60);
    return edit;
}

QDateEdit *date_edit()
{
    // One numeric form in every locale, the form records are stored in, taking a date as users
    // type it (DateField).
    auto *edit = new DateField;
    edit->setDate(Clock::today());
    return edit;
}

namespace {

// Opens the calendar of an emptied date field on the current month rather than on the field's
// minimum date, which stands for "no date".
class EmptyDatePage : public QObject
{
public:
    // Being a child of the field, the filter is destroyed with it, so edit_ stays valid for the
    // filter's use.
    explicit EmptyDatePage(QDateEdit *edit) : QObject(edit), edit_(edit) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast below relies on clear_date() installing this filter on the calendar widget and
        // nothing else.
        if (event->type() == QEvent::Show && !has_date(edit_)) {
            const QDate today = Clock::today();
            static_cast<QCalendarWidget *>(watched)->setCurrentPage(today.year(), today.month());
        }
        // The event is only observed; the calendar still handles it.
        return false;
    }

private:
    QDateEdit *edit_;
};

} // namespace

void clear_date(QDateEdit *edit)
{
    // The special text also marks the setup as done, so clearing again adds no second filter. It
    // must be a blank rather than empty, because an empty text switches off the special display at
    // the minimum date.
    if (edit->specialValueText().isEmpty()) {
        edit->setSpecialValueText(QStringLiteral(" "));
        if (QCalendarWidget *calendar = edit->calendarWidget())
            calendar->installEventFilter(new EmptyDatePage(edit));
    }
    edit->setDate(edit->minimumDate());
}

bool has_date(const QDateEdit *edit)
{
    // A text typed that reads as no date holds none, whatever date the field held before it.
    if (const auto *field = qobject_cast<const DateField *>(edit); field && !field->has_readable_text())
        return false;
    // Before clear_date() has run on a field, its minimum date is an ordinary date and counts as
    // one.
    return edit->specialValueText().isEmpty() || edit->date() != edit->minimumDate();
}

void on_date_state_changed(QDateEdit *edit, QObject *context, const std::function<void()> &changed)
{
    QObject::connect(edit, &QDateEdit::dateChanged, context, changed);
    // Typed text can stop reading as a date while the stored date stays the same, so dateChanged
    // alone would miss that change.
    if (auto *field = qobject_cast<DateField *>(edit))
        QObject::connect(field, &DateField::readable_changed, context, changed);
}

bool fill_record_dates(const services::LedgerTrade &record, QDateEdit *trade_date_edit,
                       QDateEdit *confirm_date_edit, QString *error)
{
    // The trade date goes first, so when the confirm date fails, a valid trade date has already
    // been set and stays.
    for (const auto &[text, edit] :
         {std::pair{record.trade_date, trade_date_edit}, std::pair{record.confirm_date, confirm_date_edit}}) {
        // The field keeps the date it was showing, which is today for an untouched date_edit().
        if (text.isEmpty())
            continue;
        const std::optional<QDate> date = record_date(text, error);
        if (!date) {
            // A trade date that failed leaves the confirm date unset too.
            if (edit == trade_date_edit)
                clear_date(confirm_date_edit);
            clear_date(edit);
            return false;
        }
        edit->setDate(*date);
    }
    return true;
}

} // namespace ledger_form
