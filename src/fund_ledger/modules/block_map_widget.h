#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QPainter;

// What every block of an asset map has: its figures, and its geometry as the layout sets it
// (0 until then).
struct MapBlock
{
    MapBlock(double market_value, double yesterday_profit)
        : market_value(market_value), yesterday_profit(yesterday_profit)
    {
    }

    double market_value = 0;
    double yesterday_profit = 0;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// The widget both asset maps (holdings and groups) are: a dark treemap of blocks whose areas follow
// their market values, laid out again on every resize and before every paint, with a grey notice
// when it has no block. The maps keep their own block lists and say how a block is drawn.
class BlockMapWidget : public QWidget
{
    Q_OBJECT

public:
    // Recomputes the geometry of every block for the widget's current size.
    void calculate_layout();
    static QString format_market_value(double value);
    // The grey notice the map shows while it has no block.
    virtual QString notice() const;

    double margin = 5;
    double gap = 3;
    QFont title_font;
    QFont small_font;

protected:
    // `empty_notice`: the text shown when there is no block.
    explicit BlockMapWidget(const QString &empty_notice, QWidget *parent = nullptr);

    virtual qsizetype block_count() const = 0;
    virtual MapBlock &block_at(qsizetype index) = 0;
    // Draws block `index` with its label.
    virtual void draw_block_at(QPainter &painter, qsizetype index) = 0;

    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    // A line of a tall block's label under the name: its font, its text, and its top and height
    // as shares of the label's height.
    struct LabelLine
    {
        const QFont *font;
        QString text;
        double top;
        double height;
    };
    // Writes a block's label in white, 3 px inside `rect`; nothing in a block below 40 x 30 px.
    // The name (elided to the width, in title_font) takes the upper 0.4 of a label of 50 px and
    // more, with `tall_lines()` under it; a label of 30 px and more gets the name in its upper half
    // and the market value in `value_font` in the lower; a lower one the name alone.
    void write_label(QPainter &painter, const QRectF &rect, const QString &name, const QFont &value_font,
                     double market_value, const std::function<std::array<LabelLine, 2>()> &tall_lines);

private:
    QString empty_notice_;
};
