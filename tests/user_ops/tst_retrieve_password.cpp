// The password reset window against the loopback stand-in service (blocking calls).

#include "local_service_fixture.h"
#include "service_state.h"
#include "temp_home.h"

#include "components/msg_box.h"
#include "user_ops/retrieve_password_dialog.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

// Drives the real reset window with simulated clicks and reads the outcome from three places: the
// window's own widgets, the message boxes caught by the recorder, and the state and requests kept
// by the service. A click returns only once its request has ended, so checks follow it directly,
// and only the window's later deletion has to be waited for. init() builds a fresh service,
// account and window for each test function and data row. Functions ending in _data fill the table
// their namesake is run with, once per row.
class TestRetrievePassword : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void reset_success();
    void change_refused_data();
    void change_refused();
    void checked_before_sending_data();
    void checked_before_sending();
    void code_request_failure();
    void calls_time_out();
    void change_outcome_unknown_data();
    void change_outcome_unknown();

private:
    // Looks a widget up by object name and type. The helpers below use the result unchecked, so
    // the name passed in must exist in the window.
    template <typename T> T *child(const char *name) const
    {
        return dialog->findChild<T *>(QLatin1String(name));
    }
    void set(const char *name, const QString &text) { child<QLineEdit>(name)->setText(text); }
    void click(const char *name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
    // Steps the countdown without waiting a second. The signal is invoked by name because
    // QTimer::timeout cannot be emitted from outside its class.
    void tick() { QVERIFY(QMetaObject::invokeMethod(dialog->countdown_timer(), "timeout")); }
    // The password is copied inside the callback, so no pointer into the state outlives
    // with_state(). An unknown number gives an empty string, which matches neither the old
    // password nor a new one.
    QString stored_password(const QString &mobile)
    {
        QString password;
        service->service().with_state([&](ServiceState &state) {
            if (const ServiceState::User *user = state.user_by_name(mobile))
                password = user->password;
        });
        return password;
    }

    std::unique_ptr<TempHome> home;
    std::unique_ptr<LocalServiceFixture> service;
    // Takes down title, text, icon and parent of each box, which lets a test check them after the
    // click that raised it.
    std::unique_ptr<MsgBox::Recorder> boxes;
    std::unique_ptr<QWidget> beneath; // the window the reset window is opened over
    // Becomes null by itself when the window is deleted, which is how the tests see that a closed
    // window was released.
    QPointer<RetrievePasswordDialog> dialog;
};

// Runs before each test function and each data row, so no account, box or request carries over
// from one to the next.
void TestRetrievePassword::init()
{
    home = std::make_unique<TempHome>();
    service = std::make_unique<LocalServiceFixture>(10);
    QVERIFY(service->isValid());
    // The one account of these tests. Its password "old" is what change_refused() expects to find
    // unchanged.
    service->service().add_user(QStringLiteral("13600000001"), QStringLiteral("old"));
    boxes = std::make_unique<MsgBox::Recorder>();
    beneath = std::make_unique<QWidget>();
    beneath->resize(600, 400);
    beneath->show();
    // The parent matters: tests that close the window expect the last box to belong to this widget
    // instead.
    dialog = new RetrievePasswordDialog(beneath.get());
    // The window is opened with show(), not exec(), so modality is set by hand and control returns
    // to the test function, which then operates the window.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}

void TestRetrievePassword::cleanup()
{
    // Null if the window has already released itself, and deleting null does nothing. Otherwise
    // the window goes first, while its parent, the recorder and the service still exist.
    delete dialog.data();
    boxes.reset();
    beneath.reset();
    service.reset();
    home.reset();
}

// Follows one reset from the code request to the stored password, then takes the recorded request
// apart to check what was sent.
void TestRetrievePassword::reset_success()
{
    QCOMPARE(dialog->size(), QSize(450, 320));
    set("edit_username", QStringLiteral("13600000001"));
    click("btn_get_verify_code");
    QCOMPARE(boxes->count(), 0);
    auto *code_button = child<QPushButton>("btn_get_verify_code");
    QVERIFY(!code_button->isEnabled());
    // The label is still the initial one, since only a tick rewrites it. The comparison is
    // case-sensitive, and the label set after a countdown is spelled with small letters.
    QCOMPARE(code_button->text(), QStringLiteral("Get Verification Code"));
    QVERIFY(dialog->countdown_timer()->isActive());
    // The code is taken from the service, standing in for the message a user would read on the
    // phone.
    const QString code = service->service().last_sms_code(QStringLiteral("13600000001"));
    QVERIFY(!code.isEmpty());
    // The code request names its body type exactly, without a character set.
    QCOMPARE(service->service().last_request(QStringLiteral("/sms_code/")).header("Content-Type"),
             QByteArray("application/json"));

    // Blanks around the number and the code are trimmed; the password is sent as typed.
    set("edit_username", QStringLiteral(" 13600000001 "));
    set("edit_verify_code", QStringLiteral(" ") + code + QStringLiteral(" "));
    set("edit_new_password", QStringLiteral(" 新 pw "));
    set("edit_new_password_confirm", QStringLiteral(" 新 pw "));
    click("btn_modify");

    QCOMPARE(boxes->count(), 1);
    QCOMPARE(boxes->shown().first().title, QStringLiteral("Success"));
    QCOMPARE(boxes->shown().first().text, QStringLiteral("Password successfully changed"));
    QCOMPARE(boxes->shown().first().icon, QMessageBox::Information);
    // The window is hidden at once but deleted only later, from the event loop. QTRY_VERIFY keeps
    // that loop turning, where a plain check could still find the object.
    QVERIFY(!dialog->isVisible());
    QTRY_VERIFY(dialog.isNull()); // released once closed
    // Told as the window closes: the box belongs to the window beneath, and is still the one shown
    // once the reset window is gone.
    QCOMPARE(boxes->count(), 1);
    QCOMPARE(boxes->shown().first().parent, beneath.get());
    // Compared with its blanks, so trimming the password anywhere between the field and the
    // service would show here.
    QCOMPARE(stored_password(QStringLiteral("13600000001")), QStringLiteral(" 新 pw "));

    const ServiceRequest request = service->service().last_request(QStringLiteral("/mobile_update_pwd/"));
    QCOMPARE(request.method, QByteArray("PUT"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // Nobody is signed in at this point; the number and the code in the form are what vouch for
    // the change.
    QVERIFY(request.header("Authorization").isEmpty());
    // QUrlQuery does not read '+' as a blank, so it is turned into %20 first; a typed plus would
    // arrive as %2B and is not touched. For example +%E6%96%B0+pw+ becomes %20%E6%96%B0%20pw%20,
    // which decodes to the password as typed.
    QByteArray form = request.body;
    const QUrlQuery fields(QString::fromUtf8(form.replace('+', "%20")));
    QCOMPARE(fields.queryItemValue(QStringLiteral("mobile"), QUrl::FullyDecoded),
             QStringLiteral("13600000001"));
    QCOMPARE(fields.queryItemValue(QStringLiteral("sms_code"), QUrl::FullyDecoded), code);
    QCOMPARE(fields.queryItemValue(QStringLiteral("new_password"), QUrl::FullyDecoded),
             QStringLiteral(" 新 pw "));
}

// Status 0 leaves the route alone, so the service itself judges the code; other rows replace its
// reply. The text is the reply's msg where one can be read, otherwise a general sentence with the
// HTTP status.
void TestRetrievePassword::change_refused_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");

    QTest::newRow("wrong code") << 0 << QByteArray() << "验证码错误或已过期";
    QTest::newRow("400 with msg") << 400 << QByteArray(R"({"code":"1","msg":"稍后再试"})") << "稍后再试";
    // A numeric 0 does not count as success, even with status 200, and the msg is shown as for
    // other refusals.
    QTest::newRow("code as number") << 200 << QByteArray(R"({"code":0,"msg":"数字"})") << "数字";
    // A readable object without a code is a refusal, whereas a 200 whose body is not JSON leaves
    // the outcome unknown, as in change_outcome_unknown_data().
    QTest::newRow("no code") << 200 << QByteArray(R"({"msg":"无"})") << "无";
    QTest::newRow("no msg") << 200 << QByteArray(R"({"code":"1"})") << "Password change failed (HTTP 200)";
    // An error status settles the matter even when the body cannot be read, so this is a refusal
    // and not an unknown outcome.
    QTest::newRow("not json") << 500 << QByteArray("<html>") << "Password change failed (HTTP 500)";
    // A body nested deeper than any reply of the service is not read, its message neither.
    QTest::newRow("nested too deep") << 400
                                     << QByteArray(R"({"code":"1","msg":"深","deep":)") +
                                            QByteArray(100, '[') + QByteArray(100, ']') + "}"
                                     << "Password change failed (HTTP 400)";
}

// A refusal must leave everything as it was: the window open, the typed password in its field and
// the stored one unchanged. No code was requested here, so 000000 cannot match one.
void TestRetrievePassword::change_refused()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    if (status != 0)
        service->service().set_reply(QStringLiteral("/mobile_update_pwd/"), status, body);

    set("edit_username", QStringLiteral("13600000001"));
    set("edit_verify_code", QStringLiteral("000000"));
    set("edit_new_password", QStringLiteral("new"));
    set("edit_new_password_confirm", QStringLiteral("new"));
    click("btn_modify");

    QCOMPARE(boxes->count(), 1);
    QCOMPARE(boxes->shown().first().title, QStringLiteral("Error"));
    QCOMPARE(boxes->shown().first().text, text);
    QCOMPARE(boxes->shown().first().icon, QMessageBox::Warning);
    QVERIFY(dialog->isVisible());
    QCOMPARE(child<QLineEdit>("edit_new_password")->text(), QStringLiteral("new"));
    QCOMPARE(stored_password(QStringLiteral("13600000001")), QStringLiteral("old"));
}

// These rows are stopped inside the window. The number is left empty in each, and no row expects a
// complaint about it.
void TestRetrievePassword::checked_before_sending_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const QString differ = QStringLiteral("The new passwords entered twice do not match");
    // The passwords differ only by a leading blank, so they are compared untrimmed. The code is
    // empty as well, which shows that the mismatch is reported before the missing code.
    QTest::newRow("differ (first test wins)") << ""
                                              << " pw"
                                              << "pw"
                                              << "Warning" << differ;
    // Two blanks count as no code, because the code is trimmed before it is tested.
    QTest::newRow("blank code") << "  "
                                << "pw"
                                << "pw"
                                << "Error" << QStringLiteral("The SMS verification code cannot be empty！");
    // A password of blanks alone is refused, although blanks around other characters are kept, as
    // reset_success() shows.
    QTest::newRow("blank password") << "123456"
                                    << "   "
                                    << "   "
                                    << "Error" << QStringLiteral("The new password cannot be empty!");
}

void TestRetrievePassword::checked_before_sending()
{
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, title);
    QFETCH(QString, text);
    set("edit_verify_code", code);
    set("edit_new_password", password);
    set("edit_new_password_confirm", confirm);
    click("btn_modify");

    QCOMPARE(boxes->count(), 1);
    QCOMPARE(boxes->shown().first().title, title);
    QCOMPARE(boxes->shown().first().text, text);
    QCOMPARE(boxes->shown().first().icon, QMessageBox::Warning);
    // Counted without a path, so a request to a different route would be noticed too.
    QCOMPARE(service->service().request_count(), 0);
    QVERIFY(dialog->isVisible());
}

// Covers both ends of the lock on the button: a refused request gives it back at once, an accepted
// one only after the full countdown.
void TestRetrievePassword::code_request_failure()
{
    set("edit_username", QStringLiteral("not a number"));
    click("btn_get_verify_code");
    QCOMPARE(boxes->count(), 1);
    QCOMPARE(boxes->shown().first().title, QStringLiteral("Error"));
    QCOMPARE(boxes->shown().first().icon, QMessageBox::Critical);
    // The service's own body follows the text.
    QCOMPARE(boxes->shown().first().text,
             QStringLiteral("Send sms failed, please try again after a while."
                            R"({"code":"1","msg":"手机号码格式不正确","result":null})"));
    // The service plainly refused, so no message is on its way and the user may correct the number
    // and ask again. Compare calls_time_out(), where the button stays locked.
    QVERIFY(child<QPushButton>("btn_get_verify_code")->isEnabled());
    QVERIFY(!dialog->countdown_timer()->isActive());

    // After a successful request the countdown runs from 59 down and gives the button back.
    set("edit_username", QStringLiteral("13600000001"));
    click("btn_get_verify_code");
    auto *button = child<QPushButton>("btn_get_verify_code");
    tick();
    QCOMPARE(button->text(), QStringLiteral("Remaining(59)seconds."));
    // One tick has run already, so 58 more make 59 and the counter goes from 60 to 1. The next
    // tick, the sixtieth, ends the countdown.
    for (int i = 0; i < 58; ++i)
        tick();
    QCOMPARE(button->text(), QStringLiteral("Remaining(1)seconds."));
    QVERIFY(!button->isEnabled());
    tick();
    QCOMPARE(button->text(), QStringLiteral("Get verification code"));
    QVERIFY(button->isEnabled());
    // The counter is set back to its full value, ready for the next request.
    QCOMPARE(dialog->remainder_seconds_left(), 60);
}

void TestRetrievePassword::calls_time_out()
{
    // Pins the default of ten seconds before the next line shortens it for this window, so that
    // the test need not wait that long.
    QCOMPARE(int(RetrievePasswordDialog::REQUEST_TIMEOUT_MS), 10000);
    dialog->set_request_timeout(300);
    service->service().set_no_answer(QStringLiteral("/sms_code/"));

    // A code request that went out without a whole reply may have sent the message: said so, and
    // the button stays locked for the countdown instead of inviting a second request at once.
    set("edit_username", QStringLiteral("13600000001"));
    click("btn_get_verify_code");
    QCOMPARE(boxes->count(), 1);
    QCOMPARE(boxes->shown().at(0).title, QStringLiteral("Warning"));
    QCOMPARE(boxes->shown().at(0).icon, QMessageBox::Warning);
    QCOMPARE(boxes->shown().at(0).text,
             QStringLiteral("The request for a verification code got no whole answer, so it is not known "
                            "whether the message was sent. Please wait for it on your phone; you can ask for "
                            "a new code when the countdown ends."));
    auto *button = child<QPushButton>("btn_get_verify_code");
    QVERIFY(!button->isEnabled());
    QVERIFY(dialog->countdown_timer()->isActive());
    // The request did arrive, which is why the window may not claim that no message was sent.
    QCOMPARE(service->service().request_count(QStringLiteral("/sms_code/")), 1);
    for (int i = 0; i < RetrievePasswordDialog::COUNTDOWN_SECONDS; ++i)
        tick();
    QVERIFY(button->isEnabled());
}

// The body is used only by rows with a real HTTP status; zero and the negative values select a
// fault of the connection instead.
void TestRetrievePassword::change_outcome_unknown_data()
{
    QTest::addColumn<int>("status"); // 0: no answer; -1: changed, then the connection dropped;
                                     // -2: changed, then half of the answer
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("no reply before the time-out") << 0 << QByteArray();
    QTest::newRow("changed, then dropped") << -1 << QByteArray();
    QTest::newRow("changed, half of its body") << -2 << QByteArray();
    // The status reports success but the body confirms nothing, so the change can be neither
    // assumed nor ruled out.
    QTest::newRow("200 not JSON") << 200 << QByteArray("<html>");
    QTest::newRow("204 empty") << 204 << QByteArray();
}

// Puts the route into the row's fault, sends one change and expects a warning in place of success
// or error. Unlike a refusal, this closes the window.
void TestRetrievePassword::change_outcome_unknown()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    dialog->set_request_timeout(300);
    const QString path = QStringLiteral("/mobile_update_pwd/");
    if (status == 0)
        service->service().set_no_answer(path);
    else if (status == -1)
        service->service().set_drop_after_route(path);
    else if (status == -2)
        service->service().set_cut_after_half_body(path);
    else
        service->service().set_reply(path, status, body);

    set("edit_username", QStringLiteral("13600000001"));
    set("edit_verify_code", QStringLiteral("123456"));
    set("edit_new_password", QStringLiteral("new"));
    set("edit_new_password_confirm", QStringLiteral("new"));
    click("btn_modify");

    // The service may have changed the password and used up the code: said plainly, and the window
    // closes, so the change is not sent again blindly.
    QCOMPARE(boxes->count(), 1);
    QCOMPARE(boxes->shown().first().title, QStringLiteral("Warning"));
    QCOMPARE(boxes->shown().first().icon, QMessageBox::Warning);
    QCOMPARE(
        boxes->shown().first().text,
        QStringLiteral("The outcome of the password change is unknown: the service may have changed the "
                       "password. Sign in with the new password first; change it again only if that fails."));
    QVERIFY(!dialog->isVisible());
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(boxes->count(), 1);
    QCOMPARE(boxes->shown().first().parent, beneath.get());
    // Exactly one request arrived, so a dropped connection did not make the network layer repeat
    // the change.
    QCOMPARE(service->service().requests_to(path).size(), 1);
}

// Creates the application object the widgets need and runs the private slots. The .moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestRetrievePassword)
#include "tst_retrieve_password.moc"
