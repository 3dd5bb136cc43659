#pragma once

#include "log_formatter.h"
#include "log_record.h"

#include <memory>

// A sink of the logging facility. It passes records at or above its level (none by default)
// and formats them with its formatter; without one a line is the bare message.
class LogHandler
{
public:
    LogHandler() = default;
    virtual ~LogHandler() = default;
    LogHandler(const LogHandler &) = delete;
    LogHandler &operator=(const LogHandler &) = delete;

    void set_level(LogLevel level) { level_ = static_cast<int>(level); }
    void set_formatter(std::shared_ptr<const LogFormatter> formatter) { formatter_ = std::move(formatter); }
    std::shared_ptr<const LogFormatter> formatter() const { return formatter_; }

    // Called by the logger for every record that reaches the sink.
    void handle(const LogRecord &record);
    QString format(const LogRecord &record) const;

    // Writes one formatted record.
    virtual void emit_(const LogRecord &record) = 0;

private:
    int level_ = 0;
    std::shared_ptr<const LogFormatter> formatter_;
};
