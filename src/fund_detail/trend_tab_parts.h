#pragma once

#include "detail_window_parts.h"

#include "services/failure.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QButtonGroup;
class QChartView;
class QHBoxLayout;
class QNetworkReply;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class ViewLoad;

// Pieces the two net-value trend tabs share: the eight range buttons with their duration keys,
// the look of the buttons and the table, and the table fill; and how the detail window's tabs whose
// calls have texts of their own ("查询基金拆分失败.") tell a failed load with its reason.
namespace trend_tab {

// `failure`, a failed load of `reply`, with the reason of its failed transfer or refusing status as
// its detail ("服务器内部错误（HTTP 500）", "连接在完整应答前中断", "请求超时"); no detail where its
// text says it already or has none to add (a body or envelope that refused). A failure without a text
// keeps its detail. `reply` may be null (gone): the status the failure kept gives the reason then.
// `own_text`, where given, is the tab's text of a read that did not come whole (cut, timed out, not
// sent), for calls that name no such failure themselves (their failure says what of the body could not
// be read, or "未知错误").
services::Failure with_reason(const services::Failure &failure, QNetworkReply *reply,
                              const QString &own_text = {});

// Tells `failure` (as with_reason() gives it) of `load`, as detail_window::load_failed() does: its box
// keeps the failure's own text; in place and on the status line it says "<text>: <reason>".
void tell_failure(ViewLoad *load, const services::Failure &failure, bool had_figures,
                  const detail_window::TabBox &box = detail_window::TabBox::none());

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
