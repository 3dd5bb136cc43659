#pragma once

#include "components/paging_controller.h"
#include "fund_data/market_stats_page.h"

// The page "基金重仓股": the stocks most widely held by funds at one quarter-end report date, loaded
// page by page as the table is scrolled near its end.
class FundHeavilyHeldStockWidget : public fund_data::MarketStatsPage
{
    Q_OBJECT

public:
    explicit FundHeavilyHeldStockWidget(PageHost *host, QWidget *parent = nullptr);

    // Restarts the list for the chosen date: empties the table and asks for page 1; the requests of
    // earlier loads still on their way are aborted.
    void refresh();

    QTreeWidget *stock_table() const { return table(); }
    QComboBox *combo_report_date() const { return report_date_combo(); }
    const PagingController &paging() const { return paging_; }

    // The quarter-end report dates from `start_year` up to today, oldest first.
    static QStringList generate_quarter_end_dates(int start_year);

    // Rows per page assumed for the numbering when a reply does not give its page size.
    static constexpr int default_page_size = 100;

private:
    void on_combo_report_date_current_text_changed(const QString &text);
    void on_action_refresh();
    void on_table_vscroll_bar_value_changed(int value);
    void restart(const QString &report_date);
    void request_query_fund_report_stock_cninfo(const QString &report_date,
                                                const PagingController::Request &request);
    void handle_query_fund_report_stock_cninfo_response(const fund_data::StatsReply &reply,
                                                        const PagingController::Request &request);
    void set_table_data(const QList<services::Record> &stock_list, int first_number);

    PagingController paging_{20};
};
