#pragma once

#include "manager_pool.h"
#include "reply_check.h"
#include "transfer_limits.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

namespace net {

// The sending of every service request, on the managers of its thread (ManagerPool: a request
// never waits for a connection, whatever others hold hung) and within the limits of its transfer
// (TransferLimits: a read is cut when it stays idle for its time-out or delivers less than a floor
// rate, a change only at its total limit, twice its time-out). manager() tells of every transfer of
// its thread: the finished() of the others is its finished() too.
//
// A reply body past json_limits::body_bound() is not read further: a transfer is stopped at its
// headers when they announce a longer body, else as soon as its body passes the bound, the network
// thread reading no more than a small buffer ahead of it (see net::call for how such a call ends;
// a reply of send() ends as cancelled, with net::too_large). A request that changes data (POST,
// PUT, DELETE or any verb but GET and HEAD, unless its request is marked as a read:
// TransferLimits::set_changing) goes out at most once: the network layer re-sends a
// request whose connection closed before a reply came, which for a change could apply it twice;
// here such a request fails instead ("连接在应答前被关闭").
class ServiceClient
{
public:
    ServiceClient() = delete;

    static constexpr int DEFAULT_TIMEOUT_MS = TransferLimits::DEFAULT_TIMEOUT_MS;
    static constexpr int CHANGE_TOTAL_FACTOR = TransferLimits::CHANGE_TOTAL_FACTOR;
    static constexpr int READ_FLOOR_BYTES_PER_SECOND = TransferLimits::READ_FLOOR_BYTES_PER_SECOND;
    static constexpr int READ_FLOOR_WINDOW_MS = TransferLimits::READ_FLOOR_WINDOW_MS;
    // How far the network thread reads ahead of a call's reading of the body.
    static constexpr qint64 READ_BUFFER_BYTES = 256 * 1024;
    static constexpr int CONNECTIONS_PER_HOST = ManagerPool::CONNECTIONS_PER_HOST;
    static constexpr int EXTRA_MANAGER_IDLE_MS = ManagerPool::EXTRA_MANAGER_IDLE_MS;

    // How long a further manager stays unused before it goes (ManagerPool::idle_ms; tests shorten
    // it). A value <= 0 restores the program's own.
    static int extra_manager_idle_ms();
    static void set_extra_manager_idle_ms(int idle_ms);

    // This thread's first manager, made on first use.
    static QNetworkAccessManager *manager();

    // The limits of a transfer, as TransferLimits holds and describes them.
    static int default_timeout();
    static void set_default_timeout(int timeout_ms);
    static int read_floor_bytes_per_second();
    static int read_floor_window_ms();
    static void set_read_floor(int bytes_per_second, int window_ms);
    static int read_floor_window(int timeout_ms);
    static bool is_changing(const QByteArray &method);
    static bool is_changing(const QByteArray &method, const QNetworkRequest &request);
    static int total_limit(const QByteArray &method, int timeout_ms);

    // Sends on one of this thread's managers. `timeout_ms` < 0 takes the default; 0 arms no limit (the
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
    // Whether the call changes something on the service; by its method when unset (any verb but GET
    // and HEAD). A call that stores nothing though it is sent by POST (a sign-in, by password or by
    // SMS code) is set false: it is limited as a read (see TransferLimits). The request for an SMS
    // code is a change: the service sends a message for it.
    std::optional<bool> changing;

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
// Every call goes out as it is made: none waits behind another, of its own context (a page, a
// feed, a dialog) or any other, and whatever is held hung, a call never waits for a connection
// (see ServiceClient).
//
// A reply whose body passes json_limits::body_bound() (or whose headers announce such a body) is not
// read further: the transfer is stopped and the call ends without a network error and without a
// body, marked too large (net::too_large), which the check refuses at its body step as too large
// ("返回内容过大"), as it refuses a whole body of that size.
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

// Whether the reply ended by its transfer time-out, its total limit or the floor rate.
bool timed_out(const QNetworkReply *reply);

// Whether a reply of ServiceClient::send or of a call was stopped because its body passed the bound.
bool too_large(const QNetworkReply *reply);

} // namespace net
