/*
 * Turns a list of column descriptions into the headers, widths and cells of a tree table.
 * set_columns prepares the table once, and fill_columns then writes a record into a row, reading
 * each described field through its format function. The small format functions differ mainly in
 * what they show for an absent value or one of the wrong kind.
 */
#include "fund_data/list_columns.h"

#include "fund_data/directory_list.h"
#include "fund_data/fund_list_rows.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace fund_data {

void set_columns(QTreeWidget *table, const ListColumns &columns)
{
    QStringList headers;
    for (const ListColumn &column : columns)
        headers.append(column.header);
    table->setColumnCount(int(headers.size()));
    table->setHeaderLabels(headers);
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).width > 0)
            table->setColumnWidth(i, columns.at(i).width);
    }
}

void fill_columns(QTreeWidgetItem *item, const ListColumns &columns, const services::Record &record,
                  int first, int last)
{
    static const QBrush blue(QColor(QStringLiteral("blue")));
    // A negative `last` means up to the end: with 7 columns it becomes 6. The range is inclusive,
    // so an empty column list gives -1 and the loop does not run.
    if (last < 0)
        last = int(columns.size()) - 1;
    for (int c = first; c <= last; ++c) {
        const ListColumn &column = columns.at(c);
        // Columns without a field, such as the follow mark and row number, keep whatever the page
        // put there.
        if (!column.field)
            continue;
        const services::Value &value = record.value(column.field);
        item->setText(c, column.format ? column.format(value) : value_text(value));
        switch (column.style) {
        case ListColumn::Style::Plain:
            break;
        case ListColumn::Style::Yellow:
            item->setForeground(c, yellow_brush());
            break;
        case ListColumn::Style::Bold:
            item->setFont(c, bold_font());
            break;
        case ListColumn::Style::Blue:
            item->setForeground(c, blue);
            break;
        }
    }
}

QString plain_format(const services::Value &value)
{
    return value_text(value, QString());
}

QString none_format(const services::Value &value)
{
    return value_text(value, QStringLiteral("None"));
}

QString text_format(const services::Value &value)
{
    return value.text_value().value_or(QString());
}

QString code_format(const services::Value &value)
{
    using Kind = services::Value::Kind;
    // Numbers are caught before plain_format, which would show them as if they were codes.
    return value.kind == Kind::Integer || value.kind == Kind::Real ? QStringLiteral("--")
                                                                   : plain_format(value);
}

QString fixed2_format(const services::Value &value)
{
    return fixed_text(value, 2);
}

QString fixed4_format(const services::Value &value)
{
    return fixed_text(value, 4);
}

ListColumns fund_columns(const QString &name_header)
{
    using Style = ListColumn::Style;
    // The order fixes the indexes: follow mark 0, row number 1, code 2, name 3. The first two name
    // no field, so fill_columns passes over them.
    return {
        {QStringLiteral("关注")},
        {QStringLiteral("序号")},
        {QStringLiteral("基金代码"), 0, "fund_code", code_format, Style::Yellow},
        {name_header, 0, "fund_abbr", plain_format, Style::Yellow},
    };
}

} // namespace fund_data
