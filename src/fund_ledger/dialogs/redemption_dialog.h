#pragma once

#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "services/ledger_id.h"

#include <QString>
#include <memory>
#include <optional>

class QDate;
class QDateEdit;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class NetValueLookup;

// The redemption form ("赎回") of one held fund, adding a redemption or changing a stored one.
class RedemptionDialog : public LedgerChangeDialog
{
    Q_OBJECT

public:
    RedemptionDialog(const QString &fund_code = QString(), const QString &fund_name = QString(),
                     double total_shares = 0, QWidget *parent = nullptr,
                     const QString &mode = QStringLiteral("add"),
                     std::optional<qlonglong> transaction_id = std::nullopt);
    ~RedemptionDialog() override;

    // The edit dialog of a stored redemption record, as both openers build it: code, short name
    // and shares from the record, title "修改赎回记录", the fields filled with fill_from_record.
    // A date that does not parse sets `error` ("解析日期失败: ..."); the dialog is still returned.
    static std::unique_ptr<RedemptionDialog> for_record(const services::LedgerTrade &record,
                                                        services::OptionalLedgerId ledger_id, QWidget *parent,
                                                        QString *error = nullptr);

    // Fills shares, dates, net value, fee and remark from a record without a look-up.
    bool fill_from_record(const services::LedgerTrade &record, QString *error = nullptr);

    QString fund_code;
    QString fund_name;
    double total_shares = 0;
    QString mode;
    std::optional<qlonglong> transaction_id;
    services::OptionalLedgerId ledger_id;

    QLabel *fund_info_label = nullptr;
    QLabel *available_shares_label = nullptr;
    QLineEdit *redeem_shares_edit = nullptr;
    QDateEdit *redeem_date_edit = nullptr;
    QDateEdit *confirm_date_edit = nullptr;
    QLineEdit *nav_edit = nullptr;
    // Beside the net value: that the net value of the chosen date is being read, or why its
    // look-up failed (a click there looks it up again).
    QLabel *nav_note = nullptr;
    QLineEdit *fee_edit = nullptr;
    QLabel *amount_label = nullptr;
    QTextEdit *remark_edit = nullptr;
    QDialogButtonBox *button_box = nullptr;

private:
    void init_ui();
    void on_redeem_date_changed(const QDate &date);
    void on_calc_redeem_amount();
    void on_ok();
    QString check_form() const;

    NetValueLookup *lookup_ = nullptr;
};
