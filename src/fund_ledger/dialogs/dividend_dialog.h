#pragma once

#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "services/ledger_id.h"

#include <QString>
#include <memory>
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

    // The edit dialog of a stored dividend record ("分红"), as the transaction lists open it: mode
    // "edit", the record's `id`, `ledger_id`, the fields from fill_from_record. A date that does
    // not parse sets `error` ("解析日期失败: ..."); the dialog is still returned.
    static std::unique_ptr<DividendDialog> for_record(const services::LedgerTrade &record,
                                                      services::OptionalLedgerId ledger_id, QWidget *parent,
                                                      QString *error = nullptr);

    // Fills code, name, kind (`dividend_type`; without one, a record with shares was reinvested),
    // date, amount (`dividend_amount`, else `trade_amount`), shares (`dividend_shares`, else
    // `trade_shares`), net value and remark. A date that does not parse leaves the date field
    // empty and OK disabled until a date is chosen; the other fields are still filled.
    bool fill_from_record(const services::LedgerTrade &record, QString *error = nullptr);

    QString mode;
    std::optional<qlonglong> dividend_id;
    services::OptionalLedgerId ledger_id;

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
