// The actions of the holdings page: the dialogs opened on a holding, the edit and deletion of a
// transaction, and the opening of a fund's detail window.

#include "fund_ledger/holding_detail_widget.h"

#include "common/json_read.h"
#include "common/json_text.h"
#include "components/fund_archive_lookup.h"
#include "components/fund_detail_opener.h"
#include "components/service_call.h"
#include "components/simple_message_box.h"
#include "fund_ledger/dialogs/delete_dialog.h"
#include "fund_ledger/dialogs/dividend_dialog.h"
#include "fund_ledger/dialogs/redemption_dialog.h"
#include "fund_ledger/dialogs/transaction_dialog.h"
#include "fund_ledger/ledger_view_format.h"
#include "fund_ledger/transaction_actions.h"
#include "options/option_config.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>

#include "fund_ledger/dialogs/asset_detail_dialog.h"
#include "fund_ledger/dialogs/conversion_dialog.h"
#include "fund_ledger/dialogs/group_management_dialog.h"

using json = nlohmann::ordered_json;
using namespace ledger_view;

using transaction_actions::record_id;

json HoldingDetailWidget::current_holding() const
{
    json holding = row_record(holding_tree->currentItem());
    if (!holding.is_object() || holding.empty())
        return nullptr;
    return holding;
}

json HoldingDetailWidget::current_transaction() const
{
    const QList<QTreeWidgetItem *> selected = transaction_tree->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    json transaction = row_record(selected.first());
    if (!transaction.is_object() || transaction.empty())
        return nullptr;
    return transaction;
}

// ---- Holdings tree context menu ------------------------------------------------------------

void HoldingDetailWidget::on_context_menu(const QPoint &pos)
{
    QMenu menu(this);
    QTreeWidgetItem *item = holding_tree->itemAt(pos);
    if (item) {
        // Heading rows (groups, categories) carry no holding: their row actions are disabled.
        const bool has_holding = !row_record(item).is_null();
        auto add = [&](const QString &text, void (HoldingDetailWidget::*slot)()) {
            QAction *action = menu.addAction(text);
            action->setEnabled(has_holding);
            connect(action, &QAction::triggered, this, slot);
        };
        add(QStringLiteral("加仓"), &HoldingDetailWidget::on_increase);
        menu.addSeparator();
        add(QStringLiteral("赎回"), &HoldingDetailWidget::on_redeem);
        menu.addSeparator();
        add(QStringLiteral("删除"), &HoldingDetailWidget::on_delete);
        menu.addSeparator();
        add(QStringLiteral("查看资产详情"), &HoldingDetailWidget::on_detail);
        add(QStringLiteral("查看基金档案"), &HoldingDetailWidget::on_view);
    } else {
        QAction *action = menu.addAction(QStringLiteral("添加基金"));
        connect(action, &QAction::triggered, this, &HoldingDetailWidget::on_add);
    }
    menu.exec(holding_tree->viewport()->mapToGlobal(pos));
}

// ---- Holding actions -----------------------------------------------------------------------

void HoldingDetailWidget::on_add()
{
    TransactionDialog dialog(QStringLiteral("add"), std::nullopt, this);
    dialog.setWindowTitle(QStringLiteral("添加基金"));
    dialog.ledger_id = ledger_id;
    for (const json &holding : holding_list)
        if (holding.is_object())
            dialog.held_codes << json_text(holding, "fund_code");
    if (dialog.exec() == QDialog::Accepted)
        refresh();
}

void HoldingDetailWidget::on_increase()
{
    const json holding = current_holding();
    if (holding.is_null())
        return;
    TransactionDialog dialog(QStringLiteral("add"), std::nullopt, this);
    dialog.setWindowTitle(QStringLiteral("加仓"));
    dialog.ledger_id = ledger_id;
    dialog.code_edit->setText(text_of(holding, "fund_code"));
    dialog.name_edit->setText(text_of(holding, "fund_abbr"));
    dialog.type_combo->setCurrentText(QStringLiteral("申购"));
    if (dialog.exec() == QDialog::Accepted)
        refresh();
}

void HoldingDetailWidget::on_redeem()
{
    const json holding = current_holding();
    if (holding.is_null())
        return;
    RedemptionDialog dialog(text_of(holding, "fund_code"), text_of(holding, "fund_abbr"),
                            number_of(holding, "total_shares"), this);
    dialog.ledger_id = ledger_id;
    if (dialog.exec() == QDialog::Accepted)
        refresh();
}

void HoldingDetailWidget::on_convert()
{
    const json holding = current_holding();
    if (holding.is_null())
        return;
    // Never more than is held: the available shares are cut, not rounded up, to hundredths.
    const std::optional<qint64> shares = conversion_shares_hundredths(holding, "total_shares");
    if (!shares) {
        MsgBox::error_box(box_parent(this), shares_out_of_range_text());
        return;
    }
    ConversionDialog dialog(text_of(holding, "fund_code"), text_of(holding, "fund_abbr"), *shares, this);
    dialog.ledger_id = ledger_id;
    dialog.exec();
    refresh();
}

void HoldingDetailWidget::on_dividend()
{
    const json holding = current_holding();
    if (holding.is_null())
        return;
    DividendDialog dialog(QStringLiteral("add"), std::nullopt, this);
    dialog.ledger_id = ledger_id;
    dialog.code_edit->setText(text_of(holding, "fund_code"));
    dialog.name_edit->setText(text_of(holding, "fund_abbr"));
    if (dialog.exec() == QDialog::Accepted)
        refresh();
}

void HoldingDetailWidget::on_delete()
{
    const json holding = current_holding();
    if (holding.is_null())
        return;
    const std::optional<qlonglong> holding_id = record_id(holding);
    if (!holding_id)
        return;
    DeleteDialog dialog(text_of(holding, "fund_code"), text_of(holding, "fund_abbr"), this);
    dialog.holding_id = *holding_id;
    if (dialog.exec() == QDialog::Accepted)
        refresh();
}

void HoldingDetailWidget::on_detail()
{
    const json holding = current_holding();
    if (!holding.is_null())
        open_detail(holding);
}

void HoldingDetailWidget::on_btn_holding_detail_clicked(const json &holding)
{
    open_detail(holding);
}

void HoldingDetailWidget::open_detail(const json &holding)
{
    json data = holding;
    if (!data.contains("ledger_id") && ledger_id)
        data["ledger_id"] = *ledger_id;
    if (detail_opener) {
        detail_opener(data);
        return;
    }
    // No parent: the dialog is a window of its own. Its loads start once, before it runs.
    AssetDetailDialog dialog(data);
    dialog.query_data();
    dialog.exec();
}

void HoldingDetailWidget::on_manage_group()
{
    if (!has_ledger())
        return;
    GroupManagementDialog dialog(*ledger_id, this);
    dialog.exec();
    refresh();
}

// ---- Fund archive --------------------------------------------------------------------------

void HoldingDetailWidget::on_view()
{
    const json holding = current_holding();
    if (holding.is_null())
        return;
    const QString fund_code = text_of(holding, "fund_code");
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
    connect(modify, &QAction::triggered, this, &HoldingDetailWidget::on_modify_transaction);
    QAction *remove = menu.addAction(QStringLiteral("删除"));
    connect(remove, &QAction::triggered, this, &HoldingDetailWidget::on_delete_transaction);
    menu.exec(transaction_tree->viewport()->mapToGlobal(position));
}

void HoldingDetailWidget::on_modify_transaction()
{
    std::unique_ptr<QDialog> dialog =
        transaction_actions::edit_dialog(current_transaction(), ledger_id.value_or(0), this);
    if (!dialog)
        return;
    dialog->exec();
    dialog.reset();
    refresh();
}

QString HoldingDetailWidget::delete_question(const json &transaction)
{
    QString text = QStringLiteral("确定要删除这条交易记录吗？");
    const QString fund =
        (text_of(transaction, "fund_code") + QLatin1Char(' ') + text_of(transaction, "fund_abbr")).trimmed();
    QStringList parts;
    if (!fund.isEmpty())
        parts << fund;
    parts << text_of(transaction, "trade_type") << text_of(transaction, "trade_date")
          << money_text(number_of(transaction, "trade_amount"));
    parts.removeAll(QString());
    return text + QLatin1Char('\n') + parts.join(QStringLiteral("  "));
}

void HoldingDetailWidget::on_delete_transaction()
{
    transaction_actions::delete_transaction(this, current_transaction(), deleting_, [this]() { refresh(); });
}
