// The account calls against the stand-in service: the two sign-ins, registration, the SMS code,
// the password reset and the feedback note, each with its reply cases and its request.
#include "client_idle.h"
#include "local_service_fixture.h"
#include "service_outcome.h"
#include "service_state.h"
#include "temp_home.h"

#include "common/json_limits.h"
#include "common/service_client.h"
#include "common/token_manager.h"
#include "services/account.h"
#include "services/change_sender.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QUrlQuery>
#include <memory>

namespace {

const QString REGISTER = QStringLiteral("/user/register");
const QString SMS = QStringLiteral("/sms_code/");
const QString FEEDBACK = QStringLiteral("/common/feedback");
const QString LOGIN = QStringLiteral("/user/login");
const QString SMS_LOGIN = QStringLiteral("/mobile_login/");
const QString RESET = QStringLiteral("/mobile_update_pwd/");
const QString MOBILE = QStringLiteral("13600000001");

// A body nested deeper than any reply of the service, with a message on top.
QByteArray deeply_nested(const QByteArray &top)
{
    return "{" + top + ",\"deep\":" + QByteArray(100, '[') + QByteArray(100, ']') + "}";
}

} // namespace

class TestAccount : public QObject
{
    Q_OBJECT

private slots:
    void sign_in_data();
    void sign_in();
    void sign_in_answer_read_whole();
    void sign_in_by_sms_data();
    void sign_in_by_sms();
    void reset_code_data();
    void reset_code();
    void reset_password_data();
    void reset_password();
    void blocking_calls_time_out();
    void registration_data();
    void registration();
    void sms_code_data();
    void sms_code();
    void feedback_data();
    void feedback();
    void dropped_with_its_context();
    void limits_by_what_it_changes_data();
    void limits_by_what_it_changes();

private:
    // The cases every call of add_cases shares; a change (`change`) has an unknown outcome where
    // its connection is cut once it may have gone out, and fails only where it cannot have reached
    // the service.
    void add_cases(bool created, bool change);
    // Sets the fault of the row (Fault) on `path`; the returned guard undoes a changed address.
    std::shared_ptr<void> apply_fault(const QString &path);
    // Columns of the sign-in tables; stage -1: an answer with a token.
    static void add_sign_in_columns();
    void check_sign_in(const ServiceOutcome<services::UserInfo> &outcome);

    TempHome home_;
    LocalServiceFixture service_;
};

namespace {

// How a row's request ends (add_cases' column `fault`).
enum Fault {
    NoFault,
    Dropped,        // the connection closed at once, before the route ran
    DroppedStored,  // the route ran (a change stored), then the connection closed before the status
    HalfBodyStored, // the route ran, then the status line, headers and half the body, then a close
    NotSent,        // nothing listens at the address: the connection is refused
};

constexpr int done_stage = -1;
constexpr int unknown_stage = -2; // a change of unknown outcome (its cause in `text`)

} // namespace

// status 0: the stand-in's own reply; stage done_stage: done.
void TestAccount::add_cases(bool created, bool change)
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("text"); // the failure's whole text, or the cause of an unknown outcome

    const int success = created ? 201 : 200;
    const int network = int(services::Stage::Network);
    QTest::newRow("stand-in reply") << 0 << QByteArray() << int(NoFault) << done_stage << QString();
    QTest::newRow("success, not JSON")
        << success << QByteArray("<html>") << int(NoFault) << done_stage << QString();
    QTest::newRow("success, code as text")
        << success << QByteArray(R"({"code":"500"})") << int(NoFault) << done_stage << QString();
    if (!change) {
        QTest::newRow("dropped") << 0 << QByteArray() << int(Dropped) << network << QString();
        return;
    }
    // Only a whole reply tells what a change did.
    QTest::newRow("dropped") << 0 << QByteArray() << int(Dropped) << unknown_stage << QStringLiteral("cut");
    QTest::newRow("stored, then dropped")
        << 0 << QByteArray() << int(DroppedStored) << unknown_stage << QStringLiteral("cut");
    QTest::newRow("stored, half of its body")
        << 0 << QByteArray() << int(HalfBodyStored) << unknown_stage << QStringLiteral("cut");
}

std::shared_ptr<void> TestAccount::apply_fault(const QString &path)
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, fault);
    switch (fault) {
    case Dropped:
        service_->set_drop(path);
        break;
    case DroppedStored:
        service_->set_drop_after_route(path);
        break;
    case HalfBodyStored:
        service_->set_cut_after_half_body(path);
        break;
    case NotSent: {
        // Port 1 of the loopback address: nothing listens there.
        const QByteArray before = qgetenv("TAMREL_FUND_SERVICE_BASE_URL");
        qputenv("TAMREL_FUND_SERVICE_BASE_URL", "http://127.0.0.1:1");
        return std::shared_ptr<void>(nullptr,
                                     [before](void *) { qputenv("TAMREL_FUND_SERVICE_BASE_URL", before); });
    }
    default:
        if (status != 0)
            service_->set_reply(path, status, body);
        break;
    }
    return {};
}

void TestAccount::add_sign_in_columns()
{
    QTest::addColumn<int>("status"); // 0: the stand-in's own reply
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("text"); // the failure's whole text
}

void TestAccount::check_sign_in(const ServiceOutcome<services::UserInfo> &outcome)
{
    QFETCH(int, stage);
    QFETCH(QString, text);
    QCOMPARE(outcome.answers, 1);
    if (stage < 0) {
        QVERIFY2(outcome.records, outcome.failure ? qPrintable(outcome.failure->text) : "");
        QVERIFY(!outcome.records->access_token.isEmpty());
        return;
    }
    QVERIFY(outcome.failure);
    QCOMPARE(int(outcome.failure->stage), stage);
    QCOMPARE(outcome.failure->text, text);
}

void TestAccount::sign_in_data()
{
    add_sign_in_columns();
    const int done = -1;
    const QString refused = QStringLiteral("登录失败，请检查用户名密码是否正确:");
    const QString no_token = QStringLiteral("登录失败，服务返回的登录信息中没有访问令牌。");
    const QString unreadable = QStringLiteral("登录失败，服务返回的登录信息无法解析：");
    const int network = int(services::Stage::Network);
    const int records = int(services::Stage::Records);
    QTest::newRow("stand-in reply") << 0 << QByteArray() << false << done << QString();
    QTest::newRow("wrong password") << 401 << QByteArray(R"({"error":"x"})") << false << network
                                    << refused + QStringLiteral("身份验证未通过（HTTP 401）");
    QTest::newRow("server error") << 500 << QByteArray(R"({"error":"boom"})") << false << network
                                  << refused + QStringLiteral("服务器内部错误（HTTP 500）");
    // No whole reply: worded as what became of the request, never as a refusal of the password.
    QTest::newRow("dropped") << 0 << QByteArray() << true << network
                             << QStringLiteral("登录失败，连接中断，请检查网络后重试：连接在应答前被关闭");
    QTest::newRow("status 201") << 201 << QByteArray(R"({"access_token":"t"})") << false
                                << int(services::Stage::Status)
                                << QStringLiteral("登录失败，请检查网络是否正常，以及用户名密码是否正确。");
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << int(services::Stage::Body)
                              << unreadable + QStringLiteral("返回内容不是有效的 JSON");
    QTest::newRow("too deep") << 200 << deeply_nested(R"("access_token":"t")") << false
                              << int(services::Stage::Body)
                              << unreadable + QStringLiteral("返回内容嵌套过深");
    // No parse failure: the reply is refused by its size, before any of it is read.
    QTest::newRow("too large") << 200 << QByteArray(json_limits::MAX_BODY_BYTES + 1, ' ') << false
                               << int(services::Stage::Body) << QStringLiteral("登录失败：返回内容过大");
    QTest::newRow("no token") << 200 << QByteArray(R"({"token_type":"bearer"})") << false << records
                              << no_token;
    QTest::newRow("empty token") << 200 << QByteArray(R"({"access_token":""})") << false << records
                                 << no_token;
    QTest::newRow("token not text") << 200 << QByteArray(R"({"access_token":12})") << false << records
                                    << no_token;
    QTest::newRow("list body") << 200 << QByteArray("[1,2]") << false << records << no_token;
}

void TestAccount::sign_in()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, drop);
    const LocalServiceFixture::User user = service_.add_signed_in_user(MOBILE, QStringLiteral("密码 1"));
    service_->clear_faults();
    service_->clear_requests();
    if (drop)
        service_->set_drop(LOGIN);
    else if (status != 0)
        service_->set_reply(LOGIN, status, body);

    QObject context;
    ServiceOutcome<services::UserInfo> outcome;
    services::sign_in(user.username, user.password, &context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    check_sign_in(outcome);
    const ServiceRequest request = service_->last_request(LOGIN);
    QCOMPARE(request.body, QByteArray(R"({"username":"13600000001","password":"密码 1"})"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json;charset=UTF-8"));
    QVERIFY(request.header("Authorization").isEmpty());
}

void TestAccount::sign_in_answer_read_whole()
{
    // Every member is carried along as a value; the four of the login state are read from it.
    service_->clear();
    service_->set_reply(LOGIN, 200,
                        R"({"access_token":"tok","token_type":null,"user_id":7,"username":"u",)"
                        R"("extra":{"level":[1,2.5]}})");
    QObject context;
    ServiceOutcome<services::UserInfo> outcome;
    services::sign_in(MOBILE, QStringLiteral("x"), &context, outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    QVERIFY(outcome.records);
    const services::UserInfo &info = *outcome.records;
    QCOMPARE(info.access_token, QStringLiteral("tok"));
    QVERIFY(info.token_type.isNull());
    QCOMPARE(info.user_id, QVariant(qlonglong(7)));
    QCOMPARE(info.username, QStringLiteral("u"));
    QCOMPARE(info.fields.keys(), QStringList({"access_token", "extra", "token_type", "user_id", "username"}));
    QCOMPARE(info.fields.value(QStringLiteral("extra")).toMap().value(QStringLiteral("level")),
             QVariant(QVariantList({qlonglong(1), 2.5})));

    // An answer without a user id or name leaves them empty.
    service_->set_reply(LOGIN, 200, R"({"access_token":"tok","user_id":null})");
    ServiceOutcome<services::UserInfo> bare;
    services::sign_in(MOBILE, QStringLiteral("x"), &context, bare.done(), bare.failed());
    QVERIFY(bare.wait());
    QVERIFY(bare.records);
    QVERIFY(!bare.records->user_id.isValid());
    QVERIFY(bare.records->username.isNull());
}

void TestAccount::sign_in_by_sms_data()
{
    add_sign_in_columns();
    const int done = -1;
    const QString unreadable = QStringLiteral("解析短信验证码登录信息失败:");
    const QString status_text = QStringLiteral("请检查网络");
    const int envelope = int(services::Stage::Envelope);
    QTest::newRow("success") << 200
                             << QByteArray(
                                    R"({"code":"0","msg":"ok","result":{"access_token":"t","user_id":3}})")
                             << false << done << QString();
    QTest::newRow("wrong code") << 0 << QByteArray() << false << envelope
                                << QStringLiteral("验证码错误或已过期");
    QTest::newRow("code as number") << 200 << QByteArray(R"({"code":0,"msg":"success","result":{}})") << false
                                    << envelope << QStringLiteral("返回的 code 类型不正确");
    QTest::newRow("refused without msg") << 200 << QByteArray(R"({"code":"3"})") << false << envelope
                                         << QStringLiteral("短信验证码登录失败。");
    QTest::newRow("list body") << 200 << QByteArray("[]") << false << envelope
                               << QStringLiteral("短信验证码登录失败。");
    QTest::newRow("success without result")
        << 200 << QByteArray(R"({"code":"0","msg":"ok"})") << false << int(services::Stage::Payload)
        << unreadable + QStringLiteral("返回数据缺少字段 result");
    QTest::newRow("result not an object")
        << 200 << QByteArray(R"({"code":"0","msg":"ok","result":"x"})") << false
        << int(services::Stage::Records) << unreadable + QStringLiteral("result 不是对象");
    QTest::newRow("not JSON") << 200 << QByteArray("oops") << false << int(services::Stage::Body)
                              << unreadable + QStringLiteral("返回内容不是有效的 JSON");
    QTest::newRow("server error") << 500 << QByteArray(R"({"code":"0"})") << false
                                  << int(services::Stage::Network) << status_text;
    QTest::newRow("status 204") << 204 << QByteArray() << false << int(services::Stage::Status)
                                << status_text;
    // No whole reply: nothing was parsed, and nothing says so.
    QTest::newRow("dropped") << 0 << QByteArray() << true << int(services::Stage::Network)
                             << QStringLiteral(
                                    "短信验证码登录失败，连接中断，请检查网络后重试：连接在应答前被关闭");
}

void TestAccount::sign_in_by_sms()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, drop);
    service_->clear();
    if (drop)
        service_->set_drop(SMS_LOGIN);
    else if (status != 0)
        service_->set_reply(SMS_LOGIN, status, body);

    QObject context;
    ServiceOutcome<services::UserInfo> outcome;
    services::sign_in_by_sms(MOBILE, QStringLiteral("000000"), QStringLiteral("请检查网络"), &context,
                             outcome.done(), outcome.failed());
    QVERIFY(outcome.wait());
    check_sign_in(outcome);
    if (outcome.records)
        QCOMPARE(outcome.records->user_id, QVariant(qlonglong(3)));
    QCOMPARE(service_->last_request(SMS_LOGIN).body,
             QByteArray(R"({"mobile":"13600000001","sms_code":"000000"})"));
}

void TestAccount::reset_code_data()
{
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<int>("status"); // 0: the stand-in's own reply
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QString>("detail"); // the failure's detail holds it

    QTest::newRow("sent") << MOBILE << 0 << QByteArray() << true << QString();
    QTest::newRow("any body of a 200") << MOBILE << 200 << QByteArray("<html>") << true << QString();
    QTest::newRow("number refused") << "not a number" << 0 << QByteArray() << false
                                    << QStringLiteral("手机号码格式不正确");
    QTest::newRow("server error") << MOBILE << 500 << QByteArray("boom") << false << QStringLiteral("boom");
    // The bound is shortened to 1 kB below: the refusal is said, not an empty box.
    QTest::newRow("server error past the size bound")
        << MOBILE << 500 << QByteArray(4096, 'x') << false << QStringLiteral("返回内容过大");
}

void TestAccount::reset_code()
{
    QFETCH(QString, mobile);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, done);
    QFETCH(QString, detail);
    service_->clear();
    if (status != 0)
        service_->set_reply(SMS, status, body);

    json_limits::set_body_bound(1024);
    const services::ResetCodeOutcome outcome = services::request_reset_code(mobile, 5000);
    json_limits::set_body_bound(0);
    QCOMPARE(outcome.kind == services::ResetCodeOutcome::Kind::Sent, done);
    const std::optional<services::Failure> failure = outcome.kind == services::ResetCodeOutcome::Kind::Failed
                                                         ? std::optional(outcome.failure)
                                                         : std::nullopt;
    QCOMPARE(!failure, done);
    if (failure) {
        QCOMPARE(failure->stage, services::Stage::Status);
        QVERIFY2(failure->detail.contains(detail), qPrintable(failure->detail));
        QVERIFY(!failure->detail.isEmpty());
        QVERIFY(failure->http_status >= 400);
    }
    // The code request names its body type exactly, without a character set.
    const ServiceRequest request = service_->last_request(SMS);
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(request.body, QStringLiteral(R"({"mobile":"%1"})").arg(mobile).toUtf8());
}

void TestAccount::reset_password_data()
{
    QTest::addColumn<int>("status");      // 0: the stand-in's own reply
    QTest::addColumn<QByteArray>("body"); // with status 0, "wrong" sends a wrong code
    QTest::addColumn<int>("stage");       // -1: done, -2: unknown
    QTest::addColumn<QString>("text");

    const int done = -1;
    const int unknown = -2;
    const int envelope = int(services::Stage::Envelope);
    QTest::newRow("changed") << 0 << QByteArray() << done << QString();
    QTest::newRow("wrong code") << 0 << QByteArray("wrong") << envelope
                                << QStringLiteral("验证码错误或已过期");
    QTest::newRow("refused with msg")
        << 400 << QByteArray(R"({"code":"1","msg":"稍后再试"})") << envelope << QStringLiteral("稍后再试");
    QTest::newRow("code as number") << 200 << QByteArray(R"({"code":0,"msg":"数字"})") << envelope
                                    << QStringLiteral("数字");
    QTest::newRow("msg as number") << 200 << QByteArray(R"({"code":"2","msg":2.0})") << envelope
                                   << QStringLiteral("2.0");
    QTest::newRow("success code, other status")
        << 500 << QByteArray(R"({"code":"0","msg":"内部错误"})") << envelope << QStringLiteral("内部错误");
    QTest::newRow("no msg") << 200 << QByteArray(R"({"code":"1"})") << int(services::Stage::Status)
                            << QString();
    QTest::newRow("not JSON") << 500 << QByteArray("<html>") << int(services::Stage::Body) << QString();
    // A 2xx nobody can read may stand for a change: its outcome is unknown, never a failure.
    QTest::newRow("200 not JSON") << 200 << QByteArray("<html>") << unknown << QString();
    QTest::newRow("204 empty") << 204 << QByteArray() << unknown << QString();
    QTest::newRow("too deep") << 400 << deeply_nested(R"("code":"1","msg":"深")")
                              << int(services::Stage::Body) << QString();
    // Changed by the service, then the connection cut: before the status line, or in the middle of
    // the body. Only a whole reply tells: unknown, never a failure.
    QTest::newRow("stored, then dropped") << 0 << QByteArray("dropped") << unknown << QString();
    QTest::newRow("stored, half of its body") << 0 << QByteArray("half") << unknown << QString();
}

void TestAccount::reset_password()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, stage);
    QFETCH(QString, text);
    service_->clear();
    service_->add_user(MOBILE, QStringLiteral("old"));
    QCOMPARE(int(services::request_reset_code(MOBILE, 5000).kind),
             int(services::ResetCodeOutcome::Kind::Sent));
    QString code = service_->last_sms_code(MOBILE);
    QVERIFY(!code.isEmpty());
    if (body == "wrong")
        code = QStringLiteral("x") + code;
    else if (body == "dropped")
        service_->set_drop_after_route(RESET);
    else if (body == "half")
        service_->set_cut_after_half_body(RESET);
    else if (status != 0)
        service_->set_reply(RESET, status, body);

    const services::ResetOutcome outcome =
        services::reset_password(MOBILE, code, QStringLiteral(" 新 pw "), 5000);
    QString password;
    service_->with_state([&](ServiceState &state) { password = state.user_by_name(MOBILE)->password; });
    if (stage == -1) {
        QVERIFY2(outcome.kind == services::ResetOutcome::Kind::Changed, qPrintable(outcome.failure.text));
        QCOMPARE(password, QStringLiteral(" 新 pw "));
    } else if (stage == -2) {
        QCOMPARE(int(outcome.kind), int(services::ResetOutcome::Kind::Unknown));
        if (body == "dropped" || body == "half")
            QCOMPARE(password, QStringLiteral(" 新 pw "));
    } else {
        QCOMPARE(int(outcome.kind), int(services::ResetOutcome::Kind::Failed));
        QCOMPARE(int(outcome.failure.stage), stage);
        QCOMPARE(outcome.failure.text, text);
        QVERIFY(outcome.failure.http_status != 0);
    }

    const ServiceRequest request = service_->last_request(RESET);
    QCOMPARE(request.method, QByteArray("PUT"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QVERIFY(request.header("Authorization").isEmpty());
    QByteArray form = request.body;
    const QUrlQuery fields(QString::fromUtf8(form.replace('+', "%20")));
    QCOMPARE(fields.queryItemValue(QStringLiteral("mobile"), QUrl::FullyDecoded), MOBILE);
    QCOMPARE(fields.queryItemValue(QStringLiteral("sms_code"), QUrl::FullyDecoded), code);
    QCOMPARE(fields.queryItemValue(QStringLiteral("new_password"), QUrl::FullyDecoded),
             QStringLiteral(" 新 pw "));
}

void TestAccount::blocking_calls_time_out()
{
    service_->clear();
    service_->set_no_answer(SMS);
    service_->set_no_answer(RESET);
    // Each ends by its own 300 ms time-out (the detail says so), not by the service.
    const services::ResetCodeOutcome code = services::request_reset_code(MOBILE, 300);
    const services::ResetOutcome reset =
        services::reset_password(MOBILE, QStringLiteral("1"), QStringLiteral("p"), 300);
    // The code request went out: the service may have sent the message, so its outcome is unknown.
    QCOMPARE(int(code.kind), int(services::ResetCodeOutcome::Kind::Unknown));
    QCOMPARE(code.failure.stage, services::Stage::Network);
    QCOMPARE(code.failure.detail, QStringLiteral("no reply within 300 ms"));
    QCOMPARE(code.failure.http_status, 0);
    // The reset went out: the service may have made it.
    QCOMPARE(int(reset.kind), int(services::ResetOutcome::Kind::Unknown));
}

void TestAccount::registration_data()
{
    add_cases(true, true);
    QTest::newRow("not sent") << 0 << QByteArray() << int(NotSent) << int(services::Stage::Network)
                              << QStringLiteral("网络:无法连接服务器（连接被拒绝）");
    QTest::newRow("refused with a text")
        << 400 << QByteArray(R"({"error":"用户已存在"})") << int(NoFault) << int(services::Stage::Network)
        << QStringLiteral("网络:用户已存在（HTTP 400）");
    QTest::newRow("refused without one")
        << 400 << QByteArray("{}") << int(NoFault) << int(services::Stage::Network)
        << QStringLiteral("网络:请求参数错误（HTTP 400）");
    QTest::newRow("200 is no account") << 200 << QByteArray("{}") << int(NoFault)
                                       << int(services::Stage::Status) << QStringLiteral("注册失败");
    QTest::newRow("200, not JSON") << 200 << QByteArray("<html>") << int(NoFault) << unknown_stage
                                   << QStringLiteral("unreadable");
}

namespace {

QString cause_name(services::UnknownCause cause)
{
    switch (cause) {
    case services::UnknownCause::TimedOut:
        return QStringLiteral("timed out");
    case services::UnknownCause::Cut:
        return QStringLiteral("cut");
    case services::UnknownCause::Unreadable:
        return QStringLiteral("unreadable");
    }
    return {};
}

} // namespace

void TestAccount::registration()
{
    QFETCH(int, stage);
    QFETCH(QString, text);
    service_->clear();
    // A name of its own per row: a stored registration takes its name.
    static int row = 0;
    const QString username = QStringLiteral("138000100%1").arg(++row, 2, 10, QLatin1Char('0'));
    const auto fault_guard = apply_fault(REGISTER);

    QObject context;
    DoneOutcome outcome;
    QString cause;
    services::register_user(
        username, QStringLiteral("secret-9"), {QStringLiteral("网络:"), QStringLiteral("注册失败")}, &context,
        outcome.done(),
        [&](services::UnknownCause told) {
            cause = cause_name(told);
            ++outcome.answers;
        },
        outcome.failed());
    QVERIFY(outcome.wait());
    QTRY_VERIFY_WITH_TIMEOUT(client_idle(), 10000); // a second answer would have come by now
    QCOMPARE(outcome.answers, 1);
    QCOMPARE(outcome.finished, stage == done_stage);
    if (stage == unknown_stage)
        QCOMPARE(cause, text);
    if (stage >= 0) {
        QCOMPARE(int(outcome.failure->stage), stage);
        QCOMPARE(outcome.failure->text, text);
    }
    QFETCH(int, fault);
    if (fault == NotSent) {
        QCOMPARE(service_->request_count(REGISTER), 0);
        return;
    }
    QCOMPARE(service_->request_count(REGISTER), 1);
    QCOMPARE(service_->last_request(REGISTER).body,
             QStringLiteral(R"({"username":"%1","password":"secret-9"})").arg(username).toUtf8());
    if (fault == DroppedStored || fault == HalfBodyStored) {
        // Stored: the account exists, although no whole reply told so.
        bool exists = false;
        service_->with_state([&](ServiceState &state) { exists = state.user_by_name(username) != nullptr; });
        QVERIFY(exists);
    }
}

// The request for a code sends a message: a change, sent once, of unknown outcome where no whole
// reply came once it may have gone out.
void TestAccount::sms_code_data()
{
    add_cases(false, true);
    QTest::newRow("server error") << 500 << QByteArray(R"({"error":"boom"})") << int(NoFault)
                                  << int(services::Stage::Network) << QString();
    QTest::newRow("not sent") << 0 << QByteArray() << int(NotSent) << int(services::Stage::Network)
                              << QString();
}

void TestAccount::sms_code()
{
    QFETCH(int, stage);
    QFETCH(int, fault);
    QFETCH(QString, text);
    service_->clear();
    const auto fault_guard = apply_fault(SMS);

    QObject context;
    DoneOutcome outcome;
    QString cause;
    services::send_sms_code(
        QStringLiteral("13800000001"), &context, outcome.done(),
        [&](services::UnknownCause told) {
            cause = cause_name(told);
            ++outcome.answers;
        },
        outcome.failed());
    QVERIFY(outcome.wait());
    QTRY_VERIFY_WITH_TIMEOUT(client_idle(), 10000); // a second answer would have come by now
    QCOMPARE(outcome.answers, 1);
    QCOMPARE(outcome.finished, stage == done_stage);
    if (stage == unknown_stage)
        QCOMPARE(cause, text);
    if (stage >= 0)
        QCOMPARE(int(outcome.failure->stage), stage);
    if (fault == NotSent) {
        QCOMPARE(service_->request_count(SMS), 0);
        return;
    }
    // Sent once: never again by the network layer when its connection closed.
    QCOMPARE(service_->request_count(SMS), 1);
    QCOMPARE(service_->last_request(SMS).body, QByteArray(R"({"mobile":"13800000001"})"));
}

void TestAccount::feedback_data()
{
    add_cases(true, true);
    QTest::newRow("not sent") << 0 << QByteArray() << int(NotSent) << int(services::Stage::Network)
                              << QStringLiteral("提交失败:无法连接服务器（连接被拒绝）");
    QTest::newRow("refused with a text") << 400 << QByteArray(R"({"error":"太长"})") << int(NoFault)
                                         << int(services::Stage::Status) << QStringLiteral("提交失败:太长");
    QTest::newRow("refused without one") << 500 << QByteArray("<html>") << int(NoFault)
                                         << int(services::Stage::Status) << QStringLiteral("提交失败:");
}

void TestAccount::feedback()
{
    QFETCH(int, stage);
    QFETCH(QString, text);
    QFETCH(int, fault);
    const LocalServiceFixture::User user = service_.add_signed_in_user();
    TokenManager::instance().set_token(user.token);
    service_->clear_faults();
    service_->clear_requests();
    int notes_before = 0;
    service_->with_state([&](ServiceState &state) { notes_before = int(state.feedback.size()); });
    const auto guard = apply_fault(FEEDBACK);

    QObject context;
    DoneOutcome outcome;
    QString cause;
    services::send_feedback(
        7, QStringLiteral("138"), QStringLiteral("Linux"), QStringLiteral("1.0.0"),
        QStringLiteral("zoduru-roze"), QStringLiteral("好"), QStringLiteral("提交失败:"), &context,
        outcome.done(),
        [&](services::UnknownCause told) {
            cause = cause_name(told);
            ++outcome.answers;
        },
        outcome.failed());
    QVERIFY(outcome.wait());
    QTRY_VERIFY_WITH_TIMEOUT(client_idle(), 10000); // a second answer would have come by now
    QCOMPARE(outcome.answers, 1);
    QCOMPARE(outcome.finished, stage == done_stage);
    if (stage == unknown_stage)
        QCOMPARE(cause, text);
    if (stage >= 0) {
        QCOMPARE(int(outcome.failure->stage), stage);
        QCOMPARE(outcome.failure->text, text);
    }
    if (fault == NotSent) {
        QCOMPARE(service_->request_count(FEEDBACK), 0);
        return;
    }
    QCOMPARE(service_->request_count(FEEDBACK), 1);
    const ServiceRequest request = service_->last_request(FEEDBACK);
    QCOMPARE(request.body, QByteArray(R"({"app_name":"zoduru-roze","content":"好","mobile":"138",)"
                                      R"("platform":"Linux","user_id":7,"version":"1.0.0"})"));
    QVERIFY(request.has_header("Authorization"));
    if (fault == DroppedStored || fault == HalfBodyStored) {
        // Stored once, although no whole reply told so.
        int notes = 0;
        service_->with_state([&](ServiceState &state) { notes = int(state.feedback.size()); });
        QCOMPARE(notes, notes_before + 1);
    }
}

void TestAccount::dropped_with_its_context()
{
    service_->clear();
    service_->set_delay(REGISTER, 200);
    DoneOutcome outcome;
    {
        QObject context;
        services::register_user(QStringLiteral("a"), QStringLiteral("b"), {}, &context, outcome.done(), {},
                                outcome.failed());
    }
    QVERIFY(outcome.answered_nothing());
}

// A sign-in and an SMS sign-in store nothing, though sent by POST: each is a read, cut when it stays
// idle for its time-out. The request for an SMS code (a message is sent), a feedback note and a
// registration change something: a change is heard until its total limit (twice the time-out), and a
// note is told of unknown outcome at its time-out, then its answer as it comes. Each path answers
// between the two limits.
void TestAccount::limits_by_what_it_changes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("ending"); // "timed out", "unknown" (told at the time-out, then the
                                         // answer), "done"
    QTest::newRow("sign-in") << LOGIN << QStringLiteral("timed out");
    QTest::newRow("SMS sign-in") << SMS_LOGIN << QStringLiteral("timed out");
    // Every change is told unknown at the one limit, then its answer as it comes within the total
    // limit (a registration was never told: a late answer reached nobody as a late one).
    QTest::newRow("SMS code") << SMS << QStringLiteral("unknown");
    QTest::newRow("feedback") << FEEDBACK << QStringLiteral("unknown");
    QTest::newRow("registration") << REGISTER << QStringLiteral("unknown");
}

void TestAccount::limits_by_what_it_changes()
{
    QFETCH(QString, path);
    QFETCH(QString, ending);
    const int timeout_ms = 1000;
    net::ServiceClient::set_default_timeout(timeout_ms);
    services::ChangeSender::set_unknown_after_ms(timeout_ms);
    const auto restore = qScopeGuard([] {
        net::ServiceClient::set_default_timeout(net::ServiceClient::DEFAULT_TIMEOUT_MS);
        services::ChangeSender::set_unknown_after_ms(-1);
    });
    const LocalServiceFixture::User user = service_.add_signed_in_user(MOBILE, QStringLiteral("pw-1"));
    TokenManager::instance().set_token(user.token);
    service_->clear_faults();
    service_->clear_requests();
    service_->set_delay(path, timeout_ms * 3 / 2);

    QObject context;
    DoneOutcome outcome;
    ServiceOutcome<services::UserInfo> signed_in;
    QString cause;
    QPointer<QNetworkReply> reply;
    if (path == LOGIN) {
        reply = services::sign_in(user.username, user.password, &context, signed_in.done(), outcome.failed());
    } else if (path == SMS_LOGIN) {
        reply = services::sign_in_by_sms(MOBILE, QStringLiteral("000000"), QStringLiteral("请检查网络"),
                                         &context, signed_in.done(), outcome.failed());
    } else {
        auto unknown = [&](services::UnknownCause told) {
            cause = cause_name(told);
            ++outcome.answers;
        };
        if (path == SMS)
            reply = services::send_sms_code(MOBILE, &context, outcome.done(), unknown, outcome.failed());
        else if (path == FEEDBACK)
            reply = services::send_feedback(7, QStringLiteral("138"), QStringLiteral("Linux"),
                                            QStringLiteral("1.0.0"), QStringLiteral("zoduru-roze"),
                                            QStringLiteral("好"), QStringLiteral("提交失败:"), &context,
                                            outcome.done(), unknown, outcome.failed());
        else
            reply = services::register_user(QStringLiteral("13900000009"), QStringLiteral("pw-2"),
                                            {QStringLiteral("注册失败:"), QStringLiteral("注册失败")},
                                            &context, outcome.done(), unknown, outcome.failed());
    }
    QVERIFY(reply);
    // The request's own end (the answer, or a cut), whatever was told before it.
    QTRY_VERIFY_WITH_TIMEOUT(!reply || reply->isFinished(), 10000);
    QCOMPARE(outcome.answers + signed_in.answers, ending == QLatin1String("unknown") ? 2 : 1);
    if (ending == QLatin1String("timed out")) {
        QVERIFY(outcome.failure);
        QVERIFY2(outcome.failure->detail.contains(QStringLiteral("超时")), qPrintable(outcome.failure->text));
    } else if (ending == QLatin1String("unknown")) {
        QCOMPARE(cause, QStringLiteral("timed out"));
        QVERIFY(outcome.finished); // the answer within the total limit, told as it came
        QVERIFY(!outcome.failure);
    } else {
        QVERIFY(outcome.finished);
        QVERIFY(cause.isEmpty());
    }
    QCOMPARE(service_->request_count(path), 1);
}

QTEST_MAIN(TestAccount)
#include "tst_account.moc"
