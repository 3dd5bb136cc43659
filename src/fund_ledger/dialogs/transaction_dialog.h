#pragma once

#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "services/ledger_id.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QComboBox;
class QDate;
class QDateEdit;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QShowEvent;
class QTextEdit;
class NetValueLookup;

// The purchase form ("申购" / "认购") of a ledger, adding a purchase or changing a stored one.
//
// Openers set `ledger_id` (and, to warn about a fund already held, `held_codes`) before exec();
// an edit is filled with fill_from_record. The dialog sends the record itself and ends Accepted
// when the service has stored it, or when the outcome is unknown (LedgerChangeDialog), so that
// the opener reloads.
class TransactionDialog : public LedgerChangeDialog
{
    Q_OBJECT

public:
    explicit TransactionDialog(const QString &mode = QStringLiteral("add"),
                               std::optional<qlonglong> transaction_id = std::nullopt,
                               QWidget *parent = nullptr);
    ~TransactionDialog() override;

    // Fills every field from a stored purchase record (fund_code, fund_abbr, trade_type,
    // trade_date, confirm_date, trade_amount, trade_shares, trade_net_value, fee, remark) without
    // starting a look-up, so the stored values stay as recorded. False, with `error` set to
    // "解析日期失败: ...", when a date does not parse: that date field stays empty and OK stays
    // disabled until a date is chosen; every other field is still filled.
    bool fill_from_record(const services::LedgerTrade &record, QString *error = nullptr);

    // The edit dialog of a stored purchase record, as both openers build it: mode "edit", the
    // record's `id`, title "修改交易记录", `ledger_id`, the fields from fill_from_record. A date that
    // does not parse sets `error` ("解析日期失败: ..."); the dialog is still returned.
    static std::unique_ptr<TransactionDialog> for_record(const services::LedgerTrade &record,
                                                         services::OptionalLedgerId ledger_id,
                                                         QWidget *parent, QString *error = nullptr);

    QString mode;
    std::optional<qlonglong> transaction_id;
    services::OptionalLedgerId ledger_id;
    QStringList held_codes; // the fund codes the ledger holds (a new purchase of one is warned about)

    QLineEdit *code_edit = nullptr;
    QLineEdit *name_edit = nullptr;
    QComboBox *type_combo = nullptr;
    QDateEdit *buy_date_edit = nullptr;
    QDateEdit *confirm_date_edit = nullptr;
    QLineEdit *amount_edit = nullptr;
    QLineEdit *fee_edit = nullptr;
    QLineEdit *nav_edit = nullptr;
    QLineEdit *shares_edit = nullptr;
    QTextEdit *remark_edit = nullptr;
    QLabel *label_exists = nullptr;
    // Beside the net value and the units: why the figure is missing or refused (red), or that the
    // net value of the chosen date is being read.
    QLabel *nav_note = nullptr;
    QLabel *shares_note = nullptr;
    QDialogButtonBox *button_box = nullptr;

protected:
    QString figures_pending() const override;
    void showEvent(QShowEvent *event) override;

private:
    void init_ui();
    void load_style();
    void on_code_editing_finished();
    void on_buy_date_changed(const QDate &date);
    void on_fee_edit_editing_finished();
    void on_ok();
    // The first refusal of the form, or an empty text.
    QString check_form() const;

    // The figures derived from what the user typed follow it: the net value from the fund and the
    // trade date (read again whenever either changes), the units from amount, fee and net value.
    void read_net_value(bool date_changed);
    void recompute_shares();
    // A source of the derived figures changed (not while a stored record is filled in).
    void source_changed();
    // Writes a derived figure (no source change).
    void write(QLineEdit *edit, const QString &text);
    // The refusal of a derived figure that is missing or zero (shown beside its field), else false.
    bool refuse_derived_figures();

    NetValueLookup *lookup_ = nullptr;
    bool writing_ = false;
    // Whether the derived figures must be there when OK sends: always for a new purchase, for a
    // stored one once a figure they come from has changed.
    bool figures_follow_ = false;
    // The fund whose net value the form shows (or reads).
    QString nav_code_;
};
