/*
 * Reads a fixed-width day by hand, digit by digit into year, month and day; text the quick path
 * does not accept goes to Qt's parser, which settles the result.
 */
#include "common/iso_day.h"

#include <QString>

QDate parse_iso_day(QStringView text)
{
    if (text.size() == 10 && text[4] == u'-' && text[7] == u'-') {
        int parts[3] = {0, 0, 0};
        bool digits = true;
        for (qsizetype i = 0, part = 0; i < 10 && digits; ++i) {
            const char16_t c = text[i].unicode();
            if (i == 4 || i == 7) {
                ++part;
                continue;
            }
            // A non-digit ends the loop, and the spoilt part is never used because `digits` is
            // false.
            digits = c >= u'0' && c <= u'9';
            parts[part] = parts[part] * 10 + (c - u'0');
        }
        if (digits && parts[0] > 0) {
            const QDate date(parts[0], parts[1], parts[2]);
            if (date.isValid())
                return date;
        }
    }
    return QDate::fromString(text.toString(), QStringLiteral("yyyy-MM-dd"));
}
