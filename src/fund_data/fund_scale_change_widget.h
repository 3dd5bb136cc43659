#pragma once

#include "fund_data/market_stats_page.h"

// The page "规模变动": per report date, the funds that disclosed, the units subscribed and redeemed
// in the period and the total units and net assets at its end, as one list from the service.
class FundScaleChangeWidget : public fund_data::MarketStatsPage
{
    Q_OBJECT

public:
    explicit FundScaleChangeWidget(PageHost *host, QWidget *parent = nullptr);

    // Asks for the list again; an older request still on its way is aborted. The rows shown stay
    // until the reply decides: its rows replace them, an empty reply empties the table, and a
    // failure covers them with a notice that says so (a click on it loads again).
    void refresh();

    QTreeWidget *fund_table() const { return table(); }
    const QList<services::Record> &fund_list() const { return fund_list_; }

private:
    void on_action_refresh();
    void request_query_fund_scale_change_em();
    void handle_query_fund_scale_change_em_response(const fund_data::StatsReply &reply, int generation);
    void set_table_data(const QList<services::Record> &fund_list);

    QList<services::Record> fund_list_;
};
