// Password sign-in against the loopback stand-in service.

#include "client_idle.h"
#include "fake_sign_in_target.h"
#include "local_service_fixture.h"
#include "temp_home.h"

#include "common/service_client.h"
#include "components/msg_box.h"
#include "options/option_config.h"
#include "user_ops/login_widget.h"
#include "user_ops/remembered_login.h"
#include "user_ops/start_widget.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>

#include <memory>
#include <optional>
#include <utility>

// Signs in through the start window's form against a local service and checks what the main
// window, the user and the database get to see. Before each test run init() builds a new home,
// database, service, box recorder, fake target and start window. A test decides how the service
// answers /user/login, fills the form and submits it, then lets the event loop run until the
// target has its five calls or the recorder its one box. The answer arrives asynchronously, so the
// outcome can be checked only after that wait.
class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void success_hands_over_in_order();
    void failure_keeps_start_window_data();
    void failure_keeps_start_window();
    void transfer_failure_worded_as_it_was_data();
    void transfer_failure_worded_as_it_was();
    void return_while_pending_sends_nothing_more();

private:
    LoginWidget *form() const { return start->findChild<LoginWidget *>(); }
    // Looks a widget up by object name and type T. If either does not match, the result is null,
    // and the callers use it unchecked.
    template <typename T> T *child(const char *name) const
    {
        return form()->findChild<T *>(QLatin1String(name));
    }
    void fill(const QString &username, const QString &password, bool remember)
    {
        child<QLineEdit>("edit_username")->setText(username);
        child<QLineEdit>("edit_password")->setText(password);
        child<QCheckBox>("checkbox_remember_pwd")->setChecked(remember);
    }

    std::unique_ptr<TempHome> home;
    std::unique_ptr<OptionConfig> config;
    std::unique_ptr<LocalServiceFixture> service;
    std::unique_ptr<MsgBox::Recorder> boxes;
    std::unique_ptr<FakeSignInTarget> target;
    std::unique_ptr<StartWidget> start;
};

// The home comes first because the database path is built from it. The database is open before the
// start window exists, since the login form reads the remembered login while it is constructed.
void TestLogin::init()
{
    home = std::make_unique<TempHome>();
    const QString folder = home->path() + QStringLiteral("/zodururoze/config");
    QVERIFY(QDir().mkpath(folder));
    config = std::make_unique<OptionConfig>();
    QVERIFY(OptionConfig::init_db(folder + QStringLiteral("/config.db")));
    service = std::make_unique<LocalServiceFixture>(10);
    QVERIFY(service->isValid());
    boxes = std::make_unique<MsgBox::Recorder>();
    target = std::make_unique<FakeSignInTarget>();
    start = std::make_unique<StartWidget>(target.get());
    target->start_window = start.get();
    QVERIFY(start->isVisible());
    QVERIFY(form());
}

// The start window holds a raw pointer to the target, so it goes first. The home goes last, after
// the database in its folder.
void TestLogin::cleanup()
{
    start.reset();
    target.reset();
    boxes.reset();
    service.reset();
    config.reset();
    home.reset();
}

void TestLogin::success_hands_over_in_order()
{
    const auto user =
        service->add_signed_in_user(QStringLiteral("13800000001"), QStringLiteral("密码 secret"));
    fill(user.username, user.password, true);
    QTest::mouseClick(child<QPushButton>("btn_login"), Qt::LeftButton);
    QVERIFY(!child<QPushButton>("btn_login")->isEnabled());

    // record() adds "[start visible]" to an entry if the window still showed at that call. The
    // bare names compared next therefore prove that it was hidden for all five calls, and their
    // order is checked with them.
    QTRY_COMPARE_WITH_TIMEOUT(target->calls.size(), 5, 5000);
    // The start window was already closed when the main window received the result. The followed
    // funds are asked for once the window is up, so that a box of theirs follows its start question.
    QCOMPARE(target->calls, QStringList({"set_userinfo", "set_data_context", "show_market_index_widget",
                                         "show_main_window", "update_my_followed_funds"}));
    QVERIFY(!start->isVisible());
    QCOMPARE(boxes->count(), 0);
    QVERIFY(!target->user_info.access_token.isEmpty());
    QCOMPARE(target->user_info.fields.value(QStringLiteral("access_token")).toString(),
             target->user_info.access_token);
    QCOMPARE(target->user_info.username, user.username);
    QCOMPARE(target->data_context, QStringLiteral("remote"));
    QVERIFY(child<QPushButton>("btn_login")->isEnabled());
    QCOMPARE(child<QPushButton>("btn_login")->text(), QStringLiteral("Login"));

    const ServiceRequest request = service->service().last_request(QStringLiteral("/user/login"));
    QCOMPARE(request.method, QByteArray("POST"));
    // Compared byte for byte: username stands before password, no blanks separate the members, and
    // the Chinese characters go out as UTF-8, not as escapes.
    QCOMPARE(request.body, QByteArray(R"({"username":"13800000001","password":"密码 secret"})"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json;charset=UTF-8"));
    QVERIFY(request.header("Authorization").isEmpty());

    // The remembered login was saved first.
    const auto entry = RememberedLogin::load();
    QVERIFY(entry);
    QCOMPARE(entry->username, user.username);
    QCOMPARE(entry->password, user.password);
    QVERIFY(entry->remember);
}

// Status 0 stands for no prepared reply: the service then judges the password itself, as in the
// first row. The titles tell two cases apart: "Error" where the service answered with an error
// status, "Error:" where it answered with a 2xx status that does not give a sign-in.
void TestLogin::failure_keeps_start_window_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const QString refused = QStringLiteral("登录失败，请检查用户名密码是否正确:");
    const QString wrong_status = QStringLiteral("登录失败，请检查网络是否正常，以及用户名密码是否正确。");
    const QString no_token = QStringLiteral("登录失败，服务返回的登录信息中没有访问令牌。");
    // A refused sign-in is no expired one: the service's own words, or the status's reason.
    QTest::newRow("wrong password") << "wrong" << 0 << QByteArray() << "Error"
                                    << refused + "用户名或密码错误（HTTP 401）";
    // The English detail is not shown to the user; the wording for status 401 takes its place.
    QTest::newRow("401 in English") << "secret-1" << 401 << QByteArray(R"({"detail":"Unauthorized"})")
                                    << "Error" << refused + "身份验证未通过（HTTP 401）";
    QTest::newRow("no token") << "secret-1" << 200 << QByteArray(R"({"token_type":"bearer","user_id":1})")
                              << "Error:" << no_token;
    // An empty token counts as none, and so does the number 12 in the next row, which is not
    // converted to text.
    QTest::newRow("empty token") << "secret-1" << 200 << QByteArray(R"({"access_token":""})")
                                 << "Error:" << no_token;
    QTest::newRow("token not text") << "secret-1" << 200 << QByteArray(R"({"access_token":12})")
                                    << "Error:" << no_token;
    QTest::newRow("list body") << "secret-1" << 200 << QByteArray("[1,2]") << "Error:" << no_token;
    QTest::newRow("not json") << "secret-1" << 200 << QByteArray("<html>") << "Error:"
                              << "登录失败，服务返回的登录信息无法解析：返回内容不是有效的 JSON";
    // The body does hold a token, but 201 is not taken as a successful sign-in.
    QTest::newRow("status 201") << "secret-1" << 201 << QByteArray(R"({"access_token":"t"})")
                                << "Error:" << wrong_status;
    QTest::newRow("server error") << "secret-1" << 500 << QByteArray(R"({"error":"x"})") << "Error"
                                  << refused + "服务器内部错误（HTTP 500）";
}

// The fault column picks the branch in the test. A value other than "hang" or "drop" lands in the
// closed-port branch, so a new fault needs its own.
void TestLogin::transfer_failure_worded_as_it_was_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("text");

    // None of them came from the service's judgement of the password: none of them names it.
    QTest::newRow("no answer in time") << "hang"
                                       << "登录失败，服务没有及时应答，请检查网络后重试：请求超时";
    QTest::newRow("connection cut") << "drop"
                                    << "登录失败，连接中断，请检查网络后重试：连接在应答前被关闭";
    QTest::newRow("service not reached") << "closed port"
                                         << "登录失败，请检查网络是否正常：无法连接服务器（连接被拒绝）";
}

void TestLogin::transfer_failure_worded_as_it_was()
{
    QFETCH(QString, fault);
    QFETCH(QString, text);

    const auto user = service->add_signed_in_user();
    std::optional<QByteArray> old_base;
    if (fault == QLatin1String("hang")) {
        net::ServiceClient::set_default_timeout(800);
        service->service().set_no_answer(QStringLiteral("/user/login"));
    } else if (fault == QLatin1String("drop")) {
        service->service().set_drop(QStringLiteral("/user/login"));
    } else {
        // A loopback port nobody listens on.
        QTcpServer probe;
        // Without a port number listen() takes a free port chosen by the system. Once the probe is
        // closed, a connection to that port is refused.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        old_base = qgetenv("TAMREL_FUND_SERVICE_BASE_URL");
        qputenv("TAMREL_FUND_SERVICE_BASE_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
    }
    // Also runs when a failed check returns early. The default timeout and the environment belong
    // to the whole process, so later tests would otherwise inherit the fault. old_base is declared
    // before the guard because the guard refers to it while being destroyed.
    const auto restore = qScopeGuard([&old_base] {
        net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS);
        if (old_base)
            qputenv("TAMREL_FUND_SERVICE_BASE_URL", *old_base);
    });
    // Typed as the user types them, then Return.
    for (const auto &[name, text] :
         {std::pair{"edit_username", user.username}, {"edit_password", user.password}}) {
        // Inside the loop, text is the value to type and hides the fetched message of the same
        // name, which is visible again after the loop.
        auto *field = child<QLineEdit>(name);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
    }
    QTest::keyClick(child<QLineEdit>("edit_password"), Qt::Key_Return);

    QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 15000);
    QCOMPARE(boxes->shown().first().title, QStringLiteral("Error"));
    QCOMPARE(boxes->shown().first().text, text);
    QCOMPARE(boxes->shown().first().icon, QMessageBox::Critical);
    QVERIFY(target->calls.isEmpty());
    QVERIFY(start->isVisible());
    QVERIFY(child<QPushButton>("btn_login")->isEnabled());
    QCOMPARE(child<QLineEdit>("edit_password")->text(), user.password);
}

void TestLogin::failure_keeps_start_window()
{
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, title);
    QFETCH(QString, text);

    const auto user = service->add_signed_in_user();
    if (status != 0)
        service->service().set_reply(QStringLiteral("/user/login"), status, body);
    fill(user.username, password, true);
    QTest::mouseClick(child<QPushButton>("btn_login"), Qt::LeftButton);

    QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 5000);
    QCOMPARE(boxes->shown().first().title, title);
    QCOMPARE(boxes->shown().first().text, text);
    QCOMPARE(boxes->shown().first().icon, QMessageBox::Critical);
    QVERIFY(target->calls.isEmpty());
    QVERIFY(start->isVisible());
    QVERIFY(child<QPushButton>("btn_login")->isEnabled());
    QCOMPARE(child<QPushButton>("btn_login")->text(), QStringLiteral("Login"));
    QCOMPARE(child<QLineEdit>("edit_password")->text(), password);
    // Remember was ticked, yet nothing may be stored: a login is saved after a successful sign-in,
    // not when it is submitted.
    QVERIFY(!RememberedLogin::load());
}

// Keys pressed while a sign-in is pending must not send a second request. The 300 ms delay keeps
// the first one pending while they arrive.
void TestLogin::return_while_pending_sends_nothing_more()
{
    const auto user = service->add_signed_in_user();
    service->service().set_delay(QStringLiteral("/user/login"), 300);
    fill(user.username, user.password, false);

    QTest::keyClick(child<QLineEdit>("edit_password"), Qt::Key_Return);
    QVERIFY(form()->is_login_pending());
    QCOMPARE(child<QPushButton>("btn_login")->text(), QStringLiteral("Logging in..."));
    // Key_Enter is the keypad's key and distinct from Key_Return, so both are tried, the latter
    // from the tick box.
    QTest::keyClick(child<QLineEdit>("edit_password"), Qt::Key_Enter);
    QTest::keyClick(child<QCheckBox>("checkbox_remember_pwd"), Qt::Key_Return);

    QTRY_COMPARE_WITH_TIMEOUT(target->calls.size(), 5, 5000);
    // A second request would have left at the second Return, well before the delayed answer: with
    // the client idle, it has been answered, and so recorded.
    QTRY_VERIFY(client_idle());
    QCOMPARE(service->service().request_count(QStringLiteral("/user/login")), 1);
    // Checked again now that the client is idle: a second hand-over would have added further calls
    // to the list.
    QCOMPARE(target->calls.size(), 5);

    // Not remembered: the number only.
    const auto entry = RememberedLogin::load();
    QVERIFY(entry);
    QCOMPARE(entry->username, user.username);
    QVERIFY(entry->password.isEmpty());
    QVERIFY(!entry->remember);
}

// Makes a main() with the application object that widgets need and runs the private slots as
// tests. The moc file is included below because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
