#include "components/date_field.h"

#include <algorithm>

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFocusEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QtGlobal>

namespace {

const QString form = QStringLiteral("yyyy-MM-dd");
constexpr int longest_text = 12; // "2026 - 05 - 1" and such are not taken

// The characters a date is typed with.
bool date_character(QChar c)
{
    return c.isDigit() || c == u'-' || c == u'/' || c == u'.' || c == u' ';
}

// Whether a text that reads as a date is complete: eight digits, or a day of two digits.
bool complete(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{8}|\\d{4}[-/.]\\d{1,2}[-/.]\\d{2})$"));
    return pattern.match(text.trimmed()).hasMatch();
}

// Whether a text could still become a date as more is typed.
bool incomplete(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{0,7}|\\d{4}[-/.]\\d{0,2}|\\d{4}[-/.]\\d{1,2}[-/.])$"));
    return pattern.match(text.trimmed()).hasMatch();
}

} // namespace

DateField::DateField(QWidget *parent) : QDateEdit(parent), word_(new QLabel(this))
{
    setDisplayFormat(form);
    setCalendarPopup(true);
    // The text is edited as a whole: the spin box's section logic, which selects a section at each
    // cursor move and puts the previous date back when the cursor leaves a section, stays out. It
    // is reached only by its name in Qt's date edit: a Qt release that names it otherwise leaves
    // it connected, which the warning says and the date field test of cursor moves catches.
    if (!disconnect(lineEdit(), SIGNAL(cursorPositionChanged(int, int)), this,
                    SLOT(_q_editorCursorPositionChanged(int, int))))
        qWarning("DateField: the date edit's section logic could not be detached; cursor moves may "
                 "put an earlier date back");
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this]() { show_refusal(); });
    word_->setObjectName(QStringLiteral("date_field_refusal"));
    word_->setStyleSheet(QStringLiteral("color: #ff5050;"));
    word_->setTextFormat(Qt::PlainText);
    word_->setAttribute(Qt::WA_TransparentForMouseEvents);
    word_->hide();
}

DateField::~DateField()
{
    // The word stands in the parent, beside the field: it goes with the field.
    delete word_;
}

QString DateField::incomplete_text()
{
    return QStringLiteral("日期不完整");
}

QString DateField::unreadable_text()
{
    return QStringLiteral("无法识别的日期");
}

std::optional<QDate> DateField::read(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression joined(QStringLiteral("^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})$"));
    const QString trimmed = text.trimmed();
    QRegularExpressionMatch match = digits.match(trimmed);
    int month_at = 2;
    if (!match.hasMatch()) {
        match = joined.match(trimmed);
        month_at = 3;
    }
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(month_at).toInt(),
                     match.captured(month_at + 1).toInt());
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

bool DateField::is_empty_value(const QString &text) const
{
    return !specialValueText().isEmpty() && text == specialValueText();
}

std::optional<QDate> DateField::in_range(const QString &text) const
{
    const std::optional<QDate> date = read(text);
    if (!date || *date < minimumDate() || *date > maximumDate())
        return std::nullopt;
    return date;
}

bool DateField::has_readable_text() const
{
    const QString text = lineEdit()->displayText();
    return is_empty_value(text) || in_range(text).has_value();
}

QString DateField::refusal() const
{
    if (has_readable_text())
        return {};
    return incomplete(lineEdit()->displayText()) ? incomplete_text() : unreadable_text();
}

QValidator::State DateField::validate(QString &input, int &) const
{
    if (is_empty_value(input))
        return QValidator::Acceptable;
    if (input.size() > longest_text || !std::all_of(input.cbegin(), input.cend(), date_character))
        return QValidator::Invalid;
    return in_range(input) ? QValidator::Acceptable : QValidator::Intermediate;
}

void DateField::fixup(QString &) const
{
    // A text that reads as no date stays as it is: nothing is made of it.
}

QDateTime DateField::dateTimeFromText(const QString &text) const
{
    if (is_empty_value(text))
        return QDateTime(minimumDate(), time());
    const std::optional<QDate> date = in_range(text);
    return date ? QDateTime(*date, time()) : dateTime();
}

QAbstractSpinBox::StepEnabled DateField::stepEnabled() const
{
    if (!has_readable_text() || is_empty_value(lineEdit()->displayText()))
        return StepNone;
    return StepUpEnabled | StepDownEnabled;
}

void DateField::stepBy(int steps)
{
    const std::optional<QDate> date = in_range(lineEdit()->displayText());
    if (!date)
        return;
    // The part the cursor is in, in the field's form: year, month or day.
    const int at = lineEdit()->cursorPosition();
    const QString shown = lineEdit()->displayText().trimmed();
    const int part = complete(shown) && shown.size() == 8
                         ? (at <= 4   ? 0
                            : at <= 6 ? 1
                                      : 2)
                         : int(shown.left(at).count(QRegularExpression(QStringLiteral("[-/.]"))));
    QDate next = part == 0   ? date->addYears(steps)
                 : part == 1 ? date->addMonths(steps)
                             : date->addDays(steps);
    next = std::clamp(next, minimumDate(), maximumDate());
    run_.clear();
    setDate(next);
    lineEdit()->setCursorPosition(part == 0 ? 4 : part == 1 ? 7 : 10);
}

void DateField::type_text(const QString &text)
{
    QString taken;
    for (QChar c : text)
        if (date_character(c))
            taken.append(c);
    if (taken.isEmpty())
        return;
    run_.append(taken);
    // Typed over a selection or at the cursor, as a line edit takes it (a text no date has, or one
    // too long, is not taken).
    lineEdit()->insert(taken);
    // What was typed in a row names a date: it is the field's date, whatever the text around the
    // cursor was.
    if (in_range(run_) && (complete(run_) || !in_range(lineEdit()->text())))
        lineEdit()->setText(run_.trimmed());
    text_edited();
}

void DateField::text_edited()
{
    const QString text = lineEdit()->text();
    if (const std::optional<QDate> date = in_range(text); date && complete(text)) {
        const QString canonical = date->toString(form);
        if (canonical != text) {
            lineEdit()->setText(canonical);
            lineEdit()->setCursorPosition(int(canonical.size()));
        }
    }
    show_refusal();
}

void DateField::show_refusal()
{
    const bool readable = has_readable_text();
    if (readable != readable_) {
        readable_ = readable;
        emit readable_changed(readable);
    }
    if (word_)
        word_->setText(refusal());
    place_word();
}

namespace {

// The layout below `layout` that holds `field` (a line or a form), else null.
QLayout *layout_of(QLayout *layout, QWidget *field)
{
    if (!layout)
        return nullptr;
    if (layout->indexOf(field) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout *inner = layout_of(layout->itemAt(i)->layout(), field))
            return inner;
    return nullptr;
}

// Puts `word` right after `field` in the layout that holds it: in a line, the next place; in a
// form, the field's row becomes a line of the field and the word. False where neither holds it.
bool put_beside(QLayout *layout, QWidget *field, QWidget *word)
{
    if (auto *line = qobject_cast<QBoxLayout *>(layout)) {
        line->insertWidget(line->indexOf(field) + 1, word);
        return true;
    }
    auto *form = qobject_cast<QFormLayout *>(layout);
    if (!form)
        return false;
    int row = -1;
    QFormLayout::ItemRole role = QFormLayout::LabelRole;
    form->getWidgetPosition(field, &row, &role);
    if (row < 0 || role != QFormLayout::FieldRole)
        return false;
    const QFormLayout::TakeRowResult taken = form->takeRow(row);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(field);
    line->addWidget(word);
    QWidget *label = taken.labelItem ? taken.labelItem->widget() : nullptr;
    if (label)
        form->insertRow(row, label, line);
    else
        form->insertRow(row, line);
    delete taken.labelItem;
    delete taken.fieldItem;
    return true;
}

} // namespace

void DateField::place_word()
{
    if (!word_)
        return;
    QWidget *parent = parentWidget() && !isWindow() ? parentWidget() : nullptr;
    // In the line or form row of the field the word takes its place right after the field, moving
    // what follows it.
    if (parent && !in_line_ && !readable_)
        in_line_ = put_beside(layout_of(parent->layout(), this), this, word_);
    const bool shown = isVisible() && !readable_;
    if (in_line_) {
        word_->setVisible(shown);
        return;
    }
    // Elsewhere (a field on its own, a form's field column) it stands inside the field's right
    // end, before its calendar button.
    QWidget *holder = parent ? parent : this;
    if (word_->parentWidget() != holder)
        word_->setParent(holder);
    if (!shown) {
        word_->hide();
        return;
    }
    word_->adjustSize();
    const QSize size = word_->size();
    const QRect field = holder == this ? rect() : geometry();
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QRect button = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, this);
    const int right = button.isValid() && button.left() > 0 ? button.left() : field.width();
    word_->move(field.left() + right - size.width() - 4, field.top() + (field.height() - size.height()) / 2);
    word_->raise();
    word_->show();
}

template <class Step> void DateField::keeping_unread_text(Step step)
{
    const QString typed = lineEdit()->text();
    const bool unread = !has_readable_text();
    step();
    if (unread && lineEdit()->text() != typed)
        lineEdit()->setText(typed);
    show_refusal();
}

void DateField::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (event == QKeySequence::Paste) {
        type_text(QApplication::clipboard()->text().trimmed());
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (event->modifiers() & Qt::AltModifier) {
            QDateEdit::keyPressEvent(event); // the calendar
            return;
        }
        [[fallthrough]];
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
        QAbstractSpinBox::keyPressEvent(event);
        return;
    case Qt::Key_F4:
        QDateEdit::keyPressEvent(event);
        return;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        if (!has_readable_text()) {
            // Taken as typed: no other date is put in its place.
            show_refusal();
            event->accept();
            return;
        }
        run_.clear();
        QAbstractSpinBox::keyPressEvent(event);
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & commands)) {
        type_text(text);
        event->accept();
        return;
    }
    // Editing and moving keys act on the text as a line edit's do.
    run_.clear();
    lineEdit()->event(event);
    text_edited();
}

void DateField::focusInEvent(QFocusEvent *event)
{
    run_.clear();
    // Not the section choice of a date edit: the line edit takes the focus as a line edit does.
    QAbstractSpinBox::focusInEvent(event);
    if (event->reason() == Qt::MouseFocusReason)
        select_on_click_ = true; // the click's release selects, once the press has placed the cursor
    else if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        lineEdit()->selectAll();
}

void DateField::focusOutEvent(QFocusEvent *event)
{
    select_on_click_ = false;
    run_.clear();
    keeping_unread_text([&]() { QDateEdit::focusOutEvent(event); });
}

bool DateField::focusNextPrevChild(bool next)
{
    // Tab leaves the field, as it leaves any other field.
    return QWidget::focusNextPrevChild(next);
}

bool DateField::event(QEvent *event)
{
    const bool handled = QDateEdit::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        place_word();
        break;
    default:
        break;
    }
    return handled;
}

bool DateField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit()) {
        if (event->type() == QEvent::MouseButtonPress) {
            run_.clear();
        } else if (event->type() == QEvent::MouseButtonRelease && select_on_click_) {
            select_on_click_ = false;
            // The click that brought the focus: what is typed next replaces the whole date, unless
            // the press dragged a selection of its own.
            if (!lineEdit()->hasSelectedText())
                lineEdit()->selectAll();
        }
    }
    return QDateEdit::eventFilter(watched, event);
}
