/*
 * Keeps a window without a system frame usable, with a title bar stretched over its top and edges
 * that can be dragged to resize. showEvent hooks this object onto the native window as an event
 * filter, and eventFilter drives the rest: a move with no button pressed sets the cursor, and a
 * left press on an edge starts a resize. The system is asked first; if it declines, the edges,
 * geometry and pointer position noted at the press steer manual_resize_to until the release.
 */
#include "components/frameless_window.h"

#include <QMouseEvent>
#include <QWindow>
#include <algorithm>

#include "components/standard_title_bar.h"

FramelessWindow::FramelessWindow(QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint),
      window_effect_(this)
{
    setTitleBar(new StandardTitleBar(this));
    resize(500, 500);
}

FramelessWindow::~FramelessWindow()
{
    if (watched_handle_)
        watched_handle_->removeEventFilter(this);
}

void FramelessWindow::setTitleBar(StandardTitleBar *title_bar)
{
    // Passing the current bar again must do nothing, since the delete at the end would otherwise
    // destroy the bar just installed.
    if (!title_bar || title_bar == titleBar)
        return;
    StandardTitleBar *old = titleBar;
    titleBar = title_bar;
    if (title_bar->parentWidget() != this)
        title_bar->setParent(this);
    title_bar->move(0, 0);
    title_bar->resize(width(), title_bar->height());
    title_bar->raise();
    // setParent hides the widget it moves, so the bar has to be shown again explicitly.
    title_bar->setVisible(true);
    delete old;
}

void FramelessWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (titleBar)
        titleBar->resize(width(), titleBar->height());
}

void FramelessWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The native handle exists by the time of the show event. It differs from the watched one on
    // the first show or after the native window was recreated, and the filter then moves over to
    // it.
    QWindow *handle = windowHandle();
    if (handle != watched_handle_.data()) {
        if (watched_handle_)
            watched_handle_->removeEventFilter(this);
        watched_handle_ = handle;
        // The native window sees every pointer event before it reaches a child widget, so the
        // edges work whatever covers them.
        if (watched_handle_)
            watched_handle_->installEventFilter(this);
    }
}

bool FramelessWindow::can_resize() const
{
    return resize_enabled_ && !isMaximized() && !isFullScreen() && minimumSize() != maximumSize();
}

Qt::Edges FramelessWindow::edges_at(const QPoint &pos) const
{
    Qt::Edges edges;
    if (!can_resize())
        return edges;
    // Each axis is tested alone, so a window of fixed width still resizes vertically. At width
    // 500, x from 0 to 4 is the left band and 495 to 499 the right one.
    if (minimumWidth() != maximumWidth()) {
        if (pos.x() < BORDER_WIDTH)
            edges |= Qt::LeftEdge;
        else if (pos.x() >= width() - BORDER_WIDTH)
            edges |= Qt::RightEdge;
    }
    if (minimumHeight() != maximumHeight()) {
        if (pos.y() < BORDER_WIDTH)
            edges |= Qt::TopEdge;
        else if (pos.y() >= height() - BORDER_WIDTH)
            edges |= Qt::BottomEdge;
    }
    return edges;
}

void FramelessWindow::update_cursor(Qt::Edges edges)
{
    if (!watched_handle_)
        return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Corners need the exact pair and come first, as the single-edge tests below would match them
    // too.
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        shape = Qt::SizeFDiagCursor;
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        shape = Qt::SizeBDiagCursor;
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        shape = Qt::SizeHorCursor;
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        shape = Qt::SizeVerCursor;

    if (edges) {
        watched_handle_->setCursor(shape);
        cursor_overridden_ = true;
    } else if (cursor_overridden_) {
        // Give the pointer back to the widget under it.
        const QPoint local = mapFromGlobal(QCursor::pos());
        QWidget *child = childAt(local);
        watched_handle_->setCursor(child ? child->cursor() : cursor());
        cursor_overridden_ = false;
    }
}

void FramelessWindow::manual_resize_to(const QPoint &global_pos)
{
    // Measured from the press, not from the last move, so clamping in one step does not carry into
    // the next.
    const QPoint delta = global_pos - resize_start_pos_;
    QRect g = resize_start_geometry_;
    const int min_w = minimumWidth(), max_w = maximumWidth();
    const int min_h = minimumHeight(), max_h = maximumHeight();
    if (resize_edges_ & Qt::LeftEdge) {
        const int w = std::clamp(g.width() - delta.x(), min_w, max_w);
        // QRect::right() is left + width - 1, hence the + 1. With left 100, width 500 and a drag
        // of +30, w is 470 and left becomes 599 + 1 - 470 = 130, so the right edge stays at 599.
        g.setLeft(g.right() + 1 - w);
    } else if (resize_edges_ & Qt::RightEdge) {
        g.setWidth(std::clamp(g.width() + delta.x(), min_w, max_w));
    }
    if (resize_edges_ & Qt::TopEdge) {
        const int h = std::clamp(g.height() - delta.y(), min_h, max_h);
        g.setTop(g.bottom() + 1 - h);
    } else if (resize_edges_ & Qt::BottomEdge) {
        g.setHeight(std::clamp(g.height() + delta.y(), min_h, max_h));
    }
    setGeometry(g);
}

bool FramelessWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched_handle_ || watched != watched_handle_.data())
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (resize_edges_ && (me->buttons() & Qt::LeftButton)) {
            manual_resize_to(me->globalPosition().toPoint());
            return true;
        }
        if (me->buttons() == Qt::NoButton)
            update_cursor(edges_at(me->position().toPoint()));
        break;
    }
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton)
            break;
        const Qt::Edges edges = edges_at(me->position().toPoint());
        if (!edges)
            break;
        // On success resize_edges_ stays empty, so the moves and the release that follow are not
        // taken for a manual resize.
        if (watched_handle_->startSystemResize(edges))
            return true;
        resize_edges_ = edges;
        resize_start_geometry_ = geometry();
        resize_start_pos_ = me->globalPosition().toPoint();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (resize_edges_) {
            resize_edges_ = {};
            return true;
        }
        break;
    case QEvent::Leave:
        if (!resize_edges_)
            update_cursor({});
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
