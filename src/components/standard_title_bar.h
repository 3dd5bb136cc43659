#pragma once

#include <QIcon>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class QLabel;
class TitleBarButton;

// Title bar of a frameless window: icon, title, minimise, maximise/restore and close buttons.
// Dragging the bar moves the window (the system move when the platform offers one, otherwise by
// hand); a double click toggles maximised state when the maximise button is visible.
// Created with the window as parent and installed with FramelessWindow::setTitleBar.
class StandardTitleBar : public QWidget
{
    Q_OBJECT

public:
    explicit StandardTitleBar(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void setIcon(const QIcon &icon);
    void setIcon(const QString &path);

    // Whether a double click on the bar toggles maximised state (default true).
    void setDoubleClickEnabled(bool enabled) { double_click_enabled_ = enabled; }

    TitleBarButton *minBtn;
    TitleBarButton *maxBtn;
    TitleBarButton *closeBtn;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void toggle_max_state();
    void watch_window();
    bool can_drag(const QPoint &pos) const;

    QLabel *icon_label_;
    QLabel *title_label_;
    QPointer<QWidget> watched_window_;
    bool double_click_enabled_ = true;
    bool manual_move_ = false;
    QPoint press_offset_; // press point relative to the window's top-left corner (manual move)
};
