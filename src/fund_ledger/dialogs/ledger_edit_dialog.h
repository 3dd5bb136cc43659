#pragma once

#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "services/ledger_id.h"

#include <QString>
#include <optional>

class QDialogButtonBox;
class QLineEdit;
class QTextEdit;

// Creates a ledger ("create") or changes the name and remark of one ("edit"). In edit mode the
// ledger is loaded first; the fields and OK wait for that load, and stay locked when it fails, so
// a failed load can never save empty texts over the stored ones.
class LedgerEditDialog : public LedgerChangeDialog
{
    Q_OBJECT

public:
    explicit LedgerEditDialog(const QString &mode = QStringLiteral("create"),
                              services::OptionalLedgerId ledger_id = std::nullopt, QWidget *parent = nullptr);

    bool is_loaded() const { return loaded_; }

    QString mode;
    services::OptionalLedgerId ledger_id;
    QLineEdit *name_edit = nullptr;
    QTextEdit *desc_edit = nullptr;
    QDialogButtonBox *button_box = nullptr;

private:
    void init_ui();
    void load_ledger_data();
    void set_form_enabled(bool enabled);
    void on_ok();

    bool loaded_ = true;
};
