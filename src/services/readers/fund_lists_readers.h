#pragma once

// For the services' own sources and the reader tests: how fund_lists.cpp reads its pages. Pages
// include services/fund_lists.h, never this one.

#include "services/fund_lists.h"

#include <QString>

#include <nlohmann/json.hpp>
#include <optional>

namespace services::readers {

// The field set a paged list of funds keeps of its rows.
enum class FundList { OpenRank, MoneyRank, ExchangeRank, OpenNetValue, MoneyEarnings, ExchangeNetValue };

// One page of a paged list (`data` of the reply), every row kept, one without a six-digit
// `fund_code` included; a page that is no paged result, or a row that is no object, fails.
// `page_size` is the size asked for, which a net-value reply without a page size keeps; a ranking
// reply without one gives Settings::PAGE_SIZE.
std::optional<FundListPage> fund_list_page(FundList list, const nlohmann::ordered_json &payload,
                                           int page_size, QString &error);

// The REITs quotes of `data`: absent, null or [] give nothing to show.
std::optional<ReitsQuotes> reits_quotes(const nlohmann::ordered_json &data, QString &error);

} // namespace services::readers
