/*
 * Paints a window button by hand: a background while hovered or pressed, then a line glyph chosen
 * by the kind fixed at construction. Hover, maximised state and glyph colour are kept as fields;
 * changing one only schedules a repaint, and `paintEvent` derives the whole look from them. The
 * click itself is left to the base class and to whoever connects to it.
 */
#include "components/title_bar_button.h"

#include <QPainter>
#include <QPainterPath>

TitleBarButton::TitleBarButton(Kind kind, QWidget *parent) : QAbstractButton(parent), kind_(kind)
{
    setFixedSize(46, 32);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    switch (kind_) {
    case Kind::Minimize:
        setObjectName(QStringLiteral("minBtn"));
        setToolTip(tr("Minimize"));
        break;
    case Kind::Maximize:
        setObjectName(QStringLiteral("maxBtn"));
        setToolTip(tr("Maximize"));
        break;
    case Kind::Close:
        setObjectName(QStringLiteral("closeBtn"));
        setToolTip(tr("Close"));
        break;
    }
}

void TitleBarButton::setMaxState(bool maximized)
{
    // Repeated reports of the same state cost neither a tooltip change nor a repaint.
    if (max_state_ == maximized)
        return;
    max_state_ = maximized;
    setToolTip(maximized ? tr("Restore") : tr("Maximize"));
    update();
}

void TitleBarButton::setNormalColor(const QColor &color)
{
    normal_color_ = color;
    update();
}

QSize TitleBarButton::sizeHint() const
{
    return {46, 32};
}

void TitleBarButton::enterEvent(QEnterEvent *event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TitleBarButton::leaveEvent(QEvent *event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TitleBarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QColor glyph = normal_color_;
    // Pressed is tested first within each kind, so it wins over hover. The close button also turns
    // its glyph white to stand out on red; the others darken what lies behind with translucent
    // black.
    if (isDown() || hovered_) {
        QColor bg;
        if (kind_ == Kind::Close) {
            bg = isDown() ? QColor(0xF1, 0x70, 0x7A) : QColor(0xE8, 0x11, 0x23);
            glyph = Qt::white;
        } else {
            bg = isDown() ? QColor(0, 0, 0, 51) : QColor(0, 0, 0, 26);
        }
        painter.fillRect(rect(), bg);
    }

    QPen pen(glyph);
    pen.setWidthF(1.0);
    // A cosmetic pen keeps its width whatever scaling the painter applies.
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    // At the fixed size of 46 by 32 the centre is (23, 16), so the glyphs span x 18 to 28 and,
    // apart from the flat minimise line, y 11 to 21.
    const QPointF c = QRectF(rect()).center();
    const qreal s = 5.0; // half of the glyph size
    switch (kind_) {
    case Kind::Minimize:
        painter.drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() + s, c.y()));
        break;
    case Kind::Maximize:
        if (max_state_) {
            // The front square covers (18, 13) to (26, 21), leaving two pixels above and to the
            // right for the one behind.
            const QRectF front(c.x() - s, c.y() - s + 2, 2 * s - 2, 2 * s - 2);
            painter.drawRect(front);
            QPainterPath back;
            // An open path, from (20, 13) up and around to (26, 19): it starts and ends on the
            // front square's edges, so the covered part of the back square is not drawn.
            back.moveTo(c.x() - s + 2, c.y() - s + 2);
            back.lineTo(c.x() - s + 2, c.y() - s);
            back.lineTo(c.x() + s, c.y() - s);
            back.lineTo(c.x() + s, c.y() + s - 2);
            back.lineTo(c.x() + s - 2, c.y() + s - 2);
            painter.drawPath(back);
        } else {
            painter.drawRect(QRectF(c.x() - s, c.y() - s, 2 * s, 2 * s));
        }
        break;
    case Kind::Close:
        painter.drawLine(QPointF(c.x() - s, c.y() - s), QPointF(c.x() + s, c.y() + s));
        painter.drawLine(QPointF(c.x() + s, c.y() - s), QPointF(c.x() - s, c.y() + s));
        break;
    }
}
