#include "fund_ledger/transaction_actions.h"

#include "components/failure_box.h"
#include "components/simple_message_box.h"
#include "fund_ledger/dialogs/announced_reload.h"
#include "fund_ledger/dialogs/conversion_dialog.h"
#include "fund_ledger/dialogs/dividend_dialog.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "fund_ledger/dialogs/redemption_dialog.h"
#include "fund_ledger/dialogs/transaction_dialog.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_view_format.h"
#include "services/ledger_changes.h"

#include <QPointer>

namespace transaction_actions {

std::optional<qlonglong> record_id(const std::optional<qint64> &id)
{
    if (!id || *id <= 0)
        return std::nullopt;
    return qlonglong(*id);
}

bool editable(const services::LedgerTransaction &transaction)
{
    return record_id(transaction.id) && !transaction.code_unreadable();
}

bool deletable(const services::LedgerTransaction &transaction)
{
    return record_id(transaction.id).has_value();
}

std::unique_ptr<QDialog> edit_dialog(const services::LedgerTransaction &transaction,
                                     services::OptionalLedgerId ledger_id, QWidget *parent,
                                     AnnouncedReload::Reload reload)
{
    if (!editable(transaction))
        return nullptr;
    const services::LedgerTrade &record = transaction.trade;
    const QString &trade_type = record.trade_type;
    QString error;
    std::unique_ptr<LedgerChangeDialog> dialog;
    if (trade_type == QStringLiteral("申购") || trade_type == QStringLiteral("认购") ||
        trade_type == QStringLiteral("buy")) {
        dialog = TransactionDialog::for_record(record, ledger_id, parent, &error);
    } else if (trade_type == QStringLiteral("赎回") || trade_type == QStringLiteral("sell")) {
        dialog = RedemptionDialog::for_record(record, ledger_id, parent, &error);
    } else if (trade_type == QStringLiteral("转出")) {
        // The shares of the record itself, cut (never rounded up) to hundredths.
        const std::optional<qint64> shares =
            ledger_view::conversion_shares_hundredths(transaction.trade_shares);
        if (!shares) {
            MsgBox::error_box(parent, ledger_view::shares_out_of_range_text());
            return nullptr;
        }
        dialog = ConversionDialog::for_record(record, *shares, ledger_id, parent, &error);
    } else if (trade_type == QStringLiteral("分红")) {
        // A stored dividend opens its own dialog in edit mode ("修改分红记录"), from either
        // transaction list: the dividend form is otherwise for new records only, but a dividend
        // entered wrongly must be correctable as every other trade is.
        dialog = DividendDialog::for_record(record, ledger_id, parent, &error);
    } else if (trade_type == QStringLiteral("转入")) {
        MsgBox::warning_box(parent, QStringLiteral("暂不支持基金转入修改，请在转出记录处进行修改。"));
        return nullptr;
    }
    if (dialog && !error.isEmpty())
        MsgBox::error_box(parent, error);
    if (dialog)
        dialog->set_reload_after_close(std::move(reload));
    return dialog;
}

void delete_transaction(QWidget *page, const services::LedgerTransaction &transaction,
                        QSet<qlonglong> &deleting, AnnouncedReload::Reload deleted)
{
    const std::optional<qlonglong> id = record_id(transaction.id);
    if (!id || deleting.contains(*id))
        return;
    // `deleting` belongs to `page`: it is looked at only while the page lives.
    MsgBox::question(
        page, QStringLiteral("确认删除"), HoldingDetailWidget::delete_question(transaction),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
        [page, alive = QPointer<QWidget>(page), &deleting, record = *id,
         deleted = std::move(deleted)](QMessageBox::StandardButton answer) {
            // The page may be gone by the answer.
            if (answer != QMessageBox::Ok || !alive)
                return;
            if (deleting.contains(record))
                return;
            deleting.insert(record);

            const services::ChangeTexts texts{QStringLiteral("API请求失败: "),
                                              QStringLiteral("解析API响应失败: "),
                                              QStringLiteral("删除失败: "), QString()};
            const qlonglong transaction_id = record;
            // The reloads that follow the deletion tell a failure of theirs with it, once.
            auto announced = std::make_shared<AnnouncedReload>();
            // `deleting` belongs to `page`: a reply reaches these handlers only while the page lives.
            services::ChangeHandlers handlers;
            handlers.done = [page, &deleting, transaction_id, deleted, announced](const services::Changed &) {
                deleting.remove(transaction_id);
                // The page reloads first; the box says what became of both.
                announced->tell_change(
                    page, QStringLiteral("交易记录删除成功"),
                    [](QWidget *parent, const QString &text) { MsgBox::information_box(parent, text); });
                AnnouncedReload::run(announced, deleted);
            };
            handlers.unknown = [page, &deleting, transaction_id, deleted,
                                announced](const services::Unknown &unknown) {
                // A deletion still on its way stays the only one until it ends (late).
                if (!unknown.still_open)
                    deleting.remove(transaction_id);
                // The page reloads first, then says so.
                announced->tell_change(page, unknown.text, AnnouncedReload::unknown_box());
                AnnouncedReload::run(announced, deleted);
            };
            // Still heard after the time-out: its end frees the record and reloads again, silently.
            handlers.late = [&deleting, transaction_id, deleted, announced] {
                deleting.remove(transaction_id);
                AnnouncedReload::run(announced, deleted);
            };
            // Cut by the transfer's limit: reloaded once more later, as the service may act after all.
            handlers.again = [deleted, announced] { AnnouncedReload::run(announced, deleted); };
            handlers.failed = [page, &deleting, transaction_id](const services::Failure &failure) {
                deleting.remove(transaction_id);
                show_failure_box(page, failure);
            };
            services::delete_transaction(transaction_id, texts, page, std::move(handlers));
        });
}

} // namespace transaction_actions
