#pragma once

#include "services/failure.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <utility>

class QNetworkReply;
class QObject;

// The fund lists the service pages through (open-end, money-market and exchange-traded rankings and
// net values, all types or one type) and the REITs quotes.
namespace services {

// One value of a list row as the service sent it. The lists show figures exactly as received (a
// figure sent as 2.0 shows as "2.0", a text as its text), so a value keeps its kind and its text. A
// text is kept once, as `text`; only what a text cannot give back (a number's type, a list or an
// object) is kept beside it.
struct ListValue
{
    enum class Kind {
        Absent, // the row has no such member
        Null,
        Text,
        Number,
        Other, // true/false, an object or a list: of the wrong kind for every cell
    };
    Kind kind = Kind::Absent;
    QString text;                 // Text: as received; Number and Other: the display text
    std::optional<double> number; // a number, or a text that reads whole as one (not nan/inf)
    QVariant received;            // Number and Other: the value as received; null for the others

    bool is_null() const { return kind == Kind::Absent || kind == Kind::Null; }
    bool is_text() const { return kind == Kind::Text; }
    bool is_number() const { return kind == Kind::Number; }
    // A text, a number or nothing: a value a cell can show.
    bool is_cell_value() const { return kind != Kind::Other; }
    // The display text: texts unchanged, numbers in their received form, "None" for nothing.
    QString display() const;
    // The value as a row keeps it: null for Absent and Null, the text of a Text, else `received`
    // (an integer, a double, true/false, a map or a list).
    QVariant stored() const;

    // One JSON value written out (`2.0`, `"nan"`, `null`, `[1]`); text that is no JSON is Absent.
    static ListValue from_json(const QByteArray &json);
};

// One row of a list: its fields in the list's order.
struct ListRecord
{
    QList<std::pair<QByteArray, ListValue>> fields;

    // The value of `field` (Absent when the record has none).
    const ListValue &value(const char *field) const;
    // The fields as a row keeps them (Qt::UserRole).
    QVariantMap map() const;
};

// The failure texts of a list request (its subject differs by page).
struct FundListTexts
{
    QString network;  // the whole text of a failed transfer
    QString status;   // the whole text of a status other than 200
    QString parse;    // prefix of an unreadable body or list
    QString envelope; // prefix of a `code` other than 200, before `message`
};

// What to ask for: a page of the list, all types or one type, optionally only the followed funds
// (then, signed in, with the login token).
struct FundListRequest
{
    QString fund_type; // the type-filtered calls only
    bool only_followed = false;
    int page = 1;
    int page_size = 100;
};

// A page of a list: every row of the reply, in its order. A row without a readable fund code (a
// six-digit text) is kept as it came; the table shows it, and it is never followed or opened.
struct FundListPage
{
    std::optional<int> page; // the reply's page number, when it carries one
    // The reply's page size; without one, Settings::PAGE_SIZE on the rankings and the size asked for
    // on the net-value lists.
    int page_size = 0;
    int page_count = 0;
    long long count = 0;
    qsizetype received = 0;    // rows in the reply; 0: nothing to show (no result, no rows)
    QList<ListRecord> records; // the rows, fields named as the list's records name them
    qsizetype left_out = 0;    // elements of the reply left out for not being objects
};

using FundListHandler = Handler<FundListPage>;

// The list calls. Each checks status 200 and the `code` envelope, reads `result` (a missing or
// empty `result` is nothing to show) and fails (Records, texts.parse + reason) when it is no paged
// result. An element of its rows that is no object is left out and counted.
using FundListCall = QNetworkReply *(*)(const FundListRequest &request, const FundListTexts &texts,
                                        QObject *context, FundListHandler done, FailureHandler failed);
extern const FundListCall fetch_open_fund_rank;
extern const FundListCall fetch_open_fund_rank_by_type;
extern const FundListCall fetch_money_fund_rank;
extern const FundListCall fetch_exchange_fund_rank;
extern const FundListCall fetch_open_fund_net_value;
extern const FundListCall fetch_open_fund_net_value_by_type;
extern const FundListCall fetch_money_fund_earnings;
extern const FundListCall fetch_exchange_fund_net_value_by_type;

// The REITs quotes: every member of each quote as received ("代码", "名称", "最新价", ...), every quote
// in its order, one without a code included. An element that is no object is left out and counted.
struct ReitsQuotes
{
    qsizetype received = 0; // elements in the reply; 0: nothing to show
    QList<ListRecord> records;
    qsizetype left_out = 0; // elements left out for not being objects
};

// GET /fund_net_value/reits_realtime_em. Fails (Records) when `data` is no list.
QNetworkReply *fetch_reits_realtime(QObject *context, Handler<ReitsQuotes> done, FailureHandler failed);

} // namespace services
