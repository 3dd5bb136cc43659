/*
 * Fetches five lists of fund statistics and turns each reply into a StatsRows. Each call builds an
 * endpoint whose net::ReplyCheck judges transport, status, JSON and `code`, and a reader then
 * takes the payload apart. Holders and scale go through fetch_em_rows, which handles both outcomes
 * itself because it folds nearly all failures into one text; the other three hand their reader to
 * detail::fetch. The readers keep no state and do no networking: they answer rows, or nullopt with
 * `error` filled in, and a payload without rows is an empty success.
 */
#include "services/market_stats.h"

#include "common/json_read.h"
#include "common/reply_check.h"
#include "common/service_client.h"
#include "services/readers/market_stats_readers.h"
#include "services/record_reader.h"
#include "services/service_request.h"

namespace services {

using detail::json;

namespace {

// The check of a statistics call: a network error `network_text` alone, another HTTP status
// `status_text` alone, an unreadable body `parse_prefix` + the reader's text, a `code` other than
// 200 `envelope_prefix` + `message` ("None" without one). The payload `payload_key` may be absent.
net::ReplyCheck report_check(const QString &network_text, const QString &status_text,
                             const QString &parse_prefix, const QString &envelope_prefix,
                             const QString &payload_key = QStringLiteral("data"))
{
    net::ReplyCheck check;
    check.network_prefix = network_text;
    check.network_detail = false;
    check.expected_status = 200;
    check.status_text = status_text;
    check.parse_prefix = parse_prefix;
    check.envelope = net::Envelope::ApiResponse;
    check.envelope_prefix = envelope_prefix;
    // A failure without a message shows the value text of the absent message.
    check.missing_detail = QStringLiteral("None");
    check.payload_key = payload_key;
    // A payload failure opens with the same words as an unreadable body, so the user sees one kind
    // of "解析...数据异常:" text for both.
    check.payload_prefix = parse_prefix;
    // The readers turn a null payload into an empty StatsRows, so the check has to let an absent
    // one through; otherwise a reply with nothing to list would reach the failure handler.
    check.payload_optional = true;
    return check;
}

// A list of rows from the service's own statistics (holders, scale): one failure text for every
// failure but a `code` other than 200 in an object body, which shows its message.
QNetworkReply *fetch_em_rows(const QString &path, const QString &subject, QObject *context,
                             Handler<StatsRows> done, FailureHandler failed)
{
    const QString failed_text = QStringLiteral("查询") + subject + QStringLiteral("失败.");
    // The plain text ends in a full stop and the envelope prefix in a colon, since the message
    // follows it: "查询规模变动失败." against "查询规模变动失败:" + the message.
    net::ReplyCheck check = report_check(failed_text, failed_text, failed_text,
                                         QStringLiteral("查询") + subject + QStringLiteral("失败:"));
    // Qt reports an HTTP error status as a network error too. With this set, such a reply is
    // judged by its status; the wording is the same either way, as both texts are `failed_text`.
    check.status_before_network = true;
    return net::call(
        net::Endpoint::get(path, {}, check), context,
        [done, failed, failed_text](const net::ReplyResult &result) {
            QString error;
            // `failed_text` also serves as the text for a payload that is no list, so that failure
            // reads like the others.
            const std::optional<StatsRows> rows = readers::stats_rows(result.payload, failed_text, error);
            if (rows) {
                if (done)
                    done(*rows);
            } else if (failed) {
                // This failure arises after the check has passed, so it is built here by hand. The
                // prefix is empty because `error` is already the whole sentence, and the status is
                // copied over from the reply.
                Failure failure = Failure::records(QString(), error);
                failure.http_status = result.http_status;
                failed(failure);
            }
        },
        [failed, failed_text](const net::ReplyResult &result) {
            if (!failed)
                return;
            // Only the text is replaced below; whatever else failure_of took from the result
            // stays. A body {"code": 500, "message": "x"} keeps its "失败:x" text, while a list body
            // failing at the same stage gets `failed_text`.
            Failure failure = detail::failure_of(result);
            // A body that is no JSON object is a failed query like a wrong status.
            if (!(result.failed_at == net::Stage::Envelope && result.body.is_object()))
                failure.text = failed_text;
            failed(failure);
        });
}

// A list of rows of a fund report (allocations): `data` rows, with the texts of `subject`.
QNetworkReply *fetch_report_rows(const QString &path, const QUrlQuery &query, const QString &subject,
                                 QObject *context, Handler<StatsRows> done, FailureHandler failed)
{
    const QString parse_prefix = QStringLiteral("解析") + subject + QStringLiteral("数据异常:");
    const net::Endpoint endpoint = net::Endpoint::get(
        path, query,
        report_check(QStringLiteral("查询") + subject + QStringLiteral("请求失败."),
                     QStringLiteral("查询") + subject + QStringLiteral("失败."), parse_prefix,
                     QStringLiteral("查询") + subject + QStringLiteral("失败:")));
    // The reader runs after this function has returned, so it owns its text by value instead of
    // referring to `parse_prefix`.
    auto read = [not_rows = parse_prefix + QStringLiteral("data 不是记录列表")](
                    const net::ReplyResult &result, QString &error) {
        return readers::stats_rows(result.payload, not_rows, error);
    };
    return detail::fetch<StatsRows>(endpoint, context, std::move(read), std::move(done), std::move(failed));
}

} // namespace

QNetworkReply *fetch_fund_hold_structure(QObject *context, Handler<StatsRows> done, FailureHandler failed)
{
    return fetch_em_rows(QStringLiteral("/fund/fund_hold_structure_em"), QStringLiteral("持有人结构"),
                         context, std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_scale_change(QObject *context, Handler<StatsRows> done, FailureHandler failed)
{
    return fetch_em_rows(QStringLiteral("/fund/fund_scale_change_em"), QStringLiteral("规模变动"), context,
                         std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_asset_allocation(QObject *context, Handler<StatsRows> done, FailureHandler failed)
{
    return fetch_report_rows(QStringLiteral("/fund/fund_report_asset_allocation_cninfo"), {},
                             QStringLiteral("基金资产配置"), context, std::move(done), std::move(failed));
}

// The date goes into the query as given, with no check of its form here.
QNetworkReply *fetch_fund_industry_allocation(const QString &report_date, QObject *context,
                                              Handler<StatsRows> done, FailureHandler failed)
{
    return fetch_report_rows(QStringLiteral("/fund/fund_report_industry_allocation_cninfo"),
                             net::make_query({{QStringLiteral("date"), report_date}}),
                             QStringLiteral("基金行业配置"), context, std::move(done), std::move(failed));
}

QNetworkReply *fetch_fund_heavily_held_stocks(const QString &report_date, int page, QObject *context,
                                              Handler<StatsRows> done, FailureHandler failed)
{
    const QString parse_prefix = QStringLiteral("解析基金重仓股数据异常:");
    QUrlQuery query;
    net::add_query_item(query, QStringLiteral("date"), report_date);
    net::add_query_item(query, QStringLiteral("page"), QString::number(page));
    // The payload key is `results`, not `data`: this reply keeps its rows one level deeper, in an
    // object that also carries the paging figures.
    net::ReplyCheck check =
        report_check(QStringLiteral("查询基金重仓股请求失败."), QStringLiteral("查询基金重仓股失败."),
                     parse_prefix, QStringLiteral("查询基金重仓股失败:"), QStringLiteral("results"));
    // Replaces the "None" set by report_check, so a `code` other than 200 without a message reads
    // "查询基金重仓股失败:未知错误".
    check.missing_detail = QStringLiteral("未知错误");
    const net::Endpoint endpoint =
        net::Endpoint::get(QStringLiteral("/fund/fund_report_stock_cninfo"), query, check);
    auto read = [parse_prefix](const net::ReplyResult &result, QString &error) {
        return readers::heavily_held_stocks(result.payload, parse_prefix, error);
    };
    return detail::fetch<StatsRows>(endpoint, context, std::move(read), std::move(done), std::move(failed));
}

namespace readers {

// Null and [] both leave `has_data` false. For [{"a": 1}, 5] the answer has one row and `left_out`
// 1; for [5] it has no rows, yet `has_data` is true, which tells it apart from an empty reply.
std::optional<StatsRows> stats_rows(const json &data, const QString &not_rows, QString &error)
{
    StatsRows rows;
    if (data.is_null() || (data.is_array() && data.empty()))
        return rows;
    if (!data.is_array()) {
        error = not_rows;
        return std::nullopt;
    }
    rows.has_data = true;
    for (const json &row : data) {
        // An element that is no object has nothing to show: it is left out and counted.
        if (row.is_object())
            rows.rows.append(detail::record_of(row));
        else
            ++rows.left_out;
    }
    return rows;
}

std::optional<StatsRows> heavily_held_stocks(const json &results, const QString &parse_prefix, QString &error)
{
    if (!results.is_null() && !results.is_object()) {
        error = parse_prefix + QStringLiteral("results 不是对象");
        return std::nullopt;
    }
    const json *data = json_read::member(results, "data");
    if (!data)
        return StatsRows();
    std::optional<StatsRows> rows =
        stats_rows(*data, parse_prefix + QStringLiteral("data 不是记录列表"), error);
    // An empty list returns before the paging figures are read, so its page count and size stay
    // absent even if the reply gives them.
    if (!rows || !rows->has_data)
        return rows;
    // A page count that is present must be usable: -1 or 1000001 fails the whole call although the
    // rows were read, while 0 passes. The upper bound also keeps the cast to int in range.
    if (const json *count = json_read::member(results, "page_count")) {
        const std::optional<long long> value = json_read::whole(*count);
        if (!value || *value < 0 || *value > 1000000) {
            error = parse_prefix + QStringLiteral("page_count 不是整数");
            return std::nullopt;
        }
        rows->page_count = int(*value);
    }
    // The page size is treated more leniently than the count: 0, 100001 or a value that is no
    // whole number just leaves it absent, and the rows are still answered.
    if (const std::optional<long long> size = json_read::whole(results, "page_size");
        size && *size > 0 && *size <= 100000)
        rows->page_size = int(*size);
    return rows;
}

} // namespace readers

} // namespace services
