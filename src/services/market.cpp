#include "services/market.h"

#include "common/json_read.h"
#include "services/market_rows.h"
#include "services/readers/market_readers.h"
#include "services/service_request.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace services {

using market_rows::json;

namespace {

const QString DAY_FORMAT = QStringLiteral("yyyy-MM-dd");
const QString ROW_TIME_FORMAT = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// ---- figures of feed rows ------------------------------------------------------------------

// A figure: a JSON number or a decimal text; nothing for anything else, and for a row that is
// not an object.
std::optional<double> figure(const json &row, const char *key)
{
    const json *value = json_read::member(row, key);
    return value ? json_read::number(*value) : std::nullopt;
}

// A percentage: as figure, and a text may end in "%" ("-1.5%").
std::optional<double> percent_figure(const json &row, const char *key)
{
    const json *value = json_read::member(row, key);
    if (!value || !value->is_string())
        return figure(row, key);
    QString text = QString::fromStdString(value->get_ref<const std::string &>()).trimmed();
    while (text.endsWith(QLatin1Char('%')))
        text.chop(1);
    return json_read::number(json(text.toStdString()));
}

// The name member of a row: a text as it is, "" when missing or null, "--" for another type.
QString name_of(const json &row, const char *key)
{
    const json *value = json_read::member(row, key);
    if (!value)
        return QString();
    return json_read::text(*value).value_or(QStringLiteral("--"));
}

// A figure of an intraday row: a number or a decimal text (trimmed); a missing member reads 0.
// Null, other types, non-numeric texts and non-finite values give nothing.
std::optional<double> minute_figure(const json &row, const char *key)
{
    const auto it = row.find(key);
    if (it == row.end())
        return 0.0;
    std::optional<double> value;
    if (it->is_string()) {
        const QString text = QString::fromStdString(it->get_ref<const std::string &>()).trimmed();
        value = json_read::number(json(text.toStdString()));
    } else {
        value = json_read::number(*it);
    }
    if (value && std::isfinite(*value))
        return value;
    return std::nullopt;
}

// A price of an intraday row: present and a number.
std::optional<double> minute_price(const json &row, const char *key)
{
    if (row.find(key) == row.end())
        return std::nullopt;
    return minute_figure(row, key);
}

// ---- times ---------------------------------------------------------------------------------

// A trade-date text: "YYYY-MM-DD", or "YYYY-MM-DDTHH:MM:SS" with an optional fraction of 1 to 6
// digits. The moment it stands for (a plain date: its midnight).
std::optional<QDateTime> trade_date_time(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?:T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,6}))?)?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(match.captured(1), DAY_FORMAT);
    if (!day.isValid())
        return std::nullopt;
    if (match.captured(2).isEmpty())
        return QDateTime(day, QTime(0, 0));
    QString fraction = match.captured(5);
    fraction = fraction.leftJustified(3, QLatin1Char('0')).left(3);
    const QTime time(match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt(),
                     fraction.toInt());
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(day, time);
}

// The number written by `count` digits of `text` from `from` (false when one is not a digit).
bool read_digits(std::string_view text, std::size_t from, std::size_t count, int *value)
{
    int v = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

// A date "yyyy-MM-dd" and a time "HH:mm:ss", every field at its full width.
bool read_plain(std::string_view date, std::string_view time, QDate *day, QTime *clock)
{
    if (date.size() != 10 || time.size() != 8 || date[4] != '-' || date[7] != '-' || time[2] != ':' ||
        time[5] != ':')
        return false;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    if (!read_digits(date, 0, 4, &y) || !read_digits(date, 5, 2, &mo) || !read_digits(date, 8, 2, &d) ||
        !read_digits(time, 0, 2, &h) || !read_digits(time, 3, 2, &mi) || !read_digits(time, 6, 2, &sec))
        return false;
    *day = QDate(y, mo, d);
    *clock = QTime(h, mi, sec);
    return day->isValid() && clock->isValid();
}

// Reads the times of route rows ("yyyy-MM-dd HH:mm:ss", local time) for one reply. On a day the
// local clock is not put forward or back every valid time of day is a valid local time, so a text
// in the plain form is read by its fields; any other text, or a day with a change of clock, goes
// through the full date-time parser.
class RowTimes
{
public:
    // The time of day of a route row, or nothing when it has no usable time.
    std::optional<QTime> of(const json &row, bool route1)
    {
        std::optional<QTime> time;
        if (route1) {
            const std::string *text = text_of(row, "时间");
            if (!text)
                return std::nullopt;
            const std::string_view view(*text);
            if (!(view.size() == 19 && view[10] == ' ' && read(view.substr(0, 10), view.substr(11), &time)))
                time = parsed(QString::fromStdString(*text));
        } else {
            const std::string *date = text_of(row, "price_date");
            const std::string *clock = text_of(row, "price_time");
            if (!date || !clock)
                return std::nullopt;
            if (!read(*date, *clock, &time))
                time =
                    parsed(QString::fromStdString(*date) + QLatin1Char(' ') + QString::fromStdString(*clock));
        }
        return time;
    }

private:
    // A non-empty text under `key`.
    static const std::string *text_of(const json &row, const char *key)
    {
        const auto it = row.find(key);
        if (it == row.end() || !it->is_string() || it->get_ref<const std::string &>().empty())
            return nullptr;
        return &it->get_ref<const std::string &>();
    }

    // The plain form on a steady day; false leaves the text to the full parser.
    bool read(std::string_view date, std::string_view clock, std::optional<QTime> *time)
    {
        QDate day;
        QTime read_time;
        if (!read_plain(date, clock, &day, &read_time) || !steady(day))
            return false;
        *time = read_time;
        return true;
    }

    static std::optional<QTime> parsed(const QString &text)
    {
        const QDateTime qdt = QDateTime::fromString(text, ROW_TIME_FORMAT);
        if (!qdt.isValid())
            return std::nullopt;
        return qdt.time();
    }

    // Whether local time runs at one offset from midnight to midnight on `day`.
    bool steady(const QDate &day)
    {
        if (day != day_) {
            const QDateTime start(day, QTime(0, 0));
            const QDateTime end(day.addDays(1), QTime(0, 0));
            day_ = day;
            steady_ = start.isValid() && end.isValid() && start.time() == QTime(0, 0) &&
                      end.time() == QTime(0, 0) && start.offsetFromUtc() == end.offsetFromUtc();
        }
        return steady_;
    }

    QDate day_;
    bool steady_ = false;
};

// ---- payloads ------------------------------------------------------------------------------

// The members of the quote rows of one feed.
struct QuoteKeys
{
    const char *name;
    const char *price;
    const char *change;
    const char *change_pct;
    bool pct_text; // the percentage may be a text ending in "%"
};

// The quotes of a list of rows; rows that are no objects are passed over.
std::optional<QList<IndexQuote>> quote_list(const json &payload, const QuoteKeys &keys)
{
    if (!payload.is_array())
        return std::nullopt;
    QList<IndexQuote> quotes;
    for (const json &row : payload) {
        if (!row.is_object())
            continue;
        quotes.append({name_of(row, keys.name), figure(row, keys.price), figure(row, keys.change),
                       keys.pct_text ? percent_figure(row, keys.change_pct) : figure(row, keys.change_pct)});
    }
    return quotes;
}

} // namespace

namespace readers {

// Route-1 quotes: rows `名称`, `最新价`, `涨跌额`, `涨跌幅`.
std::optional<QList<IndexQuote>> quote_rows(const json &payload)
{
    return quote_list(payload, {"名称", "最新价", "涨跌额", "涨跌幅", false});
}

// A-share route 2: rows `name`, `price`, `change_val`, `change_pct` (a percentage).
std::optional<QList<IndexQuote>> sina_quote_rows(const json &payload)
{
    return quote_list(payload, {"name", "price", "change_val", "change_pct", true});
}

// Route-2 members: an object keyed by index name, members `price`, `change`, `change_percent`.
std::optional<QList<IndexQuote>> quote_members(const json &payload)
{
    if (!payload.is_object())
        return std::nullopt;
    QList<IndexQuote> quotes;
    for (auto it = payload.begin(); it != payload.end(); ++it)
        quotes.append({QString::fromStdString(it.key()), figure(it.value(), "price"),
                       figure(it.value(), "change"), figure(it.value(), "change_percent")});
    return quotes;
}

std::optional<QList<BoardRow>> board_rows(const json &payload, BoardFeed feed)
{
    if (!payload.is_array())
        return std::nullopt;
    QList<BoardRow> rows;
    rows.reserve(qsizetype(payload.size()));
    for (const json &item : payload) {
        if (!item.is_object())
            continue;
        BoardRow row;
        switch (feed) {
        case BoardFeed::IndustrySummary:
        case BoardFeed::IndustryName:
            row.name = name_of(item, feed == BoardFeed::IndustrySummary ? "板块" : "板块名称");
            row.value = row.sort_key = figure(item, "涨跌幅");
            break;
        case BoardFeed::IndustryCapital:
            row.name = name_of(item, "行业");
            row.value = figure(item, "流入资金");
            row.change = row.sort_key = figure(item, "净额");
            row.percent = figure(item, "行业-涨跌幅");
            break;
        case BoardFeed::Concept:
            row.name = name_of(item, "行业");
            row.value = row.sort_key = figure(item, "行业-涨跌幅");
            break;
        }
        rows.append(row);
    }
    return rows;
}

std::optional<QList<NewsItem>> news_items(const json &payload, const char *text_key)
{
    if (!payload.is_array())
        return std::nullopt;
    QList<NewsItem> items;
    for (const json &record : payload) {
        NewsItem item;
        item.text = json_read::text(record, text_key).value_or(QString());
        if (record.is_object()) {
            // A link is a text; anything else is no link.
            QString link = json_read::text(record, "url").value_or(QString());
            if (link.isEmpty())
                link = json_read::text(record, "新闻链接").value_or(QString());
            item.link = link;
        }
        items.append(item);
    }
    return items;
}

} // namespace readers

using namespace readers;

namespace {

// ---- requests ------------------------------------------------------------------------------

// The check of a feed: HTTP status 200, a JSON body, `code` 200; `data` judged by the reader.
net::ReplyCheck feed_check()
{
    net::ReplyCheck check = net::ReplyCheck::api(QString());
    check.payload_optional = true;
    return check;
}

// The check of a fund flow: no status test, a JSON body, `code` 200, `data` optional.
net::ReplyCheck fund_flow_check()
{
    net::ReplyCheck check = net::ReplyCheck::api(QString(), false);
    check.payload_optional = true;
    return check;
}

Failure payload_failure(const QString &text, int http_status)
{
    Failure failure;
    failure.stage = Stage::Payload;
    failure.text = failure.detail = text;
    failure.http_status = http_status;
    return failure;
}

Failure records_failure(const QString &text, int http_status)
{
    Failure failure = Failure::records(QString(), text);
    failure.http_status = http_status;
    return failure;
}

// Sends a feed request: an empty `data` fails at the payload, one `read` cannot take at the
// records.
template <class T, class Read>
QNetworkReply *send_feed(const net::Endpoint &endpoint, QObject *context, Read read, Handler<T> done,
                         FailureHandler failed)
{
    return net::call(
        endpoint, context,
        [read = std::move(read), done, failed](const net::ReplyResult &result) {
            if (market_rows::empty_payload(result.payload)) {
                if (failed)
                    failed(payload_failure(QStringLiteral("数据为空"), result.http_status));
                return;
            }
            std::optional<T> records = read(result.payload);
            if (!records) {
                if (failed)
                    failed(records_failure(QStringLiteral("数据格式不符"), result.http_status));
                return;
            }
            if (done)
                done(*records);
        },
        [failed](const net::ReplyResult &result) {
            if (failed)
                failed(detail::failure_of(result));
        });
}

template <class T, class Read>
QNetworkReply *send_feed(const QString &path, QObject *context, Read read, Handler<T> done,
                         FailureHandler failed)
{
    return send_feed<T>(net::Endpoint::get(path, {}, feed_check()), context, std::move(read), std::move(done),
                        std::move(failed));
}

// One feed of index quotes: its path and how its payload reads.
struct QuoteFeed
{
    const char16_t *path;
    std::optional<QList<IndexQuote>> (*read)(const json &payload);
};

template <const QuoteFeed &feed>
QNetworkReply *fetch_quotes(QObject *context, Handler<QList<IndexQuote>> done, FailureHandler failed)
{
    return send_feed<QList<IndexQuote>>(QString::fromUtf16(feed.path), context, feed.read, std::move(done),
                                        std::move(failed));
}

constexpr QuoteFeed zh_index_spot{u"/stock_index/stock_zh_index_spot_sina", quote_rows};
constexpr QuoteFeed zh_index_sina{u"/stock_index/a_stock_index_from_sina", sina_quote_rows};
constexpr QuoteFeed hk_index_spot{u"/stock_index/stock_hk_index_spot_sina", quote_rows};
constexpr QuoteFeed hk_index_em{u"/stock_index/hk_stock_index_from_em", quote_members};
constexpr QuoteFeed usa_index_spot{u"/stock_index/index_global_spot_em", quote_rows};
constexpr QuoteFeed usa_index_em{u"/stock_index/usa_stock_index_from_em", quote_members};

// Sends an industry board request. A board none of whose rows carries a readable change (rows that
// are no records, or whose change is missing or of the wrong kind) has nothing to rank or show: it
// fails at the payload, as an empty one does, and changes no card.
QNetworkReply *send_board(const QString &path, BoardFeed feed, QObject *context,
                          Handler<QList<BoardRow>> done, FailureHandler failed)
{
    return send_feed<QList<BoardRow>>(
        path, context, [feed](const json &payload) { return board_rows(payload, feed); },
        [done, failed](const QList<BoardRow> &rows) {
            const bool ranked = std::any_of(rows.cbegin(), rows.cend(),
                                            [](const BoardRow &row) { return row.sort_key.has_value(); });
            if (!ranked) {
                if (failed)
                    failed(payload_failure(QStringLiteral("数据为空"), 200));
                return;
            }
            if (done)
                done(rows);
        },
        failed); // a copy: the handler above keeps its own
}

QNetworkReply *send_fund_flow(const QString &path, BoardFeed feed, QObject *context,
                              Handler<QList<BoardRow>> done, FailureHandler failed)
{
    net::Endpoint endpoint = net::Endpoint::get(
        path, net::make_query({{QStringLiteral("symbol"), QStringLiteral("即时")}}), fund_flow_check());
    endpoint.content_type.clear();
    return net::call(
        endpoint, context,
        [feed, done, failed](const net::ReplyResult &result) {
            const std::optional<QList<BoardRow>> rows =
                result.payload.is_null() ? QList<BoardRow>() : board_rows(result.payload, feed);
            if (!rows) {
                if (failed)
                    failed(records_failure(QStringLiteral("数据格式不符"), result.http_status));
                return;
            }
            if (done)
                done(*rows);
        },
        [failed](const net::ReplyResult &result) {
            if (failed)
                failed(detail::failure_of(result));
        });
}

} // namespace

namespace market_rows {

bool empty_payload(const json &payload)
{
    if (payload.is_null())
        return true;
    if (payload.is_boolean())
        return !payload.get<bool>();
    if (payload.is_number())
        return payload.get<double>() == 0.0;
    if (payload.is_string() || payload.is_array() || payload.is_object())
        return payload.empty() || (payload.is_string() && payload.get_ref<const std::string &>().empty());
    return false;
}

std::optional<QList<QDateTime>> trade_dates(const json &payload)
{
    if (!payload.is_array())
        return std::nullopt;
    QList<QDateTime> moments;
    for (const json &record : payload) {
        const auto text = json_read::text(record, "trade_date");
        if (!text)
            continue;
        if (const auto moment = trade_date_time(*text))
            moments.append(*moment);
    }
    return moments;
}

std::optional<QList<IntradayRow>> intraday_rows(const json &payload, bool route1)
{
    if (!payload.is_array())
        return std::nullopt;
    QList<IntradayRow> rows;
    rows.reserve(qsizetype(payload.size()));
    RowTimes times;
    int index = -1;
    for (const json &row : payload) {
        ++index;
        if (!row.is_object())
            continue;
        const auto time = times.of(row, route1);
        if (!time)
            continue;
        rows.append({index, *time, minute_price(row, route1 ? "收盘" : "price"),
                     minute_figure(row, route1 ? "成交量" : "volume")});
    }
    return rows;
}

} // namespace market_rows

int abort_calls_but(QObject *context, const QNetworkReply *keep)
{
    return net::abort_calls(context, keep);
}

const IndexQuoteCall fetch_zh_index_spot = fetch_quotes<zh_index_spot>;
const IndexQuoteCall fetch_zh_index_sina = fetch_quotes<zh_index_sina>;
const IndexQuoteCall fetch_hk_index_spot = fetch_quotes<hk_index_spot>;
const IndexQuoteCall fetch_hk_index_em = fetch_quotes<hk_index_em>;
const IndexQuoteCall fetch_usa_index_spot = fetch_quotes<usa_index_spot>;
const IndexQuoteCall fetch_usa_index_em = fetch_quotes<usa_index_em>;

QNetworkReply *fetch_industry_board_summary(QObject *context, Handler<QList<BoardRow>> done,
                                            FailureHandler failed)
{
    return send_board(QStringLiteral("/stock_index/stock_board_industry_summary_ths"),
                      BoardFeed::IndustrySummary, context, std::move(done), std::move(failed));
}

QNetworkReply *fetch_industry_board_names(QObject *context, Handler<QList<BoardRow>> done,
                                          FailureHandler failed)
{
    return send_board(QStringLiteral("/stock_index/stock_board_industry_name_em"), BoardFeed::IndustryName,
                      context, std::move(done), std::move(failed));
}

QNetworkReply *fetch_industry_fund_flow(QObject *context, Handler<QList<BoardRow>> done,
                                        FailureHandler failed)
{
    return send_fund_flow(QStringLiteral("/stock_index/stock_fund_flow_industry"), BoardFeed::IndustryCapital,
                          context, std::move(done), std::move(failed));
}

QNetworkReply *fetch_concept_fund_flow(QObject *context, Handler<QList<BoardRow>> done, FailureHandler failed)
{
    return send_fund_flow(QStringLiteral("/stock_index/stock_fund_flow_concept"), BoardFeed::Concept, context,
                          std::move(done), std::move(failed));
}

QNetworkReply *fetch_news_main_cx(QObject *context, Handler<QList<NewsItem>> done, FailureHandler failed)
{
    return send_feed<QList<NewsItem>>(
        QStringLiteral("/index/stock_news_main_cx"), context,
        [](const json &payload) { return news_items(payload, "summary"); }, std::move(done),
        std::move(failed));
}

QNetworkReply *fetch_news_em(QObject *context, Handler<QList<NewsItem>> done, FailureHandler failed)
{
    return send_feed<QList<NewsItem>>(
        QStringLiteral("/index/stock_news_em"), context,
        [](const json &payload) { return news_items(payload, "新闻标题"); }, std::move(done),
        std::move(failed));
}

QNetworkReply *fetch_trade_dates(QObject *context, Handler<QList<QDateTime>> done, FailureHandler failed)
{
    return send_feed<QList<QDateTime>>(QStringLiteral("/fund/trade_date"), context, market_rows::trade_dates,
                                       std::move(done), std::move(failed));
}

QNetworkReply *fetch_index_minutes(const QString &symbol, const QString &period, const QString &start_date,
                                   const QString &end_date, QObject *context,
                                   Handler<QList<IntradayRow>> done, FailureHandler failed)
{
    // The times go out like every other query value, with everything but the unreserved characters
    // percent-encoded: the blank as %20 and the colons as %3A too ("09:30:00" -> "09%3A30%3A00").
    // A server decodes both alike, and one rule for all values keeps a "+" or "&" from changing
    // what the service reads.
    QUrlQuery query;
    net::add_query_item(query, QStringLiteral("symbol"), symbol);
    net::add_query_item(query, QStringLiteral("period"), period);
    net::add_query_item(query, QStringLiteral("start_date"), start_date);
    net::add_query_item(query, QStringLiteral("end_date"), end_date);
    return send_feed<QList<IntradayRow>>(
        net::Endpoint::get(QStringLiteral("/index/index_zh_a_hist_min_em"), query, feed_check()), context,
        [](const json &payload) { return market_rows::intraday_rows(payload, true); }, std::move(done),
        std::move(failed));
}

QNetworkReply *fetch_shanghai_day_trend(const QString &date, QObject *context,
                                        Handler<QList<IntradayRow>> done, FailureHandler failed)
{
    return send_feed<QList<IntradayRow>>(
        net::Endpoint::get(QStringLiteral("/index/get_day_shang_zheng_trend"),
                           net::make_query({{QStringLiteral("date"), date}}), feed_check()),
        context, [](const json &payload) { return market_rows::intraday_rows(payload, false); },
        std::move(done), std::move(failed));
}

} // namespace services
