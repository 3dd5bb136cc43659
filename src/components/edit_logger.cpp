/*
 * Turns log records into literal paragraphs of a text view.
 */
#include "components/edit_logger.h"

#include <QTextDocument>

QTextEditLogger::QTextEditLogger(QTextEdit *text_edit) : text_edit_(text_edit) {}

void QTextEditLogger::emit_(const LogRecord &record)
{
    // The QPointer is null once the view is destroyed.
    if (!text_edit_)
        return;
    append_line(text_edit_, format(record));
}

void QTextEditLogger::append_line(QTextEdit *text_edit, const QString &line)
{
    // append() would render "<b>" as markup; pre-wrap keeps spaces that HTML would collapse.
    if (Qt::mightBeRichText(line))
        text_edit->append(QStringLiteral("<span style=\"white-space:pre-wrap\">") + line.toHtmlEscaped() +
                          QStringLiteral("</span>"));
    else
        text_edit->append(line);
}
