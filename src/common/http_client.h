#pragma once

#include "http_body.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
#include <QNetworkRequest>

// Sends HTTP requests without blocking and reports each reply through one of two signals.
// Requests go through the thread's one network access manager (net::ServiceClient); a change
// (POST, PUT, DELETE) is sent at most once.
// One client per request is the usual use: create it with the requesting widget as parent,
// connect both signals, call one send operation. Every reply is released after its signal ran.
// A request that does not complete within the time-out gives one error_occurred
// ("Request timed out") and is aborted; the abort is not reported again.
//
// Its place among the changes: its time-out (DEFAULT_TIMEOUT_MS, the time each ledger, holding-group
// and unfollow request has always been given) is the one limit at which every change of the
// program is told "outcome unknown" (services::ChangeSender::UNKNOWN_AFTER_MS). It is not the
// changes' transport, which is net::call under ChangeSender: at its time-out this client aborts
// the request and reports a failure, so a change the service may still store would be told as
// failed and offered again, where a change must be told unknown and heard on until its total limit;
// it hands over the raw body, without the one reply check (status, envelope, payload) every change
// is judged by; and it has no context, so a reply whose page has gone still reaches its receivers.
class HttpClient : public QObject
{
    Q_OBJECT
public:
    // The time allowed to each request unless set_timeout() says otherwise.
    static constexpr int DEFAULT_TIMEOUT_MS = 10000;

    using Items = std::vector<std::pair<QString, QString>>; // ordered name/value pairs

    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    // GET; `params` are appended as a percent-encoded query ("&" when the address already has "?").
    void get(const QString &url, const Items &params = {}, const Items &headers = {});
    // POST/PUT with the prepared body. Return false, sending nothing, when the body is of an
    // unsupported kind (last_error() then holds "Unsupported data type: ...").
    bool post(const QString &url, const HttpBody &data = {}, const Items &headers = {});
    bool put(const QString &url, const HttpBody &data = {}, const Items &headers = {});
    void delete_(const QString &url, const Items &headers = {});

    // Later requests carry "Authorization: <token_type> <token>" when `token` is not empty.
    void set_auth_token(const QString &token, const QString &token_type = QStringLiteral("Bearer"));
    // Milliseconds allowed per request sent afterwards; 0 or less arms no time-out. Default 10000.
    void set_timeout(int timeout);
    int timeout() const { return timeout_; }

    QString last_error() const { return last_error_; }
    // Replies sent and not yet handled.
    int active_reply_count() const { return active_replies_.size(); }
    bool is_active(QNetworkReply *reply) const { return active_replies_.contains(reply); }

    // Builds the address of a GET with `params` (exposed for tests and callers that log it).
    static QString url_with_params(const QString &url, const Items &params);
    // The request as it will be sent: default headers, then `headers`. Authorization is left
    // out unless the address is https or a loopback address.
    QNetworkRequest build_request(const QString &url, const Items &headers) const;

signals:
    // The whole body of a reply without a network error (any status below 400).
    void finished(const QByteArray &body, QNetworkReply *reply);
    // A network error (including statuses of 400 and above) or "Request timed out".
    void error_occurred(const QString &error, QNetworkReply *reply);

private:
    bool send_request(const QByteArray &method, const QString &url, const HttpBody &data,
                      const Items &headers);
    void on_finished();
    void handle_reply(QNetworkReply *reply);
    void handle_timeout(QPointer<QNetworkReply> reply);

    QString auth_token_;
    QString token_type_ = QStringLiteral("Bearer");
    int timeout_ = DEFAULT_TIMEOUT_MS;
    QSet<QNetworkReply *> active_replies_;
    QSet<QNetworkReply *> timed_out_;
    QString last_error_;
};
