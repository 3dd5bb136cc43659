#pragma once

#include "file_log_handler.h"
#include "log_handler.h"
#include "logger.h"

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

private:
    QPointer<QTextEdit> text_edit_;
};
