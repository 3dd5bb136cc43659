#pragma once

#include "holding_year_page.h"

class FundBondHold;

// The tab "债券持仓": the ten largest bond holdings of one quarterly report.
class FundBondHoldWidget : public HoldingYearPage
{
    Q_OBJECT

public:
    explicit FundBondHoldWidget(const QString &fund_code, QWidget *parent = nullptr);

    // A record as the tab keeps it.
    static HoldingRow row_of(const FundBondHold &hold);

protected:
    void fetch_year(int year, RowsHandler done, services::FailureHandler failed) override;
    QString period_of(int year, const QString &quarter_entry) const override;
};
