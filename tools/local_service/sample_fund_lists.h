#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// Deterministic rows of the ranking and net-value lists (fund index -> row), built on SampleData's
// funds. Values come as numbers or as texts the way the service sends either, with a few "nan",
// empty and missing values, equal values (ties) and whole floating values (2.0) among them.
namespace sample_fund_lists {

nlohmann::ordered_json open_rank_row(int index, const QString &rank_date);
nlohmann::ordered_json money_rank_row(int index, const QString &rank_date);
nlohmann::ordered_json exchange_rank_row(int index, const QString &rank_date);

// The net-value rows of SampleData with the list fields the pages read (id, type, ratings).
nlohmann::ordered_json open_net_value_row(int index);
nlohmann::ordered_json money_earnings_row(int index);
nlohmann::ordered_json exchange_net_value_row(int index);

// Whether an exchange-traded fund is an ETF (the rest are LOFs and other listed funds).
bool is_etf(int index);

// The REITs quotes (a fixed list, keys in Chinese as the quote service sends them).
nlohmann::ordered_json reits_quotes();

} // namespace sample_fund_lists
