/*
 * Keeps one logger per name for the life of the process and passes enabled records to its sinks in
 * the order they were added.
 */
#include "logger.h"

#include "clock.h"

#include <QHash>
#include <memory>

Logger &Logger::get(const QString &name)
{
    static QHash<QString, std::shared_ptr<Logger>> loggers;
    auto it = loggers.find(name);
    if (it == loggers.end())
        it = loggers.insert(name, std::shared_ptr<Logger>(new Logger(name)));
    return *it.value();
}

void Logger::add_handler(LogHandler *handler)
{
    // A sink added twice would otherwise write each record twice.
    if (handler && !handlers_.contains(handler))
        handlers_.append(handler);
}

void Logger::remove_handler(LogHandler *handler)
{
    handlers_.removeAll(handler);
}

void Logger::log(LogLevel level, const QString &message)
{
    if (!is_enabled_for(level))
        return;
    const LogRecord record{level, message, Clock::now()};
    // The loop runs over a copy, so a sink may change the logger's list while it handles a record.
    const QList<LogHandler *> handlers = handlers_;
    for (LogHandler *handler : handlers)
        handler->handle(record);
}
