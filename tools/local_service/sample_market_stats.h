#pragma once

#include <QString>

#include <nlohmann/json.hpp>

class SampleData;

// Deterministic market statistics of the stand-in service: asset allocation, heavily held stocks,
// holder structure, industry allocation, scale change, and the fund companies with their funds
// (the fund map). Report dates are quarter ends up to the service's fixed "now".
namespace sample_market_stats {

using json = nlohmann::ordered_json;

// Rows of the asset allocation list, newest first.
json asset_allocation_rows();
// Rows of the holder structure list ("比列" keys, as the service spells them), newest first.
json hold_structure_rows();
// Rows of the scale change list, newest first.
json scale_change_rows();

// Whether `date` ("yyyyMMdd") is a quarter end from 2017 on; the lists of one after the service's
// "now" are empty (not published yet).
bool is_report_date(const QString &date);
// A past report date without published data (its lists are empty too).
QString empty_report_date();

// All heavily held stocks of a report date (several pages' worth), in ranking order.
json heavily_held_stock_rows(const QString &date);
// The industry allocation of a report date.
json industry_allocation_rows(const QString &date);

// The fund companies with their funds for the fund map: about 200 companies sharing the funds of
// `data`, sizes in 亿元; includes a row without `company`, two rows of the same name, names that
// begin with a Latin letter or a digit, and sizes sent as texts.
json company_scale_rows(const SampleData &data);

} // namespace sample_market_stats
