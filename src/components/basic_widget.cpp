#include "components/basic_widget.h"

#include <QPainter>

void BasicWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), height()), QColor(0, 0, 0));
    QWidget::paintEvent(event);
}
