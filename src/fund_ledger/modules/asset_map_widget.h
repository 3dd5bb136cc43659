#pragma once

#include "block_map_widget.h"

#include "services/ledger.h"

#include <QFont>
#include <QList>
#include <QString>

class QPainter;

// One fund holding of the asset map.
struct HoldingBlock : MapBlock
{
    HoldingBlock(const QString &fund_code, const QString &fund_abbr, double market_value,
                 double yesterday_profit)
        : MapBlock(market_value, yesterday_profit), fund_code(fund_code), fund_abbr(fund_abbr)
    {
    }

    QString fund_code;
    QString fund_abbr;
};

// Treemap of fund holdings: one block per holding with a positive market value, its area in
// proportion to the value, coloured by the sign of yesterday's profit.
class AssetMapWidget : public BlockMapWidget
{
    Q_OBJECT

public:
    explicit AssetMapWidget(QWidget *parent = nullptr);

    // Replaces the blocks by the holdings (code, short name, market value and yesterday's profit;
    // a missing amount counts as 0). A holding whose market value is not positive or cannot be
    // read gets no block; a profit that cannot be read tints its block as none. The list is built
    // whole first.
    void set_data(const QList<services::LedgerHolding> &holdings);
    void clear_data();
    // "暂无持仓数据" without holdings; over holdings none of whose market values can be read,
    // "N条持仓的市值无法读取" (they are held: only their size is unknown).
    QString notice() const override;

    QList<HoldingBlock> holdings;
    QFont fund_font;
    // Holdings of the last data whose market value cannot be read (they have no block).
    qsizetype unreadable_holdings = 0;

protected:
    qsizetype block_count() const override;
    MapBlock &block_at(qsizetype index) override;
    void draw_block_at(QPainter &painter, qsizetype index) override;

private:
    void draw_holding_block(QPainter &painter, const HoldingBlock &holding);
    void draw_label(QPainter &painter, const HoldingBlock &block, const QRectF &rect);
};
