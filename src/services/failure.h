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
template <class T> using Handler = std::function<void(const T &)>;
using DoneHandler = std::function<void()>;

// Aborts every call of `context` still waiting or on the wire (a page that reloads drops what it
// asked before). Their failure handlers run as for any failed transfer. Returns how many were
// aborted.
int abort_calls(QObject *context);

} // namespace services
