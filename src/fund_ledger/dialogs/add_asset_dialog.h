#pragma once

#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "services/ledger_id.h"

#include <QList>

class QDialogButtonBox;
class QListWidget;

// Adds ungrouped holdings of a ledger to an existing group ("添加资产"): one assignment per
// selected holding; the dialog ends Accepted when all of them are done (or some have an unknown
// outcome and none failed: LedgerChangeDialog). A holding whose change is on its way (LedgerPending)
// is listed as such ("(正在修改…)"), and cannot be chosen until its outcome is known.
class AddAssetDialog : public LedgerChangeDialog
{
    Q_OBJECT

public:
    AddAssetDialog(services::LedgerId ledger_id, qlonglong group_id, QWidget *parent = nullptr);

    services::LedgerId ledger_id = 0;
    qlonglong group_id = 0;
    QListWidget *fund_list = nullptr;
    QDialogButtonBox *button_box = nullptr;

private:
    void init_ui();
    void load_available_funds();
    // Offers each listed holding, or shows it as pending (LedgerPending).
    void offer_funds();
    void on_accept();
    void add_funds_to_group(qlonglong group_id, const QList<qlonglong> &selected_funds);
    void warn(const QString &text);
};
