// The dividend dialog against the stand-in service.

#include "client_idle.h"
#include "ledger_test_env.h"
#include "opened_dialog.h"

#include "common/clock.h"
#include "fund_ledger/dialogs/dividend_dialog.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

// Drives the dividend form through its own widgets and checks three results: the request body the
// service received, the message boxes raised and the state the form is left in. Before each test a
// ledger with one holding is prepared and a form opened on it, with code and name filled in, so a
// test sets only the fields it is about. Two tests build a form of their own for edit mode, and
// the last one opens it from the holdings page. The data functions give the rows, and the function
// of the same name without the suffix runs once per row.
class TestDividendDialog : public QObject, public LedgerDialogTest<DividendDialog>
{
    Q_OBJECT

private slots:
    // The form takes its trade date from this clock, so the expected body in saves_numbers_once
    // can hold 2026-05-26 as a literal.
    void initTestCase() { Clock::set_fixed(QDate(2026, 5, 26)); }
    void init();
    void cleanup() { finish(); }
    void saves_numbers_once();
    void refused_before_sending_data();
    void refused_before_sending();
    void failure_keeps_dialog_open_data();
    void failure_keeps_dialog_open();
    void edit_mode_puts();
    void amounts_read_as_typed_data();
    void amounts_read_as_typed();
    void closed_while_saving_data();
    void closed_while_saving();

private:
    // Adding goes to the ledger's address, while editing goes to the address of the transaction.
    // It reads env, so it can be used only after start() has succeeded.
    QString path() const { return QStringLiteral("/fund_ledger/%1/dividend").arg(env->ledger_id); }
};

// The order matters: start() comes first because the next line already uses env, and the holding
// is in the ledger before the form opens. A failed QVERIFY leaves the function at once, so nothing
// below it runs without an environment.
void TestDividendDialog::init()
{
    QVERIFY(start());
    env->add_holding("000001", "青岚成长", 100);
    open();
    dialog->code_edit->setText("000001");
    dialog->name_edit->setText("青岚成长");
}

void TestDividendDialog::saves_numbers_once()
{
    QCOMPARE(dialog->windowTitle(), QStringLiteral("添加分红记录"));
    QCOMPARE(dialog->size(), QSize(500, 380));
    // Holding the answer back for 300 ms keeps the first request in flight while the second click
    // lands. Without the delay the first could be finished by then, and the test would no longer
    // show that a double click sends one request.
    env->delay(path(), 300);
    dialog->type_combo->setCurrentIndex(1);
    dialog->amount_edit->setText(".5");
    dialog->shares_edit->setText("007");
    QTest::mouseClick(ok(), Qt::LeftButton);
    QTest::mouseClick(ok(), Qt::LeftButton);
    QTRY_COMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(env->service->requests_to(path()).size(), 1);
    // The whole text is compared, so key order and number form count too: ".5" goes out as 0.5,
    // "007" as 7.0, and the second entry of the type box as "reinvest".
    QCOMPARE(QString::fromStdString(env->last_body(path()).dump()),
             QStringLiteral(R"({"fund_code":"000001","fund_abbr":"青岚成长","trade_date":"2026-05-26",)"
                            R"("dividend_type":"reinvest","dividend_amount":0.5,"dividend_shares":7.0,)"
                            R"("trade_net_value":0.0,"remark":""})"));
    int records = 0;
    env->service->with_state(
        [&](ServiceState &state) { records = state.transactions_of(env->user.id, env->ledger_id).size(); });
    // The purchase that came with the holding in init() and the one new dividend; a second stored
    // dividend would make it 3.
    QCOMPARE(records, 2);
}

// Each row has one fault and is otherwise acceptable, so the box can come only from the check
// under test. Shares may stay empty, as the amount rows do, but a lone point is refused as not a
// number.
void TestDividendDialog::refused_before_sending_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("shares");
    QTest::addColumn<QString>("text");
    QTest::newRow("no name") << ""
                             << "1"
                             << ""
                             << "基金名称不能为空";
    QTest::newRow("no amount") << "x"
                               << ""
                               << ""
                               << "分红金额不能为空";
    QTest::newRow("amount point") << "x"
                                  << "."
                                  << ""
                                  << "分红金额必须是数字";
    QTest::newRow("amount zero") << "x"
                                 << "0"
                                 << ""
                                 << "分红金额必须大于0";
    QTest::newRow("shares point") << "x"
                                  << "1"
                                  << "."
                                  << "分红份额必须是数字";
}

void TestDividendDialog::refused_before_sending()
{
    QFETCH(QString, name);
    QFETCH(QString, amount);
    QFETCH(QString, shares);
    QFETCH(QString, text);
    dialog->name_edit->setText(name);
    dialog->amount_edit->setText(amount);
    dialog->shares_edit->setText(shares);
    QTest::mouseClick(ok(), Qt::LeftButton);
    // The full list is compared, so a second box after the first would fail the test as well.
    QCOMPARE(env->boxes.texts(), QStringList{text});
    QVERIFY(env->service->requests().isEmpty());
}

void TestDividendDialog::failure_keeps_dialog_open_data()
{
    add_failure_columns();
    // The body has no message, so the text is built from the HTTP status. In the next row the HTTP
    // status is 200 and the refusal lies in the body's code, whose message is shown after the
    // form's own prefix.
    QTest::newRow("http 500") << 500 << QByteArray("{}") << false << "操作失败. 服务器内部错误（HTTP 500）";
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":404,"message":"未持有"})") << false
                             << "添加分红记录失败: 未持有";
    // No answer before the time-out is no failure (tst_ledger_changes).
}

void TestDividendDialog::failure_keeps_dialog_open()
{
    QFETCH(QString, text);
    env->service->set_fault(path(), failure_of_row());
    dialog->amount_edit->setText("3");
    QTest::mouseClick(ok(), Qt::LeftButton);
    QTRY_COMPARE(env->boxes.count(), 1);
    QCOMPARE(env->boxes.texts().first(), text);
    // The form stays open with OK enabled again, so the user can press it once more without
    // retyping. The count below shows that the form did not repeat the request by itself.
    QVERIFY(dialog->isVisible() && ok()->isEnabled());
    QCOMPARE(env->service->requests_to(path()).size(), 1);
}

// The record is put straight into the service's state to get a real id for the form. The address
// ends in that id and the method is PUT, where adding uses the ledger's address.
void TestDividendDialog::edit_mode_puts()
{
    int id = 0;
    env->service->with_state([&](ServiceState &state) {
        ServiceState::Holding *holding = state.holdings_of(env->user.id, env->ledger_id).first();
        id = state.add_transaction(*holding, nlohmann::ordered_json{{"trade_type", "分红"}}).id;
    });
    DividendDialog edit(QStringLiteral("edit"), id);
    QCOMPARE(edit.windowTitle(), QStringLiteral("修改分红记录"));
    edit.code_edit->setText("000001");
    edit.name_edit->setText("青岚成长");
    edit.amount_edit->setText("2");
    QTest::mouseClick(edit.button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_COMPARE(edit.result(), int(QDialog::Accepted));
    QCOMPARE(
        env->service->last_request(QStringLiteral("/fund_ledger/transactions/%1/dividend").arg(id)).method,
        QByteArray("PUT"));

    // Edit mode without an id. The name is left empty too, yet the last box is about the missing
    // id.
    DividendDialog no_id(QStringLiteral("edit"));
    no_id.code_edit->setText("000001");
    QTest::mouseClick(no_id.button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(env->boxes.texts().last(), QStringLiteral("交易记录ID不能为空"));
}

// An amount with a trailing point reads as the number before it; a stored dividend (edit mode) is
// sent with the code it has, six digits or not.
void TestDividendDialog::amounts_read_as_typed_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("shares");
    QTest::addColumn<double>("amount_sent");
    QTest::addColumn<double>("shares_sent");
    QTest::newRow("trailing points") << false << "000001"
                                     << "5."
                                     << "12." << 5.0 << 12.0;
    QTest::newRow("edit: short code") << true << "1"
                                      << "2"
                                      << "" << 2.0 << 0.0;
}

void TestDividendDialog::amounts_read_as_typed()
{
    QFETCH(bool, edit);
    QFETCH(QString, code);
    QFETCH(QString, amount);
    QFETCH(QString, shares);
    QFETCH(double, amount_sent);
    QFETCH(double, shares_sent);
    // Declared outside the branch so that the edit form lives until the end of the test; form is a
    // plain pointer that owns nothing.
    std::unique_ptr<DividendDialog> stored;
    DividendDialog *form = dialog.get();
    QString target = path();
    if (edit) {
        stored = std::make_unique<DividendDialog>(QStringLiteral("edit"), 77);
        stored->name_edit->setText("青岚成长");
        stored->show();
        form = stored.get();
        target = QStringLiteral("/fund_ledger/transactions/77/dividend");
        // The reply is set by hand, so the test does not depend on a transaction 77 being in the
        // ledger.
        env->service->set_reply(target, 200, R"({"code":200,"data":null})");
    }
    form->code_edit->setText(code);
    form->amount_edit->setText(amount);
    form->shares_edit->setText(shares);
    QTest::mouseClick(form->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_COMPARE(form->result(), int(QDialog::Accepted));
    QCOMPARE(env->boxes.count(), 0);
    const nlohmann::ordered_json body = env->last_body(target);
    QVERIFY(body["fund_code"] == code.toStdString());
    QCOMPARE(body["dividend_amount"].get<double>(), amount_sent);
    QCOMPARE(body["dividend_shares"].get<double>(), shares_sent);
    QCOMPARE(env->service->requests_to(target).size(), 1);
}

// Closing the dialog of the holdings page's "分红" while the dividend is in flight: the page reloads
// when it was stored and shows a failure itself.
void TestDividendDialog::closed_while_saving_data()
{
    // The shared failure columns come first and "how" is added after them, so each row must give
    // its values in that order, with the way of closing last.
    add_failure_columns();
    QTest::addColumn<QString>("how");
    QTest::newRow("stored") << 0 << QByteArray() << false << ""
                            << "关闭";
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":404,"message":"未持有"})") << false
                             << "添加分红记录失败: 未持有"
                             << "Esc";
}

void TestDividendDialog::closed_while_saving()
{
    QFETCH(QString, text);
    QFETCH(QString, how);
    std::unique_ptr<HoldingDetailWidget> page = holdings_page(*env, 1);
    QVERIFY(page);
    page->holding_tree->setCurrentItem(holding_row(*page, "000001"));
    env->service->set_fault(path(), failure_of_row_after(300));
    QVERIFY(send_then_close<DividendDialog>(
        page->btn_dividend,
        [](DividendDialog *opened) {
            opened->amount_edit->setText("3");
            return opened->button_box->button(QDialogButtonBox::Ok);
        },
        how));
    // Read while the answer is still held back, so the reload it causes is not yet counted. For
    // the stored row the count must then rise by exactly one.
    const int loads = holdings_loads(*env);
    if (text.isEmpty()) {
        QTRY_COMPARE(holdings_loads(*env), loads + 1);
        int records = 0;
        env->service->with_state([&](ServiceState &state) {
            records = state.transactions_of(env->user.id, env->ledger_id).size();
        });
        QCOMPARE(records, 2);
    } else {
        // After the box that said, at the close, that the change was sent.
        QTRY_COMPARE(env->boxes.texts(), QStringList({LedgerChangeDialog::closed_in_flight_text(), text}));
        // The form is already closed, so the failure box has to belong to the page.
        QCOMPARE(env->boxes.shown().last().parent, page.get());
        QTRY_VERIFY(client_idle()); // a reload asked would have reached the service
        QCOMPARE(holdings_loads(*env), loads);
    }
    QCOMPARE(env->service->requests_to(path()).size(), 1);
}

QTEST_MAIN(TestDividendDialog)
#include "tst_dividend_dialog.moc"
