#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <QWindow>

#include "components/window_effect.h"

class StandardTitleBar;

// A top-level window without the system frame. It carries a StandardTitleBar over its top edge
// (replaceable with setTitleBar) and can be resized by dragging its edges unless its size is fixed.
// Closing hides the window, as for any QWidget.
class FramelessWindow : public QWidget
{
    Q_OBJECT

public:
    explicit FramelessWindow(QWidget *parent = nullptr);
    ~FramelessWindow() override;

    // Installs `title_bar` (the window takes it as a child and deletes the previous bar), stretches
    // it over the window's top edge and raises it above the other children.
    void setTitleBar(StandardTitleBar *title_bar);

    void setResizeEnabled(bool enabled) { resize_enabled_ = enabled; }
    bool isResizeEnabled() const { return resize_enabled_; }

    WindowEffect &windowEffect() { return window_effect_; }

    // Width in pixels of the band along the edges that starts a resize.
    static constexpr int BORDER_WIDTH = 5;

    StandardTitleBar *titleBar = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Qt::Edges edges_at(const QPoint &pos) const;
    bool can_resize() const;
    void update_cursor(Qt::Edges edges);
    void manual_resize_to(const QPoint &global_pos);

    WindowEffect window_effect_;
    QPointer<QWindow> watched_handle_;
    bool resize_enabled_ = true;
    // Manual resize (platforms without a system resize)
    Qt::Edges resize_edges_;
    QRect resize_start_geometry_;
    QPoint resize_start_pos_;
    bool cursor_overridden_ = false;
};
