#pragma once

// For the services' own sources and the reader tests: how market.cpp reads the quotes, boards and
// news of its feeds (the trade dates and intraday rows are in services/market_rows.h). Pages
// include services/market.h, never this one.

#include "services/market.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace services::readers {

// Route-1 quotes: rows `名称`, `最新价`, `涨跌额`, `涨跌幅`; nothing when the payload is no list.
std::optional<QList<IndexQuote>> quote_rows(const nlohmann::ordered_json &payload);

// A-share route 2: rows `name`, `price`, `change_val`, `change_pct` (a percentage).
std::optional<QList<IndexQuote>> sina_quote_rows(const nlohmann::ordered_json &payload);

// Route-2 members: an object keyed by index name, members `price`, `change`, `change_percent`.
std::optional<QList<IndexQuote>> quote_members(const nlohmann::ordered_json &payload);

// The board feeds: industry summary and names, industry capital flow, concept boards.
enum class BoardFeed { IndustrySummary, IndustryName, IndustryCapital, Concept };

std::optional<QList<BoardRow>> board_rows(const nlohmann::ordered_json &payload, BoardFeed feed);

// The news of a list of records, the text read from `text_key`.
std::optional<QList<NewsItem>> news_items(const nlohmann::ordered_json &payload, const char *text_key);

} // namespace services::readers
