#include "services/account.h"

#include "common/blocking_http_client.h"
#include "common/data_class.h"
#include "common/json_text.h"
#include "common/reply_check.h"
#include "common/service_client.h"
#include "common/settings.h"
#include "services/change_sender.h"
#include "services/readers/account_readers.h"
#include "services/service_request.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>
#include <optional>
#include <utility>

namespace services {

using detail::json;

namespace {

// The path of the SMS code, asked for by the SMS sign-in and by the password reset.
const QString SMS_CODE_PATH = QStringLiteral("/sms_code/");

// A member of the sign-in answer as text: a text as it is, another value as its JSON, absent or
// null as none.
QString answer_text(const json &answer, const char *key)
{
    if (!answer.is_object())
        return {};
    const auto it = answer.find(key);
    if (it == answer.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// The sign-in answer of a reply's object.
UserInfo user_info_of(const json &answer)
{
    UserInfo info;
    if (!answer.is_object())
        return info;
    info.fields = record_value_from_json(answer).toMap();
    info.access_token = answer_text(answer, "access_token");
    info.token_type = answer_text(answer, "token_type");
    if (const auto it = answer.find("user_id"); it != answer.end())
        info.user_id = record_value_from_json(*it);
    info.username = answer_text(answer, "username");
    return info;
}

// A client for one blocking call: `timeout_ms` for the connection and for the whole call.
BlockingHttpClient blocking_client(int timeout_ms)
{
    BlockingHttpClient client;
    client.set_timeout(timeout_ms);
    client.set_connect_timeout(timeout_ms);
    return client;
}

// The failure of a blocking call that got no reply.
Failure no_reply(const BlockingResponse &response)
{
    Failure failure;
    failure.stage = Stage::Network;
    failure.detail = response.error;
    failure.text = response.error;
    return failure;
}

// Sends `endpoint` through the one sender of changes; a passed check of a whole reply is done. A
// change timed out or cut after it may have gone out, or a 2xx reply whose body cannot be read, was
// under way: the service may have stored it, so its outcome is unknown, never a failure (a retry
// could store it twice). Only a change that cannot have reached the service, or a whole reply that
// refuses it, fails. At the one limit it is told unknown and still heard until the transfer's total
// limit: a whole answer that comes within it is told as it comes (`done` or `failed`, once more); an
// ending without one tells nothing new. `ended` runs once when the change is no longer pending
// (its answer, or its limit).
QNetworkReply *send_change(const net::Endpoint &endpoint, QObject *context, DoneHandler done,
                           UnknownHandler unknown, FailureHandler failed, DoneHandler ended)
{
    auto judge = [done, unknown, failed](const net::ReplyResult &result, bool cut, bool told) {
        const bool unreadable =
            result.failed_at != net::Stage::None && !json::accept(result.raw.begin(), result.raw.end());
        const ChangeSender::Ending ending =
            cut ? ChangeSender::Ending::TimedOut : ChangeSender::ending(result, unreadable);
        if (ChangeSender::tell_unknown(ending, told ? UnknownHandler() : unknown))
            return;
        if (result.ok) {
            if (done)
                done();
        } else if (failed) {
            failed(detail::failure_of(result));
        }
    };
    ChangeSender::Ends ends;
    ends.end = [judge, ended](const net::ReplyResult &result, bool cut) {
        judge(result, cut, false);
        if (ended)
            ended();
    };
    ends.told = [unknown]() {
        if (unknown)
            unknown(UnknownCause::TimedOut);
    };
    ends.late = [judge, ended](const net::ReplyResult &result, bool cut) {
        judge(result, cut, true);
        if (ended)
            ended();
    };
    return ChangeSender::send(endpoint, context, std::move(ends));
}

// The text of a sign-in whose request got no whole reply, worded as what happened to it (`lead` is
// the sign-in's own "...失败"): the service was not reached, it did not answer in time, or the
// connection broke off before its answer was whole. None of them says anything of the password or
// the code; only a whole reply that refuses the sign-in does.
QString sign_in_transfer_text(const QString &lead, net::Transfer transfer, const QString &detail)
{
    switch (transfer) {
    case net::Transfer::TimedOut:
        return lead + QStringLiteral("，服务没有及时应答，请检查网络后重试:") + detail;
    case net::Transfer::Cut:
        return lead + QStringLiteral("，连接中断，请检查网络后重试:") + detail;
    case net::Transfer::NotSent:
        return lead + QStringLiteral("，请检查网络是否正常:") + detail;
    case net::Transfer::Whole:
        break;
    }
    return {};
}

// The Failure of a sign-in's failed reply: a transfer without a whole reply is told as what became
// of it; a whole reply keeps the call's own texts.
Failure sign_in_failure(const QString &lead, const net::ReplyResult &result)
{
    Failure failure = detail::failure_of(result);
    if (result.failed_at == net::Stage::Network && result.transfer != net::Transfer::Whole)
        failure.text = sign_in_transfer_text(lead, result.transfer, result.detail);
    return failure;
}

} // namespace

namespace readers {

std::optional<UserInfo> sign_in_answer(const json &answer, QString &error)
{
    // Only an answer that carries an access token is a sign-in.
    const auto token = answer.is_object() ? answer.find("access_token") : answer.end();
    if (token == answer.end() || !token->is_string() || token->get_ref<const std::string &>().empty()) {
        error = QStringLiteral("登录失败，服务返回的登录信息中没有访问令牌。");
        return std::nullopt;
    }
    return user_info_of(answer);
}

UserInfo user_info(const json &answer)
{
    return user_info_of(answer);
}

} // namespace readers

UserInfo UserInfo::from_fields(const QVariantMap &fields)
{
    const auto text = [&fields](const QString &key) -> QString {
        const QVariant value = fields.value(key);
        if (!value.isValid() || value.isNull())
            return {};
        return value.toString();
    };
    UserInfo info;
    info.fields = fields;
    info.access_token = text(QStringLiteral("access_token"));
    info.token_type = text(QStringLiteral("token_type"));
    const QVariant user_id = fields.value(QStringLiteral("user_id"));
    if (user_id.isValid() && !user_id.isNull())
        info.user_id = user_id;
    info.username = text(QStringLiteral("username"));
    return info;
}

QNetworkReply *sign_in(const QString &username, const QString &password, QObject *context,
                       Handler<UserInfo> done, FailureHandler failed)
{
    json body;
    body["username"] = username.toStdString();
    body["password"] = password.toStdString();
    net::ReplyCheck check = net::ReplyCheck::plain(QString());
    check.network_prefix = QStringLiteral("登录失败，请检查用户名密码是否正确:");
    check.status_text = QStringLiteral("登录失败，请检查网络是否正常，以及用户名密码是否正确。");
    check.parse_prefix = QStringLiteral("登录失败，服务返回的登录信息无法解析:");
    check.too_large_prefix = QStringLiteral("登录失败:");
    const auto read = [](const net::ReplyResult &result, QString &error) {
        return readers::sign_in_answer(result.body, error);
    };
    net::Endpoint endpoint = net::Endpoint::post(QStringLiteral("/user/login"), body, check);
    endpoint.changing = false; // stores nothing: a read, cut at a read's limit
    FailureHandler told = [failed = std::move(failed)](const Failure &failure) {
        if (failed)
            failed(failure);
    };
    return net::call(
        endpoint, context,
        [read, done = std::move(done), told](const net::ReplyResult &result) {
            QString error;
            std::optional<UserInfo> info = read(result, error);
            if (info) {
                if (done)
                    done(*info);
                return;
            }
            Failure failure;
            failure.stage = Stage::Records;
            failure.text = error;
            failure.detail = error;
            failure.http_status = result.http_status;
            told(failure);
        },
        [told](const net::ReplyResult &result) {
            told(sign_in_failure(QStringLiteral("登录失败"), result));
        });
}

QNetworkReply *sign_in_by_sms(const QString &mobile, const QString &sms_code, const QString &status_text,
                              QObject *context, Handler<UserInfo> done, FailureHandler failed)
{
    json body;
    body["mobile"] = mobile.toStdString();
    body["sms_code"] = sms_code.toStdString();
    const QString parse_prefix = QStringLiteral("解析短信验证码登录信息失败:");
    net::ReplyCheck check = net::ReplyCheck::account(QString());
    check.network_prefix = parse_prefix;
    check.status_text = status_text;
    check.parse_prefix = parse_prefix;
    check.missing_detail = QStringLiteral("短信验证码登录失败。");
    check.payload_optional = false;
    check.payload_prefix = parse_prefix;
    net::Endpoint endpoint = net::Endpoint::post(QStringLiteral("/mobile_login/"), body, check);
    endpoint.changing = false; // a sign-in stores nothing: a read, cut at a read's limit
    return net::call(
        endpoint, context,
        [done, failed, parse_prefix](const net::ReplyResult &result) {
            if (!result.payload.is_object()) {
                if (failed)
                    failed(Failure::records(parse_prefix, QStringLiteral("result 不是对象")));
                return;
            }
            if (done)
                done(readers::user_info(result.payload));
        },
        [failed, status_text](const net::ReplyResult &result) {
            if (!failed)
                return;
            Failure failure = sign_in_failure(QStringLiteral("短信验证码登录失败"), result);
            // A reply that reached the service but carries a failure status (the network layer
            // reports 400 and above as errors) reads as the failed request it is; a reply without
            // any status never reached it.
            if (result.failed_at == net::Stage::Network && result.http_status != 0 &&
                result.http_status != 200)
                failure.text = status_text;
            failed(failure);
        });
}

QNetworkReply *register_user(const QString &username, const QString &password, const RegistrationTexts &texts,
                             QObject *context, DoneHandler done, UnknownHandler unknown,
                             FailureHandler failed, DoneHandler ended)
{
    json body;
    body["username"] = username.toStdString();
    body["password"] = password.toStdString();
    net::ReplyCheck check = net::ReplyCheck::created(QString());
    check.network_prefix = texts.network_prefix;
    check.missing_detail = texts.missing_detail;
    return send_change(net::Endpoint::post(QStringLiteral("/user/register"), body, check), context,
                       std::move(done), std::move(unknown), std::move(failed), std::move(ended));
}

QNetworkReply *send_sms_code(const QString &mobile, QObject *context, DoneHandler done,
                             UnknownHandler unknown, FailureHandler failed)
{
    json body;
    body["mobile"] = mobile.toStdString();
    // A change: the service sends a message for it. It goes out once through the one sender of
    // changes (never sent again by the network layer when a connection drops).
    net::Endpoint endpoint = net::Endpoint::post(SMS_CODE_PATH, body, net::ReplyCheck::plain(QString()));
    QNetworkRequest request = endpoint.request();
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(3);
    // A redirect is the service's whole answer refusing the request here, not a cut transfer.
    auto redirected = std::make_shared<int>(0);
    auto judge = [done, unknown, failed, redirected](const net::ReplyResult &result, bool cut, bool told) {
        if (result.ok) {
            if (done)
                done();
            return;
        }
        if (*redirected != 0) {
            if (failed) {
                Failure failure = detail::failure_of(result);
                failure.stage = Stage::Status;
                failure.http_status = *redirected;
                failed(failure);
            }
            return;
        }
        // A 200 sent the code whatever its body.
        if (result.failed_at == net::Stage::Body) {
            if (done)
                done();
            return;
        }
        const ChangeSender::Ending ending =
            cut ? ChangeSender::Ending::TimedOut : ChangeSender::ending(result, false);
        if (ChangeSender::tell_unknown(ending, told ? UnknownHandler() : unknown))
            return;
        if (failed)
            failed(detail::failure_of(result));
    };
    ChangeSender::Ends ends;
    ends.end = [judge](const net::ReplyResult &result, bool cut) { judge(result, cut, false); };
    ends.told = [unknown]() {
        if (unknown)
            unknown(UnknownCause::TimedOut);
    };
    ends.late = [judge](const net::ReplyResult &result, bool cut) { judge(result, cut, true); };
    QNetworkReply *reply = ChangeSender::send(endpoint, request, context, std::move(ends));
    // A redirect is never confirmed: refuse it at once instead of leaving the reply waiting.
    if (reply) {
        QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, redirected](const QUrl &) {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            *redirected = status != 0 ? status : 302;
            reply->abort();
        });
    }
    return reply;
}

ResetCodeOutcome request_reset_code(const QString &mobile, int timeout_ms)
{
    json body;
    body["mobile"] = mobile.toStdString();
    BlockingHttpClient client = blocking_client(timeout_ms);
    const BlockingResponse response = client.post_json(
        Settings::TAMREL_FUND_SERVICE_BASE_URL() + SMS_CODE_PATH, QByteArray::fromStdString(body.dump()));
    ResetCodeOutcome outcome;
    if (response.status == 200 && !response.unanswered) {
        outcome.kind = ResetCodeOutcome::Kind::Sent;
        return outcome;
    }
    // Out, but no whole reply: the service may have sent the message.
    if (response.unanswered) {
        outcome.kind = ResetCodeOutcome::Kind::Unknown;
        outcome.failure = no_reply(response);
        return outcome;
    }
    if (response.status == 0) {
        outcome.failure = no_reply(response);
        return outcome;
    }
    Failure &failure = outcome.failure;
    failure.stage = Stage::Status;
    // A body past the size bound is not kept: its refusal says why.
    failure.detail = response.too_large ? response.error : QString::fromUtf8(response.body);
    failure.text = failure.detail;
    failure.http_status = int(response.status);
    return outcome;
}

ResetOutcome reset_password(const QString &mobile, const QString &sms_code, const QString &new_password,
                            int timeout_ms)
{
    BlockingHttpClient client = blocking_client(timeout_ms);
    const BlockingResponse response =
        client.put_form(Settings::TAMREL_FUND_SERVICE_BASE_URL() + QStringLiteral("/mobile_update_pwd/"),
                        {{QStringLiteral("mobile"), mobile},
                         {QStringLiteral("sms_code"), sms_code},
                         {QStringLiteral("new_password"), new_password}});
    ResetOutcome outcome;
    // Sent, but no whole reply (none in time, or the connection closed or reset before it ended,
    // also after its status line): the password may have been changed.
    if (response.unanswered) {
        outcome.kind = ResetOutcome::Kind::Unknown;
        return outcome;
    }
    if (response.status == 0) {
        outcome.failure = no_reply(response);
        return outcome;
    }

    // The body is read whole, whatever its status: success is judged below, not by the check.
    net::ReplyCheck check = net::ReplyCheck::plain(QString());
    check.expected_status = 0;
    const net::ReplyResult result = net::check_body(response.body, check);

    Failure &failure = outcome.failure;
    failure.http_status = int(response.status);
    if (!result) {
        // A 2xx the service sent but nobody can read may still stand for a change.
        if (response.status >= 200 && response.status < 300)
            outcome.kind = ResetOutcome::Kind::Unknown;
        else
            failure.stage = Stage::Body;
        return outcome;
    }
    // Only status 200 with the text code "0" is a change.
    const json &answer = result.body;
    const auto code = answer.is_object() ? answer.find("code") : answer.end();
    if (response.status == 200 && code != answer.end() && code->is_string() &&
        code->get_ref<const std::string &>() == "0") {
        outcome.kind = ResetOutcome::Kind::Changed;
        return outcome;
    }
    // Any other reply shows its `msg`.
    const auto message = answer.is_object() ? answer.find("msg") : answer.end();
    if (message == answer.end() || message->is_null()) {
        failure.stage = Stage::Status;
        return outcome;
    }
    failure.stage = Stage::Envelope;
    failure.detail = json_text(*message);
    failure.text = failure.detail;
    return outcome;
}

QByteArray feedback_body(qlonglong user_id, const QString &mobile, const QString &app_platform,
                         const QString &version, const QString &app_name, const QString &content)
{
    json body = json::object();
    body["app_name"] = app_name.toStdString();
    body["content"] = content.toStdString();
    body["mobile"] = mobile.toStdString();
    body["platform"] = app_platform.toStdString();
    body["user_id"] = user_id;
    body["version"] = version.toStdString();
    return net::json_body(body);
}

QNetworkReply *send_feedback(qlonglong user_id, const QString &mobile, const QString &app_platform,
                             const QString &version, const QString &app_name, const QString &content,
                             const QString &prefix, QObject *context, DoneHandler done,
                             UnknownHandler unknown, FailureHandler failed, DoneHandler ended)
{
    net::Endpoint endpoint;
    endpoint.method = "POST";
    endpoint.path = QStringLiteral("/common/feedback");
    endpoint.body = feedback_body(user_id, mobile, app_platform, version, app_name, content);
    endpoint.auth = net::Auth::Token;
    endpoint.check = net::ReplyCheck::created(prefix);
    endpoint.check.status_before_network = true;
    endpoint.check.missing_detail.clear();
    return send_change(endpoint, context, std::move(done), std::move(unknown), std::move(failed),
                       std::move(ended));
}

} // namespace services
