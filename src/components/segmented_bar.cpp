/*
 * Paints a horizontal bar whose coloured segments share its width in proportion to their weights.
 * The setters change the stored segments and schedule a repaint; paintEvent() then takes its
 * rectangles from segment_rects(), which works them out afresh from the current size. Weights are
 * scaled by the largest before they are summed, and a sum of 0 leaves the bar empty.
 */
#include "components/segmented_bar.h"

#include <QPainter>

#include <algorithm>
#include <limits>

SegmentedBar::SegmentedBar(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(3);
    setMinimumWidth(100);
    // set_all_width_ratios() indexes this list up to SEGMENT_COUNT without checking its size, so
    // it must hold that many entries.
    segments_ = {
        {QColor(QStringLiteral("#FF5733")), 1.0},
        {QColor(QStringLiteral("#33FF57")), 1.0},
        {QColor(QStringLiteral("#3357FF")), 1.0},
        {QColor(QStringLiteral("#F333FF")), 1.0},
    };
    update_opaque();
}

void SegmentedBar::set_segment_color(int index, const QColor &color)
{
    if (index < 0 || index >= segments_.size())
        return;
    segments_[index].color = color;
    update();
}

bool SegmentedBar::set_all_width_ratios(const QList<double> &ratios, QString *error)
{
    if (ratios.size() != SEGMENT_COUNT) {
        if (error)
            *error = QStringLiteral("必须提供4个宽度比例值");
        return false;
    }
    // A weight that is not a positive number counts as 0; one past the largest double as the largest.
    for (int i = 0; i < SEGMENT_COUNT; ++i)
        segments_[i].ratio = ratios[i] > 0 ? std::min(ratios[i], std::numeric_limits<double>::max()) : 0.0;
    // Has to follow the new weights, as it reads them back through total_ratio().
    update_opaque();
    update();
    return true;
}

void SegmentedBar::update_opaque()
{
    // With all weights 0 nothing is drawn, so the parent's background shows through instead of
    // whatever the backing store held.
    setAttribute(Qt::WA_OpaquePaintEvent, total_ratio() != 0);
}

double SegmentedBar::largest_ratio() const
{
    double largest = 0;
    for (const Segment &s : segments_)
        largest = std::max(largest, s.ratio);
    return largest;
}

double SegmentedBar::total_ratio() const
{
    // The weights as shares of the largest: their sum stays finite, however large they are.
    const double largest = largest_ratio();
    double total = 0;
    for (const Segment &s : segments_)
        total += largest > 0 ? s.ratio / largest : 0.0;
    return total;
}

QList<QRectF> SegmentedBar::segment_rects() const
{
    QList<QRectF> rects;
    const int total_width = width();
    const int total_height = height();
    const double total = total_ratio();
    if (total == 0)
        return rects;
    const double largest = largest_ratio();
    double current_x = 0;
    for (int i = 0; i < segments_.size(); ++i) {
        // Weights 1, 1, 2, 0 on a width of 100: the shares 0.5, 0.5, 1, 0 add up to 2, giving 25,
        // 25, 50 and 0.
        double segment_width = (segments_[i].ratio / largest / total) * total_width;
        // The last segment takes what is left, so rounding leaves no gap at the right edge.
        if (i == segments_.size() - 1)
            segment_width = total_width - current_x;
        // A segment without width still gets an empty rectangle, because paintEvent() matches
        // rectangles to colours by index.
        if (segment_width > 0)
            rects.append(QRectF(current_x, 0, segment_width, total_height));
        else
            rects.append(QRectF());
        current_x += segment_width;
    }
    return rects;
}

void SegmentedBar::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QList<QRectF> rects = segment_rects();
    for (int i = 0; i < rects.size(); ++i) {
        if (rects[i].isNull())
            continue;
        painter.setBrush(segments_[i].color);
        painter.drawRect(rects[i]);
    }
}
