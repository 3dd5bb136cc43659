#pragma once

#include <QObject>

class QLineEdit;

// Keeps the text cursor of a line edit with an input mask inside what has been typed. Without it a
// click in the middle or at the right of an empty masked field leaves the cursor among the mask's
// blanks, and the digits typed next fall off its end. After a click, and when the field gains the
// focus, a cursor past the last typed character moves back to just after it (to the start of an
// empty field). A field without a mask is left alone.
class MaskedFieldCursor : public QObject
{
    Q_OBJECT

public:
    // Watches `edit` (the watcher is owned by it).
    static void install(QLineEdit *edit);

    // The position just after the last typed character (or literal) of a masked field; 0 when
    // nothing has been typed.
    static int content_end(const QLineEdit *edit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
