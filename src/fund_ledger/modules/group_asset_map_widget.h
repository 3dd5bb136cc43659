#pragma once

#include "block_map_widget.h"

#include <QFont>
#include <QList>
#include <QString>

class QPainter;

// One holding group of the group map.
struct GroupBlock : MapBlock
{
    GroupBlock(const QString &group_name, double market_value, double yesterday_profit)
        : MapBlock(market_value, yesterday_profit), group_name(group_name)
    {
    }

    QString group_name;
};

// A holding group's figures as the group map takes them. `market_value_unreadable`: none of the
// group's market values can be read (the group is held: only its size is unknown).
struct GroupValue
{
    QString group_name;
    double market_value = 0;
    double yesterday_profit = 0;
    bool market_value_unreadable = false;
};

// Treemap of holding groups, the twin of AssetMapWidget: one block per group with a positive
// market value, its profit of yesterday written in the block when there is room.
class GroupAssetMapWidget : public BlockMapWidget
{
    Q_OBJECT

public:
    explicit GroupAssetMapWidget(QWidget *parent = nullptr);

    // Replaces the blocks by the groups; a group whose market value is not positive, cannot be
    // read, or whose figures are not finite, gets no block.
    void set_data(const QList<GroupValue> &groups);
    void clear_data();
    // "暂无分组数据" without groups; over groups none of whose market values can be read,
    // "N个分组的市值无法读取", as the fund map says of its holdings.
    QString notice() const override;

    QList<GroupBlock> groups;
    QFont value_font;
    // Groups of the last data whose market value cannot be read (they have no block).
    qsizetype unreadable_groups = 0;

    static QString format_profit(double value);

protected:
    qsizetype block_count() const override;
    MapBlock &block_at(qsizetype index) override;
    void draw_block_at(QPainter &painter, qsizetype index) override;

private:
    void draw_group_block(QPainter &painter, const GroupBlock &group);
    void draw_label(QPainter &painter, const GroupBlock &block, const QRectF &rect);
};
