#pragma once

#include "holding_year_page.h"

class FundIndustryHold;

// The tab "行业配置": the ten industries with the largest share at one quarter end.
class FundIndustryHoldWidget : public HoldingYearPage
{
    Q_OBJECT

public:
    explicit FundIndustryHoldWidget(const QString &fund_code, QWidget *parent = nullptr);

    // A record as the tab keeps it.
    static HoldingRow row_of(const FundIndustryHold &hold);

protected:
    void fetch_year(int year, RowsHandler done, services::FailureHandler failed) override;
    QString period_of(int year, const QString &quarter_entry) const override;
};
