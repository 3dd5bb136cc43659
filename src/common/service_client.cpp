#include "service_client.h"

#include "json_limits.h"
#include "manager_pool.h"
#include "transfer_limits.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

namespace net {

namespace {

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

// Limits what the network thread reads ahead of the program to `bytes`. The network layer hands the
// limit to its thread only once the request has been handed over there: a request with a body is
// handed over from the event loop (a request without one at once, as it is made), and a limit set
// before that is lost. So it is set now and again from the event loop, after the hand-over, with the
// size then in force: a caller that has set a smaller one of its own since keeps it.
void limit_read_buffer(QNetworkReply *reply, qint64 bytes)
{
    reply->setReadBufferSize(bytes);
    QMetaObject::invokeMethod(
        reply,
        [reply]() {
            if (!reply->isFinished())
                reply->setReadBufferSize(reply->readBufferSize());
        },
        Qt::QueuedConnection);
}

// Whether the headers of `reply` announce a body longer than the bound.
bool announces_too_much(const QNetworkReply *reply)
{
    bool announced = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
    return announced && length > json_limits::body_bound();
}

// Sends on one of this thread's managers with the limits armed (see ServiceClient::send), reading
// the body to its end whatever its size.
QNetworkReply *send_unbounded(const QByteArray &method, QNetworkRequest request, const QByteArray &body,
                              int timeout_ms);

// Stops a reply of ServiceClient::send whose body passes the bound (marked too large, then
// aborted): at its headers when it announces a longer body, else as soon as what it has received
// passes the bound. Its caller may read the body only when it ends, so the network thread may buffer the
// whole of a body within the bound, and not much more: it stops reading a little past the bound
// until the reply is read or stopped.
void bound_body(QNetworkReply *reply)
{
    auto stop = [reply]() {
        if (reply->isFinished())
            return;
        TransferLimits::mark_too_large(reply);
        reply->abort();
    };
    limit_read_buffer(reply, json_limits::body_bound() + ServiceClient::READ_BUFFER_BYTES);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, stop]() {
        if (announces_too_much(reply))
            stop();
    });
    // Progress is told only every so often; a caller that reads only at the end lets the body pile
    // up, which every piece tells.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [stop](qint64 received, qint64) {
        if (received > json_limits::body_bound())
            stop();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, stop]() {
        if (reply->bytesAvailable() > json_limits::body_bound())
            stop();
    });
}

QNetworkAccessManager::Operation operation_of(const QByteArray &method)
{
    if (method == "GET")
        return QNetworkAccessManager::GetOperation;
    if (method == "HEAD")
        return QNetworkAccessManager::HeadOperation;
    if (method == "POST")
        return QNetworkAccessManager::PostOperation;
    if (method == "PUT")
        return QNetworkAccessManager::PutOperation;
    if (method == "DELETE")
        return QNetworkAccessManager::DeleteOperation;
    return QNetworkAccessManager::CustomOperation;
}

// The reply a call hands out. Once started (as soon as the call has bound its handlers), it follows
// the network reply (progress, headers, attributes, body, error) and ends with it. Unlike a network
// reply, it stays readable after an abort (it simply holds nothing).
class CallReply : public QNetworkReply
{
public:
    CallReply(const QByteArray &method, const QNetworkRequest &request, const QByteArray &body,
              int timeout_ms)
        : method_(method), body_(body), timeout_ms_(timeout_ms),
          at_once_(TransferLimits::counts_at_once(method, body))
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation_of(method));
        QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    ~CallReply() override
    {
        if (inner_) {
            inner_->disconnect(this);
            if (!inner_->isFinished())
                inner_->abort();
            inner_->deleteLater();
        }
    }

    void start()
    {
        if (inner_ || isFinished())
            return;
        // The body's bound is kept here, as it is read (take_data), the network thread reading only a
        // small buffer ahead.
        inner_ = send_unbounded(method_, request(), body_, timeout_ms_);
        limit_read_buffer(inner_, ServiceClient::READ_BUFFER_BYTES);
        body_.clear();
        QNetworkReply *inner = inner_;
        connect(inner, &QNetworkReply::metaDataChanged, this, [this]() {
            take_meta_data();
            emit metaDataChanged();
            if (inner_ && !isFinished() && announces_too_much(inner_))
                stop_past_bound();
        });
        connect(inner, &QNetworkReply::readyRead, this, [this]() {
            if (take_data())
                emit readyRead();
        });
        // The network reply reports its last progress while it ends; an ending by an error is
        // visible by then, as it is on the network reply (receivers tell an abort by it).
        connect(inner, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
            take_error();
            emit downloadProgress(received, total);
        });
        connect(inner, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
            take_error();
            emit uploadProgress(sent, total);
        });
        connect(inner, &QNetworkReply::finished, this, [this]() { take_end(); });
    }

    // See net::when_overdue.
    void add_overdue(int after_ms, QObject *context, std::function<void()> fire)
    {
        if (after_ms <= 0 || !context || isFinished() || !inner_)
            return;
        arm_overdue(Overdue{after_ms, context, std::move(fire)});
    }

    void abort() override
    {
        if (isFinished())
            return;
        if (inner_) {
            inner_->abort(); // ends the reply at once, through take_end()
            return;
        }
        end(OperationCanceledError, QStringLiteral("Operation canceled"));
    }

    qint64 bytesAvailable() const override { return data_.size() - read_ + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *out, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, data_.size() - read_);
        if (n <= 0)
            return isFinished() ? -1 : 0;
        std::memcpy(out, data_.constData() + read_, static_cast<size_t>(n));
        read_ += n;
        if (read_ == data_.size()) {
            data_.clear();
            read_ = 0;
        }
        return n;
    }

private:
    void take_meta_data()
    {
        static const QNetworkRequest::Attribute attributes[] = {
            QNetworkRequest::HttpStatusCodeAttribute,    QNetworkRequest::HttpReasonPhraseAttribute,
            QNetworkRequest::RedirectionTargetAttribute, QNetworkRequest::ConnectionEncryptedAttribute,
            QNetworkRequest::SourceIsFromCacheAttribute, QNetworkRequest::HttpPipeliningWasUsedAttribute,
            QNetworkRequest::Http2WasUsedAttribute,      QNetworkRequest::OriginalContentLengthAttribute,
        };
        for (const QNetworkRequest::Attribute attribute : attributes)
            setAttribute(attribute, inner_->attribute(attribute));
        for (const QNetworkReply::RawHeaderPair &header : inner_->rawHeaderPairs())
            setRawHeader(header.first, header.second);
    }

    // Takes what the network reply holds; false when that ended the call (a body past the bound).
    bool take_data()
    {
        // An aborted network reply is closed and has nothing more to give.
        if (!inner_ || !inner_->isOpen())
            return true;
        const QByteArray more = inner_->readAll();
        data_.append(more);
        taken_ += more.size();
        if (taken_ <= json_limits::body_bound())
            return true;
        stop_past_bound();
        return false;
    }

    // Past the bound (or announced past it): nothing more is read. The call ends without an error and
    // without a body, marked too large (net::too_large), which the check refuses as too large, as it
    // refuses a whole body of that size; what was received is dropped at once.
    void stop_past_bound()
    {
        data_ = QByteArray();
        read_ = 0;
        TransferLimits::mark_too_large(this);
        QNetworkReply *inner = inner_;
        take_meta_data();
        inner->disconnect(this);
        inner_ = nullptr;
        inner->abort();
        inner->deleteLater();
        end(NoError, QString());
    }

    void take_error()
    {
        if (inner_->error() != NoError && error() == NoError)
            setError(inner_->error(), inner_->errorString());
    }

    void take_end()
    {
        if (isFinished())
            return;
        // Everything is taken over below; the network reply is released with this one.
        inner_->deleteLater();
        take_meta_data();
        if (!take_data())
            return;
        if (timed_out(inner_))
            TransferLimits::mark_timed_out(this);
        end(inner_->error(), inner_->errorString());
    }

    struct Overdue
    {
        int after_ms;
        QPointer<QObject> context;
        std::function<void()> fire;
    };

    // Counted on the network reply like its time-out; bound to the context, so nothing runs once it
    // is gone.
    void arm_overdue(const Overdue &overdue)
    {
        if (!overdue.context)
            return;
        QTimer *timer = TransferLimits::idle_timer(inner_, overdue.after_ms, at_once_);
        QPointer<CallReply> self(this);
        // Told once: progress after the note (a late reply arriving in parts) restarts the idle
        // count, which must not tell it again.
        QObject::connect(timer, &QTimer::timeout, overdue.context, [self, timer, fire = overdue.fire]() {
            QObject::disconnect(timer, nullptr, nullptr, nullptr);
            timer->stop();
            if (self && !self->isFinished())
                fire();
        });
    }

    void end(NetworkError error, const QString &text)
    {
        if (error != NoError)
            setError(error, text);
        setFinished(true);
        if (error != NoError)
            emit errorOccurred(error);
        emit finished();
    }

    QByteArray method_;
    QByteArray body_;
    int timeout_ms_ = -1;
    bool at_once_ = false;
    QPointer<QNetworkReply> inner_;
    QByteArray data_;
    qint64 read_ = 0;
    qint64 taken_ = 0; // bytes of the body taken from the network reply
};

// The calls of one context (a page, a feed, a dialog) still open, so that abort_calls() can end
// them. Every call goes out as it is made: none waits behind another, of its context or any other.
// Lives as a child of its context and goes with it.
class ContextCalls : public QObject
{
public:
    // The calls of `context`, made on first use; none for a context of another thread (its calls
    // cannot be aborted by it).
    static ContextCalls *of(QObject *context)
    {
        if (ContextCalls *found = find(context))
            return found;
        if (!context || context->thread() != QThread::currentThread())
            return nullptr;
        auto *made = new ContextCalls(context);
        made->setObjectName(QLatin1String(object_name));
        return made;
    }

    static ContextCalls *find(QObject *context)
    {
        if (!context || context->thread() != QThread::currentThread())
            return nullptr;
        for (QObject *child : context->children()) {
            if (child->objectName() == QLatin1String(object_name))
                return static_cast<ContextCalls *>(child);
        }
        return nullptr;
    }

    void add(CallReply *reply)
    {
        calls_.removeIf([](const QPointer<CallReply> &call) { return !call || call->isFinished(); });
        calls_.append(reply);
    }

    int abort_all(const QNetworkReply *except)
    {
        const QList<QPointer<CallReply>> calls = calls_;
        int aborted = 0;
        for (const QPointer<CallReply> &call : calls) {
            if (call && call != except && !call->isFinished()) {
                call->abort();
                ++aborted;
            }
        }
        return aborted;
    }

private:
    static constexpr const char object_name[] = "tamrel_context_calls";

    explicit ContextCalls(QObject *context) : QObject(context) {}

    QList<QPointer<CallReply>> calls_;
};

} // namespace

namespace {

// The interface thread's calls still open when the application goes are cut off from their
// handlers and aborted, before the managers go (see ManagerPool::set_interface_teardown).
void cut_off_calls(QNetworkAccessManager *manager)
{
    const QList<QNetworkReply *> replies = manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (QNetworkReply *reply : replies) {
        if (auto *call = dynamic_cast<CallReply *>(reply)) {
            call->disconnect();
            call->abort();
        }
    }
}

} // namespace

QNetworkAccessManager *ServiceClient::manager()
{
    ManagerPool::set_interface_teardown(&cut_off_calls);
    return ManagerPool::first();
}

int ServiceClient::default_timeout()
{
    return TransferLimits::default_timeout();
}

void ServiceClient::set_default_timeout(int timeout_ms)
{
    TransferLimits::set_default_timeout(timeout_ms);
}

bool ServiceClient::is_changing(const QByteArray &method)
{
    return TransferLimits::is_changing(method);
}

bool ServiceClient::is_changing(const QByteArray &method, const QNetworkRequest &request)
{
    return TransferLimits::is_changing(method, request);
}

int ServiceClient::read_floor_bytes_per_second()
{
    return TransferLimits::read_floor_bytes_per_second();
}

int ServiceClient::read_floor_window_ms()
{
    return TransferLimits::read_floor_window_ms();
}

void ServiceClient::set_read_floor(int bytes_per_second, int window_ms)
{
    TransferLimits::set_read_floor(bytes_per_second, window_ms);
}

int ServiceClient::extra_manager_idle_ms()
{
    return ManagerPool::idle_ms();
}

void ServiceClient::set_extra_manager_idle_ms(int idle_ms)
{
    ManagerPool::set_idle_ms(idle_ms);
}

int ServiceClient::read_floor_window(int timeout_ms)
{
    return TransferLimits::read_floor_window(timeout_ms);
}

int ServiceClient::total_limit(const QByteArray &method, int timeout_ms)
{
    return TransferLimits::total_limit(method, timeout_ms);
}

QNetworkReply *ServiceClient::send(const QByteArray &method, QNetworkRequest request, const QByteArray &body,
                                   int timeout_ms)
{
    QNetworkReply *reply = send_unbounded(method, std::move(request), body, timeout_ms);
    bound_body(reply);
    return reply;
}

namespace {

QNetworkReply *send_unbounded(const QByteArray &method, QNetworkRequest request, const QByteArray &body,
                              int timeout_ms)
{
    QNetworkAccessManager *nam = ManagerPool::manager_for(request.url());
    QNetworkReply *reply = nullptr;
    if (ServiceClient::is_changing(method, request)) {
        // Sent as given, with a body that cannot be rewound (see OnceBody), so it goes out once.
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto *device = new OnceBody(body, nullptr);
        reply = nam->sendCustomRequest(request, method, device);
        device->setParent(reply);
    } else if (method == "GET") {
        reply = nam->get(request);
    } else if (method == "HEAD") {
        reply = nam->head(request);
    } else {
        // A read sent with a body (a sign-in): the network layer may send it again on a fresh
        // connection when the one it took closed before the reply, as it does a GET.
        reply = nam->sendCustomRequest(request, method, body);
    }
    ManagerPool::count_on_wire(nam, reply);
    TransferLimits::arm(reply, method, timeout_ms < 0 ? ServiceClient::default_timeout() : timeout_ms,
                        TransferLimits::counts_at_once(method, body));
    return reply;
}

} // namespace

bool timed_out(const QNetworkReply *reply)
{
    return TransferLimits::timed_out(reply);
}

bool too_large(const QNetworkReply *reply)
{
    return TransferLimits::too_large(reply);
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
    QNetworkRequest request = build_request(service_url(path, query), auth, content_type);
    if (changing)
        TransferLimits::set_changing(request, *changing);
    return request;
}

// ---- Calls ---------------------------------------------------------------------------------

QNetworkReply *call(const Endpoint &endpoint, QObject *context, ResultHandler on_success,
                    ResultHandler on_failure)
{
    return call(endpoint.method, endpoint.request(), endpoint.body, endpoint.timeout_ms, endpoint.check,
                context, std::move(on_success), std::move(on_failure));
}

namespace {

// call() and call_body_elsewhere(): with `body_later`, a reply that passes the steps that need it
// reaches `on_success` with its body's steps left.
QNetworkReply *send_call(const QByteArray &method, const QNetworkRequest &request, const QByteArray &body,
                         int timeout_ms, const ReplyCheck &check, QObject *context, ResultHandler on_success,
                         ResultHandler on_failure, bool body_later)
{
    auto *reply = new CallReply(method, request, body, timeout_ms);
    reply->setParent(ServiceClient::manager());

    // The handler is bound to the context; when the context goes first, the handler and every other
    // connection of the reply to the context (a page following its progress, say) are cut off before
    // the reply is aborted, so nothing of the reply reaches a half-destroyed context: by then the
    // members of the context's own class are gone.
    auto finished = std::make_shared<QMetaObject::Connection>();
    *finished = QObject::connect(
        reply, &QNetworkReply::finished, context,
        [reply, check, body_later, on_success = std::move(on_success), on_failure = std::move(on_failure)]() {
            ReplyResult result;
            if (!body_later)
                result = check_reply(reply, check);
            else if (check_reply_start(reply, check, result))
                result.ok = true; // so far: the body's steps are the caller's
            if (result.ok) {
                if (on_success)
                    on_success(result);
            } else if (on_failure) {
                on_failure(result);
            }
        });
    QObject::connect(context, &QObject::destroyed, reply, [context, reply, finished]() {
        QObject::disconnect(*finished);
        QObject::disconnect(reply, nullptr, context, nullptr);
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    });

    if (ContextCalls *calls = ContextCalls::of(context))
        calls->add(reply);
    reply->start();
    return reply;
}

} // namespace

QNetworkReply *call(const QByteArray &method, const QNetworkRequest &request, const QByteArray &body,
                    int timeout_ms, const ReplyCheck &check, QObject *context, ResultHandler on_success,
                    ResultHandler on_failure)
{
    return send_call(method, request, body, timeout_ms, check, context, std::move(on_success),
                     std::move(on_failure), false);
}

QNetworkReply *call_body_elsewhere(const Endpoint &endpoint, QObject *context, ResultHandler on_arrived,
                                   ResultHandler on_failure)
{
    return send_call(endpoint.method, endpoint.request(), endpoint.body, endpoint.timeout_ms, endpoint.check,
                     context, std::move(on_arrived), std::move(on_failure), true);
}

void when_overdue(QNetworkReply *reply, int after_ms, QObject *context, std::function<void()> on_overdue)
{
    if (auto *call = dynamic_cast<CallReply *>(reply))
        call->add_overdue(after_ms, context, std::move(on_overdue));
}

int abort_calls(QObject *context, const QNetworkReply *except)
{
    ContextCalls *calls = ContextCalls::find(context);
    return calls ? calls->abort_all(except) : 0;
}

} // namespace net
