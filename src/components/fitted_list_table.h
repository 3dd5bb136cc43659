#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include <array>
#include <memory>

// A flat list table (rows at the top level only) whose columns fit the widest text of all its
// rows, not only of the rows in view, at the cost of a few measured cells per column.
//
// Each cell's width is estimated from its text (the sum of its font's character advances, that
// font being the cell's own when it has one, plus the icon when it has one); each column keeps
// the few rows with the widest estimates, and the item delegate measures only those. The
// estimates are kept from fill to fill: rows added since the last fit are estimated once, so a
// page appended to a long list costs as little as the page. Removing one of a column's widest
// rows, changing a shown cell or a new table font makes the columns concerned estimate every row
// again at their next fit.
//
// Rows can also be estimated while they are made, before they are added: whoever fills a cell tells
// its text (RowWidths), and the rows added with add_measured_rows() are not read again by the fit.
//
// resizeColumnToContents() asks sizeHintForColumn(), so it fits the widest row of the whole list.
// It has no meta-object of its own: style sheets and casts see a QTreeWidget.
class FittedListTable : public QTreeWidget
{
    class Estimator;
    // How many rows with the widest estimates the delegate measures per column. An estimate misses
    // only kerning and shaping, a fraction of a pixel per character, so the widest row is among them.
    static constexpr int MEASURED_ROWS = 4;

    struct Candidate
    {
        qreal estimate = 0;
        QTreeWidgetItem *item = nullptr;
    };
    struct Column
    {
        std::array<Candidate, MEASURED_ROWS> widest{};
        int count = 0;
        bool stale = true; // every row must be estimated again
    };

public:
    // The estimated widths of the cells of new rows, in the font of the table that asked for them
    // (row_widths()), taken as the rows are made: the one who fills a cell tells its text (text()),
    // and a cell nobody told of is read from its row (read()).
    class RowWidths
    {
    public:
        RowWidths(RowWidths &&) noexcept;
        ~RowWidths();

        // The cell `column` of `item` shows `text` in `font` (nullptr: the table's), after an icon
        // where `icon` is true.
        void text(QTreeWidgetItem *item, int column, const QString &text, const QFont *font = nullptr,
                  bool icon = false);
        // Estimates the cell from what the row holds, unless it was told of last.
        void read(QTreeWidgetItem *item, int column);

    private:
        friend class FittedListTable;
        RowWidths(const QFont &table_font, int icon_width, int columns);
        // Moves on to a cell; whether the table has its column.
        bool next_cell(const QTreeWidgetItem *item, int column);

        std::unique_ptr<Estimator> estimator_;
        QFont table_font_;
        QList<Column> columns_;
        qsizetype rows_ = 0; // rows estimated
        const QTreeWidgetItem *last_item_ = nullptr;
        int last_column_ = -1;
    };

    explicit FittedListTable(QWidget *parent = nullptr);
    // The rows go with the base class, after this class: it stops listening to them first.
    ~FittedListTable() override;

    // The widest delegate size hint of the column over the shown rows; -1 when no row is shown.
    int sizeHintForColumn(int column) const override;

    // Estimates for the rows about to be made, in the table's font of now.
    RowWidths row_widths() const;
    // Runs `add`, which adds the rows `widths` estimated (every one of them, and no other row), and
    // keeps their estimates: the fit reads none of these rows again.
    template <class Add> void add_measured_rows(RowWidths &widths, Add add)
    {
        adding_measured_ = true;
        add();
        adding_measured_ = false;
        take_widths(widths);
    }

private:
    void watch_model();
    // Every column estimates every row again at its next fit.
    void forget_all();
    void forget_columns(int first, int last);
    void rows_inserted(const QModelIndex &parent, int first, int last);
    void rows_about_to_be_removed(const QModelIndex &parent, int first, int last);
    // Brings the candidates of every column up to date with the rows added since the last fit.
    void take_added_rows(Estimator &estimator) const;
    // Keeps the estimates of the rows just added, or forgets every estimate where they were made in
    // another font.
    void take_widths(RowWidths &widths);
    // The table's font and icon size as the delegate draws the rows.
    QStyleOptionViewItem view_option() const;
    // Makes every estimate again when the columns or the table's font are not those estimated for.
    void fit_font(const QFont &font) const;
    void estimate_all(int column, Estimator &estimator) const;
    static void consider(Column &column, QTreeWidgetItem *item, qreal estimate);

    mutable QList<Column> columns_;
    // Rows added since the last fit, not yet estimated.
    mutable QList<QTreeWidgetItem *> added_;
    mutable QFont estimate_font_;
    bool adding_measured_ = false;
};
