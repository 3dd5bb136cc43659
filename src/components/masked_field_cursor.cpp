#include "masked_field_cursor.h"

#include <QEvent>
#include <QLineEdit>

void MaskedFieldCursor::install(QLineEdit *edit)
{
    if (edit)
        edit->installEventFilter(new MaskedFieldCursor(edit));
}

int MaskedFieldCursor::content_end(const QLineEdit *edit)
{
    // inputMask() reads back as "<mask>;<blank character>".
    const QString mask = edit->inputMask();
    const QChar blank =
        mask.size() >= 2 && mask.at(mask.size() - 2) == QLatin1Char(';') ? mask.back() : QLatin1Char(' ');
    const QString shown = edit->displayText();
    int end = int(shown.size());
    while (end > 0 && shown.at(end - 1) == blank)
        --end;
    return end;
}

bool MaskedFieldCursor::eventFilter(QObject *watched, QEvent *event)
{
    // The press has already placed the cursor where it landed; the release (and the focus) is where
    // it is put back, before the field handles the event.
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::MouseButtonRelease:
        break;
    default:
        return false;
    }
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit || edit->inputMask().isEmpty() || edit->echoMode() != QLineEdit::Normal)
        return false;
    const int end = content_end(edit);
    // A selection within typed text stays; one among the blanks only is no selection.
    if (end > 0 && edit->hasSelectedText())
        return false;
    if (edit->cursorPosition() > end || (end == 0 && edit->hasSelectedText()))
        edit->setCursorPosition(end);
    return false;
}
