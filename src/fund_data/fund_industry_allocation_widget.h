#pragma once

#include "fund_data/market_stats_page.h"

// The page "基金行业配置": for one quarter-end report date, the funds' holdings per industry of the
// regulator's classification, as one list from the service.
class FundIndustryAllocationWidget : public fund_data::MarketStatsPage
{
    Q_OBJECT

public:
    explicit FundIndustryAllocationWidget(PageHost *host, QWidget *parent = nullptr);

    // Empties the table and asks for the list of the chosen date; an older request is aborted.
    void refresh();

    QTreeWidget *stock_table() const { return table(); }
    QComboBox *combo_report_date() const { return report_date_combo(); }

    // The quarter-end report dates from `start_year` up to today, oldest first.
    static QStringList generate_quarter_end_dates(int start_year);

private:
    void on_combo_report_date_current_text_changed(const QString &text);
    void on_action_refresh();
    void request_query_fund_report_industry_allocation_cninfo(const QString &report_date);
    void handle_query_fund_report_industry_allocation_cninfo_response(const fund_data::StatsReply &reply,
                                                                      int generation);
    void set_table_data(const QList<services::Record> &stock_list);
};
