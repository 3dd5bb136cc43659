#pragma once

#include <QString>

// The display forms of figures, one for each kind, used by every page, window and dialog that shows
// such a figure: the same record reads the same wherever it is shown.
namespace services {

// The display text of a number a page computed or a record holds: its shortest round-trip form,
// keeping ".0" for whole values, in exponent form below 1e-4 and from 1e16 ("1e-05", "1e+16"),
// as every figure read from the service is shown.
QString number_display(double value);

// Fixed point with `decimals` places, no grouping, the minus sign kept (-12.30, and -0.00 for a loss
// that rounds to zero); "--" for a value that is not finite (a sum past the largest double), never a
// digit it does not hold.
QString fixed_text(double value, int decimals);

// Whether an amount's integer digits are grouped by three with commas (¥1,234,567.89).
enum class Grouping { None, Thousands };

// An amount of money: "¥" followed by fixed_text(value, 2), the minus sign after the currency sign
// (¥-12.30, ¥0.00); "--" for a value that is not finite.
QString money_text(double value, Grouping grouping = Grouping::None);

// A figure in percent (the service sends percentages: 5.5 means 5.5 %): fixed_text(value, decimals)
// followed by "%" (-3.10%); "--" for a value that is not finite.
QString percent_text(double value, int decimals = 2);

// A percentage shown as it was received (a stored or sent text, unrounded), followed by "%":
// 1.8420 reads 1.8420%; an absent figure or a no-value text ("", blanks, "-", "--") reads "--",
// never a lone "%".
QString percent_text(const QString &shown);

// A net value per unit: fixed_text(value, 4) (1.2346); "--" for a value that is not finite.
QString net_value_text(double value);

} // namespace services
