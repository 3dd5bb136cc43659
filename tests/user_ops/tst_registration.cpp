// Registration against the loopback stand-in service, and the page switches of the stack.

#include "local_service_fixture.h"
#include "service_state.h"
#include "temp_home.h"

#include "common/service_client.h"
#include "components/msg_box.h"
#include "options/option_config.h"
#include "services/change_sender.h"
#include "user_ops/login_widget.h"
#include "user_ops/reg_widget.h"
#include "user_ops/remembered_login.h"
#include "user_ops/signup_widget.h"

#include <QDir>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <memory>

class TestRegistration : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void success_leads_to_sign_in_page();
    void created_whatever_the_body_data();
    void created_whatever_the_body();
    void refused_by_service_data();
    void refused_by_service();
    void checked_before_sending_data();
    void checked_before_sending();
    void timed_out_leads_to_sign_in();
    void late_answer_is_told();
    void cut_after_storing_leads_to_sign_in_data();
    void cut_after_storing_leads_to_sign_in();

private:
    RegWidget *page() const { return stack->findChild<RegWidget *>(); }
    template <typename T> T *child(const char *name) const
    {
        return page()->findChild<T *>(QLatin1String(name));
    }
    void fill(const QString &username, const QString &password, const QString &again)
    {
        child<QLineEdit>("edit_username")->setText(username);
        child<QLineEdit>("edit_password")->setText(password);
        child<QLineEdit>("edit_password_another")->setText(again);
    }

    // The sign-in page after a registration: it holds the number just registered, without the
    // password remembered for another number.
    void verify_sign_in_page_holds(const QString &number)
    {
        QCOMPARE(stack->currentIndex(), int(SignupWidget::PasswordLoginPage));
        auto *login = stack->findChild<LoginWidget *>();
        QVERIFY(login);
        QCOMPARE(login->findChild<QLineEdit *>(QStringLiteral("edit_username"))->text(), number);
        QCOMPARE(login->findChild<QLineEdit *>(QStringLiteral("edit_password"))->text(), QString());
    }

    // The outcome box is told as the registration page gives way to the sign-in page: it belongs to
    // the window beneath (the window holding the stack), never to the page that goes, and is the box
    // shown.
    void verify_told_beneath()
    {
        QCOMPARE(boxes->count(), 1);
        QCOMPARE(boxes->shown().first().parent, static_cast<QWidget *>(stack.get()));
        QVERIFY(page()->isHidden());
    }

    std::unique_ptr<TempHome> home;
    std::unique_ptr<OptionConfig> config;
    std::unique_ptr<LocalServiceFixture> service;
    std::unique_ptr<MsgBox::Recorder> boxes;
    std::unique_ptr<SignupWidget> stack;
};

void TestRegistration::init()
{
    home = std::make_unique<TempHome>();
    // The sign-in page remembers another number with its password.
    const QString folder = home->path() + QStringLiteral("/zodururoze/config");
    QVERIFY(QDir().mkpath(folder));
    config = std::make_unique<OptionConfig>();
    QVERIFY(OptionConfig::init_db(folder + QStringLiteral("/config.db")));
    QVERIFY(RememberedLogin::save(QStringLiteral("13900000009"), QStringLiteral("other"), true));
    service = std::make_unique<LocalServiceFixture>(10);
    QVERIFY(service->isValid());
    boxes = std::make_unique<MsgBox::Recorder>();
    stack = std::make_unique<SignupWidget>(nullptr, nullptr);
    QCOMPARE(
        stack->findChild<LoginWidget *>()->findChild<QLineEdit *>(QStringLiteral("edit_username"))->text(),
        QStringLiteral("13900000009"));
    stack->setCurrentIndex(SignupWidget::RegistrationPage);
    QVERIFY(page());
}

void TestRegistration::cleanup()
{
    stack.reset();
    boxes.reset();
    service.reset();
    config.reset();
    home.reset();
}

void TestRegistration::success_leads_to_sign_in_page()
{
    fill(QStringLiteral("13700000001"), QStringLiteral(" pass word "), QStringLiteral(" pass word "));
    QTest::mouseClick(child<QPushButton>("btn_reg"), Qt::LeftButton);
    QVERIFY(!child<QPushButton>("btn_reg")->isEnabled());
    QCOMPARE(child<QPushButton>("btn_reg")->text(), QStringLiteral("注册中"));

    QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 5000);
    QCOMPARE(boxes->shown().first().title, QStringLiteral("Information"));
    QCOMPARE(boxes->shown().first().icon, QMessageBox::Information);
    verify_sign_in_page_holds(QStringLiteral("13700000001"));
    verify_told_beneath();
    QVERIFY(child<QPushButton>("btn_reg")->isEnabled());
    QCOMPARE(child<QPushButton>("btn_reg")->text(), QStringLiteral("Sign up"));

    // Sent as typed (blanks kept); the repeated password is not sent.
    QCOMPARE(service->service().last_request(QStringLiteral("/user/register")).body,
             QByteArray(R"({"username":"13700000001","password":" pass word "})"));
    // The service now holds the account with that password.
    QString stored;
    service->service().with_state([&](ServiceState &state) {
        if (const ServiceState::User *user = state.user_by_name(QStringLiteral("13700000001")))
            stored = user->password;
    });
    QCOMPARE(stored, QStringLiteral(" pass word "));
}

// 201 means the account exists: the information box and the sign-in page, whatever the body.
void TestRegistration::created_whatever_the_body_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("not json") << QByteArray("<html>");
    QTest::newRow("error member") << QByteArray(R"({"error":"已存在"})");
}

void TestRegistration::created_whatever_the_body()
{
    QFETCH(QByteArray, body);
    service->service().set_reply(QStringLiteral("/user/register"), 201, body);
    fill(QStringLiteral("13700000001"), QStringLiteral("secret"), QStringLiteral("secret"));
    QTest::mouseClick(child<QPushButton>("btn_reg"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 5000);
    QCOMPARE(boxes->shown().first().title, QStringLiteral("Information"));
    QCOMPARE(stack->currentIndex(), int(SignupWidget::PasswordLoginPage));
    QCOMPARE(service->service().request_count(QStringLiteral("/user/register")), 1);
}

void TestRegistration::refused_by_service_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");

    const QString refused = QStringLiteral("Data request failed. If you are registered, please log in:");
    QTest::newRow("existing user") << 0 << QByteArray() << refused + "该手机号已注册（HTTP 400）";
    // A registration carries no sign-in token: a 401 is no expired sign-in.
    QTest::newRow("401") << 401 << QByteArray(R"({"error":"注册需要邀请码"})")
                         << refused + "注册需要邀请码（HTTP 401）";
    QTest::newRow("200 with error") << 200 << QByteArray(R"({"error":"暂停注册"})") << "暂停注册";
    QTest::newRow("200 without error") << 200 << QByteArray(R"({"id":1})") << "Registration failed";
}

void TestRegistration::refused_by_service()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    if (status == 0)
        service->service().add_user(QStringLiteral("13700000001"), QStringLiteral("old"));
    else
        service->service().set_reply(QStringLiteral("/user/register"), status, body);

    fill(QStringLiteral("13700000001"), QStringLiteral("secret"), QStringLiteral("secret"));
    QTest::mouseClick(child<QPushButton>("btn_reg"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 5000);
    QCOMPARE(boxes->shown().first().title, QStringLiteral("Error"));
    QCOMPARE(boxes->shown().first().icon, QMessageBox::Critical);
    QCOMPARE(boxes->shown().first().text, text);
    QCOMPARE(stack->currentIndex(), int(SignupWidget::RegistrationPage));
    QVERIFY(child<QPushButton>("btn_reg")->isEnabled());
    QCOMPARE(child<QPushButton>("btn_reg")->text(), QStringLiteral("Sign up"));
}

void TestRegistration::checked_before_sending_data()
{
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("again");
    QTest::addColumn<QString>("text");

    const QString empty = QStringLiteral("Username or password cannot be empty.");
    const QString differ = QStringLiteral("The passwords entered do not match.");
    QTest::newRow("passwords differ") << "13700000001"
                                      << "secret"
                                      << "secreT" << differ;
    QTest::newRow("differ by a blank") << "13700000001"
                                       << "secret"
                                       << "secret " << differ;
    QTest::newRow("no number") << ""
                               << "secret"
                               << "secret" << empty;
    QTest::newRow("blank password") << "13700000001"
                                    << "   "
                                    << "   " << empty;
    QTest::newRow("no repeat") << "13700000001"
                               << "secret"
                               << "" << empty;
}

void TestRegistration::checked_before_sending()
{
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(QString, again);
    QFETCH(QString, text);
    fill(username, password, again);
    QTest::mouseClick(child<QPushButton>("btn_reg"), Qt::LeftButton);

    QCOMPARE(boxes->count(), 1);
    QCOMPARE(boxes->shown().first().title, QStringLiteral("Warning"));
    QCOMPARE(boxes->shown().first().text, text);
    QVERIFY(child<QPushButton>("btn_reg")->isEnabled());
    QTest::qWait(50); // short bounded wait: proves that no request reaches the service
    QCOMPARE(service->service().request_count(), 0);
}

// No reply before the time-out: the account may exist, so the page says so and leads to the sign-in
// instead of inviting a second registration. The page is reached as the user reaches it, from the
// sign-in page.
void TestRegistration::timed_out_leads_to_sign_in()
{
    net::ServiceClient::set_default_timeout(300);
    const auto restore =
        qScopeGuard([] { net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS); });
    service->service().set_no_answer(QStringLiteral("/user/register"));
    stack->setCurrentIndex(SignupWidget::PasswordLoginPage);
    auto *nav = stack->findChild<QPushButton *>(QStringLiteral("btn_nav_reg"));
    QVERIFY(nav);
    nav->click();
    QCOMPARE(stack->currentIndex(), int(SignupWidget::RegistrationPage));

    fill(QStringLiteral("13700000001"), QStringLiteral("secret"), QStringLiteral("secret"));
    QTest::mouseClick(child<QPushButton>("btn_reg"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 5000);
    QCOMPARE(boxes->shown().first().title, QStringLiteral("Information"));
    QCOMPARE(boxes->shown().first().icon, QMessageBox::Information);
    QCOMPARE(
        boxes->shown().first().text,
        QStringLiteral("The registration request timed out and its outcome is unknown: the account may have "
                       "been created. Please try to log in with this mobile number before registering "
                       "again."));
    verify_sign_in_page_holds(QStringLiteral("13700000001"));
    verify_told_beneath();
    QCOMPARE(service->service().request_count(QStringLiteral("/user/register")), 1);
    QVERIFY(child<QPushButton>("btn_reg")->isEnabled());
    QCOMPARE(child<QPushButton>("btn_reg")->text(), QStringLiteral("Sign up"));
}

// A registration without its answer by the one limit of every change is told unknown then, and
// not offered again while it is still heard; its answer, which comes within the transfer's limit,
// is told as it comes, over the window the user is in, and the page offers registering again.
void TestRegistration::late_answer_is_told()
{
    net::ServiceClient::set_default_timeout(4000);
    services::ChangeSender::set_unknown_after_ms(300);
    const auto restore = qScopeGuard([] {
        net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS);
        services::ChangeSender::set_unknown_after_ms(-1);
    });
    const QString path = QStringLiteral("/user/register");
    service->service().set_delay(path, 2000);
    fill(QStringLiteral("13700000001"), QStringLiteral("secret"), QStringLiteral("secret"));
    QTest::mouseClick(child<QPushButton>("btn_reg"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 5000);
    QCOMPARE(
        boxes->shown().first().text,
        QStringLiteral("The registration request timed out and its outcome is unknown: the account may have "
                       "been created. Please try to log in with this mobile number before registering "
                       "again."));
    verify_sign_in_page_holds(QStringLiteral("13700000001"));
    // Still heard: registering again is not offered, and the button says why.
    auto *reg = child<QPushButton>("btn_reg");
    QVERIFY(!reg->isEnabled());
    QVERIFY(!reg->toolTip().isEmpty());
    QVERIFY(reg->styleSheet().contains(QStringLiteral(":disabled")));

    QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 2, 10000);
    QCOMPARE(boxes->shown().last().title, QStringLiteral("Information"));
    QCOMPARE(boxes->shown().last().text,
             QStringLiteral("The registration whose outcome was unknown has been answered: your account was "
                            "created. Please sign in with this mobile number."));
    QCOMPARE(boxes->shown().last().parent, static_cast<QWidget *>(stack.get()));
    QVERIFY(reg->isEnabled());
    QVERIFY(reg->toolTip().isEmpty());
    QCOMPARE(service->service().request_count(path), 1);
}

// A registration the service stores, then its connection cut (before the status line, or in the
// middle of the body): of unknown outcome, told as such, and the user is sent to sign in instead of
// registering again; the account exists once.
void TestRegistration::cut_after_storing_leads_to_sign_in_data()
{
    QTest::addColumn<bool>("half_body");
    QTest::newRow("dropped before the status line") << false;
    QTest::newRow("half of its body") << true;
}

void TestRegistration::cut_after_storing_leads_to_sign_in()
{
    QFETCH(bool, half_body);
    const QString path = QStringLiteral("/user/register");
    if (half_body)
        service->service().set_cut_after_half_body(path);
    else
        service->service().set_drop_after_route(path);
    fill(QStringLiteral("13700000001"), QStringLiteral("secret"), QStringLiteral("secret"));
    QTest::mouseClick(child<QPushButton>("btn_reg"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(boxes->count(), 1, 5000);
    QCOMPARE(boxes->shown().first().title, QStringLiteral("Information"));
    QCOMPARE(boxes->shown().first().text,
             QStringLiteral("No whole reply to the registration came and its outcome is unknown: the account "
                            "may have been created. Please try to log in with this mobile number before "
                            "registering again."));
    verify_sign_in_page_holds(QStringLiteral("13700000001"));
    verify_told_beneath();
    QCOMPARE(service->service().request_count(path), 1);
    bool exists = false;
    service->service().with_state(
        [&](ServiceState &state) { exists = state.user_by_name(QStringLiteral("13700000001")) != nullptr; });
    QVERIFY(exists);
}

QTEST_MAIN(TestRegistration)
#include "tst_registration.moc"
