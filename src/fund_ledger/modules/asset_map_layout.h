#pragma once

#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <span>
#include <vector>

// What the two asset maps (holdings and groups) share: the treemap geometry of the blocks inside the widget,
// the block painting and the money texts.
namespace asset_map {

inline constexpr double MARGIN = 5;
inline constexpr double GAP = 3;
inline constexpr double MIN_AREA = 1000;
inline constexpr double MIN_SIDE = 20;

// The block rectangles for `values` (market values, in order) in a widget of `size`: the squarified
// treemap inside the margin, every block at least MIN_AREA square pixels with the other blocks
// shrunk so all stay inside, then inset by the gap (a side below MIN_SIDE gets MIN_SIDE where its
// cell allows, centred in the cell). When the floors cannot all be met the layout gives every block
// an equal share of the area; should it give nothing, the blocks go on a grid.
// Values that are not positive get a null rectangle. Empty when nothing can be laid out.
std::vector<QRectF> block_rects(std::span<const double> values, const QSizeF &size);

// The grid of the fallback: cols = max(1, floor(sqrt(count))), rows to fit, row by row.
std::vector<QRectF> grid_rects(int count, const QRectF &area);

// "1.50亿", "2.50万", "9999.50": fixed two decimals after dividing by the unit.
QString format_market_value(double value);
// "+12.50", "-3.00", "0.00".
QString format_profit(double value);

// The block fill by the sign of yesterday's profit (red gain, green loss, grey none).
QColor block_colour(double yesterday_profit);

// Paints the dark background and, for an empty map, the grey notice.
void paint_background(QPainter &painter, const QRect &rect, const QString &empty_notice, bool empty);

// Fills and outlines one block; false when it is too small to draw (5 px or less either way).
bool paint_block(QPainter &painter, const QRectF &rect, double yesterday_profit);

} // namespace asset_map
