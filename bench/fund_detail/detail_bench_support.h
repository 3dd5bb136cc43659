#pragma once

// What the detail-window benchmarks share: an application that times every event it delivers, a
// wait for a condition, a home folder's template database, and the setting the trend-tab
// benchmarks run in (the program's time zone rule, that database, the stand-in service).

#include "common/clock.h"
#include "components/msg_box.h"
#include "local_service.h"
#include "options/option_config.h"
#include "timed_application.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>

namespace detail_bench {

// The timed application that also keeps the longest processor time the user-interface thread spent
// in one top-level event: on a machine shared with other work the wall-clock stall also holds the
// time the thread waited for a processor, this one does not.
class CpuTimedApplication : public TimedApplication
{
public:
    using TimedApplication::TimedApplication;

    qint64 longest_cpu_ns = 0;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (QThread::currentThread() != thread() || depth_ > 0)
            return TimedApplication::notify(receiver, event);
        ++depth_;
        const qint64 start = thread_cpu_ns();
        const bool done = TimedApplication::notify(receiver, event);
        longest_cpu_ns = std::max(longest_cpu_ns, thread_cpu_ns() - start);
        --depth_;
        return done;
    }

private:
    static qint64 thread_cpu_ns()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    int depth_ = 0;
};

// The application and the stand-in service while run() runs.
inline CpuTimedApplication *app = nullptr;
inline LocalService *service = nullptr;

inline void wait_until(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Watches a widget's paints: `painted` turns true with the first paint that happens once `ready`
// holds, so a figure can be taken when the result is on screen, not merely in the widget.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *widget, std::function<bool()> ready) : ready_(std::move(ready))
    {
        widget->installEventFilter(this);
    }

    bool painted = false;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted && ready_())
            painted = true;
        return false;
    }

private:
    std::function<bool()> ready_;
};

// Copies the template database next to the program into `home`'s config folder and opens it;
// false, with a message, when there is none.
inline bool open_template_database(const QString &home)
{
    const QString folder = home + QStringLiteral("/zodururoze/config");
    QDir().mkpath(folder);
    const QString db = folder + QStringLiteral("/config.db");
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/assets/database/config.db"),
                     db) ||
        !OptionConfig::init_db(db)) {
        std::fprintf(stderr, "no template database next to the program\n");
        return false;
    }
    return true;
}

// Runs the registered benchmarks in their setting; `prepare` sets the service up before they
// start. Returns 0, 1 when the setting cannot be made (no template database next to the program,
// no service), 2 when a message box was shown.
inline int run(int argc, char **argv, const std::function<void(LocalService &)> &prepare = {})
{
    Clock::settle_time_zone(); // as the program does at start
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    CpuTimedApplication application(argc, argv);
    app = &application;
    MsgBox::Recorder boxes;
    OptionConfig config;
    if (!open_template_database(home.path()))
        return 1;
    LocalService local(20);
    service = &local;
    if (!local.start())
        return 1;
    qputenv("TAMREL_FUND_SERVICE_BASE_URL", local.base_url().toUtf8());
    if (prepare)
        prepare(local);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    service = nullptr;
    app = nullptr;
    return boxes.count() == 0 ? 0 : 2;
}

} // namespace detail_bench
