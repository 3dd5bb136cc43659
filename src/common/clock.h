#pragma once

#include <QDate>
#include <QDateTime>

// The one source of "now" for date-dependent logic. Tests fix it with set_fixed() and undo
// that with reset(); otherwise it is the system clock in local time.
class Clock
{
public:
    Clock() = delete;

    static QDateTime now();
    static QDate today();
    // Microseconds since the epoch: the same clock as now(), finer than its milliseconds, for
    // measuring how long something took.
    static qint64 now_usecs();

    static void set_fixed(const QDateTime &now);
    static void set_fixed(const QDate &today); // midday of that date
    static void set_fixed_usecs(qint64 usecs_since_epoch);
    static void reset();
    static bool is_fixed();

    // Lets the C library read the local time zone once instead of looking at the zone file again
    // on every local-time conversion (thousands per chart of a long history): names the system
    // zone file in TZ when TZ is not set. Call at start, before any thread starts.
    static void settle_time_zone();
};
