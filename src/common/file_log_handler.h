#pragma once

#include "log_handler.h"

#include <QFile>
#include <QString>

// A sink writing one UTF-8 line per record to a file, readable by its owner only.
// The file is rewritten from empty (truncate) or appended to, as asked.
class FileLogHandler : public LogHandler
{
public:
    enum class Mode { Truncate, Append };

    explicit FileLogHandler(const QString &path, Mode mode = Mode::Truncate);
    ~FileLogHandler() override;

    bool is_open() const { return file_.isOpen(); }
    QString error_string() const { return file_.errorString(); }
    void emit_(const LogRecord &record) override;
    void close();

private:
    QFile file_;
};
