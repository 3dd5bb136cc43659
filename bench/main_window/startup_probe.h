#pragma once

// Shared by the two measured programs: waits until the window is on screen, reports it and the
// peak memory on the standard output ("shown" and "maxrss <kB>"), then ends the process.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <sys/resource.h>

#include <cstdio>

inline int report_when_shown(QWidget &window)
{
    QElapsedTimer timeout;
    timeout.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && timeout.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("shown\n");
    std::fflush(stdout);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("maxrss %ld\n", usage.ru_maxrss);
    std::fflush(stdout);
    return 0;
}
