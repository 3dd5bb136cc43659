#pragma once

#include "services/record.h"

#include <QList>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace fund_data {

// One column of a list page: its header, its width, the record field it shows and how.
struct ListColumn
{
    enum class Style { Plain, Yellow, Bold, Blue };
    using Format = QString (*)(const services::Value &value);

    QString header;
    int width = 0;               // 0: the table fits its columns to their contents
    const char *field = nullptr; // nullptr: the page fills the column (follow mark, row number)
    Format format = nullptr;     // nullptr: value_text with "--" for an absent value
    Style style = Style::Plain;
};
using ListColumns = QList<ListColumn>;

// The headers of `columns`, and the widths of those that have one.
void set_columns(QTreeWidget *table, const ListColumns &columns);
// The cells of columns `first` to `last` (-1: the last column) that show a record field.
void fill_columns(QTreeWidgetItem *item, const ListColumns &columns, const services::Record &record,
                  int first = 0, int last = -1);

// The formats the list pages share.
// The value's text; an empty text when absent or null, "--" for a value of the wrong kind.
QString plain_format(const services::Value &value);
// The value's text; "None" when absent or null, "--" for a value of the wrong kind.
QString none_format(const services::Value &value);
// A text as received; an empty text for any other value.
QString text_format(const services::Value &value);
// The number with 2 or 4 decimals; "--" when it is no number.
QString fixed2_format(const services::Value &value);
QString fixed4_format(const services::Value &value);

// A fund code as every list shows it: plain_format, but "--" for a number, which is no fund code
// (its leading zeros are lost). Only a six-digit text is ever followed, opened or filtered on.
QString code_format(const services::Value &value);

// The four columns every fund list starts with: the follow mark, the row number, the fund code
// (code_format) and the fund's short name (plain_format), both yellow.
ListColumns fund_columns(const QString &name_header = QStringLiteral("基金简称"));

} // namespace fund_data
