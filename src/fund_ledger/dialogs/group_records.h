#pragma once

#include "services/ledger_changes.h"

#include <QList>
#include <QString>

// The holding-group figures the group dialogs share: a group's summed figures and how money and
// profits are written.
namespace group_records {

// The sums over a group's holdings; an absent figure counts 0.
struct Sums
{
    double market_value = 0;
    double yesterday_profit = 0;
    double total_cost = 0;
    double total_profit = 0;
};

Sums sum_holdings(const QList<services::GroupHolding> &holdings);

// "¥" + the value with two decimals, the sign after the currency sign: "¥-12.30", "¥-0.00".
QString money(double value);

// The style of a profit figure: red (#ff4444) for a sum at or above 0, green (#4caf50) below.
QString profit_style(double sum, int font_px);

} // namespace group_records
