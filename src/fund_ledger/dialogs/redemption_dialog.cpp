/*
 * Runs the form with which a redemption is entered or a stored one is changed. A new redemption
 * date sets the confirm date and starts a look-up that fills in the net value; shares, net value
 * and fee then give the amount shown. OK passes the form through check_form() and the id check
 * before the fields go out through the base class's send_change(). for_record() opens the same
 * form on a stored trade, and the mode text "edit" selects the looser checks and the update
 * request.
 */
#include "fund_ledger/dialogs/redemption_dialog.h"

#include "common/clock.h"
#include "components/msg_box.h"
#include "fund_ledger/dialogs/ledger_form.h"
#include "fund_ledger/dialogs/net_value_lookup.h"
#include "services/content_type.h"
#include "services/number_display.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QVBoxLayout>

// Any mode other than "edit" is treated as a new redemption. No look-up starts here: one begins
// with a change of the redemption date or a click on a failed note.
RedemptionDialog::RedemptionDialog(const QString &fund_code_, const QString &fund_name_, double total_shares_,
                                   QWidget *parent, const QString &mode_,
                                   std::optional<qlonglong> transaction_id_)
    : LedgerChangeDialog(parent), fund_code(fund_code_), fund_name(fund_name_), total_shares(total_shares_),
      mode(mode_), transaction_id(transaction_id_)
{
    // Must come first: the look-up below is given nav_note, and its callbacks use the date and net
    // value fields made here.
    init_ui();
    setStyleSheet(QStringLiteral("QDialog {background-color:#fefefe;}"));
    lookup_ =
        new NetValueLookup(this, nav_note, services::ContentType::None, QStringLiteral("基金净值请求失败: "),
                           QStringLiteral("解析基金净值数据失败: "),
                           [this](const QString &, const QDate &date, const QString &value) {
                               // The value is taken only while the form still shows the date it
                               // belongs to. setText() does not emit textEdited, so filling the
                               // field here does not run the handler for typed values below.
                               if (redeem_date_edit->date() == date)
                                   nav_edit->setText(value);
                           });
    // A click on a failed look-up reads the net value of the date the form shows.
    lookup_->set_reload([this] {
        if (ledger_form::is_fund_code(fund_code))
            lookup_->start(fund_code, redeem_date_edit->date());
    });
    // A net value the user types after a failed look-up is the user's own.
    connect(nav_edit, &QLineEdit::textEdited, this, [this] {
        // Cancelling clears the failure note. It also resets has_failed(), so the keys typed after
        // the first one do nothing here.
        if (lookup_->has_failed())
            lookup_->cancel();
    });
}

// The child widgets are destroyed by the base class after this class's own part is gone. A field
// that loses focus or changes on the way out could still emit a signal, so the connections to this
// dialog are cut first.
RedemptionDialog::~RedemptionDialog()
{
    for (QObject *field : {static_cast<QObject *>(nav_edit), static_cast<QObject *>(fee_edit),
                           static_cast<QObject *>(redeem_date_edit)})
        field->disconnect(this);
}

void RedemptionDialog::init_ui()
{
    setWindowTitle(
        (mode == QStringLiteral("edit") ? QStringLiteral("修改赎回记录 - ") : QStringLiteral("赎回 - ")) +
        fund_name);
    setFixedSize(500, 350);
    auto *layout = new QVBoxLayout(this);
    // One validator, with the dialog as its parent, serves the shares, net value and fee fields.
    QValidator *decimal = ledger_form::decimal_validator(this);
    // No stretch after a narrow field: the line shares its spare width out.
    auto row = [layout](const QString &label, QWidget *field, bool wide) {
        ledger_form::add_row(layout, label, field, wide, nullptr, false);
    };
    auto line_edit = [decimal](const QString &placeholder) {
        return ledger_form::line_edit(placeholder, decimal);
    };

    fund_info_label = new QLabel(fund_code + QStringLiteral(" - ") + fund_name);
    // A label guesses the format by default, so a fund name that looks like markup would otherwise
    // be rendered instead of shown as it is.
    fund_info_label->setTextFormat(Qt::PlainText);
    fund_info_label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    row(QStringLiteral("基金信息:"), fund_info_label, true);

    available_shares_label = new QLabel(ledger_form::two_decimals(total_shares));
    available_shares_label->setStyleSheet(QStringLiteral("font-weight: bold; color: orange;"));
    row(QStringLiteral("可用份额:"), available_shares_label, true);

    redeem_shares_edit = line_edit(QStringLiteral("请输入赎回份额"));
    row(QStringLiteral("赎回份额:"), redeem_shares_edit, true);

    redeem_date_edit = ledger_form::date_edit();
    // Connected once the field has been created, so its initial date does not reach the handler,
    // which needs lookup_ and confirm_date_edit; neither exists yet.
    connect(redeem_date_edit, &QDateEdit::dateChanged, this, &RedemptionDialog::on_redeem_date_changed);
    row(QStringLiteral("赎回日期:"), redeem_date_edit, false);

    confirm_date_edit = ledger_form::date_edit();
    row(QStringLiteral("确认日期:"), confirm_date_edit, false);

    nav_edit = line_edit(QStringLiteral("请输入当日净值"));
    // editingFinished comes when the user presses Return or leaves the field, so the amount is not
    // worked out from a half-typed number.
    connect(nav_edit, &QLineEdit::editingFinished, this, &RedemptionDialog::on_calc_redeem_amount);
    row(QStringLiteral("当日净值:"), nav_edit, true);
    // Below the field, which keeps its width: what the look-up says (its sign, its failure with the
    // reason and the click) has room there.
    nav_note = new QLabel;
    nav_note->setTextFormat(Qt::PlainText);
    layout->addWidget(nav_note, 0, Qt::AlignRight);

    fee_edit = line_edit(QStringLiteral("请输入交易费用"));
    // A starting fee lets the amount be worked out without typing one, since
    // on_calc_redeem_amount() does nothing while any of its three inputs is blank.
    fee_edit->setText(QStringLiteral("0"));
    connect(fee_edit, &QLineEdit::editingFinished, this, &RedemptionDialog::on_calc_redeem_amount);
    row(QStringLiteral("交易费用:"), fee_edit, true);

    amount_label = new QLabel;
    amount_label->setStyleSheet(QStringLiteral("font-size:16px;color:red;"));
    row(QStringLiteral("到账金额:"), amount_label, false);

    remark_edit = ledger_form::remark_edit();
    row(QStringLiteral("交易备注:"), remark_edit, true);

    button_box = add_ok_cancel(layout, [this] { on_ok(); });
    // Comes last because it needs the OK button and both date fields.
    set_required_dates(button_box->button(QDialogButtonBox::Ok), {redeem_date_edit, confirm_date_edit});
}

// The confirm date follows each change of the redemption date, replacing one the user had picked,
// so a different confirm date has to be chosen afterwards. A fund code that is not valid still
// gets its confirm date but no look-up.
void RedemptionDialog::on_redeem_date_changed(const QDate &date)
{
    confirm_date_edit->setDate(ledger_form::confirm_date_for(date));
    if (ledger_form::is_fund_code(fund_code))
        lookup_->start(fund_code, date);
}

// Shows shares times net value less the fee: 100 shares at 1.5 with a fee of 2 give 148. A blank
// input, or a net value that is not above zero, leaves the label as it was.
void RedemptionDialog::on_calc_redeem_amount()
{
    const QString shares = redeem_shares_edit->text().trimmed();
    const QString nav = nav_edit->text().trimmed();
    const QString fee = fee_edit->text().trimmed();
    if (shares.isEmpty() || nav.isEmpty() || fee.isEmpty())
        return;
    // Text that cannot be read as a number counts as 0 here; refusing it is left to check_form().
    auto value = [](const QString &text) { return ledger_form::number_value(text).value_or(0.0); };
    if (value(nav) <= 0)
        return;
    amount_label->setText(services::money_text(value(shares) * value(nav) - value(fee)));
}

// Returns the first problem found, or an empty text when the form may be sent. The order matters:
// blank shares are refused in both modes, then an edit leaves early, so the limits on the shares
// apply to new redemptions only.
QString RedemptionDialog::check_form() const
{
    const QString shares = redeem_shares_edit->text().trimmed();
    if (shares.isEmpty())
        return QStringLiteral("赎回份额不能为空");
    // A stored redemption is sent as its fields hold it once the shares are there, and once what
    // could not be read (and so opened empty) is typed.
    if (mode == QStringLiteral("edit"))
        return ledger_form::unread_number_problem({{redeem_shares_edit, QStringLiteral("赎回份额必须是数字")},
                                                   {nav_edit, QStringLiteral("当日净值必须是数字")},
                                                   {fee_edit, QStringLiteral("交易费用必须是数字")}});
    // The shares as typed, unrounded: 0.004 is more than nothing.
    const std::optional<double> value = ledger_form::number_value(shares);
    if (!value)
        return QStringLiteral("赎回份额必须是数字");
    if (*value <= 0)
        return QStringLiteral("赎回份额必须大于0");
    // The typed text and the held shares are compared as exact decimals: all of a holding may go.
    if (ledger_form::exceeds(shares, total_shares))
        return QStringLiteral("赎回份额不能超过可用份额 ") + ledger_form::two_decimals(total_shares);
    // A lone point in the net value or the fee would be stored as such: refused.
    return ledger_form::first_number_problem(
        {{nav_edit, QStringLiteral("当日净值必须是数字")}, {fee_edit, QStringLiteral("交易费用必须是数字")}});
}

void RedemptionDialog::on_ok()
{
    // ready_to_send() gets the problem text from check_form() and decides whether to go on;
    // nothing has been sent when it says no.
    if (!ready_to_send(check_form()))
        return;
    const bool edit = mode == QStringLiteral("edit");
    // An edit needs the id of its transaction as well as the ledger's. This check has to stay
    // ahead of the code below, which reads *ledger_id without testing it again.
    const QString missing = ledger_form::missing_id(ledger_id, edit, transaction_id);
    if (!missing.isEmpty()) {
        MsgBox::error_box(this, missing);
        return;
    }
    auto text_or_zero = [](const QLineEdit *field) {
        return QString::fromStdString(ledger_form::text_or_zero(field));
    };
    services::TradeFields fields;
    fields.ledger_id = QString::number(*ledger_id);
    fields.fund_code = fund_code;
    fields.fund_name = fund_name;
    fields.name_key = services::TradeFields::NameKey::FundName;
    fields.trade_type = QStringLiteral("赎回");
    fields.trade_date = redeem_date_edit->date().toString(QStringLiteral("yyyy-MM-dd"));
    fields.confirm_date = confirm_date_edit->date().toString(QStringLiteral("yyyy-MM-dd"));
    // The amount in the label is for display only; the request carries this fixed text instead.
    fields.trade_amount = QStringLiteral("0.0");
    fields.trade_shares = redeem_shares_edit->text().trimmed();
    fields.trade_net_value = text_or_zero(nav_edit);
    fields.fee = text_or_zero(fee_edit);
    fields.remark = remark_edit->toPlainText().trimmed();

    const services::ChangeTexts texts{QStringLiteral("API请求失败: "), QStringLiteral("解析API响应失败:"),
                                      edit ? QStringLiteral("赎回交易记录修改失败: ")
                                           : QStringLiteral("赎回交易记录添加失败: "),
                                      QString()};
    const services::LedgerId ledger = *ledger_id;
    // The 0 stands in when a new redemption has no transaction id; only the update branch below
    // uses this value.
    const qint64 transaction = transaction_id.value_or(0);
    // Everything the request needs is captured by value, so it does not depend on the form's
    // fields once on_ok() has returned.
    send_change([edit, ledger, transaction, fields, texts](QObject *context,
                                                           services::ChangeHandlers handlers) {
        return edit ? services::update_transaction(transaction, fields, texts, context, std::move(handlers))
                    : services::add_redemption(ledger, fields, texts, context, std::move(handlers));
    });
}

// Returns whether both dates could be filled. A record that is not a real one leaves the fields
// untouched and counts as success.
bool RedemptionDialog::fill_from_record(const services::LedgerTrade &record, QString *error)
{
    if (!record.is_record)
        return true;
    // Without the blocker, setting the stored date would run on_redeem_date_changed(), which would
    // recompute the confirm date and start a look-up whose result could replace the stored net
    // value.
    const QSignalBlocker block_date(redeem_date_edit);
    ledger_form::fill_stored(redeem_shares_edit, record, "trade_shares", record.trade_shares);
    const bool dates_ok = ledger_form::fill_record_dates(record, redeem_date_edit, confirm_date_edit, error);
    ledger_form::fill_stored(nav_edit, record, "trade_net_value", record.trade_net_value);
    ledger_form::fill_stored(fee_edit, record, "fee", record.fee);
    remark_edit->setPlainText(record.remark);
    // Nothing that listens to the redemption date has heard of the new date while its signals were
    // blocked, so the state of OK is brought up to date by hand.
    update_ok_state();
    return dates_ok;
}

// The caller owns the dialog and gets it even when a date could not be filled; what
// fill_from_record() puts in error is then the only sign of that.
std::unique_ptr<RedemptionDialog> RedemptionDialog::for_record(const services::LedgerTrade &record,
                                                               services::OptionalLedgerId ledger_id,
                                                               QWidget *parent, QString *error)
{
    // The record's own shares take the place of the available ones, or 0 when they cannot be read.
    // That does not block an edit, as check_form() does not compare with them in this mode.
    const std::optional<double> shares = ledger_form::number_value(record.trade_shares);
    auto dialog = std::make_unique<RedemptionDialog>(record.fund_code, record.fund_abbr, shares.value_or(0.0),
                                                     parent, QStringLiteral("edit"), record.id);
    dialog->setWindowTitle(QStringLiteral("修改赎回记录"));
    dialog->ledger_id = ledger_id;
    dialog->fill_from_record(record, error);
    return dialog;
}
