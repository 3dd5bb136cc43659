#pragma once

#include <QDate>

#include <nlohmann/json.hpp>

// Deterministic market data of the stand-in service: index quotes by two routes per market,
// sector boards and fund flows, finance news, the trade-date calendar and the intraday series of
// the Shanghai Composite. Values come in both forms the service uses (numbers and numeric texts),
// with negatives, zeros, ties and "-" where a quote has no value.
namespace sample_market {

using json = nlohmann::ordered_json;

json a_share_index_route1();
json a_share_index_route2();
json hk_index_route1();
json hk_index_route2();
json usa_index_route1();
json usa_index_route2();

json industry_summary(); // 90 boards, ordered by change descending
json industry_names();   // 100 boards in no particular order
json industry_fund_flow();
json concept_fund_flow();

json news_cx(); // 25 records, one with a link that is not http
json news_em(); // 8 records

// Weekdays from 40 days before `today` to 14 days after it, oldest first; forms vary (plain date,
// time stamp with and without fraction), and the latest past day is listed twice.
json trade_dates(const QDate &today);

// One trading day minute by minute (09:30-11:30, 13:00-15:00: 242 rows).
json intraday_route1(const QDate &day); // 时间, 开盘, 收盘, 最高, 最低, 成交量, 成交额
json intraday_route2(const QDate &day); // price_date, price_time, price, volume (running total)

} // namespace sample_market
