// The holding deletion dialog against the stand-in service.

#include "client_idle.h"
#include "ledger_test_env.h"
#include "opened_dialog.h"

#include "fund_ledger/dialogs/delete_dialog.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "services/ledger_changes.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

// Drives the deletion of a holding through real clicks and checks three sides of it: what the
// dialog shows, which requests reached the service, and which holdings the service still has. Each
// test builds its own LedgerTestEnv with one holding, so no state passes from one test to the
// next. Two tests open DeleteDialog directly, for the accepted and the refused deletion; the third
// starts from the holdings page's delete button, because the page has to react after the dialog is
// gone. Faults and delays are set by request path, before the click that sends the request.
class TestDeleteDialog : public QObject
{
    Q_OBJECT

private slots:
    void deletes_once_and_accepts();
    void refusals_data();
    void refusals();
    void closed_while_deleting_data();
    void closed_while_deleting();
};

void TestDeleteDialog::deletes_once_and_accepts()
{
    LedgerTestEnv env;
    QVERIFY(env.isValid());
    const int holding = env.add_holding("000001", "A", 10);
    // The name carries markup on purpose: the question must show the tags as typed, not render
    // them as bold.
    DeleteDialog dialog("000001", QStringLiteral("<b>青岚</b>"));
    QCOMPARE(dialog.question_label->textFormat(), Qt::PlainText);
    QCOMPARE(dialog.question_label->text(),
             QStringLiteral("确定要删除基金 '<b>青岚</b>' (000001) "
                            "的持仓记录吗？\n\n删除后，该基金的所有交易记录也将被清除。"));
    dialog.holding_id = holding;
    const QString path = QStringLiteral("/fund_ledger/holdings/%1").arg(holding);
    // The 300 ms delay keeps the first deletion unanswered while the second click lands, so the
    // single request counted below shows that a repeated click sends nothing more.
    env.delay(path, 300);
    dialog.show();
    QPushButton *ok = dialog.button_box->button(QDialogButtonBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(env.service->requests_to(path).size(), 1);
    const ServiceRequest request = env.service->last_request(path);
    QCOMPARE(request.method, QByteArray("DELETE"));
    QVERIFY(!request.has_header("Content-Type"));
    QVERIFY(request.body.isEmpty());
    // Starts at -1 so that a count that was never filled in cannot pass for the expected 0.
    int holdings = -1;
    env.service->with_state(
        [&](ServiceState &state) { holdings = state.holdings_of(env.user.id, env.ledger_id).size(); });
    QCOMPARE(holdings, 0);
}

void TestDeleteDialog::refusals_data()
{
    QTest::addColumn<qlonglong>("holding_id"); // 0: unset; -1: the existing holding
    add_failure_columns();
    // After the id, each row gives status, body, no-answer flag and expected text. Status 0
    // without the flag sets no fault, so the text comes from the ordinary handling of that id.
    QTest::newRow("no id") << 0LL << 0 << QByteArray() << false << "持仓明细ID不能为空";
    QTest::newRow("another user's holding")
        << 99LL << 0 << QByteArray() << false << "持仓记录删除失败: 持仓不存在";
    QTest::newRow("http 500") << -1LL << 500 << QByteArray("{}") << false
                              << "API请求失败: 服务器内部错误（HTTP 500）";
    QTest::newRow("code as text") << -1LL << 200 << QByteArray(R"({"code":"200"})") << false
                                  << "持仓记录删除失败: 返回的 code 类型不正确";
    // No answer before the time-out is no failure (closed_while_deleting, tst_ledger_changes).
}

void TestDeleteDialog::refusals()
{
    QFETCH(qlonglong, holding_id);
    QFETCH(QString, text);
    LedgerTestEnv env;
    QVERIFY(env.isValid());
    const int holding = env.add_holding("000001", "A", 10);
    // 99 is only a marker: the lambda replaces it with the id of a holding created under a second
    // user, before the dialog gets it.
    if (holding_id == 99) {
        // A holding of another user.
        env.service->with_state([&](ServiceState &state) {
            const int other = state.add_user("13900000009", "x");
            const int ledger = state.add_ledger(other, nlohmann::ordered_json::object()).id;
            holding_id = state.holding_for_fund(other, ledger, "000002", "B")->id;
        });
    }
    DeleteDialog dialog("000001", "A");
    // 0 leaves the dialog's id unset, -1 becomes the holding added above, and any other value is
    // passed as it is.
    if (holding_id != 0)
        dialog.holding_id = holding_id < 0 ? holding : holding_id;
    const ServiceFault fault = failure_of_row();
    if (fault.status || fault.no_answer)
        env.service->set_fault(QStringLiteral("/fund_ledger/holdings/%1").arg(holding), fault);
    dialog.show();
    QTest::mouseClick(dialog.button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_COMPARE(env.boxes.count(), 1);
    QCOMPARE(env.boxes.texts().first(), text);
    // A refusal leaves the dialog open with its button enabled, so the user can try again.
    QVERIFY(dialog.isVisible() && dialog.button_box->button(QDialogButtonBox::Ok)->isEnabled());
    int holdings = -1;
    env.service->with_state(
        [&](ServiceState &state) { holdings = state.holdings_of(env.user.id, env.ledger_id).size(); });
    // The user's own holding must survive every row, including the one that aimed at another
    // user's.
    QCOMPARE(holdings, 1);
}

// Closing the dialog of the holdings page's "删除" while the deletion is in flight: the page
// reloads when the holding is gone or the outcome is unknown, and says so for the latter.
void TestDeleteDialog::closed_while_deleting_data()
{
    add_failure_columns();
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("rows");
    // An empty text means no second message is expected; the last number is the rows left in the
    // page's tree.
    QTest::newRow("deleted") << 0 << QByteArray() << false << ""
                             << "取消" << 0;
    QTest::newRow("unknown") << 200 << QByteArray("<html>ok</html>") << false
                             << services::unknown_change_text() << "Esc" << 1;
    QTest::newRow("no answer") << 0 << QByteArray() << true << services::timed_out_change_text() << "取消"
                               << 1;
}

void TestDeleteDialog::closed_while_deleting()
{
    QFETCH(QString, text);
    QFETCH(QString, how);
    QFETCH(int, rows);
    LedgerTestEnv env;
    QVERIFY(env.isValid());
    const int holding = env.add_holding("000001", "A", 10);
    std::unique_ptr<HoldingDetailWidget> page = holdings_page(env, 1);
    QVERIFY(page);
    page->holding_tree->setCurrentItem(holding_row(*page, "000001"));
    const QString path = QStringLiteral("/fund_ledger/holdings/%1").arg(holding);
    env.service->set_fault(path, failure_of_row_after(300));
    QVERIFY(send_then_close<DeleteDialog>(
        page->btn_delete,
        [](DeleteDialog *opened) { return opened->button_box->button(QDialogButtonBox::Ok); }, how));
    // Counted once the dialog has been closed, so the next line waits for exactly one further
    // load, the one the outcome triggers.
    const int loads = holdings_loads(env);
    QTRY_COMPARE(holdings_loads(env), loads + 1);
    QTRY_COMPARE(page->holding_tree->topLevelItemCount(), rows);
    // The reload is handled (a deletion left without an answer is still heard meanwhile).
    QTRY_VERIFY(client_idle(page.get(), QStringLiteral("/fund_ledger/%1/holdings").arg(env.ledger_id)));
    // Closing said that the deletion was sent; its outcome follows when it has one to tell.
    QCOMPARE(env.boxes.texts(), text.isEmpty()
                                    ? QStringList{LedgerChangeDialog::closed_in_flight_text()}
                                    : QStringList({LedgerChangeDialog::closed_in_flight_text(), text}));
    // Closing the dialog and reloading the page must not send the deletion again.
    QCOMPARE(env.service->requests_to(path).size(), 1);
}

QTEST_MAIN(TestDeleteDialog)
#include "tst_delete_dialog.moc"
