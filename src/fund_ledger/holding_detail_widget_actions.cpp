// The actions of the holdings page: the dialogs opened on a holding, the edit and deletion of a
// transaction, and the opening of a fund's detail window.

#include "fund_ledger/holding_detail_widget.h"

#include "components/fund_archive_lookup.h"
#include "components/fund_detail_opener.h"
#include "components/msg_box.h"
#include "fund_ledger/dialogs/announced_reload.h"
#include "fund_ledger/dialogs/delete_dialog.h"
#include "fund_ledger/dialogs/dividend_dialog.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "fund_ledger/dialogs/redemption_dialog.h"
#include "fund_ledger/dialogs/transaction_dialog.h"
#include "fund_ledger/ledger_pending.h"
#include "fund_ledger/ledger_view_format.h"
#include "fund_ledger/transaction_actions.h"
#include "options/option_config.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>

#include "fund_ledger/dialogs/asset_detail_dialog.h"
#include "fund_ledger/dialogs/conversion_dialog.h"
#include "fund_ledger/dialogs/group_management_dialog.h"

using namespace ledger_view;

using transaction_actions::record_id;

std::optional<services::LedgerHolding> HoldingDetailWidget::selected_holding() const
{
    std::optional<services::LedgerHolding> holding = row_holding(holding_tree->currentItem());
    if (!holding || holding->entry != services::LedgerHolding::Entry::Holding)
        return std::nullopt;
    return holding;
}

std::optional<services::LedgerHolding> HoldingDetailWidget::current_holding() const
{
    std::optional<services::LedgerHolding> holding = selected_holding();
    // A row whose fund code reads "--" is shown and can be deleted, but nothing that needs the code
    // opens or sends anything for it.
    if (!holding || holding->code_unreadable())
        return std::nullopt;
    return holding;
}

std::optional<services::LedgerTransaction> HoldingDetailWidget::current_transaction() const
{
    const QList<QTreeWidgetItem *> selected = transaction_tree->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    std::optional<services::LedgerTransaction> transaction = row_transaction(selected.first());
    if (!transaction || !transaction->trade.is_record || transaction->empty)
        return std::nullopt;
    return transaction;
}

// ---- Holdings tree context menu ------------------------------------------------------------

void HoldingDetailWidget::on_context_menu(const QPoint &pos)
{
    QMenu menu(this);
    QTreeWidgetItem *item = holding_tree->itemAt(pos);
    if (item) {
        // Heading rows (groups, categories) carry no holding, and a row whose fund code reads "--"
        // can only be deleted: the actions a row cannot take are shown disabled rather than left
        // out, so the menu keeps one shape and nothing in it runs silently to no effect.
        const std::optional<services::LedgerHolding> holding = row_holding(item);
        const bool has_holding = holding && holding->entry == services::LedgerHolding::Entry::Holding;
        const bool has_code = has_holding && !holding->code_unreadable();
        auto add = [&](const QString &text, void (HoldingDetailWidget::*slot)(), bool enabled) {
            QAction *action = menu.addAction(text);
            action->setEnabled(enabled);
            connect(action, &QAction::triggered, this, slot);
            return action;
        };
        // An add to the ledger on its way (from this page or another) is not offered again.
        const auto add_to_ledger = [&](const QString &text, void (HoldingDetailWidget::*slot)(),
                                       LedgerPending::Kind kind) {
            QAction *action = add(text, slot, has_code);
            LedgerPending::offer(action, kind, ledger_id, LedgerPending::Change::Add, text, has_code);
        };
        add_to_ledger(QStringLiteral("加仓"), &HoldingDetailWidget::on_increase,
                      LedgerPending::Kind::Purchase);
        menu.addSeparator();
        add_to_ledger(QStringLiteral("赎回"), &HoldingDetailWidget::on_redeem,
                      LedgerPending::Kind::Redemption);
        menu.addSeparator();
        QAction *remove = menu.addAction(QString());
        // A holding whose deletion is on its way (from this page or another) reads "正在删除…".
        LedgerPending::offer(remove, LedgerPending::Kind::Holding,
                             has_holding ? record_id(holding->id) : std::nullopt,
                             LedgerPending::Change::Delete, QStringLiteral("删除"), has_holding);
        connect(remove, &QAction::triggered, this, &HoldingDetailWidget::on_delete);
        menu.addSeparator();
        add(QStringLiteral("查看资产详情"), &HoldingDetailWidget::on_detail, has_code);
        add(QStringLiteral("查看基金档案"), &HoldingDetailWidget::on_view, has_code);
    } else {
        QAction *action = menu.addAction(QStringLiteral("添加基金"));
        LedgerPending::offer(action, LedgerPending::Kind::Purchase, ledger_id, LedgerPending::Change::Add,
                             QStringLiteral("添加基金"));
        connect(action, &QAction::triggered, this, &HoldingDetailWidget::on_add);
    }
    menu.exec(holding_tree->viewport()->mapToGlobal(pos));
}

QStringList HoldingDetailWidget::held_fund_codes() const
{
    QStringList codes;
    const auto add = [&codes](const services::LedgerHolding &holding) {
        if (holding.entry == services::LedgerHolding::Entry::Holding &&
            services::is_usable_fund_code(holding.fund_code) && !codes.contains(holding.fund_code))
            codes << holding.fund_code;
    };
    if (!holdings_stale_) {
        for (const services::LedgerHolding &holding : std::as_const(holding_list))
            add(holding);
        return codes;
    }
    // The cache is older than a change: the group view, reloaded since, holds every holding.
    for (int i = 0; i < holding_tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *top = holding_tree->topLevelItem(i);
        if (const std::optional<services::LedgerHolding> holding = row_holding(top))
            add(*holding);
        for (int j = 0; j < top->childCount(); ++j)
            if (const std::optional<services::LedgerHolding> holding = row_holding(top->child(j)))
                add(*holding);
    }
    return codes;
}

// ---- Holding actions -----------------------------------------------------------------------

bool HoldingDetailWidget::add_pending(LedgerPending::Kind kind) const
{
    return ledger_id && LedgerPending::is_pending(kind, *ledger_id);
}

void HoldingDetailWidget::hold_add(LedgerChangeDialog &dialog, LedgerPending::Kind kind) const
{
    if (ledger_id)
        dialog.set_pending_change(kind, *ledger_id, LedgerPending::Change::Add);
}

void HoldingDetailWidget::on_add()
{
    // An add on its way is not offered again until its outcome is known.
    if (add_pending(LedgerPending::Kind::Purchase))
        return;
    TransactionDialog dialog(QStringLiteral("add"), std::nullopt, this);
    dialog.setWindowTitle(QStringLiteral("添加基金"));
    dialog.ledger_id = ledger_id;
    hold_add(dialog, LedgerPending::Kind::Purchase);
    const AnnouncedReload::Reload reload = change_reload();
    dialog.set_reload_after_close(reload);
    dialog.held_codes = held_fund_codes();
    // After a change the reload is the change's: the change's box tells both.
    if (dialog.exec() == QDialog::Accepted)
        AnnouncedReload::run(dialog.closing_reload(), reload);
}

void HoldingDetailWidget::on_increase()
{
    const std::optional<services::LedgerHolding> holding = current_holding();
    if (!holding || add_pending(LedgerPending::Kind::Purchase))
        return;
    TransactionDialog dialog(QStringLiteral("add"), std::nullopt, this);
    dialog.setWindowTitle(QStringLiteral("加仓"));
    dialog.ledger_id = ledger_id;
    hold_add(dialog, LedgerPending::Kind::Purchase);
    const AnnouncedReload::Reload reload = change_reload();
    dialog.set_reload_after_close(reload);
    dialog.code_edit->setText(holding->fund_code);
    dialog.name_edit->setText(holding->fund_abbr.value_or(QString()));
    dialog.type_combo->setCurrentText(QStringLiteral("申购"));
    if (dialog.exec() == QDialog::Accepted)
        AnnouncedReload::run(dialog.closing_reload(), reload);
}

void HoldingDetailWidget::on_redeem()
{
    const std::optional<services::LedgerHolding> holding = current_holding();
    if (!holding || add_pending(LedgerPending::Kind::Redemption))
        return;
    RedemptionDialog dialog(holding->fund_code, holding->fund_abbr.value_or(QString()),
                            holding->total_shares.or_zero(), this);
    dialog.ledger_id = ledger_id;
    hold_add(dialog, LedgerPending::Kind::Redemption);
    const AnnouncedReload::Reload reload = change_reload();
    dialog.set_reload_after_close(reload);
    if (dialog.exec() == QDialog::Accepted)
        AnnouncedReload::run(dialog.closing_reload(), reload);
}

void HoldingDetailWidget::on_convert()
{
    const std::optional<services::LedgerHolding> holding = current_holding();
    if (!holding || add_pending(LedgerPending::Kind::Conversion))
        return;
    // Never more than is held, compared exactly.
    const std::optional<qint64> shares = conversion_shares_hundredths(holding->total_shares);
    if (!shares) {
        MsgBox::error_box(box_parent(this), shares_out_of_range_text());
        return;
    }
    ConversionDialog dialog(holding->fund_code, holding->fund_abbr.value_or(QString()), *shares, this);
    dialog.set_held_shares(holding->total_shares.or_zero());
    dialog.ledger_id = ledger_id;
    hold_add(dialog, LedgerPending::Kind::Conversion);
    const AnnouncedReload::Reload reload = change_reload();
    dialog.set_reload_after_close(reload);
    dialog.exec();
    AnnouncedReload::run(dialog.closing_reload(), reload);
}

void HoldingDetailWidget::on_dividend()
{
    const std::optional<services::LedgerHolding> holding = current_holding();
    if (!holding || add_pending(LedgerPending::Kind::Dividend))
        return;
    DividendDialog dialog(QStringLiteral("add"), std::nullopt, this);
    dialog.ledger_id = ledger_id;
    hold_add(dialog, LedgerPending::Kind::Dividend);
    const AnnouncedReload::Reload reload = change_reload();
    dialog.set_reload_after_close(reload);
    dialog.code_edit->setText(holding->fund_code);
    dialog.name_edit->setText(holding->fund_abbr.value_or(QString()));
    if (dialog.exec() == QDialog::Accepted)
        AnnouncedReload::run(dialog.closing_reload(), reload);
}

void HoldingDetailWidget::on_delete()
{
    // Deleting needs only the holding's id: a row whose fund code reads "--" is deleted too.
    const std::optional<services::LedgerHolding> holding = selected_holding();
    if (!holding)
        return;
    const std::optional<qlonglong> holding_id = record_id(holding->id);
    // A deletion on its way is not offered again until its outcome is known.
    if (!holding_id || LedgerPending::is_pending(LedgerPending::Kind::Holding, *holding_id))
        return;
    DeleteDialog dialog(holding->fund_code, holding->fund_abbr.value_or(QString()), this);
    dialog.holding_id = *holding_id;
    dialog.set_pending_change(LedgerPending::Kind::Holding, *holding_id, LedgerPending::Change::Delete);
    const AnnouncedReload::Reload reload = change_reload();
    dialog.set_reload_after_close(reload);
    if (dialog.exec() == QDialog::Accepted)
        AnnouncedReload::run(dialog.closing_reload(), reload);
}

void HoldingDetailWidget::on_detail()
{
    const std::optional<services::LedgerHolding> holding = current_holding();
    if (holding)
        open_detail(*holding);
}

void HoldingDetailWidget::on_btn_holding_detail_clicked(const services::LedgerHolding &holding)
{
    if (!holding.code_unreadable())
        open_detail(holding);
}

void HoldingDetailWidget::open_detail(const services::LedgerHolding &holding)
{
    services::LedgerHolding data = holding;
    if (!data.ledger_id && ledger_id)
        data.ledger_id = *ledger_id;
    if (detail_opener) {
        detail_opener(data);
        return;
    }
    // No parent: the dialog is a window of its own. Its loads start once, before it runs; a change
    // of the ledger answered while it is up makes it read the holding again.
    AssetDetailDialog dialog(data);
    connect(this, &HoldingDetailWidget::ledger_outdated, &dialog, &AssetDetailDialog::ledger_changed);
    dialog.query_data();
    dialog.exec();
}

void HoldingDetailWidget::on_manage_group()
{
    if (!has_ledger())
        return;
    GroupManagementDialog dialog(*ledger_id, this);
    // The page keeps every change made from the group dialogs: one still in flight when they close
    // reloads the page when it ends, and tells the ledger's other pages as every change does.
    dialog.set_owners(ChangeOwners(this, change_reload()));
    dialog.exec();
    reload_after_change(*ledger_id, nullptr);
}

// ---- Fund archive --------------------------------------------------------------------------

void HoldingDetailWidget::on_view()
{
    const std::optional<services::LedgerHolding> holding = current_holding();
    if (!holding)
        return;
    const QString fund_code = holding->fund_code;
    if (fund_code.isEmpty())
        return;
    if (archive_lookup_->busy())
        return; // one opening at a time: a second click sends nothing
    emit status_bar_text_changed(QStringLiteral("开始准备基金数据..."));
    const bool stored = OptionConfig::query_open_fund_overview(fund_code).has_value();
    if (stored)
        emit status_bar_text_changed(QStringLiteral("基金数据查询完毕."));
    else if (!has_ledger())
        return;
    archive_lookup_->ensure_then_open(fund_code, [this, fund_code, stored]() {
        if (!stored)
            emit status_bar_text_changed(QStringLiteral("完成查询远程基金档案数据."));
        show_fund_detail_dialog(fund_code);
    });
}

void HoldingDetailWidget::show_fund_detail_dialog(const QString &fund_code)
{
    FundDetailOpener::open(fund_code, OptionConfig::query_fund_primary_classification(fund_code));
}

// ---- Transactions: context menu, edit, delete ----------------------------------------------

void HoldingDetailWidget::show_context_menu(const QPoint &position)
{
    // The menu acts on the row under the pointer, made current first; empty space acts on nothing.
    QTreeWidgetItem *item = transaction_tree->itemAt(position);
    if (!item)
        return;
    transaction_tree->setCurrentItem(item);
    QMenu menu(this);
    QAction *modify = menu.addAction(QStringLiteral("修改"));
    const std::optional<services::LedgerTransaction> transaction = row_transaction(item);
    connect(modify, &QAction::triggered, this, &HoldingDetailWidget::on_modify_transaction);
    QAction *remove = menu.addAction(QStringLiteral("删除"));
    connect(remove, &QAction::triggered, this, &HoldingDetailWidget::on_delete_transaction);
    // A record whose id cannot be read can be neither changed nor deleted, nor one whose change is
    // on its way from any page.
    transaction_actions::offer_actions(modify, remove, transaction);
    menu.exec(transaction_tree->viewport()->mapToGlobal(position));
}

void HoldingDetailWidget::on_modify_transaction()
{
    const std::optional<services::LedgerTransaction> transaction = current_transaction();
    if (!transaction)
        return;
    const AnnouncedReload::Reload reload = change_reload();
    std::unique_ptr<QDialog> dialog =
        transaction_actions::edit_dialog(*transaction, ledger_id.value_or(0), this, reload);
    if (!dialog)
        return;
    dialog->exec();
    // After a change the reload is the change's: the change's box tells both.
    auto *change = qobject_cast<LedgerChangeDialog *>(dialog.get());
    const std::shared_ptr<AnnouncedReload> announced = change ? change->closing_reload() : nullptr;
    dialog.reset();
    AnnouncedReload::run(announced, reload);
    // The keyboard goes back to the transactions, once they show again when the reload closed them
    // (never to the window's first field).
    if (transaction_tree->isVisible())
        transaction_tree->setFocus(Qt::OtherFocusReason);
    else
        focus_records_ = reopen_records_for_.has_value();
}

QString HoldingDetailWidget::delete_question(const services::LedgerTransaction &transaction)
{
    QString text = QStringLiteral("确定要删除这条交易记录吗？");
    const services::LedgerTrade &trade = transaction.trade;
    const QString fund = (trade.fund_code + QLatin1Char(' ') + trade.fund_abbr).trimmed();
    QStringList parts;
    if (!fund.isEmpty())
        parts << fund;
    parts << trade.trade_type << trade.trade_date
          << ledger_view::figure_text(transaction.trade_amount, money_text);
    parts.removeAll(QString());
    return text + QLatin1Char('\n') + parts.join(QStringLiteral("  "));
}

void HoldingDetailWidget::on_delete_transaction()
{
    const std::optional<services::LedgerTransaction> transaction = current_transaction();
    if (transaction)
        transaction_actions::delete_transaction(this, *transaction, change_reload());
}

void HoldingDetailWidget::watch_pending()
{
    // The delete button reads what the current holding's deletion is: offered, or on its way.
    connect(holding_tree, &QTreeWidget::currentItemChanged, this, &HoldingDetailWidget::offer_delete);
    connect(&LedgerPending::instance(), &LedgerPending::pending_changed, this,
            [this](LedgerPending::Kind kind) {
                if (kind == LedgerPending::Kind::Holding)
                    offer_delete();
                else
                    offer_adds();
            });
    offer_adds();
}

void HoldingDetailWidget::offer_adds()
{
    // Offered whatever the row (the actions check it themselves), unless the add is on its way.
    using LP = LedgerPending;
    const std::optional<qint64> ledger = ledger_id ? std::optional<qint64>(*ledger_id) : std::nullopt;
    LP::offer(btn_add, LP::Kind::Purchase, ledger, LP::Change::Add, QStringLiteral("添加基金"));
    LP::offer(btn_increase, LP::Kind::Purchase, ledger, LP::Change::Add, QStringLiteral("加仓"));
    LP::offer(btn_redeem, LP::Kind::Redemption, ledger, LP::Change::Add, QStringLiteral("赎回"));
    LP::offer(btn_convert, LP::Kind::Conversion, ledger, LP::Change::Add, QStringLiteral("转换"));
    LP::offer(btn_dividend, LP::Kind::Dividend, ledger, LP::Change::Add, QStringLiteral("分红"));
}

void HoldingDetailWidget::offer_delete()
{
    const std::optional<services::LedgerHolding> holding = selected_holding();
    LedgerPending::offer(btn_delete, LedgerPending::Kind::Holding,
                         holding ? record_id(holding->id) : std::nullopt, LedgerPending::Change::Delete,
                         QStringLiteral("删除"));
}
