/*
 * Runs the layout and painting of a map whose blocks live in a subclass and are reached by index.
 * calculate_layout collects the market values, gets rectangles from asset_map and writes them back
 * into the blocks. paintEvent repeats this before drawing, so the geometry fits the current size
 * and list even if nobody asked for a layout. Subclasses draw in draw_block_at and can leave the
 * text to write_label, which arranges it by the height available.
 */
#include "block_map_widget.h"

#include "asset_map_layout.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

BlockMapWidget::BlockMapWidget(const QString &empty_notice, QWidget *parent)
    : QWidget(parent), title_font(QStringLiteral("Microsoft YaHei"), 10, QFont::Bold),
      small_font(QStringLiteral("Microsoft YaHei"), 8), empty_notice_(empty_notice)
{
    // Room for a few blocks with their names and figures: small enough for a ledger page beside the
    // log dock on a laptop screen, where a taller minimum would push the map out of view.
    setMinimumSize(320, 200);
    setStyleSheet(QStringLiteral("background-color: #031C20;"));
}

void BlockMapWidget::calculate_layout()
{
    const qsizetype count = block_count();
    std::vector<double> values;
    values.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        values.push_back(block_at(i).market_value);
    const std::vector<QRectF> rects = asset_map::block_rects(values, size());
    // block_rects returns an empty list when nothing can be laid out, for example in a widget no
    // larger than its margins. The blocks then keep the geometry they had.
    if (rects.size() != values.size())
        return;
    for (qsizetype i = 0; i < count; ++i) {
        // A null rectangle sets the block's width and height to 0, which paint_block refuses to
        // draw.
        const QRectF &r = rects[size_t(i)];
        MapBlock &block = block_at(i);
        block.x = r.x();
        block.y = r.y();
        block.width = r.width();
        block.height = r.height();
    }
}

QString BlockMapWidget::format_market_value(double value)
{
    return asset_map::format_market_value(value);
}

QString BlockMapWidget::notice() const
{
    return empty_notice_;
}

void BlockMapWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    calculate_layout();
    update();
}

void BlockMapWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool empty = block_count() == 0;
    asset_map::paint_background(painter, rect(), empty ? notice() : QString(), empty);
    if (empty)
        return;
    calculate_layout();
    for (qsizetype i = 0; i < block_count(); ++i)
        draw_block_at(painter, i);
}

void BlockMapWidget::write_label(QPainter &painter, const QRectF &rect, const QString &name,
                                 const QFont &value_font, double market_value,
                                 const std::function<std::array<LabelLine, 2>()> &tall_lines)
{
    if (rect.width() < 40 || rect.height() < 30)
        return;
    painter.setPen(Qt::white);
    const double cx = rect.x() + 3;
    const double cy = rect.y() + 3;
    const double cw = rect.width() - 6;
    const double ch = rect.height() - 6;
    // Set anew for each block, since the label before it may have left another font on the
    // painter.
    painter.setFont(title_font);
    const QString elided = QFontMetrics(title_font).elidedText(name, Qt::ElideRight, int(cw));
    // The limits apply to the height after 6 px are taken off: a block 56 px high gets the tall
    // label, one of 36 to below 56 the name and value, and one of 30 to below 36 the name alone.
    if (ch >= 50) {
        painter.drawText(QRectF(cx, cy, cw, 0.4 * ch), Qt::AlignCenter | Qt::TextWordWrap, elided);
        for (const LabelLine &line : tall_lines()) {
            painter.setFont(*line.font);
            // Tops and heights are shares of the label: at 100 px, a line with top 0.4 and height
            // 0.25 runs from 40 to 65 px below the label's top.
            painter.drawText(QRectF(cx, cy + line.top * ch, cw, line.height * ch), Qt::AlignCenter,
                             line.text);
        }
    } else if (ch >= 30) {
        painter.drawText(QRectF(cx, cy, cw, 0.5 * ch), Qt::AlignCenter, elided);
        painter.setFont(value_font);
        painter.drawText(QRectF(cx, cy + 0.5 * ch, cw, 0.5 * ch), Qt::AlignCenter,
                         format_market_value(market_value));
    } else {
        painter.drawText(QRectF(cx, cy, cw, ch), Qt::AlignCenter, elided);
    }
}
