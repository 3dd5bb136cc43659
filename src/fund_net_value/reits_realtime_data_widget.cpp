/*
 * Shows the real-time quotes of REITs in one table that is loaded whole, not page by page.
 * refresh() empties the table, starts its ViewLoad sign and sends the request; the reply handler
 * ends the load and adds the rows, the failure handler reports the reason. loading_ is set for the
 * time of a request and cleared in both handlers, so a second refresh is ignored meanwhile.
 * COLUMNS joins each Chinese record key to the function that writes its cell.
 */
#include "fund_net_value/reits_realtime_data_widget.h"

#include "components/control_style.h"
#include "components/custom_tree_widget_item.h"
#include "components/fitted_list_table.h"
#include "components/fund_list_cells.h"
#include "components/list_failure.h"
#include "components/row_keep.h"
#include "components/trend_chart.h"
#include "components/view_load.h"
#include "services/number_display.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <memory>

#include <cmath>

namespace {

using fund_list::RowContext;
using services::ListRecord;
using services::ListValue;

// Absent, null, "", zero, false, or of the wrong kind (true, an object, a list): shown as "--".
bool is_empty_value(const ListValue &value)
{
    // The kind test stands before the text and number tests, so those look at cell values alone.
    // figure_text() and turnover_text() share this rule.
    return value.is_null() || !value.is_cell_value() || (value.is_text() && value.text.isEmpty()) ||
           (value.is_number() && value.number == 0.0);
}

void fill_place(QTreeWidgetItem *item, int column, const ListRecord &record, const char *,
                const RowContext &row)
{
    // The whole record is kept on the row under column 0, whatever column this function fills, so
    // code holding the item can read the record back.
    item->setData(0, Qt::UserRole, record.map());
    // The index counts from 0: the row with index 0 shows "1".
    item->setText(column, QString::number(row.index + 1));
}

void fill_figure(QTreeWidgetItem *item, int column, const ListRecord &record, const char *field,
                 const RowContext &)
{
    item->setText(column, ReitsRealtimeDataWidget::figure_text(record, field));
}

void fill_bold_figure(QTreeWidgetItem *item, int column, const ListRecord &record, const char *field,
                      const RowContext &)
{
    fund_list::set_bold(item, column, ReitsRealtimeDataWidget::figure_text(record, field));
}

// The change in price and in percent, red for a rise and green for a fall.
void fill_change(QTreeWidgetItem *item, int column, const ListRecord &record, const char *field,
                 const RowContext &)
{
    QString text = ReitsRealtimeDataWidget::figure_text(record, field);
    // One function fills both change columns, and the field name tells them apart; qstrcmp()
    // returns 0 when the texts are equal. The price change keeps its plain figure.
    if (qstrcmp(field, "涨跌幅") == 0)
        text = services::percent_text(text);
    fund_list::set_bold(item, column, text);
    // Both columns take their colour from the percentage, so they agree within a row. A missing
    // number counts as 0.0 and leaves the default colour, as does no change.
    const double change = record.value("涨跌幅").number.value_or(0.0);
    static const QColor red(QStringLiteral("#FF0000"));
    static const QColor green(QStringLiteral("#00FF00"));
    if (change > 0)
        item->setForeground(column, red);
    else if (change < 0)
        item->setForeground(column, green);
}

// The field name is unused because turnover_text() looks up its own key.
void fill_turnover(QTreeWidgetItem *item, int column, const ListRecord &record, const char *,
                   const RowContext &)
{
    item->setText(column, ReitsRealtimeDataWidget::turnover_text(record));
}

} // namespace

// No entry has a Dated mark, so the headers are built without dates. The keys must match those of
// the records exactly, and "涨跌幅" is also tested by name in fill_change().
const fund_list::Columns ReitsRealtimeDataWidget::COLUMNS{
    {"序号", 60, nullptr, fill_place},
    {"代码", 80, "代码", fund_list::fill_yellow},
    {"名称", 200, "名称", fund_list::fill_yellow},
    {"最新价", 80, "最新价", fill_bold_figure},
    {"涨跌额", 80, "涨跌额", fill_change},
    {"涨跌幅(%)", 90, "涨跌幅", fill_change},
    {"成交量", 100, "成交量", fill_figure},
    {"成交额", 120, "成交额", fill_turnover},
    {"开盘价", 80, "开盘价", fill_figure},
    {"最高价", 80, "最高价", fill_figure},
    {"最低价", 80, "最低价", fill_figure},
    {"昨收", 80, "昨收", fill_figure},
};

ReitsRealtimeDataWidget::ReitsRealtimeDataWidget(PageHost *host, QWidget *parent)
    : BasicWidget(parent), host_(host)
{
    // The order matters: _load_style() works on the table and scroll bars that _init_ui() creates.
    _init_ui();
    _load_style();
}

void ReitsRealtimeDataWidget::_init_ui()
{
    auto *top = new QHBoxLayout();
    auto *label = new QLabel(QStringLiteral("REITs实时行情"), this);
    label->setStyleSheet(QStringLiteral("font-size:16px; font-weight:bold; color:yellow;"));
    top->addWidget(label);
    top->addStretch();
    auto *refresh_button =
        new QPushButton(QIcon(QStringLiteral(":/assets/images/refresh.png")), QStringLiteral("刷新"), this);
    refresh_button->setObjectName(QStringLiteral("refresh_button"));
    connect(refresh_button, &QPushButton::clicked, this, [this]() { refresh(); });
    top->addWidget(refresh_button);
    // The table must exist before the row keeper and the load sign are attached to it below.
    fund_table = _build_fund_list_table();
    // A reload never resets the chosen fund (kept by its code, through a 刷新 that fails).
    RowKeep::install(fund_table, RowKeep::by_fund_code());
    // A failed load says so on the emptied list, with the reason; a click on it loads again.
    ViewLoad::of(fund_table, this)->set_reload([this]() { refresh(); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(fund_table);
    layout->setContentsMargins(5, 5, 5, 5);
}

void ReitsRealtimeDataWidget::_load_style()
{
    ControlStyle::apply_vscroll_style(fund_table->verticalScrollBar());
    ControlStyle::apply_hscroll_style(fund_table->horizontalScrollBar());
    ControlStyle::apply_table_style(fund_table);
}

QTreeWidget *ReitsRealtimeDataWidget::_build_fund_list_table()
{
    auto *table = new FittedListTable(this);
    connect(table, &QTreeWidget::pressed, this, [this]() { _on_item_pressed(); });
    // Column count, headers and widths all come from COLUMNS, so a new entry there needs no change
    // here.
    table->setColumnCount(static_cast<int>(COLUMNS.size()));
    table->setHeaderLabels(fund_list::headers(COLUMNS));
    const QList<int> widths = fund_list::widths(COLUMNS);
    for (int column = 0; column < widths.size(); ++column)
        table->setColumnWidth(column, widths.at(column));
    return table;
}

void ReitsRealtimeDataWidget::refresh()
{
    // Returning before clear() leaves the table and the sign of the running request as they are.
    if (loading_)
        return; // one refresh at a time
    // Rows must go here, since _set_table_data() appends; without this a second load would list
    // every quote twice.
    fund_table->clear();
    ViewLoad *load = ViewLoad::of(fund_table);
    load->set_has_figures(false);
    load->start();
    _request_query_reits_realtime_em();
}

void ReitsRealtimeDataWidget::_request_query_reits_realtime_em()
{
    emit status_bar_text_changed(QStringLiteral("开始请求REITs实时数据..."));
    // Set before the request goes out, so it is already true whenever one of the handlers clears
    // it.
    loading_ = true;
    // The failure handler is created before the reply exists, so it captures a shared slot that is
    // filled once the call returns. The QPointer in it becomes null if the reply is deleted first.
    auto sent = std::make_shared<QPointer<QNetworkReply>>();
    QNetworkReply *reply = services::fetch_reits_realtime(
        this,
        [this](const services::ReitsQuotes &quotes) { _handle_query_reits_realtime_em_response(quotes); },
        [this, sent](const services::Failure &failure) {
            loading_ = false;
            // A box only over the page on screen; in place and on the status line with its reason
            // (the status line ends with what became of the load, never with its end text).
            tell_load_failure(ViewLoad::of(fund_table), failure, sent->data());
        });
    *sent = reply;
    // The request may return no reply, and connect() needs a sender.
    if (reply)
        connect(reply, &QNetworkReply::downloadProgress, this, &ReitsRealtimeDataWidget::_update_progress);
    ViewLoad::watch(this, reply);
}

void ReitsRealtimeDataWidget::_update_progress(qint64 received, qint64 total)
{
    // Qt reports a total of -1 when the size is unknown; no percentage is sent then. 512 of 2048
    // bytes give 25, and the cast drops any fraction.
    if (total > 0)
        emit status_bar_progress_updated(QStringLiteral("查询REITs实时数据:"),
                                         static_cast<int>(100.0 * static_cast<double>(received) / total));
    // With an unknown total this does not hold, as the received count is not negative.
    if (received == total)
        emit status_bar_progress_finished();
}

void ReitsRealtimeDataWidget::_handle_query_reits_realtime_em_response(const services::ReitsQuotes &quotes)
{
    // Cleared before the early return below, or an empty reply would block later refreshes.
    loading_ = false;
    emit status_bar_text_changed(QStringLiteral("请求REITs实时数据完毕."));
    ViewLoad::of(fund_table)->done();
    // The load is already marked done, and the table stays empty as refresh() left it.
    if (quotes.received == 0)
        return;
    // A quote without a code shows an empty code cell; the page opens nothing, so it needs no code.
    fund_list = quotes.records;
    _set_table_data(quotes.records);
    // Sent after the completion text so that the count of left-out quotes is the later message.
    if (quotes.left_out > 0)
        emit status_bar_text_changed(fund_list::left_out_text(quotes.left_out));
}

QString ReitsRealtimeDataWidget::figure_text(const services::ListRecord &row, const char *key)
{
    const ListValue &value = row.value(key);
    // A figure of 0 also reads "--".
    return is_empty_value(value) ? QStringLiteral("--") : value.display();
}

QString ReitsRealtimeDataWidget::turnover_text(const services::ListRecord &row)
{
    const ListValue &value = row.value("成交额");
    // The number is tested before it is dereferenced, and infinity or NaN is refused, so the
    // division below works on a finite figure.
    if (is_empty_value(value) || !value.number || !std::isfinite(*value.number))
        return QStringLiteral("--");
    // The column is fitted to its contents: past a width the figure is written in exponent form.
    return trend_chart::figure_text(*value.number / 10000.0, 2, trend_chart::table_figure_chars) +
           QStringLiteral("万");
}

void ReitsRealtimeDataWidget::_set_bold_num(QTreeWidgetItem *item, int column, const QString &text)
{
    fund_list::set_bold(item, column, text);
}

void ReitsRealtimeDataWidget::_set_table_data(const QList<services::ListRecord> &rows)
{
    // The items are built before they join the table, and added in one call.
    const QList<QTreeWidgetItem *> items = fund_list::make_rows(COLUMNS, rows, fund_list::PageRows(0));
    // Repainting stays off until the columns fit the new rows, which avoids drawing the rows at
    // the old widths. It must be switched on again, or the table would stop repainting.
    fund_table->setUpdatesEnabled(false);
    fund_table->addTopLevelItems(items);
    fund_list::resize_columns(fund_table);
    fund_table->setUpdatesEnabled(true);
}
