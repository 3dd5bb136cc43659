#include "group_asset_map_widget.h"

#include "asset_map_layout.h"

#include "common/json_read.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <nlohmann/json.hpp>

GroupAssetMapWidget::GroupAssetMapWidget(QWidget *parent)
    : QWidget(parent), title_font(QStringLiteral("Microsoft YaHei"), 10, QFont::Bold),
      value_font(QStringLiteral("Microsoft YaHei"), 9), small_font(QStringLiteral("Microsoft YaHei"), 8)
{
    setMinimumSize(400, 300);
    setStyleSheet(QStringLiteral("background-color: #031C20;"));
}

void GroupAssetMapWidget::set_data(const nlohmann::ordered_json &group_rows)
{
    QList<GroupBlock> blocks;
    if (group_rows.is_array()) {
        for (const auto &row : group_rows) {
            if (!row.is_object())
                continue;
            const auto value = asset_map::amount(row, "market_value");
            const auto profit = asset_map::amount(row, "yesterday_profit");
            if (!value || !profit || *value <= 0)
                continue;
            blocks.append(
                GroupBlock(json_read::text(row, "group_name").value_or(QString()), *value, *profit));
        }
    }
    groups = std::move(blocks);
    calculate_layout();
    update();
}

void GroupAssetMapWidget::clear_data()
{
    groups.clear();
    update();
}

void GroupAssetMapWidget::calculate_layout()
{
    std::vector<double> values;
    values.reserve(size_t(groups.size()));
    for (const GroupBlock &b : groups)
        values.push_back(b.market_value);
    const std::vector<QRectF> rects = asset_map::block_rects(values, size());
    if (rects.size() != values.size())
        return;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QRectF &r = rects[size_t(i)];
        groups[i].x = r.x();
        groups[i].y = r.y();
        groups[i].width = r.width();
        groups[i].height = r.height();
    }
}

QString GroupAssetMapWidget::format_market_value(double value)
{
    return asset_map::format_market_value(value);
}

QString GroupAssetMapWidget::format_profit(double value)
{
    return asset_map::format_profit(value);
}

void GroupAssetMapWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    calculate_layout();
    update();
}

void GroupAssetMapWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    asset_map::paint_background(painter, rect(), QStringLiteral("暂无分组数据"), groups.isEmpty());
    if (groups.isEmpty())
        return;
    calculate_layout();
    for (const GroupBlock &group : std::as_const(groups))
        draw_group_block(painter, group);
}

void GroupAssetMapWidget::draw_group_block(QPainter &painter, const GroupBlock &group)
{
    const QRectF rect(group.x, group.y, group.width, group.height);
    if (asset_map::paint_block(painter, rect, group.yesterday_profit))
        draw_label(painter, group, rect);
}

void GroupAssetMapWidget::draw_label(QPainter &painter, const GroupBlock &block, const QRectF &rect)
{
    if (rect.width() < 40 || rect.height() < 30)
        return;
    painter.setPen(Qt::white);
    const double cx = rect.x() + 3;
    const double cy = rect.y() + 3;
    const double cw = rect.width() - 6;
    const double ch = rect.height() - 6;
    painter.setFont(title_font);
    const QString name = QFontMetrics(title_font).elidedText(block.group_name, Qt::ElideRight, int(cw));
    if (ch >= 50) {
        painter.drawText(QRectF(cx, cy, cw, 0.4 * ch), Qt::AlignCenter | Qt::TextWordWrap, name);
        painter.setFont(value_font);
        painter.drawText(QRectF(cx, cy + 0.4 * ch, cw, 0.35 * ch), Qt::AlignCenter,
                         QStringLiteral("¥") + format_market_value(block.market_value));
        painter.setFont(small_font);
        painter.drawText(QRectF(cx, cy + 0.75 * ch, cw, 0.25 * ch), Qt::AlignCenter,
                         format_profit(block.yesterday_profit));
    } else if (ch >= 30) {
        painter.drawText(QRectF(cx, cy, cw, 0.5 * ch), Qt::AlignCenter, name);
        painter.setFont(value_font);
        painter.drawText(QRectF(cx, cy + 0.5 * ch, cw, 0.5 * ch), Qt::AlignCenter,
                         format_market_value(block.market_value));
    } else {
        painter.drawText(QRectF(cx, cy, cw, ch), Qt::AlignCenter, name);
    }
}
