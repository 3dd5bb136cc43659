#include "service_client.h"

#include "json_limits.h"

#include <QCoreApplication>
#include <QHash>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

namespace net {

namespace {

std::atomic<int> default_timeout_ms{ServiceClient::DEFAULT_TIMEOUT_MS};
std::atomic<int> floor_bytes_per_second{ServiceClient::READ_FLOOR_BYTES_PER_SECOND};
std::atomic<int> floor_window_ms{ServiceClient::READ_FLOOR_WINDOW_MS};
std::atomic<int> extra_idle_ms{ServiceClient::EXTRA_MANAGER_IDLE_MS};

constexpr const char timed_out_property[] = "tamrel_timed_out";
constexpr const char too_large_property[] = "tamrel_too_large";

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

// A single-shot timer of `interval_ms` that counts how long `reply` stays idle once it is on the
// wire: the count starts when the request's connection begins to connect or the request is written,
// not while the request waits for a free connection, any progress restarts it, and the end of the
// reply stops it.
//
// A change without a body (DELETE) is written with an empty upload device, for which the network
// layer signals neither the write nor any upload progress: its count starts at once (`now`).
QTimer *idle_timer(QNetworkReply *reply, int interval_ms, bool now)
{
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(interval_ms);
    auto start = [timer]() { timer->start(); };
    auto restart = [timer](qint64, qint64) { timer->start(); };
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, timer, start);
    QObject::connect(reply, &QNetworkReply::requestSent, timer, start);
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    if (now)
        timer->start();
    return timer;
}

// Whether the idle count of a request starts at once (see idle_timer).
bool counts_at_once(const QByteArray &method, const QByteArray &body)
{
    return ServiceClient::is_changing(method) && body.isEmpty();
}

// A single-shot timer of `interval_ms` that counts the whole time `reply` is on the wire: it starts
// as idle_timer's count first does, and progress does not restart it.
QTimer *total_timer(QNetworkReply *reply, int interval_ms, bool now)
{
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(interval_ms);
    auto start = [timer]() {
        if (!timer->isActive())
            timer->start();
    };
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, timer, start);
    QObject::connect(reply, &QNetworkReply::requestSent, timer, start);
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    if (now)
        timer->start();
    return timer;
}

// A repeating timer that runs `cut` when a read delivers less than `bytes_per_second` over a window
// of `window_ms`, the windows counted from the reply's first bytes (before them only the idle count
// runs: a service that takes its time to answer is no slow link). Its end stops it.
void arm_floor(QNetworkReply *reply, int window_ms, int bytes_per_second, const std::function<void()> &cut)
{
    auto *timer = new QTimer(reply);
    timer->setInterval(window_ms);
    const qint64 least = qint64(bytes_per_second) * window_ms / 1000;
    auto received = std::make_shared<qint64>(0);
    auto counted = std::make_shared<qint64>(0); // received at the start of the window
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, [timer, received](qint64 bytes, qint64) {
        *received = bytes;
        if (!timer->isActive() && bytes > 0)
            timer->start();
    });
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    QObject::connect(timer, &QTimer::timeout, reply, [timer, received, counted, least, cut]() {
        if (*received - *counted < least) {
            timer->stop();
            cut();
            return;
        }
        *counted = *received;
    });
}

// Cuts a change that is still not over at its total limit (see total_timer), however it progresses
// and however long it has been idle: its answer is heard until then, since its outcome must be
// told. Cuts a read that stays idle for `timeout_ms` once it is on the wire (see idle_timer) or that
// delivers less than the floor rate (see arm_floor). Each cut is a time-out.
void arm_timeout(QNetworkReply *reply, const QByteArray &method, int timeout_ms, bool now)
{
    if (timeout_ms <= 0)
        return;
    auto cut = [reply]() {
        if (reply->isFinished())
            return;
        reply->setProperty(timed_out_property, true);
        reply->abort();
    };
    if (ServiceClient::is_changing(method)) {
        QObject::connect(total_timer(reply, ServiceClient::total_limit(method, timeout_ms), now),
                         &QTimer::timeout, reply, cut);
    } else {
        QObject::connect(idle_timer(reply, timeout_ms, now), &QTimer::timeout, reply, cut);
        arm_floor(reply, ServiceClient::read_floor_window(timeout_ms),
                  ServiceClient::read_floor_bytes_per_second(), cut);
    }
}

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
        reply->setProperty(too_large_property, true);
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
        : method_(method), body_(body), timeout_ms_(timeout_ms), at_once_(counts_at_once(method, body))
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
        setProperty(too_large_property, true);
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
            setProperty(timed_out_property, true);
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
        QTimer *timer = idle_timer(inner_, overdue.after_ms, at_once_);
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

// This thread's first manager (see ServiceClient::manager) and the further ones made while every
// connection of those before was held.
thread_local QPointer<QNetworkAccessManager> thread_manager;
thread_local QList<QPointer<QNetworkAccessManager>> extra_managers;

// Requests on the wire per manager and per host (scheme, host, port): each holds a connection.
thread_local QHash<const QNetworkAccessManager *, QHash<QString, int>> on_wire;

QString origin_of(const QUrl &url)
{
    return url.scheme() + QLatin1String("://") + url.host() + QLatin1Char(':') +
           QString::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}

int on_wire_total(const QNetworkAccessManager *manager)
{
    int total = 0;
    for (const int count : on_wire.value(manager))
        total += count;
    return total;
}

// A manager beyond the first, for a request whose host has no connection free on those before.
QNetworkAccessManager *make_extra_manager()
{
    QNetworkAccessManager *first = ServiceClient::manager();
    auto *made = new QNetworkAccessManager();
    // The first manager tells of every transfer of the thread.
    QObject::connect(made, &QNetworkAccessManager::finished, first, &QNetworkAccessManager::finished);
    QObject::connect(made, &QObject::destroyed, [made]() { on_wire.remove(made); });
    extra_managers.append(made);
    return made;
}

// Deletes the managers beyond the first (at the end of their thread).
void release_extra_managers()
{
    const QList<QPointer<QNetworkAccessManager>> extras = std::exchange(extra_managers, {});
    for (const QPointer<QNetworkAccessManager> &extra : extras)
        delete extra.data();
}

// The manager for a request to `url`: the first one with a connection free to its host.
QNetworkAccessManager *manager_for(const QUrl &url)
{
    const QString origin = origin_of(url);
    QNetworkAccessManager *first = ServiceClient::manager();
    if (on_wire.value(first).value(origin) < ServiceClient::CONNECTIONS_PER_HOST)
        return first;
    extra_managers.removeIf([](const QPointer<QNetworkAccessManager> &m) { return m.isNull(); });
    for (const QPointer<QNetworkAccessManager> &extra : std::as_const(extra_managers)) {
        if (on_wire.value(extra.data()).value(origin) < ServiceClient::CONNECTIONS_PER_HOST)
            return extra.data();
    }
    return make_extra_manager();
}

// The timer that releases a manager beyond the first once it has carried nothing for
// ServiceClient::extra_manager_idle_ms(): started each time the manager becomes idle, stopped
// while it carries a request. The manager leaves the pool before it is deleted, so no request is
// placed on it in the meantime. Made on first use, a child of its manager.
QTimer *idle_release(QNetworkAccessManager *manager)
{
    static constexpr const char object_name[] = "tamrel_idle_release";
    if (auto *found = manager->findChild<QTimer *>(QLatin1String(object_name), Qt::FindDirectChildrenOnly))
        return found;
    auto *timer = new QTimer(manager);
    timer->setObjectName(QLatin1String(object_name));
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, manager, [manager]() {
        if (on_wire_total(manager) > 0)
            return;
        extra_managers.removeAll(manager);
        manager->deleteLater();
    });
    return timer;
}

// Counts `reply` as holding a connection of `manager` until it ends; a manager beyond the first that
// then carries nothing goes after ServiceClient::extra_manager_idle_ms() unless it is used again.
void count_on_wire(QNetworkAccessManager *manager, QNetworkReply *reply)
{
    const QString origin = origin_of(reply->url());
    ++on_wire[manager][origin];
    const bool extra = manager != thread_manager.data();
    if (extra)
        idle_release(manager)->stop();
    auto ended = std::make_shared<bool>(false);
    auto end = [manager, origin, ended, extra]() {
        if (std::exchange(*ended, true))
            return;
        auto found = on_wire.find(manager);
        if (found == on_wire.end())
            return;
        if (--(*found)[origin] <= 0)
            found->remove(origin);
        if (extra && on_wire_total(manager) == 0)
            idle_release(manager)->start(ServiceClient::extra_manager_idle_ms());
    };
    QObject::connect(reply, &QNetworkReply::finished, manager, end);
    QObject::connect(reply, &QObject::destroyed, manager, end);
}

// Runs at the start of the application's destructor, while the application, its event dispatcher
// and every thread it started are still whole: the calls still open are cut off from their
// handlers and aborted, and the managers go with their network threads. Left to the end of the
// destructor, as a child of the application, the first manager would stop its network thread after
// the event machinery that thread posts to is already gone.
void release_interface_manager()
{
    QNetworkAccessManager *manager = thread_manager.data();
    if (!manager)
        return;
    const QList<QNetworkReply *> replies = manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (QNetworkReply *reply : replies) {
        if (auto *call = dynamic_cast<CallReply *>(reply)) {
            call->disconnect();
            call->abort();
        }
    }
    release_extra_managers();
    delete manager;
}

} // namespace

QNetworkAccessManager *ServiceClient::manager()
{
    if (thread_manager)
        return thread_manager.data();

    auto *made = new QNetworkAccessManager();
    QThread *thread = QThread::currentThread();
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() == thread) {
        // The user-interface thread: the managers go when the application does, at the start of
        // its destructor (release_interface_manager); as a child of the application the first goes
        // in any case.
        made->setParent(app);
        qAddPostRoutine(release_interface_manager);
    } else {
        // Any other thread: the managers go when the thread ends (finished is emitted on the
        // thread itself, so they are deleted where they live).
        QObject::connect(
            thread, &QThread::finished, made,
            [made]() {
                release_extra_managers();
                delete made;
            },
            Qt::DirectConnection);
    }
    QObject::connect(made, &QObject::destroyed, [made]() { on_wire.remove(made); });
    thread_manager = made;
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

int ServiceClient::read_floor_bytes_per_second()
{
    return floor_bytes_per_second.load();
}

int ServiceClient::read_floor_window_ms()
{
    return floor_window_ms.load();
}

void ServiceClient::set_read_floor(int bytes_per_second, int window_ms)
{
    floor_bytes_per_second.store(bytes_per_second > 0 ? bytes_per_second : READ_FLOOR_BYTES_PER_SECOND);
    floor_window_ms.store(window_ms > 0 ? window_ms : READ_FLOOR_WINDOW_MS);
}

int ServiceClient::extra_manager_idle_ms()
{
    return extra_idle_ms.load();
}

void ServiceClient::set_extra_manager_idle_ms(int idle_ms)
{
    extra_idle_ms.store(idle_ms > 0 ? idle_ms : EXTRA_MANAGER_IDLE_MS);
}

int ServiceClient::read_floor_window(int timeout_ms)
{
    return std::max(read_floor_window_ms(), timeout_ms);
}

int ServiceClient::total_limit(const QByteArray &method, int timeout_ms)
{
    if (!is_changing(method))
        return 0;
    return int(std::min<qint64>(qint64(timeout_ms) * CHANGE_TOTAL_FACTOR, std::numeric_limits<int>::max()));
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
    QNetworkAccessManager *nam = manager_for(request.url());
    QNetworkReply *reply = nullptr;
    if (ServiceClient::is_changing(method)) {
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
    count_on_wire(nam, reply);
    arm_timeout(reply, method, timeout_ms < 0 ? ServiceClient::default_timeout() : timeout_ms,
                counts_at_once(method, body));
    return reply;
}

} // namespace

bool timed_out(const QNetworkReply *reply)
{
    return reply && reply->property(timed_out_property).toBool();
}

bool too_large(const QNetworkReply *reply)
{
    return reply && reply->property(too_large_property).toBool();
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
