#pragma once

#include "common/file_log_handler.h"
#include "common/log_handler.h"
#include "common/logger.h"

#include <QPointer>
#include <QTextEdit>

// A log sink that appends each record as a new paragraph of a text view (QTextEdit::append).
// It does not own the view and changes nothing else on it. Use on the view's thread only.
class QTextEditLogger : public LogHandler
{
public:
    explicit QTextEditLogger(QTextEdit *text_edit);

    QTextEdit *text_edit() const { return text_edit_; }
    void emit_(const LogRecord &record) override;

    // Appends one formatted line to `text_edit` as text: a line that looks like markup is escaped
    // and kept as it stands.
    static void append_line(QTextEdit *text_edit, const QString &line);

private:
    QPointer<QTextEdit> text_edit_;
};
