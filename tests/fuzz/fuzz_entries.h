#pragma once

#include <cstddef>
#include <cstdint>

// The fuzz entry points: each takes one input of any bytes, runs it through the program's own
// readers, and returns 0. A crash, a sanitizer report or an uncaught exception is a finding.
// The fuzz executables (-DTAMREL_FUZZ=ON) call one of them per input; the ordinary test run
// replays the seed corpus and every crash input found through them (tst_replay).
//
// Every input is one selector byte followed by a reply body; the selector picks the call family or
// the reader, as each entry says.
namespace fuzz {

// The reply checks of every call family on the body (check_body), then the paged-result and
// number readers on what passed.
int reply_check(const uint8_t *data, size_t size);

// The synchronisation: the bulk body check of download selector % 5 (archive, open-end net values,
// money-market earnings, exchange-traded net values, ratings), then its worker step's row check
// and row building on every element of the list.
int sync_rows(const uint8_t *data, size_t size);

// A fund's histories: selector % 5 picks the unit, cumulative or exchange-traded net values (rows,
// then the rows of the batch write), the money-market earnings or an index's daily series.
int fund_history(const uint8_t *data, size_t size);

// The detail window's information readers (basic information, manager profile and facts, the
// manager's funds, dividends, splits, the four announcement lists, risk analysis, profit
// probability, performance): selector % 13.
int fund_detail_info(const uint8_t *data, size_t size);

// The market statistics rows (`data`) and the heavily held stocks (`results`): selector % 2.
int market_stats(const uint8_t *data, size_t size);

// The followed-funds list, and the judgement of a follow reply under the status selector % 6 picks.
int followed_funds(const uint8_t *data, size_t size);

// A fund's overview, read for the fund code selector % 3 picks (000001, 000022, 000050).
int fund_archive(const uint8_t *data, size_t size);

// The fund companies' scales of the fund map (`result`); the selector is not used.
int fund_map(const uint8_t *data, size_t size);

// The version reply (the whole body); the selector is not used.
int updates(const uint8_t *data, size_t size);

// The market feeds: selector % 12 picks the route-1 quotes, the route-2 A-share quotes, the
// route-2 members, the four board feeds, the two news feeds, the trade dates or the intraday rows
// of either route; every payload is also judged empty or not.
int market(const uint8_t *data, size_t size);

// The paged lists of funds (`data`): selector % 7 picks one of the six field sets or the REITs
// quotes.
int fund_lists(const uint8_t *data, size_t size);

// A fund's holdings reports (`data`): selector % 4 picks the stocks, bonds, industries or the
// asset allocation.
int holdings(const uint8_t *data, size_t size);

// The directories: selector % 8 picks a page (`result`) read as objects, funds or groups, a filter
// result read as funds or groups, the company names, the rating choices or the new funds (`data`).
// The pages, filter results (in two parts) and new funds are read straight from the parser, and the
// checks, their failure texts and the rows must be those read from a parsed tree: a difference
// aborts.
int directory(const uint8_t *data, size_t size);

// The ledgers: selector % 10 picks the ledger list (the whole body), the statistics, the ledgers
// with holdings, the yield trend, the stock portfolio, one ledger, the holding groups, one group,
// the ungrouped holdings (`data` each) or the transaction rows of a `data` list.
int ledger(const uint8_t *data, size_t size);

// The account: selector % 2 picks the sign-in answer (the whole body) or the SMS sign-in's
// `result`.
int account(const uint8_t *data, size_t size);

} // namespace fuzz
