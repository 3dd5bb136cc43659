/*
 * Lets the user pick ungrouped holdings of one ledger from a list and adds them to one group. The
 * constructor builds the widgets and then starts the load; its reply fills the list, and
 * offer_funds() decides which rows can be chosen. The pending state comes from the shared
 * LedgerPending, so a change signalled there re-marks the rows without another load. Accepting
 * collects the selected ids, opens a change with begin_change() and hands both to
 * group_assignment, whose result is settled before it is reported.
 */
#include "fund_ledger/dialogs/add_asset_dialog.h"

#include "components/msg_box.h"
#include "components/view_load.h"
#include "fund_ledger/dialogs/group_assignment.h"
#include "fund_ledger/ledger_loads.h"
#include "fund_ledger/ledger_pending.h"
#include "services/ledger_changes.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

AddAssetDialog::AddAssetDialog(services::LedgerId ledger_id_, qlonglong group_id_, QWidget *parent)
    : LedgerChangeDialog(parent), ledger_id(ledger_id_), group_id(group_id_)
{
    set_failure_box(&group_assignment::warn);
    init_ui();
    // A holding whose change is on its way (from this dialog or another) is offered as pending.
    connect(&LedgerPending::instance(), &LedgerPending::pending_changed, this,
            [this](LedgerPending::Kind kind, qint64) {
                if (kind == LedgerPending::Kind::Holding)
                    offer_funds();
            });
    // A list that did not load says so in its place, and a click on that loads again.
    ledger_loads::view_load(fund_list, this, [this] { load_available_funds(); });
    // Comes last because the load uses fund_list from init_ui() and looks up the ViewLoad set up
    // for it just above.
    load_available_funds();
}

// Can run any number of times: each row's text is rebuilt from the plain copy under UserRole + 1,
// so "A - B" becomes "A - B (…)" while pending and returns to "A - B" afterwards, without suffixes
// piling up.
void AddAssetDialog::offer_funds()
{
    for (int i = 0; i < fund_list->count(); ++i) {
        QListWidgetItem *item = fund_list->item(i);
        // A row without an id holds an invalid QVariant, which reads back as 0. Such a row stays
        // enabled here, but on_accept() leaves it out.
        const qlonglong id = item->data(Qt::UserRole).toLongLong();
        const QString text = item->data(Qt::UserRole + 1).toString();
        if (id != 0 && LedgerPending::is_pending(LedgerPending::Kind::Holding, id)) {
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
            item->setText(
                text + QStringLiteral(" (") +
                LedgerPending::pending_text(*LedgerPending::pending(LedgerPending::Kind::Holding, id)) +
                QStringLiteral(")"));
        } else {
            item->setFlags(item->flags() | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setText(text);
        }
    }
}

void AddAssetDialog::init_ui()
{
    setWindowTitle(QStringLiteral("添加资产"));
    setFixedSize(600, 400);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("可用基金列表:"));
    title->setStyleSheet(QStringLiteral("font-size: 12px;"));
    layout->addWidget(title);
    fund_list = new QListWidget;
    fund_list->setSelectionMode(QAbstractItemView::MultiSelection);
    layout->addWidget(fund_list);
    // The standard OK and Cancel buttons read "确定" and "取消" whatever the language the program
    // runs in, like every other text of this dialog, which shows its Chinese texts directly.
    button_box = add_ok_cancel(layout, [this] { on_accept(); });
}

void AddAssetDialog::warn(const QString &text)
{
    group_assignment::warn(this, text);
}

void AddAssetDialog::load_available_funds()
{
    // Until the funds are read the list says they are coming.
    ViewLoad::of(fund_list)->set_has_figures(fund_list->count() > 0);
    ViewLoad::of(fund_list)->start();
    services::fetch_ungrouped_holdings(
        ledger_id, QStringLiteral("加载可用基金失败: "), this,
        [this](const QList<services::GroupHolding> &rows) {
            ViewLoad::of(fund_list)->done();
            // Painting is held back until the rows are filled and marked, so the list does not
            // show half-built states.
            fund_list->setUpdatesEnabled(false);
            fund_list->clear();
            for (const services::GroupHolding &row : rows) {
                const QString text = row.fund_code + QStringLiteral(" - ") + row.fund_abbr;
                auto *item = new QListWidgetItem(text);
                item->setData(Qt::UserRole, row.id ? QVariant(qlonglong(*row.id)) : QVariant());
                item->setData(Qt::UserRole + 1, text);
                fund_list->addItem(item);
            }
            // New rows start enabled with plain text, so holdings that were pending before this
            // reply have to be marked now; the signal only brings later changes.
            offer_funds();
            fund_list->setUpdatesEnabled(true);
        },
        [this](const services::Failure &failure) {
            // Rows are cleared only by a successful reply, so after a failed repeat load count()
            // still tells whether earlier rows are there.
            ledger_loads::failed(ViewLoad::of(fund_list), failure.text, fund_list->count() > 0, true,
                                 ledger_loads::dialog_box());
        });
}

void AddAssetDialog::on_accept()
{
    if (is_submitting())
        return;
    QList<qlonglong> selected;
    for (int i = 0; i < fund_list->count(); ++i) {
        QListWidgetItem *item = fund_list->item(i);
        const qlonglong id = item->data(Qt::UserRole).toLongLong();
        // The pending state is asked again at the moment of accepting. If the selected rows all
        // drop out here, the user gets the same warning as for no selection.
        if (item->isSelected() && id != 0 && !LedgerPending::is_pending(LedgerPending::Kind::Holding, id))
            selected.append(id);
    }
    if (selected.isEmpty()) {
        warn(QStringLiteral("请选择至少一个基金"));
        return;
    }
    add_funds_to_group(group_id, selected);
}

void AddAssetDialog::add_funds_to_group(qlonglong group_id_, const QList<qlonglong> &selected_funds)
{
    ChangeWatch *watch = begin_change();
    group_assignment::assign(
        watch, group_id_, selected_funds,
        [this, watch](const group_assignment::Assigned &result) {
            // The first field is true once any holding was assigned: with 3 chosen and 2 assigned
            // it is true, and the failures travel beside it.
            const Outcome outcome{!result.assigned.isEmpty(), result.unknown_text, result.failures};
            if (!settle(watch, outcome))
                return; // closed meanwhile: the opener has reloaded
            finish_batch(
                outcome, [this](const QString &text) { warn(text); }, QStringLiteral("添加基金到组合成功"));
        },
        follower(watch), watch->announced);
}
