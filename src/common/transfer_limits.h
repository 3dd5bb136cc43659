#pragma once

#include <QByteArray>

class QNetworkReply;
class QNetworkRequest;
class QTimer;

namespace net {

// The limits of a transfer, counted from the moment it is on the wire (its connection starts
// connecting or the request is written). A read is cut when it stays idle for its time-out (any
// progress starts the count again) and, from the reply's first bytes on, when it delivers fewer than
// read_floor_bytes_per_second() in any window of read_floor_window(), so a reply that trickles in
// never holds its caller for ever, while a slow link that keeps delivering (a bulk list of megabytes
// at a few kB/s) is never cut. A change is cut only at its total limit (total_limit(), twice its
// time-out), however it progresses and however long it stays idle: its outcome must be told, so an
// answer that comes within that limit is heard and read as its answer. Each cut aborts the reply and
// counts as timed out (timed_out()). The size bound of a body (json_limits::body_bound()) is a limit of
// the transfer too: the sending stops a transfer past it and marks it too large (too_large()).
class TransferLimits
{
public:
    TransferLimits() = delete;

    static constexpr int DEFAULT_TIMEOUT_MS = 30000;
    // The total limit of a change, as a multiple of its time-out: a change's reply is a few bytes,
    // and a change is heard, idle or not, until this limit.
    static constexpr int CHANGE_TOTAL_FACTOR = 2;
    // The floor rate of a read: 1 kB/s over 30 s. It is far below any link a user has (the slowest
    // mobile data gives some tens of kB/s), so no real transfer meets it, and far above a reply kept
    // alive by a byte every few seconds. Its window is never shorter than the read's time-out: a
    // read is given as long to show its rate as to show any progress at all.
    static constexpr int READ_FLOOR_BYTES_PER_SECOND = 1024;
    static constexpr int READ_FLOOR_WINDOW_MS = 30000;

    // The time-out of requests that name none (DEFAULT_TIMEOUT_MS; tests shorten it).
    static int default_timeout();
    static void set_default_timeout(int timeout_ms);

    // The floor rate of reads and its window (READ_FLOOR_*; tests change them). A value <= 0
    // restores the program's own.
    static int read_floor_bytes_per_second();
    static int read_floor_window_ms();
    static void set_read_floor(int bytes_per_second, int window_ms);
    // The window in force for a read whose time-out is `timeout_ms`: read_floor_window_ms(), or the
    // time-out where that is longer.
    static int read_floor_window(int timeout_ms);

    // Whether a request of `method` changes data on the service, going by its method alone (any verb
    // but GET and HEAD).
    static bool is_changing(const QByteArray &method);
    // Whether the `method` request `request` changes data on the service: as marked on it
    // (set_changing), else by its method. Only a change is sent at most once and limited as a change;
    // a request that stores nothing (a sign-in, though sent by POST) is marked as a read and
    // limited as one.
    static bool is_changing(const QByteArray &method, const QNetworkRequest &request);
    // Marks `request` as changing data on the service or not, whatever its method.
    static void set_changing(QNetworkRequest &request, bool changing);

    // The total limit of a `method` transfer whose time-out is `timeout_ms` (> 0): for a change the
    // time-out times CHANGE_TOTAL_FACTOR, so a shortened default shortens it too, and the only limit
    // that cuts a change; 0 (none) for a read, which its idle time-out and the floor rate guard
    // instead.
    static int total_limit(const QByteArray &method, int timeout_ms);

    // Whether the idle count of a `method` request with `body` starts at once: a change without a
    // body (DELETE) is written with an empty upload device, for which the network layer signals
    // neither the write nor any upload progress.
    static bool counts_at_once(const QByteArray &method, const QByteArray &body);

    // Arms the limits of `reply`, a `method` request whose time-out is `timeout_ms` (<= 0: none),
    // counted at once where `now` (see counts_at_once): a change's or a read's, as its request says
    // (is_changing(method, reply->request())).
    static void arm(QNetworkReply *reply, const QByteArray &method, int timeout_ms, bool now);

    // A single-shot timer of `interval_ms`, a child of `reply`, that counts how long `reply` stays
    // idle once it is on the wire: the count starts when the request's connection begins to connect
    // or the request is written (at once where `now`), any progress restarts it, and the end of the
    // reply stops it.
    static QTimer *idle_timer(QNetworkReply *reply, int interval_ms, bool now);

    // Whether `reply` was cut by one of its limits.
    static bool timed_out(const QNetworkReply *reply);
    // Marks `target` as cut by its limits (a reply that stands for one that was).
    static void mark_timed_out(QNetworkReply *target);

    // Whether `reply` was stopped because its body passed the size bound.
    static bool too_large(const QNetworkReply *reply);
    // Marks `reply` as stopped past the size bound.
    static void mark_too_large(QNetworkReply *reply);
};

} // namespace net
