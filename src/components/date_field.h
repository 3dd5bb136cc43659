#pragma once

#include <QDate>
#include <QDateEdit>
#include <QPointer>
#include <QString>

#include <optional>

class QEvent;
class QFocusEvent;
class QKeyEvent;
class QLabel;
class QMouseEvent;
class QObject;
class QWidget;

// A date field that takes a date as users type it: "yyyy-MM-dd" shown, its calendar pop-up, and
// the text edited as a whole rather than section by section. A date is read from the whole text,
// as eight digits ("20260515") or with "-", "/" or "." between year, month and day ("2026-5-15"):
// after select-all, after clearing the field, from a click anywhere in it, and pasted. Focus from
// a click, Tab or a shortcut selects the whole text, so what is typed next replaces it; characters
// typed (or pasted) in a row that read as a date replace the text even where the cursor was put in
// the middle of it. A complete date shows in the field's form at once.
//
// A text that reads as no date is never replaced by another date: it stays as typed, also when
// the field loses the focus, with a word beside the field that says so ("日期不完整" or
// "无法识别的日期"), has_readable_text() is false and readable_changed() tells it; date() keeps
// the last date read until a new one is read. Characters no date has (letters) are not taken.
class DateField : public QDateEdit
{
    Q_OBJECT

public:
    explicit DateField(QWidget *parent = nullptr);
    ~DateField() override;

    // The date `text` names (trimmed): eight digits, or year, month and day joined by "-", "/" or
    // "."; a four-digit year; a calendar day. Empty otherwise.
    static std::optional<QDate> read(const QString &text);

    // Whether the field's text reads as a date in its range (or shows its empty value).
    bool has_readable_text() const;
    // The word beside the field while its text reads as no date (empty otherwise).
    QString refusal() const;
    // The label that shows it (in the field's parent, beside the field).
    QLabel *refusal_label() const { return word_; }
    static QString incomplete_text();
    static QString unreadable_text();

signals:
    // The text came to read, or no longer to read, as a date.
    void readable_changed(bool readable);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    QDateTime dateTimeFromText(const QString &text) const override;
    StepEnabled stepEnabled() const override;
    void stepBy(int steps) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether `text` is the field's empty value (see ledger_form::clear_date).
    bool is_empty_value(const QString &text) const;
    // The date `text` reads as within the field's range.
    std::optional<QDate> in_range(const QString &text) const;
    // Puts `text` in the line edit as typed, then shows what it reads as.
    void type_text(const QString &text);
    // After an edit: a complete date shows in the field's form; the word and readable_changed()
    // follow the text.
    void text_edited();
    void show_refusal();
    void place_word();
    // Runs `step` of the spin box, keeping a text that reads as no date as it was typed.
    template <class Step> void keeping_unread_text(Step step);

    QPointer<QLabel> word_;        // beside the field, in its parent
    QString run_;                  // characters typed in a row since the last cursor move
    bool readable_ = true;         // as last told
    bool in_line_ = false;         // the word is in the line of the field's form
    bool select_on_click_ = false; // the focus came with a mouse press: its release selects all
};
