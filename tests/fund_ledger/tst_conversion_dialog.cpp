// The conversion dialog against the stand-in service.

#include "client_idle.h"
#include "ledger_test_env.h"
#include "opened_dialog.h"

#include "common/clock.h"
#include "common/service_client.h"
#include "fund_ledger/dialogs/conversion_dialog.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "options/option_config.h"
#include "services/ledger_trade_reader.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>

using json = nlohmann::ordered_json;

namespace {
const QString CODE = QStringLiteral("000001");
} // namespace

// Qt Test runs init before and cleanup after each test function, and repeats both for every row of
// a function that has a matching _data slot. Each row therefore starts with its own environment
// and a freshly opened dialog, reached through env and dialog. Most functions drive that dialog;
// the whole-holding and closing tests open theirs from the holdings page, and the editing test
// builds its own with for_record. QObject must stay the first base, because moc requires it.
class TestConversionDialog : public QObject, public LedgerDialogTest<ConversionDialog>
{
    Q_OBJECT

private slots:
    // Runs once before all tests. The dialog takes its opening dates from this clock, so form()
    // can expect 2026-05-26, a Tuesday, in both date fields.
    void initTestCase() { Clock::set_fixed(QDate(2026, 5, 26)); }
    void init();
    void cleanup() { finish(); }
    void form();
    void previews();
    void in_fund_name_from_archive();
    void saves_once_and_accepts();
    void refused_before_sending_data();
    void refused_before_sending();
    void failure_keeps_dialog_open_data();
    void failure_keeps_dialog_open();
    void date_change_looks_up_both_net_values();
    void edit_from_record();
    void whole_holding_converts_data();
    void whole_holding_converts();
    void closed_while_saving();

private:
    // The address a new conversion is posted to. Editing a stored one uses a different address
    // that ends in the record's id, as edit_from_record shows.
    QString path() const { return QStringLiteral("/fund_ledger/%1/conversion_v2").arg(env->ledger_id); }
    // A conversion that passes every check; the amounts and in shares follow the net values.
    void fill_valid()
    {
        // Slightly more than the 100.00 available, yet accepted by a dialog opened with a count of
        // hundredths: 100.004 still counts as 100.00 there, while 100.005 is refused. A dialog
        // opened from the holdings page compares exactly and refuses 100.004 too.
        dialog->convert_shares_edit->setText("100.004");
        dialog->to_fund_code_edit->setText("000002");
        // The name field is disabled for the user, but setText still works on it, so no archive
        // look-up is needed here.
        dialog->to_fund_name_edit->setText("青岚稳健债券");
        // With both net values at 1 and the opening fee of 0, the previews fill the out amount, in
        // amount and in shares by themselves.
        dialog->from_nav_edit->setText("1");
        dialog->to_nav_edit->setText("1");
    }
};

void TestConversionDialog::init()
{
    // A failed check in init makes Qt Test skip the test function, so no test runs against an
    // environment that did not start.
    QVERIFY(start());
    // The archive row that turns the code 000002 into a name. The code 999999 has no such row,
    // which in_fund_name_from_archive relies on.
    QVERIFY(OptionConfig::insert_fund_archive("000002", "QLB", "青岚稳健债券", "债券型-长债", "QINGLAN"));
    // The markup in the name is deliberate: wherever the name is shown or sent, the tests expect
    // the tags back literally, neither rendered nor escaped.
    env->add_holding(CODE, QStringLiteral("青岚<b>成长</b>"), 100);
    // The available shares are passed as a whole number of hundredths, so 10000 is the 100.00
    // shown by the dialog.
    open(CODE, QStringLiteral("青岚<b>成长</b>"), 10000);
}

void TestConversionDialog::form()
{
    QCOMPARE(dialog->windowTitle(), QStringLiteral("转换 - 青岚<b>成长</b>"));
    QCOMPARE(dialog->width(), 540);
    // With automatic format detection, a QLabel would render the tags in the fund name as bold
    // text instead of showing them.
    QCOMPARE(dialog->from_fund_info_label->textFormat(), Qt::PlainText);
    QCOMPARE(dialog->from_fund_info_label->text(), QStringLiteral("000001 - 青岚<b>成长</b>"));
    QCOMPARE(dialog->available_shares_label->text(), QStringLiteral("100.00"));
    QCOMPARE(dialog->fee_edit->text(), QStringLiteral("0"));
    QCOMPARE(dialog->convert_percent_combo->currentText(), QStringLiteral("100%"));
    // The percentage is fixed at 100% and the in fund's name is not typed by the user; it comes
    // from the archive by way of the code.
    QVERIFY(!dialog->convert_percent_combo->isEnabled() && !dialog->to_fund_name_edit->isEnabled());
    QCOMPARE(dialog->convert_date_edit->date(), QDate(2026, 5, 26));
    QCOMPARE(dialog->confirm_date_edit->date(), QDate(2026, 5, 26));
    // Opening alone must not contact the service; net values are looked up only after a date or an
    // in fund is chosen.
    QVERIFY(env->service->requests().isEmpty());
    // A count that is not a round number shows where the decimal point goes: 123457 hundredths
    // read as 1234.57.
    ConversionDialog odd(CODE, "x", 123457);
    QCOMPARE(odd.available_shares_label->text(), QStringLiteral("1234.57"));
}

// The chain of two-decimal previews (ties to even on the double's exact value), following each
// figure as it is typed; a figure whose sources do not read is emptied, never kept from others.
void TestConversionDialog::previews()
{
    // 100 shares at 1.2345 give 123.45. The fee is still 0, so the in amount equals the out
    // amount.
    dialog->convert_shares_edit->setText("100");
    dialog->from_nav_edit->setText("1.2345");
    QCOMPARE(dialog->from_amount_edit->text(), QStringLiteral("123.45"));
    QCOMPARE(dialog->to_amount_edit->text(), QStringLiteral("123.45"));
    QVERIFY(dialog->to_share_edit->text().isEmpty()); // no in net value yet
    // The fee is taken from the in amount only: 123.45 - 5 = 118.45, while the out amount stays at
    // 123.45.
    dialog->fee_edit->setText("5");
    dialog->to_nav_edit->setText("2");
    QCOMPARE(dialog->from_amount_edit->text(), QStringLiteral("123.45"));
    QCOMPARE(dialog->to_amount_edit->text(), QStringLiteral("118.45"));
    // 118.45 / 2 is 59.225, which looks like a tie that would go to the even 59.22. The nearest
    // double lies just above it, so the result is 59.23.
    QCOMPARE(dialog->to_share_edit->text(), QStringLiteral("59.23"));

    // A typed amount replaces the computed one and feeds the figures after it: 10 - 12.5 = -2.50,
    // and -2.50 / 2 = -1.25. A fee above the amount gives a negative preview; it is not cut off at
    // zero.
    dialog->from_amount_edit->setText("10");
    dialog->fee_edit->setText("12.5");
    QCOMPARE(dialog->to_amount_edit->text(), QStringLiteral("-2.50"));
    QCOMPARE(dialog->to_share_edit->text(), QStringLiteral("-1.25"));
    // A net value of 0 reads as a number but cannot divide the amount, so the in shares are
    // emptied just as for a missing value.
    dialog->to_nav_edit->setText("0");
    QVERIFY(dialog->to_share_edit->text().isEmpty());
    dialog->to_nav_edit->setText("2");
    // Typing over a figure in the middle of the chain recomputes only what follows it: 7 / 2 =
    // 3.50.
    dialog->to_amount_edit->setText("7");
    QCOMPARE(dialog->to_share_edit->text(), QStringLiteral("3.50"));

    // Unreadable text empties the whole rest of the chain: the in amount goes first, and the in
    // shares have nothing left to be computed from.
    dialog->from_amount_edit->setText("abc");
    QVERIFY(dialog->to_amount_edit->text().isEmpty());
    QVERIFY(dialog->to_share_edit->text().isEmpty());
}

void TestConversionDialog::in_fund_name_from_archive()
{
    dialog->to_fund_code_edit->setText("000002");
    // setText does not emit editingFinished, which a QLineEdit sends on Enter or on losing focus,
    // so the test emits it by hand to start the look-ups.
    emit dialog->to_fund_code_edit->editingFinished();
    QCOMPARE(dialog->to_fund_name_edit->text(), QStringLiteral("青岚稳健债券"));
    // Waiting for this request before changing the code keeps the count certain; otherwise the
    // next look-up could overtake it.
    QTRY_COMPARE(env->service->request_count(HISTORY), 1);
    dialog->to_fund_code_edit->setText("999999");
    emit dialog->to_fund_code_edit->editingFinished();
    QVERIFY(dialog->to_fund_name_edit->text().isEmpty()); // never the previous fund's name
    // Each new in fund's net value of the trade date is read (the out fund's stays as it was).
    QTRY_COMPARE(env->service->request_count(HISTORY), 2);
    QCOMPARE(env->service->last_request(HISTORY).query_value("fund_code"), QStringLiteral("999999"));
    emit dialog->to_fund_code_edit->editingFinished(); // the same fund again: nothing new to read
    // A count that should not grow proves nothing if read at once. Waiting until the client is
    // idle gives an unwanted request the time to show up.
    QTRY_VERIFY(client_idle());
    QCOMPARE(env->service->request_count(HISTORY), 2);
}

void TestConversionDialog::saves_once_and_accepts()
{
    // The delay keeps the request in flight long enough for the second click and the button checks
    // to happen before the answer.
    env->delay(path(), 300);
    fill_valid();
    dialog->convert_shares_edit->setText("99.5");
    dialog->from_nav_edit->setText("1.2");
    // This must come after the shares and the out net value, since a change to either recomputes
    // the amount (99.5 * 1.2 = 119.40) and would overwrite the typed 120.
    dialog->from_amount_edit->setText("120"); // typed over 119.40
    dialog->to_nav_edit->setText("2");
    dialog->remark_edit->setPlainText("  <b>r</b> ");
    QTest::mouseClick(dialog->btn_ok, Qt::LeftButton);
    // The second click meets a disabled OK button, so only one conversion is stored. Cancel stays
    // enabled while the request runs.
    QTest::mouseClick(dialog->btn_ok, Qt::LeftButton);
    QVERIFY(dialog->isVisible() && !dialog->btn_ok->isEnabled() && dialog->btn_cancel->isEnabled());
    QTRY_COMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(env->service->requests_to(path()).size(), 1);
    QCOMPARE(env->service->last_request(path()).method, QByteArray("POST"));
    // The dump is compared as text, so it also checks the order of the keys and that the numbers
    // are sent as numbers. The in shares follow the typed amount: (120 - 0) / 2 = 60. The remark
    // loses its outer spaces but keeps its tags.
    QCOMPARE(QString::fromStdString(env->last_body(path()).dump()),
             QStringLiteral(R"({"source_fund_code":"000001","source_fund_abbr":"青岚<b>成长</b>",)"
                            R"("convert_shares":99.5,"convert_amount":120.0,"source_net_value":1.2,)"
                            R"("trade_date":"2026-05-26","confirm_date":"2026-05-26",)"
                            R"("target_fund_code":"000002","target_fund_abbr":"青岚稳健债券",)"
                            R"("target_shares":60.0,"target_amount":120.0,"target_net_value":2.0,"fee":0.0,)"
                            R"("remark":"<b>r</b>"})"));
    QCOMPARE(env->boxes.count(), 0);
    // A click after the success does nothing.
    emit dialog->btn_ok->clicked();
    QCOMPARE(env->service->requests_to(path()).size(), 1);
}

// The rows show the order of the checks, as one message is expected even where several fields are
// wrong. Missing shares are reported before a missing code, and a missing code before a missing
// name.
void TestConversionDialog::refused_before_sending_data()
{
    QTest::addColumn<QString>("shares");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("no_ledger");
    QTest::addColumn<QString>("text");
    QTest::newRow("no shares") << ""
                               << ""
                               << ""
                               << "" << false << "转换份额不能为空";
    QTest::newRow("no code") << "1"
                             << ""
                             << ""
                             << "" << false << "转入基金代码不能为空";
    QTest::newRow("no name") << "1"
                             << "000002"
                             << ""
                             << "" << false << "转入基金名称不能为空";
    QTest::newRow("short code") << "1"
                                << "0002"
                                << "n"
                                << "" << false << "转入基金代码必须是6位数字";
    // A lone point is not empty, so it passes the first check and is refused only when it is read
    // as a number.
    QTest::newRow("point") << "."
                           << "000002"
                           << "n"
                           << "" << false << "转换份额必须是数字";
    // 0.004 is above zero but comes to nothing in hundredths, so it is refused like 0.
    QTest::newRow("zero") << "0.004"
                          << "000002"
                          << "n"
                          << "" << false << "转换份额必须大于0";
    // The smallest step past the limit at three decimals; 100.004, used by fill_valid, still
    // passes.
    QTest::newRow("above") << "100.005"
                           << "000002"
                           << "n"
                           << "" << false << "转换份额不能超过可用份额 100.00";
    QTest::newRow("amount letters") << "10"
                                    << "000002"
                                    << "n"
                                    << "abc" << false << "转出金额必须是数字";
    QTest::newRow("no ledger") << "10"
                               << "000002"
                               << "n"
                               << "" << true << "账本ID不能为空";
}

void TestConversionDialog::refused_before_sending()
{
    QFETCH(QString, shares);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, amount);
    QFETCH(bool, no_ledger);
    QFETCH(QString, text);
    // The dialog holds its ledger id as an optional value; emptying it stands for a dialog opened
    // without a ledger.
    if (no_ledger)
        dialog->ledger_id.reset();
    dialog->convert_shares_edit->setText(shares);
    dialog->to_fund_code_edit->setText(code);
    dialog->to_fund_name_edit->setText(name);
    // Set last because typing the shares recomputes this field and would wipe out the row's text.
    dialog->from_amount_edit->setText(amount);
    QTest::mouseClick(dialog->btn_ok, Qt::LeftButton);
    // Comparing the whole list proves that exactly one message appeared, so checking stops at the
    // first problem.
    QCOMPARE(env->boxes.texts(), QStringList{text});
    QVERIFY(env->service->requests().isEmpty());
    // After a refusal the dialog stays open with OK enabled, so the user can correct the field and
    // try again.
    QVERIFY(dialog->isVisible() && dialog->btn_ok->isEnabled());
}

void TestConversionDialog::failure_keeps_dialog_open_data()
{
    // The columns are shared with other dialogs' failure tests, and failure_of_row() turns the
    // current row into the fault to play. Only the expected text is read by name here.
    add_failure_columns();
    QTest::newRow("http 500") << 500 << QByteArray("{}") << false
                              << "基金转换请求失败: 服务器内部错误（HTTP 500）";
    // Valid JSON that is not an object has no code or message to read, so it gets its own text
    // instead of being taken for a success.
    QTest::newRow("array") << 200 << QByteArray("[1]") << false << "基金转换时发生未知错误:应答不是JSON对象";
    // The HTTP status is 200 here; the code inside the body decides whether the conversion was
    // refused, and the service's message is passed on to the user.
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":400,"message":"份额不足"})") << false
                             << "基金转换失败: 份额不足";
    QTest::newRow("no message") << 200 << QByteArray(R"({"code":500})") << false << "基金转换失败: 未知错误";
    // No answer before the time-out is no failure (tst_ledger_changes).
}

void TestConversionDialog::failure_keeps_dialog_open()
{
    QFETCH(QString, text);
    env->service->set_fault(path(), failure_of_row());
    fill_valid();
    QTest::mouseClick(dialog->btn_ok, Qt::LeftButton);
    QTRY_COMPARE(env->boxes.count(), 1);
    QCOMPARE(env->boxes.texts().first(), text);
    QVERIFY(dialog->isVisible() && dialog->btn_ok->isEnabled());
    // The input is kept exactly as typed, not rounded, and the single request shows that the
    // dialog does not resend by itself.
    QCOMPARE(dialog->convert_shares_edit->text(), QStringLiteral("100.004"));
    QCOMPARE(env->service->requests_to(path()).size(), 1);
}

// Both funds' net values of the trade date; a reply for a date or code no longer shown is dropped.
void TestConversionDialog::date_change_looks_up_both_net_values()
{
    // The two rows differ in date and in type, one net value being a number and the other a
    // string. The delay leaves time to change the date and code before any answer arrives.
    env->delay(
        HISTORY, 200,
        R"({"code":200,"data":[{"净值日期":"2026-05-22","单位净值":1.5},{"净值日期":"2026-05-21","单位净值":"1.4"}]})");
    QSignalSpy finished(net::ServiceClient::manager(), &QNetworkAccessManager::finished);
    // Without editingFinished this starts no look-up; the date changes below do, one for each
    // fund.
    dialog->to_fund_code_edit->setText("000002");
    dialog->convert_date_edit->setDate(QDate(2026, 5, 22));
    // 2026-05-22 is a Friday, so the confirm date moves past the weekend to Monday the 25th.
    QCOMPARE(dialog->confirm_date_edit->date(), QDate(2026, 5, 25));
    // The second date replaces the first while its two look-ups are still running, so those are
    // aborted and two new ones are sent.
    dialog->convert_date_edit->setDate(QDate(2026, 5, 21));
    dialog->to_fund_code_edit->setText("000003"); // the in fund's reply is now for another code
    // The manager's finished signal fires for aborted replies as well, so 2 + 2 = 4 tells that no
    // look-up is left on the network.
    QTRY_COMPARE(finished.count(), 4);            // two aborted, two answered
    // The answered histories are read off the window's thread.
    QTRY_COMPARE(dialog->from_nav_edit->text(), QStringLiteral("1.4"));
    // The in fund's answer may still be in the reader when the out fund's value appears. Without
    // this wait the empty field below could pass simply because it was checked too early.
    QTRY_VERIFY(dialog->findChildren<QObject *>(QStringLiteral("history_read")).isEmpty());
    QVERIFY(dialog->to_nav_edit->text().isEmpty());
    QCOMPARE(env->boxes.count(), 0);
}

void TestConversionDialog::edit_from_record()
{
    // The figures come as decimals, a whole number and a string on purpose: the fields must show
    // each one as recorded (50.0, 2, 59) rather than reformatted or recomputed.
    const json record{{"id", 77},
                      {"fund_code", CODE.toStdString()},
                      {"fund_abbr", "青岚成长"},
                      {"trade_type", "转出"},
                      {"trade_date", "2026-05-20"},
                      {"confirm_date", "2026-05-22"},
                      {"trade_shares", 50.0},
                      {"trade_amount", 60.0},
                      {"trade_net_value", 1.2},
                      {"target_fund_code", "000002"},
                      {"target_fund_abbr", "青岚稳健债券"},
                      {"target_shares", 29.5},
                      {"target_amount", "59"},
                      {"target_net_value", 2},
                      {"fee", 1.0},
                      {"remark", "<i>r</i>"}};
    QString error;
    std::unique_ptr<ConversionDialog> edit = ConversionDialog::for_record(
        services::read_ledger_trade(record), 5000, env->ledger_id, nullptr, &error);
    QVERIFY(error.isEmpty());
    QCOMPARE(edit->windowTitle(), QStringLiteral("修改转换记录 - 青岚成长"));
    // The limit is the 5000 hundredths passed in by the caller, which here equal the record's own
    // 50 shares.
    QCOMPARE(edit->available_shares_label->text(), QStringLiteral("50.00"));
    QCOMPARE(edit->convert_shares_edit->text(), QStringLiteral("50.0"));
    QCOMPARE(edit->convert_date_edit->date(), QDate(2026, 5, 20));
    QCOMPARE(edit->confirm_date_edit->date(), QDate(2026, 5, 22));
    QCOMPARE(edit->to_nav_edit->text(), QStringLiteral("2"));
    QCOMPARE(edit->to_amount_edit->text(), QStringLiteral("59"));
    QCOMPARE(edit->remark_edit->toPlainText(), QStringLiteral("<i>r</i>"));
    edit->show();
    const QString put = QStringLiteral("/fund_ledger/%1/conversion/77").arg(env->ledger_id);
    // A refusal first and a success second on the same dialog show that editing, too, can be
    // retried after a failure.
    env->service->set_reply(put, 200, R"({"code":400,"message":"不是转出记录"})");
    QTest::mouseClick(edit->btn_ok, Qt::LeftButton);
    QTRY_COMPARE(env->boxes.texts(), QStringList{"修改转换记录失败: 不是转出记录"});
    env->service->set_reply(put, 200, R"({"code":200,"message":"ok","data":null})");
    QTest::mouseClick(edit->btn_ok, Qt::LeftButton);
    QTRY_COMPARE(edit->result(), int(QDialog::Accepted));
    QCOMPARE(env->service->last_request(put).method, QByteArray("PUT"));
    // Filling in the dates and codes must not count as a change by the user, or a looked-up net
    // value could replace the recorded one.
    QVERIFY(env->service->requests_to(HISTORY).isEmpty()); // filling started no look-up

    // An unreadable date does not prevent editing: the error is reported, yet a dialog is still
    // returned with its other fields filled, such as the fee.
    std::unique_ptr<ConversionDialog> bad = ConversionDialog::for_record(
        services::read_ledger_trade(
            json{{"id", 1}, {"trade_type", "转出"}, {"trade_date", "2026/05/20"}, {"fee", "3"}}),
        0, 1, nullptr, &error);
    QCOMPARE(error, QStringLiteral("解析日期失败: 日期应为 yyyy-MM-dd 格式：") + "2026/05/20");
    QCOMPARE(bad->fee_edit->text(), QStringLiteral("3"));
    // The date field stays empty and OK waits for a chosen date.
    QVERIFY(bad->convert_date_edit->text().trimmed().isEmpty());
    QVERIFY(!bad->btn_ok->isEnabled());

    // Here no dialog is returned at all. The in side of a conversion is edited through its out
    // record, so callers must check for null as well as read the error.
    QVERIFY(!ConversionDialog::for_record(
        services::read_ledger_trade(json{{"id", 2}, {"trade_type", "转入"}}), 0, 1, nullptr, &error));
    QCOMPARE(error, QStringLiteral("暂不支持基金转入修改，请在转出记录处进行修改。"));

    // A target code sent as a number opens empty (never "4742") and must be typed before OK sends.
    json numbered = record;
    numbered["target_fund_code"] = 4742;
    std::unique_ptr<ConversionDialog> renumbered = ConversionDialog::for_record(
        services::read_ledger_trade(numbered), 5000, env->ledger_id, nullptr, &error);
    QCOMPARE(renumbered->to_fund_code_edit->text(), QString());
    renumbered->show();
    // The two earlier requests went to the same address, so the test compares with the count taken
    // now instead of with zero.
    const int sent = env->service->request_count(put);
    QTest::mouseClick(renumbered->btn_ok, Qt::LeftButton);
    QCOMPARE(env->boxes.texts().last(), QStringLiteral("转入基金代码必须是6位数字"));
    QCOMPARE(env->service->request_count(put), sent);
}

// Opened by the holdings page's "转换": the available shares are what is held, and the shares typed
// are compared with them exactly, so all of a holding may go whatever its decimals, never more.
void TestConversionDialog::whole_holding_converts_data()
{
    QTest::addColumn<QByteArray>("held"); // as the service sends it
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("available");
    QTest::addColumn<QString>("refusal"); // empty: sent
    QTest::newRow("three decimals, all") << QByteArray("1234.565") << "1234.565"
                                         << "1234.565"
                                         << "";
    QTest::newRow("three decimals, less") << QByteArray("1234.565") << "1234.56"
                                          << "1234.565"
                                          << "";
    // One thousandth above the holding is already too much, and the message names the limit with
    // all three decimals.
    QTest::newRow("three decimals, above") << QByteArray("1234.565") << "1234.566"
                                           << "1234.565"
                                           << "转换份额不能超过可用份额 1234.565";
    // Rounding the holding to hundredths could turn 1234.565 into 1234.57 and let this through,
    // converting more than is held.
    QTest::newRow("three decimals, rounded up") << QByteArray("1234.565") << "1234.57"
                                                << "1234.565"
                                                << "转换份额不能超过可用份额 1234.565";
    QTest::newRow("whole, all") << QByteArray("100") << "100.00"
                                << "100.00"
                                << "";
    // The same 100.004 that fill_valid gets accepted is refused here, because the page hands over
    // the exact holding.
    QTest::newRow("whole, a little above") << QByteArray("100") << "100.004"
                                           << "100.00"
                                           << "转换份额不能超过可用份额 100.00";
}

void TestConversionDialog::whole_holding_converts()
{
    QFETCH(QByteArray, held);
    QFETCH(QString, typed);
    QFETCH(QString, available);
    QFETCH(QString, refusal);
    env->add_holding(QStringLiteral("000003"), QStringLiteral("青岚货币"), held.toDouble());
    // The holdings as the service sends them: the shares with all their decimals.
    env->service->set_row_values(QStringLiteral("/fund_ledger/%1/holdings").arg(env->ledger_id),
                                 {{"total_shares", held}});
    // Two holdings are expected: the one added by init and the one added above.
    std::unique_ptr<HoldingDetailWidget> page = holdings_page(*env, 2);
    QVERIFY(page);
    page->holding_tree->setCurrentItem(holding_row(*page, "000003"));
    // The results are carried out of the callback and compared afterwards, since a failed QCOMPARE
    // inside it would leave only the callback, not the test.
    QString shown;
    QStringList boxes;
    bool opened = false;
    // Has to be set up before the click below: the click runs the modal dialog and does not return
    // until that dialog has ended.
    when_modal<ConversionDialog>(
        [&](ConversionDialog *conversion) {
            shown = conversion->available_shares_label->text();
            conversion->convert_shares_edit->setText(typed);
            conversion->to_fund_code_edit->setText("000002");
            emit conversion->to_fund_code_edit->editingFinished();
            for (QLineEdit *field : {conversion->from_nav_edit, conversion->to_nav_edit})
                field->setText("1");
            QTest::mouseClick(conversion->btn_ok, Qt::LeftButton);
            boxes = env->boxes.texts();
            if (!conversion->is_submitting())
                conversion->reject(); // refused: nothing in flight
            end_later(conversion);
        },
        &opened);
    QTest::mouseClick(page->btn_convert, Qt::LeftButton);
    // Without this check, a dialog that never appeared would leave the variables empty and give a
    // misleading failure further down.
    QVERIFY(opened);
    QCOMPARE(shown, available);
    QCOMPARE(boxes, refusal.isEmpty() ? QStringList() : QStringList{refusal});
    QCOMPARE(env->service->requests_to(path()).size(), refusal.isEmpty() ? 1 : 0);
    if (refusal.isEmpty())
        QCOMPARE(env->last_body(path())["convert_shares"].get<double>(), typed.toDouble());
}

// Closing the dialog of the holdings page's "转换" while the conversion is in flight: the page
// reloads once the service has stored it.
void TestConversionDialog::closed_while_saving()
{
    std::unique_ptr<HoldingDetailWidget> page = holdings_page(*env, 1);
    QVERIFY(page);
    page->holding_tree->setCurrentItem(holding_row(*page, CODE));
    // Keeps the conversion unanswered while Esc closes the dialog, which is the situation under
    // test.
    env->delay(path(), 300);
    // Taken after the page has been set up, so its first loads do not count towards the two
    // expected below.
    const int loads_before = holdings_loads(*env);
    QVERIFY(send_then_close<ConversionDialog>(
        page->btn_convert,
        [](ConversionDialog *conversion) {
            conversion->convert_shares_edit->setText("100");
            conversion->to_fund_code_edit->setText("000002");
            emit conversion->to_fund_code_edit->editingFinished();
            for (QLineEdit *field : {conversion->from_nav_edit, conversion->to_nav_edit})
                field->setText("1");
            // The order follows the chain: each amount recomputes what comes after it, so the in
            // shares are set last. The figures agree with each other: 100 * 1 - 0 = 100, and 100 /
            // 1 = 100.
            for (QLineEdit *field :
                 {conversion->from_amount_edit, conversion->to_amount_edit, conversion->to_share_edit})
                field->setText("100");
            return conversion->btn_ok;
        },
        QStringLiteral("Esc")));
    // The page reloads after every run of the dialog, and again once the conversion is stored.
    QTRY_VERIFY(holding_row(*page, "000002"));
    QCOMPARE(holdings_loads(*env), loads_before + 2);
    QCOMPARE(env->service->requests_to(path()).size(), 1);
    // Closing during a save tells the user once, with the text shared by the ledger's change
    // dialogs, and the later success adds no second message.
    QCOMPARE(env->boxes.texts(), QStringList{LedgerChangeDialog::closed_in_flight_text()});
}

// Creates the application object that widgets need and runs the private slots as tests. The
// include after it is required because a class with Q_OBJECT is defined in a source file and not
// in a header.
QTEST_MAIN(TestConversionDialog)
#include "tst_conversion_dialog.moc"
