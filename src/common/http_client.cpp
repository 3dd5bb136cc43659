#include "http_client.h"

#include "reply_check.h"
#include "service_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

HttpClient::HttpClient(QObject *parent) : QObject(parent) {}

HttpClient::~HttpClient()
{
    // Replies still pending go with the client (the thread's manager stays); none reports into a
    // half-gone client.
    const QSet<QNetworkReply *> pending = active_replies_;
    for (QNetworkReply *reply : pending) {
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

QString HttpClient::url_with_params(const QString &url, const Items &params)
{
    if (params.empty())
        return url;
    QStringList pieces;
    for (const auto &[key, value] : params) {
        pieces << QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=') +
                      QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    const QString query = pieces.join(QLatin1Char('&'));
    return url + (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + query;
}

void HttpClient::get(const QString &url, const Items &params, const Items &headers)
{
    send_request("GET", url_with_params(url, params), HttpBody(), headers);
}

bool HttpClient::post(const QString &url, const HttpBody &data, const Items &headers)
{
    return send_request("POST", url, data, headers);
}

bool HttpClient::put(const QString &url, const HttpBody &data, const Items &headers)
{
    return send_request("PUT", url, data, headers);
}

void HttpClient::delete_(const QString &url, const Items &headers)
{
    send_request("DELETE", url, HttpBody(), headers);
}

void HttpClient::set_auth_token(const QString &token, const QString &token_type)
{
    auth_token_ = token;
    token_type_ = token_type;
}

void HttpClient::set_timeout(int timeout)
{
    timeout_ = timeout;
}

QNetworkRequest HttpClient::build_request(const QString &url, const Items &headers) const
{
    // Escapes already in the address (those of url_with_params) are kept as they are.
    const QUrl address(url, QUrl::TolerantMode);
    QNetworkRequest request(address);
    request.setRawHeader("Content-Type", "application/json;charset=UTF-8");
    if (!auth_token_.isEmpty())
        request.setRawHeader("Authorization", (token_type_ + QLatin1Char(' ') + auth_token_).toUtf8());
    for (const auto &[name, value] : headers)
        request.setRawHeader(name.toUtf8(), value.toUtf8());
    // The token goes only to an https address or to this machine, never in the clear elsewhere.
    if (request.hasRawHeader("Authorization") && !net::auth_allowed(address))
        request.setRawHeader("Authorization", QByteArray());
    return request;
}

bool HttpClient::send_request(const QByteArray &method, const QString &url, const HttpBody &data,
                              const Items &headers)
{
    const QNetworkRequest request = build_request(url, headers);
    if (!data.is_valid()) {
        last_error_ = data.error();
        return false;
    }
    last_error_.clear();
    const QByteArray body = data.bytes();

    // The client arms its own time-out below (it reports "Request timed out" itself).
    QNetworkReply *reply = net::ServiceClient::send(method, request, body, 0);

    active_replies_.insert(reply);
    if (timeout_ > 0) {
        // Bound to the client: the timer does nothing once the client is gone.
        QPointer<QNetworkReply> guarded(reply);
        QTimer::singleShot(timeout_, this, [this, guarded]() { handle_timeout(guarded); });
    }
    connect(reply, &QNetworkReply::finished, this, &HttpClient::on_finished);
    connect(reply, &QObject::destroyed, this, [this, reply]() {
        active_replies_.remove(reply);
        timed_out_.remove(reply);
    });
    return true;
}

void HttpClient::on_finished()
{
    if (auto *reply = qobject_cast<QNetworkReply *>(sender()))
        handle_reply(reply);
}

void HttpClient::handle_reply(QNetworkReply *reply)
{
    // After a time-out the abort completes the reply with a cancellation error; the time-out
    // was already reported, so that one stays silent.
    const bool reported = timed_out_.remove(reply);
    if (!reported) {
        if (reply->error() != QNetworkReply::NoError)
            emit error_occurred(reply->errorString(), reply);
        else
            emit finished(reply->readAll(), reply);
    }
    active_replies_.remove(reply);
    disconnect(reply, &QNetworkReply::finished, nullptr, nullptr);
    reply->deleteLater();
}

void HttpClient::handle_timeout(QPointer<QNetworkReply> reply)
{
    QNetworkReply *raw = reply.data();
    if (!raw || !active_replies_.contains(raw) || raw->isFinished())
        return;
    // Marked before the signal: a completion that arrives while a receiver shows a box, and the
    // cancellation of the abort below, are not reported a second time.
    timed_out_.insert(raw);
    emit error_occurred(QStringLiteral("Request timed out"), raw);
    if (reply && active_replies_.contains(raw))
        raw->abort(); // completes the reply synchronously through handle_reply
    active_replies_.remove(raw);
    timed_out_.remove(raw);
}
