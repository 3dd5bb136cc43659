// SMS-code sign-in against the loopback stand-in service: the code request and its countdown,
// the sign-in and its failures.

#include "client_idle.h"
#include "fake_sign_in_target.h"
#include "local_service_fixture.h"
#include "temp_home.h"

#include "common/service_client.h"
#include "components/msg_box.h"
#include "user_ops/login_by_sms_widget.h"
#include "user_ops/signup_widget.h"
#include "user_ops/start_widget.h"

#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

// Operates the SMS sign-in page inside a real start window and checks what reaches the service,
// the message boxes and a fake sign-in target that lists the calls made on it. Requests run in the
// background here: a click returns while its request is still pending, so the tests wait for
// requests, boxes or an idle client before they judge the result. The code button is held by two
// things, the running countdown and a pending request, and is free only when both are over. Each
// test function and data row gets its own service, home and window.
class TestSmsLogin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void code_request_and_countdown();
    void code_request_failure_keeps_lock_data();
    void code_request_failure_keeps_lock();
    void code_request_sent_once_outcome_unknown_data();
    void code_request_sent_once_outcome_unknown();
    void sign_in_success();
    void sign_in_failure_data();
    void sign_in_failure();
    void return_while_pending_sends_nothing_more();

private:
    // Searched anew on each call, so no pointer to the page is kept that could outlive the start
    // window.
    LoginBySmsWidget *page() const { return start->findChild<LoginBySmsWidget *>(); }
    // The search is limited to the SMS page, so a widget of the same name elsewhere in the start
    // window is not picked up.
    template <typename T> T *child(const char *name) const
    {
        return page()->findChild<T *>(QLatin1String(name));
    }
    // The settings file inside the temporary home. A successful sign-in writes the number there,
    // and a failed one must not create it.
    QString config_ini() const { return home->path() + QStringLiteral("/zodururoze/config/config.ini"); }
    // Fires the timer's signal by name through the meta-object, so a whole countdown passes
    // without real seconds.
    void tick() { QVERIFY(QMetaObject::invokeMethod(page()->countdown_timer(), "timeout")); }

    std::unique_ptr<TempHome> home;
    std::unique_ptr<LocalServiceFixture> service;
    std::unique_ptr<MsgBox::Recorder> boxes;
    // Takes the place of the main window's side of a sign-in and keeps the order of the calls and
    // the user data handed over.
    std::unique_ptr<FakeSignInTarget> target;
    std::unique_ptr<StartWidget> start;
};

void TestSmsLogin::init()
{
    home = std::make_unique<TempHome>();
    service = std::make_unique<LocalServiceFixture>(10);
    QVERIFY(service->isValid());
    boxes = std::make_unique<MsgBox::Recorder>();
    target = std::make_unique<FakeSignInTarget>();
    // The window and the target point at each other without owning; both are owned by this class.
    start = std::make_unique<StartWidget>(target.get());
    target->start_window = start.get();
    start->findChild<SignupWidget *>()->setCurrentIndex(SignupWidget::SmsLoginPage);
    // The helpers use page() unchecked, so a missing page has to stop the test here.
    QVERIFY(page());
}

// Releases in the reverse order of init(): the start window goes before the target it was given,
// and the temporary home last.
void TestSmsLogin::cleanup()
{
    start.reset();
    target.reset();
    boxes.reset();
    service.reset();
    home.reset();
}

// Checks one accepted code request, then counts through the whole lock and starts it a second
// time.
void TestSmsLogin::code_request_and_countdown()
{
    auto *button = child<QPushButton>("btn_get_code");
    child<QLineEdit>("edit_username")->setText(QStringLiteral("13800000001"));
    QTest::mouseClick(button, Qt::LeftButton);

    // The lock is set by the click itself, before any answer, so a quick second click cannot ask
    // for another message.
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Get verification code"));
    QVERIFY(page()->countdown_timer()->isActive());
    QCOMPARE(page()->countdown_timer()->interval(), 1000);
    QVERIFY(service->wait_for_requests(1, 5000, QStringLiteral("/sms_code/")));
    // The request being recorded is not taken as proof that the code is stored, so the code is
    // waited for separately.
    QTRY_VERIFY(!service->service().last_sms_code(QStringLiteral("13800000001")).isEmpty());
    // Compared byte for byte, so a different spacing or an additional field would fail.
    QCOMPARE(service->service().last_request(QStringLiteral("/sms_code/")).body,
             QByteArray(R"({"mobile":"13800000001"})"));
    QVERIFY(!service->service().last_sms_code(QStringLiteral("13800000001")).isEmpty());
    // The answer is heard before the countdown runs out, as it is for a user.
    QTRY_VERIFY_WITH_TIMEOUT(client_idle(), 10000);
    QCOMPARE(boxes->count(), 0);

    tick();
    QCOMPARE(button->text(), QStringLiteral("Remaining(59)seconds."));
    QVERIFY(!button->isEnabled());
    // With the first tick this makes 59, taking the counter from 60 to 1; the sixtieth tick below
    // releases the button.
    for (int i = 0; i < 58; ++i)
        tick();
    QCOMPARE(button->text(), QStringLiteral("Remaining(1)seconds."));
    QVERIFY(!button->isEnabled());
    tick();
    QCOMPARE(button->text(), QStringLiteral("Get verification code"));
    QVERIFY(button->isEnabled());
    // At the end the counter returns to 60 and the timer stops, so an idle page does not keep
    // ticking.
    QCOMPARE(page()->remainder_seconds_left(), 60);
    QVERIFY(!page()->countdown_timer()->isActive());

    // A new countdown starts again from 59.
    QTest::mouseClick(button, Qt::LeftButton);
    tick();
    QCOMPARE(button->text(), QStringLiteral("Remaining(59)seconds."));
}

// An empty fault leaves the answer to the service, a number is the status to reply with, and
// "closed port" sends the request where nothing listens. An empty log line means that a box is
// expected.
void TestSmsLogin::code_request_failure_keeps_lock_data()
{
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QString>("fault");
    // A status other than 200 shows the box; a request that cannot have reached the service only
    // writes this line to the log.
    QTest::addColumn<QString>("logged");
    // An empty number is not held back by the page; it is sent, and the service refuses it.
    QTest::newRow("number refused (400)") << ""
                                          << "" << QString();
    QTest::newRow("status 500") << "13800000001"
                                << "500" << QString();
    // Only 200 counts as sent, so another status from the success range is a failure as well.
    QTest::newRow("status 201") << "13800000001"
                                << "201" << QString();
    QTest::newRow("service not reached")
        << "13800000001"
        << "closed port" << QStringLiteral("Send sms failed: 无法连接服务器（连接被拒绝）");
}

// On this page a failed code request does not shorten the lock, whether the service answered badly
// or was never reached.
void TestSmsLogin::code_request_failure_keeps_lock()
{
    QFETCH(QString, mobile);
    QFETCH(QString, fault);
    QFETCH(QString, logged);
    // Holds the service address while a row replaces it. Whether it is set also tells the later
    // steps that no request can arrive at the service.
    std::optional<QByteArray> old_base;
    if (fault == QLatin1String("closed port")) {
        // Listening without naming a port lets the system choose a free one. Closing the probe
        // then leaves a port number on which a connection is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        old_base = qgetenv("TAMREL_FUND_SERVICE_BASE_URL");
        // The page already exists at this point, so the row relies on the address being read when
        // the request is made.
        qputenv("TAMREL_FUND_SERVICE_BASE_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
    } else if (!fault.isEmpty()) {
        service->service().set_reply(QStringLiteral("/sms_code/"), fault.toInt(),
                                     R"({"code":"1","msg":"x"})");
    }
    // Runs on each way out, including the early return of a failed check, so later tests find the
    // service address again.
    const auto restore = qScopeGuard([&old_base] {
        if (old_base)
            qputenv("TAMREL_FUND_SERVICE_BASE_URL", *old_base);
    });
    // Has to be set up before the click. It is also a check: the test fails if this warning is not
    // logged.
    if (!logged.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(logged));

    child<QLineEdit>("edit_username")->setText(mobile);
    QTest::mouseClick(child<QPushButton>("btn_get_code"), Qt::LeftButton);
    // With the address replaced nothing arrives at this service, and waiting for a request would
    // only run out of time.
    if (!old_base)
        QVERIFY(service->wait_for_requests(1, 5000, QStringLiteral("/sms_code/")));
    // The reply handled and released.
    QTRY_VERIFY(!page()->is_code_pending());
    QTRY_VERIFY(net::ServiceClient::manager()->findChildren<QNetworkReply *>().isEmpty());
    if (logged.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 5000);
        QCOMPARE(boxes->shown().first().title, QStringLiteral("错误:"));
        QCOMPARE(boxes->shown().first().text,
                 QStringLiteral("Send sms failed, please try again after a while."));
    } else {
        QCOMPARE(boxes->count(), 0);
    }
    // The button stays locked for the rest of its countdown.
    QVERIFY(!child<QPushButton>("btn_get_code")->isEnabled());
    QVERIFY(page()->countdown_timer()->isActive());
}

// Both rows leave open whether a message was sent; the box texts differ in how the answer was
// lost.
void TestSmsLogin::code_request_sent_once_outcome_unknown_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("text");
    QTest::newRow("no answer in time")
        << "hang"
        << "The request for a verification code got no answer in time, so it is not known whether the "
           "message was sent. Please wait for it on your phone; you can ask for a new code when the "
           "countdown ends.";
    // The service sent the message, then the connection closed before its answer: a read would be
    // sent again on a fresh connection, and a second message sent.
    QTest::newRow("sent, then the connection cut")
        << "drop after route"
        << "The connection broke off before the answer to the request for a verification code came, so "
           "it is not known whether the message was sent. Please wait for it on your phone; you can ask "
           "for a new code when the countdown ends.";
}

// Lets the countdown run out while the request is pending, then checks that the unknown outcome
// starts a second, full one. The button may come back only after that.
void TestSmsLogin::code_request_sent_once_outcome_unknown()
{
    QFETCH(QString, fault);
    QFETCH(QString, text);
    const QString mobile = QStringLiteral("13800000001");
    // The default time-out is shared by the whole client, so it is put back even if a check
    // returns early.
    const auto restore =
        qScopeGuard([] { net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS); });
    if (fault == QLatin1String("hang")) {
        // A change is heard until twice its time-out.
        net::ServiceClient::set_default_timeout(1500);
        service->service().set_no_answer(QStringLiteral("/sms_code/"));
    } else {
        service->service().set_drop_after_route(QStringLiteral("/sms_code/"), 1);
    }

    auto *button = child<QPushButton>("btn_get_code");
    auto *number = child<QLineEdit>("edit_username");
    QTest::mouseClick(number, Qt::LeftButton);
    // Selects what the field may already contain, so that the typed number replaces it and is not
    // appended.
    QTest::keyClick(number, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(number, mobile);
    QCOMPARE(number->text(), mobile);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(page()->is_code_pending());
    // The countdown ends while the request is still on its way (the ticks run before any reply can
    // be handled): the button stays locked until its outcome is known.
    for (int i = 0; i < LoginBySmsWidget::COUNTDOWN_SECONDS; ++i)
        tick();
    // The countdown is over and only the pending request still holds the button. The click that
    // follows must do nothing, which the request count further down confirms.
    QVERIFY(!page()->countdown_timer()->isActive());
    QVERIFY(!button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);

    // With a time-out of 1500 ms, heard until twice that, the box is due after about 3 seconds;
    // the limit leaves ample room.
    QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 15000);
    QCOMPARE(boxes->shown().first().title, QStringLiteral("警告:"));
    QCOMPARE(boxes->shown().first().icon, QMessageBox::Warning);
    QCOMPARE(boxes->shown().first().text, text);
    // Sent once: the network layer sent nothing again.
    QTRY_VERIFY(net::ServiceClient::manager()->findChildren<QNetworkReply *>().isEmpty());
    QCOMPARE(service->service().request_count(QStringLiteral("/sms_code/")), 1);
    // No resend at once: a whole new countdown runs before the button comes back.
    QVERIFY(!button->isEnabled());
    QVERIFY(page()->countdown_timer()->isActive());
    // This countdown shows its full value at once, whereas the one started by a click keeps the
    // resting label until the first tick.
    QCOMPARE(button->text(), QStringLiteral("Remaining(60)seconds."));
    tick();
    QCOMPARE(button->text(), QStringLiteral("Remaining(59)seconds."));
    // Starts at 1 because one tick has already run, so the total is exactly COUNTDOWN_SECONDS.
    for (int i = 1; i < LoginBySmsWidget::COUNTDOWN_SECONDS; ++i)
        tick();
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("Get verification code"));
}

// Requests a code, signs in with it and follows the result into the target, the request body and
// the settings file.
void TestSmsLogin::sign_in_success()
{
    const auto user = service->add_signed_in_user(QStringLiteral("13800000009"), QStringLiteral("pw"));
    child<QLineEdit>("edit_username")->setText(user.username);
    QTest::mouseClick(child<QPushButton>("btn_get_code"), Qt::LeftButton);
    QVERIFY(service->wait_for_requests(1, 5000, QStringLiteral("/sms_code/")));
    QTRY_VERIFY(!service->service().last_sms_code(user.username).isEmpty());
    const QString code = service->service().last_sms_code(user.username);
    child<QLineEdit>("edit_password")->setText(code);
    QTest::mouseClick(child<QPushButton>("btn_login"), Qt::LeftButton);

    // Waits for the full number of calls first, so the comparison below does not meet a
    // half-filled list.
    QTRY_COMPARE_WITH_TIMEOUT(target->calls.size(), 4, 5000);
    // The order is part of the check: user and data context are in place before the refresh, and
    // the main window is shown last.
    QCOMPARE(target->calls, QStringList({"set_userinfo", "set_data_context", "refresh", "show_main_window"}));
    QVERIFY(!start->isVisible());
    QCOMPARE(boxes->count(), 0);
    QCOMPARE(target->user_info.username, user.username);
    QCOMPARE(target->user_info.fields.value(QStringLiteral("username")).toString(), user.username);
    QVERIFY(!target->user_info.access_token.isEmpty());
    // Both values go into one arg() call, which fills the places in a single pass, so a percent
    // sign in the first value would not be taken for a marker.
    QCOMPARE(service->service().last_request(QStringLiteral("/mobile_login/")).body,
             QStringLiteral(R"({"mobile":"%1","sms_code":"%2"})").arg(user.username, code).toUtf8());

    // The number is the preview user of the next page.
    QSettings settings(config_ini(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("user_info/preview_user")).toString(), user.username);
    // A page built by itself is enough, since the constructor already fills in the saved number.
    LoginBySmsWidget next(nullptr, nullptr);
    QCOMPARE(next.findChild<QLineEdit *>(QStringLiteral("edit_username"))->text(), user.username);
}

// Status 0 keeps the service's own answer. The rows cover three kinds of failure: a refusal shows
// its msg or a general text, a reply that cannot be used shows what is wrong with it, and a status
// other than 200 shows the network text.
void TestSmsLogin::sign_in_failure_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text"); // the box's whole text

    const QString unreadable = QStringLiteral("解析短信验证码登录信息失败:");
    QTest::newRow("wrong code") << 0 << QByteArray() << "验证码错误或已过期";
    // The type of the code is checked before its value, so a numeric 0 is not success, even beside
    // a msg that says so.
    QTest::newRow("code as number") << 200 << QByteArray(R"({"code":0,"msg":"success","result":{}})")
                                    << "返回的 code 类型不正确";
    QTest::newRow("refused without msg") << 200 << QByteArray(R"({"code":"3"})") << "短信验证码登录失败。";
    // A code of "0" alone is not enough: without a usable result object there is no user to sign
    // in.
    QTest::newRow("success without result")
        << 200 << QByteArray(R"({"code":"0","msg":"ok"})") << unreadable + "返回数据缺少字段 result";
    QTest::newRow("result not an object")
        << 200 << QByteArray(R"({"code":"0","msg":"ok","result":"x"})") << unreadable + "result 不是对象";
    // Valid JSON that is not an object is handled as a refusal without msg, not as unreadable
    // content like the row after next.
    QTest::newRow("list body") << 200 << QByteArray("[]") << "短信验证码登录失败。";
    QTest::newRow("not json") << 200 << QByteArray("oops") << unreadable + "返回内容不是有效的 JSON";
    // The status is judged first, so the success code in this body has no effect.
    QTest::newRow("status 500") << 500 << QByteArray(R"({"code":"0"})")
                                << "Remote request Failed,please check network";
    QTest::newRow("status 204") << 204 << QByteArray() << "Remote request Failed,please check network";
}

// After each kind of failure the page must be ready for another try, with nothing passed to the
// target.
void TestSmsLogin::sign_in_failure()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);

    const auto user = service->add_signed_in_user(QStringLiteral("13800000009"), QStringLiteral("pw"));
    if (status != 0)
        service->service().set_reply(QStringLiteral("/mobile_login/"), status, body);
    child<QLineEdit>("edit_username")->setText(user.username);
    child<QLineEdit>("edit_password")->setText(QStringLiteral("000000"));
    QTest::mouseClick(child<QPushButton>("btn_login"), Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 5000);
    QCOMPARE(boxes->shown().first().title, QStringLiteral("错误:"));
    QCOMPARE(boxes->shown().first().text, text);
    QVERIFY(target->calls.isEmpty());
    QVERIFY(start->isVisible());
    // The button is usable again and its label is back from the "Logging in..." that it shows
    // during a request.
    QVERIFY(child<QPushButton>("btn_login")->isEnabled());
    QCOMPARE(child<QPushButton>("btn_login")->text(), QStringLiteral("Login"));
    // The number is remembered only after a success, so here the file has not even been created.
    QVERIFY(!QFile::exists(config_ini()));
}

// Presses Enter again in the other field while the first sign-in is unanswered, and counts the
// requests that arrived.
void TestSmsLogin::return_while_pending_sends_nothing_more()
{
    // The delay keeps the first sign-in pending long enough for the second key press to fall
    // inside it.
    service->service().set_delay(QStringLiteral("/mobile_login/"), 300);
    child<QLineEdit>("edit_username")->setText(QStringLiteral("13800000009"));
    QTest::keyClick(child<QLineEdit>("edit_password"), Qt::Key_Return);
    QVERIFY(page()->is_login_pending());
    QCOMPARE(child<QPushButton>("btn_login")->text(), QStringLiteral("Logging in..."));
    // Key_Enter is the keypad key, so together with Key_Return above both keys and both fields are
    // covered.
    QTest::keyClick(child<QLineEdit>("edit_username"), Qt::Key_Enter);
    // No account was added and the code field is empty, so the sign-in fails and its one box marks
    // the arrival of the answer.
    QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 5000);
    // A second request would have left at the second Enter, well before the delayed answer: with
    // the client idle, it has been answered, and so recorded.
    QTRY_VERIFY(client_idle());
    QCOMPARE(service->service().request_count(QStringLiteral("/mobile_login/")), 1);
}

// Supplies main() with the application object and runs the slots in the order they are declared.
QTEST_MAIN(TestSmsLogin)
#include "tst_sms_login.moc"
