/*
 * Signs users in by password or SMS code, registers them and changes passwords, all against the
 * accounts and codes held in ServiceState. login and register_user refuse with error_reply and an
 * HTTP status, while the SMS handlers use account_reply, where "0" marks success. The SMS steps
 * run in order: sms_code has the state issue a code, and mobile_login or mobile_update_pwd later
 * presents it to take_sms_code.
 */
#include "routes.h"

#include "reply_helpers.h"
#include "route_table.h"
#include "service_state.h"

#include <QRegularExpression>
#include <QUrlQuery>

using namespace reply_helpers;

namespace {

bool is_mobile_number(const QString &text)
{
    // Static, so the pattern is built once. It wants eleven digits beginning with 1: "10000000000"
    // passes, while ten digits or a blank between them fail.
    static const QRegularExpression pattern(QStringLiteral("^1[0-9]{10}$"));
    return pattern.match(text).hasMatch();
}

// Builds the UserInfo for both ways of signing in. Each call has the state issue a token, so it
// belongs after the credentials have been checked.
json user_info(ServiceState &state, const ServiceState::User &user)
{
    json info = json::object();
    info["access_token"] = str(state.issue_token(user.id));
    info["token_type"] = "bearer";
    info["user_id"] = user.id;
    info["username"] = str(user.username);
    return info;
}

// POST /user/login {"username","password"}: the UserInfo, or 401.
ServiceReply login(const ServiceRequest &request, ServiceState &state)
{
    json object;
    if (!parse_object(request.body, &object))
        return error_reply(400, QStringLiteral("请求数据格式错误"), QStringLiteral("bad request body"));
    const QString username = text_member(object, "username");
    const QString password = text_member(object, "password");
    // An unknown name, an account without a password and a wrong password share one 401, so this
    // reply does not tell them apart.
    const ServiceState::User *user = state.user_by_name(username);
    // An account made without a password cannot sign in with an empty one.
    if (!user || user->password.isEmpty() || user->password != password)
        return error_reply(401, QStringLiteral("用户名或密码错误"), QStringLiteral("invalid credentials"));
    return json_reply(200, user_info(state, *user));
}

// POST /user/register {"username","password"}: 201 with the new user, 400 when refused.
ServiceReply register_user(const ServiceRequest &request, ServiceState &state)
{
    json object;
    if (!parse_object(request.body, &object))
        return error_reply(400, QStringLiteral("请求数据格式错误"));
    const QString username = text_member(object, "username");
    const QString password = text_member(object, "password");
    // Trimming serves only this test: a name of blanks is refused, but " a " goes to add_user with
    // its blanks.
    if (username.trimmed().isEmpty() || password.trimmed().isEmpty())
        return error_reply(400, QStringLiteral("用户名或密码不能为空"));
    if (state.user_by_name(username))
        return error_reply(400, QStringLiteral("该手机号已注册"));
    const int id = state.add_user(username, password);
    json body = json::object();
    body["id"] = id;
    body["username"] = str(username);
    body["create_time"] = str(state.now_text());
    return json_reply(201, body);
}

// POST /sms_code/ {"mobile"}: issues a code (printed in the local run).
ServiceReply sms_code(const ServiceRequest &request, ServiceState &state)
{
    json object;
    if (!parse_object(request.body, &object))
        return account_reply(QStringLiteral("1"), QStringLiteral("请求数据格式错误"));
    const QString mobile = text_member(object, "mobile");
    if (!is_mobile_number(mobile)) {
        ServiceReply reply = account_reply(QStringLiteral("1"), QStringLiteral("手机号码格式不正确"));
        reply.status = 400;
        return reply;
    }
    // The code stays out of the reply. It is issued under the mobile number, the key take_sms_code
    // is asked with later. Whether the number has an account is not checked here; mobile_login
    // answers that with "2".
    state.issue_sms_code(mobile);
    return account_reply(QStringLiteral("0"), QStringLiteral("验证码已发送"));
}

// POST /mobile_login/ {"mobile","sms_code"}: AccountResponse with the UserInfo as result.
ServiceReply mobile_login(const ServiceRequest &request, ServiceState &state)
{
    json object;
    if (!parse_object(request.body, &object)) {
        ServiceReply reply = account_reply(QStringLiteral("1"), QStringLiteral("请求数据格式错误"));
        reply.status = 400;
        return reply;
    }
    const QString mobile = text_member(object, "mobile");
    const QString code = text_member(object, "sms_code");
    // The mobile number is the user name. It is looked up before the code, so an unregistered
    // number gets "2" without reaching take_sms_code.
    const ServiceState::User *user = state.user_by_name(mobile);
    if (!user)
        return account_reply(QStringLiteral("2"), QStringLiteral("该手机号尚未注册"));
    if (!state.take_sms_code(mobile, code))
        return account_reply(QStringLiteral("1"), QStringLiteral("验证码错误或已过期"));
    return account_reply(QStringLiteral("0"), QStringLiteral("登录成功"), user_info(state, *user));
}

// PUT /mobile_update_pwd/ with form fields mobile, sms_code, new_password (a JSON object is
// taken as well).
ServiceReply mobile_update_pwd(const ServiceRequest &request, ServiceState &state)
{
    QString mobile, code, new_password;
    if (request.header("Content-Type").startsWith("application/json")) {
        json object;
        parse_object(request.body, &object);
        mobile = text_member(object, "mobile");
        code = text_member(object, "sms_code");
        new_password = text_member(object, "new_password");
    } else {
        // Form encoding writes a blank as '+'.
        QByteArray body = request.body;
        // QUrlQuery leaves '+' alone, so it becomes %20 before decoding. A real plus arrives as
        // %2B and survives: "a+b%2Bc" ends as "a b+c".
        body.replace('+', "%20");
        const QUrlQuery form(QString::fromUtf8(body));
        mobile = form.queryItemValue(QStringLiteral("mobile"), QUrl::FullyDecoded);
        code = form.queryItemValue(QStringLiteral("sms_code"), QUrl::FullyDecoded);
        new_password = form.queryItemValue(QStringLiteral("new_password"), QUrl::FullyDecoded);
    }
    // Gives the refusals below status 400 along with code "1", whichever encoding the fields came
    // in.
    auto refuse = [](const QString &msg) {
        ServiceReply reply = account_reply(QStringLiteral("1"), msg);
        reply.status = 400;
        return reply;
    };
    if (mobile.isEmpty() || code.isEmpty())
        return refuse(QStringLiteral("手机号码和验证码不能为空"));
    if (new_password.trimmed().isEmpty())
        return refuse(QStringLiteral("新密码不能为空"));
    if (!state.user_by_name(mobile))
        return refuse(QStringLiteral("该手机号尚未注册"));
    // Comes after the other checks, so a blank password or an unknown number is refused without
    // touching the code.
    if (!state.take_sms_code(mobile, code))
        return refuse(QStringLiteral("验证码错误或已过期"));
    state.set_password(mobile, new_password);
    return account_reply(QStringLiteral("0"), QStringLiteral("密码修改成功"));
}

} // namespace

void register_account_routes(RouteTable &table)
{
    // These are exact routes and the trailing slash counts: "/sms_code" does not match
    // "/sms_code/".
    table.add("POST", QStringLiteral("/user/login"), login);
    table.add("POST", QStringLiteral("/user/register"), register_user);
    table.add("POST", QStringLiteral("/sms_code/"), sms_code);
    table.add("POST", QStringLiteral("/mobile_login/"), mobile_login);
    table.add("PUT", QStringLiteral("/mobile_update_pwd/"), mobile_update_pwd);
}
