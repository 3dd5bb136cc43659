#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QButtonGroup;
class QChartView;
class QHBoxLayout;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// Pieces the two net-value trend tabs share: the eight range buttons with their duration keys,
// the look of the buttons and the table, and the table fill.
namespace trend_tab {

// Button texts in order ("成立来", "1月", ... "5年") and the duration keys at the same positions.
const QStringList &range_texts();
const QStringList &range_keys();
// The duration key of a button text; "this_year" for a text not in the list.
QString range_key(const QString &text);

// Creates the eight checkable range buttons (first checked), adds them to `row` and to a new
// exclusive group on `owner` with their position as id.
QButtonGroup *add_range_buttons(QWidget *owner, QHBoxLayout *row);

// The style sheet of the net-value tab's table and the money-market tabs' tables. The cumulative
// tab's table has none of its own: it keeps the default look.
QString table_style();

// An empty chart titled `title` (series animations, no legend) in an antialiased view on `owner`.
QChartView *make_chart_view(const QString &title, QWidget *owner);

// Lays out `owner`: `top_row` above the chart and the table side by side with the given stretches.
// Returns the widget that holds the chart and the table (the figures a load's sign covers, the row of
// buttons above staying usable).
QWidget *lay_out(QWidget *owner, QHBoxLayout *top_row, QWidget *chart_view, int chart_stretch, QWidget *table,
                 int table_stretch);

// One table row: the date text and the cells after it.
struct TableRow
{
    QString date;
    QStringList cells;
};

// Replaces the table's rows by `rows` in descending order of their date text (equal dates keep
// their order), sets the header labels and resizes the columns; updates are off while filling.
void fill_table(QTreeWidget *table, QList<TableRow> rows, const QStringList &titles);

// A "yyyy-MM-dd" text as a date; nothing for another text.
std::optional<QDate> read_date(const QString &text);

// The date QDate::fromString(text, "yyyy-MM-dd") gives, read directly when the text is ten ASCII
// characters "dddd-dd-dd" naming a real day (the stored form); any other text goes to Qt's parser.
QDate parse_day(QStringView text);

} // namespace trend_tab
