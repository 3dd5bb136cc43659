#pragma once

// Shared by the two measured programs: waits until the window is on screen and painted (and, when
// given, until `also` holds), reports it and the peak memory on the standard output ("shown" and
// "maxrss <kB>"), then ends the process.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <sys/resource.h>

#include <cstdio>
#include <functional>

class PaintSeen : public QObject
{
public:
    explicit PaintSeen(QWidget &widget) { widget.installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true; // the paint ends within the event-processing call that delivers it
        return false;
    }
};

inline int report_when_shown(QWidget &window, const std::function<bool()> &also = {})
{
    PaintSeen paint(window);
    // A window exposed already has been painted: its expose is painted as it is handled. (Asking it
    // for another paint would time the next frame, not the window coming up.)
    const bool painted_before = window.windowHandle() && window.windowHandle()->isExposed();
    QElapsedTimer timeout;
    timeout.start();
    auto ready = [&] {
        return window.windowHandle() && window.windowHandle()->isExposed() &&
               (painted_before || paint.painted) && (!also || also());
    };
    while (!ready() && timeout.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf(ready() ? "shown\n" : "not shown\n");
    std::fflush(stdout);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("maxrss %ld\n", usage.ru_maxrss);
    std::fflush(stdout);
    return 0;
}
