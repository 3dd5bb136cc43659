#include "asset_map_widget.h"

#include "asset_map_layout.h"

#include "common/json_read.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <nlohmann/json.hpp>

AssetMapWidget::AssetMapWidget(QWidget *parent)
    : QWidget(parent), title_font(QStringLiteral("Microsoft YaHei"), 10, QFont::Bold),
      fund_font(QStringLiteral("Microsoft YaHei"), 9), small_font(QStringLiteral("Microsoft YaHei"), 8)
{
    setMinimumSize(400, 300);
    setStyleSheet(QStringLiteral("background-color: #031C20;"));
}

void AssetMapWidget::set_data(const nlohmann::ordered_json &holdings_rows)
{
    QList<HoldingBlock> blocks;
    if (holdings_rows.is_array()) {
        for (const auto &row : holdings_rows) {
            if (!row.is_object())
                continue;
            const auto value = asset_map::amount(row, "market_value");
            const auto profit = asset_map::amount(row, "yesterday_profit");
            if (!value || !profit || *value <= 0)
                continue;
            blocks.append(HoldingBlock(json_read::text(row, "fund_code").value_or(QString()),
                                       json_read::text(row, "fund_abbr").value_or(QString()), *value,
                                       *profit));
        }
    }
    holdings = std::move(blocks);
    calculate_layout();
    update();
}

void AssetMapWidget::clear_data()
{
    holdings.clear();
    update();
}

void AssetMapWidget::calculate_layout()
{
    std::vector<double> values;
    values.reserve(size_t(holdings.size()));
    for (const HoldingBlock &b : holdings)
        values.push_back(b.market_value);
    const std::vector<QRectF> rects = asset_map::block_rects(values, size());
    if (rects.size() != values.size())
        return;
    for (qsizetype i = 0; i < holdings.size(); ++i) {
        const QRectF &r = rects[size_t(i)];
        holdings[i].x = r.x();
        holdings[i].y = r.y();
        holdings[i].width = r.width();
        holdings[i].height = r.height();
    }
}

QString AssetMapWidget::format_market_value(double value)
{
    return asset_map::format_market_value(value);
}

void AssetMapWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    calculate_layout();
    update();
}

void AssetMapWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    asset_map::paint_background(painter, rect(), QStringLiteral("暂无持仓数据"), holdings.isEmpty());
    if (holdings.isEmpty())
        return;
    calculate_layout();
    for (const HoldingBlock &holding : std::as_const(holdings))
        draw_holding_block(painter, holding);
}

void AssetMapWidget::draw_holding_block(QPainter &painter, const HoldingBlock &holding)
{
    const QRectF rect(holding.x, holding.y, holding.width, holding.height);
    if (asset_map::paint_block(painter, rect, holding.yesterday_profit))
        draw_label(painter, holding, rect);
}

void AssetMapWidget::draw_label(QPainter &painter, const HoldingBlock &block, const QRectF &rect)
{
    if (rect.width() < 40 || rect.height() < 30)
        return;
    painter.setPen(Qt::white);
    const double cx = rect.x() + 3;
    const double cy = rect.y() + 3;
    const double cw = rect.width() - 6;
    const double ch = rect.height() - 6;
    painter.setFont(title_font);
    const QString name = QFontMetrics(title_font).elidedText(block.fund_abbr, Qt::ElideRight, int(cw));
    if (ch >= 50) {
        painter.drawText(QRectF(cx, cy, cw, 0.4 * ch), Qt::AlignCenter | Qt::TextWordWrap, name);
        painter.setFont(small_font);
        painter.drawText(QRectF(cx, cy + 0.4 * ch, cw, 0.25 * ch), Qt::AlignCenter,
                         QStringLiteral("(") + block.fund_code + QStringLiteral(")"));
        painter.setFont(fund_font);
        painter.drawText(QRectF(cx, cy + 0.65 * ch, cw, 0.35 * ch), Qt::AlignCenter,
                         QStringLiteral("¥") + format_market_value(block.market_value));
    } else if (ch >= 30) {
        painter.drawText(QRectF(cx, cy, cw, 0.5 * ch), Qt::AlignCenter, name);
        painter.setFont(fund_font);
        painter.drawText(QRectF(cx, cy + 0.5 * ch, cw, 0.5 * ch), Qt::AlignCenter,
                         format_market_value(block.market_value));
    } else {
        painter.drawText(QRectF(cx, cy, cw, ch), Qt::AlignCenter, name);
    }
}
