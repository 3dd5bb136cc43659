#include "service_client.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <nlohmann/json.hpp>

namespace net {

namespace {

std::atomic<int> default_timeout_ms{ServiceClient::DEFAULT_TIMEOUT_MS};

constexpr const char timed_out_property[] = "tamrel_timed_out";

// The body of a changing request, readable once. The network layer re-sends a request whose
// connection closed before the reply only when it can rewind the body; this one cannot be
// rewound, so such a request ends with an error instead of reaching the service a second time.
class OnceBody : public QIODevice
{
public:
    OnceBody(const QByteArray &data, QObject *parent) : QIODevice(parent), data_(data)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return data_.size() - position_ + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return position_ >= data_.size() && QIODevice::bytesAvailable() == 0; }
    bool reset() override { return false; }

protected:
    qint64 readData(char *out, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, data_.size() - position_);
        if (n <= 0)
            return position_ >= data_.size() ? -1 : 0;
        std::memcpy(out, data_.constData() + position_, static_cast<size_t>(n));
        position_ += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 position_ = 0;
};

// Cuts a transfer that stays idle for `timeout_ms` (any progress restarts the count).
void arm_timeout(QNetworkReply *reply, int timeout_ms)
{
    if (timeout_ms <= 0)
        return;
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(timeout_ms);
    QObject::connect(timer, &QTimer::timeout, reply, [reply]() {
        if (reply->isFinished())
            return;
        reply->setProperty(timed_out_property, true);
        reply->abort();
    });
    auto restart = [timer](qint64, qint64) { timer->start(); };
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start();
}

} // namespace

QNetworkAccessManager *ServiceClient::manager()
{
    thread_local QPointer<QNetworkAccessManager> current;
    if (current)
        return current.data();

    auto *made = new QNetworkAccessManager();
    QThread *thread = QThread::currentThread();
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() == thread) {
        // The user-interface thread: the manager goes with the application.
        made->setParent(app);
    } else {
        // Any other thread: the manager goes when the thread ends (finished is emitted on the
        // thread itself, so the manager is deleted where it lives).
        QObject::connect(
            thread, &QThread::finished, made, [made]() { delete made; }, Qt::DirectConnection);
    }
    current = made;
    return made;
}

int ServiceClient::default_timeout()
{
    return default_timeout_ms.load();
}

void ServiceClient::set_default_timeout(int timeout_ms)
{
    default_timeout_ms.store(timeout_ms);
}

bool ServiceClient::is_changing(const QByteArray &method)
{
    return method != "GET" && method != "HEAD";
}

QNetworkReply *ServiceClient::send(const QByteArray &method, QNetworkRequest request, const QByteArray &body,
                                   int timeout_ms)
{
    QNetworkAccessManager *nam = manager();
    QNetworkReply *reply = nullptr;
    if (is_changing(method)) {
        // Sent as given, with a body that cannot be rewound (see OnceBody), so it goes out once.
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto *device = new OnceBody(body, nullptr);
        reply = nam->sendCustomRequest(request, method, device);
        device->setParent(reply);
    } else if (method == "GET") {
        reply = nam->get(request);
    } else {
        reply = nam->head(request);
    }
    arm_timeout(reply, timeout_ms < 0 ? default_timeout() : timeout_ms);
    return reply;
}

bool timed_out(const QNetworkReply *reply)
{
    return reply && reply->property(timed_out_property).toBool();
}

// ---- Endpoints -----------------------------------------------------------------------------

Endpoint Endpoint::get(const QString &path, const QUrlQuery &query, const ReplyCheck &check, Auth auth)
{
    Endpoint e;
    e.path = path;
    e.query = query;
    e.check = check;
    e.auth = auth;
    return e;
}

Endpoint Endpoint::post(const QString &path, const nlohmann::ordered_json &body, const ReplyCheck &check,
                        Auth auth)
{
    Endpoint e;
    e.method = "POST";
    e.path = path;
    e.body = json_body(body);
    e.check = check;
    e.auth = auth;
    return e;
}

Endpoint Endpoint::put(const QString &path, const nlohmann::ordered_json &body, const ReplyCheck &check,
                       Auth auth)
{
    Endpoint e = post(path, body, check, auth);
    e.method = "PUT";
    return e;
}

Endpoint Endpoint::delete_(const QString &path, const ReplyCheck &check, Auth auth)
{
    Endpoint e;
    e.method = "DELETE";
    e.path = path;
    e.check = check;
    e.auth = auth;
    return e;
}

QNetworkRequest Endpoint::request() const
{
    return build_request(service_url(path, query), auth, content_type);
}

// ---- Calls ---------------------------------------------------------------------------------

QNetworkReply *call(const Endpoint &endpoint, QObject *context, ResultHandler on_success,
                    ResultHandler on_failure)
{
    return call(endpoint.method, endpoint.request(), endpoint.body, endpoint.timeout_ms, endpoint.check,
                context, std::move(on_success), std::move(on_failure));
}

QNetworkReply *call(const QByteArray &method, const QNetworkRequest &request, const QByteArray &body,
                    int timeout_ms, const ReplyCheck &check, QObject *context, ResultHandler on_success,
                    ResultHandler on_failure)
{
    QNetworkReply *reply = ServiceClient::send(method, request, body, timeout_ms);

    // The handler is bound to the context; when the context goes first, the handler is cut off
    // before the reply is aborted, so nothing of the reply reaches a half-destroyed context.
    auto finished = std::make_shared<QMetaObject::Connection>();
    *finished = QObject::connect(
        reply, &QNetworkReply::finished, context,
        [reply, check, on_success = std::move(on_success), on_failure = std::move(on_failure)]() {
            const ReplyResult result = check_reply(reply, check);
            if (result.ok) {
                if (on_success)
                    on_success(result);
            } else if (on_failure) {
                on_failure(result);
            }
        });
    QObject::connect(context, &QObject::destroyed, reply, [reply, finished]() {
        QObject::disconnect(*finished);
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    });
    return reply;
}

} // namespace net
