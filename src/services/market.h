#pragma once

#include "services/failure.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

class QNetworkReply;
class QObject;

// The market pages: index quotes of the A-share, Hong Kong and US markets, the sector boards and
// fund flows, the finance news, the trade dates and the Shanghai Composite's intraday trend.
//
// The feeds share one check: HTTP status 200, a JSON body, `code` 200, and a `data` that is not
// empty. Their failures: Network or Status (no reply, or a status other than 200), Body (not JSON),
// Envelope (`code` not 200), Payload (`data` missing, null, false, 0, "", [] or {}), Records
// (`data` of another shape than the feed's). The fund flows differ: no status test, and a missing
// `data` is an empty list.
namespace services {

// A quote of one index. A figure that is missing, null, of another type or not a number ("-"
// included) is absent; nothing absent is ever shown as 0.
struct IndexQuote
{
    QString name; // as the feed names the index: a text as it is, "" when missing, "--" for another type
    std::optional<double> price;
    std::optional<double> change;
    std::optional<double> percent;
};

// One row of a sector board (or a fund flow), in reply order.
struct BoardRow
{
    QString name;
    std::optional<double> value;
    std::optional<double> change;
    std::optional<double> percent;
    std::optional<double> sort_key; // what the board ranks by; a row without one is never ranked
};

// One news entry. `link` is nothing for an entry that is not a record (nothing to open), "" for a
// record without a link (a text under `url`, else under `新闻链接`).
struct NewsItem
{
    QString text;
    std::optional<QString> link;
};

// One row of an intraday route: its time of day, its price (absent: not plotted) and its volume
// (a missing volume reads 0). `index` is the row's position in the reply.
struct IntradayRow
{
    int index = 0;
    QTime time;
    std::optional<double> price;
    std::optional<double> volume;
};

// Aborts every call of `context` still waiting or on the wire but `keep` (a market page that
// refreshes drops what it asked before, but the refresh's first request). Their failure handlers
// run as for any failed transfer. Returns how many were aborted.
int abort_calls_but(QObject *context, const QNetworkReply *keep);

// A call of one feed of index quotes.
using IndexQuoteCall = QNetworkReply *(*)(QObject *context, Handler<QList<IndexQuote>> done,
                                          FailureHandler failed);

// A-share quotes, route 1 (rows `名称`, `最新价`, `涨跌额`,
// `涨跌幅`) and route 2 (rows `name`, `price`, `change_val`,
// `change_pct`, a percentage that may end in "%"). Rows that are not records are left out.
extern const IndexQuoteCall fetch_zh_index_spot;
extern const IndexQuoteCall fetch_zh_index_sina;
// Hong Kong quotes, route 1 (rows as the A-share route 1) and route 2 (an object keyed by index
// name, members `price`, `change`, `change_percent`).
extern const IndexQuoteCall fetch_hk_index_spot;
extern const IndexQuoteCall fetch_hk_index_em;
// US quotes, route 1 and route 2 as the Hong Kong ones.
extern const IndexQuoteCall fetch_usa_index_spot;
extern const IndexQuoteCall fetch_usa_index_em;

// The industry board, route 1 (`板块`, `涨跌幅`) and route 2 (`板块名称`, `涨跌幅`); both rank by the
// change. A board without a row whose change is readable fails at the payload, as an empty one.
QNetworkReply *fetch_industry_board_summary(QObject *context, Handler<QList<BoardRow>> done,
                                            FailureHandler failed);
QNetworkReply *fetch_industry_board_names(QObject *context, Handler<QList<BoardRow>> done,
                                          FailureHandler failed);
// The instant fund flows (`symbol` = 即时): industries (`行业`, `流入资金`, `净额` ranked, `行业-涨跌幅`)
// and concepts (`行业`, `行业-涨跌幅` ranked).
QNetworkReply *fetch_industry_fund_flow(QObject *context, Handler<QList<BoardRow>> done,
                                        FailureHandler failed);
QNetworkReply *fetch_concept_fund_flow(QObject *context, Handler<QList<BoardRow>> done,
                                       FailureHandler failed);

// The finance news of the primary source (text under `summary`) and of the secondary one (text
// under `新闻标题`).
QNetworkReply *fetch_news_main_cx(QObject *context, Handler<QList<NewsItem>> done, FailureHandler failed);
QNetworkReply *fetch_news_em(QObject *context, Handler<QList<NewsItem>> done, FailureHandler failed);

// The trade dates: the moments of the records' `trade_date` texts ("YYYY-MM-DD", its midnight, or
// "YYYY-MM-DDTHH:MM:SS" with an optional fraction of 1 to 6 digits), in reply order; records of
// another form are left out.
QNetworkReply *fetch_trade_dates(QObject *context, Handler<QList<QDateTime>> done, FailureHandler failed);

// An index's minute rows, route 1 (`时间`, `收盘`, `成交量`), and the
// Shanghai Composite's rows of `day`, route 2 (`price_date` + `price_time`, `price`, `volume`).
// Rows without a usable time ("yyyy-MM-dd HH:mm:ss", local time) are left out.
QNetworkReply *fetch_index_minutes(const QString &symbol, const QString &period, const QString &start_date,
                                   const QString &end_date, QObject *context,
                                   Handler<QList<IntradayRow>> done, FailureHandler failed);
QNetworkReply *fetch_shanghai_day_trend(const QString &date, QObject *context,
                                        Handler<QList<IntradayRow>> done, FailureHandler failed);

} // namespace services
