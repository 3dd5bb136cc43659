/*
 * Shows the contents of one holding group and sends the changes made to it. The constructor and
 * later reloads go through load_group_detail, whose reply show_group turns into the labels and the
 * rows of the fund list; each row keeps the holding id that a removal later reads back. Removing a
 * fund, renaming the group and dissolving it each set a pending change and then pass through
 * send_group_change, which ends in a reload or in closing the dialog. Button states are recomputed
 * from LedgerPending, is_submitting() and the selected row, so a handler refreshes them instead of
 * setting them directly.
 */
#include "fund_ledger/dialogs/group_detail_dialog.h"

#include "components/msg_box.h"
#include "components/view_load.h"
#include "fund_ledger/dialogs/add_asset_dialog.h"
#include "fund_ledger/dialogs/group_assignment.h"
#include "fund_ledger/dialogs/group_records.h"
#include "fund_ledger/dialogs/text_prompt.h"
#include "fund_ledger/ledger_loads.h"
#include "fund_ledger/ledger_pending.h"
#include "services/ledger_changes.h"
#include "services/number_display.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The ids and texts of a group's holding, kept in its row.
enum Role { HoldingIdRole = Qt::UserRole, CodeRole, AbbrRole, EmptyRole };

} // namespace

GroupDetailDialog::GroupDetailDialog(services::LedgerId ledger_id_, qlonglong group_id_, QWidget *parent)
    : LedgerChangeDialog(parent), ledger_id(ledger_id_), group_id(group_id_)
{
    set_failure_box(&group_assignment::warn);
    // A removal or rename told as timed out leaves the dialog open: its late end shows here.
    set_late_reload(detail_reload());
    // Creates the widgets that the offers, view_load and the first load below work on, so it has
    // to run before them.
    init_ui();
    // A rename or dissolution of the group still on its way (sent from a dialog closed since) is
    // not offered again until its outcome is known.
    offer_group_changes();
    connect(&LedgerPending::instance(), &LedgerPending::pending_changed, this,
            [this](LedgerPending::Kind kind, qint64 id) {
                // Additions are tracked as Assignment and renames or dissolutions as Group, both
                // under the group's id, so one refresh serves the three group buttons.
                if ((kind == LedgerPending::Kind::Group || kind == LedgerPending::Kind::Assignment) &&
                    id == group_id)
                    offer_group_changes();
                // The id is not compared here: the refresh looks up the selected row itself, so a
                // signal about another holding costs only a repeated lookup.
                if (kind == LedgerPending::Kind::Holding)
                    update_delete_button_state();
            });
    // A list that did not load says so in its place, and a click on that loads again.
    ledger_loads::view_load(fund_list, this, [this] { load_group_detail(); });
    load_group_detail();
}

void GroupDetailDialog::offer_changes()
{
    // The two halves are separate because the group buttons depend on the fixed group id, while
    // the delete button depends on whichever row is selected.
    offer_group_changes();
    update_delete_button_state();
}

void GroupDetailDialog::offer_group_changes()
{
    // Rename and dissolution share the kind Group and the same id, so a pending one concerns both
    // buttons; the Change value tells which of the two a button stands for.
    LedgerPending::offer(btn_manage_group, LedgerPending::Kind::Group, group_id, LedgerPending::Change::Edit,
                         QStringLiteral("管理组合"), !is_submitting());
    LedgerPending::offer(btn_dissolve, LedgerPending::Kind::Group, group_id, LedgerPending::Change::Delete,
                         QStringLiteral("解散组合"), !is_submitting());
    LedgerPending::offer(btn_add_asset, LedgerPending::Kind::Assignment, group_id, LedgerPending::Change::Add,
                         QStringLiteral("添加资产"), !is_submitting());
}

void GroupDetailDialog::init_ui()
{
    setWindowTitle(QStringLiteral("组合详情"));
    setFixedSize(800, 600);
    auto *layout = new QVBoxLayout(this);

    group_name_label = new QLabel(QStringLiteral("组合详情"));
    // The name is free text from the ledger. A QLabel left on automatic detection would render a
    // name such as "<b>A</b>" as markup instead of showing it as typed.
    group_name_label->setTextFormat(Qt::PlainText);
    QFont font = group_name_label->font();
    font.setPointSize(16);
    font.setBold(true);
    group_name_label->setFont(font);
    group_name_label->setStyleSheet(QStringLiteral("margin: 10px;"));
    layout->addWidget(group_name_label);

    auto *figures = new QHBoxLayout;
    figures->setContentsMargins(10, 10, 10, 10);
    // No figure before the group is read: "--", never a made-up ¥0.00.
    total_asset_label = new QLabel(QStringLiteral("组合总资产: --"));
    yesterday_profit_label = new QLabel(QStringLiteral("昨日收益: --"));
    total_profit_label = new QLabel(QStringLiteral("累计收益: --"));
    for (QLabel *label : {total_asset_label, yesterday_profit_label, total_profit_label})
        label->setStyleSheet(QStringLiteral("font-size: 14px;"));
    figures->addWidget(total_asset_label);
    figures->addStretch();
    figures->addWidget(yesterday_profit_label);
    figures->addStretch();
    figures->addWidget(total_profit_label);
    layout->addLayout(figures);

    auto *list_title = new QLabel(QStringLiteral("基金列表:"));
    list_title->setStyleSheet(QStringLiteral("font-size: 12px;"));
    layout->addWidget(list_title);
    fund_list = new QListWidget;
    // QListWidget emits customContextMenuRequested only under this policy; without it
    // show_context_menu would not be reached.
    fund_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(fund_list, &QListWidget::customContextMenuRequested, this, &GroupDetailDialog::show_context_menu);
    connect(fund_list, &QListWidget::itemSelectionChanged, this,
            &GroupDetailDialog::update_delete_button_state);
    layout->addWidget(fund_list);

    auto *buttons = new QHBoxLayout;
    btn_add_asset = new QPushButton(QStringLiteral("添加资产"));
    btn_delete_asset = new QPushButton(QStringLiteral("删除资产"));
    // Nothing is selected yet, and the constructor's own offers cover only the group buttons, so
    // this button needs its disabled state from here.
    btn_delete_asset->setEnabled(false);
    btn_manage_group = new QPushButton(QStringLiteral("管理组合"));
    btn_dissolve = new QPushButton(QStringLiteral("解散组合"));
    btn_close = new QPushButton(QStringLiteral("关闭"));
    connect(btn_add_asset, &QPushButton::clicked, this, &GroupDetailDialog::on_add_asset);
    connect(btn_delete_asset, &QPushButton::clicked, this, &GroupDetailDialog::on_delete_asset);
    connect(btn_manage_group, &QPushButton::clicked, this, &GroupDetailDialog::on_manage_group);
    connect(btn_dissolve, &QPushButton::clicked, this, &GroupDetailDialog::on_dissolve_group);
    // Closing by hand ends the dialog as Rejected, which an opener can tell apart from the
    // accept() that follows a dissolution.
    connect(btn_close, &QPushButton::clicked, this, &GroupDetailDialog::reject);
    for (QPushButton *button : {btn_add_asset, btn_delete_asset, btn_manage_group, btn_dissolve})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(btn_close);
    layout->addLayout(buttons);
    // Only the four buttons that start a change are handed over; the close button is left out.
    set_action_buttons({btn_add_asset, btn_delete_asset, btn_manage_group, btn_dissolve});
}

void GroupDetailDialog::warn(const QString &text)
{
    group_assignment::warn(this, text);
}

AnnouncedReload::Reload GroupDetailDialog::detail_reload()
{
    // The closure holds a bare `this`, so it must not be run once the dialog is destroyed.
    return [this](const std::shared_ptr<AnnouncedReload> &announced) { load_group_detail(announced); };
}

void GroupDetailDialog::load_group_detail(const std::shared_ptr<AnnouncedReload> &announced)
{
    // The load it replaces is aborted (a hung one frees its connection); a change in flight is
    // never touched.
    const int generation = generation_.supersede(load_);
    // It takes on the change's reload of the load it replaces (detail_reload_).
    const std::shared_ptr<AnnouncedReload::Load> reload = detail_reload_.next(announced);
    // Until the group is read the list says its funds are coming (the rows of a reload after a
    // change are outdated meanwhile).
    ViewLoad::of(fund_list)->set_has_figures(false);
    // Started before the request is sent, so the list is already in its loading state whenever the
    // reply arrives.
    ViewLoad::of(fund_list)->start();
    load_ = services::fetch_holding_group(
        group_id, this,
        [this, generation, reload](const services::HoldingGroup &group) {
            if (generation_.is_current(generation))
                show_group(group);
            // Called after the rows are in place, and outside the generation check, so a reply
            // that is too old to be shown still reports that its load is back.
            reload->back();
        },
        [this, generation, reload](const services::Failure &failure) {
            // A reply that does not read keeps the previous state.
            if (!generation_.is_current(generation))
                return;
            // A reload that follows a change tells its failure with the change; in place either way.
            const bool announced = reload->failed(this, failure.text);
            // Rows already on screen, or a failure told with the change, set the first flag; the
            // second is set only without a change. A first load that fails on an empty list passes
            // false and true, one that follows a change passes true and false, so the same failure
            // is not told twice.
            ledger_loads::failed(ViewLoad::of(fund_list), failure.text, announced || fund_list->count() > 0,
                                 !announced, ledger_loads::dialog_box());
        });
}

void GroupDetailDialog::show_group(const services::HoldingGroup &data)
{
    // The copy outlives this call because the rename prompt later takes its starting text from it.
    group_data = data;
    const group_records::Sums sums = group_records::sum_holdings(data.holdings);
    group_name_label->setText(data.group_name.value_or(QStringLiteral("组合详情")));
    // Yesterday's profit as a percentage of the summed cost: a profit of 30 on a cost of 2000
    // gives 1.5. A cost of zero or below gives 0.0, which also avoids dividing by zero.
    const double rate = sums.total_cost > 0 ? sums.yesterday_profit / sums.total_cost * 100 : 0.0;
    total_asset_label->setText(QStringLiteral("组合总资产: ") + group_records::money(sums.market_value));
    yesterday_profit_label->setText(QStringLiteral("昨日收益: ") +
                                    group_records::money(sums.yesterday_profit) + QStringLiteral(" (") +
                                    services::percent_text(rate) + QStringLiteral(")"));
    // setStyleSheet replaces the whole sheet set in init_ui, so the size 14 is passed again along
    // with the colour.
    yesterday_profit_label->setStyleSheet(group_records::profit_style(sums.yesterday_profit, 14));
    total_profit_label->setText(QStringLiteral("累计收益: ") + group_records::money(sums.total_profit));
    total_profit_label->setStyleSheet(group_records::profit_style(sums.total_profit, 14));

    // Painting is held back while the rows are cleared and refilled, so the half-built list is not
    // drawn. It has to be switched on again below, or the list would stay frozen.
    fund_list->setUpdatesEnabled(false);
    // This deletes the items, so no QListWidgetItem pointer may be kept across a load; code that
    // waits for an answer keeps the holding id instead.
    fund_list->clear();
    ViewLoad::of(fund_list)->done();
    for (const services::GroupHolding &entry : data.holdings) {
        auto *item = new QListWidgetItem(entry.fund_code + QStringLiteral(" - ") + entry.fund_abbr);
        // A holding without an id stores an invalid QVariant. holding_of and on_delete_asset test
        // isValid(), so a missing id is not mistaken for an id of 0.
        item->setData(HoldingIdRole, entry.id ? QVariant(qlonglong(*entry.id)) : QVariant());
        item->setData(CodeRole, entry.fund_code);
        item->setData(AbbrRole, entry.fund_abbr);
        item->setData(EmptyRole, entry.empty);
        fund_list->addItem(item);
    }
    fund_list->setUpdatesEnabled(true);
    // Clearing the list dropped the selection, so the delete button is judged again against the
    // new rows.
    update_delete_button_state();
}

std::optional<qint64> GroupDetailDialog::holding_of(const QListWidgetItem *item)
{
    // Accepts null, and gives no id both for a missing row and for a row stored without one.
    if (!item || !item->data(HoldingIdRole).isValid())
        return std::nullopt;
    return item->data(HoldingIdRole).toLongLong();
}

void GroupDetailDialog::update_delete_button_state()
{
    // A holding whose change is on its way (its removal, an assignment, its deletion, from here or
    // any other page) is not offered: "删除资产" reads "正在修改…" while its removal is.
    const QList<QListWidgetItem *> selected = fund_list->selectedItems();
    // Without a selection the id is nullopt and the last argument false. A selected row without an
    // id still passes true there; on_delete_asset is where such a row gets its warning.
    LedgerPending::offer(btn_delete_asset, LedgerPending::Kind::Holding,
                         selected.isEmpty() ? std::nullopt : holding_of(selected.first()),
                         LedgerPending::Change::Edit, QStringLiteral("删除资产"),
                         !is_submitting() && !selected.isEmpty());
}

void GroupDetailDialog::show_context_menu(const QPoint &pos)
{
    // The action works on the row under the pointer, made current first.
    QListWidgetItem *item = fund_list->itemAt(pos);
    if (!item)
        return;
    // on_delete_asset takes no row but reads currentItem(), so without this the menu could remove
    // a different fund from the one clicked.
    fund_list->setCurrentItem(item);
    // popup() returns at once, so the menu must live on the heap; WA_DeleteOnClose frees it when
    // it closes rather than when the dialog does.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *action = menu->addAction(QString());
    // The action is created without text and gets its label here, by the same rule as the delete
    // button.
    LedgerPending::offer(action, LedgerPending::Kind::Holding, holding_of(item), LedgerPending::Change::Edit,
                         QStringLiteral("删除资产"), !is_submitting());
    connect(action, &QAction::triggered, this, &GroupDetailDialog::on_delete_asset);
    menu->popup(fund_list->mapToGlobal(pos));
}

void GroupDetailDialog::send_group_change(ChangeCall call, const QString &done_text,
                                          AnnouncedReload::Reload then, services::Handler<QString> unknown)
{
    // Each of the three outcomes refreshes the delete button first, since its state depends on
    // is_submitting(). The callbacks take `done_text`, `then` and `unknown` by value because they
    // run after this method has returned.
    send_change(
        std::move(call),
        [this, done_text, then](const services::Changed &) {
            update_delete_button_state();
            const std::shared_ptr<AnnouncedReload> announced = change_reload();
            // Runs before the success box is placed, because it may close the dialog. For a
            // dissolution it calls accept(), so isVisible() is false below and the box goes to the
            // parent; for a removal or rename the dialog stays visible and gets the box itself.
            then(announced);
            // On this dialog while it stays open, else on its opener (whose reload it waits for).
            announced->tell_change(
                isVisible() ? this : parentWidget(), done_text, [](QWidget *page, const QString &text) {
                    MsgBox::show_box(page, QMessageBox::Information, QStringLiteral("成功"), text);
                });
        },
        [this](const services::Failure &failure) {
            update_delete_button_state();
            warn(failure.text);
        },
        [this, unknown](const QString &text) {
            update_delete_button_state();
            unknown(text);
        });
    // Refreshed once more right after sending, so the button reflects the change now in flight.
    update_delete_button_state();
}

void GroupDetailDialog::reload_after_unknown(const QString &text)
{
    // The change may or may not have taken effect, so the group is read again to show its actual
    // state. The same `announced` object goes to the message and to the load, which is what ties
    // the two together in one box.
    const std::shared_ptr<AnnouncedReload> announced = change_reload();
    announced->tell_change(this, text, AnnouncedReload::unknown_box());
    load_group_detail(announced);
}

void GroupDetailDialog::on_delete_asset()
{
    if (is_submitting())
        return;
    // The item is used only up to the question. Its id and texts are copied out first, since a
    // reload arriving before the answer would delete it.
    QListWidgetItem *item = fund_list->currentItem();
    if (!item)
        return;
    // A row marked empty is ignored without a message, ahead of the id check, so it does not cause
    // the warning below.
    if (item->data(EmptyRole).toBool())
        return;
    if (!item->data(HoldingIdRole).isValid()) {
        warn(QStringLiteral("无法获取持仓ID"));
        return;
    }
    const qlonglong holding_id = item->data(HoldingIdRole).toLongLong();
    const QString question = QStringLiteral("确定要从组合中删除 ") + item->data(CodeRole).toString() +
                             QStringLiteral(" - ") + item->data(AbbrRole).toString() +
                             QStringLiteral(" 吗？");
    // The dialog may be gone by the answer, or busy with another change answered first.
    const QPointer<GroupDetailDialog> asking(this);
    MsgBox::ask(this, QMessageBox::Question, QStringLiteral("确认删除"), question,
                QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, {},
                [asking, holding_id](QMessageBox::StandardButton answer) {
                    // is_submitting() is tested again because the check at the top was made before
                    // the question was shown. The null test on `asking` must come before that
                    // call.
                    if (answer != QMessageBox::Yes || !asking || asking->is_submitting())
                        return;
                    asking->remove_asset(holding_id);
                });
}

void GroupDetailDialog::remove_asset(qlonglong holding_id)
{
    // The holding's group is on its way from the sending until its outcome is known.
    set_pending_change(LedgerPending::Kind::Holding, holding_id, LedgerPending::Change::Edit);
    send_group_change(
        [holding_id](QObject *context, services::ChangeHandlers handlers) {
            // Only the holding id is sent: the service takes the holding out of whatever group it
            // is in, and the dialog's group id plays no part.
            return services::remove_holding_from_group(
                holding_id, services::ChangeTexts::one(QStringLiteral("删除资产失败: ")), context,
                std::move(handlers));
        },
        QStringLiteral("资产删除成功"), detail_reload(),
        [this](const QString &text) { reload_after_unknown(text); });
}

void GroupDetailDialog::on_add_asset()
{
    // Checked here as well as through the button, since a slot can be reached while the offered
    // state is out of date.
    if (is_submitting() || LedgerPending::is_pending(LedgerPending::Kind::Assignment, group_id))
        return;
    AddAssetDialog dialog(ledger_id, group_id, this);
    dialog.set_reload_after_close(detail_reload());
    dialog.set_owners(owners());
    // With the default exec() this blocks until the nested dialog closes. The reload must come
    // after it, and within this scope, because closing_reload() is read from the dialog object on
    // the stack.
    run_nested(&dialog);
    AnnouncedReload::run(dialog.closing_reload(), detail_reload());
}

void GroupDetailDialog::on_manage_group()
{
    if (is_submitting() || LedgerPending::is_pending(LedgerPending::Kind::Group, group_id))
        return;
    // The prompt starts from the current name, or from an empty text when the name is absent or
    // could not be read, so a damaged name is not offered for saving.
    const std::optional<QString> text = TextPrompt::get_text(
        this, QStringLiteral("管理组合"), QStringLiteral("请输入新的组合名称:"),
        group_data.name_unreadable ? QString() : group_data.group_name.value_or(QString()));
    // A cancelled prompt gives nullopt and a blank one trims to nothing; both end here without a
    // request. Otherwise the trimmed text is sent, so "  A  " becomes "A".
    if (!text || text->trimmed().isEmpty())
        return;
    const QString name = text->trimmed();
    set_pending_change(LedgerPending::Kind::Group, group_id, LedgerPending::Change::Edit);
    send_group_change(
        [this, name](QObject *context, services::ChangeHandlers handlers) {
            return services::rename_holding_group(
                group_id, name, services::ChangeTexts::one(QStringLiteral("修改组合名称失败: ")), context,
                std::move(handlers));
        },
        QStringLiteral("组合名称修改成功"), detail_reload(),
        [this](const QString &text) { reload_after_unknown(text); });
}

void GroupDetailDialog::on_dissolve_group()
{
    if (is_submitting() || LedgerPending::is_pending(LedgerPending::Kind::Group, group_id))
        return;
    const QString question =
        QStringLiteral("确定要解散这个组合吗？\n解散后，组合下的所有基金将变为未分组状态。");
    // The dialog may be gone by the answer, or busy with another change answered first.
    const QPointer<GroupDetailDialog> asking(this);
    // "No" is the default button here, so pressing Enter declines; the removal question names no
    // default.
    MsgBox::ask(this, QMessageBox::Question, QStringLiteral("确认解散"), question,
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No, {},
                [asking](QMessageBox::StandardButton answer) {
                    if (answer != QMessageBox::Yes || !asking || asking->is_submitting())
                        return;
                    asking->dissolve_group();
                });
}

void GroupDetailDialog::dissolve_group()
{
    set_pending_change(LedgerPending::Kind::Group, group_id, LedgerPending::Change::Delete);
    send_group_change(
        [this](QObject *context, services::ChangeHandlers handlers) {
            return services::dissolve_holding_group(
                group_id, services::ChangeTexts::one(QStringLiteral("解散组合失败: ")), context,
                std::move(handlers));
        },
        QStringLiteral("组合解散成功"), [this](const std::shared_ptr<AnnouncedReload> &) { accept(); },
        [this](const QString &text) { close_after_unknown(text); });
}
