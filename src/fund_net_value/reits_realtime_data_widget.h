#pragma once

#include "components/basic_widget.h"
#include "components/fund_list_cells.h"
#include "services/fund_lists.h"

#include <QList>

class PageHost;
class QTreeWidget;
class QTreeWidgetItem;

// The page "REITs实时行情": the current quotes of the listed REITs funds, the whole list in one table
// (no paging, no sorting, no context menu), reloaded by "刷新". Every quote is shown, one without a
// code with an empty code cell.
class ReitsRealtimeDataWidget : public BasicWidget
{
    Q_OBJECT

public:
    // The table's columns.
    static const fund_list::Columns COLUMNS;

    explicit ReitsRealtimeDataWidget(PageHost *host, QWidget *parent = nullptr);

    // Empties the table and asks for the quotes again. While a request is in flight a further call
    // does nothing, so one reply fills the table once.
    void refresh();

    QTreeWidget *table() const { return fund_table; }
    // The quotes of the last reply that carried any (none before).
    const QList<services::ListRecord> &rows() const { return fund_list; }
    bool is_loading() const { return loading_; }

    // The text of a quote figure: its display text, "--" when empty (absent, null, "", zero) or of the
    // wrong kind (an object, a list, true/false).
    static QString figure_text(const services::ListRecord &row, const char *key);
    // The turnover in 万 with two decimals, "--" when empty or not a number.
    static QString turnover_text(const services::ListRecord &row);

private:
    void _init_ui();
    void _load_style();
    QTreeWidget *_build_fund_list_table();
    void _on_item_pressed() {}
    void _set_bold_num(QTreeWidgetItem *item, int column, const QString &text);
    void _set_table_data(const QList<services::ListRecord> &fund_list);
    void _request_query_reits_realtime_em();
    void _update_progress(qint64 received, qint64 total);
    void _handle_query_reits_realtime_em_response(const services::ReitsQuotes &quotes);

    PageHost *host_;
    QTreeWidget *fund_table = nullptr;
    QList<services::ListRecord> fund_list;
    bool loading_ = false;
};
