#include "manager_pool.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <memory>
#include <utility>

namespace net {

namespace {

std::atomic<int> extra_idle_ms{ManagerPool::EXTRA_MANAGER_IDLE_MS};
std::atomic<ManagerPool::Teardown> interface_teardown{nullptr};

// This thread's first manager (see ManagerPool::first) and the further ones made while every
// connection of those before was held.
thread_local QPointer<QNetworkAccessManager> thread_manager;
thread_local QList<QPointer<QNetworkAccessManager>> extra_managers;

// Requests on the wire per manager and per host (scheme, host, port): each holds a connection.
thread_local QHash<const QNetworkAccessManager *, QHash<QString, int>> on_wire;
// Replies alive per manager, counted from their making until they are destroyed: a reply that has
// ended may still be in use until it is released (its finished() handler on the stack, its
// deleteLater() not yet run), and it goes with its manager.
thread_local QHash<const QNetworkAccessManager *, int> alive;

QString origin_of(const QUrl &url)
{
    return url.scheme() + QLatin1String("://") + url.host() + QLatin1Char(':') +
           QString::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}

int on_wire_total(const QNetworkAccessManager *manager)
{
    int total = 0;
    for (const int count : on_wire.value(manager))
        total += count;
    return total;
}

// A manager beyond the first, for a request whose host has no connection free on those before.
QNetworkAccessManager *make_extra_manager()
{
    QNetworkAccessManager *first = ManagerPool::first();
    auto *made = new QNetworkAccessManager();
    // The first manager tells of every transfer of the thread.
    QObject::connect(made, &QNetworkAccessManager::finished, first, &QNetworkAccessManager::finished);
    QObject::connect(made, &QObject::destroyed, [made]() {
        on_wire.remove(made);
        alive.remove(made);
    });
    extra_managers.append(made);
    return made;
}

// Deletes the managers beyond the first (at the end of their thread).
void release_extra_managers()
{
    const QList<QPointer<QNetworkAccessManager>> extras = std::exchange(extra_managers, {});
    for (const QPointer<QNetworkAccessManager> &extra : extras)
        delete extra.data();
}

// Whether `manager` carries nothing and no reply of it is alive: only then may it go (deleting it
// deletes its replies).
bool unused(const QNetworkAccessManager *manager)
{
    return on_wire_total(manager) == 0 && alive.value(manager) == 0 &&
           manager->findChildren<QNetworkReply *>().isEmpty();
}

// The timer that releases a manager beyond the first once it has been unused (see unused()) for
// ManagerPool::idle_ms(): started each time the manager becomes unused, stopped while it carries a
// request. The manager leaves the pool before it is deleted, so no request is placed on it in the
// meantime. Made on first use, a child of its manager.
QTimer *idle_release(QNetworkAccessManager *manager)
{
    static constexpr const char object_name[] = "tamrel_idle_release";
    if (auto *found = manager->findChild<QTimer *>(QLatin1String(object_name), Qt::FindDirectChildrenOnly))
        return found;
    auto *timer = new QTimer(manager);
    timer->setObjectName(QLatin1String(object_name));
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, manager, [manager]() {
        if (!unused(manager))
            return;
        extra_managers.removeAll(manager);
        manager->deleteLater();
    });
    return timer;
}

// Runs at the start of the application's destructor, while the application, its event dispatcher
// and every thread it started are still whole: the calls still open are ended (the teardown), and
// the managers go with their network threads. Left to the end of the destructor, as a child of the
// application, the first manager would stop its network thread after the event machinery that
// thread posts to is already gone.
void release_interface_manager()
{
    QNetworkAccessManager *manager = thread_manager.data();
    if (!manager)
        return;
    if (const ManagerPool::Teardown teardown = interface_teardown.load())
        teardown(manager);
    release_extra_managers();
    delete manager;
}

} // namespace

int ManagerPool::idle_ms()
{
    return extra_idle_ms.load();
}

void ManagerPool::set_idle_ms(int idle_ms)
{
    extra_idle_ms.store(idle_ms > 0 ? idle_ms : EXTRA_MANAGER_IDLE_MS);
}

void ManagerPool::set_interface_teardown(Teardown teardown)
{
    interface_teardown.store(teardown);
}

QNetworkAccessManager *ManagerPool::first()
{
    if (thread_manager)
        return thread_manager.data();

    auto *made = new QNetworkAccessManager();
    QThread *thread = QThread::currentThread();
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() == thread) {
        // The user-interface thread: the managers go when the application does, at the start of
        // its destructor (release_interface_manager); as a child of the application the first goes
        // in any case.
        made->setParent(app);
        qAddPostRoutine(release_interface_manager);
    } else {
        // Any other thread: the managers go when the thread ends (finished is emitted on the
        // thread itself, so they are deleted where they live).
        QObject::connect(
            thread, &QThread::finished, made,
            [made]() {
                release_extra_managers();
                delete made;
            },
            Qt::DirectConnection);
    }
    QObject::connect(made, &QObject::destroyed, [made]() {
        on_wire.remove(made);
        alive.remove(made);
    });
    thread_manager = made;
    return made;
}

QNetworkAccessManager *ManagerPool::manager_for(const QUrl &url)
{
    const QString origin = origin_of(url);
    QNetworkAccessManager *first_manager = first();
    if (on_wire.value(first_manager).value(origin) < CONNECTIONS_PER_HOST)
        return first_manager;
    extra_managers.removeIf([](const QPointer<QNetworkAccessManager> &m) { return m.isNull(); });
    for (const QPointer<QNetworkAccessManager> &extra : std::as_const(extra_managers)) {
        if (on_wire.value(extra.data()).value(origin) < CONNECTIONS_PER_HOST)
            return extra.data();
    }
    return make_extra_manager();
}

// A reply holds its connection until it ends, and keeps its manager until it is destroyed. A manager
// beyond the first that then carries nothing and has no reply alive goes after idle_ms() unless it is
// used again.
void ManagerPool::count_on_wire(QNetworkAccessManager *manager, QNetworkReply *reply)
{
    const QString origin = origin_of(reply->url());
    ++on_wire[manager][origin];
    ++alive[manager];
    const bool extra = manager != thread_manager.data();
    if (extra)
        idle_release(manager)->stop();
    auto when_unused = [manager, extra]() {
        if (extra && on_wire_total(manager) == 0 && alive.value(manager) == 0)
            idle_release(manager)->start(idle_ms());
    };
    auto ended = std::make_shared<bool>(false);
    auto end = [manager, origin, ended, when_unused]() {
        if (std::exchange(*ended, true))
            return;
        auto found = on_wire.find(manager);
        if (found == on_wire.end())
            return;
        if (--(*found)[origin] <= 0)
            found->remove(origin);
        when_unused();
    };
    QObject::connect(reply, &QNetworkReply::finished, manager, end);
    QObject::connect(reply, &QObject::destroyed, manager, [manager, end, when_unused]() {
        end();
        auto found = alive.find(manager);
        if (found != alive.end() && --(*found) <= 0)
            alive.erase(found);
        when_unused();
    });
}

} // namespace net
