// The account calls against the stand-in service: registration, the SMS code and the feedback
// note, each with its reply cases and its request.
#include "local_service_fixture.h"
#include "service_outcome.h"
#include "temp_home.h"

#include "common/token_manager.h"
#include "services/account.h"

#include <QObject>
#include <QTest>

namespace {

const QString REGISTER = QStringLiteral("/user/register");
const QString SMS = QStringLiteral("/sms_code/");
const QString FEEDBACK = QStringLiteral("/common/feedback");

} // namespace

class TestAccount : public QObject
{
    Q_OBJECT

private slots:
    void registration_data();
    void registration();
    void sms_code_data();
    void sms_code();
    void feedback_data();
    void feedback();
    void dropped_with_its_context();

private:
    void add_cases(bool created);

    TempHome home_;
    LocalServiceFixture service_;
};

// status 0: the stand-in's own reply; stage -1: done.
void TestAccount::add_cases(bool created)
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("text"); // the failure's text begins with it

    const int done = -1;
    const int success = created ? 201 : 200;
    QTest::newRow("stand-in reply") << 0 << QByteArray() << false << done << QString();
    QTest::newRow("success, not JSON") << success << QByteArray("<html>") << false << done << QString();
    QTest::newRow("success, code as text")
        << success << QByteArray(R"({"code":"500"})") << false << done << QString();
    QTest::newRow("dropped") << 0 << QByteArray() << true << int(services::Stage::Network) << QString();
}

void TestAccount::registration_data()
{
    add_cases(true);
    QTest::newRow("refused with a text")
        << 400 << QByteArray(R"({"error":"用户已存在"})") << false << int(services::Stage::Network)
        << QStringLiteral("网络:用户已存在");
    QTest::newRow("refused without one") << 400 << QByteArray("{}") << false << int(services::Stage::Network)
                                         << QStringLiteral("网络:请求参数错误");
    QTest::newRow("200 is no account")
        << 200 << QByteArray("{}") << false << int(services::Stage::Status) << QString();
}

void TestAccount::registration()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, drop);
    QFETCH(int, stage);
    QFETCH(QString, text);
    service_->clear();
    if (drop)
        service_->set_drop(REGISTER);
    else if (status != 0)
        service_->set_reply(REGISTER, status, body);

    QObject context;
    DoneOutcome outcome;
    services::register_user(QStringLiteral("13800000009"), QStringLiteral("secret-9"),
                            {QStringLiteral("网络:"), QStringLiteral("注册失败")}, &context, outcome.done(),
                            outcome.failed());
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.answers, 1);
    QCOMPARE(outcome.finished, stage < 0);
    if (stage >= 0) {
        QCOMPARE(int(outcome.failure->stage), stage);
        QVERIFY2(outcome.failure->text.startsWith(drop ? QStringLiteral("网络:") : text),
                 qPrintable(outcome.failure->text));
    }
    QCOMPARE(service_->last_request(REGISTER).body,
             QByteArray(R"({"username":"13800000009","password":"secret-9"})"));
}

void TestAccount::sms_code_data()
{
    add_cases(false);
    QTest::newRow("server error") << 500 << QByteArray(R"({"error":"boom"})") << false
                                  << int(services::Stage::Network) << QString();
}

void TestAccount::sms_code()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, drop);
    QFETCH(int, stage);
    service_->clear();
    if (drop)
        service_->set_drop(SMS);
    else if (status != 0)
        service_->set_reply(SMS, status, body);

    QObject context;
    DoneOutcome outcome;
    services::send_sms_code(QStringLiteral("13800000001"), &context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.answers, 1);
    QCOMPARE(outcome.finished, stage < 0);
    if (stage >= 0)
        QCOMPARE(int(outcome.failure->stage), stage);
    QCOMPARE(service_->last_request(SMS).body, QByteArray(R"({"mobile":"13800000001"})"));
}

void TestAccount::feedback_data()
{
    add_cases(true);
    QTest::newRow("refused with a text") << 400 << QByteArray(R"({"error":"太长"})") << false
                                         << int(services::Stage::Status) << QStringLiteral("提交失败:太长");
    QTest::newRow("refused without one") << 500 << QByteArray("<html>") << false
                                         << int(services::Stage::Status) << QStringLiteral("提交失败:");
}

void TestAccount::feedback()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, drop);
    QFETCH(int, stage);
    QFETCH(QString, text);
    const LocalServiceFixture::User user = service_.add_signed_in_user();
    TokenManager::instance().set_token(user.token);
    service_->clear_faults();
    service_->clear_requests();
    if (drop)
        service_->set_drop(FEEDBACK);
    else if (status != 0)
        service_->set_reply(FEEDBACK, status, body);

    QObject context;
    DoneOutcome outcome;
    services::send_feedback(7, QStringLiteral("138"), QStringLiteral("Linux"), QStringLiteral("1.0.0"),
                            QStringLiteral("zoduru-roze"), QStringLiteral("好"), QStringLiteral("提交失败:"),
                            &context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QCOMPARE(outcome.answers, 1);
    QCOMPARE(outcome.finished, stage < 0);
    if (stage >= 0) {
        QCOMPARE(int(outcome.failure->stage), stage);
        QVERIFY2(outcome.failure->text.startsWith(drop ? QStringLiteral("提交失败:") : text),
                 qPrintable(outcome.failure->text));
    }
    const ServiceRequest request = service_->last_request(FEEDBACK);
    QCOMPARE(request.body, QByteArray(R"({"app_name":"zoduru-roze","content":"好","mobile":"138",)"
                                      R"("platform":"Linux","user_id":7,"version":"1.0.0"})"));
    QVERIFY(request.has_header("Authorization"));
}

void TestAccount::dropped_with_its_context()
{
    service_->clear();
    service_->set_delay(REGISTER, 200);
    DoneOutcome outcome;
    {
        QObject context;
        services::register_user(QStringLiteral("a"), QStringLiteral("b"), {}, &context, outcome.done(),
                                outcome.failed());
    }
    QVERIFY(!outcome.wait(600));
}

QTEST_MAIN(TestAccount)
#include "tst_account.moc"
