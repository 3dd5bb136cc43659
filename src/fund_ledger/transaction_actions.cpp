#include "fund_ledger/transaction_actions.h"

#include "common/token_manager.h"
#include "components/failure_box.h"
#include "components/msg_box.h"
#include "fund_ledger/dialogs/announced_reload.h"
#include "fund_ledger/dialogs/conversion_dialog.h"
#include "fund_ledger/dialogs/dividend_dialog.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "fund_ledger/dialogs/redemption_dialog.h"
#include "fund_ledger/dialogs/transaction_dialog.h"
#include "fund_ledger/holding_detail_widget.h"
#include "fund_ledger/ledger_change_outcome.h"
#include "fund_ledger/ledger_pending.h"
#include "fund_ledger/ledger_view_format.h"
#include "services/ledger_changes.h"

#include <QAction>
#include <QPointer>
#include <QVariant>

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

bool pending(const services::LedgerTransaction &transaction)
{
    const std::optional<qlonglong> id = record_id(transaction.id);
    return id && LedgerPending::is_pending(LedgerPending::Kind::Transaction, *id);
}

void offer_actions(QAction *modify, QAction *remove,
                   const std::optional<services::LedgerTransaction> &transaction)
{
    const std::optional<qint64> id = transaction ? record_id(transaction->id) : std::nullopt;
    using LP = LedgerPending;
    LP::offer(modify, LP::Kind::Transaction, id, LP::Change::Edit, QStringLiteral("修改"),
              transaction && editable(*transaction));
    LP::offer(remove, LP::Kind::Transaction, id, LP::Change::Delete, QStringLiteral("删除"),
              transaction && deletable(*transaction));
}

std::unique_ptr<QDialog> edit_dialog(const services::LedgerTransaction &transaction,
                                     services::OptionalLedgerId ledger_id, QWidget *parent,
                                     AnnouncedReload::Reload reload)
{
    if (!editable(transaction) || pending(transaction))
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
    if (dialog) {
        dialog->set_reload_after_close(std::move(reload));
        dialog->set_pending_change(LedgerPending::Kind::Transaction, *record_id(transaction.id),
                                   LedgerPending::Change::Edit);
    }
    return dialog;
}

void delete_transaction(QWidget *page, const services::LedgerTransaction &transaction,
                        AnnouncedReload::Reload deleted)
{
    const std::optional<qlonglong> id = record_id(transaction.id);
    if (!id || pending(transaction))
        return;
    const qlonglong transaction_id = *id;
    // The page may be gone by the answer, the user signed out, and the record's change may have gone
    // out meanwhile (another page, another question answered first): all asked again there.
    const QPointer<QWidget> asking(page);
    const QVariant user = TokenManager::instance().user_id();
    MsgBox::ask(
        page, QMessageBox::Question, QStringLiteral("确认删除"),
        HoldingDetailWidget::delete_question(transaction), QMessageBox::Ok | QMessageBox::Cancel,
        QMessageBox::Ok, {}, [asking, user, transaction_id, deleted](QMessageBox::StandardButton answer) {
            // Answered on the page still open, for the user who was asked, still signed in.
            if (answer != QMessageBox::Ok || !asking || TokenManager::instance().user_id() != user)
                return;
            QWidget *page = asking.data();
            const services::ChangeTexts texts{QStringLiteral("API请求失败: "),
                                              QStringLiteral("解析API响应失败: "),
                                              QStringLiteral("删除失败: "), QString()};
            // The reloads that follow the deletion tell a failure of theirs with it, once.
            auto announced = std::make_shared<AnnouncedReload>();
            // A reply reaches these handlers only while the page lives.
            services::ChangeHandlers handlers;
            handlers.done = [page, deleted, announced](const services::Changed &) {
                // The page reloads first; the box says what became of both.
                announced->tell_change(
                    page, QStringLiteral("交易记录删除成功"),
                    [](QWidget *parent, const QString &text) { MsgBox::information_box(parent, text); });
                AnnouncedReload::run(announced, deleted);
            };
            handlers.unknown = [page, deleted, announced](const services::Unknown &unknown) {
                // The page reloads first, then says so.
                announced->tell_change(page, unknown.text, AnnouncedReload::unknown_box());
                AnnouncedReload::run(announced, deleted);
            };
            // Still heard after the time-out: its end reloads again, silently.
            handlers.late = [deleted, announced] { AnnouncedReload::run(announced, deleted); };
            // Cut by the transfer's limit: reloaded once more later, as the service may act after
            // all.
            handlers.again = [deleted, announced] { AnnouncedReload::run(announced, deleted); };
            handlers.failed = [page](const services::Failure &failure) { show_failure_box(page, failure); };
            // On its way, from every page's view, until its outcome is known (a deletion told as
            // timed out stays so until its request ends): no second one goes meanwhile.
            // Heard on the session until its limit, the page closed or not (told where the user is).
            ledger_change_outcome::Heard heard = ledger_change_outcome::heard_beyond(
                page, std::move(handlers), QStringLiteral("交易记录删除成功"));
            std::optional<services::ChangeHandlers> held = LedgerPending::hold(
                LedgerPending::Kind::Transaction, transaction_id, LedgerPending::Change::Delete,
                heard.context, std::move(heard.handlers), announced);
            if (!held)
                return;
            services::delete_transaction(transaction_id, texts, heard.context, std::move(*held));
        });
}

} // namespace transaction_actions
