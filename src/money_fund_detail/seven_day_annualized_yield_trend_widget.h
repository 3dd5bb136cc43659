#pragma once

#include "money_fund_trend_page.h"

// The money-market window's tab "7日年化收益率走势": the stored 7-day annualised yields as a chart
// and a table (no "%"). It only reads the local database, which the earnings tab fills.
class MoneyFundSevenDayAnnualizedYieldTrendWidget : public MoneyFundTrendPage
{
    Q_OBJECT

public:
    explicit MoneyFundSevenDayAnnualizedYieldTrendWidget(const QString &fund_code, QWidget *parent = nullptr);

    void query_data();
};
