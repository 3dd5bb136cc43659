#pragma once

#include "service_reply.h"
#include "service_request.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ServiceState;

// A route answers one method on one path (or on every path below a prefix). Handlers run on the
// service thread with the service state locked; they must not call back into LocalService.
using RouteHandler = std::function<ServiceReply(const ServiceRequest &request, ServiceState &state)>;

class RouteTable
{
public:
    // Exact path, e.g. add("GET", "/common/version", ...).
    void add(const QByteArray &method, const QString &path, RouteHandler handler);
    // Every path that starts with prefix and has something after it; the rest is ServiceRequest::tail.
    // Of two routes with the same prefix the one added last answers (it may hand on to the other).
    // `paths` names each path the route answers below its prefix, as a pattern whose values stand in
    // braces ("{ledger}/holdings", "{code}"): they are what listing() gives for it.
    void add_prefix(const QByteArray &method, const QString &prefix, RouteHandler handler,
                    const QStringList &paths = {});

    // One path the service answers: its method and its path, with the values of a prefix route's
    // path in braces ("/fund_ledger/{ledger}/holdings").
    struct Listed
    {
        QByteArray method;
        QString path;
        bool operator==(const Listed &other) const = default;
    };
    // Every path of the table, each once, in the order they were added: an exact route's path, and
    // for a prefix route each path it names (the prefix followed by "{tail}" where it names none).
    // The conformance tests walk it, so a new route without a row of theirs fails them.
    QList<Listed> listing() const;

    // The handler for method and path, or nullptr. path_known tells whether some other method
    // answers the path (for 405). tail receives the part after a matched prefix.
    const RouteHandler *find(const QByteArray &method, const QString &path, QString *tail,
                             bool *path_known) const;

private:
    struct Route
    {
        QByteArray method;
        QString path;
        bool prefix = false;
        RouteHandler handler;
        QStringList paths; // a prefix route's paths below its prefix
    };
    QList<Route> routes_;
};
