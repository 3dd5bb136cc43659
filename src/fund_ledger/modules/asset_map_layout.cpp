/*
 * Turns market values into block rectangles and paints the blocks, keeping no state between calls.
 * block_rects takes the margin off the widget's size, asks the squarified layout for cells and
 * falls back to grid_rects when it gets none; on both paths a block's cell goes through inset, so
 * neighbours stand apart. A result that is not empty has one rectangle per input value, null for a
 * value without a block, so callers can match the two by index.
 */
#include "asset_map_layout.h"

#include "components/squarified_layout.h"
#include "components/trend_chart.h"

#include <QFont>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace asset_map {

namespace {

// The block inside its cell: inset by the gap, a side kept at MIN_SIDE where the cell allows.
QRectF inset(const QRectF &cell)
{
    // With GAP 3 and MIN_SIDE 20, a length of 40 gives 34 starting 3 px in. A length of 24 would
    // leave only 18, so it gives 20 starting 2 px in, and a length of 12 is used whole.
    auto side = [](double start, double length, double *out_start) {
        double inner = length - 2 * GAP;
        if (inner >= MIN_SIDE) {
            *out_start = start + GAP;
            return inner;
        }
        inner = std::min(MIN_SIDE, length);
        *out_start = start + (length - inner) / 2;
        return inner;
    };
    double x = 0;
    double y = 0;
    const double w = side(cell.x(), cell.width(), &x);
    const double h = side(cell.y(), cell.height(), &y);
    return QRectF(x, y, w, h);
}

} // namespace

std::vector<QRectF> grid_rects(int count, const QRectF &area)
{
    std::vector<QRectF> rects;
    if (count <= 0 || area.isEmpty())
        return rects;
    // For 7 blocks this gives 2 columns and 4 rows; the last row then has one free cell.
    const int cols = std::max(1, int(std::sqrt(double(count))));
    const int rows = (count + cols - 1) / cols;
    const double cell_w = area.width() / cols;
    const double cell_h = area.height() / rows;
    rects.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        rects.push_back(
            inset(QRectF(area.x() + (i % cols) * cell_w, area.y() + (i / cols) * cell_h, cell_w, cell_h)));
    return rects;
}

std::vector<QRectF> block_rects(std::span<const double> values, const QSizeF &size)
{
    std::vector<QRectF> rects;
    if (values.empty() || size.width() <= 0 || size.height() <= 0)
        return rects;
    const QRectF area(MARGIN, MARGIN, size.width() - 2 * MARGIN, size.height() - 2 * MARGIN);
    if (area.width() <= 0 || area.height() <= 0)
        return rects;
    // Also the number of grid cells the fallback asks for, so its test must stay the same as the
    // one in the last loop, or grid[next++] could run past the end.
    int positive = 0;
    for (double v : values)
        positive += std::isfinite(v) && v > 0;
    if (positive == 0)
        return rects;
    if (auto cells = treemap::squarified_layout(values, area, MIN_AREA)) {
        rects.reserve(cells->size());
        for (const QRectF &cell : *cells)
            rects.push_back(cell.isNull() ? QRectF() : inset(cell));
        return rects;
    }
    // The layout gave nothing: the blocks that have a value go on a grid, in order.
    const std::vector<QRectF> grid = grid_rects(positive, area);
    rects.reserve(values.size());
    size_t next = 0;
    for (double v : values)
        rects.push_back(std::isfinite(v) && v > 0 ? grid[next++] : QRectF());
    return rects;
}

QString format_market_value(double value)
{
    // The unit is picked from the unrounded value, and a negative amount passes neither test, so
    // it is written out in full without a unit.
    if (value >= 1e8)
        return trend_chart::figure_text(value / 1e8, 2) + QStringLiteral("亿");
    if (value >= 1e4)
        return trend_chart::figure_text(value / 1e4, 2) + QStringLiteral("万");
    return trend_chart::figure_text(value, 2);
}

QString format_profit(double value)
{
    return value > 0 ? QStringLiteral("+") + trend_chart::figure_text(value, 2)
                     : trend_chart::figure_text(value, 2);
}

QColor block_colour(double yesterday_profit)
{
    // NaN fails both comparisons and turns out grey, like zero.
    if (yesterday_profit > 0)
        return QColor(255, 100, 100);
    if (yesterday_profit < 0)
        return QColor(100, 200, 100);
    return QColor(128, 128, 128);
}

void paint_background(QPainter &painter, const QRect &rect, const QString &empty_notice, bool empty)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect, QColor(QStringLiteral("#031C20")));
    if (!empty)
        return;
    painter.setPen(QColor(QStringLiteral("#888888")));
    painter.setFont(QFont(QStringLiteral("Microsoft YaHei"), 14));
    painter.drawText(rect, Qt::AlignCenter, empty_notice);
}

bool paint_block(QPainter &painter, const QRectF &rect, double yesterday_profit)
{
    // The null rectangle of a value without a block ends here too; the false tells the caller to
    // leave out the label.
    if (rect.width() <= 5 || rect.height() <= 5)
        return false;
    painter.fillRect(rect, block_colour(yesterday_profit));
    painter.setPen(QPen(QColor(QStringLiteral("#FFFFFF")), 1, Qt::SolidLine));
    // drawRect fills with the painter's current brush, which would cover the block's colour.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
    return true;
}

} // namespace asset_map
