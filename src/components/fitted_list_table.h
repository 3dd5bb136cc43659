#pragma once

#include <QFont>
#include <QList>
#include <QTreeWidget>

#include <array>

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
// resizeColumnToContents() asks sizeHintForColumn(), so it fits the widest row of the whole list.
// It has no meta-object of its own: style sheets and casts see a QTreeWidget.
class FittedListTable : public QTreeWidget
{
public:
    explicit FittedListTable(QWidget *parent = nullptr);
    // The rows go with the base class, after this class: it stops listening to them first.
    ~FittedListTable() override;

    // The widest delegate size hint of the column over the shown rows; -1 when no row is shown.
    int sizeHintForColumn(int column) const override;

private:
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
    class Estimator;

    void watch_model();
    // Every column estimates every row again at its next fit.
    void forget_all();
    void forget_columns(int first, int last);
    void rows_inserted(const QModelIndex &parent, int first, int last);
    void rows_about_to_be_removed(const QModelIndex &parent, int first, int last);
    // Brings the candidates of every column up to date with the rows added since the last fit.
    void take_added_rows(Estimator &estimator) const;
    void estimate_all(int column, Estimator &estimator) const;
    static void consider(Column &column, QTreeWidgetItem *item, qreal estimate);

    mutable QList<Column> columns_;
    // Rows added since the last fit, not yet estimated.
    mutable QList<QTreeWidgetItem *> added_;
    mutable QFont estimate_font_;
};
