#pragma once

// Input as a user gives it: a click into a field, then keys typed into the field that has the
// focus.

#include <QApplication>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

// Clicks into `field` and types `text` over what it holds: a date field selects its whole text on
// the click; a line edit is selected with Ctrl+A. Chinese text comes as an input method commits it.
// False when the field took no focus.
inline bool type_into(QWidget *field, const QString &text)
{
    QTest::mouseClick(field, Qt::LeftButton);
    if (!QTest::qWaitFor([field] { return field->hasFocus(); }, 3000))
        return false;
    QWidget *keys = QApplication::focusWidget();
    if (qobject_cast<QLineEdit *>(field))
        QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        QTest::keyClicks(keys, text);
    } else {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(keys, &commit);
    }
    return true;
}

// Leaves the focused field with Tab, as a user moves on (its editing finishes).
inline void tab_on()
{
    if (QWidget *focused = QApplication::focusWidget())
        QTest::keyClick(focused, Qt::Key_Tab);
}
