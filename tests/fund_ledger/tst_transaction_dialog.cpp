// The purchase dialog against the stand-in service.

#include "client_idle.h"
#include "ledger_test_env.h"
#include "opened_dialog.h"

#include "common/clock.h"
#include "common/service_client.h"
#include "components/view_notice.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "fund_ledger/dialogs/transaction_dialog.h"
#include "options/option_config.h"
#include "services/ledger_changes.h"
#include "services/ledger_trade_reader.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTextEdit>

using json = nlohmann::ordered_json;

namespace {
QByteArray history(const QList<std::pair<QString, QString>> &rows)
{
    // Starts as an explicit array, so that an empty list of rows still goes out as [] and not as
    // null.
    json data = json::array();
    // The value is parsed as JSON, so "1.2345" goes out as a number and not as text. It must
    // therefore be valid JSON: ".5" would throw here, although the dialog's own field takes it.
    // Rows keep their order and dates may repeat, which the look-up test relies on.
    for (const auto &[date, value] : rows)
        data.push_back(
            json{{"净值日期", date.toStdString()}, {"单位净值", json::parse(value.toStdString())}});
    return QByteArray::fromStdString(json{{"code", 200}, {"message", "success"}, {"data", data}}.dump());
}
} // namespace

// QObject has to stay the first base, because moc requires it where a class has several. The
// private slots are the test functions; a slot ending in _data supplies the rows for the slot of
// the same name without the ending. The other base supplies the shared pieces used throughout,
// such as env, dialog and ok().
class TestTransactionDialog : public QObject, public LedgerDialogTest<TransactionDialog>
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each test function and again before each data row, so a row does not inherit the
    // form or the requests of the row before it.
    void init();
    void cleanup() { finish(); }
    void add_mode_starts_empty();
    void code_lookup_and_duplicate_warning();
    void trade_date_fetches_net_value();
    void money_market_fund_needs_no_lookup();
    void stale_net_value_reply_is_dropped();
    void units_from_amount_fee_and_net_value();
    void saves_once_and_accepts();
    void refused_before_sending_data();
    void refused_before_sending();
    void sent_as_typed_data();
    void sent_as_typed();
    void derived_figures_refused_data();
    void derived_figures_refused();
    void failure_keeps_dialog_open_data();
    void failure_keeps_dialog_open();
    void edit_mode_fills_without_lookup();
    void closed_while_saving_data();
    void closed_while_saving();
    void cut_after_storing_data();
    void cut_after_storing();
    void stored_after_the_limit_shows();

private:
    // The fund and the amount, then the net value the user types (none when empty), once the form
    // has read the fund's own.
    void fill(const QString &code, const QString &amount, const QString &nav = QStringLiteral("1"));
    // The path new purchases are posted to. It is built from the ledger of the current
    // environment, so it has to be asked for after init(). An existing record is changed under a
    // different path, /fund_ledger/transactions/ followed by its id.
    QString transactions_path() const
    {
        return QStringLiteral("/fund_ledger/%1/transactions").arg(env->ledger_id);
    }
};

void TestTransactionDialog::initTestCase()
{
    // The dialog takes today's date as its starting date, so the day is pinned. 26 May 2026 is a
    // Tuesday; the Friday before it, 22 May, is the date used to see the confirmation date pass
    // over a weekend.
    Clock::set_fixed(QDate(2026, 5, 26));
}

void TestTransactionDialog::init()
{
    QVERIFY(start());
    // The names are found in this archive, not through the service. The fund type matters as well:
    // the third fund is a money market fund, which needs no net value look-up, while the first two
    // are read from the service. Code 999999 is left out on purpose by the test that needs an
    // unknown fund.
    QVERIFY(OptionConfig::insert_fund_archive("000001", "QLA", "青岚成长混合A", "混合型-偏股", "QINGLAN"));
    QVERIFY(OptionConfig::insert_fund_archive("000002", "QLB", "青岚稳健债券", "债券型-长债", "QINGLAN"));
    QVERIFY(OptionConfig::insert_fund_archive("000003", "QLH", "青岚货币A", "货币型-普通货币", "QINGLAN"));
    open();
}

void TestTransactionDialog::fill(const QString &code, const QString &amount, const QString &nav)
{
    // setText() does not emit editingFinished, which a line edit sends on Return or on losing the
    // focus. The signal is emitted by hand, since the look-up of name and net value hangs on it.
    dialog->code_edit->setText(code);
    emit dialog->code_edit->editingFinished();
    // OK waits while the net value of the new fund is read.
    QTRY_VERIFY(ok()->isEnabled());
    dialog->amount_edit->setText(amount);
    // The net value is typed after the wait, because the form empties the field and fills it from
    // the reply when the fund changes; typed earlier, it could be lost. With an empty argument the
    // field keeps whatever the look-up gave.
    if (!nav.isEmpty())
        dialog->nav_edit->setText(nav);
}

void TestTransactionDialog::add_mode_starts_empty()
{
    QCOMPARE(dialog->windowTitle(), QStringLiteral("添加基金"));
    QCOMPARE(dialog->size(), QSize(500, 420));
    QCOMPARE(dialog->type_combo->currentText(), QStringLiteral("申购"));
    // Both dates start on the fixed day. The confirmation date is not moved on at this point; that
    // happens when the trade date is changed.
    QCOMPARE(dialog->buy_date_edit->date(), QDate(2026, 5, 26));
    QCOMPARE(dialog->confirm_date_edit->date(), QDate(2026, 5, 26));
    QCOMPARE(dialog->fee_edit->text(), QStringLiteral("0"));
    QVERIFY(dialog->code_edit->text().isEmpty() && dialog->nav_edit->text().isEmpty());
    QVERIFY(!dialog->label_exists->isVisible());
    QVERIFY(!dialog->name_edit->isEnabled());
}

// A found code fills the name; an unknown code clears it; the duplicate warning follows the code.
void TestTransactionDialog::code_lookup_and_duplicate_warning()
{
    // The list of held funds is set directly, so the warning can be tested without a holding in
    // the service.
    dialog->held_codes = QStringList{QStringLiteral("000001")};
    fill("000001", "100");
    QCOMPARE(dialog->name_edit->text(), QStringLiteral("青岚成长混合A"));
    QVERIFY(dialog->label_exists->isVisible());
    QCOMPARE(dialog->label_exists->text(),
             QStringLiteral("基金代码已在持仓列表，请关闭本对话框使用加仓功能。"));

    fill("000002", "100");
    QVERIFY(!dialog->label_exists->isVisible());
    // The code has six digits and so passes the format check, but the archive does not know it.
    // The name of the previous fund must go, otherwise the purchase would be sent with 000002's
    // name beside 999999.
    fill("999999", "100");
    QVERIFY(dialog->name_edit->text().isEmpty());
    QTest::mouseClick(ok(), Qt::LeftButton);
    QCOMPARE(env->boxes.texts(), QStringList{"基金名称不能为空"});
    QVERIFY(env->service->requests_to(transactions_path()).isEmpty());
}

void TestTransactionDialog::trade_date_fetches_net_value()
{
    // 22 May is listed twice with different values. The first matching row counts, so 1.2345 is
    // expected further down and not 9.
    env->service->set_reply(HISTORY, 200,
                            history({{"2026-05-21", "1.1"}, {"2026-05-22", "1.2345"}, {"2026-05-22", "9"}}));
    fill("000001", "1000", QString());
    // No row of today's date: the field stays empty and says so.
    QCOMPARE(dialog->nav_note->text(), QStringLiteral("2026-05-26 没有净值, 请输入当日净值"));
    dialog->buy_date_edit->setDate(QDate(2026, 5, 22));
    // 22 May is a Friday, so the confirmation date becomes Monday the 25th and not Saturday the
    // 23rd. It moves at once with the trade date, whereas the net value has to be waited for.
    QCOMPARE(dialog->confirm_date_edit->date(), QDate(2026, 5, 25));
    QTRY_COMPARE(dialog->nav_edit->text(), QStringLiteral("1.2345"));
    const ServiceRequest request = env->service->last_request(HISTORY);
    QCOMPARE(request.query_value("fund_code"), QStringLiteral("000001"));
    QCOMPARE(request.query_value("indicator"), QStringLiteral("单位净值走势"));

    // A matching row with a zero value is no net value: the earlier date's value does not stay.
    env->service->set_reply(HISTORY, 200, history({{"2026-05-20", "0"}}));
    dialog->buy_date_edit->setDate(QDate(2026, 5, 20));
    // Checked without waiting: the old 1.2345 has to be gone as soon as the date changes, not when
    // the reply arrives. Otherwise it could be saved with the wrong day.
    QVERIFY(dialog->nav_edit->text().isEmpty());
    QTRY_COMPARE(dialog->nav_note->text(), QStringLiteral("2026-05-20 没有净值, 请输入当日净值"));
    // A day without a net value does not lock the form, since the user is asked to type the value.
    QVERIFY(ok()->isEnabled());

    // A refusal and an unreadable reply are failed look-ups, said beside the field (no box), never a
    // day without a net value. Neither leaves a value behind.
    const auto failure_beside = [this] {
        // The notice may not be there yet while the reply is awaited, so the helper gives an empty
        // text for a missing notice and for one in another state. That lets QTRY_COMPARE go on
        // polling.
        const ViewNotice *notice = ViewNotice::shown_on(dialog->nav_note);
        return notice && notice->state() == ViewNotice::State::Failed ? notice->text() : QString();
    };
    env->service->set_reply(HISTORY, 200, R"({"code":500,"message":"x"})");
    dialog->buy_date_edit->setDate(QDate(2026, 5, 19));
    QTRY_COMPARE(failure_beside(), QStringLiteral("API请求失败: x (点击此处重新载入)"));
    // The text for a day without a net value must not stand next to the failure, as the two mean
    // different things.
    QVERIFY(dialog->nav_note->text().isEmpty());
    env->service->set_reply(HISTORY, 200, "not json");
    dialog->buy_date_edit->setDate(QDate(2026, 5, 18));
    QTRY_COMPARE(failure_beside(),
                 QStringLiteral("解析API响应失败: 返回内容不是有效的 JSON (点击此处重新载入)"));
    QVERIFY(dialog->nav_edit->text().isEmpty());
    // One read for the fund on 26 May, then one for each new date: 22, 20, 19 and 18 May. A failed
    // look-up is not repeated on its own, which would raise the count above 5.
    QCOMPARE(env->service->request_count(HISTORY), 5);
    QTRY_VERIFY(client_idle());
    QCOMPARE(env->boxes.count(), 0);
}

void TestTransactionDialog::money_market_fund_needs_no_lookup()
{
    fill("000003", "1000");
    dialog->buy_date_edit->setDate(QDate(2026, 5, 22));
    // For an ordinary fund this date change would empty the field and read it again. Here the 1
    // stays, and the confirmation date stays on 26 May where 000001 moves to the 25th.
    QCOMPARE(dialog->nav_edit->text(), QStringLiteral("1"));
    QCOMPARE(dialog->confirm_date_edit->date(), QDate(2026, 5, 26));
    QVERIFY(env->service->requests_to(HISTORY).isEmpty());
}

// A reply for a code or date the form no longer shows is dropped: a new code reads its own.
void TestTransactionDialog::stale_net_value_reply_is_dropped()
{
    // The delay of 300 ms keeps each reply outstanding long enough for the form to be changed in
    // the meantime.
    env->delay(HISTORY, 300, history({{"2026-05-22", "1.5"}}));
    fill("000001", "1000", QString());
    dialog->buy_date_edit->setDate(QDate(2026, 5, 22));
    // The first request came from fill() with today's date, the second from the change to 22 May.
    // Waiting until the second has reached the service makes sure that a reply for 000001 is
    // really on its way when the code changes.
    QVERIFY(env->service.wait_for_requests(2, 5000, HISTORY));
    dialog->code_edit->setText("000002");
    emit dialog->code_edit->editingFinished();
    // The form is already waiting for 000002, so the field is empty and OK is locked; a reply for
    // 000001 must not end that state.
    QVERIFY(dialog->nav_edit->text().isEmpty() && !ok()->isEnabled());
    QTRY_COMPARE(dialog->nav_edit->text(), QStringLiteral("1.5"));
    QCOMPARE(env->service->last_request(HISTORY).query_value("fund_code"), QStringLiteral("000002"));
    QCOMPARE(env->service->request_count(HISTORY), 3);

    // Two dates in a row: only the second one's value lands.
    env->delay(HISTORY, 300, history({{"2026-05-21", "1.1"}, {"2026-05-22", "1.5"}}));
    // The form stands on 22 May, and a date edit reports a date only when it changes. Going to the
    // 21st first makes both calls count, so two reads overlap.
    dialog->buy_date_edit->setDate(QDate(2026, 5, 21));
    dialog->buy_date_edit->setDate(QDate(2026, 5, 22));
    QTRY_COMPARE(dialog->nav_edit->text(), QStringLiteral("1.5"));
    QTRY_VERIFY(client_idle()); // the first date's slow answer has come and is handled
    // Compared a second time because the first match may come before the reply for 21 May is
    // handled. If that reply were taken, the field would now show 1.1.
    QCOMPARE(dialog->nav_edit->text(), QStringLiteral("1.5"));
    QCOMPARE(env->boxes.count(), 0);
}

// The units follow amount, fee and net value as they are typed; without a net value there are none.
void TestTransactionDialog::units_from_amount_fee_and_net_value()
{
    dialog->amount_edit->setText("1000");
    dialog->fee_edit->setText("1.5");
    QVERIFY(dialog->shares_edit->text().isEmpty()); // no net value, no units
    dialog->nav_edit->setText("1.2345");
    // Units are (amount - fee) / net value with two decimals: (1000 - 1.5) / 1.2345 = 808.8295,
    // shown as 808.83. With 2000 it is 1998.5 / 1.2345 = 1618.874, shown as 1618.87.
    QCOMPARE(dialog->shares_edit->text(), QStringLiteral("808.83"));
    dialog->amount_edit->setText("2000");
    QCOMPARE(dialog->shares_edit->text(), QStringLiteral("1618.87"));
    dialog->nav_edit->clear();
    QVERIFY(dialog->shares_edit->text().isEmpty());
    dialog->amount_edit->setText("1");
    dialog->fee_edit->setText("7.1725");
    dialog->nav_edit->setText("1.2345");
    // A fee above the amount gives units below zero: (1 - 7.1725) / 1.2345 is exactly -5. The
    // field shows the figure as it comes out; the refusal follows when OK is pressed.
    QCOMPARE(dialog->shares_edit->text(), QStringLiteral("-5.00"));
}

// Two presses before the reply send one request; the body is every value as text, in order.
void TestTransactionDialog::saves_once_and_accepts()
{
    // The held-back reply leaves time for a second press. The purchase is still handled by the
    // service, which is why a holding can be counted at the end.
    env->delay(transactions_path(), 300);
    fill("000001", "1000", ".5");
    dialog->remark_edit->setPlainText("  <b>备注</b> ");
    QTest::mouseClick(ok(), Qt::LeftButton);
    // The lock is what prevents a second purchase: a disabled button takes no click, so the next
    // press does nothing.
    QVERIFY(!ok()->isEnabled());
    QTest::mouseClick(ok(), Qt::LeftButton);
    QTRY_COMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(env->service->requests_to(transactions_path()).size(), 1);
    const ServiceRequest request = env->service->last_request(transactions_path());
    QCOMPARE(request.header("Authorization"), "Bearer " + env->user.token.toUtf8());
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    const json body = env->last_body(transactions_path());
    // The alias at the top is ordered_json, which keeps the keys in the order received, so
    // comparing the dumped text also fixes their order. The net value stays ".5" as typed, the
    // units are 1000 / .5 = 2000.00, and the remark loses its outer spaces but keeps its tags as
    // plain text.
    QCOMPARE(QString::fromStdString(body.dump()),
             QStringLiteral(
                 R"({"ledger_id":"%1","fund_code":"000001","fund_abbr":"青岚成长混合A","trade_type":"申购",)"
                 R"("trade_date":"2026-05-26","confirm_date":"2026-05-26","trade_amount":"1000",)"
                 R"("trade_shares":"2000.00","trade_net_value":".5","fee":"0","remark":"<b>备注</b>"})")
                 .arg(env->ledger_id));
    int holdings = 0;
    env->service->with_state(
        [&](ServiceState &state) { holdings = state.holdings_of(env->user.id, env->ledger_id).size(); });
    QCOMPARE(holdings, 1);
    QCOMPARE(env->boxes.count(), 0);
}

void TestTransactionDialog::refused_before_sending_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("shares");
    QTest::addColumn<QString>("nav");
    QTest::addColumn<QString>("fee");
    QTest::addColumn<bool>("no_ledger");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no ledger") << "000001"
                               << "1"
                               << ""
                               << ""
                               << "0" << true << "账本ID不能为空";
    // With no code there is no name either, yet the warning is about the code: the code is checked
    // before the name.
    QTest::newRow("no code") << ""
                             << "1"
                             << ""
                             << ""
                             << "0" << false << "基金代码不能为空";
    QTest::newRow("short code") << "00001"
                                << "1"
                                << ""
                                << ""
                                << "0" << false << "基金代码必须是6位数字";
    QTest::newRow("no amount") << "000001"
                               << ""
                               << ""
                               << ""
                               << "0" << false << "交易金额不能为空";
    QTest::newRow("amount point") << "000001"
                                  << "."
                                  << ""
                                  << ""
                                  << "0" << false << "交易金额必须是数字";
    QTest::newRow("shares point") << "000001"
                                  << "1"
                                  << "."
                                  << ""
                                  << "0" << false << "交易份额必须是数字";
    QTest::newRow("net value point") << "000001"
                                     << "1"
                                     << ""
                                     << "."
                                     << "0" << false << "当日净值必须是数字";
    // Net value and units are empty in this row and the warning is still about the fee, so leaving
    // those two empty is not what gets refused here. A lone point is, in any of the four number
    // fields.
    QTest::newRow("fee point") << "000001"
                               << "1"
                               << ""
                               << ""
                               << "." << false << "交易费用必须是数字";
}

void TestTransactionDialog::refused_before_sending()
{
    QFETCH(QString, code);
    QFETCH(QString, amount);
    QFETCH(QString, shares);
    QFETCH(QString, nav);
    QFETCH(QString, fee);
    QFETCH(bool, no_ledger);
    QFETCH(QString, warning);
    if (no_ledger)
        dialog->ledger_id.reset();
    fill(code, amount, QString());
    // A code of five digits finds no fund and leaves the name empty. A name is put in by hand so
    // that a missing name cannot be the reason for the refusal.
    if (code.size() == 5)
        dialog->name_edit->setText("x");
    dialog->nav_edit->setText(nav);
    dialog->fee_edit->setText(fee);
    // The units go in last, because a change of net value or fee works them out again and would
    // replace the point under test.
    dialog->shares_edit->setText(shares);
    QTest::mouseClick(ok(), Qt::LeftButton);
    QCOMPARE(env->boxes.texts(), QStringList{warning});
    QCOMPARE(env->boxes.titles(), QStringList{"警告:"});
    QVERIFY(env->service->requests_to(transactions_path()).isEmpty());
    QVERIFY(dialog->isVisible() && ok()->isEnabled());
}

// What passes the checks goes out exactly as typed: a trailing point, units typed over the ones
// worked out. A stored purchase (edit mode) whose figures the user leaves alone goes out as stored.
void TestTransactionDialog::sent_as_typed_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("shares");
    QTest::addColumn<QString>("nav");
    QTest::addColumn<QString>("fee");
    QTest::newRow("trailing points") << false << "000001"
                                     << "12."
                                     << "5."
                                     << "1."
                                     << "0.";
    // The form works out 1000 / 1 = 1000.00 units here; the typed 999.5 has to win. In the rows
    // with trailing points it is 5. against a worked-out 12.00.
    QTest::newRow("units typed over") << false << "000001"
                                      << "1000"
                                      << "999.5"
                                      << "1"
                                      << "0";
    QTest::newRow("edit: as stored") << true << "000001"
                                     << "12."
                                     << "5."
                                     << "1."
                                     << "0.";
}

void TestTransactionDialog::sent_as_typed()
{
    QFETCH(bool, edit);
    QFETCH(QString, code);
    QFETCH(QString, amount);
    QFETCH(QString, shares);
    QFETCH(QString, nav);
    QFETCH(QString, fee);
    std::unique_ptr<TransactionDialog> stored;
    TransactionDialog *form = dialog.get();
    QString target = transactions_path();
    // A bare code 200 with null data is enough for the dialog to count the purchase as stored. The
    // fixed reply also means that record 77 does not have to exist in the service.
    env->service->set_reply(target, 200, R"({"code":200,"data":null})");
    if (edit) {
        const json record{{"id", 77},
                          {"fund_code", code.toStdString()},
                          {"fund_abbr", "青岚"},
                          {"trade_type", "申购"},
                          {"trade_date", "2026-05-26"},
                          {"trade_amount", amount.toStdString()},
                          {"trade_shares", shares.toStdString()},
                          {"trade_net_value", nav.toStdString()},
                          {"fee", fee.toStdString()}};
        // The edit form is owned here, apart from the one opened by init(), and form points to
        // whichever of the two the row uses.
        stored = TransactionDialog::for_record(services::read_ledger_trade(record), env->ledger_id, nullptr,
                                               nullptr);
        stored->show();
        form = stored.get();
        target = QStringLiteral("/fund_ledger/transactions/77");
        env->service->set_reply(target, 200, R"({"code":200,"data":null})");
        // The remark is the one field touched. Amount, fee and net value would give 12 / 1 = 12.00
        // units, but the stored 5. must go out, so filling or saving the form may not work the
        // units out again.
        form->remark_edit->setPlainText(QStringLiteral("只改备注"));
    } else {
        fill(code, amount, nav);
        form->fee_edit->setText(fee);
        form->shares_edit->setText(shares); // typed over the units worked out
    }
    QTest::mouseClick(form->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_VERIFY2(form->result() == int(QDialog::Accepted), qPrintable(env->boxes.texts().join(u'|')));
    QCOMPARE(env->boxes.count(), 0);
    const json body = env->last_body(target);
    QVERIFY(body["fund_code"] == code.toStdString());
    QVERIFY(body["trade_amount"] == amount.toStdString());
    QVERIFY(body["trade_shares"] == shares.toStdString());
    QVERIFY(body["trade_net_value"] == nav.toStdString());
    QVERIFY(body["fee"] == fee.toStdString());
    QCOMPARE(env->service->requests_to(target).size(), 1);
}

// A net value or units that cannot be (0, or units below 0 from a fee above the amount) are refused
// beside their field, without a box, and nothing is sent.
void TestTransactionDialog::derived_figures_refused_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("nav");
    QTest::addColumn<QString>("fee");
    QTest::addColumn<bool>("on_nav"); // else beside the units
    QTest::addColumn<QString>("note");
    QTest::newRow("net value 0") << "1000"
                                 << "0"
                                 << "0" << true << "当日净值必须大于0";
    QTest::newRow("amount 0") << "0"
                              << "1"
                              << "0" << false << "交易份额必须大于0";
    // (1 - 6) / 1 gives -5.00 units. The net value itself is valid, so the note belongs beside the
    // units, as it does for 0 / 1 = 0 in the row above.
    QTest::newRow("fee above the amount") << "1"
                                          << "1"
                                          << "6" << false << "交易份额必须大于0";
}

void TestTransactionDialog::derived_figures_refused()
{
    QFETCH(QString, amount);
    QFETCH(QString, nav);
    QFETCH(QString, fee);
    QFETCH(bool, on_nav);
    QFETCH(QString, note);
    fill("000001", amount, nav);
    dialog->fee_edit->setText(fee);
    QTest::mouseClick(ok(), Qt::LeftButton);
    QCOMPARE((on_nav ? dialog->nav_note : dialog->shares_note)->text(), note);
    // A request or a box could still follow the press, so the counts are taken once the client has
    // nothing left to do.
    QTRY_VERIFY(client_idle());
    QCOMPARE(env->boxes.count(), 0);
    QCOMPARE(env->service->request_count(transactions_path()), 0);
    QVERIFY(dialog->isVisible() && ok()->isEnabled());
}

void TestTransactionDialog::failure_keeps_dialog_open_data()
{
    add_failure_columns();
    // The HTTP status is judged before the body and has its own wording; the rows with status 200
    // are judged by the code in the body.
    QTest::newRow("http 500") << 500 << QByteArray(R"({"code":500})") << false
                              << "添加交易记录失败. 服务器内部错误（HTTP 500）";
    QTest::newRow("code 500") << 200 << QByteArray(R"({"code":500})") << false
                              << "交易记录添加失败: 未知错误";
    // The text "200" is not the number 200. It must not pass as success, and the server's message
    // is not shown in its place.
    QTest::newRow("code as text") << 200 << QByteArray(R"({"code":"200","message":"m"})") << false
                                  << "交易记录添加失败: 返回的 code 类型不正确";
    QTest::newRow("list") << 200 << QByteArray("[1]") << false << "交易记录添加失败: 未知错误";
    // No answer before the time-out is no failure (tst_ledger_changes).
}

void TestTransactionDialog::failure_keeps_dialog_open()
{
    QFETCH(QString, text);
    env->service->set_fault(transactions_path(), failure_of_row());
    fill("000001", "1000");
    QTest::mouseClick(ok(), Qt::LeftButton);
    QTRY_COMPARE(env->boxes.count(), 1);
    QCOMPARE(env->boxes.texts().first(), text);
    QCOMPARE(env->boxes.titles(), QStringList{"错误:"});
    QVERIFY(dialog->isVisible() && ok()->isEnabled());
    // Rejected is also the result a dialog has before it finishes, so this says that it was not
    // accepted; that it is still open is checked by its visibility.
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QCOMPARE(dialog->amount_edit->text(), QStringLiteral("1000"));
    QCOMPARE(env->service->requests_to(transactions_path()).size(), 1);
    // Starts at -1, so that a state that was never read cannot pass for a ledger without records.
    int records = -1;
    env->service->with_state(
        [&](ServiceState &state) { records = state.transactions_of(env->user.id, env->ledger_id).size(); });
    QCOMPARE(records, 0);
}

void TestTransactionDialog::edit_mode_fills_without_lookup()
{
    // Adding a holding also stores a transaction. Its id is used below, so that the saved change
    // reaches a record the service knows.
    const int holding = env->add_holding("000001", "青岚成长混合A", 100);
    Q_UNUSED(holding);
    int tx = 0;
    env->service->with_state(
        [&](ServiceState &state) { tx = state.transactions_of(env->user.id, env->ledger_id).first()->id; });
    // The figures come partly as numbers and partly as text, and the form has to take both. The
    // number 1000.0 is shown as "1000.0", the text "1.1" as it stands, and 0 units as an empty
    // field.
    const json record{{"id", tx},
                      {"fund_code", "000001"},
                      {"fund_abbr", "青岚成长混合A"},
                      {"trade_type", "认购"},
                      {"trade_date", "2026-05-20"},
                      {"confirm_date", "2026-05-22"},
                      {"trade_amount", 1000.0},
                      {"trade_shares", 0},
                      {"trade_net_value", "1.1"},
                      {"fee", 2.5},
                      {"remark", "<i>r</i>"}};
    QString error;
    std::unique_ptr<TransactionDialog> dialog_ptr =
        TransactionDialog::for_record(services::read_ledger_trade(record), env->ledger_id, nullptr, &error);
    TransactionDialog &edit = *dialog_ptr;
    QVERIFY(error.isEmpty());
    QCOMPARE(edit.windowTitle(), QStringLiteral("修改交易记录"));
    QCOMPARE(edit.type_combo->currentIndex(), 1);
    QCOMPARE(edit.buy_date_edit->date(), QDate(2026, 5, 20));
    QCOMPARE(edit.confirm_date_edit->date(), QDate(2026, 5, 22));
    QCOMPARE(edit.amount_edit->text(), QStringLiteral("1000.0"));
    QVERIFY(edit.shares_edit->text().isEmpty());
    QCOMPARE(edit.nav_edit->text(), QStringLiteral("1.1"));
    QCOMPARE(edit.remark_edit->toPlainText(), QStringLiteral("<i>r</i>"));
    QTRY_VERIFY(client_idle());
    // 000001 is a fund whose net value is read in add mode. An edited record keeps its stored net
    // value, so filling the form must not start a read that could replace it.
    QVERIFY(env->service->requests_to(HISTORY).isEmpty());

    edit.amount_edit->setText("1200");
    QTest::mouseClick(edit.button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    const QString path = QStringLiteral("/fund_ledger/transactions/%1").arg(tx);
    QTRY_COMPARE(edit.result(), int(QDialog::Accepted));
    QCOMPARE(env->service->last_request(path).method, QByteArray("PUT"));
    QVERIFY(env->last_body(path)["trade_type"] == "认购");
    // The fee was stored as the number 2.5 and goes back as text, like the other figures in the
    // body.
    QVERIFY(env->last_body(path)["fee"] == "2.5");

    TransactionDialog bad(QStringLiteral("edit"), tx);
    // A date in another format makes the filling fail, and the message quotes the date as it was
    // stored. The record holds nothing else, so the date is the reason.
    QVERIFY(!bad.fill_from_record(services::read_ledger_trade(json{{"trade_date", "20.05.2026"}}), &error));
    QCOMPARE(error, QStringLiteral("解析日期失败: 日期应为 yyyy-MM-dd 格式：") + "20.05.2026");
}

// Closing the dialog opened by the holdings page's "添加基金" while the purchase is in flight: the
// dialog goes at once, the purchase is sent once and its reply still judged: the page reloads when
// it was stored or its outcome is unknown, and a failure is shown on the page.
void TestTransactionDialog::closed_while_saving_data()
{
    add_failure_columns();
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("reloads");
    QTest::addColumn<int>("rows");
    const QString unknown = services::unknown_change_text();
    // Status 0 with an empty body leaves the service to handle the purchase normally. It is
    // stored, so the page shows two rows: the fund added beforehand and the new one. The other
    // rows expect one.
    QTest::newRow("stored, cancel") << 0 << QByteArray() << false << ""
                                    << "取消" << true << 2;
    // A 204 without a body says neither that the purchase was stored nor that it was refused, so
    // it counts as unknown: the page reloads and the user is told.
    QTest::newRow("unknown, escape") << 204 << QByteArray() << false << unknown << "Esc" << true << 1;
    QTest::newRow("refused, close button")
        << 200 << QByteArray(R"({"code":500,"message":"忙"})") << false << "交易记录添加失败: 忙"
        << "关闭" << false << 1;
    QTest::newRow("http 500, escape")
        << 500 << QByteArray("{}") << false << "添加交易记录失败. 服务器内部错误（HTTP 500）"
        << "Esc" << false << 1;
    // No answer before the time-out: the outcome is not known, the page reloads and says so.
    QTest::newRow("no answer, cancel")
        << 0 << QByteArray() << true << services::timed_out_change_text() << "取消" << true << 1;
}

void TestTransactionDialog::closed_while_saving()
{
    QFETCH(QString, text);
    QFETCH(QString, how);
    QFETCH(bool, reloads);
    QFETCH(int, rows);
    // A holding in another fund gives the page one row to start with, so a reload that brings the
    // new purchase shows as a change from one to two.
    env->add_holding("000002", QStringLiteral("青岚稳健债券"), 10);
    std::unique_ptr<HoldingDetailWidget> page = holdings_page(*env, 1);
    QVERIFY(page);
    // The answer is held back for 300 ms, so the dialog is closed while the purchase is still in
    // flight.
    env->service->set_fault(transactions_path(), failure_of_row_after(300));

    QVERIFY(send_then_close<TransactionDialog>(
        page->btn_add,
        [](TransactionDialog *opened) {
            opened->code_edit->setText("000001");
            emit opened->code_edit->editingFinished();
            opened->amount_edit->setText("1000");
            opened->nav_edit->setText("1");
            opened->shares_edit->setText("1000");
            return opened->button_box->button(QDialogButtonBox::Ok);
        },
        how));
    const int loads = holdings_loads(*env);

    if (reloads)
        QTRY_COMPARE(holdings_loads(*env), loads + 1);
    // The first box comes from closing the dialog. A second one is expected where the outcome has
    // something to tell; a purchase stored normally shows up in the page and needs none.
    if (!text.isEmpty())
        QTRY_COMPARE(env->boxes.count(), 2);
    QTRY_COMPARE(page->holding_tree->topLevelItemCount(), rows);
    // The reload and an answer that comes are handled: a further box would be shown. An unanswered
    // change is still heard.
    QTRY_VERIFY(client_idle_but(transactions_path()));
    // Closing said that the change was sent; its outcome follows when it has one to tell.
    QCOMPARE(env->boxes.texts(), text.isEmpty()
                                     ? QStringList{LedgerChangeDialog::closed_in_flight_text()}
                                     : QStringList({LedgerChangeDialog::closed_in_flight_text(), text}));
    // The dialog no longer exists when the outcome arrives, so the box has to belong to the page.
    if (!text.isEmpty())
        QCOMPARE(env->boxes.shown().last().parent, page.get());
    // An exact count: a refused purchase must not reload the page, and a stored or unknown one
    // must reload it once, not twice.
    QCOMPARE(holdings_loads(*env), loads + (reloads ? 1 : 0));
    QCOMPARE(env->service->requests_to(transactions_path()).size(), 1);
}

// A purchase the service stores and whose connection is then cut (before the status line, or in
// the middle of its body) is of unknown outcome: the dialog closes (OK cannot send it again), the
// page reloads and shows the record, and one box says so; the service holds it once.
void TestTransactionDialog::cut_after_storing_data()
{
    QTest::addColumn<bool>("half_body");
    QTest::newRow("dropped before the status line") << false;
    QTest::newRow("half of its body") << true;
}

void TestTransactionDialog::cut_after_storing()
{
    QFETCH(bool, half_body);
    env->add_holding("000002", QStringLiteral("青岚稳健债券"), 10);
    std::unique_ptr<HoldingDetailWidget> page = holdings_page(*env, 1);
    QVERIFY(page);
    if (half_body)
        env->service->set_cut_after_half_body(transactions_path());
    else
        env->service->set_drop_after_route(transactions_path());
    const int loads = holdings_loads(*env);

    bool shown = false;
    bool locked = false;
    // A QPointer becomes null when its object is deleted, so it can show after the click that the
    // dialog is gone; a plain pointer could not.
    QPointer<TransactionDialog> opened;
    // Registered before the click, because the click opens the modal dialog and returns only after
    // it has closed. The callback runs in between, so the locals it captures by reference are
    // still alive.
    when_modal<TransactionDialog>(
        [&](TransactionDialog *dialog) {
            opened = dialog;
            dialog->code_edit->setText("000001");
            emit dialog->code_edit->editingFinished();
            dialog->amount_edit->setText("1000");
            dialog->nav_edit->setText("1");
            dialog->shares_edit->setText("1000");
            QAbstractButton *ok = dialog->button_box->button(QDialogButtonBox::Ok);
            QTest::mouseClick(ok, Qt::LeftButton);
            locked = !ok->isEnabled();
            end_later(dialog);
        },
        &shown);
    QTest::mouseClick(page->btn_add, Qt::LeftButton);
    QVERIFY(shown && locked);
    QVERIFY(!opened); // closed by the outcome, and deleted
    QTRY_COMPARE(env->boxes.count(), 1);
    QCOMPARE(env->boxes.texts(), QStringList{services::cut_change_text()});
    QCOMPARE(env->boxes.shown().first().parent, page.get());
    QTRY_COMPARE(page->holding_tree->topLevelItemCount(), 2);
    QVERIFY(holdings_loads(*env) > loads);
    QCOMPARE(env->service->requests_to(transactions_path()).size(), 1);
    int records = -1;
    env->service->with_state(
        [&](ServiceState &state) { records = state.transactions_of(env->user.id, env->ledger_id).size(); });
    // The holding added at the start brought one record and the purchase the second. A third would
    // mean that the purchase was stored twice.
    QCOMPARE(records, 2);
}

// A purchase the service stores only after the transfer's limit has cut it: the box says it may
// still appear, and a while after the cut the page loads again and shows the record without the
// user doing anything; the purchase went out once.
void TestTransactionDialog::stored_after_the_limit_shows()
{
    env->add_holding("000002", QStringLiteral("青岚稳健债券"), 10);
    std::unique_ptr<HoldingDetailWidget> page = holdings_page(*env, 1);
    QVERIFY(page);
    ServiceFault late;
    // The service stores after 900 ms, well past the transfer limit of 500 ms, and has to do so
    // although the client has hung up by then.
    late.delay_ms = 900;
    late.route_after_delay = true;
    late.route_when_gone = true;
    env->service->set_fault(transactions_path(), late);
    // Three times work together: after 200 ms the dialog gives up waiting and reports, at 500 ms
    // the transfer is cut, and 700 ms after that the page loads again. The last wait has to exceed
    // 400 ms, or the page would load before the record is stored at 900 ms.
    LedgerChangeDialog::set_request_timeout_ms(200);
    net::ServiceClient::set_default_timeout(500); // the transfer's limit
    services::set_recheck_after_cut_ms(700);
    // These two settings are static and would carry over into later tests. The guard puts them
    // back even when a failed check leaves the function early.
    const auto restore = qScopeGuard([] {
        net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS);
        services::set_recheck_after_cut_ms(-1);
    });

    bool shown = false;
    when_modal<TransactionDialog>(
        [&](TransactionDialog *dialog) {
            dialog->code_edit->setText("000001");
            emit dialog->code_edit->editingFinished();
            dialog->amount_edit->setText("1000");
            dialog->nav_edit->setText("1");
            dialog->shares_edit->setText("1000");
            QTest::mouseClick(dialog->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
            end_later(dialog);
        },
        &shown);
    QTest::mouseClick(page->btn_add, Qt::LeftButton);
    QVERIFY(shown);
    QTRY_COMPARE(env->boxes.texts(), QStringList{services::timed_out_change_text()});
    QVERIFY(env->boxes.texts().first().contains(QStringLiteral("稍后")));
    // The record is not stored yet, so the page still has its one row. This fixes the starting
    // point for the change to two rows, which has to come from the later load.
    QCOMPARE(page->holding_tree->topLevelItemCount(), 1);
    // Stored at 0.9 s, after the cut at 0.5 s; loaded again at 1.2 s.
    QTRY_COMPARE_WITH_TIMEOUT(page->holding_tree->topLevelItemCount(), 2, 5000);
    QCOMPARE(env->service->requests_to(transactions_path()).size(), 1);
    QCOMPARE(env->boxes.count(), 1);
}

// Supplies main() with the application object that the widgets need. The moc output is included
// below it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTransactionDialog)
#include "tst_transaction_dialog.moc"
