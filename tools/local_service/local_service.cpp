/*
 * Runs an HTTP service on the loopback address in a thread of its own, while its owner scripts and
 * inspects it from outside. handle() records each request and then holds it, applies a fault or
 * lets answer() run the route; the write functions put the reply on the socket. One mutex guards
 * the request log, notes, faults, holds and stored state, which both sides use. Sockets and their
 * timers are used on the service thread, so work from outside is passed there through the
 * endpoint. start() creates thread and endpoint, and stop() takes them down together.
 */
#include "local_service.h"

#include "http_endpoint.h"
#include "reply_helpers.h"
#include "request_expectations.h"
#include "route_table.h"
#include "routes.h"
#include "sample_data.h"
#include "service_state.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <memory>
#include <thread>
#include <vector>

namespace {

// Declared here because handle() uses them ahead of their definitions. The default for `length`
// stands in this declaration and may not be repeated at the definition.
QByteArray head_of(const ServiceReply &reply, QByteArray &body, bool &close_after, qint64 length = -1);
void trickle(QTcpSocket *socket, const QByteArray &body, int every_ms, int bytes, bool close_after);

// Gives the spelling by which routes, holds and faults are matched to a request's method.
QByteArray method_name(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

// A status without an entry, for example 418, gets the word "Status"; clients go by the number, so
// any phrase keeps the status line well formed.
QByteArray reason_phrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

// state_ is built from data_, so data_ has to be declared ahead of it in the class. The routes are
// registered once here, before a service thread exists.
LocalService::LocalService(int fund_count, QObject *parent)
    : QObject(parent), data_(std::make_shared<const SampleData>(fund_count)),
      routes_(std::make_unique<RouteTable>()), state_(std::make_unique<ServiceState>(data_))
{
    register_all_routes(*routes_);
}

// The endpoint's handler holds `this`, so the thread must have ended before the members go.
LocalService::~LocalService()
{
    stop();
}

// Returns the port, or 0 when listening failed. A `port` of 0 lets the system choose a free one.
// On a running service the argument is ignored and the current port comes back.
quint16 LocalService::start(quint16 port)
{
    if (thread_)
        return port_;
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("local_service"));
    // Created without a parent, because an object with a parent cannot be moved to another thread.
    endpoint_ = new HttpEndpoint(
        [this](const QHttpServerRequest &request, QTcpSocket *socket) { handle(request, socket); });
    endpoint_->moveToThread(thread_);
    thread_->start();
    quint16 chosen = 0;
    // The listening socket has to be made on the thread that serves it.
    QMetaObject::invokeMethod(
        endpoint_, [this, port] { return endpoint_->listen(QHostAddress::LocalHost, port); },
        Qt::BlockingQueuedConnection, &chosen);
    // stop() also clears a half-made start, so start() can be called again, for instance with
    // another port.
    if (chosen == 0) {
        stop();
        return 0;
    }
    port_ = chosen;
    return port_;
}

// Does nothing when not started, so it may be called twice. It must not be called on the service
// thread, for example from a slot connected directly to note_recorded: the blocking call would
// wait for itself.
void LocalService::stop()
{
    if (!thread_)
        return;
    // The endpoint and its sockets belong to the service thread: delete them there.
    HttpEndpoint *endpoint = endpoint_;
    // Done before quit(), since the blocking call needs the thread's event loop to run it.
    QMetaObject::invokeMethod(
        endpoint, [endpoint] { delete endpoint; }, Qt::BlockingQueuedConnection);
    endpoint_ = nullptr;
    thread_->quit();
    // A QThread object must not be deleted while its thread runs, so the end is awaited first.
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    port_ = 0;
}

bool LocalService::is_running() const
{
    // The thread pointer doubles as the running flag; stop() sets it back to null.
    return thread_ != nullptr;
}

quint16 LocalService::port() const
{
    return port_;
}

// Meaningful only while the service runs, as the port is 0 otherwise.
QString LocalService::base_url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

// Returns a copy taken under the lock, so the caller can walk through it while further requests
// are being recorded.
QList<ServiceRequest> LocalService::requests() const
{
    QMutexLocker lock(&mutex_);
    return requests_;
}

// Compares the whole path; a trailing '*' has no special meaning here, unlike in faults and holds.
QList<ServiceRequest> LocalService::requests_to(const QString &path) const
{
    QMutexLocker lock(&mutex_);
    QList<ServiceRequest> result;
    for (const ServiceRequest &request : requests_) {
        if (request.path == path)
            result.append(request);
    }
    return result;
}

int LocalService::request_count() const
{
    QMutexLocker lock(&mutex_);
    return int(requests_.size());
}

int LocalService::request_count(const QString &path) const
{
    QMutexLocker lock(&mutex_);
    int count = 0;
    for (const ServiceRequest &request : requests_)
        count += request.path == path ? 1 : 0;
    return count;
}

// Searches from the newest entry back. An empty path matches any request, and without a match a
// default-made record is returned.
ServiceRequest LocalService::last_request(const QString &path) const
{
    QMutexLocker lock(&mutex_);
    for (auto it = requests_.crbegin(); it != requests_.crend(); ++it) {
        if (path.isEmpty() || it->path == path)
            return *it;
    }
    return {};
}

void LocalService::clear_requests()
{
    QMutexLocker lock(&mutex_);
    requests_.clear();
}

QStringList LocalService::notes() const
{
    QMutexLocker lock(&mutex_);
    return notes_;
}

void LocalService::clear_notes()
{
    QMutexLocker lock(&mutex_);
    notes_.clear();
}

// Pins add up instead of replacing each other. handle() passes them to request_note(), whose text
// becomes a note; the request is answered as usual.
void LocalService::expect_content_type(const QString &path, const QByteArray &content_type,
                                       const QString &when_item, const QString &when_value)
{
    QMutexLocker lock(&mutex_);
    content_type_pins_.append({path, content_type, when_item, when_value});
}

void LocalService::clear_expected_content_types()
{
    QMutexLocker lock(&mutex_);
    content_type_pins_.clear();
}

// There is one fault per key, and a new one replaces the old as a whole: set_delay() followed by
// set_reply() on the same path leaves no delay. A key ending in '*' covers all paths with that
// beginning. A positive `times` is used up request by request; otherwise the fault stays until it
// is removed.
void LocalService::set_fault(const QString &path, const ServiceFault &fault)
{
    QMutexLocker lock(&mutex_);
    faults_.insert(path, fault);
}

// With a status above 0, answer() returns this reply without running the route, so nothing is
// stored. The lock is taken in set_fault(), not here; the same holds for the setters below.
void LocalService::set_reply(const QString &path, int status, const QByteArray &body, int times)
{
    ServiceFault fault;
    fault.status = status;
    fault.body = body;
    fault.times = times;
    set_fault(path, fault);
}

void LocalService::set_delay(const QString &path, int delay_ms, int times)
{
    ServiceFault fault;
    fault.delay_ms = delay_ms;
    fault.times = times;
    set_fault(path, fault);
}

// The route does not run either, so the request leaves its record but no change in the state.
void LocalService::set_no_answer(const QString &path, int times)
{
    ServiceFault fault;
    fault.no_answer = true;
    fault.times = times;
    set_fault(path, fault);
}

// Cuts the connection before the route runs. set_drop_after_route() is the counterpart in which
// the change is stored and only the answer is lost.
void LocalService::set_drop(const QString &path, int times)
{
    ServiceFault fault;
    fault.drop = true;
    fault.times = times;
    set_fault(path, fault);
}

// The head goes out at once and only the body is slowed. A `bytes` below 1 counts as 1.
void LocalService::set_trickle(const QString &path, int every_ms, int bytes, int times)
{
    ServiceFault fault;
    fault.trickle_ms = every_ms;
    fault.trickle_bytes = bytes;
    fault.times = times;
    set_fault(path, fault);
}

// The rate applies to the body. With a rate of 0 the reply is sent in the ordinary way.
void LocalService::set_pace(const QString &path, int bytes_per_second, int times)
{
    ServiceFault fault;
    fault.pace_bytes_per_second = bytes_per_second;
    fault.times = times;
    set_fault(path, fault);
}

// Body bytes of the latest paced or streamed answer on this path that the socket has passed to the
// system. Ordinary replies are not counted, so other paths give 0.
qint64 LocalService::body_bytes_sent(const QString &path) const
{
    QMutexLocker lock(&mutex_);
    return body_bytes_sent_.value(path);
}

void LocalService::set_drop_after_route(const QString &path, int times)
{
    ServiceFault fault;
    fault.drop_after_route = true;
    fault.times = times;
    set_fault(path, fault);
}

// The head announces the full length, so the client can tell that the body is incomplete.
void LocalService::set_cut_after_half_body(const QString &path, int times)
{
    ServiceFault fault;
    fault.cut_after_half_body = true;
    fault.times = times;
    set_fault(path, fault);
}

void LocalService::set_wrong_types(const QString &path, int times)
{
    ServiceFault fault;
    fault.wrong_types = true;
    fault.times = times;
    set_fault(path, fault);
}

// `row` is handed on as the fault's only_row, as in the two setters after this one; the edit is
// made on the finished body of the route's reply.
void LocalService::set_dropped_keys(const QString &path, const QStringList &keys, int row, int times)
{
    ServiceFault fault;
    fault.drop_keys = keys;
    fault.only_row = row;
    fault.times = times;
    set_fault(path, fault);
}

void LocalService::set_null_keys(const QString &path, const QStringList &keys, int row, int times)
{
    ServiceFault fault;
    fault.null_keys = keys;
    fault.only_row = row;
    fault.times = times;
    set_fault(path, fault);
}

void LocalService::set_row_values(const QString &path, const QList<QPair<QString, QByteArray>> &values,
                                  int row, int times)
{
    ServiceFault fault;
    fault.set_values = values;
    fault.only_row = row;
    fault.times = times;
    set_fault(path, fault);
}

QHash<QString, ServiceFault>::iterator LocalService::fault_for(const QString &path)
{
    auto found = faults_.find(path);
    if (found != faults_.end())
        return found;
    // Starts below zero so that the key "*", with its empty stem of size 0, can still be chosen.
    qsizetype longest = -1;
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        const QString &key = it.key();
        if (!key.endsWith(QLatin1Char('*')))
            continue;
        const QStringView stem = QStringView(key).chopped(1);
        if (path.startsWith(stem) && stem.size() > longest) {
            longest = stem.size();
            found = it;
        }
    }
    return found;
}

void LocalService::clear_fault(const QString &path)
{
    QMutexLocker lock(&mutex_);
    faults_.remove(path);
}

// Requests of this method that match the path are recorded but get no answer until let_go() is
// called with the same key.
void LocalService::hold_answers(const QString &path, const QByteArray &method)
{
    QMutexLocker lock(&mutex_);
    holds_.insert(path, method);
}

// `path` is the key given to hold_answers(), with its '*' if it had one, and not the path of a
// request. Returns without waiting for the answers to be written.
void LocalService::let_go(const QString &path)
{
    QList<Held> waiting;
    {
        QMutexLocker lock(&mutex_);
        // The hold is lifted under the same lock that collects the waiting requests, so none can
        // be parked in between and left behind.
        holds_.remove(path);
        for (auto it = held_.begin(); it != held_.end();) {
            if (it->hold == path) {
                waiting.append(*it);
                it = held_.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (waiting.isEmpty() || !endpoint_)
        return;
    // Answered on the service's thread, where the connections live.
    QMetaObject::invokeMethod(
        endpoint_,
        [this, waiting]() mutable {
            // Answered in order of arrival. The routes run only now, so each answer reflects the
            // state at release and includes what the ones before it stored.
            for (Held &held : waiting) {
                ServiceReply reply;
                {
                    QMutexLocker lock(&mutex_);
                    // No fault is passed, so a released request gets the plain answer of its
                    // route.
                    reply = answer(held.record, nullptr);
                }
                // The client may have left in the meantime; the route has still run, and only the
                // writing is skipped.
                auto *socket = qobject_cast<QTcpSocket *>(held.socket.data());
                if (socket && socket->state() == QAbstractSocket::ConnectedState)
                    write_reply(socket, reply);
            }
        },
        Qt::QueuedConnection);
}

// Counts requests until let_go() takes them out, including those whose client has gone.
int LocalService::held_count() const
{
    QMutexLocker lock(&mutex_);
    return int(held_.size());
}

// Returns the key of the hold that catches the request, or an empty string for none. The caller
// holds mutex_.
QString LocalService::hold_for(const ServiceRequest &record) const
{
    QString chosen;
    for (auto it = holds_.begin(); it != holds_.end(); ++it) {
        // A hold for another method is passed over, so a held POST does not stop a GET on the same
        // path.
        if (it.value() != record.method)
            continue;
        const QString &key = it.key();
        const bool matches = key.endsWith(QLatin1Char('*'))
                                 ? record.path.startsWith(QStringView(key).chopped(1))
                                 : record.path == key;
        if (!matches)
            continue;
        // An exact path wins over a prefix, a longer prefix over a shorter.
        if (key == record.path)
            return key;
        if (key.size() > chosen.size())
            chosen = key;
    }
    return chosen;
}

void LocalService::clear_faults()
{
    QMutexLocker lock(&mutex_);
    faults_.clear();
}

// Empties the request log and the faults; notes, holds, content-type pins and stored state remain.
void LocalService::clear()
{
    QMutexLocker lock(&mutex_);
    requests_.clear();
    faults_.clear();
}

// `fn` runs on the caller's thread with the lock held, so requests wait until it returns. The
// reference must not be kept afterwards, as it would then be used without the lock.
void LocalService::with_state(const std::function<void(ServiceState &)> &fn)
{
    QMutexLocker lock(&mutex_);
    fn(*state_);
}

int LocalService::add_user(const QString &username, const QString &password)
{
    QMutexLocker lock(&mutex_);
    return state_->add_user(username, password);
}

QString LocalService::token_for(int user_id)
{
    QMutexLocker lock(&mutex_);
    return state_->issue_token(user_id);
}

QString LocalService::last_sms_code(const QString &mobile) const
{
    QMutexLocker lock(&mutex_);
    return state_->last_sms_code(mobile);
}

QStringList LocalService::followed_codes(int user_id) const
{
    QMutexLocker lock(&mutex_);
    return state_->followed_codes(user_id);
}

void LocalService::set_today(const QDate &today)
{
    QMutexLocker lock(&mutex_);
    state_->set_today(today);
}

QDate LocalService::today() const
{
    QMutexLocker lock(&mutex_);
    return state_->today();
}

void LocalService::set_print_sms_codes(bool on)
{
    QMutexLocker lock(&mutex_);
    state_->print_sms_codes = on;
}

// Read without the lock, because the table is filled in the constructor and only looked up
// afterwards.
QList<RouteTable::Listed> LocalService::routes() const
{
    return routes_->listing();
}

const SampleData &LocalService::sample_data() const
{
    return *data_;
}

void LocalService::warm_up()
{
    using List = SampleData::BulkList;
    // The five lists are independent: build them side by side.
    std::vector<std::thread> builders;
    // Each thread captures its own share of the sample data, not `this`. bulk_body() is therefore
    // called from five threads at once and has to allow that.
    for (List list : {List::FundArchive, List::OpenFundNetValue, List::MoneyFundRealTimeEarnings,
                      List::ExchangeTradedFundNetValue, List::FundRatingAll})
        builders.emplace_back([data = data_, list] { data->bulk_body(list); });
    // Every thread is joined before the vector goes: destroying a std::thread that is still
    // joinable ends the program.
    for (std::thread &builder : builders)
        builder.join();
}

// Runs on the service thread for each request. The order decides which effect wins: a hold comes
// before any fault, and among faults no answer and drop come first, then pacing, trickling, a loss
// after the route, and delays. Each branch returns, so only one way of sending is used.
void LocalService::handle(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Everything needed is copied out, since a held or delayed answer is made after `request` is
    // gone.
    ServiceRequest record;
    record.method = method_name(request.method());
    record.path = request.url().path();
    record.query = request.query();
    record.headers = request.headers();
    record.body = request.body();
    QList<ContentTypePin> pins;
    {
        // Copied so that the check below runs without the lock.
        QMutexLocker lock(&mutex_);
        pins = content_type_pins_;
    }
    const QString note = request_note(record, pins);

    ServiceFault fault;
    bool has_fault = false;
    ServiceReply reply;
    QString held;
    {
        QMutexLocker lock(&mutex_);
        // Recorded before holds and faults are looked at, so dropped and unanswered requests are
        // counted too.
        requests_.append(record);
        if (!note.isEmpty())
            notes_.append(note);
        // A held request leaves before the fault lookup, so it does not use up one of a fault's
        // `times`.
        held = hold_for(record);
        if (!held.isEmpty())
            held_.append(Held{held, socket, record});
    }
    if (!held.isEmpty()) {
        // Answered by let_go().
        if (!note.isEmpty())
            emit note_recorded(note);
        return;
    }
    {
        QMutexLocker lock(&mutex_);
        auto it = fault_for(record.path);
        if (it != faults_.end() && (it->method.isEmpty() || it->method == record.method)) {
            // Copied before the entry may be erased, since the iterator is invalid after that.
            fault = it.value();
            has_fault = true;
            // With times = 2 the first request lowers it to 1, and the second lowers it to 0 and
            // removes the fault. A value of 0 fails the first test and never counts down.
            if (it->times > 0 && --it->times == 0)
                faults_.erase(it);
        }
        // In these cases the route must not run now: nothing is to be answered, the body is
        // generated, or the route is due only after the delay. In all others it runs here, under
        // the same lock as the fault lookup.
        if (has_fault && (fault.no_answer || fault.drop || fault.stream_bytes > 0 ||
                          (fault.delay_ms > 0 && fault.route_after_delay))) {
            // answered below, outside the lock
        } else {
            reply = answer(record, has_fault ? &fault : nullptr);
        }
    }
    // Told before the reply goes out, so a watcher hears of it before the client has its answer.
    if (!note.isEmpty())
        emit note_recorded(note);

    if (has_fault && fault.no_answer)
        return; // the connection stays open until the client gives up or the service stops
    if (has_fault && fault.drop) {
        // abort() closes at once and discards what is unsent, so the client sees no reply at all.
        socket->abort();
        return;
    }
    if (has_fault && (fault.pace_bytes_per_second > 0 || fault.stream_bytes > 0)) {
        write_paced_reply(socket, record.path, reply, fault);
        return;
    }
    if (has_fault && fault.trickle_ms > 0) {
        bool close_after = false;
        QByteArray body;
        // head_of() also fills `body` and `close_after`, so it has to run before trickle() gets
        // them.
        socket->write(head_of(reply, body, close_after));
        trickle(socket, body, fault.trickle_ms, fault.trickle_bytes, close_after);
        return;
    }
    // The route has run above: what it stored stays, only its answer is lost or cut.
    if (has_fault && fault.drop_after_route) {
        socket->abort();
        return;
    }
    if (has_fault && fault.cut_after_half_body) {
        write_half_reply(socket, reply);
        return;
    }
    if (has_fault && fault.delay_ms > 0 && fault.route_after_delay && fault.route_when_gone) {
        // Timed on the service, not on the connection: the change is stored whatever the client did.
        // The timer runs on the service's thread, where the connection lives and is written.
        QPointer<QTcpSocket> guarded(socket);
        // The endpoint is the timer's context, so the call survives the loss of the connection but
        // not stop(), which deletes the endpoint. The lambda is mutable because answer() writes
        // the path's tail into the record.
        QTimer::singleShot(fault.delay_ms, endpoint_, [this, guarded, record, fault]() mutable {
            ServiceReply late;
            {
                QMutexLocker lock(&mutex_);
                late = answer(record, &fault);
            }
            // The guard is null once the socket has been deleted, and a socket that still exists
            // may already be closing.
            if (guarded && guarded->state() == QAbstractSocket::ConnectedState)
                write_reply(guarded, late);
        });
        return;
    }
    if (has_fault && fault.delay_ms > 0) {
        QPointer<QTcpSocket> guarded(socket);
        // Here the socket is the context: if it is deleted first, the timer never fires, and a
        // route meant to run after the delay does not run.
        QTimer::singleShot(fault.delay_ms, socket, [this, guarded, reply, record, fault]() mutable {
            if (!guarded || guarded->state() != QAbstractSocket::ConnectedState)
                return;
            // In this case no reply was made above. Otherwise the route has already run, and only
            // the sending was delayed.
            if (fault.route_after_delay) {
                QMutexLocker lock(&mutex_);
                reply = answer(record, &fault);
            }
            write_reply(guarded, reply);
        });
        return;
    }
    write_reply(socket, reply);
}

// Makes the reply without touching a socket. The caller holds mutex_, because the route reads and
// changes the stored state. A fault that fixes the status wins over everything else: neither the
// route nor the edits below are applied.
ServiceReply LocalService::answer(ServiceRequest &record, const ServiceFault *fault)
{
    if (fault && fault->status > 0) {
        ServiceReply reply;
        reply.status = fault->status;
        reply.body = fault->body;
        reply.content_type = fault->content_type;
        return reply;
    }
    ServiceReply reply;
    bool path_known = false;
    // Also fills record.tail for the route. `path_known` separates a path that exists under
    // another method, answered with 405, from an unknown one, answered with 404.
    const RouteHandler *handler = routes_->find(record.method, record.path, &record.tail, &path_known);
    if (handler)
        reply = (*handler)(record, *state_);
    else if (path_known)
        reply = ServiceReply::json(405, R"({"error":"Method Not Allowed"})");
    else
        reply = ServiceReply::not_found();
    // Types are changed before the row edits, so values set by the fault arrive in the body as
    // they were given.
    if (fault && fault->wrong_types)
        reply.body = reply_helpers::with_wrong_types(reply.body);
    if (fault && (!fault->drop_keys.isEmpty() || !fault->null_keys.isEmpty() || !fault->set_values.isEmpty()))
        reply.body = reply_helpers::with_row_edits(reply.body, fault->drop_keys, fault->null_keys,
                                                   fault->set_values, fault->only_row);
    return reply;
}

namespace {

// The status line and headers of `reply`; `body` gets what follows them, and `close_after` tells
// whether the connection closes after it.
QByteArray head_of(const ServiceReply &reply, QByteArray &body, bool &close_after, qint64 length)
{
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason_phrase(reply.status) + "\r\n";
    if (!reply.content_type.isEmpty())
        head += "Content-Type: " + reply.content_type + "\r\n";
    for (const auto &header : reply.extra_headers)
        head += header.first + ": " + header.second + "\r\n";
    body = reply.body;
    switch (reply.framing) {
    case ServiceReply::Framing::ContentLength:
        head += "Content-Length: " + QByteArray::number(length >= 0 ? length : body.size()) + "\r\n";
        break;
    // Without a length, the end of the connection is the only sign to the client that the body is
    // complete.
    case ServiceReply::Framing::NoLength:
        head += "Connection: close\r\n";
        close_after = true;
        break;
    case ServiceReply::Framing::Truncated:
        head += "Content-Length: " + QByteArray::number(reply.announced_length) + "\r\n";
        head += "Connection: close\r\n";
        // Keeps the body shorter than announced: with 10 bytes and an announced length of 10, 9
        // are sent. The maximum guards an announced length of 0, and a body that is already
        // shorter stays as it is.
        if (body.size() >= reply.announced_length)
            body.truncate(qMax<qint64>(0, reply.announced_length - 1));
        close_after = true;
        break;
    }
    head += "\r\n";
    return head;
}

// Writes `body` `bytes` at a time, one piece every `every_ms`, for as long as the client keeps the
// connection; closes it after the last piece when `close_after`.
void trickle(QTcpSocket *socket, const QByteArray &body, int every_ms, int bytes, bool close_after)
{
    // A child of the socket, so it goes with the connection if that is deleted first.
    auto *timer = new QTimer(socket);
    timer->setInterval(every_ms);
    // Shared because the lambda's own copies are constant; the position has to survive from one
    // tick to the next.
    auto sent = std::make_shared<qsizetype>(0);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent, bytes, close_after]() {
        if (socket->state() != QAbstractSocket::ConnectedState) {
            timer->deleteLater();
            return;
        }
        // At least one byte per tick, or the position would never move. A body of 10 with 4 at a
        // time goes out as 4, 4 and 2; the position then stands at 12, which ends the run. An
        // empty body ends at the first tick.
        socket->write(body.mid(*sent, qMax(1, bytes)));
        *sent += qMax(1, bytes);
        if (*sent < body.size())
            return;
        timer->deleteLater();
        if (close_after)
            socket->disconnectFromHost();
    });
    timer->start();
}

} // namespace

void LocalService::write_reply(QTcpSocket *socket, const ServiceReply &reply)
{
    bool close_after = false;
    QByteArray body;
    // The head comes first here because head_of() is also what fills `body`, cut to size for a
    // truncated reply.
    socket->write(head_of(reply, body, close_after));
    socket->write(body);
    if (close_after)
        socket->disconnectFromHost(); // sends what is buffered, then closes
}

void LocalService::write_half_reply(QTcpSocket *socket, const ServiceReply &reply)
{
    bool close_after = false;
    QByteArray body;
    socket->write(head_of(reply, body, close_after));
    // Half is rounded down, so 101 bytes become 50, while the head still announces all of them.
    socket->write(body.left(body.size() / 2));
    socket->flush();
    socket->disconnectFromHost(); // sends what is buffered, then closes
}

// Sends a body at a given rate or generates one of a given size, and counts what the client's
// connection has taken. A timer and the socket's bytesWritten signal both drive the same step, and
// they share their position through one Progress object that lives as long as either needs it.
void LocalService::write_paced_reply(QTcpSocket *socket, const QString &path, const ServiceReply &reply,
                                     const ServiceFault &fault)
{
    // A streamed body: this text, as many 'x' as make up the size, and the close.
    static const QByteArray stream_head = R"({"code":200,"data":")";
    static const QByteArray stream_tail = R"("})";
    const bool streamed = fault.stream_bytes > 0;
    // For a streamed body the route has not run and `reply` is empty, so a plain 200 reply
    // supplies the head.
    ServiceReply framed = streamed ? ServiceReply::json(200, QByteArray()) : reply;
    if (fault.no_length)
        framed.framing = ServiceReply::Framing::NoLength;
    // The size never falls below the fixed text at both ends, 20 + 2 = 22 bytes, so the two cannot
    // overlap. With 100 asked for, 78 'x' stand between them.
    const qint64 size =
        streamed ? qMax<qint64>(fault.stream_bytes, stream_head.size() + stream_tail.size()) : 0;
    bool close_after = false;
    QByteArray body;
    // The streamed body does not exist yet, so its size is given explicitly; -1 makes the head use
    // the real body's size.
    const QByteArray head = head_of(framed, body, close_after, streamed ? size : -1);

    struct Progress
    {
        QByteArray body;
        qint64 size = 0;
        qint64 written = 0; // body bytes given to the socket
        qint64 taken = 0;   // bytes (head included) the socket has handed to the system
        QElapsedTimer clock;
        bool done = false;
    };
    auto progress = std::make_shared<Progress>();
    progress->body = body;
    progress->size = streamed ? size : body.size();
    progress->clock.start();
    const qint64 head_size = head.size();
    {
        QMutexLocker lock(&mutex_);
        // Reset before the first byte, so the count belongs to this answer and not to an earlier
        // one on the path.
        body_bytes_sent_.insert(path, 0);
    }
    // Cuts a piece out of the body, or makes it on the spot when streamed, so even a very large
    // stream needs memory for one piece at a time.
    auto piece = [progress, streamed](qint64 from, qint64 n) {
        if (!streamed)
            return progress->body.mid(from, n);
        QByteArray out(n, 'x');
        // Positions count from the start of the whole body. A piece is filled with 'x', and then
        // the parts that overlap the opening or closing text are written over it.
        const qint64 tail_at = progress->size - stream_tail.size();
        for (qint64 at = from; at < qMin<qint64>(from + n, stream_head.size()); ++at)
            out[at - from] = stream_head[at];
        for (qint64 at = qMax(from, tail_at); at < from + n; ++at)
            out[at - from] = stream_tail[at - tail_at];
        return out;
    };
    // A piece goes out only when the connection has taken the last, so the pace is never faster
    // than the client reads.
    static constexpr qint64 piece_bytes = 64 * 1024;
    // A rate of 0 is possible for a streamed body and means no pacing: all of it is due at once.
    const qint64 rate = fault.pace_bytes_per_second;
    auto *timer = new QTimer(socket);
    timer->setInterval(20);
    // Sends the next piece if one is due. It is called from the timer, from bytesWritten and once
    // directly, so `done` stops calls that come after the end.
    auto step = [socket, timer, progress, piece, rate, close_after]() {
        if (progress->done)
            return;
        if (socket->state() != QAbstractSocket::ConnectedState) {
            progress->done = true;
            timer->deleteLater();
            return;
        }
        if (socket->bytesToWrite() >= piece_bytes)
            return;
        // Worked out from the total time elapsed, so late ticks are made up for. At 100000 bytes
        // per second, 50 ms after the start 100000 * 50 / 1000 = 5000 bytes are due.
        const qint64 due =
            rate > 0 ? qMin(progress->size, rate * progress->clock.elapsed() / 1000) : progress->size;
        // What is due minus what was written, at most one piece; it is 0 when the body is ahead of
        // its rate.
        const qint64 n = qMin(due - progress->written, piece_bytes);
        if (n > 0) {
            socket->write(piece(progress->written, n));
            progress->written += n;
        }
        if (progress->written < progress->size)
            return;
        progress->done = true;
        timer->deleteLater();
        if (close_after)
            socket->disconnectFromHost();
    };
    // Counted until the whole answer is out: later answers on the same connection are not its own.
    auto counting = std::make_shared<QMetaObject::Connection>();
    *counting =
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket,
                         [this, path, progress, head_size, step, counting](qint64 n) {
                             // Capped at this answer's total, because the signal may also report
                             // bytes of a later answer on the same connection.
                             progress->taken = qMin(progress->taken + n, head_size + progress->size);
                             {
                                 QMutexLocker lock(&mutex_);
                                 // The head is taken off: with a head of 80 bytes, 60 taken count
                                 // as 0 and 180 as 100.
                                 body_bytes_sent_.insert(path, qMax<qint64>(0, progress->taken - head_size));
                             }
                             // The connection object exists only after connect() has returned, so
                             // the lambda reaches it through the shared pointer to end its own
                             // connection.
                             if (progress->taken == head_size + progress->size)
                                 QObject::disconnect(*counting);
                             // Refills as soon as the socket drains, without waiting for the next
                             // tick.
                             step();
                         });
    QObject::connect(timer, &QTimer::timeout, socket, step);
    // Written after both signals are connected, so that the head's bytes are counted as well.
    socket->write(head);
    timer->start();
    // Starts at once; an unpaced stream does not have to wait for the first tick.
    step();
}
