#include "services/ledger_trades.h"

#include "common/json_read.h"
#include "services/ledger_paths.h"
#include "services/ledger_rows.h"
#include "services/ledger_trade_reader.h"
#include "services/service_request.h"

#include <string_view>
#include <utility>

namespace services {

using detail::json;

namespace {

// A GET below "/fund_ledger/<ledger>" with the user's token.
net::Endpoint ledger_get(LedgerId ledger, const QString &tail, const QUrlQuery &query,
                         const net::ReplyCheck &check)
{
    return detail::ledger_read(detail::ledger_path(ledger, tail), check, query);
}

// The figures a trade row carries: an amount may not be null, the other figures may.
const char *const trade_figures[] = {"trade_amount", "trade_shares", "fee", "target_amount", "target_shares"};

// A row reads when every amount and share value is absent or a number; the amounts may not be null.
bool check_trade_row(const json &row, QString &error)
{
    for (const char *key : trade_figures) {
        const auto it = row.find(key);
        if (it == row.end())
            continue;
        const bool nullable =
            std::string_view(key) != "trade_amount" && std::string_view(key) != "target_amount";
        if (it->is_null() && nullable)
            continue;
        if (!json_read::number(*it)) {
            error = QStringLiteral("字段 %1 不是数字").arg(QLatin1String(key));
            return false;
        }
    }
    return true;
}

} // namespace

LedgerTransaction read_ledger_transaction(const json &entry)
{
    LedgerTransaction row;
    row.trade = read_ledger_trade(entry);
    if (!entry.is_object())
        return row;
    row.empty = entry.empty();
    if (const json *id = json_read::member(entry, "id")) {
        if (const std::optional<long long> whole = json_read::whole(*id))
            row.id = qint64(*whole);
    }
    row.trade_amount = read_ledger_figure(entry, "trade_amount");
    row.trade_shares = read_ledger_figure(entry, "trade_shares");
    row.trade_net_value = read_ledger_figure(entry, "trade_net_value");
    row.fee = read_ledger_figure(entry, "fee");
    row.target_amount = read_ledger_figure(entry, "target_amount");
    row.target_shares = read_ledger_figure(entry, "target_shares");
    return row;
}

QNetworkReply *fetch_fund_transactions(LedgerId ledger, const QString &fund_code, QObject *context,
                                       Handler<QList<LedgerTransaction>> done, FailureHandler failed)
{
    const QString parse_prefix = QStringLiteral("解析交易记录响应失败: ");
    net::ReplyCheck check;
    check.network_prefix = QStringLiteral("请求交易记录失败: ");
    check.status_text = QStringLiteral("请求交易记录失败.");
    check.parse_prefix = parse_prefix;
    check.envelope = net::Envelope::ApiResponse;
    check.envelope_prefix = QStringLiteral("响应交易记录返回错误: ");
    check.payload_key = QStringLiteral("data");
    check.payload_optional = true;
    auto read = [parse_prefix](const net::ReplyResult &result,
                               QString &error) -> std::optional<QList<LedgerTransaction>> {
        const json &data = result.payload;
        QList<LedgerTransaction> rows;
        if (data.is_null())
            return rows;
        if (!data.is_array()) {
            error = parse_prefix + QStringLiteral("data 不是列表");
            return std::nullopt;
        }
        rows.reserve(qsizetype(data.size()));
        for (const json &entry : data)
            rows.append(read_ledger_transaction(entry));
        return rows;
    };
    return detail::fetch<QList<LedgerTransaction>>(
        ledger_get(ledger, QStringLiteral("/transactions/fund/") + net::path_segment(fund_code), {}, check),
        context, std::move(read), std::move(done), std::move(failed));
}

QNetworkReply *fetch_transaction_page(LedgerId ledger, const QList<QPair<QString, QString>> &filters,
                                      int page, int page_size, QObject *context,
                                      Handler<TransactionPage> done, FailureHandler failed)
{
    QUrlQuery query;
    for (const auto &[key, value] : filters)
        net::add_query_item(query, key, value);
    net::add_query_item(query, QStringLiteral("page"), QString::number(page));
    net::add_query_item(query, QStringLiteral("page_size"), QString::number(page_size));

    const QString parse_prefix = QStringLiteral("解析交易记录响应失败: ");
    net::ReplyCheck check;
    check.network_prefix = QStringLiteral("交易记录查询请求失败: ");
    check.expected_status = 0;
    check.parse_prefix = parse_prefix;
    check.envelope_prefix = QStringLiteral("查询交易记录请求返回错误: ");
    check.payload_key = QStringLiteral("result");
    check.payload_prefix = parse_prefix;
    check.payload_optional = true;
    net::Endpoint endpoint =
        net::Endpoint::get(detail::ledger_path(ledger, QStringLiteral("/transactions_pagination")), query,
                           check, net::Auth::Token);
    auto read = [parse_prefix, page, page_size](const net::ReplyResult &result,
                                                QString &error) -> std::optional<TransactionPage> {
        const json &payload = result.payload;
        TransactionPage answer;
        answer.page = page;
        answer.page_size = page_size;
        if (payload.is_null() || (payload.is_object() && payload.empty())) {
            answer.empty = true;
            return answer;
        }
        net::PagedResult paged;
        paged.page = page;
        paged.page_size = page_size;
        QString detail;
        if (!net::read_paged(payload, paged, &detail, true)) {
            error = parse_prefix + detail;
            return std::nullopt;
        }
        for (const json &row : paged.data) {
            if (row.is_object() && !check_trade_row(row, detail)) {
                error = parse_prefix + detail;
                return std::nullopt;
            }
        }
        answer.page = paged.page;
        answer.page_size = paged.page_size;
        answer.page_count = paged.page_count;
        answer.rows.reserve(qsizetype(paged.data.size()));
        for (const json &row : paged.data)
            answer.rows.append(read_ledger_transaction(row));
        return answer;
    };
    return detail::fetch<TransactionPage>(endpoint, context, std::move(read), std::move(done),
                                          std::move(failed));
}

} // namespace services
