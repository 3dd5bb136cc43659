/*
 * Shows fund holdings as blocks of the shared map. set_data filters the ledger rows into a list of
 * HoldingBlock, and the base class lays them out and paints them by calling back block_count,
 * block_at and draw_block_at. The layout writes its geometry through the reference from block_at,
 * and drawing reads it from the same block. The list and the unreadable count are replaced
 * together, because the notice for an empty list depends on the count.
 */
#include "asset_map_widget.h"

#include "asset_map_layout.h"

#include <QPainter>

#include <array>
#include <optional>
#include <utility>

AssetMapWidget::AssetMapWidget(QWidget *parent)
    : BlockMapWidget(QStringLiteral("暂无持仓数据"), parent), fund_font(QStringLiteral("Microsoft YaHei"), 9)
{
}

void AssetMapWidget::set_data(const QList<services::LedgerHolding> &rows)
{
    QList<HoldingBlock> blocks;
    qsizetype unreadable = 0;
    for (const services::LedgerHolding &row : rows) {
        // Skipped before the count, so the notice does not report entries that hold no fund.
        if (row.entry != services::LedgerHolding::Entry::Holding)
            continue;
        // A block needs a market value that reads; a profit that cannot be read tints it as none.
        const std::optional<double> value = row.market_value.amount();
        if (!value)
            ++unreadable;
        if (!value || *value <= 0)
            continue;
        blocks.append(HoldingBlock(row.fund_code, row.fund_abbr.value_or(QString()), *value,
                                   row.yesterday_profit.or_zero()));
    }
    holdings = std::move(blocks);
    unreadable_holdings = unreadable;
    // Must follow the move: the layout reads the new blocks through block_at.
    calculate_layout();
    update();
}

void AssetMapWidget::clear_data()
{
    holdings.clear();
    unreadable_holdings = 0;
    update();
}

QString AssetMapWidget::notice() const
{
    // Painting asks for the notice only when there is no block, so unreadable holdings beside
    // drawn ones are not mentioned on the map.
    if (unreadable_holdings > 0)
        return QStringLiteral("%1条持仓的市值无法读取").arg(unreadable_holdings);
    return BlockMapWidget::notice();
}

qsizetype AssetMapWidget::block_count() const
{
    return holdings.size();
}

MapBlock &AssetMapWidget::block_at(qsizetype index)
{
    return holdings[index];
}

void AssetMapWidget::draw_block_at(QPainter &painter, qsizetype index)
{
    draw_holding_block(painter, holdings.at(index));
}

void AssetMapWidget::draw_holding_block(QPainter &painter, const HoldingBlock &holding)
{
    const QRectF rect(holding.x, holding.y, holding.width, holding.height);
    if (asset_map::paint_block(painter, rect, holding.yesterday_profit))
        draw_label(painter, holding, rect);
}

// Name, "(code)" and "¥" with the market value in a tall block.
void AssetMapWidget::draw_label(QPainter &painter, const HoldingBlock &block, const QRectF &rect)
{
    write_label(painter, rect, block.fund_abbr, fund_font, block.market_value, [&] {
        // Built only when write_label finds the label tall enough. The code line covers 0.4 to
        // 0.65 of the label's height and the value the rest, below the name's 0.4.
        return std::array<LabelLine, 2>{
            LabelLine{&small_font, QStringLiteral("(") + block.fund_code + QStringLiteral(")"), 0.4, 0.25},
            LabelLine{&fund_font, QStringLiteral("¥") + format_market_value(block.market_value), 0.65, 0.35}};
    });
}
