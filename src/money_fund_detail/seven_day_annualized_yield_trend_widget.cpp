/*
 * Fixes the shared trend page to the 7-day yield series and loads the stored days on construction.
 */
#include "seven_day_annualized_yield_trend_widget.h"

MoneyFundSevenDayAnnualizedYieldTrendWidget::MoneyFundSevenDayAnnualizedYieldTrendWidget(
    const QString &fund_code, QWidget *parent)
    : MoneyFundTrendPage(fund_code, Series::SevenDayAnnualizedYield, parent)
{
    query_data();
}

void MoneyFundSevenDayAnnualizedYieldTrendWidget::query_data()
{
    show_stored_history();
}
