/*
 * Builds a line by walking the format once from left to right, replacing a placeholder where one
 * starts and copying other characters singly. Inserted text goes straight to the output and is not
 * scanned again.
 */
#include "log_formatter.h"

LogFormatter::LogFormatter(const QString &format) : format_(format) {}

QString LogFormatter::format(const LogRecord &record) const
{
    // Replace placeholders in one pass so a message containing "%(...)s" stays as it is.
    static const QString asctime = QStringLiteral("%(asctime)s");
    static const QString levelname = QStringLiteral("%(levelname)s");
    static const QString message = QStringLiteral("%(message)s");
    QString out;
    // The 32 is spare room for the time and level; a longer line still grows the string.
    out.reserve(format_.size() + record.message.size() + 32);
    qsizetype i = 0;
    while (i < format_.size()) {
        if (format_.at(i) == QLatin1Char('%')) {
            const QStringView rest = QStringView(format_).mid(i);
            if (rest.startsWith(asctime)) {
                out += record.created.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss,zzz"));
                i += asctime.size();
                continue;
            }
            if (rest.startsWith(levelname)) {
                out += log_level_name(record.level);
                i += levelname.size();
                continue;
            }
            if (rest.startsWith(message)) {
                out += record.message;
                i += message.size();
                continue;
            }
        }
        // Also reached by a "%" that starts no known placeholder, so "100%" comes out unchanged.
        out += format_.at(i);
        ++i;
    }
    return out;
}
