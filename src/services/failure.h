#pragma once

#include <QString>

#include <functional>

class QObject;

namespace services {

// Where a call failed: the transfer, the HTTP status, the body, the envelope, the payload member,
// or the records read from it (a row without its identity, a field of the wrong type).
enum class Stage { None, Network, Status, Body, Envelope, Payload, Records };

// A failed call: what the page shows and why.
struct Failure
{
    Stage stage = Stage::None;
    QString text;   // the whole text to show: the call's prefix and a readable detail
    QString detail; // the detail alone
    int http_status = 0;

    // A failure of the records: `text` is prefix + detail.
    static Failure records(const QString &prefix, const QString &detail);
};

using FailureHandler = std::function<void(const Failure &)>;

// Why a change's outcome is unknown: no whole reply before the time-out, the connection closed or
// reset once the request may have gone out, or a 2xx reply whose body cannot be read.
enum class UnknownCause { TimedOut, Cut, Unreadable };
using UnknownHandler = std::function<void(UnknownCause)>;
template <class T> using Handler = std::function<void(const T &)>;
using DoneHandler = std::function<void()>;

// After a change the transfer's own limit cut, how long its caller waits before loading once more
// what the service may since have stored (30 s: a service slow to answer is often slow to store;
// tests shorten it, < 0 gives the usual delay again).
int recheck_after_cut_ms();
void set_recheck_after_cut_ms(int delay_ms);

// Aborts every call of `context` still waiting or on the wire (a page that reloads drops what it
// asked before). Their failure handlers run as for any failed transfer. Returns how many were
// aborted.
int abort_calls(QObject *context);

} // namespace services
