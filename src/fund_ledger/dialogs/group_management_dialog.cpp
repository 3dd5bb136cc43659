/*
 * Fills a modal list with one ledger's holding groups and opens nested dialogs from it.
 * Construction builds the widgets and then starts the first load; clicks, retries and nested
 * dialogs all lead back to load_groups(). The replies arrive later, and the generation number
 * decides whether their handlers may still touch the list. Both nested dialogs get their reload
 * and owners before they run.
 */
#include "fund_ledger/dialogs/group_management_dialog.h"

#include "components/msg_box.h"
#include "components/view_load.h"
#include "fund_ledger/dialogs/announced_reload.h"
#include "fund_ledger/dialogs/group_detail_dialog.h"
#include "fund_ledger/dialogs/group_item_widget.h"
#include "fund_ledger/dialogs/new_group_dialog.h"
#include "fund_ledger/ledger_loads.h"
#include "fund_ledger/ledger_pending.h"
#include "services/ledger_changes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QNetworkReply>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

GroupManagementDialog::GroupManagementDialog(services::LedgerId ledger_id_, QWidget *parent)
    : QDialog(parent), ledger_id(ledger_id_)
{
    // The widgets come first: load_groups() uses list_load, which init_ui() creates.
    init_ui();
    load_groups();
}

void GroupManagementDialog::init_ui()
{
    setWindowTitle(QStringLiteral("管理分组"));
    setFixedSize(800, 600);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("分组列表:"));
    title->setStyleSheet(QStringLiteral("font-size: 12px;"));
    layout->addWidget(title);
    group_list = new QListWidget;
    connect(group_list, &QListWidget::itemClicked, this, &GroupManagementDialog::on_group_item_clicked);
    layout->addWidget(group_list);
    list_load = ledger_loads::view_load(group_list, this, [this] { load_groups(); });
    auto *buttons = new QHBoxLayout;
    btn_new = new QPushButton(QStringLiteral("新增组合"));
    btn_close = new QPushButton(QStringLiteral("关闭"));
    connect(btn_new, &QPushButton::clicked, this, &GroupManagementDialog::on_new_group);
    // A new group of the ledger on its way is not offered again until its outcome is known.
    LedgerPending::follow(btn_new, LedgerPending::Kind::NewGroup, ledger_id, LedgerPending::Change::Add,
                          QStringLiteral("新增组合"));
    connect(btn_close, &QPushButton::clicked, this, &GroupManagementDialog::reject);
    buttons->addWidget(btn_new);
    buttons->addStretch();
    buttons->addWidget(btn_close);
    layout->addLayout(buttons);
}

void GroupManagementDialog::set_owners(ChangeOwners page)
{
    owners_below_ = std::move(page);
}

void GroupManagementDialog::load_groups(const std::shared_ptr<AnnouncedReload> &announced)
{
    // The load it replaces is aborted (after the generation moved on, so its handlers find it
    // superseded): a hung one frees its connection.
    const int generation = generation_.supersede(load_);
    // Shared by both handlers below, so success and failure report to the same announced load.
    const std::shared_ptr<AnnouncedReload::Load> reload = AnnouncedReload::load(announced);
    // The rows shown are from before the change that asks for this load, or none yet.
    list_load->set_has_figures(false);
    list_load->start();
    // The result of failed() is passed on negated, so a failure told with the change is not
    // announced again here. loaded_ tells a failed first load from a failed later one.
    auto warn = [this, reload](const QString &text) {
        const bool announced = reload->failed(this, text);
        ledger_loads::failed(list_load, text, loaded_, !announced, ledger_loads::dialog_box());
    };
    // Every row is read before the list is touched: a reply that does not read keeps the
    // previous list.
    load_ = services::fetch_holding_groups(
        ledger_id, this,
        [this, generation, reload](const QList<services::HoldingGroup> &groups) {
            // A superseded reply leaves before the guard exists, so it neither changes rows nor
            // reports back.
            if (!generation_.is_current(generation))
                return;
            // Runs when the handler ends, so the reload counts as back only after the new rows are
            // in place and list_load is done.
            const auto back = qScopeGuard([&reload] { reload->back(); });
            group_list->setUpdatesEnabled(false);
            group_list->clear();
            for (const services::HoldingGroup &group : groups) {
                auto *row = new GroupItemWidget(group);
                auto *item = new QListWidgetItem;
                item->setSizeHint(row->sizeHint());
                // The item must be in the list before setItemWidget() can attach its row. Its size
                // hint is copied from the row because the item does not take its height from the
                // widget.
                group_list->addItem(item);
                group_list->setItemWidget(item, row);
            }
            group_list->setUpdatesEnabled(true);
            // Set for an empty list too, and not reset by later loads.
            loaded_ = true;
            list_load->done();
        },
        [generation, warn, this](const services::Failure &failure) {
            if (generation_.is_current(generation))
                warn(failure.text);
        });
}

void GroupManagementDialog::on_group_item_clicked(QListWidgetItem *item)
{
    auto *row = qobject_cast<GroupItemWidget *>(group_list->itemWidget(item));
    // A row without an id opens nothing, nor does an item without a GroupItemWidget.
    if (row && row->group_id)
        show_group_detail(*row->group_id);
}

void GroupManagementDialog::show_group_detail(qlonglong group_id)
{
    GroupDetailDialog dialog(ledger_id, group_id, this);
    dialog.set_reload_after_close(list_reload());
    // Only the owners below this dialog are handed over; this dialog itself is the nested one's
    // parent.
    dialog.set_owners(owners_below_);
    run_nested(&dialog);
    // Reads closing_reload() while the stack dialog still exists, and reloads the list under that
    // change's announcement.
    AnnouncedReload::run(dialog.closing_reload(), list_reload());
}

void GroupManagementDialog::on_new_group()
{
    // Checked here as well as on the button, so no form opens while a new group is pending.
    if (LedgerPending::is_pending(LedgerPending::Kind::NewGroup, ledger_id))
        return;
    NewGroupDialog dialog(ledger_id, this);
    dialog.set_reload_after_close(list_reload());
    dialog.set_owners(owners_below_);
    run_nested(&dialog);
    AnnouncedReload::run(dialog.closing_reload(), list_reload());
}

AnnouncedReload::Reload GroupManagementDialog::list_reload()
{
    // Captures a bare this pointer, so the reload may run only while this dialog lives.
    return [this](const std::shared_ptr<AnnouncedReload> &announced) { load_groups(announced); };
}
