#include "fund_ledger/dialogs/group_assignment.h"

#include "common/service_client.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "fund_ledger/dialogs/ledger_reply.h"

#include <memory>

namespace group_assignment {

void load_ungrouped(QObject *context, qlonglong ledger_id, const QString &prefix,
                    std::function<void(const nlohmann::ordered_json &rows)> on_rows,
                    std::function<void(const QString &text)> on_failure)
{
    // Judged by the network error and `code`, as the ledger's changes are.
    net::ReplyCheck check = net::ReplyCheck::api(prefix, false);
    check.payload_optional = true;
    net::Endpoint endpoint = net::Endpoint::get(
        QStringLiteral("/fund_ledger/%1/holdings/ungrouped").arg(net::path_segment(ledger_id)), {}, check,
        net::Auth::Token);
    endpoint.timeout_ms = LedgerChangeDialog::request_timeout_ms();
    net::call(
        endpoint, context,
        [prefix, on_rows, on_failure](const net::ReplyResult &result) {
            const nlohmann::ordered_json rows =
                result.payload.is_null() ? nlohmann::ordered_json::array() : result.payload;
            if (!rows.is_array()) {
                on_failure(prefix + QStringLiteral("data 不是列表"));
                return;
            }
            for (const nlohmann::ordered_json &row : rows) {
                if (!row.is_object()) {
                    on_failure(prefix + QStringLiteral("持仓数据格式错误"));
                    return;
                }
            }
            on_rows(rows);
        },
        [on_failure](const net::ReplyResult &result) { on_failure(result.error); });
}

void assign(QObject *context, qlonglong group_id, const QList<qlonglong> &holding_ids,
            std::function<void(const Assigned &result)> done)
{
    struct Batch
    {
        int left = 0;
        Assigned result;
    };
    auto batch = std::make_shared<Batch>();
    batch->left = int(holding_ids.size());
    if (holding_ids.isEmpty()) {
        done({});
        return;
    }
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["group_id"] = group_id;
    const net::ReplyCheck check = ledger_reply::change_check(QStringLiteral("添加基金到组合失败: "));
    for (const qlonglong id : holding_ids) {
        net::Endpoint endpoint =
            net::Endpoint::put(QStringLiteral("/fund_ledger/holdings/%1/group").arg(net::path_segment(id)),
                               body, check, net::Auth::Token);
        endpoint.timeout_ms = LedgerChangeDialog::request_timeout_ms();
        auto handle = [batch, id, done, check](const net::ReplyResult &reply) {
            net::ReplyResult result = reply;
            switch (ledger_reply::judge(result, check)) {
            case ledger_reply::Outcome::Done:
                batch->result.assigned.append(id);
                break;
            case ledger_reply::Outcome::Unknown:
                batch->result.uncertain.append(id);
                break;
            case ledger_reply::Outcome::Failed:
                batch->result.failures.append(result.error);
                break;
            }
            if (--batch->left == 0)
                done(batch->result);
        };
        net::call(endpoint, context, handle, handle);
    }
}

} // namespace group_assignment
