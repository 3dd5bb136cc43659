#pragma once

#include "holding_year_page.h"

class FundStockHold;

// The tab "基金持仓": the ten largest stock holdings of one quarterly report.
class FundStockHoldWidget : public HoldingYearPage
{
    Q_OBJECT

public:
    explicit FundStockHoldWidget(const QString &fund_code, QWidget *parent = nullptr);

    // A record as the tab keeps it.
    static HoldingRow row_of(const FundStockHold &hold);

protected:
    void fetch_year(int year, RowsHandler done, services::FailureHandler failed) override;
    QString period_of(int year, const QString &quarter_entry) const override;
};
