#pragma once

#include "services/content_type.h"
#include "services/failure.h"
#include "services/ledger.h"
#include "services/ledger_id.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class QNetworkReply;
class QObject;

// What the analysis of one ledger reads from the service: its holdings with their figures, its
// groups' costs and profits, and the daily series of its profit rate, market value and profit.
// Every call reads "/fund_ledger/<ledger>/..." with the user's token and only reads.
namespace services {

// The texts of a failed read, for a page whose texts differ from the other pages of the same
// endpoint. `parse_prefix` also goes before what is wrong with the records.
struct LedgerReadTexts
{
    QString network_prefix;  // a failed transfer (also an HTTP status of 400 and above)
    QString status_text;     // an HTTP status other than 200; empty where the page reads no status
    QString parse_prefix;    // a body that is not JSON, and refused records
    QString envelope_prefix; // a `code` other than 200, followed by `message` or "未知错误"
};

// A holding of the ledger as the analysis reads it: a LedgerHolding, read as the ledger lists read
// it (a member of the wrong kind marks it `unreadable`), and `group_name`, its group's name when the
// holding sits in a group (a `group` object whose `group_name` is a text; a `group` or `group_name`
// of another kind reads "--" and marks the holding unreadable). Each sum, chart and map leaves out
// only the figures of its own column that cannot be read.
struct AnalysisHolding : LedgerHolding
{
    std::optional<QString> group_name;
};

// The holdings of `ledger` (GET /fund_ledger/<ledger>/holdings), in the service's order. A missing
// or null `data` is no holding; null and empty entries are left out, an entry that is no object is
// kept as an unreadable Empty entry. Refused (texts.parse_prefix + "data 不是列表") only when `data`
// is not a list. The profit statistics page sends the JSON Content-Type, the fund ratio donut none.
QNetworkReply *fetch_ledger_holdings(LedgerId ledger, const LedgerReadTexts &texts, QObject *context,
                                     Handler<QList<AnalysisHolding>> done, FailureHandler failed,
                                     ContentType content_type = ContentType::None);

// One holding of a group: its cost and profit (missing, null or a no-value text count as 0; one
// that cannot be read counts as 0 too and marks the holding `unreadable`, as does an entry that is
// no object).
struct CostAndProfit
{
    double total_cost = 0;
    double total_profit = 0;
    bool unreadable = false;
};

// A holding group with what its holdings cost and earned. `group_name` is empty when it is not a
// text; the group the service names "未分组" (the holdings without a group) is kept like any other.
struct GroupProfit
{
    QString group_name;
    QList<CostAndProfit> holdings;
};

// The ledger's groups with their holdings (GET /fund_ledger/<ledger>/holding-groups), in the
// service's order. A missing or null `data` is no group. Failure texts begin "请求分组排名数据失败: ",
// "解析分组排名数据响应失败: " or "响应分组排名数据返回错误: "; the records are refused when `data`
// is not a list ("data 不是列表") or a group's `holdings` is not a list ("holdings 不是列表"); an
// entry that is not an object is left out. A holding's figure that cannot be read is kept, marked
// (it adds nothing to its own sum). The HTTP status is not read.
QNetworkReply *fetch_group_profits(LedgerId ledger, QObject *context, Handler<QList<GroupProfit>> done,
                                   FailureHandler failed);

// One day of the ledger's market value. `date` is invalid when the service's date is not
// "yyyy-MM-dd". `market_value` is empty when the day's value does not read (an absent one is 0): no
// point is drawn.
struct MarketValuePoint
{
    QDate date;
    std::optional<double> market_value;
};

// One day's profit of the ledger. `date` is invalid unless the service sent it exactly as
// "yyyy-MM-dd".
// `day_profit` is 0 when absent and empty when it does not read as a number: the day reads "--".
struct DailyProfit
{
    QDate date;
    std::optional<double> day_profit;
};

// The three series below answer in the service's order; entries that are not objects carry an
// invalid date. A `data` of another shape is an empty series. Their failure texts are the profit
// statistics page's own, and an HTTP status other than 200 fails.

// The ledger's daily profit rate (GET .../holdings/profit-trend, `data.profit_trend`): a missing
// or null rate counts as 0, one that reads as no number is empty. Texts "请求账本收益走势失败",
// "解析账本收益走势数据响应失败: ", "响应账本收益走势数据返回错误: ".
QNetworkReply *fetch_profit_trend(LedgerId ledger, QObject *context, Handler<QList<YieldPoint>> done,
                                  FailureHandler failed);

// The ledger's daily market value (GET .../holdings/market-value-trend: `data` itself, or
// `data.market_value_trend`): `total_market_value`, or `market_value` when that is 0 or no number
// (0 when neither reads). Texts "请求账本资产走势失败", "解析账本资产走势响应失败: ",
// "响应资产走势数据返回错误: ".
QNetworkReply *fetch_market_value_trend(LedgerId ledger, QObject *context,
                                        Handler<QList<MarketValuePoint>> done, FailureHandler failed);

// The ledger's profit per day (GET .../holdings/daily-profit, `data.daily_profit`): `day_profit`,
// 0 when it reads as no number. Texts "请求账本基金每日收益数据失败", "解析基金每日收益数据响应失败: ",
// "响应基金每日收益返回错误: ".
QNetworkReply *fetch_daily_profit(LedgerId ledger, QObject *context, Handler<QList<DailyProfit>> done,
                                  FailureHandler failed);

} // namespace services
