/*
 * Drops records below the sink's level and passes the rest to the derived class's emit_().
 */
#include "log_handler.h"

void LogHandler::handle(const LogRecord &record)
{
    if (static_cast<int>(record.level) < level_)
        return;
    emit_(record);
}

QString LogHandler::format(const LogRecord &record) const
{
    return formatter_ ? formatter_->format(record) : record.message;
}
