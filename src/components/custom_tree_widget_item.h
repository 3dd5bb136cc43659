#pragma once

#include <QList>
#include <QTreeWidgetItem>
#include <QVariant>
#include <utility>

// Row of the list tables. When the table sorts, cells of the sort column compare as numbers
// (trailing "%" ignored); cells that are not numbers ("--", empty, words, dates) go after all
// numbers in both directions and do not order among themselves.
class CustomTreeWidgetItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem &other) const override;
    // Forgets the number a cell's text stood for when the text changes: it is parsed again the first
    // time a sort compares the cell, and kept, so that sorting does not parse on every comparison and
    // filling a table parses nothing.
    void setData(int column, int role, const QVariant &value) override;

    // Whether row `a` is less than row `b` in `column` when sorting in `order` (what operator<
    // answers for rows of a table sorted by that column). Both rows must be CustomTreeWidgetItems.
    static bool less_than(const CustomTreeWidgetItem &a, const CustomTreeWidgetItem &b, int column,
                          Qt::SortOrder order);
    // Whether this row's text `a` is less than the other row's text `b` when sorting in `order`.
    static bool compare_special_column(const QString &a, const QString &b, Qt::SortOrder order);
    // The number a cell text stands for, and whether it stands for one.
    static std::pair<double, bool> parse_value(const QString &text);

    // Free slot for whatever record a page wants to keep with the row; starts empty.
    QVariant raw_data;

private:
    struct Parsed
    {
        double value = 0.0;
        bool number = false;
        bool known = false; // false: not parsed since the text was set
    };
    std::pair<double, bool> value_at(int column) const;

    mutable QList<Parsed> parsed_;
};
