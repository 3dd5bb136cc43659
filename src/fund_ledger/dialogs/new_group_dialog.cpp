#include "fund_ledger/dialogs/new_group_dialog.h"

#include "components/view_load.h"
#include "fund_ledger/ledger_loads.h"

#include "common/token_manager.h"
#include "components/msg_box.h"
#include "fund_ledger/dialogs/group_assignment.h"
#include "fund_ledger/ledger_pending.h"
#include "services/ledger_changes.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <utility>

NewGroupDialog::NewGroupDialog(services::LedgerId ledger_id_, QWidget *parent)
    : LedgerChangeDialog(parent), ledger_id(ledger_id_)
{
    set_failure_box(&group_assignment::warn);
    init_ui();
    // The list says that its funds load, or why they did not come (a click loads again).
    ledger_loads::view_load(fund_list, this, [this] { load_ungrouped_funds(); });
    // A holding whose change is on its way (from this dialog or another) is offered as pending.
    connect(&LedgerPending::instance(), &LedgerPending::pending_changed, this,
            [this](LedgerPending::Kind kind, qint64) {
                if (kind == LedgerPending::Kind::Holding)
                    offer_funds();
            });
    load_ungrouped_funds();
}

void NewGroupDialog::offer_funds()
{
    for (int i = 0; i < fund_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = fund_list->topLevelItem(i);
        auto *check = qobject_cast<QCheckBox *>(item->data(0, Qt::UserRole).value<QObject *>());
        const qlonglong id = item->data(3, Qt::UserRole).toLongLong();
        const QString name = item->data(2, Qt::UserRole).toString();
        const std::optional<LedgerPending::Change> pending =
            id != 0 ? LedgerPending::pending(LedgerPending::Kind::Holding, id) : std::nullopt;
        if (check)
            check->setEnabled(!pending);
        item->setText(2, pending ? name + QStringLiteral(" (") + LedgerPending::pending_text(*pending) +
                                       QStringLiteral(")")
                                 : name);
    }
}

void NewGroupDialog::init_ui()
{
    setWindowTitle(QStringLiteral("新增组合"));
    setFixedSize(600, 500);
    auto *layout = new QVBoxLayout(this);
    auto *name_row = new QHBoxLayout;
    auto *name_label = new QLabel(QStringLiteral("组合名称:"));
    name_label->setStyleSheet(QStringLiteral("font-size: 12px;"));
    name_edit = new QLineEdit;
    name_edit->setPlaceholderText(QStringLiteral("请输入组合名称"));
    name_row->addWidget(name_label);
    name_row->addWidget(name_edit);
    layout->addLayout(name_row);
    auto *list_label = new QLabel(QStringLiteral("选择基金:"));
    list_label->setStyleSheet(QStringLiteral("font-size: 12px;"));
    layout->addWidget(list_label);
    fund_list = new QTreeWidget;
    fund_list->setColumnCount(3);
    fund_list->setHeaderLabels({QString(), QStringLiteral("基金代码"), QStringLiteral("基金名称")});
    fund_list->setColumnWidth(0, 40);
    layout->addWidget(fund_list);
    // The standard OK and Cancel buttons read "确定" and "取消" whatever the language the program
    // runs in, like every other text of this dialog, which shows its Chinese texts directly.
    button_box = add_ok_cancel(layout, [this] { on_accept(); });
}

QString NewGroupDialog::unassigned_group_text()
{
    return QStringLiteral(
        "组合已创建, 但服务的应答没有给出组合编号, 所选基金未能加入组合; 已重新载入, 请核对");
}

QString NewGroupDialog::created_with_unknown_assignment_text(const QString &unknown)
{
    return QStringLiteral("组合已创建; 添加基金到组合：") + unknown;
}

QString NewGroupDialog::unknown_creation_text(const QString &unknown)
{
    return QStringLiteral("所选基金未加入组合, 组合载入后请核对并添加。创建组合：") + unknown;
}

void NewGroupDialog::warn(const QString &text)
{
    group_assignment::warn(this, text);
}

void NewGroupDialog::load_ungrouped_funds()
{
    ViewLoad::of(fund_list)->set_has_figures(fund_list->topLevelItemCount() > 0);
    ViewLoad::of(fund_list)->start();
    services::fetch_ungrouped_holdings(
        ledger_id, QStringLiteral("加载未分组基金失败: "), this,
        [this](const QList<services::GroupHolding> &rows) {
            ViewLoad::of(fund_list)->done();
            fund_list->setUpdatesEnabled(false);
            fund_list->clear();
            for (const services::GroupHolding &row : rows) {
                auto *item = new QTreeWidgetItem;
                auto *check = new QCheckBox;
                item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<QObject *>(check)));
                item->setText(1, row.fund_code);
                item->setText(2, row.fund_abbr);
                item->setData(2, Qt::UserRole, row.fund_abbr);
                if (row.id)
                    item->setData(3, Qt::UserRole, qlonglong(*row.id));
                fund_list->addTopLevelItem(item);
                fund_list->setItemWidget(item, 0, check);
            }
            offer_funds();
            for (int column = 0; column < 3; ++column)
                fund_list->resizeColumnToContents(column);
            fund_list->setColumnWidth(0, 80);
            fund_list->setUpdatesEnabled(true);
        },
        [this](const services::Failure &failure) {
            ledger_loads::failed(ViewLoad::of(fund_list), failure.text, fund_list->topLevelItemCount() > 0,
                                 true, ledger_loads::dialog_box());
        });
}

void NewGroupDialog::on_accept()
{
    if (is_submitting())
        return;
    const QString name = name_edit->text().trimmed();
    if (name.isEmpty()) {
        warn(QStringLiteral("请输入组合名称"));
        return;
    }
    QList<qlonglong> selected;
    for (int i = 0; i < fund_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = fund_list->topLevelItem(i);
        auto *check = qobject_cast<QCheckBox *>(item->data(0, Qt::UserRole).value<QObject *>());
        const qlonglong id = item->data(3, Qt::UserRole).toLongLong();
        if (check && check->isChecked() && id != 0)
            selected.append(id);
    }
    if (selected.isEmpty()) {
        warn(QStringLiteral("请至少选择一只基金"));
        return;
    }
    if (created_group_id_) {
        // A retry: the group exists; only the holdings not yet assigned go to it.
        QList<qlonglong> missing;
        for (const qlonglong id : selected)
            if (!assigned_.contains(id))
                missing.append(id);
        add_funds_to_group(*created_group_id_, missing);
        return;
    }
    create_group(name, selected);
}

void NewGroupDialog::create_group(const QString &group_name, const QList<qlonglong> &selected_funds)
{
    if (is_submitting())
        return;
    // A new group of the ledger still on its way (from a dialog closed since): none goes meanwhile.
    if (LedgerPending::is_pending(LedgerPending::Kind::NewGroup, ledger_id)) {
        warn(pending_refusal_text());
        return;
    }
    // The creation and the assignment of the chosen funds are one change under one watch, a child
    // of the session: when the dialog is closed meanwhile, the watch still assigns the funds to the
    // stored group, and the opener reloads once they are answered, so no empty group is left.
    ChangeWatch *watch = begin_change();
    const services::LedgerId ledger = ledger_id;
    // The ticked funds are part of the change from its sending: they are pending (offered nowhere)
    // until the creation's outcome is known, then their assignments hold them in turn.
    const QVariant user_id = TokenManager::instance().user_id();
    QList<qlonglong> held;
    for (const qlonglong id : selected_funds) {
        if (LedgerPending::begin(user_id, LedgerPending::Kind::Holding, id, LedgerPending::Change::Edit))
            held.append(id);
    }
    auto release = std::make_shared<std::function<void()>>([user_id, held]() {
        for (const qlonglong id : held)
            LedgerPending::end(user_id, LedgerPending::Kind::Holding, id);
    });
    const auto release_once = [release]() {
        if (*release)
            std::exchange(*release, {})();
    };
    // A log out (the watch gone) ends them too.
    QObject::connect(watch, &QObject::destroyed, [release]() {
        if (*release)
            std::exchange(*release, {})();
    });
    services::ChangeHandlers handlers;
    handlers.done = [watch, selected_funds, release_once](const services::Changed &changed) {
        release_once();
        if (!changed.id) {
            // Stored, but which group it is cannot be read: nothing can be assigned to it, and OK
            // must not make a second one. The dialog closes, the opener reloads and shows what the
            // service holds, and one box says so.
            const QString text = unassigned_group_text();
            if (auto *dialog = qobject_cast<NewGroupDialog *>(settle(watch, Outcome{true, text, {}})))
                dialog->close_after_unknown(text);
            return;
        }
        const qlonglong group_id = *changed.id;
        if (auto *dialog = qobject_cast<NewGroupDialog *>(watch->dialog.data()))
            dialog->created_group_id_ = group_id;
        group_assignment::assign(
            watch, group_id, selected_funds,
            [watch](const group_assignment::Assigned &result) { end_assignment(watch, true, result); },
            follower(watch), watch->announced);
    };
    // Whether the group was made is not known (nor its id): nothing is assigned, and the box says
    // so; the list of groups reloads and shows what was stored. The funds stay pending while the
    // creation is still heard.
    handlers.unknown = [watch, release_once](const services::Unknown &unknown) {
        if (!unknown.still_open)
            release_once();
        const QString text = unknown_creation_text(unknown.text);
        if (auto *dialog = qobject_cast<NewGroupDialog *>(settle(watch, Outcome{false, text, {}})))
            dialog->close_after_unknown(text);
    };
    handlers.late = release_once;
    handlers.failed = [watch, release_once](const services::Failure &failure) {
        release_once();
        if (auto *dialog = qobject_cast<NewGroupDialog *>(settle(watch, Outcome{false, {}, {failure.text}})))
            dialog->warn(failure.text);
    };
    // A new group of the ledger is on its way until the creation's outcome is known (none other is
    // now: see above).
    std::optional<services::ChangeHandlers> adding =
        LedgerPending::hold(LedgerPending::Kind::NewGroup, ledger, LedgerPending::Change::Add, watch,
                            follow(watch, std::move(handlers)), watch->announced);
    services::create_holding_group(ledger, group_name,
                                   services::ChangeTexts::one(QStringLiteral("创建组合失败: ")), watch,
                                   std::move(*adding));
}

void NewGroupDialog::add_funds_to_group(qlonglong group_id, const QList<qlonglong> &selected_funds)
{
    ChangeWatch *watch = begin_change();
    group_assignment::assign(
        watch, group_id, selected_funds,
        [watch](const group_assignment::Assigned &result) { end_assignment(watch, false, result); },
        follower(watch), watch->announced);
}

void NewGroupDialog::end_assignment(ChangeWatch *watch, bool group_made,
                                    const group_assignment::Assigned &result)
{
    // A group made by this change is stored whatever became of its funds: the opener reloads, and
    // a box that says the assignment's outcome is unknown says that the group was made.
    const QString unknown = group_made && !result.unknown_text.isEmpty()
                                ? created_with_unknown_assignment_text(result.unknown_text)
                                : result.unknown_text;
    const Outcome outcome{group_made || !result.assigned.isEmpty(), unknown, result.failures};
    auto *dialog = qobject_cast<NewGroupDialog *>(settle(watch, outcome));
    if (!dialog)
        return; // closed meanwhile: the opener has reloaded
    // An uncertain assignment is sent again by a retry (the same group: no harm if it was stored).
    dialog->assigned_.append(result.assigned);
    dialog->finish_batch(
        outcome, [dialog](const QString &text) { dialog->warn(text); }, QStringLiteral("组合创建成功"));
}
