/*
 * Turns group figures into treemap blocks and paints them. set_data filters the rows, counts the
 * unreadable ones, lays out the remaining blocks and schedules a repaint. Drawing then reads the
 * rectangle stored in each block, so the layout has to run after every change of blocks.
 */
#include "group_asset_map_widget.h"

#include "asset_map_layout.h"

#include <QPainter>

#include <array>
#include <cmath>
#include <utility>

GroupAssetMapWidget::GroupAssetMapWidget(QWidget *parent)
    : BlockMapWidget(QStringLiteral("暂无分组数据"), parent), value_font(QStringLiteral("Microsoft YaHei"), 9)
{
}

void GroupAssetMapWidget::set_data(const QList<GroupValue> &group_rows)
{
    QList<GroupBlock> blocks;
    qsizetype unreadable = 0;
    for (const GroupValue &row : group_rows) {
        // Tested first: such a row must be counted, while its market_value may be the default 0,
        // which the next test drops uncounted.
        if (row.market_value_unreadable) {
            ++unreadable;
            continue;
        }
        // NaN <= 0 is false, so only the finite test stops a NaN size. A negative profit keeps its
        // block.
        if (!std::isfinite(row.market_value) || !std::isfinite(row.yesterday_profit) || row.market_value <= 0)
            continue;
        blocks.append(GroupBlock(row.group_name, row.market_value, row.yesterday_profit));
    }
    groups = std::move(blocks);
    unreadable_groups = unreadable;
    calculate_layout();
    update();
}

void GroupAssetMapWidget::clear_data()
{
    groups.clear();
    unreadable_groups = 0;
    update();
}

QString GroupAssetMapWidget::notice() const
{
    if (unreadable_groups > 0)
        return QStringLiteral("%1个分组的市值无法读取").arg(unreadable_groups);
    return BlockMapWidget::notice();
}

QString GroupAssetMapWidget::format_profit(double value)
{
    return asset_map::format_profit(value);
}

qsizetype GroupAssetMapWidget::block_count() const
{
    return groups.size();
}

// The reference points into groups: set_data and clear_data invalidate it.
MapBlock &GroupAssetMapWidget::block_at(qsizetype index)
{
    return groups[index];
}

void GroupAssetMapWidget::draw_block_at(QPainter &painter, qsizetype index)
{
    draw_group_block(painter, groups.at(index));
}

void GroupAssetMapWidget::draw_group_block(QPainter &painter, const GroupBlock &group)
{
    const QRectF rect(group.x, group.y, group.width, group.height);
    // The label depends on paint_block returning true for this rectangle.
    if (asset_map::paint_block(painter, rect, group.yesterday_profit))
        draw_label(painter, group, rect);
}

// Name, "¥" with the market value, and yesterday's profit in a tall block.
void GroupAssetMapWidget::draw_label(QPainter &painter, const GroupBlock &block, const QRectF &rect)
{
    write_label(painter, rect, block.group_name, value_font, block.market_value, [&] {
        return std::array<LabelLine, 2>{
            LabelLine{&value_font, QStringLiteral("¥") + format_market_value(block.market_value), 0.4, 0.35},
            LabelLine{&small_font, format_profit(block.yesterday_profit), 0.75, 0.25}};
    });
}
