#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

// The followed funds of the program: the local followed-funds table, the one copy every page reads
// its follow stars and followed rows from, with one signal whenever it changes. Every write to the
// table (FollowedFundsStore, OptionConfig's followed-fund calls) tells it, whichever page or window
// made the change: a follow or unfollow on any list, the followed page's refresh, the list the
// main window stores after a sign-in, the settling of a change of unknown outcome.
class FollowedSet : public QObject
{
    Q_OBJECT

public:
    // The program's one instance, made on the user-interface thread at its first use.
    static FollowedSet &instance();

    // The fund codes `user_id` follows in the local list (empty for no user, or when the database
    // cannot be read).
    static QSet<QString> codes(const QVariant &user_id);
    // The codes of the signed-in user.
    static QSet<QString> signed_in_codes();

    // A write changed `rows` rows of the local list (none: nothing is told).
    static void written(int rows);

signals:
    // The local list has changed. Sent after the write, outside the database's lock.
    void changed();

private:
    FollowedSet() = default;
};
