/*
 * Requests the stored trades of a ledger, either those of one fund or one page of them all, and
 * turns the JSON entries into LedgerTransaction rows. Each fetch describes the expected reply and
 * its failure texts in a ReplyCheck, then gives detail::fetch a `read` step that returns the
 * records, or nothing with `error` set. Both `read` steps pass their entries through
 * read_ledger_transaction, so a bad value marks its own row and the rest of the reply stays
 * usable.
 */
#include "services/ledger_trades.h"

#include "common/json_read.h"
#include "services/ledger_paths.h"
#include "services/ledger_rows.h"
#include "services/ledger_trade_reader.h"
#include "services/service_request.h"

#include <iterator>
#include <utility>

namespace services {

using detail::json;

namespace {

// A GET below "/fund_ledger/<ledger>" with the user's token.
net::Endpoint ledger_get(LedgerId ledger, const QString &tail, const QUrlQuery &query,
                         const net::ReplyCheck &check, ContentType content_type = ContentType::None)
{
    return detail::ledger_read(detail::ledger_path(ledger, tail), check, query, content_type);
}

// The members of a trade that the edit forms take as texts, with the fields that hold them.
struct TextField
{
    const char *key;
    QString LedgerTrade::*field;
};
// trade_amount is not in this table: read_ledger_transaction checks it in a step of its own. A
// text member added here is checked for its kind without further code.
const TextField trade_texts[] = {{"fund_code", &LedgerTrade::fund_code},
                                 {"fund_abbr", &LedgerTrade::fund_abbr},
                                 {"trade_type", &LedgerTrade::trade_type},
                                 {"trade_date", &LedgerTrade::trade_date},
                                 {"confirm_date", &LedgerTrade::confirm_date},
                                 {"trade_shares", &LedgerTrade::trade_shares},
                                 {"trade_net_value", &LedgerTrade::trade_net_value},
                                 {"fee", &LedgerTrade::fee},
                                 {"remark", &LedgerTrade::remark},
                                 {"target_fund_code", &LedgerTrade::target_fund_code},
                                 {"target_fund_abbr", &LedgerTrade::target_fund_abbr},
                                 {"target_net_value", &LedgerTrade::target_net_value},
                                 {"target_amount", &LedgerTrade::target_amount},
                                 {"target_shares", &LedgerTrade::target_shares},
                                 {"dividend_type", &LedgerTrade::dividend_type},
                                 {"dividend_amount", &LedgerTrade::dividend_amount},
                                 {"dividend_shares", &LedgerTrade::dividend_shares}};

// A value that is neither a text nor a number (an object, a list, true or false).
bool wrong_kind(const json *value)
{
    // An absent member gives a null pointer and is not of the wrong kind, so a trade without a
    // remark stays readable.
    return value && !value->is_string() && !value->is_number();
}

} // namespace

LedgerTransaction read_ledger_transaction(const json &entry)
{
    LedgerTransaction row;
    // Read before the object test, so that an entry that is no object also gets its trade from the
    // common reader.
    row.trade = read_ledger_trade(entry);
    // A null entry is not marked unreadable, while an entry such as 5 or "x" is. Both return here
    // with their id and figures unset.
    if (!entry.is_object()) {
        row.unreadable = !entry.is_null();
        return row;
    }
    row.empty = entry.empty();
    row.id = row.trade.id;
    // An id that is sent but is no whole number, such as "12a", marks the row; a row without an id
    // is not marked for that.
    bool unreadable = json_read::member(entry, "id") && !row.id;
    // A value of the wrong kind reads "--" in the lists and the forms alike, never JSON.
    for (const TextField &text : trade_texts) {
        // Only the kind is tested: a `fee` of {"a": 1} becomes "--" and marks the row, while a
        // `fee` of 1.5 or "abc" keeps what read_ledger_trade made of it.
        if (wrong_kind(json_read::member(entry, text.key))) {
            unreadable = true;
            row.trade.*text.field = QStringLiteral("--");
        }
    }
    // A fund code that is sent but is no text of six digits reads "--": the row is never used.
    row.trade.fund_code = read_ledger_fund_code(entry, unreadable);
    // The row is not marked here; that is left to the figure loop below, which reads the same
    // member.
    if (wrong_kind(json_read::member(entry, "trade_amount")))
        row.trade.trade_amount = QStringLiteral("--");
    // Runs parallel to `keys`: entry i of one belongs to entry i of the other. The loop is bounded
    // by `keys`, so a key added without its field would index past the end of this array.
    LedgerFigure LedgerTransaction::*const figures[] = {
        &LedgerTransaction::trade_amount,    &LedgerTransaction::trade_shares,
        &LedgerTransaction::trade_net_value, &LedgerTransaction::fee,
        &LedgerTransaction::target_amount,   &LedgerTransaction::target_shares};
    const char *const keys[] = {"trade_amount", "trade_shares",  "trade_net_value",
                                "fee",          "target_amount", "target_shares"};
    for (size_t i = 0; i < std::size(keys); ++i) {
        row.*figures[i] = read_ledger_figure(entry, keys[i]);
        // The earlier value comes first in the test, so a readable figure cannot take back a mark
        // set by the id, a text, the fund code or a previous figure.
        unreadable = unreadable || (row.*figures[i]).unreadable();
    }
    row.unreadable = unreadable;
    return row;
}

QNetworkReply *fetch_fund_transactions(LedgerId ledger, const QString &fund_code, QObject *context,
                                       Handler<QList<LedgerTransaction>> done, FailureHandler failed,
                                       ContentType content_type)
{
    const QString parse_prefix = QStringLiteral("解析交易记录响应失败: ");
    net::ReplyCheck check;
    check.network_prefix = QStringLiteral("请求交易记录失败: ");
    check.status_text = QStringLiteral("请求交易记录失败.");
    check.parse_prefix = parse_prefix;
    check.envelope = net::Envelope::ApiResponse;
    check.envelope_prefix = QStringLiteral("响应交易记录返回错误: ");
    check.payload_key = QStringLiteral("data");
    // Lets a reply with missing or null `data` reach `read`, which turns it into an empty list.
    check.payload_optional = true;
    // The prefix is captured by value because the reply is read after this function has returned.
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
        // There is one row per entry, so positions match the reply: [null, {}, 5] gives three
        // rows, the second marked empty and the third unreadable.
        return rows;
    };
    return detail::fetch<QList<LedgerTransaction>>(
        ledger_get(ledger, QStringLiteral("/transactions/fund/") + net::path_segment(fund_code), {}, check,
                   content_type),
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
    // Built without ledger_get, which would clear the Content-Type by default.
    net::Endpoint endpoint =
        net::Endpoint::get(detail::ledger_path(ledger, QStringLiteral("/transactions_pagination")), query,
                           check, net::Auth::Token);
    auto read = [parse_prefix, page, page_size](const net::ReplyResult &result,
                                                QString &error) -> std::optional<TransactionPage> {
        const json &payload = result.payload;
        TransactionPage answer;
        // The numbers asked for go in first, so an answer without a page still says which page it
        // belongs to.
        answer.page = page;
        answer.page_size = page_size;
        // Caught before read_paged, which would refuse {} for its missing members. Asking for page
        // 3 of 20 rows and getting {} succeeds with page 3, size 20, no rows and `empty` set.
        if (payload.is_null() || (payload.is_object() && payload.empty())) {
            answer.empty = true;
            return answer;
        }
        net::PagedResult paged;
        // Seeded with the request, so a `page_size` the service leaves out keeps the value asked
        // for.
        paged.page = page;
        paged.page_size = page_size;
        QString detail;
        if (!net::read_paged(payload, paged, &detail, true)) {
            error = parse_prefix + detail;
            return std::nullopt;
        }
        // From here the service's numbers replace the requested ones: if page 9 was asked for and
        // the service reports page 4, the caller sees 4.
        answer.page = paged.page;
        answer.page_size = paged.page_size;
        answer.page_count = paged.page_count;
        // `empty` stays false here even when `data` is [], so a page without rows can be told from
        // no page at all.
        answer.rows.reserve(qsizetype(paged.data.size()));
        for (const json &row : paged.data)
            answer.rows.append(read_ledger_transaction(row));
        return answer;
    };
    return detail::fetch<TransactionPage>(endpoint, context, std::move(read), std::move(done),
                                          std::move(failed));
}

} // namespace services
