#include "services/ledger_analysis.h"

#include "common/iso_day.h"
#include "common/json_read.h"
#include "services/ledger_paths.h"
#include "services/ledger_rows.h"
#include "services/service_request.h"

#include <QUrlQuery>
#include <utility>

namespace services {

using detail::json;

namespace {

// The check of a ledger read: the ApiResponse envelope, `data` optional (absent or null: empty).
// Without a status text the HTTP status is not read (a status of 400 and above still fails at the
// network step).
net::ReplyCheck read_check(const LedgerReadTexts &texts)
{
    net::ReplyCheck check;
    check.network_prefix = texts.network_prefix;
    check.status_text = texts.status_text.isEmpty() ? texts.network_prefix : texts.status_text;
    check.expected_status = texts.status_text.isEmpty() ? 0 : 200;
    check.parse_prefix = texts.parse_prefix;
    check.envelope_prefix = texts.envelope_prefix;
    check.payload_prefix = texts.parse_prefix;
    check.payload_optional = true;
    return check;
}

// A GET of "/fund_ledger/<ledger><tail>" with the user's token, as the profit statistics page sends it.
net::Endpoint ledger_read(LedgerId ledger, const QString &tail, const LedgerReadTexts &texts)
{
    return detail::ledger_page_read(detail::ledger_path(ledger, tail), read_check(texts));
}

// A holding as the ledger lists read it (LedgerHolding), with its group's name. A `group` or
// `group_name` of the wrong kind reads "--" and marks the row unreadable, as any other member does.
AnalysisHolding read_holding(const json &row)
{
    AnalysisHolding holding;
    static_cast<LedgerHolding &>(holding) = read_ledger_holding(row);
    if (!row.is_object())
        return holding;
    const json *group = json_read::member(row, "group");
    if (!group)
        return holding;
    const json *name = group->is_object() ? json_read::member(*group, "group_name") : nullptr;
    if (name && name->is_string()) {
        holding.group_name = QString::fromStdString(name->get<std::string>());
    } else if (!group->is_object() || name) {
        holding.group_name = QStringLiteral("--");
        holding.unreadable = true;
    }
    return holding;
}

std::optional<QList<AnalysisHolding>> read_holdings(const json &data, QString &error)
{
    QList<AnalysisHolding> holdings;
    if (data.is_null())
        return holdings;
    if (!data.is_array()) {
        error = QStringLiteral("data 不是列表");
        return std::nullopt;
    }
    holdings.reserve(qsizetype(data.size()));
    for (const json &row : data) {
        if (row.is_null() || (row.is_object() && row.empty()))
            continue;
        // An entry that is no object is kept as an unreadable row: it is counted, never drawn.
        holdings.append(read_holding(row));
    }
    return holdings;
}

std::optional<QList<GroupProfit>> read_group_profits(const json &data, QString &error)
{
    QList<GroupProfit> groups;
    if (data.is_null())
        return groups;
    if (!data.is_array()) {
        error = QStringLiteral("data 不是列表");
        return std::nullopt;
    }
    for (const json &entry : data) {
        // An entry that is no object has no group to show; the others are kept.
        if (!entry.is_object())
            continue;
        GroupProfit group;
        group.group_name = json_read::text(entry, "group_name").value_or(QString());
        const json *holdings = json_read::member(entry, "holdings");
        if (holdings && !holdings->is_array()) {
            error = QStringLiteral("holdings 不是列表");
            return std::nullopt;
        }
        if (holdings) {
            for (const json &holding : *holdings) {
                // A figure that cannot be read adds nothing to its own sum; the holding's other
                // figure still counts. An entry that is no object adds nothing.
                if (!holding.is_object()) {
                    group.holdings.append({0.0, 0.0, true});
                    continue;
                }
                const LedgerFigure cost = read_ledger_figure(holding, "total_cost");
                const LedgerFigure profit = read_ledger_figure(holding, "total_profit");
                group.holdings.append(
                    {cost.or_zero(), profit.or_zero(), cost.unreadable() || profit.unreadable()});
            }
        }
        groups.append(std::move(group));
    }
    return groups;
}

// The list under `key` of an object `data`; an empty list for any other shape.
const json &list_member(const json &data, const char *key)
{
    static const json empty = json::array();
    if (!data.is_object())
        return empty;
    const auto it = data.find(key);
    return it != data.end() && it->is_array() ? *it : empty;
}

// The day of a row's `date` read as "yyyy-MM-dd"; invalid otherwise.
QDate row_day(const json &row)
{
    const std::optional<QString> text = json_read::text(row, "date");
    return text ? parse_iso_day(*text) : QDate();
}

// The same, but only when the text is exactly the day's "yyyy-MM-dd".
QDate exact_row_day(const json &row)
{
    const std::optional<QString> text = json_read::text(row, "date");
    if (!text)
        return QDate();
    const QDate day = parse_iso_day(*text);
    return day.isValid() && day.toString(QStringLiteral("yyyy-MM-dd")) == *text ? day : QDate();
}

// A series of the profit statistics page: `read_rows` turns the payload into its points.
template <class T, class Read>
QNetworkReply *fetch_series(LedgerId ledger, const QString &tail, const LedgerReadTexts &texts,
                            QObject *context, Read read_rows, Handler<QList<T>> done, FailureHandler failed)
{
    auto read = [read_rows = std::move(read_rows)](const net::ReplyResult &result,
                                                   QString &) -> std::optional<QList<T>> {
        return read_rows(result.payload);
    };
    return detail::fetch<QList<T>>(ledger_read(ledger, tail, texts), context, std::move(read),
                                   std::move(done), std::move(failed));
}

} // namespace

QNetworkReply *fetch_ledger_holdings(LedgerId ledger, const LedgerReadTexts &texts, QObject *context,
                                     Handler<QList<AnalysisHolding>> done, FailureHandler failed,
                                     ContentType content_type)
{
    auto read = [prefix = texts.parse_prefix](const net::ReplyResult &result, QString &error) {
        std::optional<QList<AnalysisHolding>> holdings = read_holdings(result.payload, error);
        if (!holdings)
            error = prefix + error;
        return holdings;
    };
    return detail::fetch<QList<AnalysisHolding>>(
        detail::ledger_read(detail::ledger_holdings_path(ledger), read_check(texts), QUrlQuery(),
                            content_type),
        context, std::move(read), std::move(done), std::move(failed));
}

QNetworkReply *fetch_group_profits(LedgerId ledger, QObject *context, Handler<QList<GroupProfit>> done,
                                   FailureHandler failed)
{
    const LedgerReadTexts texts{QStringLiteral("请求分组排名数据失败: "), QString(),
                                QStringLiteral("解析分组排名数据响应失败: "),
                                QStringLiteral("响应分组排名数据返回错误: ")};
    auto read = [prefix = texts.parse_prefix](const net::ReplyResult &result, QString &error) {
        std::optional<QList<GroupProfit>> groups = read_group_profits(result.payload, error);
        if (!groups)
            error = prefix + error;
        return groups;
    };
    return detail::fetch<QList<GroupProfit>>(
        detail::ledger_read(detail::holding_groups_path(ledger), read_check(texts)), context, std::move(read),
        std::move(done), std::move(failed));
}

QNetworkReply *fetch_profit_trend(LedgerId ledger, QObject *context, Handler<QList<YieldPoint>> done,
                                  FailureHandler failed)
{
    const LedgerReadTexts texts{
        QStringLiteral("请求账本收益走势失败: "), QStringLiteral("请求账本收益走势失败."),
        QStringLiteral("解析账本收益走势数据响应失败: "), QStringLiteral("响应账本收益走势数据返回错误: ")};
    auto read = [](const json &data) {
        const json &rows = list_member(data, "profit_trend");
        QList<YieldPoint> points;
        points.reserve(qsizetype(rows.size()));
        for (const json &row : rows) {
            const json *rate = json_read::member(row, "profit_rate");
            points.append({row_day(row), rate ? json_read::number(*rate) : std::optional<double>(0.0)});
        }
        return points;
    };
    return fetch_series<YieldPoint>(ledger, QStringLiteral("/holdings/profit-trend"), texts, context,
                                    std::move(read), std::move(done), std::move(failed));
}

QNetworkReply *fetch_market_value_trend(LedgerId ledger, QObject *context,
                                        Handler<QList<MarketValuePoint>> done, FailureHandler failed)
{
    const LedgerReadTexts texts{
        QStringLiteral("请求账本资产走势失败: "), QStringLiteral("请求账本资产走势失败."),
        QStringLiteral("解析账本资产走势响应失败: "), QStringLiteral("响应资产走势数据返回错误: ")};
    auto read = [](const json &data) {
        const json &rows = data.is_array() ? data : list_member(data, "market_value_trend");
        QList<MarketValuePoint> points;
        points.reserve(qsizetype(rows.size()));
        for (const json &row : rows) {
            // The ledger's total (0 when absent); when that is 0 or does not read, its market value
            // (0 when absent). A value that does not read is no point, never one at 0.
            const std::optional<double> total = read_ledger_figure(row, "total_market_value").amount();
            std::optional<double> value = total;
            if (!total || *total == 0) {
                const LedgerFigure own = read_ledger_figure(row, "market_value");
                value = own.present ? own.number : total;
            }
            points.append({row_day(row), value});
        }
        return points;
    };
    return fetch_series<MarketValuePoint>(ledger, QStringLiteral("/holdings/market-value-trend"), texts,
                                          context, std::move(read), std::move(done), std::move(failed));
}

QNetworkReply *fetch_daily_profit(LedgerId ledger, QObject *context, Handler<QList<DailyProfit>> done,
                                  FailureHandler failed)
{
    const LedgerReadTexts texts{
        QStringLiteral("请求账本基金每日收益数据失败: "), QStringLiteral("请求账本基金每日收益数据失败."),
        QStringLiteral("解析基金每日收益数据响应失败: "), QStringLiteral("响应基金每日收益返回错误: ")};
    auto read = [](const json &data) {
        const json &rows = list_member(data, "daily_profit");
        QList<DailyProfit> days;
        days.reserve(qsizetype(rows.size()));
        for (const json &row : rows)
            days.append({exact_row_day(row), read_ledger_figure(row, "day_profit").amount()});
        return days;
    };
    return fetch_series<DailyProfit>(ledger, QStringLiteral("/holdings/daily-profit"), texts, context,
                                     std::move(read), std::move(done), std::move(failed));
}

} // namespace services
