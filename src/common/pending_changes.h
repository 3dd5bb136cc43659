#pragma once

#include <QHash>
#include <QObject>
#include <QString>

// The program's one set of changes on their way, whatever page or dialog sent them: a change is
// held from its sending until its outcome is known (its answer, or its late end after an unknown
// outcome), and while it is, no page offers it again. A key names the user and the item changed
// ("<user>/feedback", "<user>/ledger/holding/12", "<user>/follow/000001", ...); the kinds of change
// keep their own keys (pending_key()). Every kind is held here, follows and unfollows too (through
// FollowedSet, which keeps their direction in the value).
class PendingChanges : public QObject
{
    Q_OBJECT

public:
    // The program's one instance, made on the user-interface thread at its first use.
    static PendingChanges &instance();

    // The key of `item` of `kind` changed by `user`.
    static QString pending_key(const QString &user, const QString &kind, const QString &item = {});

    static bool is_pending(const QString &key);
    // Whether any change at all is pending (a quick test before a look-up by key).
    static bool any() { return !instance().pending_.isEmpty(); }
    // Whether a change of `kind` (by any user) is pending.
    static bool any_of_kind(const QString &kind);
    // Marks `key` pending with `value` (what the change is, for those who show it); false, and
    // nothing marked, when it is pending already.
    static bool hold(const QString &key, int value = 0);
    // What `key` was held with; 0 when it is not pending.
    static int value(const QString &key);
    // `key`'s outcome is known (or will never be): it is no longer pending. pending_changed is sent
    // at once, or from the event loop (Qt::QueuedConnection: while its listeners may be half
    // destroyed).
    static void release(const QString &key, Qt::ConnectionType told = Qt::DirectConnection);
    // Releases every key that begins with `prefix` (a user who logs out, say), each told at once.
    static void release_all(const QString &prefix);

signals:
    void pending_changed(const QString &key);

private:
    PendingChanges() = default;

    QHash<QString, int> pending_;
};
