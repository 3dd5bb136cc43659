#pragma once

#include "log_record.h"

#include <QString>

// Turns a record into one line. The format knows %(asctime)s (local "yyyy-MM-dd hh:mm:ss,zzz"),
// %(levelname)s and %(message)s; everything else is copied as it stands.
class LogFormatter
{
public:
    static constexpr const char DEFAULT_FORMAT[] = "%(asctime)s - %(levelname)s - %(message)s";

    explicit LogFormatter(const QString &format = QString::fromLatin1(DEFAULT_FORMAT));

    QString format(const LogRecord &record) const;
    QString format_string() const { return format_; }

private:
    QString format_;
};
