/*
 * Keeps the routes in one list, in the order they were added. find() makes two passes over it,
 * exact routes and then prefixes, and both report through path_known, so a path served only under
 * another method can be told from an unknown one.
 */
#include "route_table.h"

void RouteTable::add(const QByteArray &method, const QString &path, RouteHandler handler)
{
    routes_.append(Route{method, path, false, std::move(handler), {}});
}

void RouteTable::add_prefix(const QByteArray &method, const QString &prefix, RouteHandler handler,
                            const QStringList &paths)
{
    routes_.append(Route{method, prefix, true, std::move(handler), paths});
}

QList<RouteTable::Listed> RouteTable::listing() const
{
    QList<Listed> listed;
    const auto add = [&listed](const QByteArray &method, const QString &path) {
        const Listed one{method, path};
        if (!listed.contains(one))
            listed.append(one);
    };
    for (const Route &route : routes_) {
        if (!route.prefix)
            add(route.method, route.path);
        else if (route.paths.isEmpty())
            add(route.method, route.path + QStringLiteral("{tail}"));
        for (const QString &path : route.paths)
            add(route.method, route.path + path);
    }
    return listed;
}

const RouteHandler *RouteTable::find(const QByteArray &method, const QString &path, QString *tail,
                                     bool *path_known) const
{
    if (path_known)
        *path_known = false;
    // Exact routes win over prefixes; among prefixes the longest wins, and of two equal prefixes
    // the one added last (an area that extends another's prefix and hands the rest on to it).
    for (const Route &route : routes_) {
        if (route.prefix || route.path != path)
            continue;
        // Set before the method is compared, so a wrong method still reports the path as known.
        if (path_known)
            *path_known = true;
        if (route.method == method) {
            if (tail)
                tail->clear();
            return &route.handler;
        }
    }
    const Route *best = nullptr;
    for (const Route &route : routes_) {
        // A path equal to the prefix is skipped, so a matched tail has at least one character.
        if (!route.prefix || path.size() <= route.path.size() || !path.startsWith(route.path))
            continue;
        if (path_known)
            *path_known = true;
        // With >= a later route replaces an earlier one of the same length; > would keep the
        // first.
        if (route.method == method && (!best || route.path.size() >= best->path.size()))
            best = &route;
    }
    if (!best)
        return nullptr;
    if (tail)
        *tail = path.mid(best->path.size());
    // Points into routes_, so it holds only until the next route is added.
    return &best->handler;
}
