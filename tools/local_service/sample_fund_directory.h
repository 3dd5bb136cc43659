#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

// Deterministic sample data of the fund directory pages (companies, managers) and of the
// distribution pages (dividend ranking, dividends, splits, new funds). Everything is computed from
// indexes, so every run (and every test) sees the same rows.
namespace sample_fund_directory {

using json = nlohmann::ordered_json;

// Fund companies: 230 of them, in the service's order; names begin with a Han character, a Latin
// letter or a digit. `letter` is the capital the company files under ("" for a digit).
int company_count();
json company_row(int index);
QString company_name(int index);
QString company_letter(int index);

// Fund managers: 260 of them, each with one to three funds (one in twelve has an empty list of
// funds, which the client must skip). A manager's map key is its name and id.
int manager_count();
QString manager_key(int index);
QString manager_name(int index);
QString manager_letter(int index);
QString manager_pinyin(int index);
QString manager_company(int index);
json manager_funds(int index);
// Company names of the managers, as the service lists them (not sorted).
json manager_company_names();

// Dividend ranking: 250 rows; page 1 holds a repeated fund code and the cumulative dividends
// arrive as numbers and as numeric texts.
int dividend_rank_count();
json dividend_rank_row(int index);

// Dividend records: 12 to 60 a year from 2020 to 2026, newest first; one record has no fund code.
json dividend_rows();
// Split records: 8 to 40 a year from 2020 to 2026.
json split_rows();

// New funds of one kind ("全部", "发行中", "将发行"); empty for another kind.
json new_fund_rows(const QString &symbol);

} // namespace sample_fund_directory
