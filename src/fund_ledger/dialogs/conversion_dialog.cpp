/*
 * Shows the form that converts shares of one fund into another and sends it as a new conversion or
 * as a change to a stored one. Figures run one way: shares times the out net value give the out
 * amount, less the fee the in amount, divided by the in net value the in shares. Two look-ups fill
 * the net values by fund and trade date. figures_follow_ decides whether that chain writes at all,
 * and writing_ tells the form's own writes from typing. OK checks the texts, then the ids, then
 * the derived figures before anything is sent.
 */
#include "fund_ledger/dialogs/conversion_dialog.h"

#include "components/msg_box.h"
#include "components/scrolled_form.h"
#include "fund_ledger/dialogs/ledger_form.h"
#include "fund_ledger/dialogs/net_value_lookup.h"
#include "options/option_config.h"
#include "services/content_type.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The title is placed in the margin, so margin-top has to leave room for a line of text.
const QString GROUP_BOX_STYLE = QStringLiteral(
    "QGroupBox {border: 1px solid #a0a0a0; border-radius: 8px; background-color: #f5f5f5; "
    "margin-top: 1.5ex; padding: 10px; font-weight: bold;}"
    "QGroupBox::title {subcontrol-origin: margin; subcontrol-position: top left; padding: 0 5px; "
    "color: #333333;}");

QString date_text(const QDateEdit *edit)
{
    return edit->date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// A new conversion computes its figures from the start. In any other mode the filled-in figures
// stand until a source field changes, even where they differ from what the chain would give.
ConversionDialog::ConversionDialog(const QString &fund_code_, const QString &fund_name_,
                                   qint64 total_shares_hundredths_, QWidget *parent, const QString &mode_,
                                   std::optional<qlonglong> transaction_id_)
    : LedgerChangeDialog(parent), fund_code(fund_code_), fund_name(fund_name_),
      total_shares_hundredths(total_shares_hundredths_), mode(mode_), transaction_id(transaction_id_),
      figures_follow_(mode_ == QStringLiteral("add"))
{
    // The look-ups below are bound to the fields and notes made here. The typing handlers
    // connected here use the look-ups in turn, so no net value may be set between the two steps.
    init_ui();
    load_style();
    // A net value is applied only for the fund and trade date the form still shows.
    for (const bool in_fund : {false, true}) {
        QLineEdit *nav = in_fund ? to_nav_edit : from_nav_edit;
        QLabel *note = in_fund ? to_nav_note : from_nav_note;
        auto shown = [this, in_fund](const QString &code, const QDate &date) {
            return code == (in_fund ? to_fund_code_edit->text().trimmed() : fund_code) &&
                   convert_date_edit->date() == date;
        };
        auto *lookup = new NetValueLookup(
            this, note, services::ContentType::None, QStringLiteral("API请求失败: "),
            QStringLiteral("解析API响应失败: "),
            [this, nav, note, in_fund, shown](const QString &code, const QDate &date, const QString &value) {
                // A reply for a fund or date the form has left changes neither field nor note, but
                // OK's state is asked again all the same, since a look-up has ended.
                if (shown(code, date)) {
                    note->clear();
                    // Going through write keeps the value from passing as typed, which would
                    // cancel the look-up and take the typing path. The figures after it therefore
                    // have to be recomputed explicitly.
                    write(nav, value);
                    if (in_fund)
                        recompute_to_share();
                    else
                        recompute_from_amount();
                }
                update_ok_state();
            });
        lookup->set_missing([this, note, shown](const QString &code, const QDate &date) {
            if (shown(code, date))
                note->setText(date.toString(QStringLiteral("yyyy-MM-dd")) +
                              QStringLiteral(" 没有净值, 请输入净值"));
            update_ok_state();
        });
        // A failed look-up says so beside its field; a click there reads the fund and date the form
        // shows again.
        lookup->set_failed([this](const QString &, const QDate &) { update_ok_state(); });
        lookup->set_reload([this, in_fund] { read_net_value(in_fund); });
        (in_fund ? to_lookup_ : from_lookup_) = lookup;
    }
}

// Gives the reason to wait while either net value is being read, and an empty text otherwise. The
// null tests cover the part of construction before the look-ups exist.
QString ConversionDialog::figures_pending() const
{
    const bool reading =
        (from_lookup_ && from_lookup_->is_pending()) || (to_lookup_ && to_lookup_->is_pending());
    return reading ? QStringLiteral("正在读取净值") : QString();
}

// Sets a field's text without the textChanged handlers taking it for typing. The former value of
// writing_ is put back rather than false, so a call made while a record is being filled does not
// end that state early.
void ConversionDialog::write(QLineEdit *edit, const QString &text)
{
    const bool was = std::exchange(writing_, true);
    edit->setText(text);
    writing_ = was;
}

// From here on the chain may overwrite figures. For a stored record this is the point where its
// own amounts give way to computed ones, and nothing turns it back.
void ConversionDialog::source_changed()
{
    figures_follow_ = true;
}

// Starts reading the net value of the in fund or the out fund for the trade date. A code that is
// not a fund code ends a running look-up instead and leaves the net value field as it is.
void ConversionDialog::read_net_value(bool in_fund)
{
    const QString code = in_fund ? to_fund_code_edit->text().trimmed() : fund_code;
    NetValueLookup *lookup = in_fund ? to_lookup_ : from_lookup_;
    QLabel *note = in_fund ? to_nav_note : from_nav_note;
    if (in_fund)
        to_nav_code_ = code;
    note->clear();
    if (!ledger_form::is_fund_code(code)) {
        lookup->cancel();
        update_ok_state();
        return;
    }
    // Until the value of the new date (or fund) is read, no other's stands in for it.
    write(in_fund ? to_nav_edit : from_nav_edit, QString());
    // The net value is empty now, so while the figures follow, this empties what is built on it:
    // for the in fund just the in shares, for the out fund both amounts and the in shares.
    if (in_fund)
        recompute_to_share();
    else
        recompute_from_amount();
    lookup->start(code, convert_date_edit->date());
    update_ok_state();
}

// First step of the chain: 1000 shares at 1.2345 give an out amount of 1234.50. If either number
// is missing, the amount is emptied rather than left at its old value.
void ConversionDialog::recompute_from_amount()
{
    from_amount_note->clear();
    if (figures_follow_) {
        const std::optional<double> shares = ledger_form::number_value(convert_shares_edit->text());
        const std::optional<double> net_value = ledger_form::number_value(from_nav_edit->text());
        write(from_amount_edit,
              shares && net_value ? ledger_form::two_decimals(*shares * *net_value) : QString());
    }
    // Called even when nothing was written, because the later steps still have their notes to
    // clear.
    recompute_to_amount();
}

// Second step: an out amount of 1234.50 less a fee of 1.50 gives 1233.00. It reads the amount back
// from its field, so it works on the rounded figure the user sees, and also on one typed by hand.
void ConversionDialog::recompute_to_amount()
{
    to_amount_note->clear();
    if (figures_follow_) {
        const std::optional<double> out_amount = ledger_form::number_value(from_amount_edit->text(), true);
        const QString fee_text = fee_edit->text().trimmed();
        // An empty fee counts as 0. A fee that is not a number empties the in amount, and through
        // the next step the in shares.
        const std::optional<double> fee = fee_text.isEmpty() ? 0.0 : ledger_form::number_value(fee_text);
        write(to_amount_edit, out_amount && fee ? ledger_form::two_decimals(*out_amount - *fee) : QString());
    }
    recompute_to_share();
}

// Last step: 1233.00 at a net value of 2 gives 616.50 in shares. A net value of 0 empties the
// field instead of dividing by it.
void ConversionDialog::recompute_to_share()
{
    to_share_note->clear();
    if (!figures_follow_)
        return;
    const std::optional<double> in_amount = ledger_form::number_value(to_amount_edit->text(), true);
    const std::optional<double> in_net_value = ledger_form::number_value(to_nav_edit->text());
    write(to_share_edit, in_amount && in_net_value && *in_net_value > 0
                             ? ledger_form::two_decimals(*in_amount / *in_net_value)
                             : QString());
}

// Stops OK at the first figure that is empty, unreadable or not above 0, puts the focus there and
// returns true. It applies while the figures follow, so a stored record whose sources were not
// touched can be sent with a 0 in it. The fee is left out, as 0 is a usual fee.
bool ConversionDialog::refuse_derived_figures()
{
    if (!figures_follow_)
        return false;
    struct Figure
    {
        QLineEdit *edit;
        QLabel *note;
        QString name;
        const NetValueLookup *lookup; // the look-up a derived figure comes from (else null)
    };
    // Inputs come before the figures computed from them, so a missing net value is named itself
    // and not the empty amount it causes.
    for (const Figure &figure :
         {Figure{convert_shares_edit, shares_note, QStringLiteral("转换份额"), nullptr},
          Figure{from_nav_edit, from_nav_note, QStringLiteral("转出基金净值"), from_lookup_},
          Figure{to_nav_edit, to_nav_note, QStringLiteral("转入基金净值"), to_lookup_},
          Figure{from_amount_edit, from_amount_note, QStringLiteral("转出金额"), nullptr},
          Figure{to_amount_edit, to_amount_note, QStringLiteral("转入金额"), nullptr},
          Figure{to_share_edit, to_share_note, QStringLiteral("转入份额"), nullptr}}) {
        // The flag admits a negative number: a fee of 20 on an out amount of 15.00 gives an in
        // amount of -5.00, which passes check_form as a number and is refused here.
        const std::optional<double> value = ledger_form::number_value(figure.edit->text(), true);
        if (value && *value > 0)
            continue;
        // A look-up that found no value, or failed, has said so beside the field already.
        if (!figure.lookup || !figure.edit->text().trimmed().isEmpty() ||
            (figure.note->text().isEmpty() && !figure.lookup->has_failed()))
            figure.note->setText(figure.name + QStringLiteral("必须大于0"));
        figure.edit->setFocus();
        return true;
    }
    return false;
}

// The child fields are deleted by the base class, after this class's members are gone. The list
// holds the fields whose editingFinished or dateChanged is connected to a method here; another
// field connected that way belongs in it too.
ConversionDialog::~ConversionDialog()
{
    // A field losing focus while the dialog goes away must not call back into it.
    for (QObject *field :
         {static_cast<QObject *>(to_fund_code_edit), static_cast<QObject *>(convert_date_edit),
          static_cast<QObject *>(from_nav_edit), static_cast<QObject *>(fee_edit),
          static_cast<QObject *>(from_amount_edit), static_cast<QObject *>(to_amount_edit)})
        field->disconnect(this);
}

void ConversionDialog::init_ui()
{
    setWindowTitle(
        (mode == QStringLiteral("edit") ? QStringLiteral("修改转换记录 - ") : QStringLiteral("转换 - ")) +
        fund_name);
    // The form scrolls on a screen too low for it; OK and Cancel stay in view below it.
    auto *outer = new QVBoxLayout(this);
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scrolled_form::wrap(form, this), 1);
    QValidator *decimal = ledger_form::decimal_validator(this);
    // A field with its note beside it.
    auto noted = [](QWidget *field, QLabel **note) {
        // The label is handed back through the pointer, so each note member is set once its row
        // has been built. It shows plain text, so nothing in a failure's reason is taken for
        // markup.
        auto *line = new QHBoxLayout;
        *note = new QLabel;
        (*note)->setTextFormat(Qt::PlainText);
        (*note)->setStyleSheet(QStringLiteral("color:red;"));
        line->addWidget(field, 1);
        line->addWidget(*note);
        return line;
    };
    auto box = [form, layout](const QString &title) {
        auto *group = new QGroupBox(title, form);
        group->setStyleSheet(GROUP_BOX_STYLE);
        layout->addWidget(group);
        return group;
    };

    QGroupBox *box_out_share = box(QStringLiteral("转换基金与份额"));
    auto *out_form = new QFormLayout(box_out_share);
    from_fund_info_label = new QLabel(fund_code + QStringLiteral(" - ") + fund_name);
    from_fund_info_label->setTextFormat(Qt::PlainText);
    from_fund_info_label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    out_form->addRow(QStringLiteral("转出基金:"), from_fund_info_label);
    available_shares_label = new QLabel(ledger_form::hundredths_text(total_shares_hundredths));
    available_shares_label->setStyleSheet(QStringLiteral("font-weight: bold; color: orange;"));
    out_form->addRow(QStringLiteral("可用份额:"), available_shares_label);
    convert_shares_edit = ledger_form::line_edit(QStringLiteral("请输入转换份额"), decimal);
    out_form->addRow(QStringLiteral("转换份额:"), noted(convert_shares_edit, &shares_note));
    to_fund_code_edit =
        ledger_form::line_edit(QStringLiteral("请输入转入基金代码"), ledger_form::code_validator(this));
    connect(to_fund_code_edit, &QLineEdit::editingFinished, this,
            &ConversionDialog::on_to_fund_code_editing_finished);
    out_form->addRow(QStringLiteral("转入基金代码:"), to_fund_code_edit);
    to_fund_name_edit = ledger_form::line_edit(QStringLiteral("请输入转入基金名称"));
    // The name cannot be typed. It comes from the fund archive or from the stored record, which is
    // why an empty name in check_form means that the code was not found.
    to_fund_name_edit->setEnabled(false);
    out_form->addRow(QStringLiteral("转入基金名称:"), to_fund_name_edit);

    QGroupBox *box_net_value = box(QStringLiteral("转换日期与净值"));
    auto *value_form = new QFormLayout(box_net_value);
    convert_date_edit = ledger_form::date_edit();
    connect(convert_date_edit, &QDateEdit::dateChanged, this, &ConversionDialog::on_convert_date_changed);
    value_form->addRow(QStringLiteral("转换日期:"), convert_date_edit);
    confirm_date_edit = ledger_form::date_edit();
    value_form->addRow(QStringLiteral("确认日期:"), confirm_date_edit);
    from_nav_edit = ledger_form::line_edit(QStringLiteral("请输入转出基金净值"), decimal);
    connect(from_nav_edit, &QLineEdit::editingFinished, this,
            &ConversionDialog::from_nav_edit_editing_finished);
    value_form->addRow(QStringLiteral("转出基金净值:"), noted(from_nav_edit, &from_nav_note));
    to_nav_edit = ledger_form::line_edit(QStringLiteral("请输入转入基金净值"), decimal);
    value_form->addRow(QStringLiteral("转入基金净值:"), noted(to_nav_edit, &to_nav_note));

    QGroupBox *box_fee = box(QStringLiteral("比例与费用"));
    auto *fee_form = new QFormLayout(box_fee);
    convert_percent_combo = new QComboBox;
    convert_percent_combo->addItems({QStringLiteral("100%"), QStringLiteral("95%")});
    convert_percent_combo->setEnabled(false);
    fee_form->addRow(QStringLiteral("转换比例"), convert_percent_combo);
    fee_edit = ledger_form::line_edit(QStringLiteral("请输入交易费用"), decimal);
    // Set before the textChanged handlers are connected, so it does not count as typing; in edit
    // mode that would switch figures_follow_ on before the record is filled in.
    fee_edit->setText(QStringLiteral("0"));
    // The fee does not enter the out amount; leaving it recomputes that amount like the net value.
    connect(fee_edit, &QLineEdit::editingFinished, this, &ConversionDialog::from_nav_edit_editing_finished);
    fee_form->addRow(QStringLiteral("交易费用:"), fee_edit);

    QGroupBox *box_result = box(QStringLiteral("转换结果"));
    auto *result_form = new QFormLayout(box_result);
    // The three result fields have no validator and accept a minus sign or any other text. Whether
    // they hold numbers is tested when OK is pressed.
    from_amount_edit = new QLineEdit;
    connect(from_amount_edit, &QLineEdit::editingFinished, this,
            &ConversionDialog::from_amount_edit_editing_finished);
    result_form->addRow(QStringLiteral("转出金额:"), noted(from_amount_edit, &from_amount_note));
    to_amount_edit = new QLineEdit;
    connect(to_amount_edit, &QLineEdit::editingFinished, this,
            &ConversionDialog::to_amount_edit_editing_finished);
    result_form->addRow(QStringLiteral("转入金额:"), noted(to_amount_edit, &to_amount_note));
    to_share_edit = new QLineEdit;
    result_form->addRow(QStringLiteral("转入份额:"), noted(to_share_edit, &to_share_note));

    // What the user types into a figure others come from recomputes them; a net value typed while
    // its look-up runs is the user's own, and the look-up is dropped.
    auto on_typed = [this](QLineEdit *edit, auto then) {
        // textChanged also fires for setText, hence the test of writing_. Typing in the middle of
        // the chain recomputes just what comes after it: a typed out amount stays and the in
        // amount follows.
        connect(edit, &QLineEdit::textChanged, this, [this, then] {
            if (writing_)
                return;
            source_changed();
            (this->*then)();
            update_ok_state();
        });
    };
    on_typed(convert_shares_edit, &ConversionDialog::recompute_from_amount);
    on_typed(from_nav_edit, &ConversionDialog::recompute_from_amount);
    on_typed(fee_edit, &ConversionDialog::recompute_to_amount);
    on_typed(from_amount_edit, &ConversionDialog::recompute_to_amount);
    on_typed(to_nav_edit, &ConversionDialog::recompute_to_share);
    on_typed(to_amount_edit, &ConversionDialog::recompute_to_share);
    connect(convert_shares_edit, &QLineEdit::textChanged, this, [this] { shares_note->clear(); });
    // In shares feed no other figure, so typing here recomputes nothing. The typed value lasts
    // until something earlier in the chain is recomputed.
    connect(to_share_edit, &QLineEdit::textChanged, this, [this] {
        if (!writing_)
            to_share_note->clear();
    });
    // Qt calls the slots of a signal in the order they were connected, so the on_typed handler has
    // run by now and asked for OK's state with the look-up still pending. It is asked again after
    // the cancel, or OK would keep the old answer.
    connect(from_nav_edit, &QLineEdit::textChanged, this, [this] {
        if (!writing_) {
            from_lookup_->cancel();
            from_nav_note->clear();
            update_ok_state();
        }
    });
    connect(to_nav_edit, &QLineEdit::textChanged, this, [this] {
        if (!writing_) {
            // The user's own net value, of the in fund the form shows.
            to_lookup_->cancel();
            // Ties the typed value to this code, so that leaving the code field unchanged later
            // does not read the net value again and wipe what was typed.
            to_nav_code_ = to_fund_code_edit->text().trimmed();
            to_nav_note->clear();
            update_ok_state();
        }
    });

    QGroupBox *box_remark = box(QStringLiteral("交易备注"));
    auto *remark_layout = new QHBoxLayout(box_remark);
    remark_edit = ledger_form::remark_edit();
    remark_layout->addWidget(remark_edit, 1);

    // OK and Cancel as in the other entry dialogs: OK is the default button.
    QDialogButtonBox *buttons = add_ok_cancel(outer, [this] { on_ok(); });
    btn_ok = buttons->button(QDialogButtonBox::Ok);
    btn_cancel = buttons->button(QDialogButtonBox::Cancel);
    set_required_dates(btn_ok, {convert_date_edit, confirm_date_edit});

    // 540 wide, and as high as the form where the screen has room for it; the form scrolls in the
    // rest.
    scrolled_form::fit_to_screen(this, 540);
}

// Once set, this number replaces total_shares_hundredths both in the label and as the limit in
// check_form.
void ConversionDialog::set_held_shares(double shares)
{
    held_shares_ = shares;
    available_shares_label->setText(available_text());
}

QString ConversionDialog::available_text() const
{
    return held_shares_ ? ledger_form::shares_text(*held_shares_)
                        : ledger_form::hundredths_text(total_shares_hundredths);
}

void ConversionDialog::load_style()
{
    setStyleSheet(QStringLiteral("QDialog {background-color:#fefefe;}"));
}

// Runs when the out net value or the fee is left, changed or not. While the figures follow, it
// computes the out amount again from shares and net value, so an out amount typed by hand is
// replaced.
void ConversionDialog::from_nav_edit_editing_finished()
{
    recompute_from_amount();
}

// Every key typed has already recomputed the later figures. Leaving the field does so once more,
// which also replaces an in amount typed since.
void ConversionDialog::from_amount_edit_editing_finished()
{
    recompute_to_amount();
}

void ConversionDialog::to_amount_edit_editing_finished()
{
    recompute_to_share();
}

// editingFinished comes whenever the field is left, also without a change, so the code is compared
// with the one the net value was last read or typed for. An empty code changes nothing, and the
// name stays.
void ConversionDialog::on_to_fund_code_editing_finished()
{
    const QString code = to_fund_code_edit->text().trimmed();
    if (code.isEmpty())
        return;
    // A code not in the archive clears the name, so OK cannot send it under another fund's name.
    const std::optional<OpenFundArchive> archive =
        ledger_form::is_fund_code(code) ? OptionConfig::query_fund_archive_by_code(code) : std::nullopt;
    to_fund_name_edit->setText(archive ? archive->fund_abbr.toString() : QString());
    // Another in fund: its net value (and the in shares) are its own, read again.
    if (code != to_nav_code_) {
        // Has to come before the read: for a stored record the old in shares would otherwise stay
        // beside the emptied net value, as the chain would not be writing yet.
        source_changed();
        read_net_value(true);
    }
}

// A new trade date makes both net values out of date and moves the confirm date with it, replacing
// one chosen by hand. Filling a stored record blocks this signal for that reason.
void ConversionDialog::on_convert_date_changed(const QDate &date)
{
    source_changed();
    confirm_date_edit->setDate(ledger_form::confirm_date_for(date));
    read_net_value(false);
    read_net_value(true);
}

// Returns the first problem as text for the user, or an empty text when the form can be sent. The
// limits on the shares and the need for an in fund apply in add mode; an edit has to hold numbers,
// but may exceed the available shares.
QString ConversionDialog::check_form() const
{
    const QString shares = convert_shares_edit->text().trimmed();
    if (shares.isEmpty())
        return QStringLiteral("转换份额不能为空");
    const QString to_code = to_fund_code_edit->text().trimmed();
    if (mode == QStringLiteral("add")) {
        if (to_code.isEmpty())
            return QStringLiteral("转入基金代码不能为空");
        if (to_fund_name_edit->text().trimmed().isEmpty())
            return QStringLiteral("转入基金名称不能为空");
    }
    // An edit may leave the in fund's code empty, unless the stored code could not be read: then
    // it has to be typed.
    if ((!to_code.isEmpty() || ledger_form::is_unread(to_fund_code_edit)) &&
        !ledger_form::is_fund_code(to_code))
        return QStringLiteral("转入基金代码必须是6位数字");
    // Shares are compared as whole hundredths, which avoids floating-point error at the limit.
    // With 12345 available, 123.45 passes and 123.46 does not; 0.004 rounds to 0 and is refused as
    // not above 0.
    const std::optional<qint64> hundredths = ledger_form::hundredths_half_up(shares);
    if (!hundredths)
        return QStringLiteral("转换份额必须是数字");
    if (mode == QStringLiteral("add")) {
        if (*hundredths <= 0)
            return QStringLiteral("转换份额必须大于0");
        // Held shares are a double, not hundredths, so the typed text is compared with them by a
        // helper of their own.
        const bool above = held_shares_ ? ledger_form::exceeds(shares, *held_shares_)
                                        : *hundredths > total_shares_hundredths;
        if (above)
            return QStringLiteral("转换份额不能超过可用份额 ") + available_text();
    }
    // What could not be read opened empty and is sent only once it is typed (never as 0).
    const QString unread =
        ledger_form::unread_number_problem({{from_nav_edit, QStringLiteral("转出基金净值必须是数字")},
                                            {to_nav_edit, QStringLiteral("转入基金净值必须是数字")},
                                            {fee_edit, QStringLiteral("交易费用必须是数字")},
                                            {from_amount_edit, QStringLiteral("转出金额必须是数字"), true},
                                            {to_amount_edit, QStringLiteral("转入金额必须是数字"), true},
                                            {to_share_edit, QStringLiteral("转入份额必须是数字"), true}});
    if (!unread.isEmpty())
        return unread;
    // The computed results may be negative (a fee above the out amount).
    return ledger_form::first_number_problem({{from_nav_edit, QStringLiteral("转出基金净值必须是数字")},
                                              {to_nav_edit, QStringLiteral("转入基金净值必须是数字")},
                                              {fee_edit, QStringLiteral("交易费用必须是数字")},
                                              {from_amount_edit, QStringLiteral("转出金额必须是数字"), true},
                                              {to_amount_edit, QStringLiteral("转入金额必须是数字"), true},
                                              {to_share_edit, QStringLiteral("转入份额必须是数字"), true}});
}

// Sends the form once every check has passed. Checks that only read come first, and the one that
// moves the focus and writes notes comes last. After an answer that closes the dialog, is_closing_
// keeps a further OK from sending the change twice.
void ConversionDialog::on_ok()
{
    if (is_closing_ || !ready_to_send(check_form()))
        return;
    const bool add = mode == QStringLiteral("add");
    // An edit needs the transaction's id besides the ledger's, a new conversion just the ledger's.
    // This has to stay ahead of the dereference of ledger_id below.
    const QString missing = ledger_form::missing_id(ledger_id, !add, transaction_id);
    if (!missing.isEmpty()) {
        MsgBox::error_box(this, missing);
        return;
    }
    if (refuse_derived_figures())
        return;
    using ledger_form::number_or_zero;
    services::ConversionFields fields;
    fields.source_fund_code = fund_code;
    fields.source_fund_abbr = fund_name;
    fields.convert_shares = number_or_zero(convert_shares_edit);
    fields.convert_amount = number_or_zero(from_amount_edit, true);
    fields.source_net_value = number_or_zero(from_nav_edit);
    fields.trade_date = date_text(convert_date_edit);
    fields.confirm_date = date_text(confirm_date_edit);
    fields.target_fund_code = to_fund_code_edit->text().trimmed();
    fields.target_fund_abbr = to_fund_name_edit->text().trimmed();
    fields.target_shares = number_or_zero(to_share_edit, true);
    fields.target_amount = number_or_zero(to_amount_edit, true);
    fields.target_net_value = number_or_zero(to_nav_edit);
    fields.fee = number_or_zero(fee_edit);
    fields.remark = remark_edit->toPlainText().trimmed();

    const services::ChangeTexts texts{
        QStringLiteral("基金转换请求失败: "), QStringLiteral("解析基金转换响应失败:"),
        add ? QStringLiteral("基金转换失败: ") : QStringLiteral("修改转换记录失败: "),
        QStringLiteral("基金转换时发生未知错误:应答不是JSON对象")};
    // These are copied so that the sender below depends on nothing in the dialog: it sends what
    // the form held when OK was pressed. The 0 stands in for the id of a new conversion, where it
    // is not passed on.
    const services::LedgerId ledger = *ledger_id;
    const qint64 transaction = transaction_id.value_or(0);
    send_change(
        [add, ledger, transaction, fields, texts](QObject *context, services::ChangeHandlers handlers) {
            return add ? services::add_conversion(ledger, fields, texts, context, std::move(handlers))
                       : services::update_conversion(ledger, transaction, fields, texts, context,
                                                     std::move(handlers));
        },
        [this](const services::Changed &) {
            // Set before accept, so that an OK arriving while the dialog closes is dropped at the
            // top of on_ok.
            is_closing_ = true;
            accept();
        },
        {},
        [this](const QString &text) {
            // When the outcome is unknown the change may have been stored, so the form does not
            // stay open for a second try.
            is_closing_ = true;
            close_after_unknown(text);
        });
}

// Puts a stored record into the form and returns whether its dates could be filled in. A record
// without stored data leaves the form untouched and counts as success.
bool ConversionDialog::fill_from_record(const services::LedgerTrade &record, QString *error)
{
    if (!record.is_record)
        return true;
    // Signals blocked: filling a stored record starts no look-up and recomputes nothing.
    const QSignalBlocker block_date(convert_date_edit);
    // The blocker covers the date field alone; the line edits still emit textChanged, and it is
    // writing_ that stops their handlers from recomputing. The guard puts it back on return.
    const bool was = std::exchange(writing_, true);
    const auto done = qScopeGuard([this, was] { writing_ = was; });
    // A value that could not be read opens empty and must be typed before OK sends (check_form).
    using ledger_form::fill_stored;
    fill_stored(convert_shares_edit, record, "trade_shares", record.trade_shares);
    fill_stored(from_amount_edit, record, "trade_amount", record.trade_amount.value_or(QString()));
    fill_stored(from_nav_edit, record, "trade_net_value", record.trade_net_value);
    fill_stored(to_fund_code_edit, record, "target_fund_code", record.target_fund_code);
    to_fund_name_edit->setText(record.target_fund_abbr);
    // Marks the stored net value as belonging to the stored code; without this, leaving the code
    // field would read a new one over it. It must follow the filling of the code.
    to_nav_code_ = to_fund_code_edit->text().trimmed();
    const bool dates_ok = ledger_form::fill_record_dates(record, convert_date_edit, confirm_date_edit, error);
    fill_stored(to_nav_edit, record, "target_net_value", record.target_net_value);
    fill_stored(to_amount_edit, record, "target_amount", record.target_amount);
    fill_stored(to_share_edit, record, "target_shares", record.target_shares);
    fill_stored(fee_edit, record, "fee", record.fee);
    remark_edit->setPlainText(record.remark);
    // The blocked and ignored signals left OK's state as it was for the empty form, so it is asked
    // for once here.
    update_ok_state();
    return dates_ok;
}

// Builds the edit dialog for a stored conversion, or returns null when the record cannot be edited
// here. The caller owns the dialog and must let it go before its parent is destroyed, which would
// delete it as well.
std::unique_ptr<ConversionDialog> ConversionDialog::for_record(const services::LedgerTrade &record,
                                                               qint64 total_shares_hundredths,
                                                               services::OptionalLedgerId ledger_id,
                                                               QWidget *parent, QString *error)
{
    // The in side of a conversion is refused, with the user pointed to the out record: the form
    // starts from the out fund and carries the in fund as its target.
    if (record.trade_type == QStringLiteral("转入")) {
        if (error)
            *error = QStringLiteral("暂不支持基金转入修改，请在转出记录处进行修改。");
        return nullptr;
    }
    auto dialog =
        std::make_unique<ConversionDialog>(record.fund_code, record.fund_abbr, total_shares_hundredths,
                                           parent, QStringLiteral("edit"), record.id);
    // The constructor takes no ledger id, and on_ok refuses to send without one, so it is set
    // before the dialog is handed out.
    dialog->ledger_id = ledger_id;
    // The result is not passed on: with unreadable dates the dialog is still returned, so a
    // refusal is told by the null pointer and not by a text in error.
    dialog->fill_from_record(record, error);
    return dialog;
}
