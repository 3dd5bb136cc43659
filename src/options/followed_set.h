#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <utility>

// The followed funds of the program: the local followed-funds table, the one copy every page reads
// its follow stars and followed rows from, with one signal whenever it changes. The table is
// written only here: every write (a follow or unfollow on any list, the followed page's refresh,
// the list the main window stores after a sign-in, the settling of a change of unknown outcome)
// goes through the set, which tells every page once the write is done, whichever page or window
// made it.
//
// Whether the local list is the service's: where a read of the service's list failed for the
// sign-in of now, the stars drawn from the local list may be outdated, and say so (outdated())
// until a whole list of the service is stored again.
//
// Beside it, the follow changes on their way, held in the program's one pending set
// (common/pending_changes.h) with their direction: a follow or unfollow of a fund is pending from its
// sending until its outcome is known, and while it is, no page offers a change of that fund.
class FollowedSet : public QObject
{
    Q_OBJECT

public:
    // One listed fund: its code and the service's follow time.
    using Entry = std::pair<QString, QString>;

    enum class Outcome {
        Stored,
        NoDatabase, // the database cannot be opened, or the start found it unusable (OptionSql::usable):
                    // nothing read, nothing written
        Failed,     // a statement failed: everything rolled back
    };

    // The program's one instance, made on the user-interface thread at its first use.
    static FollowedSet &instance();

    // The fund codes `user_id` follows in the local list (empty for no user, or when the database
    // cannot be read).
    static QSet<QString> codes(const QVariant &user_id);
    // The codes of the signed-in user.
    static QSet<QString> signed_in_codes();

    // ---- Writes ----

    // Brings one user's rows of the local list in line with the service's list, in one
    // transaction: rows whose fund the list no longer names are removed, the listed funds are
    // inserted (a fund already stored keeps its stored follow date). On any failure nothing
    // changes; `error` gets the database's text when it did not store.
    static Outcome store(const QVariant &user_id, const QList<Entry> &funds, QString *error = nullptr);
    // store(), true when it stored.
    static bool reconcile(const QVariant &user_id, const QList<Entry> &funds, QString *error = nullptr);
    // Adds one follow; a fund already followed keeps its first follow time. False when the database
    // cannot be opened or the statement fails.
    static bool add(const QVariant &user_id, const QVariant &fund_code, const QVariant &add_date);
    // Adds rows of user id, fund code, follow time in one transaction (all or none); funds already
    // stored keep their first follow time.
    static bool add_rows(const QList<QVariantList> &rows);
    // Removes one follow (none stored is no failure). False when the database cannot be opened or
    // the statement fails.
    static bool remove(const QVariant &user_id, const QVariant &fund_code);

    // ---- Whether the local list may be behind the service's ----

    // A read of the service's list for the sign-in of now failed (`reason`, as the user was told):
    // unless a whole list has been stored since the read was asked for (`asked_at`, stored_lists()
    // then), the local list may not be the service's, and outdated() says why until store() stores
    // a whole list for that user. The mark belongs to the sign-in: another sign-in (the same user's
    // after a log out included) does not see it.
    static void mark_outdated(const QString &reason, int asked_at);
    // Why the signed-in user's local list may not be the service's; nothing while it is taken as
    // current.
    static std::optional<QString> outdated();
    // How many whole lists store() has stored so far: taken when a read is asked for.
    static int stored_lists();

    // ---- Changes on their way ----

    // Whether a change of `fund_code` by the signed-in user is on its way: true for a follow, false
    // for an unfollow; nothing when none is.
    static std::optional<bool> pending_change(const QString &fund_code);
    static bool is_pending(const QString &fund_code) { return pending_change(fund_code).has_value(); }
    // Whether any change may be on its way (false: none of any fund is): a quick test before
    // pending_change().
    static bool any_pending();
    // The key of a follow change of `fund_code` by `user_id` in the program's pending set.
    static QString pending_key(const QVariant &user_id, const QString &fund_code);
    // Marks a follow (`follow`) or unfollow of `fund_code` by `user_id` as on its way; false, and
    // nothing marked, when a change of that fund by that user is on its way already.
    static bool begin_change(const QVariant &user_id, const QString &fund_code, bool follow);
    // The change of `fund_code` by `user_id` has a known outcome (or will never have one to tell).
    static void end_change(const QVariant &user_id, const QString &fund_code);
    // Every change by `user_id` ends (the user has logged out): no page offers anything as pending
    // for that user any more, whatever its requests would have told.
    static void end_changes(const QVariant &user_id);

signals:
    // The local list has changed. Sent after the write, outside the database's lock.
    void changed();
    // A change of `fund_code` began or ended.
    void pending_changed(const QString &fund_code);
    // The local list became possibly outdated, or current again, or the reason changed (outdated()).
    void outdated_changed();

private:
    FollowedSet() = default;

    // A write changed `rows` rows of the local list (none: nothing is told).
    static void written(int rows);
};
