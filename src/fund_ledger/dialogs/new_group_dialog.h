#pragma once

#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "services/ledger_id.h"

#include <QList>
#include <optional>

class QDialogButtonBox;
class QLineEdit;
class QTreeWidget;

namespace group_assignment {
struct Assigned;
}

// A new holding group ("新增组合"): a name and a choice among the ledger's ungrouped holdings. OK
// creates the group and then assigns each chosen holding to it; the dialog ends Accepted when all
// are assigned (or an outcome is unknown and none failed: LedgerChangeDialog). After a partial failure the
// created group is kept: a retry assigns only what is still missing, to the same group, and creates no second
// group. Closed while the group is being created, the dialog still has the chosen funds assigned to the
// stored group for its opener, which reloads once they are answered. A creation answered as done
// without the new group's id is stored but cannot be told from the others: nothing is assigned, the
// dialog closes (so OK cannot make a second group), the opener reloads and one box says so. A
// holding whose change is on its way (LedgerPending) is listed as such and cannot be ticked.
class NewGroupDialog : public LedgerChangeDialog
{
    Q_OBJECT

public:
    explicit NewGroupDialog(services::LedgerId ledger_id, QWidget *parent = nullptr);

    services::LedgerId ledger_id = 0;
    QLineEdit *name_edit = nullptr;
    QTreeWidget *fund_list = nullptr;
    QDialogButtonBox *button_box = nullptr;

    // The group made by an earlier OK, if any.
    std::optional<qlonglong> created_group_id() const { return created_group_id_; }

    // What a creation answered as done but without the new group's id tells: the group is stored,
    // the chosen funds are not in it.
    static QString unassigned_group_text();
    // The group was created but what became of (some of) its funds' assignment is unknown
    // (`unknown` tells it): "组合已创建; 添加基金到组合: <unknown>".
    static QString created_with_unknown_assignment_text(const QString &unknown);
    // The group's creation has an unknown outcome (`unknown` tells it): the ticked funds were not
    // added ("所选基金未加入组合, 组合载入后请核对并添加。创建组合: <unknown>").
    static QString unknown_creation_text(const QString &unknown);

private:
    void init_ui();
    void load_ungrouped_funds();
    // Offers each listed holding, or shows it as pending (LedgerPending): its box cannot be ticked
    // until its outcome is known.
    void offer_funds();
    void on_accept();
    void create_group(const QString &group_name, const QList<qlonglong> &selected_funds);
    void add_funds_to_group(qlonglong group_id, const QList<qlonglong> &selected_funds);
    // The end of an assignment batch under `watch` (`group_made`: the group was created by the same
    // change): the opener's part once the dialog was closed, else the dialog's.
    static void end_assignment(ChangeWatch *watch, bool group_made, const group_assignment::Assigned &result);
    void warn(const QString &text);

    std::optional<qlonglong> created_group_id_;
    QList<qlonglong> assigned_;
};
