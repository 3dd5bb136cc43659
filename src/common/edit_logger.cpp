#include "edit_logger.h"

#include <QTextDocument>

QTextEditLogger::QTextEditLogger(QTextEdit *text_edit) : text_edit_(text_edit) {}

void QTextEditLogger::emit_(const LogRecord &record)
{
    if (!text_edit_)
        return;
    const QString line = format(record);
    // The line is shown as text: one that looks like markup is escaped and kept as it stands.
    if (Qt::mightBeRichText(line))
        text_edit_->append(QStringLiteral("<span style=\"white-space:pre-wrap\">") + line.toHtmlEscaped() +
                           QStringLiteral("</span>"));
    else
        text_edit_->append(line);
}
