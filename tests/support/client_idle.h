#pragma once

// Whether every request of the service client's manager has ended (answered, cut or aborted), and what
// their ends queued has run. A request the program made is a reply of the manager under way until it
// is answered (and so recorded by the stand-in service) or aborted: with the manager idle, the requests the
// stand-in has recorded are every request the program made that reached it, and every answer it heard has
// been handled. For checks that nothing (more) was asked, or that a late answer changed nothing, made once it
// would have come:
//
//   QTRY_VERIFY(client_idle());
//   QCOMPARE(service->request_count(path), 1);
//
// It looks at the thread's first manager, which carries every request while fewer than
// ServiceClient::CONNECTIONS_PER_HOST are on the wire to the service (as in these checks).

#include "common/service_client.h"

#include "event_turns.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <atomic>
#include <memory>

// A reply that has ended but is not released yet counts as ended: one released (deleteLater()) while
// an outer event loop ran goes only once that loop runs again, so inside a dialog opened since with
// exec() the manager keeps it, though nothing of it is under way.
inline bool client_idle()
{
    const auto none_under_way = [] {
        for (const QNetworkReply *reply : net::ServiceClient::manager()->findChildren<QNetworkReply *>()) {
            if (!reply->isFinished())
                return false;
        }
        return true;
    };
    return none_under_way() && queued_work_done(2) && none_under_way();
}

// Whether the first manager of the calling thread holds no reply (to `path`, when given).
inline bool manager_idle(const QString &path = QString())
{
    for (QNetworkReply *reply : net::ServiceClient::manager()->findChildren<QNetworkReply *>()) {
        if (path.isEmpty() || reply->url().path() == path)
            return false;
    }
    return true;
}

// Whether the first manager of the calling thread holds no reply but those to `path` (a change left
// hanging on purpose), and what the others' ends queued has run.
inline bool client_idle_but(const QString &path)
{
    const auto others_ended = [&path] {
        for (QNetworkReply *reply : net::ServiceClient::manager()->findChildren<QNetworkReply *>()) {
            if (reply->url().path() != path)
                return false;
        }
        return true;
    };
    return others_ended() && queued_work_done(2) && others_ended();
}

// Whether the first manager of a running `thread` holds no reply (to `path`, when given): asked on
// the thread itself, after what it already had queued. False also when the thread did not answer
// within `timeout_ms`.
inline bool thread_client_idle(QThread *thread, const QString &path = QString(), int timeout_ms = 10000)
{
    auto idle = std::make_shared<std::atomic<int>>(-1);
    auto *probe = new QObject();
    probe->moveToThread(thread);
    QMetaObject::invokeMethod(
        probe,
        [idle, probe, path] {
            *idle = manager_idle(path) ? 1 : 0;
            probe->deleteLater();
        },
        Qt::QueuedConnection);
    if (!QTest::qWaitFor([&] { return *idle >= 0; }, timeout_ms))
        return false;
    return *idle == 1;
}

// The same as client_idle() for a page that also sends from threads of its own (a loader thread
// under `owner`): the window's thread is idle, every such thread that runs holds no reply, and what
// their replies posted to the window's thread has run with the window's thread idle again. With a
// `path`, only the replies to it count (others may hang).
inline bool client_idle(QObject *owner, const QString &path = QString())
{
    const auto window_idle = [&path] {
        return manager_idle(path) && queued_work_done(2) && manager_idle(path);
    };
    // The window's thread first: what its handled replies hand on to the threads is then queued
    // there before the threads are asked.
    if (!window_idle())
        return false;
    for (QThread *thread : owner->findChildren<QThread *>()) {
        if (thread->isRunning() && !thread_client_idle(thread, path))
            return false;
    }
    return window_idle();
}
