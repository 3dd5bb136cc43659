#pragma once

#include "common/request_generation.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "services/ledger_id.h"

#include <QPointer>
#include <QString>
#include <optional>

class QDialogButtonBox;
class QLineEdit;
class QNetworkReply;
class QTextEdit;
class QWidget;

// Creates a ledger ("create") or changes the name and remark of one ("edit"). In edit mode the
// ledger is loaded first; the fields and OK wait for that load, and stay locked when it fails, so
// a failed load can never save empty texts over the stored ones. The load goes through ViewLoad on
// the fields: "载入中…" over them while it runs, its failure over them after it (with a box while
// the dialog is the window in use), a click on which loads again.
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
    QWidget *form_view = nullptr; // the name and remark fields

private:
    void init_ui();
    void load_ledger_data();
    void set_form_enabled(bool enabled);
    void on_ok();

    bool loaded_ = true;
    RequestGeneration load_generation_;
    QPointer<QNetworkReply> load_; // the ledger's load in flight
};
