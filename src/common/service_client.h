#pragma once

#include "reply_check.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrlQuery>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

namespace net {

// The one network access manager of each thread and the sending of every service request.
//
// Every request of a thread goes through that thread's manager, so connections are reused and
// nothing piles up per request; the manager goes when its thread ends (with the application
// for the user-interface thread).
//
// Every request has two transfer limits, both counted from the moment the request is on the wire
// (its connection starts connecting or the request is written), never while it waits for a free
// connection: its time-out, after which an idle transfer is cut (any progress starts the count
// again), and a total limit (total_limit()), after which it is cut however it progresses, so a
// reply that trickles in never holds its caller for ever. Either cut counts as timed out
// (net::timed_out). A reply body past json_limits::body_bound() is not read further: the transfer
// stops there (see net::call for how such a call ends; a reply of send() ends as cancelled, with
// net::too_large). A request that
// changes data (POST, PUT, DELETE or any verb but GET and HEAD) goes out at most once: the
// network layer re-sends a request whose connection closed before a reply came, which for a
// change could apply it twice; here such a request fails instead ("连接在应答前被关闭").
class ServiceClient
{
public:
    ServiceClient() = delete;

    static constexpr int DEFAULT_TIMEOUT_MS = 30000;
    // The total limit of a transfer, as a multiple of its time-out: a change's reply is a few bytes,
    // a read may be a bulk list of megabytes.
    static constexpr int CHANGE_TOTAL_FACTOR = 2;
    static constexpr int READ_TOTAL_FACTOR = 4;
    // The network layer keeps at most this many HTTP/1.1 connections to one host, and a request
    // holds its connection until it ends (no pipelining): a request that hangs holds one until its
    // limit cuts it. (Over HTTP/2 the requests share one connection and hold none of their own.)
    static constexpr int CONNECTIONS_PER_HOST = 6;
    // Requests of one context (see net::call) on the wire at once: all but two of the connections.
    // Whatever one page's requests do, the rest of the program keeps two connections; a page's
    // own requests wait only behind as many of its own requests on the wire, so up to three of
    // them may hang while its other feeds and its reloads still go out at once.
    static constexpr int MAX_IN_FLIGHT = CONNECTIONS_PER_HOST - 2;

    // This thread's manager, made on first use.
    static QNetworkAccessManager *manager();

    // The time-out of requests that name none (DEFAULT_TIMEOUT_MS; tests shorten it).
    static int default_timeout();
    static void set_default_timeout(int timeout_ms);

    // Whether `method` changes data on the service (sent at most once).
    static bool is_changing(const QByteArray &method);

    // The total limit of a `method` transfer whose time-out is `timeout_ms` (> 0): the time-out times
    // CHANGE_TOTAL_FACTOR or READ_TOTAL_FACTOR, so a shortened default shortens it too.
    static int total_limit(const QByteArray &method, int timeout_ms);

    // Sends on this thread's manager. `timeout_ms` < 0 takes the default; 0 arms no limit (the
    // caller keeps its own).
    static QNetworkReply *send(const QByteArray &method, QNetworkRequest request, const QByteArray &body = {},
                               int timeout_ms = -1);
};

// One service call: what is sent and how its reply is checked.
//
//   net::Endpoint ep = net::Endpoint::get(QStringLiteral("/fund/fund_overview"),
//                                         net::make_query({{"fund_code", code}}),
//                                         net::ReplyCheck::api(QStringLiteral("查询失败:")));
//   net::call(ep, this, [this](const net::ReplyResult &r) { use(r.payload); });
struct Endpoint
{
    QByteArray method = "GET";
    QString path;    // begins with "/"; appended to the service base address
    QUrlQuery query; // made with make_query/add_query_item
    QByteArray body; // compact JSON (json_body) for POST/PUT
    Auth auth = Auth::None;
    QByteArray content_type = "application/json;charset=UTF-8";
    int timeout_ms = -1; // < 0: ServiceClient::default_timeout()
    ReplyCheck check;

    static Endpoint get(const QString &path, const QUrlQuery &query, const ReplyCheck &check,
                        Auth auth = Auth::None);
    static Endpoint post(const QString &path, const nlohmann::ordered_json &body, const ReplyCheck &check,
                         Auth auth = Auth::None);
    static Endpoint put(const QString &path, const nlohmann::ordered_json &body, const ReplyCheck &check,
                        Auth auth = Auth::None);
    static Endpoint delete_(const QString &path, const ReplyCheck &check, Auth auth = Auth::None);

    // The request as it is sent (address, Content-Type, Authorization where allowed).
    QNetworkRequest request() const;
};

using ResultHandler = std::function<void(const ReplyResult &)>;

// Sends `endpoint` and checks its reply with endpoint.check. `on_success` receives a passed
// result, `on_failure` a failed one (its `error` is the whole text to show: prefix and a readable
// detail). When `context` is destroyed first, the request is aborted and neither runs.
// Handlers run on the calling thread. Returns the reply (owned by the call; do not delete).
//
// The calls of one context (a page, a feed, a dialog) go out at once while fewer than
// ServiceClient::MAX_IN_FLIGHT of them are on the wire; beyond that they wait, in the order they
// were made, without a limit running, and the returned reply stands for the request from the start
// (abort() ends a waiting one unsent).
//
// A reply whose body passes json_limits::body_bound() is not read further: the transfer is stopped
// and the call ends without a network error, holding the body up to just past the bound, which the
// check refuses as too large ("返回内容过大"), as it refuses a whole body of that size.
QNetworkReply *call(const Endpoint &endpoint, QObject *context, ResultHandler on_success,
                    ResultHandler on_failure);

// The same for a request built by hand (a fixed address, extra attributes).
QNetworkReply *call(const QByteArray &method, const QNetworkRequest &request, const QByteArray &body,
                    int timeout_ms, const ReplyCheck &check, QObject *context, ResultHandler on_success,
                    ResultHandler on_failure);

// call() for a large body read away from the calling thread: only the steps that need the reply
// (network error, HTTP status) run here. A reply that passes them reaches `on_arrived` with its body
// in `raw` and the body's steps left to check_reply_body (on any thread; on a result whose check
// judged its status after the body, which has passed them already, it gives the same outcome
// again); a failure at them reaches `on_failure`. Everything else is as for call().
QNetworkReply *call_body_elsewhere(const Endpoint &endpoint, QObject *context, ResultHandler on_arrived,
                                   ResultHandler on_failure);

// Runs `on_overdue` once when the call `reply` (as call() returned it) has been on the wire for
// `after_ms` without ending, counted as its time-out is (from the moment it is on the wire, any
// progress starting the count again). The call goes on: its handlers still run when it ends or its
// own time-out cuts it. Nothing runs once `context` is gone; `after_ms` <= 0 arms nothing.
void when_overdue(QNetworkReply *reply, int after_ms, QObject *context, std::function<void()> on_overdue);

// Aborts every call of `context` still waiting or on the wire, but `except` (a page that refreshes
// drops what it asked before). Their handlers run with the cancellation as usual. Returns how many
// were aborted.
int abort_calls(QObject *context, const QNetworkReply *except = nullptr);

// Whether the reply ended by its transfer time-out or its total limit.
bool timed_out(const QNetworkReply *reply);

// Whether a reply of ServiceClient::send was stopped because its body passed the bound.
bool too_large(const QNetworkReply *reply);

} // namespace net
