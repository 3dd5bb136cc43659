// The ledger create/edit dialog against the stand-in service.

#include "ledger_test_env.h"
#include "opened_dialog.h"

#include "common/clock.h"
#include "fund_ledger/dialogs/ledger_change_dialog.h"
#include "fund_ledger/dialogs/ledger_edit_dialog.h"
#include "fund_ledger/ledger_pending.h"
#include "fund_ledger/ledger_selector_widget.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextEdit>

using json = nlohmann::ordered_json;

// Every slot builds its own LedgerTestEnv before the dialog, so the dialog is destroyed first and
// never outlives the service it talks to. The dialog is driven through its own widgets, and the
// outcome is read from its result, the requests the service recorded and the texts in env.boxes.
class TestLedgerEditDialog : public QObject
{
    Q_OBJECT

private slots:
    // Request bodies are compared as whole strings that include 2026-05-26 09:30:05, so the clock
    // must stand still before the first slot runs.
    void initTestCase() { Clock::set_fixed(QDateTime(QDate(2026, 5, 26), QTime(9, 30, 5))); }
    void create_sends_once();
    void refusals();
    void edit_loads_then_saves();
    void edit_of_fields_that_do_not_read();
    void failed_load_keeps_ok_locked_data();
    void failed_load_keeps_ok_locked();
    void closed_while_creating();
    void created_ledger_listed_by_one_reload();
    void edit_refused_while_another_is_pending();
};

void TestLedgerEditDialog::create_sends_once()
{
    LedgerTestEnv env;
    QVERIFY(env.isValid());
    LedgerEditDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("新建账本"));
    QCOMPARE(dialog.size(), QSize(400, 250));
    // The held-back answer keeps the first request in flight while the second click arrives; with
    // a quick answer, the double click would prove little.
    env.delay("/fund_ledger/ledger", 300);
    dialog.show();
    // The blanks on both sides must be gone from the body that is sent, while the markup in the
    // description must travel unchanged.
    dialog.name_edit->setText("  养老账本 ");
    dialog.desc_edit->setPlainText("<b>长期</b>");
    QPushButton *ok = dialog.button_box->button(QDialogButtonBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(env.service->requests_to("/fund_ledger/ledger").size(), 1);
    // The type behind json is ordered_json, so dump() keeps insertion order and this comparison
    // fixes the order of the keys as well as their values.
    QCOMPARE(QString::fromStdString(env.last_body("/fund_ledger/ledger").dump()),
             QStringLiteral(R"({"user_id":%1,"ledger_name":"养老账本","description":"<b>长期</b>",)"
                            R"("created_date":"2026-05-26 09:30:05","updated_date":"2026-05-26 09:30:05"})")
                 .arg(env.user.id));
    // The count is copied out of the callback because a QCOMPARE failing inside a lambda would
    // leave only the lambda. Two means the ledger the user already had plus the new one.
    int ledgers = 0;
    env.service->with_state([&](ServiceState &state) { ledgers = state.ledgers_of(env.user.id).size(); });
    QCOMPARE(ledgers, 2);
}

void TestLedgerEditDialog::refusals()
{
    LedgerTestEnv env;
    QVERIFY(env.isValid());
    LedgerEditDialog dialog;
    dialog.show();
    QTest::mouseClick(dialog.button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // With the user gone and a name filled in, the second click gets past the name check and
    // reaches the sign-in check.
    TokenManager::instance().set_user_id(QVariant());
    dialog.name_edit->setText("x");
    QTest::mouseClick(dialog.button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // The second box comes once the first is answered.
    QTRY_COMPARE(env.boxes.texts(), (QStringList{"账本名称不能为空", "请先登录"}));
    // Edit mode starts its load on construction, so the sign-in box comes without show() or a
    // click, and OK stays disabled because nothing was loaded.
    LedgerEditDialog edit(QStringLiteral("edit"), env.ledger_id);
    QTRY_COMPARE(env.boxes.count(), 3);
    QCOMPARE(env.boxes.texts().last(), QStringLiteral("请先登录"));
    QVERIFY(!edit.button_box->button(QDialogButtonBox::Ok)->isEnabled());
    // All three refusals are decided before the network: not even the edit's load was requested.
    QVERIFY(env.service->requests().isEmpty());
}

void TestLedgerEditDialog::edit_loads_then_saves()
{
    LedgerTestEnv env;
    QVERIFY(env.isValid());
    const QString path = QStringLiteral("/fund_ledger/ledger/%1").arg(env.ledger_id);
    // The description is planted in the stored record before the dialog exists, because
    // constructing the dialog already starts the load.
    env.service->with_state([&](ServiceState &state) {
        (*state.ledger_of(env.user.id, env.ledger_id)->record)["description"] = "<b>x</b>";
    });
    LedgerEditDialog dialog(QStringLiteral("edit"), env.ledger_id);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("编辑账本"));
    // These checks run straight after construction, while the load is still unanswered. Neither
    // the name nor OK may be usable yet, or a save could overwrite the ledger with fields never
    // filled from it.
    QVERIFY(!dialog.button_box->button(QDialogButtonBox::Ok)->isEnabled());
    QVERIFY(!dialog.name_edit->isEnabled());
    QTRY_VERIFY(dialog.is_loaded());
    QCOMPARE(dialog.name_edit->text(), QStringLiteral("默认账本"));
    QCOMPARE(dialog.desc_edit->toPlainText(), QStringLiteral("<b>x</b>"));
    dialog.name_edit->setText("改名");
    QTest::mouseClick(dialog.button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    // An edit sends only the two fields and updated_date; user_id and created_date, which a create
    // includes, are absent.
    const json body = env.last_body(path);
    QCOMPARE(QString::fromStdString(body.dump()),
             QStringLiteral(
                 R"({"ledger_name":"改名","description":"<b>x</b>","updated_date":"2026-05-26 09:30:05"})"));
    // Load and save share one path, so the method is what tells the save from the load.
    QCOMPARE(env.service->last_request(path).method, QByteArray("PUT"));
}

// A stored ledger whose name is of the wrong kind and whose remark is null opens (no box, OK
// enabled) with both fields empty; the name must be typed before anything is sent.
void TestLedgerEditDialog::edit_of_fields_that_do_not_read()
{
    LedgerTestEnv env;
    QVERIFY(env.isValid());
    const QString path = QStringLiteral("/fund_ledger/ledger/%1").arg(env.ledger_id);
    env.service->set_reply(path, 200, R"({"code":200,"data":{"ledger_name":{"v":1},"description":null}})", 1);
    LedgerEditDialog dialog(QStringLiteral("edit"), env.ledger_id);
    dialog.show();
    QTRY_VERIFY(dialog.is_loaded());
    QVERIFY(dialog.button_box->button(QDialogButtonBox::Ok)->isEnabled());
    QCOMPARE(dialog.name_edit->text(), QString());
    QCOMPARE(dialog.desc_edit->toPlainText(), QString());
    QTest::mouseClick(dialog.button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // A plain QCOMPARE is enough here: the empty-name refusal must have been recorded by the time
    // the click returns.
    QCOMPARE(env.boxes.texts(), QStringList{"账本名称不能为空"});
    QCOMPARE(env.service->requests_to(path).size(), 1); // the load only
    dialog.name_edit->setText("新名");
    QTest::mouseClick(dialog.button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    const json body = env.last_body(path);
    // The description that was null when loaded goes back as an empty string, because the save
    // takes what the field holds.
    QCOMPARE(
        QString::fromStdString(body.dump()),
        QStringLiteral(R"({"ledger_name":"新名","description":"","updated_date":"2026-05-26 09:30:05"})"));
}

// The columns, including the text fetched by the test, come from add_failure_columns, so each row
// must supply its values in that order and with those types.
void TestLedgerEditDialog::failed_load_keeps_ok_locked_data()
{
    add_failure_columns();
    // The HTTP status is 200 and only the code in the body says 404, so the load must judge the
    // body too. The reason after the fixed prefix is the body's message.
    QTest::newRow("refused") << 200 << QByteArray(R"({"code":404,"message":"账本不存在"})") << false
                             << "加载账本数据失败: 账本不存在";
    QTest::newRow("not json") << 200 << QByteArray("x") << false
                              << "加载账本数据失败: 返回内容不是有效的 JSON";
    QTest::newRow("no answer") << 0 << QByteArray() << true << "加载账本数据失败: 请求超时";
}

void TestLedgerEditDialog::failed_load_keeps_ok_locked()
{
    QFETCH(QString, text);
    LedgerTestEnv env;
    QVERIFY(env.isValid());
    // The fault has to be in place before the dialog is constructed, since that is when the load
    // is sent.
    env.service->set_fault(QStringLiteral("/fund_ledger/ledger/%1").arg(env.ledger_id), failure_of_row());
    LedgerEditDialog dialog(QStringLiteral("edit"), env.ledger_id);
    dialog.show();
    // The fields say that the ledger is on its way.
    const auto notice = [&dialog] { return dialog.findChild<QLabel *>(QStringLiteral("view_notice")); };
    // findChild gives null when there is no such label, hence the check before isVisible(). The
    // label is looked up anew on each call, so no pointer is kept across a reload.
    QVERIFY(notice() && notice()->isVisible());
    QCOMPARE(notice()->text(), QStringLiteral("载入中…"));
    QTRY_COMPARE(env.boxes.count(), 1);
    QCOMPARE(env.boxes.texts().first(), text);
    QVERIFY(!dialog.is_loaded());
    QVERIFY(!dialog.button_box->button(QDialogButtonBox::Ok)->isEnabled());
    QVERIFY(dialog.button_box->button(QDialogButtonBox::Cancel)->isEnabled());
    // Over the fields, the failure with its reason and a click that loads again.
    QVERIFY(notice()->isVisible());
    QVERIFY2(notice()->text().contains(text) && notice()->text().contains(QStringLiteral("点击此处重新载入")),
             qPrintable(notice()->text()));
    // The centre of the name field must lie inside the notice, which shows that the notice covers
    // the fields and is not placed beside them.
    QVERIFY(notice()->geometry().contains(dialog.name_edit->geometry().center()));
    // The fault must go before the click, or the second load would fail like the first.
    env.service->clear_fault(QStringLiteral("/fund_ledger/ledger/%1").arg(env.ledger_id));
    QTest::mouseClick(notice(), Qt::LeftButton);
    QTRY_VERIFY(dialog.is_loaded());
    QCOMPARE(dialog.name_edit->text(), QStringLiteral("默认账本"));
    QVERIFY(dialog.button_box->button(QDialogButtonBox::Ok)->isEnabled());
    QVERIFY(!notice()->isVisible());
    // Still the one box from the failed load: a successful retry is silent.
    QCOMPARE(env.boxes.count(), 1);
}

// "新建" of the ledger management dialog: closing the new ledger's dialog while it is being
// created. The ledger lists reload once the service has stored it.
void TestLedgerEditDialog::closed_while_creating()
{
    LedgerTestEnv env;
    QVERIFY(env.isValid());
    LedgerSelectorWidget selector;
    selector.show();
    selector.load_ledgers();
    // The combo holds one entry more than there are ledgers: 2 for one ledger here, 3 for two at
    // the end.
    QTRY_COMPARE(selector.ledger_combo->count(), 2);
    // The delay keeps the create unanswered while its dialog is closed.
    env.delay("/fund_ledger/ledger", 300);
    bool closed = false;
    int listed_at_close = -1;
    // The handler is set before the click on btn_manage, because that click returns only after the
    // modal dialog has ended. Results are carried out in closed and listed_at_close and checked
    // afterwards.
    when_modal<QDialog>([&](QDialog *management) {
        // This comes first because a failing QTRY check returns from the lambda before
        // management->reject() is reached.
        end_later(management, 10000);
        QTRY_VERIFY(selector.ledger_list && selector.ledger_list->count() == 1);
        closed = send_then_close<LedgerEditDialog>(
            selector.btn_new.data(),
            [](LedgerEditDialog *dialog) {
                dialog->name_edit->setText(QStringLiteral("养老账本"));
                return dialog->button_box->button(QDialogButtonBox::Ok);
            },
            QStringLiteral("取消"));
        // Read right after the close, this must still be 1; the list grows to 2 only later, which
        // shows that the reload follows the service's answer and not the closing.
        listed_at_close = selector.ledger_list->count();
        QTRY_COMPARE(selector.ledger_list->count(), 2);
        management->reject();
    });
    QTest::mouseClick(selector.btn_manage, Qt::LeftButton);
    QVERIFY(closed);
    QCOMPARE(listed_at_close, 1);
    QCOMPARE(selector.ledger_combo->count(), 3);
    QCOMPARE(env.service->requests_to("/fund_ledger/ledger").size(), 1);
    // Closing said that the ledger was sent; nothing else needed saying.
    QCOMPARE(env.boxes.texts(), QStringList{LedgerChangeDialog::closed_in_flight_text()});
}

// "新建" of the ledger management dialog, saved: one reload of the ledgers serves both the combo and
// the management list.
void TestLedgerEditDialog::created_ledger_listed_by_one_reload()
{
    LedgerTestEnv env;
    QVERIFY(env.isValid());
    LedgerSelectorWidget selector;
    selector.show();
    selector.load_ledgers();
    QTRY_COMPARE(selector.ledger_combo->count(), 2);
    const QString ledgers = QStringLiteral("/fund_ledger/ledgers");
    // Both start at -1 so that a handler that never runs gives a difference of 0 and fails the
    // check for 1.
    int before = -1;
    int after = -1;
    when_modal<QDialog>([&](QDialog *management) {
        end_later(management, 10000);
        QTRY_VERIFY(selector.ledger_list && selector.ledger_list->count() == 1);
        // The baseline is taken once the management list is filled, so the loads that came before
        // are not counted.
        before = env.service->request_count(ledgers);
        // The inner handler must be waiting before btn_new is clicked, as that click opens the
        // next modal dialog.
        when_modal<LedgerEditDialog>([](LedgerEditDialog *dialog) {
            end_later(dialog);
            dialog->name_edit->setText(QStringLiteral("养老账本"));
            QTest::mouseClick(dialog->button_box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QTest::mouseClick(selector.btn_new.data(), Qt::LeftButton);
        QTRY_COMPARE(selector.ledger_list->count(), 2);
        after = env.service->request_count(ledgers);
        management->reject();
    });
    QTest::mouseClick(selector.btn_manage, Qt::LeftButton);
    QCOMPARE(selector.ledger_combo->count(), 3);
    // If the combo and the management list each fetched the ledgers for themselves, the difference
    // would be 2.
    QCOMPARE(after - before, 1);
    QCOMPARE(env.boxes.count(), 0);
}

// The ledger's edit while another change of the same ledger is on its way (from a dialog closed
// since): OK sends nothing, the box says why, and the form stays usable; once the other change's
// outcome is known, OK sends it, once.
void TestLedgerEditDialog::edit_refused_while_another_is_pending()
{
    LedgerTestEnv env;
    QVERIFY(env.isValid());
    const QString path = QStringLiteral("/fund_ledger/ledger/%1").arg(env.ledger_id);
    LedgerEditDialog dialog(QStringLiteral("edit"), env.ledger_id);
    // This tells the dialog which ledger and which kind of change to register when it saves; the
    // entry made below uses the same kind and id, so the two collide.
    dialog.set_pending_change(LedgerPending::Kind::Ledger, env.ledger_id, LedgerPending::Change::Edit);
    dialog.show();
    QTRY_VERIFY(dialog.is_loaded());
    // The change already pending is a Delete while the dialog wants an Edit: any pending change of
    // the ledger blocks it, not just one of the same sort.
    QVERIFY(LedgerPending::begin(env.user.id, LedgerPending::Kind::Ledger, env.ledger_id,
                                 LedgerPending::Change::Delete));
    // The pending entries are reached through static calls and outlive this slot. A failing check
    // returns early, and without the guard its entry would stay behind for later code in the
    // process.
    auto ended =
        qScopeGuard([&] { LedgerPending::end(env.user.id, LedgerPending::Kind::Ledger, env.ledger_id); });
    QPushButton *ok = dialog.button_box->button(QDialogButtonBox::Ok);
    dialog.name_edit->setText(QStringLiteral("改名"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_COMPARE(env.boxes.texts(), QStringList{LedgerChangeDialog::pending_refusal_text()});
    QVERIFY(!dialog.is_submitting());
    QVERIFY(ok->isEnabled());
    QVERIFY(dialog.isVisible());
    QCOMPARE(env.service->request_count(path), 1); // the form's load only

    // The guard is dismissed before the explicit end, so the entry is ended once and not again at
    // scope exit, after the dialog has registered its own.
    ended.dismiss();
    LedgerPending::end(env.user.id, LedgerPending::Kind::Ledger, env.ledger_id);
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(env.service->last_request(path).method, QByteArray("PUT"));
    // One load and one PUT; the refused click added nothing.
    QCOMPARE(env.service->request_count(path), 2);
    // The dialog's own entry must be cleared after its save, or the next change of this ledger
    // would be refused.
    QVERIFY(!LedgerPending::is_pending(LedgerPending::Kind::Ledger, env.ledger_id));
}

// Widgets need a QApplication, which QTEST_MAIN creates. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestLedgerEditDialog)
#include "tst_ledger_edit_dialog.moc"
