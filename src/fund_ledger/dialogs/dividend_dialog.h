#pragma once

#include "fund_ledger/dialogs/ledger_change_dialog.h"

#include <QString>
#include <optional>

class QComboBox;
class QDateEdit;
class QDialogButtonBox;
class QLineEdit;
class QTextEdit;

// A dividend of a held fund: paid in cash ("cash") or reinvested as shares ("reinvest").
class DividendDialog : public LedgerChangeDialog
{
    Q_OBJECT

public:
    explicit DividendDialog(const QString &mode = QStringLiteral("add"),
                            std::optional<qlonglong> dividend_id = std::nullopt, QWidget *parent = nullptr);

    QString mode;
    std::optional<qlonglong> dividend_id;
    std::optional<qlonglong> ledger_id;

    QLineEdit *code_edit = nullptr;
    QLineEdit *name_edit = nullptr;
    QComboBox *type_combo = nullptr;
    QDateEdit *date_edit = nullptr;
    QLineEdit *amount_edit = nullptr;
    QLineEdit *shares_edit = nullptr;
    QLineEdit *nav_edit = nullptr;
    QTextEdit *remark_edit = nullptr;
    QDialogButtonBox *button_box = nullptr;

private:
    void init_ui();
    void on_ok();
    QString check_form() const;
};
