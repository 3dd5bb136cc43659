#pragma once

#include "services/content_type.h"
#include "services/failure.h"
#include "services/ledger.h"
#include "services/ledger_changes.h"
#include "services/ledger_id.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class QNetworkReply;
class QObject;

// The stored trades of a ledger as the pages list them: those of one fund, and the ledger's trades
// page by page.
namespace services {

// A stored trade: its fields as the edit forms read them and its figures as the lists show them.
// A text member of the wrong kind (an object, a list, true or false) reads "--", never JSON; so
// does a fund code that is no text of six digits.
struct LedgerTransaction
{
    LedgerTrade trade;        // trade.is_record is false for an entry that was no object
    bool empty = false;       // an object without members
    std::optional<qint64> id; // `id` when it is a whole number (a number or a text), as trade.id
    // A member holds a value of the wrong kind (a text, figure or id that does not read), or the
    // entry is neither an object nor null: the lists show "--" there and name such rows.
    bool unreadable = false;
    LedgerFigure trade_amount;
    LedgerFigure trade_shares;
    LedgerFigure trade_net_value;
    LedgerFigure fee;
    LedgerFigure target_amount;
    LedgerFigure target_shares;

    // The fund code was sent but is no text of six digits (it reads "--"): the trade is shown and
    // can be deleted (by its id), but never edited or filtered on.
    bool code_unreadable() const { return trade.fund_code == QStringLiteral("--"); }
};

// The trades of `fund_code` in `ledger` (GET /fund_ledger/<ledger>/transactions/fund/<code>), every
// entry of the reply in its order (entries that are no object, or empty, marked). A missing or null
// `data` is no trade. The failure texts begin "请求交易记录失败: " (transfer), "请求交易记录失败."
// (a status other than 200), "解析交易记录响应失败: " (the body), "响应交易记录返回错误: " (the
// envelope); refused when `data` is no list ("解析交易记录响应失败: data 不是列表").
// The holdings page sends the JSON Content-Type; the holding detail sends none.
QNetworkReply *fetch_fund_transactions(LedgerId ledger, const QString &fund_code, QObject *context,
                                       Handler<QList<LedgerTransaction>> done, FailureHandler failed,
                                       ContentType content_type = ContentType::None);

// One page of a ledger's trades.
struct TransactionPage
{
    bool empty = false; // the service sent no page (`result` missing, null or {})
    int page = 1;       // the page the service gave, else the one asked for
    int page_size = 0;  // the service's, else the one asked for
    int page_count = 0; // 0: not given
    QList<LedgerTransaction> rows;
};

// Page `page` of the trades of `ledger` (GET /fund_ledger/<ledger>/transactions_pagination) with
// the filters in their order ("fund_code", "trade_type"), `page` and `page_size`. The failure texts
// begin "交易记录查询请求失败: " (transfer), "解析交易记录响应失败: " (the body, the page and its
// rows), "查询交易记录请求返回错误: " (the envelope). Refused when `result` is no page (no `page` or
// `page_count`, a field of another type, `data` no list); a row with values of the wrong kind is
// kept, marked (LedgerTransaction::unreadable).
QNetworkReply *fetch_transaction_page(LedgerId ledger, const QList<QPair<QString, QString>> &filters,
                                      int page, int page_size, QObject *context,
                                      Handler<TransactionPage> done, FailureHandler failed);

} // namespace services
