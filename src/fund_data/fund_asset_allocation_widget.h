#pragma once

#include "fund_data/market_stats_page.h"

// The page "基金资产配置": per report period, the funds covered, the shares of net assets in
// equities, bonds and cash, and the fund market's net assets, as one list from the service.
class FundAssetAllocationWidget : public fund_data::MarketStatsPage
{
    Q_OBJECT

public:
    explicit FundAssetAllocationWidget(PageHost *host, QWidget *parent = nullptr);

    // Empties the table and asks for the list again; an older request still on its way is aborted.
    void refresh();

    QTreeWidget *stock_table() const { return table(); }

private:
    void on_action_refresh();
    void request_query_fund_report_asset_allocation_cninfo();
    void handle_query_fund_report_asset_allocation_cninfo_response(const fund_data::StatsReply &reply,
                                                                   int generation);
    void set_table_data(const QList<services::Record> &rows);
};
