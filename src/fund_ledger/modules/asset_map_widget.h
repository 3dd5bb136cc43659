#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

#include <nlohmann/json_fwd.hpp>

class QPainter;

// One fund holding of the asset map; the geometry is set by the layout (0 until then).
struct HoldingBlock
{
    HoldingBlock(const QString &fund_code, const QString &fund_abbr, double market_value,
                 double yesterday_profit)
        : fund_code(fund_code), fund_abbr(fund_abbr), market_value(market_value),
          yesterday_profit(yesterday_profit)
    {
    }

    QString fund_code;
    QString fund_abbr;
    double market_value = 0;
    double yesterday_profit = 0;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Treemap of fund holdings: one block per holding with a positive market value, its area in
// proportion to the value, coloured by the sign of yesterday's profit.
class AssetMapWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AssetMapWidget(QWidget *parent = nullptr);

    // Replaces the blocks by the holding rows (`fund_code`, `fund_abbr`, `market_value`,
    // `yesterday_profit`; amounts as numbers or numeric texts). A row whose market value is not
    // positive, or whose amount is not a number, gets no block. The list is built whole first.
    void set_data(const nlohmann::ordered_json &holdings);
    void clear_data();

    QList<HoldingBlock> holdings;
    double margin = 5;
    double gap = 3;
    QFont title_font;
    QFont fund_font;
    QFont small_font;

    void calculate_layout();
    static QString format_market_value(double value);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void draw_holding_block(QPainter &painter, const HoldingBlock &holding);
    void draw_label(QPainter &painter, const HoldingBlock &block, const QRectF &rect);
};
