/*
 * Builds the service's read requests for a user's ledgers and turns each reply into typed rows or
 * a failure text. Each fetch call pairs a net::ReplyCheck, which carries the texts and rules for
 * the reply's earlier steps, with a read callback, and hands both to detail::fetch. The callback
 * goes through a function in readers or parses in place, and refuses a reply by returning
 * std::nullopt with `error` set. A single bad row or figure is instead dropped, emptied or marked,
 * so that the rest of the reply survives. The functions share no mutable state; the one thing they
 * pass along is an `unreadable` flag owned by the caller.
 */
#include "services/ledger.h"
#include "services/ledger_rows.h"

#include "common/json_read.h"
#include "common/json_text.h"
#include "common/service_client.h"
#include "options/row_check.h"
#include "services/ledger_paths.h"
#include "services/readers/ledger_readers.h"
#include "services/service_request.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace services {

using detail::json;

namespace {

// Used both by the check in fetch_ledgers and by readers::ledger_list, so a failure opens with the
// same words whichever step finds it.
const QString ledger_list_prefix = QStringLiteral("加载账本失败: ");

// The rows of a ledger list, or std::nullopt with `error` (without the prefix).
std::optional<QList<LedgerEntry>> read_ledger_rows(const json &data, QString &error)
{
    // A null would end here too, but readers::ledger_list catches it first to give it a text of
    // its own.
    if (!data.is_array()) {
        error = QStringLiteral("账本列表格式错误");
        return std::nullopt;
    }
    QList<LedgerEntry> rows;
    // The reply's size is an upper bound, since rows can be skipped below; the cast turns the
    // unsigned size into Qt's signed one.
    rows.reserve(qsizetype(data.size()));
    for (const json &row : data) {
        // A row without a usable id cannot be chosen or asked about: it is left out, the rest stay.
        const json *id_value = json_read::member(row, "id");
        // Three rows with the ids 7, 0 and -1 give one entry, 7. A row's place in the result is
        // therefore not its place in the reply.
        const std::optional<long long> id = id_value ? json_read::whole(*id_value) : std::nullopt;
        if (!id || *id <= 0)
            continue;
        // A name sent as a number reads as its digits; one that is missing or cannot be read
        // reads "--", and its ledger can still be chosen.
        const json *name = json_read::member(row, "ledger_name");
        const bool readable = name && (name->is_string() || name->is_number());
        rows.append({LedgerId(*id), readable ? json_text(*name) : QStringLiteral("--")});
    }
    return rows;
}

// A card's count of funds: missing or null is 0; a value that is no whole number is no count.
std::optional<qint64> fund_count(const json &ledger, const char *key)
{
    // member gives no pointer for a null as well as for a missing key, which is why one test
    // covers both.
    const json *value = json_read::member(ledger, key);
    if (!value)
        return 0;
    const std::optional<long long> count = json_read::whole(*value);
    // A count of 3 gives 3, while 2.5 gives an empty value, which must stay distinct from the 0 of
    // a missing count.
    return count ? std::optional<qint64>(qint64(*count)) : std::nullopt;
}

// The check of the account summary's reads: one text per step, `data` optional.
net::ReplyCheck summary_check(const QString &network_prefix, const QString &status_text,
                              const QString &parse_prefix, const QString &envelope_prefix)
{
    // expected_status is left at ReplyCheck's default here, so the status step stays in play with
    // its own text; ledger_check sets it to 0 instead.
    net::ReplyCheck check;
    check.network_prefix = network_prefix;
    check.status_text = status_text;
    check.parse_prefix = parse_prefix;
    check.envelope = net::Envelope::ApiResponse;
    check.envelope_prefix = envelope_prefix;
    check.payload_key = QStringLiteral("data");
    // Lets a reply without `data` through to the reader, which must then accept a null payload and
    // answer with nothing rather than fail.
    check.payload_optional = true;
    return check;
}

// A GET below the user's own path. The user id is passed through path_segment because it becomes
// one part of the path; `tail` is appended as it stands, so it must begin with "/" and already be
// in path form.
net::Endpoint user_get(const QString &user_id, const QString &tail, const net::ReplyCheck &check)
{
    return net::Endpoint::get(QStringLiteral("/fund_ledger/user/") + net::path_segment(user_id) + tail, {},
                              check, net::Auth::Token);
}

// A member as text: a text unchanged, a number its digits, absent or null nothing; a value of the
// wrong kind (an object, a list, true or false) reads "--" and sets `unreadable` when given.
std::optional<QString> text_member(const json &object, const char *key, bool *unreadable = nullptr)
{
    const json *value = json_read::member(object, key);
    if (!value)
        return std::nullopt;
    // An empty text comes back as an empty text, not as std::nullopt, so callers can still tell it
    // from a missing member.
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    if (value->is_number())
        return json_text(*value);
    // The flag is raised and never lowered here, so one flag can be shared by several reads.
    // Callers that pass none, such as those reading a ledger's name, still get the "--".
    if (unreadable)
        *unreadable = true;
    return QStringLiteral("--");
}

// The holdings of a list: null and empty objects are left out, entries that are no object kept as
// unreadable.
QList<LedgerHolding> holding_rows(const json &holdings)
{
    QList<LedgerHolding> rows;
    // Holdings of the wrong type cost this ledger its rows but do not refuse the other ledgers.
    if (!holdings.is_array())
        return rows;
    rows.reserve(qsizetype(holdings.size()));
    for (const json &h : holdings) {
        LedgerHolding row = read_ledger_holding(h);
        // Of the list [null, {}, 5, {"id": 1}] the last two stay: null and {} are neither a
        // Holding nor unreadable, 5 is Empty but unreadable, and the object is a Holding.
        if (row.entry == LedgerHolding::Entry::Holding || row.unreadable)
            rows.append(std::move(row));
    }
    return rows;
}

// A total of the summary: missing counts as 0; null or no number is empty.
std::optional<double> total_member(const json &summary, const char *key)
{
    // contains has to be asked first, because member alone cannot tell a missing total (0) from
    // one sent as null (empty).
    if (!summary.contains(key))
        return 0.0;
    const json *value = json_read::member(summary, key);
    const std::optional<double> number = value ? json_read::number(*value) : std::nullopt;
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    return number;
}

// The check of a ledger's read requests: no HTTP status test (a status of 400 and above fails at
// the network step), the ApiResponse envelope, `data` optional (absent or null: empty).
net::ReplyCheck ledger_check(const QString &network_prefix, const QString &parse_prefix,
                             const QString &envelope_prefix)
{
    net::ReplyCheck check;
    check.network_prefix = network_prefix;
    check.status_text = network_prefix;
    check.expected_status = 0;
    check.parse_prefix = parse_prefix;
    check.envelope_prefix = envelope_prefix;
    // The payload step gets the same opening words as the parse step, as both report a reply that
    // cannot be understood.
    check.payload_prefix = parse_prefix;
    check.payload_optional = true;
    return check;
}

// A GET of "/fund_ledger/<ledger><tail>" with the user's token.
net::Endpoint ledger_get(LedgerId ledger, const QString &tail, const net::ReplyCheck &check)
{
    return detail::ledger_read(detail::ledger_path(ledger, tail), check);
}

// An amount: missing, null or a no-value text counts as 0; anything else that reads as no number is
// empty.
std::optional<double> amount_member(const json &row, const char *key)
{
    // "--" gives 0, 12.5 gives 12.5 and a word gives an empty value; LedgerFigure::amount() makes
    // the choice from `present` and `number`.
    return read_ledger_figure(row, key).amount();
}

// A text that shows "--" when it is missing, null or empty; any other value its display text.
std::optional<QString> shown_text_member(const json &row, const char *key)
{
    const json *value = json_read::member(row, key);
    if (!value || (value->is_string() && value->get<std::string>().empty()))
        return std::nullopt;
    return json_text(*value);
}

// Walks `data`, its `stocks` and each stock's `funds`. Something missing at any of these levels
// means none, a container of the wrong type refuses the whole reply, and a list entry that is no
// object is skipped. `error` gets only the bare reason; fetch_stock_portfolio puts the prefix
// before it.
std::optional<QList<PortfolioStock>> read_stocks(const json &data, QString &error)
{
    QList<PortfolioStock> stocks;
    if (data.is_null())
        return stocks;
    if (!data.is_object()) {
        error = QStringLiteral("data 不是对象");
        return std::nullopt;
    }
    const json *list = json_read::member(data, "stocks");
    if (!list)
        return stocks;
    if (!list->is_array()) {
        error = QStringLiteral("stocks 不是列表");
        return std::nullopt;
    }
    for (const json &row : *list) {
        // An entry that is no object has no stock to show; the others are kept.
        if (!row.is_object())
            continue;
        PortfolioStock stock;
        stock.stock_name = json_read::text(row, "stock_name").value_or(QString());
        stock.stock_code = json_read::text(row, "stock_code").value_or(QString());
        stock.total_value = amount_member(row, "total_value");
        stock.ratio = amount_member(row, "ratio");
        // Unlike the amounts above, a missing price stays empty and does not become 0, so a price
        // that was not sent cannot pass for a price of zero.
        if (const json *price = json_read::member(row, "current_price"))
            stock.current_price = json_read::number(*price);
        stock.industry = shown_text_member(row, "industry");
        stock.listed_date = shown_text_member(row, "listed_date");
        if (const json *funds = json_read::member(row, "funds")) {
            if (!funds->is_array()) {
                error = QStringLiteral("funds 不是列表");
                // Leaving here also discards the stocks already read: one `funds` of the wrong
                // type refuses the list as a whole.
                return std::nullopt;
            }
            for (const json &fund : *funds) {
                if (!fund.is_object())
                    continue;
                // The values are matched to PortfolioFund by position. Code and name are both
                // QString, so swapping them would still compile.
                stock.funds.append({json_read::text(fund, "fund_code").value_or(QString()),
                                    json_read::text(fund, "fund_abbr").value_or(QString()),
                                    amount_member(fund, "hold_value")});
            }
        }
        stocks.append(std::move(stock));
    }
    return stocks;
}

} // namespace

// The loop looks for one character that is neither a dash nor a space. An empty text has none and
// so counts as no value, as does " -- "; "-5" does not, because of its digit.
bool is_no_value_text(const QString &value)
{
    for (const QChar c : value) {
        if (c != QLatin1Char('-') && !c.isSpace())
            return false;
    }
    return true;
}

// The rule itself lives in RowCheck; read_ledger_code goes through this function to decide whether
// a text may be used as a code.
bool is_usable_fund_code(const QString &code)
{
    return RowCheck::is_fund_code(code);
}

// Sorts a member into three states. Missing, null or "--" leaves `present` false; 12.5 sets
// `present` and `number`; "1.2%" sets `present` and `shown` but no `number`, which is what
// LedgerFigure::unreadable() tests for.
LedgerFigure read_ledger_figure(const json &object, const char *key)
{
    LedgerFigure figure;
    const json *value = json_read::member(object, key);
    if (!value)
        return figure;
    // Set before the early return below, so a figure sent as "--" is absent and yet has as_text
    // true.
    figure.as_text = value->is_string();
    const QString shown =
        figure.as_text ? QString::fromStdString(value->get<std::string>()) : json_text(*value);
    // "" and "--" are what a service sends for a figure it has not got yet: absent, not unreadable.
    if (figure.as_text && is_no_value_text(shown))
        return figure;
    figure.present = true;
    figure.shown = shown;
    const std::optional<double> number = json_read::number(*value);
    // A number that is not finite stays present without a value. It then counts as unreadable and
    // cannot spoil a sum.
    if (number && std::isfinite(*number))
        figure.number = number;
    return figure;
}

// `unreadable` is set to true on a bad code and otherwise left alone, so the caller must start it
// at false and may share it with other reads.
QString read_ledger_fund_code(const json &object, bool &unreadable)
{
    return read_ledger_code(object, "fund_code", unreadable);
}

// A missing, null or empty code gives an empty text and leaves the flag alone. The text "019865"
// is returned as it is, while the number 19865 gives "--" and sets the flag.
QString read_ledger_code(const json &object, const char *key, bool &unreadable)
{
    const json *value = json_read::member(object, key);
    if (!value || (value->is_string() && value->get<std::string>().empty()))
        return QString();
    if (value->is_string()) {
        QString code = QString::fromStdString(value->get<std::string>());
        if (is_usable_fund_code(code))
            return code;
    }
    // A number (its leading zeros lost), a value of the wrong kind or a text that is no code.
    unreadable = true;
    // LedgerHolding::code_unreadable() compares with exactly this text, so the two must change
    // together.
    return QStringLiteral("--");
}

// Turns one entry of a holdings list into a row and has no failure result: whatever is wrong is
// recorded in `entry` and `unreadable`. The caller decides what to keep; holding_rows filters the
// rows, fetch_ledger_holdings keeps them all.
LedgerHolding read_ledger_holding(const json &h)
{
    LedgerHolding row;
    // Null must be tested before the next check. It is no object either, and would otherwise be
    // marked as an unreadable Empty entry.
    if (h.is_null()) {
        row.entry = LedgerHolding::Entry::Null;
        return row;
    }
    if (!h.is_object() || h.empty()) {
        row.entry = LedgerHolding::Entry::Empty;
        // An empty object is merely Empty, while a bare value such as 5 is Empty and unreadable.
        // holding_rows relies on this difference.
        row.unreadable = !h.is_object();
        return row;
    }
    bool unreadable = false;
    // Separates a missing number from a bad one: both give an empty result, but only a value that
    // was sent and is not whole raises the flag.
    const auto whole = [&h, &unreadable](const char *key) -> std::optional<qint64> {
        const json *value = json_read::member(h, key);
        const std::optional<long long> number = value ? json_read::whole(*value) : std::nullopt;
        if (value && !number)
            unreadable = true;
        return number ? std::optional<qint64>(qint64(*number)) : std::nullopt;
    };
    row.id = whole("id");
    row.ledger_id = whole("ledger_id");
    row.fund_code = read_ledger_fund_code(h, unreadable);
    row.fund_abbr = text_member(h, "fund_abbr", &unreadable);
    row.fund_type = text_member(h, "fund_type", &unreadable);
    row.last_day_date = text_member(h, "last_day_date", &unreadable);
    // This table and `keys` below are parallel: the figure at an index is filled from the key at
    // the same index. A new figure must be added to both at the same position, or values land in
    // the wrong fields.
    LedgerFigure LedgerHolding::*const figures[] = {
        &LedgerHolding::market_value,          &LedgerHolding::total_cost,
        &LedgerHolding::total_shares,          &LedgerHolding::total_profit,
        &LedgerHolding::profit_rate,           &LedgerHolding::yesterday_profit,
        &LedgerHolding::yesterday_profit_rate, &LedgerHolding::latest_net_value};
    const char *const keys[] = {"market_value",          "total_cost",      "total_shares",
                                "total_profit",          "profit_rate",     "yesterday_profit",
                                "yesterday_profit_rate", "latest_net_value"};
    for (size_t i = 0; i < std::size(keys); ++i) {
        row.*figures[i] = read_ledger_figure(h, keys[i]);
        // The flag is joined with its old value so that a later good figure does not clear it. The
        // parentheses are needed because the call would otherwise bind before the member pointer.
        unreadable = unreadable || (row.*figures[i]).unreadable();
    }
    row.unreadable = unreadable;
    return row;
}

namespace readers {

// Takes the whole body and not the payload, because a missing `data` is an empty list while a null
// `data` is an error, and the two must still be distinguishable here.
std::optional<QList<LedgerEntry>> ledger_list(const json &body, QString &error)
{
    const auto data = body.find("data");
    if (data == body.end())
        return QList<LedgerEntry>();
    std::optional<QList<LedgerEntry>> rows;
    if (data->is_null())
        error = QStringLiteral("账本列表为空值");
    else
        rows = read_ledger_rows(*data, error);
    // Both error cases above set a bare reason, and the prefix is added once at this point.
    if (!rows)
        error = ledger_list_prefix + error;
    return rows;
}

// Checks the shape of `data`, `summary` and `ledgers` before reading anything, so the code after
// the check can loop over the ledgers without testing their type again. A null or missing part
// passes and reads as nothing.
std::optional<LedgerStatistics> ledger_statistics(const json &data, QString &error)
{
    // True when the key was sent, is not null and has the wrong type: `summary` must be an object,
    // `ledgers` a list. The tests run in this order so that data[key] is not used on a key that is
    // missing.
    const auto wrong = [&](const char *key) {
        return data.is_object() && data.contains(key) && !data[key].is_null() &&
               (std::string(key) == "summary" ? !data[key].is_object() : !data[key].is_array());
    };
    if ((!data.is_null() && !data.is_object()) || wrong("summary") || wrong("ledgers")) {
        // This is the complete text, prefix included; fetch_ledger_statistics passes it on without
        // adding one.
        error = QStringLiteral("解析汇总统计信息失败: 数据格式不符");
        return std::nullopt;
    }
    LedgerStatistics statistics;
    const json *summary = json_read::member(data, "summary");
    // Stands in for a missing or null summary, so that each total finds its key missing and
    // becomes 0. It is a named local because `totals` may refer to it.
    const json empty = json::object();
    const json &totals = summary ? *summary : empty;
    // Filled by position in the order of LedgerTotals. All five have the same type, so a wrong
    // order would not be caught by the compiler.
    statistics.summary = {total_member(totals, "total_market_value"), total_member(totals, "total_profit"),
                          total_member(totals, "total_profit_rate"),
                          total_member(totals, "total_yesterday_profit"),
                          total_member(totals, "total_yesterday_profit_rate")};
    if (const json *ledgers = json_read::member(data, "ledgers")) {
        for (const json &ledger : *ledgers) {
            if (!ledger.is_object())
                continue;
            statistics.ledgers.append(
                {text_member(ledger, "ledger_name").value_or(QString()),
                 read_ledger_figure(ledger, "market_value"), read_ledger_figure(ledger, "total_profit"),
                 read_ledger_figure(ledger, "profit_rate"), read_ledger_figure(ledger, "yesterday_profit"),
                 read_ledger_figure(ledger, "yesterday_profit_rate"), fund_count(ledger, "positive_funds"),
                 fund_count(ledger, "negative_funds")});
        }
    }
    return statistics;
}

// Refuses only a `data` that is neither null nor a list. Below that level an entry that is no
// object is skipped, and the text in `error` is already complete.
std::optional<QList<LedgerHoldings>> ledgers_with_holdings(const json &data, QString &error)
{
    if (!data.is_null() && !data.is_array()) {
        error = QStringLiteral("解析所有账本基金数据失败: data 不是列表");
        return std::nullopt;
    }
    QList<LedgerHoldings> ledgers;
    if (data.is_null())
        return ledgers;
    // Every holding is kept, an unreadable one marked: the page shows it and leaves it out of the map.
    ledgers.reserve(qsizetype(data.size()));
    for (const json &ledger : data) {
        if (!ledger.is_object())
            continue;
        const json *holdings = json_read::member(ledger, "holdings");
        // A ledger without holdings still gets its entry, with an empty list, and a missing name
        // stays empty for the caller to deal with.
        ledgers.append({text_member(ledger, "ledger_name"),
                        holdings ? holding_rows(*holdings) : QList<LedgerHolding>()});
    }
    return ledgers;
}

// Gives one point for each entry with a date, in the order of the reply. A point may lack a valid
// date or a rate, so callers must check both before using them.
std::optional<QList<YieldPoint>> yield_trend(const json &data, QString &error)
{
    if (!data.is_null() && !data.is_object()) {
        error = QStringLiteral("解析汇总收益走势数据失败: 数据格式不符");
        return std::nullopt;
    }
    // `data` may be null here; there is then no trend, and the answer is an empty list.
    const json *trend = json_read::member(data, "profit_trend");
    if (trend && !trend->is_array()) {
        error = QStringLiteral("解析汇总收益走势数据失败: profit_trend 不是列表");
        return std::nullopt;
    }
    QList<YieldPoint> points;
    if (!trend)
        return points;
    points.reserve(qsizetype(trend->size()));
    for (const json &entry : *trend) {
        const QString date_text = text_member(entry, "date").value_or(QString());
        if (date_text.isEmpty())
            continue; // no date: left out
        const json *rate = json_read::member(entry, "profit_rate");
        // A missing or null rate is 0, but one that was sent and does not read is empty, so it is
        // not mistaken for a day without change.
        std::optional<double> value = rate ? json_read::number(*rate) : std::optional<double>(0.0);
        if (value && !std::isfinite(*value))
            value.reset();
        // The date "2025-09-30" gives a valid QDate. "2025/09/30" does not match the format, so
        // its point is kept with an invalid date instead of being dropped.
        points.append({QDate::fromString(date_text, QStringLiteral("yyyy-MM-dd")), value});
    }
    return points;
}

std::optional<QList<PortfolioStock>> stock_portfolio(const json &data, QString &error)
{
    return read_stocks(data, error);
}

} // namespace readers

QNetworkReply *fetch_ledgers(const QString &user_id, QObject *context, Handler<QList<LedgerEntry>> done,
                             FailureHandler failed)
{
    net::ReplyCheck check = net::ReplyCheck::with_prefix(ledger_list_prefix);
    // 0 switches off the HTTP status test, as in ledger_check.
    check.expected_status = 0;
    check.payload_optional = true;
    net::Endpoint endpoint =
        net::Endpoint::get(QStringLiteral("/fund_ledger/ledgers"),
                           net::make_query({{QStringLiteral("user_id"), user_id}}), check, net::Auth::Token);
    // Its own limit of 10 s, or the client's read limit where that is shorter.
    const int read_limit = net::ServiceClient::default_timeout();
    // A read limit of 30000 gives 10000 and one of 5000 stays 5000. A limit of 0 or less gives
    // 10000; without that test std::min would pick it as the shorter one.
    endpoint.timeout_ms = read_limit > 0 ? std::min(10000, read_limit) : 10000;
    // Hands over the body where the other calls hand over the payload, since readers::ledger_list
    // looks for `data` itself.
    auto read = [](const net::ReplyResult &result, QString &error) {
        return readers::ledger_list(result.body, error);
    };
    return detail::fetch<QList<LedgerEntry>>(endpoint, context, std::move(read), std::move(done),
                                             std::move(failed));
}

QNetworkReply *fetch_ledger_statistics(const QString &user_id, QObject *context,
                                       Handler<LedgerStatistics> done, FailureHandler failed)
{
    const net::ReplyCheck check =
        summary_check(QStringLiteral("统计请求失败: "), QStringLiteral("统计请求失败."),
                      QStringLiteral("解析汇总统计信息失败: "), QStringLiteral("请求汇总统计信息返回错误: "));
    // Captures nothing, because the reader's error texts already carry their prefix.
    auto read = [](const net::ReplyResult &result, QString &error) {
        return readers::ledger_statistics(result.payload, error);
    };
    return detail::fetch<LedgerStatistics>(user_get(user_id, QStringLiteral("/ledger/statistics"), check),
                                           context, std::move(read), std::move(done), std::move(failed));
}

QNetworkReply *fetch_ledgers_with_holdings(const QString &user_id, QObject *context,
                                           Handler<QList<LedgerHoldings>> done, FailureHandler failed)
{
    net::ReplyCheck check = summary_check(
        QStringLiteral("查询所有账本基金列表失败。"), QStringLiteral("查询所有账本基金列表失败."),
        QStringLiteral("解析所有账本基金数据失败: "), QStringLiteral("请求汇总账本基金数据返回错误: "));
    // The network text of this call is a finished sentence and not a prefix ending in a colon, so
    // the detail is turned off.
    check.network_detail = false;
    auto read = [](const net::ReplyResult &result, QString &error) {
        return readers::ledgers_with_holdings(result.payload, error);
    };
    return detail::fetch<QList<LedgerHoldings>>(
        user_get(user_id, QStringLiteral("/ledgers-with-holdings"), check), context, std::move(read),
        std::move(done), std::move(failed));
}

QNetworkReply *fetch_yield_trend(const QString &user_id, QObject *context, Handler<QList<YieldPoint>> done,
                                 FailureHandler failed)
{
    const net::ReplyCheck check = summary_check(
        QStringLiteral("请求汇总收益走势失败: "), QStringLiteral("请求汇总收益走势失败."),
        QStringLiteral("解析汇总收益走势数据失败: "), QStringLiteral("响应收益走势数据返回错误: "));
    auto read = [](const net::ReplyResult &result, QString &error) {
        return readers::yield_trend(result.payload, error);
    };
    return detail::fetch<QList<YieldPoint>>(user_get(user_id, QStringLiteral("/yield-trend"), check), context,
                                            std::move(read), std::move(done), std::move(failed));
}

QNetworkReply *fetch_stock_portfolio(LedgerId ledger, QObject *context, Handler<QList<PortfolioStock>> done,
                                     FailureHandler failed)
{
    // Kept in a local because the check and the read callback both need it. The callback holds its
    // own copy, as it runs when the reply arrives, after this function has returned.
    const QString parse_prefix = QStringLiteral("解析重仓股票数据响应失败: ");
    const net::ReplyCheck check = ledger_check(QStringLiteral("请求重仓股票数据失败: "), parse_prefix,
                                               QStringLiteral("响应重仓股票数据返回错误: "));
    auto read = [parse_prefix](const net::ReplyResult &result, QString &error) {
        // The error comes back without a prefix, so a refusal reads, for example, "解析重仓股票数据响应失败:
        // stocks 不是列表".
        std::optional<QList<PortfolioStock>> stocks = readers::stock_portfolio(result.payload, error);
        if (!stocks)
            error = parse_prefix + error;
        return stocks;
    };
    return detail::fetch<QList<PortfolioStock>>(
        ledger_get(ledger, QStringLiteral("/holdings/stock-portfolio"), check), context, std::move(read),
        std::move(done), std::move(failed));
}

QNetworkReply *fetch_ledger_holdings(LedgerId ledger, QObject *context, Handler<QList<LedgerHolding>> done,
                                     FailureHandler failed, ContentType content_type)
{
    // Ends with an open bracket, which the read callback must close in any error it writes.
    const QString parse_prefix = QStringLiteral("解析持仓列表数据异常:(");
    const net::ReplyCheck check =
        summary_check(QStringLiteral("请求持仓列表数据失败: "), QStringLiteral("请求持仓列表数据失败."),
                      parse_prefix, QStringLiteral("持仓列表接口返回错误: "));
    auto read = [parse_prefix](const net::ReplyResult &result,
                               QString &error) -> std::optional<QList<LedgerHolding>> {
        const json &data = result.payload;
        QList<LedgerHolding> holdings;
        if (data.is_null())
            return holdings;
        if (!data.is_array()) {
            error = parse_prefix + QStringLiteral("data 不是列表)");
            return std::nullopt;
        }
        // Every entry is kept, an unreadable one marked: the page shows it and leaves it out of the
        // totals.
        holdings.reserve(qsizetype(data.size()));
        // Nothing is filtered, in contrast to holding_rows: the reply [null, {"id": 1}] gives two
        // rows, with the fund at index 1 as in the reply.
        for (const json &entry : data)
            holdings.append(read_ledger_holding(entry));
        return holdings;
    };
    // The empty QUrlQuery is there to reach the parameter after it, the content type chosen by the
    // caller.
    return detail::fetch<QList<LedgerHolding>>(
        detail::ledger_read(detail::ledger_holdings_path(ledger), check, QUrlQuery(), content_type), context,
        std::move(read), std::move(done), std::move(failed));
}

QNetworkReply *fetch_holding_daily_profit(LedgerId ledger, const QString &fund_code, QObject *context,
                                          Handler<QList<DailyProfitPoint>> done, FailureHandler failed)
{
    const QString parse_prefix = QStringLiteral("解析每日收益数据响应失败: ");
    const net::ReplyCheck check = ledger_check(QStringLiteral("请求每日收益数据失败: "), parse_prefix,
                                               QStringLiteral("响应每日收益数据返回错误: "));
    auto read = [parse_prefix](const net::ReplyResult &result,
                               QString &error) -> std::optional<QList<DailyProfitPoint>> {
        const json &data = result.payload;
        if (!data.is_null() && !data.is_object()) {
            error = parse_prefix + QStringLiteral("data 不是对象");
            return std::nullopt;
        }
        QList<DailyProfitPoint> points;
        // The same key is used at two levels: here `daily_profit` is the list of days, and inside
        // each entry it is that day's number.
        const json *list = json_read::member(data, "daily_profit");
        // A value of the wrong type is treated as no points and not as an error, unlike
        // `profit_trend` in readers::yield_trend.
        if (!list || !list->is_array())
            return points;
        points.reserve(qsizetype(list->size()));
        for (const json &entry : *list) {
            const json *value = json_read::member(entry, "daily_profit");
            // The date stays the service's text and an entry without one is kept with an empty
            // text, so the points match the reply's entries one for one. A missing profit becomes
            // 0, an unreadable one is empty.
            points.append({json_read::text(entry, "date").value_or(QString()),
                           value ? json_read::number(*value) : std::optional<double>(0.0)});
        }
        return points;
    };
    // The fund code becomes part of the path and so goes through path_segment, as the user id does
    // in user_get.
    return detail::fetch<QList<DailyProfitPoint>>(
        ledger_get(ledger,
                   QStringLiteral("/holdings/") + net::path_segment(fund_code) +
                       QStringLiteral("/daily-profit"),
                   check),
        context, std::move(read), std::move(done), std::move(failed));
}

} // namespace services
