#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <functional>

// An application that times every event its user-interface thread handles at the top level: the
// longest one is the longest stall of the window, the sum its work. Events of other threads pass
// untimed. reset() starts a new measurement. `after_event`, where set, runs as each such event ends
// (a measurement notes there what the event did, such as a paint, at the moment it was done).
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    qint64 longest_ns = 0;
    qint64 total_ns = 0;
    quint64 events = 0;
    std::function<void()> after_event;

    void reset() { longest_ns = total_ns = 0; }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        ++events;
        if (depth_++ > 0) {
            const bool done = QApplication::notify(receiver, event);
            --depth_;
            return done;
        }
        QElapsedTimer timer;
        timer.start();
        const bool done = QApplication::notify(receiver, event);
        const qint64 spent = timer.nsecsElapsed();
        longest_ns = std::max(longest_ns, spent);
        total_ns += spent;
        --depth_;
        if (after_event)
            after_event();
        return done;
    }

private:
    int depth_ = 0;
};
