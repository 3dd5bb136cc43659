#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <functional>

// The columns of a detail-window list as one table: each column's header, width and the text a
// record shows in it. The same table sets the headers and widths and fills the rows, so they
// cannot drift apart.
namespace record_columns {

template <class Record> struct Column
{
    QString header;
    int width = -1; // -1: the list's default width
    // The cell text of a record at `position` (counted from 0) in the list.
    std::function<QString(const Record &record, int position)> text;
};

template <class Record> using Columns = QList<Column<Record>>;

// The headers of `columns`, in order.
template <class Record> QStringList headers(const Columns<Record> &columns)
{
    QStringList texts;
    for (const Column<Record> &column : columns)
        texts << column.header;
    return texts;
}

// The cell texts of `record` at `position`, in column order.
template <class Record>
QStringList texts(const Columns<Record> &columns, const Record &record, int position = 0)
{
    QStringList cells;
    for (const Column<Record> &column : columns)
        cells << column.text(record, position);
    return cells;
}

// Sets the headers and the widths of `tree` from `columns`.
template <class Record> void set_up(QTreeWidget *tree, const Columns<Record> &columns)
{
    const QStringList labels = headers(columns);
    tree->setColumnCount(int(labels.size()));
    tree->setHeaderLabels(labels);
    for (int i = 0; i < int(columns.size()); ++i) {
        if (columns.at(i).width >= 0)
            tree->setColumnWidth(i, columns.at(i).width);
    }
}

// Writes the cells of `record` at `position` into `item`; returns `item`.
template <class Record, class Item>
Item *fill(Item *item, const Columns<Record> &columns, const Record &record, int position)
{
    for (int i = 0; i < int(columns.size()); ++i)
        item->setText(i, columns.at(i).text(record, position));
    return item;
}

} // namespace record_columns
