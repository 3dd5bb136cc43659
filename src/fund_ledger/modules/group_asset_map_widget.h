#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

#include <nlohmann/json_fwd.hpp>

class QPainter;

// One holding group of the group map; the geometry is set by the layout (0 until then).
struct GroupBlock
{
    GroupBlock(const QString &group_name, double market_value, double yesterday_profit)
        : group_name(group_name), market_value(market_value), yesterday_profit(yesterday_profit)
    {
    }

    QString group_name;
    double market_value = 0;
    double yesterday_profit = 0;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Treemap of holding groups, the twin of AssetMapWidget: one block per group with a positive
// market value, its profit of yesterday written in the block when there is room.
class GroupAssetMapWidget : public QWidget
{
    Q_OBJECT

public:
    explicit GroupAssetMapWidget(QWidget *parent = nullptr);

    // Replaces the blocks by the group rows (`group_name`, `market_value`, `yesterday_profit`).
    void set_data(const nlohmann::ordered_json &groups);
    void clear_data();

    QList<GroupBlock> groups;
    double margin = 5;
    double gap = 3;
    QFont title_font;
    QFont value_font;
    QFont small_font;

    void calculate_layout();
    static QString format_market_value(double value);
    static QString format_profit(double value);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void draw_group_block(QPainter &painter, const GroupBlock &group);
    void draw_label(QPainter &painter, const GroupBlock &block, const QRectF &rect);
};
