#pragma once

#include "services/content_type.h"
#include "services/failure.h"
#include "services/ledger_id.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class QNetworkReply;
class QObject;

// What the ledger pages read from the service: the signed-in user's ledgers and what each holds.
// Changes to a ledger live elsewhere; every call here only reads.
namespace services {

// One ledger of the signed-in user.
struct LedgerEntry
{
    LedgerId id = 0;
    QString name;
};

// The ledgers of `user_id` (GET /fund_ledger/ledgers with the user's token). A missing `data` is
// no ledger at all. Every failure text begins with "加载账本失败: "; the records fail when `data`
// is null or not a list, or a row is not an object, lacks a positive whole `id` or a text
// `ledger_name` (the whole list is refused).
QNetworkReply *fetch_ledgers(const QString &user_id, QObject *context, Handler<QList<LedgerEntry>> done,
                             FailureHandler failed);

// ---- The account summary over all ledgers of a user ----------------------------------------

// A figure of a ledger row as the service sent it: absent (missing, null or a no-value text such as
// "" or "--"), a number, or a value that reads as no number ("1.2%", an object, a list, a flag).
struct LedgerFigure
{
    bool present = false;         // sent, and neither null nor a no-value text
    std::optional<double> number; // its value when it reads as a finite number
    QString shown;        // its display text as sent (a number in its shortest form); empty when absent
    bool as_text = false; // sent as a text

    // A value that cannot be read: sent, and no number. Lists show it as "--"; it leaves only the
    // sums, charts and maps of its own column (every other figure of its row still counts).
    bool unreadable() const { return present && !number; }
    // The figure where a missing or unreadable one counts as 0.
    double or_zero() const { return number.value_or(0.0); }
    // The figure where a missing one counts as 0 and an unreadable one as nothing.
    std::optional<double> amount() const { return present ? number : std::optional<double>(0.0); }
};

// Whether `value` stands for no value: empty or blank, or only dashes ("-", "--").
bool is_no_value_text(const QString &value);

// Whether `code` is a fund code the ledger pages may use: a text of six digits.
bool is_usable_fund_code(const QString &code);

// One fund held in a ledger: its code, texts (absent: empty) and figures, as sent. A text member of
// the wrong kind (an object, a list, true or false) reads "--"; a number reads as its digits. A
// fund code that is sent but is not a text of six digits (a number such as 19865, "--") reads "--":
// such a row is shown, but never opened, filtered on or asked about.
struct LedgerHolding
{
    // What the entry was. Lists that keep every entry of a reply (so that a row's place is its
    // place in the reply) mark the entries that hold no fund; an entry that is no object is Empty
    // and unreadable.
    enum class Entry { Holding, Empty, Null };
    Entry entry = Entry::Holding;
    // A member holds a value that cannot be read (a text, figure, id or code that does not read):
    // the row is shown with "--" there and counted on the status line. Each sum, chart and map
    // leaves out only the figures of its own column that cannot be read.
    bool unreadable = false;
    std::optional<qint64> id;        // `id` when it is a whole number
    std::optional<qint64> ledger_id; // `ledger_id` when it is a whole number
    QString fund_code;
    std::optional<QString> fund_abbr;
    std::optional<QString> fund_type;
    std::optional<QString> last_day_date;
    LedgerFigure market_value;
    LedgerFigure total_cost;
    LedgerFigure total_shares;
    LedgerFigure total_profit;
    LedgerFigure profit_rate;
    LedgerFigure yesterday_profit;
    LedgerFigure yesterday_profit_rate;
    LedgerFigure latest_net_value;

    // The fund code was sent but is no text of six digits (it reads "--"): the row is never used
    // in a request, a filter or an action that needs the code; it can be deleted by its id. A
    // missing code reads as the empty text.
    bool code_unreadable() const { return fund_code == QStringLiteral("--"); }
};

// A ledger total of one figure of its holdings: each holding's value where it reads, a missing one
// as 0; a value that cannot be read is left out (and sets `left_out` when given). Empty when there
// are holdings and not one of their values reads: a sum over nothing readable is no figure.
// Entries that hold no fund add nothing.
template <class Holdings>
std::optional<double> holdings_sum(const Holdings &holdings, LedgerFigure LedgerHolding::*figure,
                                   bool *left_out = nullptr)
{
    double total = 0;
    bool counted = false;
    bool any = false;
    for (const LedgerHolding &h : holdings) {
        if (h.entry != LedgerHolding::Entry::Holding)
            continue;
        any = true;
        const LedgerFigure &value = h.*figure;
        if (value.unreadable()) {
            if (left_out)
                *left_out = true;
            continue;
        }
        counted = true;
        total += value.or_zero();
    }
    if (any && !counted)
        return std::nullopt;
    return total;
}

// The market value of a ledger's holdings as every ledger total (the holdings page, the profit
// statistics, a holding's share) counts it (holdings_sum); an entry that is no object also sets
// `left_out`.
template <class Holdings>
std::optional<double> holdings_market_value(const Holdings &holdings, bool *left_out = nullptr)
{
    for (const LedgerHolding &h : holdings) {
        if (h.entry != LedgerHolding::Entry::Holding && h.unreadable && left_out)
            *left_out = true;
    }
    return holdings_sum(holdings, &LedgerHolding::market_value, left_out);
}

// The totals over all ledgers. A total the service left out counts as 0; one it sent as null or as
// no number is empty.
struct LedgerTotals
{
    std::optional<double> total_market_value;
    std::optional<double> total_profit;
    std::optional<double> total_profit_rate;
    std::optional<double> total_yesterday_profit;
    std::optional<double> total_yesterday_profit_rate;
};

// One ledger's card. Its figures are read as a holding's are (a missing or null one is absent).
struct LedgerCard
{
    QString ledger_name;
    LedgerFigure market_value;
    LedgerFigure total_profit;
    LedgerFigure profit_rate;
    LedgerFigure yesterday_profit;
    LedgerFigure yesterday_profit_rate;
    // The counts of funds up and down: a missing or null one is 0, one that is no whole number is
    // empty (shown "--").
    std::optional<qint64> positive_funds = 0;
    std::optional<qint64> negative_funds = 0;
};

struct LedgerStatistics
{
    LedgerTotals summary;
    QList<LedgerCard> ledgers;
};

// A ledger and the funds it holds.
struct LedgerHoldings
{
    std::optional<QString> ledger_name;
    QList<LedgerHolding> holdings;
};

// One day of the account's yield rate. `date` is invalid when the service's date is not
// "yyyy-MM-dd"; `profit_rate` is empty when it is no number (a missing rate counts as 0).
struct YieldPoint
{
    QDate date;
    std::optional<double> profit_rate;
};

// The calls below read "/fund_ledger/user/<user_id>/..." with the user's token. A missing or null
// `data` is an empty answer. Each failure text begins with the call's own prefix.

// The totals and the ledgers' cards. Refused when `data`, its `summary` or its `ledgers` has
// another type ("解析汇总统计信息失败: 数据格式不符").
QNetworkReply *fetch_ledger_statistics(const QString &user_id, QObject *context,
                                       Handler<LedgerStatistics> done, FailureHandler failed);

// Every ledger with its holdings. Refused only when `data` is not a list; every holding that is an
// object is kept (values of the wrong kind marked, LedgerHolding::unreadable), null and empty
// entries are left out and entries that are no object are kept as unreadable Empty entries.
QNetworkReply *fetch_ledgers_with_holdings(const QString &user_id, QObject *context,
                                           Handler<QList<LedgerHoldings>> done, FailureHandler failed);

// The account's daily yield rate, in the service's order; an entry without a date is left out.
// Refused when `data` is not an object or its `profit_trend` is not a list.
QNetworkReply *fetch_yield_trend(const QString &user_id, QObject *context, Handler<QList<YieldPoint>> done,
                                 FailureHandler failed);

// ---- One ledger's analysis ------------------------------------------------------------------

// A fund of the ledger that holds a stock.
struct PortfolioFund
{
    QString fund_code;
    QString fund_abbr;
    std::optional<double> hold_value; // as the stock's figures below
};

// A stock held through the ledger's funds. Texts the service left out are empty; `industry` and
// `listed_date` are empty also when sent empty; `current_price` is empty when it is no number.
// A figure that is missing, null or a no-value text ("", "--") counts as 0; one that does not read
// as a number (a word, an object, a list) is empty: it costs only itself.
struct PortfolioStock
{
    QString stock_name;
    QString stock_code;
    std::optional<double> total_value;
    std::optional<double> ratio;
    std::optional<double> current_price;
    std::optional<QString> industry;
    std::optional<QString> listed_date;
    QList<PortfolioFund> funds;
};

// The stocks held through the funds of `ledger` (GET /fund_ledger/<ledger>/holdings/stock-portfolio).
// A missing `data` or `stocks` is no stock. Refused ("解析重仓股票数据响应失败: ...") when `data`
// is not an object, or `stocks` or a stock's `funds` is not a list; an entry that is not an object
// is left out, and a figure that does not read never refuses the list (see PortfolioStock).
QNetworkReply *fetch_stock_portfolio(LedgerId ledger, QObject *context, Handler<QList<PortfolioStock>> done,
                                     FailureHandler failed);

// ---- One ledger's holdings ----------------------------------------------------------------

// The holdings of `ledger` (GET /fund_ledger/<ledger>/holdings), every entry of the reply in its
// order: null and empty entries are kept, marked (LedgerHolding::Entry). A missing or null `data` is
// no holding. The failure texts begin "请求持仓列表数据失败: " (transfer), "请求持仓列表数据失败."
// (a status other than 200), "解析持仓列表数据异常:(" (a body that is no JSON; the closing bracket is
// the caller's), "持仓列表接口返回错误: " (the envelope). Refused when `data` is no list
// ("解析持仓列表数据异常:(data 不是列表)") or an entry is no fund row (as for
// fetch_ledgers_with_holdings: "解析持仓列表数据异常:(第 2 条持仓: ...)").
// The holdings page sends the JSON Content-Type; the holding detail sends none.
QNetworkReply *fetch_ledger_holdings(LedgerId ledger, QObject *context, Handler<QList<LedgerHolding>> done,
                                     FailureHandler failed, ContentType content_type = ContentType::None);

// One day's profit of a holding: the service's date text and the profit (missing: 0; empty when it
// is no number).
struct DailyProfitPoint
{
    QString date;
    std::optional<double> profit;
};

// The daily profits of the holding of `fund_code` in `ledger`
// (GET /fund_ledger/<ledger>/holdings/<code>/daily-profit), in the service's order. A missing
// `data` or `daily_profit`, or a `daily_profit` that is no list, is none. Refused when `data` is no
// object ("解析每日收益数据响应失败: data 不是对象").
QNetworkReply *fetch_holding_daily_profit(LedgerId ledger, const QString &fund_code, QObject *context,
                                          Handler<QList<DailyProfitPoint>> done, FailureHandler failed);

} // namespace services
