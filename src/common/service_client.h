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
// Every request has a transfer time-out (an idle transfer is cut after it), counted from the moment
// the request is on the wire (its connection starts connecting or the request is written), never
// while it waits for a free connection. A request that
// changes data (POST, PUT, DELETE or any verb but GET and HEAD) goes out at most once: the
// network layer re-sends a request whose connection closed before a reply came, which for a
// change could apply it twice; here such a request fails instead ("连接在应答前被关闭").
class ServiceClient
{
public:
    ServiceClient() = delete;

    static constexpr int DEFAULT_TIMEOUT_MS = 30000;
    // Requests of one context (see net::call) on the wire at once. The thread's connections to the
    // service are few (six): a context whose requests hang holds at most this many of them, and
    // the other pages go on being answered.
    static constexpr int MAX_IN_FLIGHT = 2;

    // This thread's manager, made on first use.
    static QNetworkAccessManager *manager();

    // The time-out of requests that name none (DEFAULT_TIMEOUT_MS; tests shorten it).
    static int default_timeout();
    static void set_default_timeout(int timeout_ms);

    // Whether `method` changes data on the service (sent at most once).
    static bool is_changing(const QByteArray &method);

    // Sends on this thread's manager. `timeout_ms` < 0 takes the default; 0 arms none.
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
// The calls of one context (a page, a feed, a dialog) go out at most ServiceClient::MAX_IN_FLIGHT
// at a time, in the order they were made; the others wait, without a time-out running, and the
// returned reply stands for the request from the start (abort() ends a waiting one unsent).
QNetworkReply *call(const Endpoint &endpoint, QObject *context, ResultHandler on_success,
                    ResultHandler on_failure);

// The same for a request built by hand (a fixed address, extra attributes).
QNetworkReply *call(const QByteArray &method, const QNetworkRequest &request, const QByteArray &body,
                    int timeout_ms, const ReplyCheck &check, QObject *context, ResultHandler on_success,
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

// Whether the reply ended by its transfer time-out.
bool timed_out(const QNetworkReply *reply);

} // namespace net
