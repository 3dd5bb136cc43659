/*
 * Adds up holdings and formats the resulting money and profit figures.
 */
#include "fund_ledger/dialogs/group_records.h"

#include "services/number_display.h"

namespace group_records {

Sums sum_holdings(const QList<services::GroupHolding> &holdings)
{
    Sums sums;
    for (const services::GroupHolding &holding : holdings) {
        // Values of 100, absent and 50 add up to 150; no holdings leave every sum at 0.
        sums.market_value += holding.market_value.value_or(0.0);
        sums.yesterday_profit += holding.yesterday_profit.value_or(0.0);
        sums.total_cost += holding.total_cost.value_or(0.0);
        sums.total_profit += holding.total_profit.value_or(0.0);
    }
    return sums;
}

QString money(double value)
{
    return services::money_text(value);
}

QString profit_style(double sum, int font_px)
{
    // Tests the unrounded sum: -0.001 is green, 0 is red.
    return QStringLiteral("color: %1; font-size: %2px;")
        .arg(sum >= 0 ? QStringLiteral("#ff4444") : QStringLiteral("#4caf50"))
        .arg(font_px);
}

} // namespace group_records
