#pragma once

#include "services/fund_map.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// One fund rectangle of the fund map.
struct FundItem
{
    QString name;
    // The fund's size in 亿元 where it has one; for a fund without a size (and the stand-in
    // below) 0.01, the weight of the smallest cell, which is never shown.
    double size = 0.01;
    QString company; // the owning row's `company`, "未知公司" when it has none
    QColor company_color;
    // Stands in for a company without funds ("无数据").
    bool placeholder = false;
    // Whether the service gave the fund a size (a positive number). A fund without one is drawn in
    // the smallest cell and the lightest shade, shows "--" for its size and its share, and counts
    // in no sum; the stand-in has none either.
    bool sized = true;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const FundItem &other) const = default;
};

// One company block of the fund map.
struct CompanyBlock
{
    QString name;
    // The larger of the stated company size and the sum of its funds' sizes; 0.01 (the weight of
    // the smallest block, never shown) when neither is known.
    double total_size = 0;
    bool sized = true; // false when neither a stated size nor a fund's size is known: titled "--"
    QColor color;
    QList<FundItem> funds; // never empty after processing
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const CompanyBlock &other) const = default;
};

// A rectangle of a layout result: corner (x, y), extent (dx, dy).
struct LayoutRect
{
    double x = 0;
    double y = 0;
    double dx = 0;
    double dy = 0;
};

// The two-level treemap of the fund map: company blocks whose areas follow the companies' scale,
// each holding its funds' rectangles. Sizes are in 亿元 (companies and funds alike).
//
// The layout is computed when the data or the size changes, never on a mere repaint; a hover
// change repaints without laying out again. The map without hover and selection is drawn once into
// a picture that is kept until the data, the layout, the size or the fonts change; a repaint blits
// it and draws only the hovered and the selected fund (and what they overlap) again. Nothing here throws:
// a fund without a size (none, 0, negative, no number) shows none and takes the smallest cell, and
// sums of sizes stay finite. Blocks
// and funds below their minimum areas are raised to them and the others shrink, so everything stays
// inside its block; where the minimum areas do not fit, the funds (or companies) share the area
// equally. Each fund gets a cell of its own and is drawn, however many funds a block holds.
class TreemapWidgetV2 : public QWidget
{
    Q_OBJECT

public:
    using Rows = QList<services::CompanyScale>;

    static const QList<QColor> COMPANY_COLORS;

    // Position of a fund item: block index and fund index within the block.
    struct ItemRef
    {
        int block = -1;
        int fund = -1;
        bool operator==(const ItemRef &other) const = default;
    };

    explicit TreemapWidgetV2(const Rows &raw_data = Rows(), QWidget *parent = nullptr);

    // The rows (a copy), and replacing them (as set_data with refresh).
    Rows raw_data() const { return _raw_data; }
    void set_raw_data(const Rows &value) { set_data(value); }

    // Data operations. Each rebuilds the blocks and emits data_updated; with `auto_refresh` it
    // lays out and repaints.
    bool set_data(const Rows &data, bool auto_refresh = true);
    bool update_data(const Rows &data) { return set_data(data, true); }
    void clear_data() { set_data(Rows(), true); }
    void show_funds(bool show_status = true, bool auto_refresh = true);
    void append_company(const services::CompanyScale &company_data, bool auto_refresh = true);
    bool remove_company(const QString &company_name, bool auto_refresh = true);
    bool modify_fund_size(const QString &company_name, const QString &fund_name, double new_size,
                          bool auto_refresh = true);

    // Blocks with their geometry (company, size, rectangle, funds with theirs).
    QList<CompanyBlock> get_current_data() const { return companies_; }
    // The selected fund (name, size, company), none when nothing is selected.
    std::optional<FundItem> get_selected_fund() const;
    void clear_selection();

    const QList<CompanyBlock> &companies() const { return companies_; }
    bool funds_shown() const { return show_funds_status; }
    std::optional<ItemRef> hovered_item() const { return hovered_item_; }
    std::optional<ItemRef> selected_item() const { return selected_item_; }
    const FundItem *item(const ItemRef &ref) const;

    // Lays out now if the data or the size changed since the last layout.
    void ensure_layout();
    // The fund under `pos` (the later one where rectangles touch), if any.
    std::optional<ItemRef> hit_test(const QPointF &pos) const;
    // The rich-text tool tip of a fund (service texts escaped).
    QString tooltip_text(const ItemRef &ref) const;
    // A block's title before it is fitted to its band: the name and its size in 亿 in brackets,
    // "--" there for a company of no known size.
    static QString title_text(const CompanyBlock &company);

    // The label written into a fund's rectangle: the name (elided at the end) and, when the
    // rectangle is tall enough, the size below it. A text that does not fit its place whole is
    // elided at the end (the name) or left out (the size, the name when not one character fits):
    // nothing is ever cut at the front or at the edges. Empty texts are not drawn.
    struct FundLabel
    {
        QString name;
        QRectF name_rect;
        QString size;
        QRectF size_rect;
    };
    FundLabel fund_label(const FundItem &fund) const;
    // How many layouts ran (for tests: a hover must not lay out again).
    int layout_count() const { return layout_count_; }
    // How many times the whole map was drawn into its kept picture (for tests: a hover must not).
    int static_paint_count() const { return static_paint_count_; }
    // The kept picture's size in device pixels: the largest the map has had (for tests).
    QSize kept_picture_size() const { return static_map_.size(); }

    // A fund size in 亿元 as shown: two decimals and "亿" from 1 on, else whole 万.
    static QString size_text(double size);
    // `value` with `decimals` decimals, an exact half to the even neighbour; in exponent form past
    // the digits a title or a label has room for.
    static QString fixed_text(double value, int decimals);
    // The near-square grid fallback: `count` cells of (x, y, w, h), each inset by `gap`.
    static QList<LayoutRect> grid_layout(int count, double x, double y, double w, double h, double gap = 4);

    int margin = 8;
    int gap = 4;
    QFont title_font;
    QFont fund_font;
    QFont small_font;

signals:
    void fund_selected(const FundItem &item);
    void fund_hovered(const FundItem &item);
    void data_updated();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void process_data();
    QColor get_company_color(int index) const;
    void calculate_layout();
    void calculate_fund_layout(CompanyBlock &company);
    // Writes a layout failure line to the standard output, once for each failure of this data.
    void log_layout_failure(const QString &line);
    void after_change(bool auto_refresh);
    // The kept picture of the map without hover and selection, drawn again when it is stale.
    const QPixmap &static_map();
    void drop_static_map() { static_map_valid_ = false; }
    // Everything that `area` (widget pixels) shows, drawn in paint order with the hover and the
    // selection; `area` empty draws the whole map.
    void draw_map(QPainter &painter, const QRect &area, bool with_states);
    // The selected and the hovered fund, over their neighbours, where they touch `area` (all of
    // the widget when empty).
    void draw_marked_funds(QPainter &painter, const QRect &area);
    // The pixels a fund's drawing may touch, border included.
    static QRect fund_paint_rect(const FundItem &fund);
    void update_fund(const std::optional<ItemRef> &ref);
    void draw_company(QPainter &painter, const CompanyBlock &company);
    void draw_fund(QPainter &painter, const FundItem &fund, bool hovered, bool selected);
    void draw_fund_label(QPainter &painter, const FundItem &fund);

    Rows _raw_data;
    QList<CompanyBlock> companies_;
    std::optional<ItemRef> hovered_item_;
    std::optional<ItemRef> selected_item_;
    bool show_funds_status = true;
    bool layout_dirty_ = true;
    int layout_count_ = 0;
    QSet<QString> reported_failures_;

    QPixmap static_map_;
    bool static_map_valid_ = false;
    QSize static_map_size_;
    qreal static_map_ratio_ = 0;
    QFont static_map_fonts_[3];
    int static_paint_count_ = 0;
};
