#include "fund_ledger/transaction_actions.h"

#include "common/json_read.h"
#include "common/service_client.h"
#include "components/simple_message_box.h"
#include "fund_ledger/dialogs/conversion_dialog.h"
#include "fund_ledger/dialogs/dividend_dialog.h"
#include "fund_ledger/dialogs/ledger_reply.h"
#include "fund_ledger/dialogs/redemption_dialog.h"
#include "fund_ledger/dialogs/transaction_dialog.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_view_format.h"

using json = nlohmann::ordered_json;

namespace transaction_actions {

std::optional<qlonglong> record_id(const json &record)
{
    const std::optional<long long> id = json_read::whole(record, "id");
    if (!id || *id <= 0)
        return std::nullopt;
    return qlonglong(*id);
}

std::unique_ptr<QDialog> edit_dialog(const json &transaction, qlonglong ledger_id, QWidget *parent)
{
    if (!record_id(transaction))
        return nullptr;
    const QString trade_type = ledger_view::text_of(transaction, "trade_type");
    QString error;
    std::unique_ptr<QDialog> dialog;
    if (trade_type == QStringLiteral("申购") || trade_type == QStringLiteral("认购") ||
        trade_type == QStringLiteral("buy")) {
        dialog = TransactionDialog::for_record(transaction, ledger_id, parent, &error);
    } else if (trade_type == QStringLiteral("赎回") || trade_type == QStringLiteral("sell")) {
        dialog = RedemptionDialog::for_record(transaction, ledger_id, parent, &error);
    } else if (trade_type == QStringLiteral("转出")) {
        // The shares of the record itself, cut (never rounded up) to hundredths.
        dialog = ConversionDialog::for_record(
            transaction, ledger_view::conversion_shares_hundredths(transaction, "trade_shares"), ledger_id,
            parent, &error);
    } else if (trade_type == QStringLiteral("分红")) {
        dialog = DividendDialog::for_record(transaction, ledger_id, parent, &error);
    } else if (trade_type == QStringLiteral("转入")) {
        MsgBox::warning_box(parent, QStringLiteral("暂不支持基金转入修改，请在转出记录处进行修改。"));
        return nullptr;
    }
    if (dialog && !error.isEmpty())
        MsgBox::error_box(parent, error);
    return dialog;
}

void delete_transaction(QWidget *page, const json &transaction, QSet<qlonglong> &deleting,
                        std::function<void()> deleted)
{
    const std::optional<qlonglong> id = record_id(transaction);
    if (!id || deleting.contains(*id))
        return;
    if (MsgBox::question(page, QStringLiteral("确认删除"), HoldingDetailWidget::delete_question(transaction),
                         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) != QMessageBox::Ok)
        return;
    if (deleting.contains(*id))
        return;
    deleting.insert(*id);

    const net::ReplyCheck check = ledger_reply::change_check(
        QStringLiteral("API请求失败: "), QStringLiteral("解析API响应失败: "), QStringLiteral("删除失败: "));
    net::Endpoint endpoint = net::Endpoint::delete_(
        QStringLiteral("/fund_ledger/transactions/") + net::path_segment(*id), check, net::Auth::Token);
    endpoint.content_type.clear();
    const qlonglong transaction_id = *id;
    // `deleting` belongs to `page`: a reply reaches this handler only while the page lives.
    auto handle = [page, &deleting, transaction_id, deleted, check](const net::ReplyResult &reply) {
        deleting.remove(transaction_id);
        net::ReplyResult result = reply;
        switch (ledger_reply::judge(result, check)) {
        case ledger_reply::Outcome::Done:
            MsgBox::information_box(page, QStringLiteral("交易记录删除成功"));
            deleted();
            break;
        case ledger_reply::Outcome::Unknown:
            // The page reloads first, then says so.
            deleted();
            ledger_reply::report_unknown(page);
            break;
        case ledger_reply::Outcome::Failed:
            MsgBox::error_box(page, result.error);
            break;
        }
    };
    net::call(endpoint, page, handle, handle);
}

} // namespace transaction_actions
