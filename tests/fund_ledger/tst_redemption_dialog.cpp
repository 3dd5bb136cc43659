// The redemption dialog against the stand-in service.

#include "client_idle.h"
#include "ledger_test_env.h"
#include "opened_dialog.h"

#include "common/clock.h"
#include "components/view_notice.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "fund_ledger/dialogs/redemption_dialog.h"
#include "services/ledger_trade_reader.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

using json = nlohmann::ordered_json;

namespace {
// Kept as text because the leading zeros belong to the code and must come back unchanged in the
// request body.
const QString CODE = QStringLiteral("000001");
} // namespace

// QtTest runs init() and cleanup() around each test function and again around each data row, so a
// row can change the dialog or the service's replies without undoing it. QObject has to stay the
// first base: moc requires that under multiple inheritance.
class TestRedemptionDialog : public QObject, public LedgerDialogTest<RedemptionDialog>
{
    Q_OBJECT

private slots:
    // A new redemption takes its trade date from this clock, and saves_once_and_accepts() compares
    // the whole body, dates included. With the real date that comparison would hold on one day
    // only.
    void initTestCase() { Clock::set_fixed(QDate(2026, 5, 26)); }
    void init();
    void cleanup() { finish(); }
    void form_and_preview();
    void saves_once_and_accepts();
    void refused_before_sending_data();
    void refused_before_sending();
    void whole_holding_is_sent_data();
    void whole_holding_is_sent();
    void sent_as_typed_data();
    void sent_as_typed();
    void failure_keeps_dialog_open_data();
    void failure_keeps_dialog_open();
    void date_change_looks_up_net_value();
    void edit_from_record();
    void closed_while_saving_data();
    void closed_while_saving();

private:
    // Built on each call, since the ledger's id is known only once the environment is running.
    QString path() const { return QStringLiteral("/fund_ledger/%1/redemption").arg(env->ledger_id); }
};

void TestRedemptionDialog::init()
{
    // QVERIFY returns from init() on failure, and QtTest then skips the test itself, so no test
    // goes on to use a dialog that was never opened.
    QVERIFY(start());
    // The markup in the name is deliberate: the title and the saved body must carry it unchanged,
    // and the label must not render it.
    env->add_holding(CODE, QStringLiteral("青岚<b>成长</b>"), 1000);
    open(CODE, QStringLiteral("青岚<b>成长</b>"), 1000);
}

void TestRedemptionDialog::form_and_preview()
{
    QCOMPARE(dialog->windowTitle(), QStringLiteral("赎回 - 青岚<b>成长</b>"));
    QCOMPARE(dialog->size(), QSize(500, 350));
    // With the default automatic format, the label would take the tags in the name for rich text
    // and show part of it in bold.
    QCOMPARE(dialog->fund_info_label->textFormat(), Qt::PlainText);
    QCOMPARE(dialog->available_shares_label->text(), QStringLiteral("1000.00"));
    dialog->redeem_shares_edit->setText("100");
    dialog->nav_edit->setText("1.2345");
    dialog->fee_edit->setText("1.5");
    // setText() does not emit editingFinished, so the signal that brings the preview up to date is
    // sent by hand.
    emit dialog->fee_edit->editingFinished();
    QCOMPARE(dialog->amount_label->text(), QStringLiteral("¥121.95")); // 123.45 - 1.5
    dialog->fee_edit->setText("200");
    // Sent from the net value field this time, so the preview has to follow either field. The fee
    // now exceeds the proceeds, 123.45 - 200 = -76.55, and the negative amount is shown as it is,
    // not held at zero.
    emit dialog->nav_edit->editingFinished();
    QCOMPARE(dialog->amount_label->text(), QStringLiteral("¥-76.55"));
}

void TestRedemptionDialog::saves_once_and_accepts()
{
    // The held-back reply keeps the first save in flight while the second click arrives; with an
    // instant answer the dialog could be gone before the button's state is looked at.
    env->delay(path(), 300);
    dialog->redeem_shares_edit->setText("1000");
    dialog->nav_edit->setText("1.2");
    QTest::mouseClick(ok(), Qt::LeftButton);
    QTest::mouseClick(ok(), Qt::LeftButton);
    // Looked at before the event loop waits for the reply: the dialog stays up during the save,
    // and the disabled button is what swallows the second click.
    QVERIFY(dialog->isVisible() && !ok()->isEnabled());
    QTRY_COMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(env->service->requests_to(path()).size(), 1);
    // The body is compared as dumped text, so the order of the fields and the spelling of each
    // number count too. The untouched fee goes out as "0", while a fee field that was emptied goes
    // out as "0.0" (see sent_as_typed()).
    QCOMPARE(
        QString::fromStdString(env->last_body(path()).dump()),
        QStringLiteral(
            R"({"ledger_id":"%1","fund_code":"000001","fund_name":"青岚<b>成长</b>","trade_type":"赎回",)"
            R"("trade_date":"2026-05-26","confirm_date":"2026-05-26","trade_amount":"0.0",)"
            R"("trade_shares":"1000","trade_net_value":"1.2","fee":"0","remark":""})")
            .arg(env->ledger_id));
    QCOMPARE(env->boxes.count(), 0);
}

// Each row breaks one rule and leaves the values checked before it valid, so the single box names
// that rule. An empty net value is no fault: "no ledger" leaves it empty and is still refused for
// the ledger alone.
void TestRedemptionDialog::refused_before_sending_data()
{
    QTest::addColumn<QString>("shares");
    QTest::addColumn<QString>("nav");
    QTest::addColumn<bool>("no_ledger");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << ""
                           << "" << false << "赎回份额不能为空";
    QTest::newRow("point") << "."
                           << "" << false << "赎回份额必须是数字";
    QTest::newRow("zero") << "0.000"
                          << "" << false << "赎回份额必须大于0";
    QTest::newRow("above") << "1000.005"
                           << "" << false << "赎回份额不能超过可用份额 1000.00";
    // Rounded to two decimals this would be 1000.00 and pass as the whole holding; the refusal
    // shows that the typed number is compared unrounded.
    QTest::newRow("above by a thousandth") << "1000.004"
                                           << "" << false << "赎回份额不能超过可用份额 1000.00";
    QTest::newRow("net value") << "10"
                               << "." << false << "当日净值必须是数字";
    QTest::newRow("no ledger") << "10"
                               << "" << true << "账本ID不能为空";
}

void TestRedemptionDialog::refused_before_sending()
{
    QFETCH(QString, shares);
    QFETCH(QString, nav);
    QFETCH(bool, no_ledger);
    QFETCH(QString, text);
    // init() opens the dialog alike for every row, so the ledger is taken away afterwards.
    if (no_ledger)
        dialog->ledger_id.reset();
    dialog->redeem_shares_edit->setText(shares);
    dialog->nav_edit->setText(nav);
    QTest::mouseClick(ok(), Qt::LeftButton);
    QCOMPARE(env->boxes.texts(), QStringList{text});
    // Counts requests to every path, so opening the dialog must not send one either.
    QVERIFY(env->service->requests().isEmpty());
    QVERIFY(dialog->isVisible() && ok()->isEnabled());
}

// All of a holding may be redeemed, whatever its decimals.
void TestRedemptionDialog::whole_holding_is_sent_data()
{
    QTest::addColumn<double>("held");
    QTest::addColumn<QString>("shares");
    // The double nearest 1.005 lies just below it and rounds to 1.00, so a limit rounded to two
    // decimals would refuse the holder's own full amount.
    QTest::newRow("1.005") << 1.005 << "1.005";
    QTest::newRow("1000.000") << 1000.0 << "1000.000";
    // The opposite case: two decimals would make this 1000.00, more than is held, so the typed
    // text has to be sent and not a rounded figure.
    QTest::newRow("999.9999") << 999.9999 << "999.9999";
    QTest::newRow("99.995") << 99.995 << "99.995";
}

void TestRedemptionDialog::whole_holding_is_sent()
{
    QFETCH(double, held);
    QFETCH(QString, shares);
    // Opened again because init() offered 1000 shares, and the limit under test is the number
    // given here.
    open(CODE, QStringLiteral("青岚成长"), held);
    dialog->redeem_shares_edit->setText(shares);
    QTest::mouseClick(ok(), Qt::LeftButton);
    QTRY_COMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(env->boxes.count(), 0);
    // Compared as strings, so "1000.000" must keep its zeros.
    QVERIFY(env->last_body(path())["trade_shares"] == shares.toStdString());
}

// What passes the checks goes out as typed: a trailing point reads as the number before it, shares
// are compared unrounded (0.004 is more than nothing), and a stored redemption (edit mode) is
// checked for its shares only being there.
void TestRedemptionDialog::sent_as_typed_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("shares");
    QTest::addColumn<QString>("nav");
    QTest::addColumn<QString>("fee");
    QTest::newRow("trailing points") << false << "5."
                                     << "1."
                                     << "2.";
    QTest::newRow("a few thousandths") << false << "0.004"
                                       << ""
                                       << "0";
    // Reads as 1000, equal to what is available; only more than that is refused.
    QTest::newRow("all of it, with a trailing point") << false << "1000."
                                                      << ""
                                                      << "";
    // The same shares and net value would be refused in a new redemption, where zero shares and a
    // lone point each bring up a box.
    QTest::newRow("edit: zero") << true << "0"
                                << "."
                                << ".";
    QTest::newRow("edit: beyond the record") << true << "1000000"
                                             << "1"
                                             << "0";
}

void TestRedemptionDialog::sent_as_typed()
{
    QFETCH(bool, edit);
    QFETCH(QString, shares);
    QFETCH(QString, nav);
    QFETCH(QString, fee);
    // Declared outside the branch because `form` is a bare pointer: the edit dialog must live
    // until the last check below.
    std::unique_ptr<RedemptionDialog> stored;
    RedemptionDialog *form = dialog.get();
    QString target = path();
    if (edit) {
        const json record{{"id", 77},
                          {"fund_code", CODE.toStdString()},
                          {"fund_abbr", "青岚成长"},
                          {"trade_type", "赎回"},
                          {"trade_date", "2026-05-26"},
                          {"trade_shares", 50}};
        stored = RedemptionDialog::for_record(services::read_ledger_trade(record), env->ledger_id, nullptr,
                                              nullptr);
        stored->show();
        form = stored.get();
        target = QStringLiteral("/fund_ledger/transactions/77");
        // Record 77 is made up here and not added to the service, so the answer to its change is
        // set by hand.
        env->service->set_reply(target, 200, R"({"code":200,"data":null})");
    }
    form->redeem_shares_edit->setText(shares);
    form->nav_edit->setText(nav);
    form->fee_edit->setText(fee);
    QTest::mouseClick(form->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_COMPARE(form->result(), int(QDialog::Accepted));
    QCOMPARE(env->boxes.count(), 0);
    const json body = env->last_body(target);
    QVERIFY(body["trade_shares"] == shares.toStdString());
    // An empty net value or fee is sent as "0.0"; any other text goes out untouched, even a lone
    // point.
    QVERIFY(body["trade_net_value"] == (nav.isEmpty() ? std::string("0.0") : nav.toStdString()));
    QVERIFY(body["fee"] == (fee.isEmpty() ? std::string("0.0") : fee.toStdString()));
    QCOMPARE(env->service->requests_to(target).size(), 1);
}

void TestRedemptionDialog::failure_keeps_dialog_open_data()
{
    add_failure_columns();
    QTest::newRow("http 500") << 500 << QByteArray("{}") << false
                              << "API请求失败: 服务器内部错误（HTTP 500）";
    // HTTP 200 alone is not success: the code inside the body decides, and its message is appended
    // to the text of the box.
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":400,"message":"份额不足"})") << false
                             << "赎回交易记录添加失败: 份额不足";
    QTest::newRow("no message") << 200 << QByteArray(R"({"code":500})") << false
                                << "赎回交易记录添加失败: 未知错误";
    // No answer before the time-out is no failure (tst_ledger_changes).
}

void TestRedemptionDialog::failure_keeps_dialog_open()
{
    QFETCH(QString, text);
    // Set after init() has opened the dialog, so it meets the save itself.
    env->service->set_fault(path(), failure_of_row());
    dialog->redeem_shares_edit->setText("10");
    QTest::mouseClick(ok(), Qt::LeftButton);
    QTRY_COMPARE(env->boxes.count(), 1);
    QCOMPARE(env->boxes.texts().first(), text);
    QVERIFY(dialog->isVisible() && ok()->isEnabled());
    QCOMPARE(env->service->requests_to(path()).size(), 1);
    // The input survives the failure, so the user can try again without typing it anew.
    QCOMPARE(dialog->redeem_shares_edit->text(), QStringLiteral("10"));
}

// The confirm date follows the trade date; a reply for a date no longer shown is dropped.
void TestRedemptionDialog::date_change_looks_up_net_value()
{
    // Both dates are in the one reply, so the value that ends up in the field tells which date it
    // was picked for: 1.5 for the 22nd, 1.4 for the 21st. One is a JSON number and the other a
    // string.
    env->delay(
        HISTORY, 200,
        R"({"code":200,"data":[{"净值日期":"2026-05-22","单位净值":1.5},{"净值日期":"2026-05-21","单位净值":"1.4"}]})");
    dialog->redeem_date_edit->setDate(QDate(2026, 5, 22));
    // The 22nd is a Friday, so the confirm date passes over the weekend to Monday the 25th.
    QCOMPARE(dialog->confirm_date_edit->date(), QDate(2026, 5, 25));
    // Changed again within the 200 ms delay, while the look-up for the 22nd is still unanswered.
    dialog->redeem_date_edit->setDate(QDate(2026, 5, 21));
    QTRY_COMPARE(dialog->nav_edit->text(), QStringLiteral("1.4"));
    QTRY_VERIFY(client_idle()); // the delayed reply has come and gone (or was aborted)
    // Checked a second time because a late answer for the 22nd could still have replaced 1.4 with
    // 1.5 after the first check passed.
    QCOMPARE(dialog->nav_edit->text(), QStringLiteral("1.4"));

    // A failed look-up says so beside the field, with its reason and no box; a click there, once the
    // service answers again, fills the net value of the date shown.
    env->service->set_reply(HISTORY, 502, "{}");
    // A date not shown before, since setting the same date again emits no change and would start
    // no look-up.
    dialog->redeem_date_edit->setDate(QDate(2026, 5, 20));
    // Gives an empty string until a notice in the failed state is there, so the wait below can
    // keep asking while the look-up is under way.
    const auto failure_beside = [this] {
        const ViewNotice *notice = ViewNotice::shown_on(dialog->nav_note);
        return notice && notice->state() == ViewNotice::State::Failed ? notice->text() : QString();
    };
    QTRY_COMPARE(failure_beside(),
                 QStringLiteral("基金净值请求失败: 网关错误（HTTP 502） (点击此处重新载入)"));
    // Must come before the click, or the new look-up would meet the 502 again.
    env->service->set_reply(HISTORY, 200,
                            R"({"code":200,"data":[{"净值日期":"2026-05-20","单位净值":1.3}]})");
    QTest::mouseClick(ViewNotice::shown_on(dialog->nav_note), Qt::LeftButton);
    QTRY_COMPARE(dialog->nav_edit->text(), QStringLiteral("1.3"));
    QVERIFY(!ViewNotice::shown_on(dialog->nav_note));
    QCOMPARE(env->boxes.count(), 0);
}

void TestRedemptionDialog::edit_from_record()
{
    const json record{{"id", 77},
                      {"fund_code", CODE.toStdString()},
                      {"fund_abbr", "青岚成长"},
                      {"trade_type", "赎回"},
                      {"trade_date", "2026-05-20"},
                      {"confirm_date", "2026-05-22"},
                      {"trade_shares", 50.0},
                      {"trade_net_value", 1.25},
                      {"fee", "0.5"},
                      {"remark", "r"}};
    QString error;
    std::unique_ptr<RedemptionDialog> edit =
        RedemptionDialog::for_record(services::read_ledger_trade(record), env->ledger_id, nullptr, &error);
    QVERIFY(error.isEmpty());
    QCOMPARE(edit->windowTitle(), QStringLiteral("修改赎回记录"));
    QCOMPARE(edit->redeem_shares_edit->text(), QStringLiteral("50.0"));
    QCOMPARE(edit->redeem_date_edit->date(), QDate(2026, 5, 20));
    // The record's own confirm date stands. Had the step to the next working day, seen in
    // date_change_looks_up_net_value(), replaced it, this would be the 21st.
    QCOMPARE(edit->confirm_date_edit->date(), QDate(2026, 5, 22));
    QCOMPARE(edit->nav_edit->text(), QStringLiteral("1.25"));
    // More than the record's own shares is allowed in an edit.
    edit->redeem_shares_edit->setText("60");
    env->service->set_reply("/fund_ledger/transactions/77", 200,
                            R"({"code":200,"message":"ok","data":null})");
    QTest::mouseClick(edit->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_COMPARE(edit->result(), int(QDialog::Accepted));
    QCOMPARE(env->service->last_request("/fund_ledger/transactions/77").method, QByteArray("PUT"));
    // Filling in the stored dates must not start a look-up, whose answer could overwrite the
    // record's net value of 1.25.
    QVERIFY(env->service->requests_to(HISTORY).isEmpty());

    // A date that cannot be read is reported through `error`, yet the dialog is still returned
    // with its other fields filled, here the fee.
    std::unique_ptr<RedemptionDialog> bad = RedemptionDialog::for_record(
        services::read_ledger_trade(json{{"id", 1}, {"trade_date", "2026/05/20"}, {"fee", "3"}}), 1, nullptr,
        &error);
    QCOMPARE(error, QStringLiteral("解析日期失败: 日期应为 yyyy-MM-dd 格式：") + "2026/05/20");
    QCOMPARE(bad->fee_edit->text(), QStringLiteral("3"));
}

// Closing the dialog of the holdings page's "赎回" while the redemption is in flight: the reply is
// still judged for the page.
void TestRedemptionDialog::closed_while_saving_data()
{
    // The two columns added here follow the helper's own, so each row streams its failure values
    // first and then `how` and `shares`.
    add_failure_columns();
    QTest::addColumn<QString>("how");
    QTest::addColumn<double>("shares");
    // An empty text marks the row whose redemption goes through: 1000 held less 400 redeemed
    // leaves 600 on the page. The refused row stays at 1000.
    QTest::newRow("stored") << 0 << QByteArray() << false << ""
                            << "Esc" << 600.0;
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":400,"message":"份额不足"})") << false
                             << "赎回交易记录添加失败: 份额不足"
                             << "取消" << 1000.0;
}

void TestRedemptionDialog::closed_while_saving()
{
    QFETCH(QString, text);
    QFETCH(QString, how);
    QFETCH(double, shares);
    std::unique_ptr<HoldingDetailWidget> page = holdings_page(*env, 1);
    QVERIFY(page);
    page->holding_tree->setCurrentItem(holding_row(*page, CODE));
    // The 300 ms leave time to close the dialog before the answer arrives.
    env->service->set_fault(path(), failure_of_row_after(300));
    // The lambda fills in the open dialog and hands back the button to press; `how` then names the
    // way it is closed while the request is out.
    QVERIFY(send_then_close<RedemptionDialog>(
        page->btn_redeem,
        [](RedemptionDialog *opened) {
            opened->redeem_shares_edit->setText("400");
            return opened->button_box->button(QDialogButtonBox::Ok);
        },
        how));
    // Taken while the reply is still held back, so a reload wrongly started by the refusal would
    // show up as a higher count below.
    const int loads = holdings_loads(*env);
    if (text.isEmpty()) {
        QTRY_COMPARE(shares_on_page(*page, CODE), shares);
    } else {
        // After the box that said, at the close, that the change was sent.
        QTRY_COMPARE(env->boxes.texts(), QStringList({LedgerChangeDialog::closed_in_flight_text(), text}));
        // The dialog has been closed by now, so the box must belong to the page.
        QCOMPARE(env->boxes.shown().last().parent, page.get());
        QTRY_VERIFY(client_idle()); // a reload asked would have reached the service
        QCOMPARE(holdings_loads(*env), loads);
        QCOMPARE(shares_on_page(*page, CODE), shares);
    }
    // Closing neither withdraws the redemption nor sends it a second time.
    QCOMPARE(env->service->requests_to(path()).size(), 1);
}

// Creates the application object and runs the private slots as tests. The .moc include after it is
// needed because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestRedemptionDialog)
#include "tst_redemption_dialog.moc"
