#pragma once

// What the screen shows of a widget: the pixels its window last painted (on the offscreen platform,
// its backing store), beside what the widget paints now.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QScreen>
#include <QWidget>

// Whether the window's painted pixels of `widget` are what a fresh repaint of it shows.
inline bool painted_as_it_shows(QWidget *widget)
{
    QWidget *window = widget->window();
    const QPoint at = widget->mapTo(window, QPoint(0, 0));
    const QImage shown = window->screen()
                             ->grabWindow(window->winId(), at.x(), at.y(), widget->width(), widget->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage fresh = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return !shown.isNull() && shown.size() == fresh.size() && shown == fresh;
}
