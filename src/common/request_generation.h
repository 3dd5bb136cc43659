#pragma once

#include <QObject>
#include <QPointer>

class QNetworkReply;

// Per-page request generation: each new request of a list, filter or view takes next();
// a reply whose generation is not current() was superseded and is dropped.
class RequestGeneration
{
public:
    int next() { return ++current_; }
    int current() const { return current_; }
    bool is_current(int generation) const { return generation == current_; }

    // A new request replaces the one in flight: the generation moves on first, then `load` (the
    // request it replaces, unless that is `keep`, which serves another view still) is aborted
    // while it runs, so a hung one frees its connection; its handlers, which the abort runs at
    // once, find it superseded. Returns the new generation, that of the request sent next; `load`
    // is left for the caller to replace.
    int supersede(const QPointer<QNetworkReply> &load, const QNetworkReply *keep = nullptr);
    // The same for every call still running that was sent with `context` (net::abort_calls), for a
    // context whose calls are all of the kind replaced.
    int supersede_calls(QObject *context);

    // Tag a reply (or any object) with its generation, and read it back (-1 when untagged).
    static void tag(QObject *object, int generation);
    static int of(const QObject *object);
    bool is_current(const QObject *object) const { return of(object) == current_; }

private:
    int current_ = 0;
};
