/*
 * Building blocks for tabs that pair a chart with a table of dated values: range buttons and their
 * keys, the layout, the table filling, date reading and the telling of failed loads. The ranges
 * hang together by index: a button's id, its text in range_texts and its key in range_keys share
 * one position. For failures, with_reason settles the wording, and tell_failure passes text,
 * status and box choice on to the load view.
 */
#include "trend_tab_parts.h"

#include "common/iso_day.h"
#include "components/list_failure.h"
#include "components/view_load.h"
#include "services/transfer_reason.h"

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QNetworkReply>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace trend_tab {

services::Failure with_reason(const services::Failure &failure, QNetworkReply *reply, const QString &own_text)
{
    using services::Stage;
    services::Failure told = failure;
    // own_text replaces the message only when the transfer broke or the failure is of the network
    // stage; otherwise the failure keeps its own text.
    if (!own_text.isEmpty() && (services::transfer_broken(reply) || failure.stage == Stage::Network)) {
        told.text = own_text;
        told.detail.clear();
    }
    // Without a text the detail stays as it came; tell_failure then uses it in place of the text.
    if (told.text.isEmpty())
        return told;
    // Drawn from the original failure, so putting own_text into the copy does not affect the
    // reason.
    const QString reason = failure_reason(failure, reply, false);
    // A reason the text already contains is dropped, so that it is not told twice.
    told.detail = reason.isEmpty() || told.text.contains(reason) ? QString() : reason;
    return told;
}

void tell_failure(ViewLoad *load, const services::Failure &failure, bool had_figures,
                  const detail_window::TabBox &box)
{
    if (!load)
        return;
    load->set_has_figures(had_figures);
    LoadTell tell;
    tell.box = box.box;
    // A failure without a text of its own (an unreadable body) has no box; a closed window none.
    tell.may_raise_box = box.boxed && !failure.text.isEmpty() && !detail_window::window_closed(load->page());
    const QString text = failure.text.isEmpty() ? failure.detail : failure.text;
    // The status joins text and detail when both are present; with just one of them, `said` and
    // `text` are the same string.
    const QString said = failure.text.isEmpty() || failure.detail.isEmpty()
                             ? text
                             : ViewLoad::failed_status(failure.text, failure.detail);
    tell_load_failure(load, text, said, tell);
}

const QStringList &range_texts()
{
    static const QStringList texts = {
        QStringLiteral("成立来"), QStringLiteral("1月"), QStringLiteral("3月"), QStringLiteral("6月"),
        QStringLiteral("今年来"), QStringLiteral("1年"), QStringLiteral("3年"), QStringLiteral("5年"),
    };
    return texts;
}

const QStringList &range_keys()
{
    // Same order as range_texts(): "3月" stands at index 2 there and "three_month_ago" at index 2
    // here. A range inserted in one list alone would shift the later pairs.
    static const QStringList keys = {
        QStringLiteral("all"),
        QStringLiteral("one_month_ago"),
        QStringLiteral("three_month_ago"),
        QStringLiteral("six_month_ago"),
        QStringLiteral("this_year"),
        QStringLiteral("one_year_ago"),
        QStringLiteral("three_year_ago"),
        QStringLiteral("five_year_ago"),
    };
    return keys;
}

QString range_key(const QString &text)
{
    const qsizetype position = range_texts().indexOf(text);
    // An unknown text falls back to "this_year", not to the first key "all".
    return position < 0 ? QStringLiteral("this_year") : range_keys().at(position);
}

QButtonGroup *add_range_buttons(QWidget *owner, QHBoxLayout *row)
{
    static const QString style =
        QStringLiteral("QPushButton{border: 1px solid #ccc;padding: 8px 16px;background: white;}"
                       "QPushButton::indicator{width: 0px;height: 0px;}"
                       "QPushButton:checked{background: #0F62FE;color: white;}");
    auto *group = new QButtonGroup(owner);
    for (int id = 0; id < range_texts().size(); ++id) {
        auto *button = new QPushButton(range_texts().at(id), owner);
        button->setCheckable(true);
        button->setFixedHeight(30);
        button->setStyleSheet(style);
        // The first range starts checked. The caller receives the group only on return, so nothing
        // it connects to the group reacts to this.
        button->setChecked(id == 0);
        row->addWidget(button);
        group->addButton(button, id);
    }
    group->setExclusive(true);
    return group;
}

QString table_style()
{
    return QStringLiteral(
        "QTreeWidget{background-color: white;border:1px solid lightgray;alternate-background-color:lightgray;"
        "outline:none;selection-background-color:transparent;}"
        "QTreeView::item{border:1px solid lightgray;border-left:transparent;border-top:transparent;}"
        "QTreeView::branch{border:1px solid lightgray;border-right:transparent;border-left:transparent;"
        "border-top:transparent;}"
        "QTreeView::item:selected:active{color:black;background:#a3e9a4;}");
}

QChartView *make_chart_view(const QString &title, QWidget *owner)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->legend()->hide();
    auto *view = new QChartView(chart, owner);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

QWidget *lay_out(QWidget *owner, QHBoxLayout *top_row, QWidget *chart_view, int chart_stretch, QWidget *table,
                 int table_stretch)
{
    // Chart and table get a widget of their own, which is returned, so the caller can treat them
    // as one area apart from `top_row`. `owner` must not have a layout yet.
    auto *figures = new QWidget(owner);
    auto *second_row = new QHBoxLayout(figures);
    second_row->setContentsMargins(0, 0, 0, 0);
    second_row->addWidget(chart_view, chart_stretch);
    second_row->addWidget(table, table_stretch);
    auto *layout = new QVBoxLayout(owner);
    layout->addLayout(top_row);
    layout->addWidget(figures);
    return figures;
}

void fill_table(QTreeWidget *table, QList<TableRow> rows, const QStringList &titles)
{
    // Newest first by comparing texts, which follows the calendar only for fixed-width dates with
    // the year in front: "2025-10-01" sorts above "2025-09-30", but "2025-9-30" would sort above
    // both. Equal dates keep their given order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TableRow &a, const TableRow &b) { return a.date > b.date; });
    QList<QTreeWidgetItem *> items;
    items.reserve(rows.size());
    for (const TableRow &row : std::as_const(rows)) {
        auto *item = new QTreeWidgetItem;
        item->setText(0, row.date);
        // Column 0 holds the date, so cell i goes to column i + 1. With three titles at most two
        // cells are written; surplus cells are dropped and absent ones stay blank.
        for (int column = 0; column < row.cells.size() && column + 1 < titles.size(); ++column)
            item->setText(column + 1, row.cells.at(column));
        items.append(item);
    }
    table->setUpdatesEnabled(false);
    table->clear();
    table->setColumnCount(int(titles.size()));
    table->setHeaderLabels(titles);
    table->addTopLevelItems(items);
    // The widest cell among the first rows decides; dates and values all have one width.
    table->header()->setResizeContentsPrecision(200);
    // Lets the view take one row's height for the whole table instead of measuring each, which
    // requires rows of equal height.
    table->setUniformRowHeights(true);
    for (int column = 0; column < titles.size(); ++column)
        table->resizeColumnToContents(column);
    table->setUpdatesEnabled(true);
}

std::optional<QDate> read_date(const QString &text)
{
    // Admits only the full form: "2025-03-31" has 10 characters, "2025-3-31" has 9, and a date
    // followed by a time has more. parse_day has no such length test.
    if (text.size() != 10)
        return std::nullopt;
    const QDate date = parse_day(text);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QDate parse_day(QStringView text)
{
    return parse_iso_day(text);
}

} // namespace trend_tab
