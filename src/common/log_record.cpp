/*
 * Maps levels to their names, with a numbered text for values outside the enumeration.
 */
#include "log_record.h"

QString log_level_name(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return QStringLiteral("DEBUG");
    case LogLevel::Info:
        return QStringLiteral("INFO");
    case LogLevel::Warning:
        return QStringLiteral("WARNING");
    case LogLevel::Error:
        return QStringLiteral("ERROR");
    case LogLevel::Critical:
        return QStringLiteral("CRITICAL");
    }
    // A level cast from 35 reads "Level 35".
    return QStringLiteral("Level %1").arg(static_cast<int>(level));
}
