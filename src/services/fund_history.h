#pragma once

#include "services/content_type.h"
#include "services/failure.h"

#include <QList>
#include <QString>

#include <optional>

class QNetworkReply;
class QObject;

// A fund's daily histories (unit and cumulative net values, exchange-traded net values, money-market
// earnings) and the index series the trend charts compare a fund with.
namespace services {

// A stored text read as the service's numbers are read: a decimal text that reads whole; nothing
// for "nan", "inf", empty or partly numeric texts.
std::optional<double> text_number(const QString &text);

// One figure of a history row as the service sent it.
struct HistoryFigure
{
    enum class Kind { Absent, Number, Text, Other }; // Absent: missing or null

    Kind kind = Kind::Absent;
    QString text;                 // the display text of the value ("--" for Other); empty when absent
    std::optional<double> number; // a number, or a text that reads whole as one

    bool present() const { return kind != Kind::Absent; }
    // The display text, "--" when absent.
    QString shown() const { return present() ? text : QStringLiteral("--"); }
    // Whether the value is a "yyyy-MM-dd" text naming a real day.
    bool is_day() const;
};

// One row of a fund's net-value history, open-end or exchange-traded.
struct HistoryDay
{
    HistoryFigure date;             // 净值日期
    HistoryFigure unit;             // 单位净值
    HistoryFigure cumulative;       // 累计净值
    HistoryFigure daily_growth;     // 日增长率
    HistoryFigure purchase_state;   // 申购状态
    HistoryFigure redemption_state; // 赎回状态
};

// Which history a download stores: the unit or the cumulative net values of an open-end fund
// (the indicator "单位净值走势" or "累计净值走势"), or the net values of an exchange-traded fund.
enum class HistoryKind { OpenUnit, OpenCumulative, Exchange };

// The failure texts of one window's history requests: the envelope, the body and the rows'
// prefixes, and the texts of a failed transfer or status.
struct HistoryTexts
{
    QString request_failed; // a failed transfer (followed by its reason with `request_detail`)
    bool request_detail = false;
    QString error_status; // an HTTP error status; empty: `request_failed`
    QString status;       // another status than 200
    QString parse;        // prefix: an unreadable body
    QString envelope;     // prefix: a code other than 200 (its message, or "未知错误")
    QString rows;         // prefix: a missing `data`, or one that is not a list of rows

    // The texts of the detail window's and the holding dialog's downloads.
    static HistoryTexts net_value();
};

// A stored download: the rows in the order of the reply, and what of them was written. A row that
// is no object, and a day without a valid "yyyy-MM-dd" date or without the net value(s) its kind
// stores, is left out and the others are stored (counted in `left_out`, and written to the log). A daily
// growth that is no number (null, missing, "", "--") is read as absent and stored as NULL; so is a status
// that is missing, null or neither text nor number.
struct StoredHistory
{
    QList<HistoryDay> days;
    int left_out = 0;          // days not stored for want of a readable date or net value
    bool write_failed = false; // the batch write of the readable days failed
    bool stored() const { return !write_failed; }
};

// The log line of a download that left out `count` days: "净值历史中有 <count> 天的日期或净值无法读取,
// 已略过, 其余已保存."
QString left_out_days_text(int count);

// Downloads a fund's history of `kind` (an exchange-traded fund's between `start_date` and
// `end_date`, "yyyyMMdd"), stores its readable days in one batch, and answers with the rows. A
// reply that fails its check, or whose `data` is not a list, is a Failure (texts from `texts`) and
// nothing is stored. The request carries `content_type`; without one, the JSON
// Content-Type but for the cumulative history, which the fund-versus-index chart and the holding
// detail ask for without (the net-value tab asks for both histories with it).
//
// The reply's body is parsed and read on a thread of its own, and the days are stored on another
// (with its own database connection, serialised with every other database operation), so the
// window waits for neither: `arrived`, where given, gets the rows on the thread of `context` as soon
// as they are read, in an event after the reply's, and `done` follows once they are stored. A
// `context` that goes first waits for the reading and the write to end (neither can be cut off
// halfway) and hears nothing of them; without a `context` the days are stored at once on the
// calling thread.
QNetworkReply *download_fund_history(HistoryKind kind, const QString &fund_code, QObject *context,
                                     Handler<StoredHistory> done, FailureHandler failed,
                                     const HistoryTexts &texts = HistoryTexts::net_value(),
                                     const QString &start_date = QString(),
                                     const QString &end_date = QString(),
                                     std::optional<ContentType> content_type = std::nullopt,
                                     Handler<QList<HistoryDay>> arrived = {});

// An open-end fund's whole unit net-value history ("单位净值走势"), read (on a thread of its own, as
// download_fund_history reads) and not stored: the rows, or a Failure as download_fund_history gives.
// `timeout_ms` < 0 takes the usual time-out. The purchase form asks with the JSON Content-Type, the
// redemption and conversion forms without.
QNetworkReply *fetch_unit_net_value_history(const QString &fund_code, QObject *context,
                                            Handler<QList<HistoryDay>> done, FailureHandler failed,
                                            const HistoryTexts &texts, int timeout_ms = -1,
                                            ContentType content_type = ContentType::Json);

// One day of a money-market fund's earnings history with a valid date, its figures as texts (an absent
// or null value, an object and a list as the empty text; a real zero as "0").
struct MoneyFundEarningsDay
{
    QString date;
    QString earnings_per_ten_thousand_units; // 每万份收益
    QString seven_day_annualized_yield;      // 7日年化收益率
    QString purchase_state;                  // 申购状态
    QString redemption_state;                // 赎回状态
};

// Downloads a money-market fund's daily earnings and stores the days not yet stored (rows without a
// date that reads as "yyyy-MM-dd", and elements that are no objects, are left out). Storing runs in an
// event of its own after the reply is released; `done` follows it with whether the write succeeded
// (an empty list is not written and counts as written). Failures: "查询基金万份收益..." texts; a body
// that is JSON but no envelope object, a missing `data`, or a `data` that is not a list fail at
// Stage::Payload.
QNetworkReply *download_money_fund_earnings(const QString &fund_code, QObject *context, Handler<bool> done,
                                            FailureHandler failed);

// One entry of an index's daily series: its "date" text (empty when it is not a text) and its
// "close" (nothing when it is not a number).
struct IndexDay
{
    QString date;
    std::optional<double> close;
};

// The daily series of the index `symbol`. Failures read
// "查询沪深300指数失败。" (transfer, status), "查询沪深300指数失败:" + detail (body, envelope),
// and "查询沪深300指数失败:data 不是列表" (Stage::Records) when `data` is null or not
// a list; a row that is not an object is left out.
QNetworkReply *fetch_index_daily(const QString &symbol, QObject *context, Handler<QList<IndexDay>> done,
                                 FailureHandler failed);

} // namespace services
