/*
 * Keeps one hash from key to int behind static functions: hold() adds a key, release() and
 * release_all() take keys out, and pending_changed follows each real change. The hash changes
 * before the signal goes out, so a directly connected listener already sees the new state. No lock
 * guards it.
 */
#include "common/pending_changes.h"

#include <QStringList>

PendingChanges &PendingChanges::instance()
{
    static PendingChanges *pending = new PendingChanges;
    return *pending;
}

QString PendingChanges::pending_key(const QString &user, const QString &kind, const QString &item)
{
    return item.isEmpty() ? user + QLatin1Char('/') + kind
                          : user + QLatin1Char('/') + kind + QLatin1Char('/') + item;
}

bool PendingChanges::is_pending(const QString &key)
{
    return instance().pending_.contains(key);
}

bool PendingChanges::any_of_kind(const QString &kind)
{
    const QHash<QString, int> &pending = instance().pending_;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        const QString &key = it.key();
        // Without a slash indexOf() gives -1, so start is 0 and the key is skipped. In
        // "7/ledger/holding/12" start is 2 and end 8, leaving "ledger".
        const qsizetype start = key.indexOf(QLatin1Char('/')) + 1;
        if (start == 0)
            continue;
        const qsizetype end = key.indexOf(QLatin1Char('/'), start);
        if (QStringView(key).mid(start, (end < 0 ? key.size() : end) - start) == kind)
            return true;
    }
    return false;
}

bool PendingChanges::hold(const QString &key, int value)
{
    PendingChanges &self = instance();
    if (self.pending_.contains(key))
        return false;
    self.pending_.insert(key, value);
    emit self.pending_changed(key);
    return true;
}

int PendingChanges::value(const QString &key)
{
    return instance().pending_.value(key, 0);
}

void PendingChanges::release(const QString &key, Qt::ConnectionType told)
{
    PendingChanges &self = instance();
    if (self.pending_.remove(key) == 0)
        return;
    // Only the signal waits; the lambda copies the key, as the caller's reference may be gone by
    // then.
    if (told == Qt::QueuedConnection)
        QMetaObject::invokeMethod(
            &self, [key]() { emit instance().pending_changed(key); }, Qt::QueuedConnection);
    else
        emit self.pending_changed(key);
}

void PendingChanges::release_all(const QString &prefix)
{
    PendingChanges &self = instance();
    // Signals wait until the loop ends, since a listener calling hold() or release() would change
    // the hash under the iterator.
    QStringList ended;
    for (auto it = self.pending_.begin(); it != self.pending_.end();) {
        if (it.key().startsWith(prefix)) {
            ended.append(it.key());
            it = self.pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (const QString &key : ended)
        emit self.pending_changed(key);
}
