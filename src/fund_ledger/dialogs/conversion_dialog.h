#pragma once

#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "services/ledger_id.h"

#include <QString>
#include <memory>
#include <optional>

class QComboBox;
class QDate;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class NetValueLookup;

// The conversion form ("转换"): shares leave a held fund (the out fund) and go into another fund
// (the in fund). Adds a conversion or replaces a stored one (its "转出" record).
//
// The available shares are exact hundredths, or the exact shares held (set_held_shares). Openers
// set `ledger_id` before exec(); an edit is built with for_record. The dialog ends Accepted when
// the service has stored the change, or when the outcome is unknown (LedgerChangeDialog), so that
// the opener reloads.
class ConversionDialog : public LedgerChangeDialog
{
    Q_OBJECT

public:
    explicit ConversionDialog(const QString &fund_code = {}, const QString &fund_name = {},
                              qint64 total_shares_hundredths = 0, QWidget *parent = nullptr,
                              const QString &mode = QStringLiteral("add"),
                              std::optional<qlonglong> transaction_id = std::nullopt);
    ~ConversionDialog() override;

    // The edit dialog of a stored "转出" record, as both openers build it: code and short name
    // from the record, mode "edit", the record's `id`, `ledger_id`, the fields from
    // fill_from_record. A date that does not parse sets `error` ("解析日期失败: ..."); the dialog
    // is still returned. A "转入" record gives no dialog and sets `error` to the warning text.
    static std::unique_ptr<ConversionDialog> for_record(const services::LedgerTrade &record,
                                                        qint64 total_shares_hundredths,
                                                        services::OptionalLedgerId ledger_id, QWidget *parent,
                                                        QString *error = nullptr);

    // The shares the holding holds, exactly (add mode): shown as the available shares, and OK
    // refuses only more than these, the typed text compared exactly (ledger_form::exceeds), so
    // all of a holding may go whatever its decimals. Without them the available hundredths bound
    // the shares rounded to hundredths.
    void set_held_shares(double shares);

    // Fills the fields from a stored "转出" record without a look-up or a recomputation, so the
    // stored values stay as recorded. False, with `error` set, when a date does not parse (the
    // other fields are still filled).
    bool fill_from_record(const services::LedgerTrade &record, QString *error = nullptr);

    QString fund_code;
    QString fund_name;
    qint64 total_shares_hundredths = 0;
    services::OptionalLedgerId ledger_id;
    QString mode;
    std::optional<qlonglong> transaction_id;

    QLabel *from_fund_info_label = nullptr;
    QLabel *available_shares_label = nullptr;
    QLineEdit *convert_shares_edit = nullptr;
    QLineEdit *to_fund_code_edit = nullptr;
    QLineEdit *to_fund_name_edit = nullptr;
    QDateEdit *convert_date_edit = nullptr;
    QDateEdit *confirm_date_edit = nullptr;
    QLineEdit *from_nav_edit = nullptr;
    QLineEdit *to_nav_edit = nullptr;
    QComboBox *convert_percent_combo = nullptr;
    QLineEdit *fee_edit = nullptr;
    QLineEdit *from_amount_edit = nullptr;
    QLineEdit *to_amount_edit = nullptr;
    QLineEdit *to_share_edit = nullptr;
    QTextEdit *remark_edit = nullptr;
    QPushButton *btn_ok = nullptr;
    QPushButton *btn_cancel = nullptr;
    // Beside the figures derived from what the user typed: why one is missing or refused (red),
    // or that a net value of the chosen date is being read.
    QLabel *shares_note = nullptr;
    QLabel *from_nav_note = nullptr;
    QLabel *to_nav_note = nullptr;
    QLabel *from_amount_note = nullptr;
    QLabel *to_amount_note = nullptr;
    QLabel *to_share_note = nullptr;

protected:
    QString figures_pending() const override;

private:
    void init_ui();
    void load_style();
    void on_to_fund_code_editing_finished();
    void on_convert_date_changed(const QDate &date);
    void from_nav_edit_editing_finished();
    void from_amount_edit_editing_finished();
    void to_amount_edit_editing_finished();
    void on_ok();
    // The first refusal of the form, or an empty text.
    QString check_form() const;

    // The available shares as shown and named by the refusal.
    QString available_text() const;

    // The figures derived from what the user typed follow it: each net value from its fund and
    // the trade date (read again whenever either changes), the out amount from shares and out net
    // value, the in amount from out amount and fee, the in shares from in amount and in net value.
    // A figure whose sources do not read is emptied, never left from other sources.
    void read_net_value(bool in_fund);
    void recompute_from_amount();
    void recompute_to_amount();
    void recompute_to_share();
    // A source of the derived figures changed (not while a stored record is filled in).
    void source_changed();
    void write(QLineEdit *edit, const QString &text);
    // The refusal of a figure that is missing or not above 0 (shown beside its field), else false.
    bool refuse_derived_figures();

    std::optional<double> held_shares_;
    bool is_closing_ = false;
    bool writing_ = false;
    // Whether the derived figures must be there when OK sends: always for a new conversion, for a
    // stored one once a figure they come from has changed.
    bool figures_follow_ = false;
    QString to_nav_code_; // the in fund whose net value the form shows (or reads)
    NetValueLookup *from_lookup_ = nullptr;
    NetValueLookup *to_lookup_ = nullptr;
};
