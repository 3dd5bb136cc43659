#include "clock.h"

#include <QMutex>
#include <QMutexLocker>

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
} // namespace

QDateTime Clock::now()
{
    QMutexLocker locker(&clock_mutex());
    if (fixed_now().isValid())
        return fixed_now();
    return QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

void Clock::set_fixed(const QDateTime &now)
{
    QMutexLocker locker(&clock_mutex());
    fixed_now() = now;
}

void Clock::set_fixed(const QDate &today)
{
    set_fixed(QDateTime(today, QTime(12, 0)));
}

void Clock::reset()
{
    QMutexLocker locker(&clock_mutex());
    fixed_now() = QDateTime();
}

bool Clock::is_fixed()
{
    QMutexLocker locker(&clock_mutex());
    return fixed_now().isValid();
}
