/*
 * Paints a value from 0 to 100 as a four-part line with a triangular marker. set_value brings the
 * value into range and asks for a repaint; paintEvent relies on that range and works out all
 * positions from the current width. The colours and sizes are constant members, so the look is
 * settled at construction.
 */
#include "components/custom_indicator.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>

// In the initialiser list the name in brackets is the parameter, not the member of the same name.
CustomIndicator::CustomIndicator(QWidget *parent, const QColor &color_bg, const QColor &color_active)
    : QWidget(parent), color_bg(color_bg), color_active(color_active)
{
    setFixedHeight(50);
    setMinimumWidth(200);
}

void CustomIndicator::set_value(double value)
{
    // A value that is not a number shows as 0, like one below the scale.
    if (std::isnan(value) || value < 0)
        value = 0;
    else if (value > 100)
        value = 100;
    value_ = value;
    update();
}

void CustomIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const int w = width();
    const int h = height();
    const double segment_total_width = w / 4.0;
    const double line_draw_width = segment_total_width - gap;
    const int line_y = h - 30;

    QPen pen;
    pen.setWidth(line_height);
    // A flat cap ends exactly at the end point; a square one would reach into the gaps and over
    // the place where the two colours meet.
    pen.setCapStyle(Qt::FlatCap);
    pen.setStyle(Qt::SolidLine);

    // The painter keeps its own copy of the pen, so a new colour counts only once the pen is set
    // again.
    auto set_colour = [&](const QColor &colour) {
        pen.setColor(colour);
        painter.setPen(pen);
    };

    for (int i = 0; i < 4; ++i) {
        const double seg_start_val = 25.0 * i;
        const double seg_end_val = 25.0 * (i + 1);
        const double segment_start_x = i * segment_total_width + gap / 2.0;
        const int x1 = int(segment_start_x);
        const int x2 = int(segment_start_x + line_draw_width);

        // With 60 on a widget 200 wide, each quarter draws 40 of its 50 pixels: two are full, the
        // third is active for (60 - 50) / 25 * 40 = 16 pixels, and the fourth is background. At
        // exactly 25 the first is full and the second not begun.
        if (value_ >= seg_end_val) {
            set_colour(color_active);
            painter.drawLine(x1, line_y, x2, line_y);
        } else if (value_ > seg_start_val) {
            const double ratio = (value_ - seg_start_val) / 25.0;
            const double active_pixel_len = line_draw_width * ratio;
            set_colour(color_active);
            // Pieces of half a pixel or less are left out, here and for the rest below.
            if (active_pixel_len > 0.5)
                painter.drawLine(x1, line_y, int(segment_start_x + active_pixel_len), line_y);
            set_colour(color_bg);
            const double remaining_start = segment_start_x + active_pixel_len;
            if (line_draw_width - active_pixel_len > 0.5)
                painter.drawLine(int(remaining_start), line_y, x2, line_y);
        } else {
            set_colour(color_bg);
            painter.drawLine(x1, line_y, x2, line_y);
        }
    }

    // Marker under the line, placed on the whole width.
    const double pos_x = value_ / 100.0 * w;
    // The marker's scale ignores the gaps, so its tip can stand up to half a gap from the end of
    // the active line: at 50 on a width of 200 the tip is at 100 and the line ends at 95.
    const double line_top_edge = line_y - line_height / 2.0;
    const double tri_top_y = line_top_edge + 1;
    const double tri_bottom_y = tri_top_y + tri_size;
    const QPoint p1(static_cast<int>(pos_x), static_cast<int>(tri_top_y));
    const QPoint p2(int(pos_x - tri_size / 2.0), int(tri_bottom_y));
    const QPoint p3(int(pos_x + tri_size / 2.0), int(tri_bottom_y));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(color_active, Qt::SolidPattern));
    QPolygon triangle;
    triangle << p1 << p2 << p3;
    painter.drawPolygon(triangle);
}
