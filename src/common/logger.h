#pragma once

#include "log_handler.h"
#include "log_record.h"

#include <QList>
#include <QString>

// A named logger with a level and a set of sinks. Logger::get(name) always returns the same
// logger for a name. Sinks are not owned: remove them before they go. Use on one thread.
class Logger
{
public:
    static Logger &get(const QString &name);

    QString name() const { return name_; }
    void set_level(LogLevel level) { level_ = static_cast<int>(level); }
    bool is_enabled_for(LogLevel level) const { return static_cast<int>(level) >= level_; }

    void add_handler(LogHandler *handler);
    void remove_handler(LogHandler *handler);
    QList<LogHandler *> handlers() const { return handlers_; }

    void log(LogLevel level, const QString &message);
    void debug(const QString &message) { log(LogLevel::Debug, message); }
    void info(const QString &message) { log(LogLevel::Info, message); }
    void warning(const QString &message) { log(LogLevel::Warning, message); }
    void error(const QString &message) { log(LogLevel::Error, message); }
    void critical(const QString &message) { log(LogLevel::Critical, message); }

    Logger(const Logger &) = delete;
    Logger &operator=(const Logger &) = delete;

private:
    explicit Logger(const QString &name) : name_(name) {}

    QString name_;
    int level_ = static_cast<int>(LogLevel::Warning);
    QList<LogHandler *> handlers_;
};
