#pragma once

#include <QDateTime>
#include <QString>

enum class LogLevel { Debug = 10, Info = 20, Warning = 30, Error = 40, Critical = 50 };

// "DEBUG", "INFO", "WARNING", "ERROR", "CRITICAL".
QString log_level_name(LogLevel level);

// One log record: level, message and the local time at which it was made.
struct LogRecord
{
    LogLevel level = LogLevel::Info;
    QString message;
    QDateTime created;
};
