#include "fund_ledger/dialogs/transaction_dialog.h"

#include "common/fund_type.h"
#include "components/msg_box.h"
#include "fund_ledger/dialogs/ledger_form.h"
#include "fund_ledger/dialogs/net_value_lookup.h"
#include "options/option_config.h"
#include "services/content_type.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QVBoxLayout>

#include <utility>

#include "common/clock.h"

TransactionDialog::TransactionDialog(const QString &mode_, std::optional<qlonglong> transaction_id_,
                                     QWidget *parent)
    : LedgerChangeDialog(parent), mode(mode_), transaction_id(transaction_id_),
      figures_follow_(mode_ == QStringLiteral("add"))
{
    init_ui();
    load_style();
    // Only for the fund and trade date the form still shows.
    auto shown = [this](const QString &code, const QDate &date) {
        return code_edit->text().trimmed() == code && buy_date_edit->date() == date;
    };
    lookup_ = new NetValueLookup(this, nav_note, services::ContentType::Json, QStringLiteral("API请求失败: "),
                                 QStringLiteral("解析API响应失败: "),
                                 [this, shown](const QString &code, const QDate &date, const QString &value) {
                                     if (shown(code, date)) {
                                         nav_note->clear();
                                         write(nav_edit, value);
                                         recompute_shares();
                                     }
                                     update_ok_state();
                                 });
    lookup_->set_missing([this, shown](const QString &code, const QDate &date) {
        if (shown(code, date))
            nav_note->setText(date.toString(QStringLiteral("yyyy-MM-dd")) +
                              QStringLiteral(" 没有净值, 请输入当日净值"));
        update_ok_state();
    });
    // A failed look-up says so beside the field; a click there reads the form's fund and date again.
    lookup_->set_failed([this](const QString &, const QDate &) { update_ok_state(); });
    lookup_->set_reload([this] { read_net_value(false); });
}

QString TransactionDialog::figures_pending() const
{
    return lookup_ && lookup_->is_pending() ? QStringLiteral("正在读取当日净值") : QString();
}

void TransactionDialog::showEvent(QShowEvent *event)
{
    LedgerChangeDialog::showEvent(event);
    // A new purchase of a fund the opener chose ("加仓"): its net value of the date shown.
    const QString code = code_edit->text().trimmed();
    if (figures_follow_ && ledger_form::is_fund_code(code) && code != nav_code_ && nav_edit->text().isEmpty())
        read_net_value(false);
}

void TransactionDialog::write(QLineEdit *edit, const QString &text)
{
    const bool was = std::exchange(writing_, true);
    edit->setText(text);
    writing_ = was;
}

void TransactionDialog::source_changed()
{
    figures_follow_ = true;
}

void TransactionDialog::read_net_value(bool date_changed)
{
    const QString code = code_edit->text().trimmed();
    nav_code_ = code;
    nav_note->clear();
    if (code.isEmpty() || !ledger_form::is_fund_code(code)) {
        lookup_->cancel();
        update_ok_state();
        return;
    }
    const QString name = name_edit->text().trimmed();
    const FundPrimaryClassification kind = OptionConfig::query_fund_primary_classification(code);
    if (kind == FundPrimaryClassification::MoneyMarketFund ||
        (kind == FundPrimaryClassification::UnknownFund && name.contains(QStringLiteral("货币")))) {
        lookup_->cancel();
        write(nav_edit, QStringLiteral("1"));
        recompute_shares();
        update_ok_state();
        return;
    }
    if (date_changed)
        confirm_date_edit->setDate(ledger_form::confirm_date_for(buy_date_edit->date()));
    // Until the new date's (or fund's) value is read, no other's stands in for it.
    write(nav_edit, QString());
    recompute_shares();
    lookup_->start(code, buy_date_edit->date());
    update_ok_state();
}

void TransactionDialog::recompute_shares()
{
    shares_note->clear();
    if (!figures_follow_)
        return;
    const std::optional<double> amount = ledger_form::number_value(amount_edit->text());
    const QString fee_text = fee_edit->text().trimmed();
    const std::optional<double> fee = fee_text.isEmpty() ? 0.0 : ledger_form::number_value(fee_text);
    const std::optional<double> net_value = ledger_form::number_value(nav_edit->text());
    // No units without their figures: never the units of another amount, date or fund.
    if (!amount || !fee || !net_value || *net_value <= 0) {
        write(shares_edit, QString());
        return;
    }
    write(shares_edit, ledger_form::two_decimals((*amount - *fee) / *net_value));
}

bool TransactionDialog::refuse_derived_figures()
{
    if (!figures_follow_)
        return false;
    const std::optional<double> net_value = ledger_form::number_value(nav_edit->text());
    if (!net_value || *net_value <= 0) {
        // A look-up that found no value, or failed, has said so beside the field already.
        if (!nav_edit->text().trimmed().isEmpty() || (nav_note->text().isEmpty() && !lookup_->has_failed()))
            nav_note->setText(QStringLiteral("当日净值必须大于0"));
        nav_edit->setFocus();
        return true;
    }
    const std::optional<double> shares = ledger_form::number_value(shares_edit->text(), true);
    if (!shares || *shares <= 0) {
        shares_note->setText(QStringLiteral("交易份额必须大于0"));
        shares_edit->setFocus();
        return true;
    }
    return false;
}

TransactionDialog::~TransactionDialog()
{
    // A field losing focus while the dialog goes away must not call back into it.
    for (QObject *field : {static_cast<QObject *>(code_edit), static_cast<QObject *>(fee_edit),
                           static_cast<QObject *>(buy_date_edit)})
        field->disconnect(this);
}

void TransactionDialog::init_ui()
{
    setWindowTitle(mode == QStringLiteral("add") ? QStringLiteral("添加基金") : QStringLiteral("编辑交易"));
    setFixedSize(500, 420);
    auto *layout = new QVBoxLayout(this);
    QValidator *decimal = ledger_form::decimal_validator(this);

    auto row = [layout](const QString &label, QWidget *field, bool wide, QWidget *extra = nullptr) {
        ledger_form::add_row(layout, label, field, wide, extra);
    };
    using ledger_form::line_edit;

    code_edit = line_edit(QStringLiteral("请输入基金代码"), ledger_form::code_validator(this));
    connect(code_edit, &QLineEdit::editingFinished, this, &TransactionDialog::on_code_editing_finished);
    row(QStringLiteral("基金代码:"), code_edit, true);

    name_edit = line_edit(QStringLiteral("请输入基金名称"), nullptr);
    name_edit->setEnabled(false);
    row(QStringLiteral("基金名称:"), name_edit, true);

    type_combo = new QComboBox;
    type_combo->addItems({QStringLiteral("申购"), QStringLiteral("认购")});
    row(QStringLiteral("交易类型:"), type_combo, false);

    buy_date_edit = ledger_form::date_edit();
    connect(buy_date_edit, &QDateEdit::dateChanged, this, &TransactionDialog::on_buy_date_changed);
    row(QStringLiteral("购买日期:"), buy_date_edit, false,
        new QLabel(QStringLiteral("(15:00后购买，请选择下个交易日)")));

    confirm_date_edit = ledger_form::date_edit();
    row(QStringLiteral("确认日期:"), confirm_date_edit, false);

    amount_edit = line_edit(QStringLiteral("请输入交易金额"), decimal);
    row(QStringLiteral("交易金额:"), amount_edit, true);

    fee_edit = line_edit(QStringLiteral("请输入交易费用"), decimal);
    fee_edit->setText(QStringLiteral("0"));
    connect(fee_edit, &QLineEdit::editingFinished, this, &TransactionDialog::on_fee_edit_editing_finished);
    row(QStringLiteral("交易费用:"), fee_edit, true);

    auto note = [] {
        auto *label = new QLabel;
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(QStringLiteral("color:red;"));
        return label;
    };
    nav_edit = line_edit(QStringLiteral("请输入当日净值"), decimal);
    nav_note = note();
    row(QStringLiteral("当日净值:"), nav_edit, true);
    // On a line of its own below the field, which keeps its width: what the note says of the
    // look-up (its sign, its failure with the reason and the click) has room there.
    layout->addWidget(nav_note, 0, Qt::AlignRight);

    shares_edit = line_edit(QStringLiteral("请输入交易份额"), decimal);
    shares_note = note();
    row(QStringLiteral("交易份额:"), shares_edit, true, shares_note);

    // What the user types into a figure the units come from recomputes them; a net value typed
    // while the look-up runs is the user's own, and the look-up is dropped.
    connect(nav_edit, &QLineEdit::textChanged, this, [this] {
        if (writing_)
            return;
        // The user's own net value, of the fund the form shows.
        lookup_->cancel();
        nav_code_ = code_edit->text().trimmed();
        nav_note->clear();
        source_changed();
        recompute_shares();
        update_ok_state();
    });
    for (QLineEdit *source : {amount_edit, fee_edit})
        connect(source, &QLineEdit::textChanged, this, [this] {
            if (writing_)
                return;
            source_changed();
            recompute_shares();
        });
    connect(shares_edit, &QLineEdit::textChanged, this, [this] {
        if (!writing_)
            shares_note->clear();
    });

    remark_edit = ledger_form::remark_edit();
    row(QStringLiteral("交易备注:"), remark_edit, true);

    label_exists = new QLabel;
    label_exists->setStyleSheet(QStringLiteral("color:red;"));
    label_exists->hide();
    layout->addWidget(label_exists);

    button_box = add_ok_cancel(layout, [this] { on_ok(); });
    set_required_dates(button_box->button(QDialogButtonBox::Ok), {buy_date_edit, confirm_date_edit});
}

void TransactionDialog::load_style()
{
    setStyleSheet(QStringLiteral("QDialog {background-color:#fefefe;}"));
}

void TransactionDialog::on_code_editing_finished()
{
    const QString code = code_edit->text().trimmed();
    if (code.isEmpty())
        return;
    // A code not in the archive clears the name, so OK cannot save it under another fund's name.
    const std::optional<OpenFundArchive> archive =
        ledger_form::is_fund_code(code) ? OptionConfig::query_fund_archive_by_code(code) : std::nullopt;
    name_edit->setText(archive ? archive->fund_abbr.toString() : QString());

    const bool held = mode == QStringLiteral("add") && held_codes.contains(code);
    label_exists->setText(held ? QStringLiteral("基金代码已在持仓列表，请关闭本对话框使用加仓功能。")
                               : QString());
    label_exists->setVisible(held);

    // Another fund: the net value (and the units) are its own, read again.
    if (code != nav_code_) {
        source_changed();
        read_net_value(false);
    }
}

void TransactionDialog::on_buy_date_changed(const QDate &)
{
    source_changed();
    read_net_value(true);
}

void TransactionDialog::on_fee_edit_editing_finished()
{
    recompute_shares();
}

QString TransactionDialog::check_form() const
{
    if (mode == QStringLiteral("add") && !ledger_id)
        return QStringLiteral("账本ID不能为空");
    if (mode != QStringLiteral("add") && !transaction_id)
        return QStringLiteral("交易记录ID不能为空");
    // A stored purchase is sent as its fields hold it once code, name and amount are there. A new
    // one also needs a six-digit code and figures that read as numbers (a lone point would be stored
    // as such); 0 travels as typed, and so do the units worked out below a fee above the amount.
    const bool add = mode == QStringLiteral("add");
    const QString problem = ledger_form::fund_and_amount_problem(
        code_edit, name_edit, amount_edit, QStringLiteral("交易金额"), {add, add, false});
    if (!problem.isEmpty())
        return problem;
    if (!add) {
        // A stored value that could not be read opened empty: it goes out only once it is typed.
        if (ledger_form::is_unread(code_edit) && !ledger_form::is_fund_code(code_edit->text().trimmed()))
            return QStringLiteral("基金代码必须是6位数字");
        return ledger_form::unread_number_problem({{amount_edit, QStringLiteral("交易金额必须是数字")},
                                                   {shares_edit, QStringLiteral("交易份额必须是数字"), true},
                                                   {nav_edit, QStringLiteral("当日净值必须是数字")},
                                                   {fee_edit, QStringLiteral("交易费用必须是数字")}});
    }
    return ledger_form::first_number_problem({{shares_edit, QStringLiteral("交易份额必须是数字"), true},
                                              {nav_edit, QStringLiteral("当日净值必须是数字")},
                                              {fee_edit, QStringLiteral("交易费用必须是数字")}});
}

void TransactionDialog::on_ok()
{
    if (!ready_to_send(check_form()) || refuse_derived_figures())
        return;
    auto text_or_zero = [](const QLineEdit *edit) {
        return QString::fromStdString(ledger_form::text_or_zero(edit));
    };
    const bool add = mode == QStringLiteral("add");
    services::TradeFields fields;
    fields.ledger_id = ledger_id ? QString::number(*ledger_id) : QString();
    fields.fund_code = code_edit->text().trimmed();
    fields.fund_name = name_edit->text().trimmed();
    fields.name_key = services::TradeFields::NameKey::FundAbbr;
    fields.trade_type = type_combo->currentText();
    fields.trade_date = buy_date_edit->date().toString(QStringLiteral("yyyy-MM-dd"));
    fields.confirm_date = confirm_date_edit->date().toString(QStringLiteral("yyyy-MM-dd"));
    fields.trade_amount = amount_edit->text().trimmed();
    fields.trade_shares = text_or_zero(shares_edit);
    fields.trade_net_value = text_or_zero(nav_edit);
    fields.fee = text_or_zero(fee_edit);
    fields.remark = remark_edit->toPlainText().trimmed();

    // The same texts in both modes.
    const services::ChangeTexts texts{QStringLiteral("添加交易记录失败. "),
                                      QStringLiteral("解析交易记录数据异常:"),
                                      QStringLiteral("交易记录添加失败: "), QString()};
    const services::LedgerId ledger = ledger_id.value_or(0);
    const qint64 transaction = transaction_id.value_or(0);
    send_change([add, ledger, transaction, fields, texts](QObject *context,
                                                          services::ChangeHandlers handlers) {
        return add ? services::add_purchase(ledger, fields, texts, context, std::move(handlers))
                   : services::update_transaction(transaction, fields, texts, context, std::move(handlers));
    });
}

bool TransactionDialog::fill_from_record(const services::LedgerTrade &record, QString *error)
{
    if (!record.is_record)
        return true;
    // Signals blocked: filling a stored record starts no look-up and recomputes nothing.
    const QSignalBlocker block_code(code_edit);
    const QSignalBlocker block_date(buy_date_edit);
    const QSignalBlocker block_fee(fee_edit);
    const bool was = std::exchange(writing_, true);
    const auto done = qScopeGuard([this, was] { writing_ = was; });
    ledger_form::fill_stored(code_edit, record, "fund_code", record.fund_code);
    nav_code_ = code_edit->text().trimmed();
    // The name field cannot be typed into: a record stored without its fund's name shows the name
    // the archive gives its code, as the code field would on leaving it. The form does not depend
    // on whether that field ever had the focus (OK would refuse a name the user cannot give).
    QString name = record.fund_abbr;
    if (name.trimmed().isEmpty() && ledger_form::is_fund_code(nav_code_)) {
        if (const std::optional<OpenFundArchive> archive =
                OptionConfig::query_fund_archive_by_code(nav_code_))
            name = archive->fund_abbr.toString();
    }
    name_edit->setText(name);
    type_combo->setCurrentIndex(record.trade_type == QStringLiteral("认购") ? 1 : 0);
    // A date that does not read leaves its field empty (OK waits for a chosen date); the other
    // fields are filled all the same, so a save never blanks what is stored.
    const bool dates_ok = ledger_form::fill_record_dates(record, buy_date_edit, confirm_date_edit, error);
    // A figure that could not be read opens empty and must be typed before OK sends (check_form).
    ledger_form::fill_stored(amount_edit, record, "trade_amount",
                             record.trade_amount.value_or(QStringLiteral("0")));
    const QString shares = record.trade_shares;
    const bool zero_shares = shares.isEmpty() || ledger_form::number_value(shares, true).value_or(1.0) == 0;
    ledger_form::fill_stored(shares_edit, record, "trade_shares", zero_shares ? QString() : shares);
    ledger_form::fill_stored(nav_edit, record, "trade_net_value", record.trade_net_value);
    ledger_form::fill_stored(fee_edit, record, "fee", record.fee);
    remark_edit->setPlainText(record.remark);
    update_ok_state();
    return dates_ok;
}

std::unique_ptr<TransactionDialog> TransactionDialog::for_record(const services::LedgerTrade &record,
                                                                 services::OptionalLedgerId ledger_id,
                                                                 QWidget *parent, QString *error)
{
    auto dialog = std::make_unique<TransactionDialog>(QStringLiteral("edit"), record.id, parent);
    dialog->setWindowTitle(QStringLiteral("修改交易记录"));
    dialog->ledger_id = ledger_id;
    dialog->fill_from_record(record, error);
    return dialog;
}
