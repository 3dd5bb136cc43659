/*
 * Builds the dividend form, checks it and sends it as a new dividend or as a change to a stored
 * one. The mode decides throughout: "add" needs ledger_id, while any other mode needs dividend_id.
 * A stored record comes in through for_record, which builds the dialog and fills it with
 * fill_from_record. On OK, check_form must give an empty text before the fields are copied out and
 * handed to send_change.
 */
#include "fund_ledger/dialogs/dividend_dialog.h"

#include "common/clock.h"
#include "components/msg_box.h"
#include "fund_ledger/dialogs/ledger_form.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

DividendDialog::DividendDialog(const QString &mode_, std::optional<qlonglong> dividend_id_, QWidget *parent)
    : LedgerChangeDialog(parent), mode(mode_), dividend_id(dividend_id_)
{
    init_ui();
    setStyleSheet(QStringLiteral("QDialog {background-color:#fefefe;}"));
}

void DividendDialog::init_ui()
{
    setWindowTitle(mode == QStringLiteral("add") ? QStringLiteral("添加分红记录")
                                                 : QStringLiteral("修改分红记录"));
    setFixedSize(500, 380);
    auto *layout = new QVBoxLayout(this);
    QValidator *decimal = ledger_form::decimal_validator(this);
    auto row = [layout](const QString &label, QWidget *field, bool wide) {
        ledger_form::add_row(layout, label, field, wide);
    };
    using ledger_form::line_edit;
    code_edit = line_edit(QStringLiteral("请输入基金代码"), ledger_form::code_validator(this));
    row(QStringLiteral("基金代码:"), code_edit, true);
    name_edit = line_edit(QStringLiteral("请输入基金名称"), nullptr);
    // The name cannot be typed; code has to fill it, as fill_from_record does for a stored record.
    name_edit->setEnabled(false);
    row(QStringLiteral("基金名称:"), name_edit, true);
    type_combo = new QComboBox;
    // The second argument is the value that on_ok sends as dividend_type and that fill_from_record
    // looks up; the first is only shown. Changing "cash" or "reinvest" here would stop stored
    // kinds from matching.
    type_combo->addItem(QStringLiteral("现金分红"), QStringLiteral("cash"));
    type_combo->addItem(QStringLiteral("红利再投资"), QStringLiteral("reinvest"));
    row(QStringLiteral("分红类型:"), type_combo, false);
    date_edit = ledger_form::date_edit();
    row(QStringLiteral("分红日期:"), date_edit, false);
    amount_edit = line_edit(QStringLiteral("请输入分红金额"), decimal);
    row(QStringLiteral("分红金额:"), amount_edit, true);
    shares_edit = line_edit(QStringLiteral("红利再投资份额"), decimal);
    row(QStringLiteral("分红份额:"), shares_edit, true);
    nav_edit = line_edit(QStringLiteral("请输入当日净值"), decimal);
    row(QStringLiteral("当日净值:"), nav_edit, true);
    remark_edit = ledger_form::remark_edit();
    row(QStringLiteral("备注:"), remark_edit, true);

    button_box = add_ok_cancel(layout, [this] { on_ok(); });
    // Has to follow add_ok_cancel, which creates the button box the OK button is taken from.
    set_required_dates(button_box->button(QDialogButtonBox::Ok), {date_edit});
}

// Returns the first refusal, or an empty text when the form may be sent. The ids come first,
// because without the right one there is nothing to add to or to change.
QString DividendDialog::check_form() const
{
    const bool add = mode == QStringLiteral("add");
    if (add && (!ledger_id || *ledger_id == 0))
        return QStringLiteral("账本ID不能为空");
    if (!add && (!dividend_id || *dividend_id == 0))
        return QStringLiteral("交易记录ID不能为空");
    // The six-digit code is a check of a new dividend only; a stored one is sent as it was read.
    const QString problem = ledger_form::fund_and_amount_problem(code_edit, name_edit, amount_edit,
                                                                 QStringLiteral("分红金额"), {add});
    if (!problem.isEmpty())
        return problem;
    // What could not be read opened empty and is sent only once it is typed (never as 0).
    if (!add && ledger_form::is_unread(code_edit) && !ledger_form::is_fund_code(code_edit->text().trimmed()))
        return QStringLiteral("基金代码必须是6位数字");
    const QString unread =
        ledger_form::unread_number_problem({{amount_edit, QStringLiteral("分红金额必须是数字")},
                                            {shares_edit, QStringLiteral("分红份额必须是数字")},
                                            {nav_edit, QStringLiteral("当日净值必须是数字")}});
    if (!unread.isEmpty())
        return unread;
    // The amount is absent from this list because fund_and_amount_problem has already been given
    // it above.
    return ledger_form::first_number_problem({{shares_edit, QStringLiteral("分红份额必须是数字")},
                                              {nav_edit, QStringLiteral("当日净值必须是数字")}});
}

void DividendDialog::on_ok()
{
    if (!ready_to_send(check_form()))
        return;
    // The result cannot tell a missing figure from a real 0, so this relies on check_form having
    // run first.
    auto number = [](const QLineEdit *edit) { return ledger_form::number_or_zero(edit); };
    const bool add = mode == QStringLiteral("add");
    services::DividendFields fields;
    fields.fund_code = code_edit->text().trimmed();
    fields.fund_abbr = name_edit->text().trimmed();
    // Month and day are zero-padded, so 5 March 2024 goes out as "2024-03-05".
    fields.trade_date = date_edit->date().toString(QStringLiteral("yyyy-MM-dd"));
    fields.dividend_type = type_combo->currentData().toString();
    fields.dividend_amount = number(amount_edit);
    fields.dividend_shares = number(shares_edit);
    fields.trade_net_value = number(nav_edit);
    fields.remark = remark_edit->toPlainText().trimmed();

    const services::ChangeTexts texts{
        QStringLiteral("操作失败. "), QStringLiteral("解析数据异常:"),
        add ? QStringLiteral("添加分红记录失败: ") : QStringLiteral("修改分红记录失败: "), QString()};
    // Only one of the two ids is used, by mode, and the other may be unset. The 0 put in its place
    // is never sent, since check_form has refused an unset or zero id for the mode in use.
    const services::LedgerId ledger = ledger_id.value_or(0);
    const qint64 dividend = dividend_id.value_or(0);
    // Everything is captured by value, so the request carries the form as it stood at OK and needs
    // no access to the fields later.
    send_change([add, ledger, dividend, fields, texts](QObject *context, services::ChangeHandlers handlers) {
        return add ? services::add_dividend(ledger, fields, texts, context, std::move(handlers))
                   : services::update_dividend(dividend, fields, texts, context, std::move(handlers));
    });
}

// Returns false only when the record has a date that does not parse; the remaining fields are
// filled even then.
bool DividendDialog::fill_from_record(const services::LedgerTrade &record, QString *error)
{
    // With no record there is nothing to copy: the fields stay as built, and this does not count
    // as a failure.
    if (!record.is_record)
        return true;
    auto first_text = [](const QString &text, const QString &fallback) {
        return text.isEmpty() ? fallback : text;
    };
    ledger_form::fill_stored(code_edit, record, "fund_code", record.fund_code);
    name_edit->setText(record.fund_abbr);
    // The dividend's own shares win, and the general trade shares stand in when they are empty.
    // The kind below is derived from this same text.
    const QString shares = first_text(record.dividend_shares, record.trade_shares);
    QString kind = record.dividend_type;
    // A record without a kind is judged by its shares: "12.50" gives reinvest, while "0", an empty
    // text or one that is not a number gives cash.
    if (kind.isEmpty())
        kind = ledger_form::number_value(shares).value_or(0.0) > 0 ? QStringLiteral("reinvest")
                                                                   : QStringLiteral("cash");
    // findData gives -1 for a kind that neither item carries; the first item, cash, is then
    // selected instead of leaving the box without a selection.
    const int index = type_combo->findData(kind);
    type_combo->setCurrentIndex(index < 0 ? 0 : index);
    bool date_ok = true;
    const QString date_text = record.trade_date;
    // An empty date is not an error: the field keeps the date it was built with and the result
    // stays true.
    if (!date_text.isEmpty()) {
        // A date that does not parse clears the field, so the date it was built with cannot pass
        // for the stored one.
        const std::optional<QDate> date = ledger_form::record_date(date_text, error);
        if (date)
            date_edit->setDate(*date);
        else
            ledger_form::clear_date(date_edit);
        date_ok = date.has_value();
    }
    // A figure that could not be read opens empty and must be typed before OK sends (check_form).
    const bool own_amount = !record.dividend_amount.isEmpty();
    // The key follows the same fallback as the text, so both refer to one stored field. With an
    // empty dividend_amount and a trade_amount of "100", the field gets "100" under
    // "trade_amount".
    ledger_form::fill_stored(amount_edit, record, own_amount ? "dividend_amount" : "trade_amount",
                             first_text(record.dividend_amount, record.trade_amount.value_or(QString())));
    ledger_form::fill_stored(shares_edit, record,
                             record.dividend_shares.isEmpty() ? "trade_shares" : "dividend_shares", shares);
    ledger_form::fill_stored(nav_edit, record, "trade_net_value", record.trade_net_value);
    remark_edit->setPlainText(record.remark);
    // Comes last because the date, which OK depends on, may have been set or cleared above.
    update_ok_state();
    return date_ok;
}

// The result of fill_from_record is dropped on purpose: the dialog is returned even when the date
// fails, and the caller learns of that only through `error`. The caller owns the dialog, besides
// any `parent` it passes.
std::unique_ptr<DividendDialog> DividendDialog::for_record(const services::LedgerTrade &record,
                                                           services::OptionalLedgerId ledger_id,
                                                           QWidget *parent, QString *error)
{
    auto dialog = std::make_unique<DividendDialog>(QStringLiteral("edit"), record.id, parent);
    dialog->ledger_id = ledger_id;
    dialog->fill_from_record(record, error);
    return dialog;
}
