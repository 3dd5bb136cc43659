#include "services/account.h"

#include "common/reply_check.h"
#include "services/service_request.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <utility>

namespace services {

using detail::json;

namespace {

// Sends `endpoint`; a passed check is done.
QNetworkReply *send_change(const net::Endpoint &endpoint, QObject *context, DoneHandler done,
                           FailureHandler failed)
{
    return net::call(
        endpoint, context,
        [done](const net::ReplyResult &) {
            if (done)
                done();
        },
        [failed](const net::ReplyResult &result) {
            if (failed)
                failed(detail::failure_of(result));
        });
}

} // namespace

QNetworkReply *register_user(const QString &username, const QString &password, const RegistrationTexts &texts,
                             QObject *context, DoneHandler done, FailureHandler failed)
{
    json body;
    body["username"] = username.toStdString();
    body["password"] = password.toStdString();
    net::ReplyCheck check = net::ReplyCheck::created(QString());
    check.network_prefix = texts.network_prefix;
    check.missing_detail = texts.missing_detail;
    return send_change(net::Endpoint::post(QStringLiteral("/user/register"), body, check), context,
                       std::move(done), std::move(failed));
}

QNetworkReply *send_sms_code(const QString &mobile, QObject *context, DoneHandler done, FailureHandler failed)
{
    json body;
    body["mobile"] = mobile.toStdString();
    net::Endpoint endpoint =
        net::Endpoint::post(QStringLiteral("/sms_code/"), body, net::ReplyCheck::plain(QString()));
    QNetworkRequest request = endpoint.request();
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(3);
    QNetworkReply *reply = net::call(
        endpoint.method, request, endpoint.body, endpoint.timeout_ms, endpoint.check, context,
        [done](const net::ReplyResult &) {
            if (done)
                done();
        },
        [done, failed](const net::ReplyResult &result) {
            if (result.failed_at == net::Stage::Body) {
                if (done)
                    done();
            } else if (failed) {
                failed(detail::failure_of(result));
            }
        });
    // A redirect is never confirmed: refuse it at once instead of leaving the reply waiting.
    if (reply)
        QObject::connect(reply, &QNetworkReply::redirected, reply, &QNetworkReply::abort);
    return reply;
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
                             const QString &prefix, QObject *context, DoneHandler done, FailureHandler failed)
{
    net::Endpoint endpoint;
    endpoint.method = "POST";
    endpoint.path = QStringLiteral("/common/feedback");
    endpoint.body = feedback_body(user_id, mobile, app_platform, version, app_name, content);
    endpoint.auth = net::Auth::Token;
    endpoint.check = net::ReplyCheck::created(prefix);
    endpoint.check.status_before_network = true;
    endpoint.check.missing_detail.clear();
    return send_change(endpoint, context, std::move(done), std::move(failed));
}

} // namespace services
