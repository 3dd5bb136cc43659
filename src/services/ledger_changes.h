#pragma once

#include "services/failure.h"
#include "services/ledger.h"
#include "services/ledger_id.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QNetworkReply;
class QObject;

// Every request that changes a ledger (ledgers, trades, holdings, holding groups) and the reads the
// ledger dialogs make themselves (a ledger's name, the holding groups, the ungrouped holdings).
//
// A change is judged the same way everywhere (ChangeSender::ending, services/change_sender.h):
//  - done: a whole reply with any 2xx status and a body whose `code` is 200;
//  - failed: the change cannot have reached the service (connection refused, host not found, a
//    secure connection that failed before the request went out), or a whole reply refuses it (a
//    status outside 2xx, or a readable body that does not say success: another `code`, a list, ...):
//    the change did not happen;
//  - unknown: anything else. A 2xx status whose body cannot be read (an empty 204, an HTML page),
//    a connection closed or reset once the request may have gone out (before the status line, or
//    in the middle of the body), or no reply within the one limit of every change
//    (ChangeSender::unknown_after_ms()) once the request was under way. The service may have stored it;
//    sending again would risk a duplicate, so the caller reloads and says so (the text the handler gets:
//    unknown_change_text(), cut_change_text() or timed_out_change_text()).
// Every change goes out once, through ChangeSender. Its limit does not end it: the request is still
// heard up to the transfer's own total limit (ServiceClient::total_limit), and when it ends, whatever it
// says, the caller hears of it once more (ChangeHandlers::late) and reloads again, so a change the service
// stored after the time-out shows. A change the limit cut is looked at once more later still
// (ChangeHandlers::again). The dialogs' reads below are cut at the same limit.
namespace services {

// "服务已接收请求, 但应答无法读取; 已重新载入, 请核对"
QString unknown_change_text();
// "请求超时, 结果未知; 已重新载入, 请核对。服务可能稍后才完成此更改, 届时页面会再次载入"
QString timed_out_change_text();
// "连接在完整应答前中断, 结果未知; 已重新载入, 请核对"
QString cut_change_text();

// The texts of a failed change: `network` precedes the readable reason of a failed transfer or of
// a status outside 2xx ("请求超时", "服务返回 HTTP 500", ...), `parse` the reason of a body that is
// no JSON (shown only outside 2xx), `refused` the service's `message` ("未知错误" without one).
// With `not_object`, a readable body that is no JSON object fails with that whole text instead.
struct ChangeTexts
{
    QString network;
    QString parse;
    QString refused;
    QString not_object;

    // One prefix for all three.
    static ChangeTexts one(const QString &prefix);
};

// What a done change tells: the id the service gave a record it created (a whole number other
// than 0 in `data.id`), when it gave one.
struct Changed
{
    std::optional<qint64> id;
};

// A change whose outcome is unknown.
struct Unknown
{
    QString text; // what tells the user: unknown_change_text(), cut_change_text() or timed_out_change_text()
    // The time-out passed with the request still open: it is still heard, and `late` follows when
    // it ends.
    bool still_open = false;
};

// The ends of a change: exactly one of `done`, `unknown` and `failed` runs, unless the context goes
// first; after an `unknown` that is `still_open`, `late` runs once when the request ends, whatever
// its reply says (done, failed, unreadable, or none until the transfer's own limit), unless the
// context has gone by then. Where the transfer's limit cut the change (told before or not), `again`
// runs once recheck_after_cut_ms() after the cut, while `again_context` (the context when null)
// lives: the service may have stored it since, so the caller loads its view once more.
struct ChangeHandlers
{
    Handler<Changed> done;
    Handler<Unknown> unknown;
    FailureHandler failed;
    DoneHandler late;
    // Runs just before `late` where the request's reply, heard after all, says the change was
    // stored.
    DoneHandler late_stored;
    DoneHandler again;
    QObject *again_context = nullptr;
};

// ---- Ledgers ------------------------------------------------------------------------------

// A ledger's name and remark as the edit dialog shows them.
struct LedgerInfo
{
    QString ledger_name;
    QString description;
};

// GET /fund_ledger/ledger/<id>. `done` gets the ledger, or nothing when the service stores none
// (a null or empty `data`). A ledger without a text name or remark fails ("加载账本数据失败: 账本数据
// 缺少名称或备注"); the failure texts begin "加载账本数据失败: ".
QNetworkReply *fetch_ledger(LedgerId ledger_id, QObject *context, Handler<std::optional<LedgerInfo>> done,
                            FailureHandler failed);

// The fields of a new or changed ledger. `user_id` (a new ledger only) goes as a number when it is
// one, else as its text; the dates are "yyyy-MM-dd HH:mm:ss".
struct LedgerFields
{
    QVariant user_id;
    QString ledger_name;
    QString description;
    QString created_date;
    QString updated_date;
};

// POST /fund_ledger/ledger (`user_id`, `ledger_name`, `description`, `created_date`,
// `updated_date`).
QNetworkReply *create_ledger(const LedgerFields &fields, const ChangeTexts &texts, QObject *context,
                             ChangeHandlers handlers);
// PUT /fund_ledger/ledger/<id> (`ledger_name`, `description`, `updated_date`).
QNetworkReply *update_ledger(LedgerId ledger_id, const LedgerFields &fields, const ChangeTexts &texts,
                             QObject *context, ChangeHandlers handlers);
// DELETE /fund_ledger/ledger/<id>.
QNetworkReply *delete_ledger(LedgerId ledger_id, const ChangeTexts &texts, QObject *context,
                             ChangeHandlers handlers);

// ---- Trades -------------------------------------------------------------------------------

// A stored trade as the edit forms are filled from it: each member's display text (a number as its
// digits), empty when it is absent or null.
struct LedgerTrade
{
    bool is_record = false;   // the row was an object (else every field is empty)
    std::optional<qint64> id; // `id` when it is a whole number (a number or a text)
    QString fund_code;
    QString fund_abbr;
    QString trade_type;
    QString trade_date;
    QString confirm_date;
    std::optional<QString> trade_amount; // present when the member is (null: an empty text)
    QString trade_shares;
    QString trade_net_value;
    QString fee;
    QString remark;
    QString target_fund_code; // the "转出" record of a conversion
    QString target_fund_abbr;
    QString target_net_value;
    QString target_amount;
    QString target_shares;
    QString dividend_type; // a dividend
    QString dividend_amount;
    QString dividend_shares;
    // The members sent with a value that cannot be read: a figure that is no number (an object, a
    // list, a flag, a word) or a code that is no text of six digits (shown "--"). An edit form opens
    // such a field empty and sends nothing until it is filled.
    QStringList unread;
};

// A purchase or redemption as the forms send it: every value a text, as typed.
struct TradeFields
{
    // The member that carries the fund's name: `fund_abbr` (purchases) or `fund_name`
    // (redemptions).
    enum class NameKey { FundAbbr, FundName };

    QString ledger_id;
    QString fund_code;
    QString fund_name;
    NameKey name_key = NameKey::FundAbbr;
    QString trade_type;
    QString trade_date;
    QString confirm_date;
    QString trade_amount;
    QString trade_shares;
    QString trade_net_value;
    QString fee;
    QString remark;
};

// POST /fund_ledger/<ledger>/transactions: a purchase.
QNetworkReply *add_purchase(LedgerId ledger_id, const TradeFields &fields, const ChangeTexts &texts,
                            QObject *context, ChangeHandlers handlers);
// POST /fund_ledger/<ledger>/redemption: a redemption.
QNetworkReply *add_redemption(LedgerId ledger_id, const TradeFields &fields, const ChangeTexts &texts,
                              QObject *context, ChangeHandlers handlers);
// PUT /fund_ledger/transactions/<id>: a stored purchase or redemption replaced.
QNetworkReply *update_transaction(qint64 transaction_id, const TradeFields &fields, const ChangeTexts &texts,
                                  QObject *context, ChangeHandlers handlers);
// DELETE /fund_ledger/transactions/<id>, sent without a Content-Type.
QNetworkReply *delete_transaction(qint64 transaction_id, const ChangeTexts &texts, QObject *context,
                                  ChangeHandlers handlers);

// A dividend ("cash" or "reinvest"); the figures go as numbers.
struct DividendFields
{
    QString fund_code;
    QString fund_abbr;
    QString trade_date;
    QString dividend_type;
    double dividend_amount = 0;
    double dividend_shares = 0;
    double trade_net_value = 0;
    QString remark;
};

// POST /fund_ledger/<ledger>/dividend.
QNetworkReply *add_dividend(LedgerId ledger_id, const DividendFields &fields, const ChangeTexts &texts,
                            QObject *context, ChangeHandlers handlers);
// PUT /fund_ledger/transactions/<id>/dividend.
QNetworkReply *update_dividend(qint64 dividend_id, const DividendFields &fields, const ChangeTexts &texts,
                               QObject *context, ChangeHandlers handlers);

// A conversion: shares leave the source fund for the target fund; the figures go as numbers.
struct ConversionFields
{
    QString source_fund_code;
    QString source_fund_abbr;
    double convert_shares = 0;
    double convert_amount = 0;
    double source_net_value = 0;
    QString trade_date;
    QString confirm_date;
    QString target_fund_code;
    QString target_fund_abbr;
    double target_shares = 0;
    double target_amount = 0;
    double target_net_value = 0;
    double fee = 0;
    QString remark;
};

// POST /fund_ledger/<ledger>/conversion_v2.
QNetworkReply *add_conversion(LedgerId ledger_id, const ConversionFields &fields, const ChangeTexts &texts,
                              QObject *context, ChangeHandlers handlers);
// PUT /fund_ledger/<ledger>/conversion/<id>: the stored conversion of its "转出" record `id`.
QNetworkReply *update_conversion(LedgerId ledger_id, qint64 transaction_id, const ConversionFields &fields,
                                 const ChangeTexts &texts, QObject *context, ChangeHandlers handlers);

// ---- Holdings and holding groups ----------------------------------------------------------

// DELETE /fund_ledger/holdings/<id> (the holding and its trades), sent without a Content-Type.
QNetworkReply *delete_holding(qint64 holding_id, const ChangeTexts &texts, QObject *context,
                              ChangeHandlers handlers);

// A holding of a group, or one without a group.
struct GroupHolding
{
    // `id`, or `holding_id` when `id` is absent, null or 0 (ungrouped holdings: `id` only); a
    // whole number other than 0.
    std::optional<qint64> id;
    QString fund_code; // texts and numbers as their text, anything else empty
    QString fund_abbr; // the same, but another kind reads "--"
    QString last_day_date;
    // Absent when missing, null, a no-value text ("", "--") or anything that reads as no number:
    // such a figure counts in none of its group's sums, and the holding and its other figures stay.
    std::optional<double> market_value;
    std::optional<double> yesterday_profit;
    std::optional<double> total_cost;
    std::optional<double> total_profit;
    bool empty = false; // the entry had no member at all
};

// A holding group and its holdings.
struct HoldingGroup
{
    std::optional<qint64> id;
    // Present when the member is: a text or number as its text, null empty, another kind "--" (and
    // `name_unreadable`: a rename form opens empty rather than with "--").
    std::optional<QString> group_name;
    bool name_unreadable = false;
    QList<GroupHolding> holdings;
};

// GET /fund_ledger/<ledger>/holding-groups: the ledger's groups, without the one the service names
// "未分组" (the holdings without a group). A null `data` is no group. Failure texts begin
// "加载分组失败: " ("data 不是列表", "holdings 不是列表"); an entry that is no object (a group or
// one of its holdings) is left out alone.
QNetworkReply *fetch_holding_groups(LedgerId ledger_id, QObject *context, Handler<QList<HoldingGroup>> done,
                                    FailureHandler failed);

// A holding group as the holdings page shows it.
struct LedgerGroupView
{
    QString group_name; // as text (a number as its digits, another kind "--"), empty when absent
    // Every entry of the group's `holdings` (absent or no list: none); null and empty entries
    // marked (LedgerHolding::Entry).
    QList<LedgerHolding> holdings;
};

// GET /fund_ledger/<ledger>/holding-groups as the holdings page shows it: every group of the reply,
// "未分组" too, in its order. A missing or null `data` is no group. The failure texts begin
// "查询持仓分组请求失败: " (transfer), "查询持仓分组请求失败." (a status other than 200),
// "解析基金持仓分组失败:" (the body), "查询持仓分组请求返回失败: " (the envelope). Refused when
// `data` is no list ("解析基金持仓分组失败:data 不是列表"); a holding with values of the wrong kind
// is kept, marked (LedgerHolding::unreadable).
QNetworkReply *fetch_holding_group_view(LedgerId ledger_id, QObject *context,
                                        Handler<QList<LedgerGroupView>> done, FailureHandler failed);

// GET /fund_ledger/holding-groups/<id>: one group. A null `data` is a group without name or
// holdings. Failure texts begin "加载分组详情失败: " ("data 不是对象", then as above).
QNetworkReply *fetch_holding_group(qint64 group_id, QObject *context, Handler<HoldingGroup> done,
                                   FailureHandler failed);

// GET /fund_ledger/<ledger>/holdings/ungrouped: the holdings without a group (a null `data` is
// none). Failure texts begin with `prefix` ("data 不是列表"); an entry that is no object is left out.
QNetworkReply *fetch_ungrouped_holdings(LedgerId ledger_id, const QString &prefix, QObject *context,
                                        Handler<QList<GroupHolding>> done, FailureHandler failed);

// POST /fund_ledger/<ledger>/holding-groups (`group_name`); `done` gets the new group's id when
// the reply carries one.
QNetworkReply *create_holding_group(LedgerId ledger_id, const QString &group_name, const ChangeTexts &texts,
                                    QObject *context, ChangeHandlers handlers);
// PUT /fund_ledger/holding-groups/<id> (`group_name`).
QNetworkReply *rename_holding_group(qint64 group_id, const QString &group_name, const ChangeTexts &texts,
                                    QObject *context, ChangeHandlers handlers);
// DELETE /fund_ledger/holding-groups/<id>: its holdings become ungrouped.
QNetworkReply *dissolve_holding_group(qint64 group_id, const ChangeTexts &texts, QObject *context,
                                      ChangeHandlers handlers);
// PUT /fund_ledger/holdings/<id>/group (`group_id`).
QNetworkReply *assign_holding_group(qint64 holding_id, qint64 group_id, const ChangeTexts &texts,
                                    QObject *context, ChangeHandlers handlers);
// DELETE /fund_ledger/holdings/<id>/group: the holding leaves its group.
QNetworkReply *remove_holding_from_group(qint64 holding_id, const ChangeTexts &texts, QObject *context,
                                         ChangeHandlers handlers);

} // namespace services
