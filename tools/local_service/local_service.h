#pragma once

#include "request_expectations.h"
#include "route_table.h"
#include "service_fault.h"
#include "service_reply.h"
#include "service_request.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class HttpEndpoint;
class QHttpServerRequest;
class QTcpSocket;
class QThread;
class SampleData;
class ServiceState;

// The loopback stand-in for the fund service. It listens on 127.0.0.1 and answers on a thread
// of its own, so a caller that blocks (a synchronous download, a wait in a test) is still answered.
// Every public method may be called from any thread.
//
// For tests it records every request, notes each one that differs from what its path expects
// (notes(), note_recorded), and can be told, per path, to answer with a given status
// and body, after a delay, not at all, by closing the connection, or with values of the wrong
// type (set_fault). A path that does not answer holds only its own connections: every other
// path keeps answering at once.
class LocalService : public QObject
{
    Q_OBJECT

public:
    explicit LocalService(int fund_count = 3000, QObject *parent = nullptr);
    ~LocalService() override;

    // Starts listening on 127.0.0.1:port (0 = a free port). Returns the port, or 0 on failure.
    quint16 start(quint16 port = 0);
    void stop();
    bool is_running() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>" (no trailing slash).
    QString base_url() const;

    // Recorded requests, oldest first.
    QList<ServiceRequest> requests() const;
    QList<ServiceRequest> requests_to(const QString &path) const;
    int request_count() const;
    int request_count(const QString &path) const;
    // The newest request (to path, when given); an empty record when there is none.
    ServiceRequest last_request(const QString &path = QString()) const;
    void clear_requests();

    // Requests that differ from what their path expects (method, query items, Content-Type,
    // Authorization; see request_expectations.h), one readable line each, oldest first.
    QStringList notes() const;
    void clear_notes();
    // Pins the Content-Type one caller sends to a path that several callers share with different
    // headers (ContentTypePin): from now on a request to `path` (with the query item `when_item` =
    // `when_value`, when given) that carries another Content-Type (`content_type` empty: none) is
    // noted, although another caller of the path may send it. A later pin of the same request wins.
    void expect_content_type(const QString &path, const QByteArray &content_type,
                             const QString &when_item = QString(), const QString &when_value = QString());
    void clear_expected_content_types();

    // Faults by path (without query; "/prefix/*" for every path below a prefix, see ServiceFault).
    // A later call for the same path replaces the earlier.
    void set_fault(const QString &path, const ServiceFault &fault);
    void set_reply(const QString &path, int status, const QByteArray &body, int times = -1);
    void set_delay(const QString &path, int delay_ms, int times = -1);
    void set_no_answer(const QString &path, int times = -1);
    void set_drop(const QString &path, int times = -1);
    // The answer (the route's, or the fault's status and body) with its body written `bytes` at a
    // time, one piece every `every_ms` (ServiceFault::trickle_ms).
    void set_trickle(const QString &path, int every_ms, int bytes = 1, int times = -1);
    // The answer with its body written at `bytes_per_second` (ServiceFault::pace_bytes_per_second).
    void set_pace(const QString &path, int bytes_per_second, int times = -1);
    // How many bytes of its body the newest paced or streamed answer to `path` has handed to its
    // connection so far (what the client has taken, give or take the system's socket buffers).
    qint64 body_bytes_sent(const QString &path) const;
    // The route runs (a change is stored), then the connection closes before the status line
    // (ServiceFault::drop_after_route), or after the headers and half of the body
    // (ServiceFault::cut_after_half_body).
    void set_drop_after_route(const QString &path, int times = -1);
    void set_cut_after_half_body(const QString &path, int times = -1);
    // The normal route's answer with values of the wrong type in its rows (ServiceFault::wrong_types).
    void set_wrong_types(const QString &path, int times = -1);
    // The normal route's answer with members of its rows removed, made null or set to the given
    // JSON text (ServiceFault::drop_keys, null_keys, set_values); row = -1 changes every row.
    void set_dropped_keys(const QString &path, const QStringList &keys, int row = -1, int times = -1);
    void set_null_keys(const QString &path, const QStringList &keys, int row = -1, int times = -1);
    void set_row_values(const QString &path, const QList<QPair<QString, QByteArray>> &values, int row = -1,
                        int times = -1);
    void clear_fault(const QString &path);
    void clear_faults();
    // Holds back the answers to `path` (ending in "*": to every path that begins with what comes
    // before it) of `method` from now on, apart from any fault: each request is recorded and waits,
    // its route not run yet, until let_go(path) answers every one held for it as its route does
    // then (a read shows what is stored by then) and holds no more. held_count() tells how many wait.
    void hold_answers(const QString &path, const QByteArray &method = "GET");
    void let_go(const QString &path);
    int held_count() const;
    // Requests and faults both.
    void clear();

    // Runs fn on the service state under the service lock (users, tokens, followed funds, ledgers).
    void with_state(const std::function<void(ServiceState &)> &fn);
    // Shortcuts for tests: a user (or the existing one of that name) and a fresh token for it.
    int add_user(const QString &username, const QString &password);
    QString token_for(int user_id);
    QString last_sms_code(const QString &mobile) const;
    QStringList followed_codes(int user_id) const;
    // The date the routes count from (the newest daily profit, the trade dates around today): `today`
    // from now on; an invalid date goes back to the system's date, the default. LocalServiceFixture
    // fixes it for every test.
    void set_today(const QDate &today);
    QDate today() const;
    // Prints every SMS code issued to stdout (the local run).
    void set_print_sms_codes(bool on);

    const SampleData &sample_data() const;

    // Every path the service answers, with its method (RouteTable::listing): the conformance tests
    // of the client's loads and changes walk it.
    QList<RouteTable::Listed> routes() const;

    // Builds the cached bulk-list bodies now rather than on their first request, so a timed run
    // does not pay for them.
    void warm_up();

signals:
    // Emitted on the service's thread when a request is noted; `note` is its line of notes().
    void note_recorded(const QString &note);

private:
    void handle(const QHttpServerRequest &request, QTcpSocket *socket);
    static void write_reply(QTcpSocket *socket, const ServiceReply &reply);
    // The status line, the headers (the whole length announced) and half of the body, then closes.
    static void write_half_reply(QTcpSocket *socket, const ServiceReply &reply);
    // The status line and headers of `reply` (or of a streamed body), then its body as the fault
    // paces or streams it.
    void write_paced_reply(QTcpSocket *socket, const QString &path, const ServiceReply &reply,
                           const ServiceFault &fault);
    // The reply to `record`: the fault's own status and body, or the route's answer (with the
    // fault's rewrites). Called with mutex_ held.
    ServiceReply answer(ServiceRequest &record, const ServiceFault *fault);
    // The fault that applies to path (exact, else the longest "*" prefix), or faults_.end().
    QHash<QString, ServiceFault>::iterator fault_for(const QString &path);

    std::shared_ptr<const SampleData> data_;
    std::unique_ptr<RouteTable> routes_;
    std::unique_ptr<ServiceState> state_;
    QThread *thread_ = nullptr;
    HttpEndpoint *endpoint_ = nullptr; // lives on thread_
    quint16 port_ = 0;

    mutable QMutex mutex_; // guards everything below and state_
    QList<ServiceRequest> requests_;
    QStringList notes_;
    QList<ContentTypePin> content_type_pins_;
    QHash<QString, ServiceFault> faults_;
    // The answers held back (hold_answers): the paths and their methods, and the requests waiting.
    QHash<QString, QByteArray> holds_;
    struct Held
    {
        QString hold; // the path of hold_answers() it waits for
        QPointer<QObject> socket;
        ServiceRequest record;
    };
    QList<Held> held_;
    // The path of the hold that `record` waits for, or empty. Called with mutex_ held.
    QString hold_for(const ServiceRequest &record) const;
    QHash<QString, qint64> body_bytes_sent_;
};
