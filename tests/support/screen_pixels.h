#pragma once

// What the screen shows of a widget: the pixels its window last painted (on the offscreen platform,
// its backing store), beside what the widget paints now.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QScreen>
#include <QTreeWidget>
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

// How many pixels of the follow-pending mark's colour (yellow) the right end of `column` of the row
// of `item` shows, as its list paints it now.
inline int pending_mark_pixels(QTreeWidget *table, QTreeWidgetItem *item, int column = 0)
{
    const QRect cell = table->visualItemRect(item).intersected(QRect(
        table->columnViewportPosition(column), 0, table->columnWidth(column), table->viewport()->height()));
    const QImage shown = table->viewport()->grab(cell.adjusted(cell.width() - 16, 0, 0, 0)).toImage();
    int marked = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            marked += c.red() > 200 && c.green() > 150 && c.green() < 230 && c.blue() < 80;
        }
    return marked;
}
