#include "components/acrylic_window.h"

#include <QPainter>

AcrylicWindow::AcrylicWindow(QWidget *parent) : FramelessWindow(parent)
{
#ifdef Q_OS_WIN
    setAttribute(Qt::WA_TranslucentBackground);
    windowEffect().setAcrylicEffect();
#endif
}

void AcrylicWindow::setTintColor(const QColor &color)
{
    tint_color_ = color;
    update();
}

void AcrylicWindow::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
#ifdef Q_OS_WIN
    // The system draws the material; the tint lies over it.
    painter.fillRect(rect(), tint_color_);
#else
    // No system material here: an opaque tint keeps the window readable.
    QColor opaque = tint_color_;
    opaque.setAlpha(255);
    painter.fillRect(rect(), opaque);
#endif
    FramelessWindow::paintEvent(event);
}
