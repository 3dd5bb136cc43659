#pragma once

// What the screenshot tools share: waiting with the event loop running, and grabbing the screen.

#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTimer>

namespace shot_support {

// Runs the event loop for `ms` milliseconds, so replies arrive and widgets paint.
inline void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Saves the whole primary screen to `path`; false when there is no screen or the file fails.
inline bool grab(const QString &path)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen && screen->grabWindow(0).save(path);
}

} // namespace shot_support
