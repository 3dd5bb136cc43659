#pragma once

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

    // Whether this row's text `a` is less than the other row's text `b` when sorting in `order`.
    static bool compare_special_column(const QString &a, const QString &b, Qt::SortOrder order);
    // The number a cell text stands for, and whether it stands for one.
    static std::pair<double, bool> parse_value(const QString &text);

    // Free slot for whatever record a page wants to keep with the row; starts empty.
    QVariant raw_data;
};
