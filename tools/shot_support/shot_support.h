#pragma once

// What the screenshot tools share: waiting with the event loop running, grabbing the screen, and
// working on a window that runs modally.

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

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

// For a modal window that the next action opens (run by exec() or shown): `ms` milliseconds from now,
// `body` gets the window then in front, which is then closed. Call it just before the action. Without
// a modal window by then, `body` is not called.
inline void on_next_modal(int ms, std::function<void(QWidget *)> body)
{
    QTimer::singleShot(ms, [body = std::move(body)] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            body(modal);
            modal->close();
        }
    });
}

} // namespace shot_support
