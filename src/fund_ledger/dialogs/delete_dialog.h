#pragma once

#include "fund_ledger/dialogs/ledger_change_dialog.h"

#include <QString>
#include <optional>

class QDialogButtonBox;
class QLabel;

// Asks before deleting a holding (and with it every transaction of the fund) and sends the deletion.
class DeleteDialog : public LedgerChangeDialog
{
    Q_OBJECT

public:
    DeleteDialog(const QString &fund_code, const QString &fund_name, QWidget *parent = nullptr);

    QString fund_code;
    QString fund_name;
    std::optional<qlonglong> holding_id;

    QLabel *question_label = nullptr;
    QDialogButtonBox *button_box = nullptr;

private:
    void on_ok();
};
