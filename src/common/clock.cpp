/*
 * Answers time queries from the system clock, or from one process-wide fixed time while its stored
 * QDateTime is valid. The fixed time is kept in two parts, a millisecond value and the
 * microseconds below it, both guarded by one mutex. Setters replace both parts under the lock, so
 * a reader cannot pair the parts of two settings.
 */
#include "clock.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <chrono>
#include <ctime>

namespace {
QMutex &clock_mutex()
{
    static QMutex mutex;
    return mutex;
}
QDateTime &fixed_now()
{
    static QDateTime value;
    return value;
}
// The microseconds of a fixed time below its millisecond.
qint64 &fixed_extra_usecs()
{
    static qint64 value = 0;
    return value;
}
} // namespace

QDateTime Clock::now()
{
    QMutexLocker locker(&clock_mutex());
    if (fixed_now().isValid())
        return fixed_now();
    return QDateTime::currentDateTime();
}

qint64 Clock::now_usecs()
{
    QMutexLocker locker(&clock_mutex());
    if (fixed_now().isValid())
        return fixed_now().toMSecsSinceEpoch() * 1000 + fixed_extra_usecs();
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QDate Clock::today()
{
    return now().date();
}

void Clock::set_fixed(const QDateTime &now)
{
    QMutexLocker locker(&clock_mutex());
    fixed_now() = now;
    fixed_extra_usecs() = 0;
}

void Clock::set_fixed_usecs(qint64 usecs_since_epoch)
{
    // C++ division rounds toward zero, so a negative remainder needs one millisecond less to keep
    // the extra part in 0 to 999: -1500 gives -2 ms and 500 µs.
    const qint64 msecs = usecs_since_epoch / 1000 - (usecs_since_epoch % 1000 < 0 ? 1 : 0);
    QMutexLocker locker(&clock_mutex());
    fixed_now() = QDateTime::fromMSecsSinceEpoch(msecs);
    fixed_extra_usecs() = usecs_since_epoch - msecs * 1000;
}

void Clock::set_fixed(const QDate &today)
{
    set_fixed(QDateTime(today, QTime(12, 0)));
}

void Clock::reset()
{
    QMutexLocker locker(&clock_mutex());
    fixed_now() = QDateTime();
    fixed_extra_usecs() = 0;
}

bool Clock::is_fixed()
{
    QMutexLocker locker(&clock_mutex());
    return fixed_now().isValid();
}

void Clock::settle_time_zone()
{
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    qputenv("TZ", ":/etc/localtime");
    tzset();
}
