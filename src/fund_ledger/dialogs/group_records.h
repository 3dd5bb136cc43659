#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Reading the holding-group records the group dialogs share: a group's summed figures, its
// holdings' ids, and how money and profits are written.
namespace group_records {

// The sums over a group's holding entries. A figure that is absent (or null) counts 0; a figure
// that is neither a number nor a numeric text fails the whole reading.
struct Sums
{
    double market_value = 0;
    double yesterday_profit = 0;
    double total_cost = 0;
    double total_profit = 0;
};

// `holdings` is the group's holding list (null: none). Empty, with `error` set, when the list is
// not a list of objects or a figure is no number.
std::optional<Sums> sum_holdings(const nlohmann::ordered_json &holdings, QString *error);

// "¥" + the value with two decimals, the sign after the currency sign: "¥-12.30", "¥-0.00".
QString money(double value);

// The style of a profit figure: red (#ff4444) for a sum at or above 0, green (#4caf50) below.
QString profit_style(double sum, int font_px);

// A holding entry's id: `id`, or `holding_id` when `id` is absent, null, 0 or empty.
std::optional<qlonglong> holding_id(const nlohmann::ordered_json &entry);

// A member as text, empty when absent or not a text/number.
QString text_of(const nlohmann::ordered_json &object, const char *key);

} // namespace group_records
