#pragma once

#include "service_reply.h"
#include "service_request.h"

#include <QByteArray>
#include <QList>
#include <QString>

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
    void add_prefix(const QByteArray &method, const QString &prefix, RouteHandler handler);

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
    };
    QList<Route> routes_;
};
