#pragma once

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

namespace net {

// The network access managers of each thread. Each thread sends through managers of its own, kept
// between requests so connections are reused and nothing piles up per request: the first (first())
// and, while more requests to one host are on the wire than a manager has connections to it
// (CONNECTIONS_PER_HOST), further ones, each with its connections and its network thread. A request
// goes out on the first manager with a free connection to its host (manager_for()), so it never
// waits behind requests that hang, whoever sent them. A further manager goes once it has carried
// nothing and kept no reply alive for idle_ms(), counted from the last time it became so: a reply
// that has ended may still be in use until it is released (its finished() handler reading it, its
// deleteLater() not yet run, a handler that keeps it), and deleting a manager deletes its replies. It is
// taken out of the pool before it is deleted. The managers go when their thread ends (with the application
// for the user-interface thread). The first tells of every transfer of its thread: the finished() of the
// others is its finished() too.
class ManagerPool
{
public:
    ManagerPool() = delete;

    // The network layer keeps at most this many HTTP/1.1 connections to one host per manager, and
    // a request holds its connection until it ends (no pipelining).
    static constexpr int CONNECTIONS_PER_HOST = 6;
    // A manager beyond a thread's first goes after this long without a request on the wire and
    // without a reply alive (counted from the moment its last reply was destroyed).
    static constexpr int EXTRA_MANAGER_IDLE_MS = 60000;

    // How long a further manager stays unused before it goes (EXTRA_MANAGER_IDLE_MS; tests shorten
    // it). A value <= 0 restores the program's own.
    static int idle_ms();
    static void set_idle_ms(int idle_ms);

    // This thread's first manager, made on first use.
    static QNetworkAccessManager *first();

    // The manager for a request to `url`: the first one of this thread with a connection free to
    // its host, a new one where none has.
    static QNetworkAccessManager *manager_for(const QUrl &url);

    // Counts `reply`, sent on `manager` (one of manager_for()), as holding a connection of it until
    // it ends, and as keeping `manager` until it is destroyed.
    static void count_on_wire(QNetworkAccessManager *manager, QNetworkReply *reply);

    // Run at the start of the application's teardown with the user-interface thread's first manager,
    // before the managers go (the calls still open on it are ended there). Set before first use.
    using Teardown = void (*)(QNetworkAccessManager *first);
    static void set_interface_teardown(Teardown teardown);
};

} // namespace net
