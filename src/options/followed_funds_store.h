#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

// Brings one user's rows of the local followed-funds table in line with the service's list, in one
// transaction: rows whose fund the list no longer names are removed, the listed funds are inserted
// (a fund already stored keeps its stored follow date). On any failure nothing changes. A
// reconciliation that changed rows tells FollowedSet, so every page follows it.
class FollowedFundsStore
{
public:
    // One listed fund: its code and the service's follow time.
    using Entry = std::pair<QString, QString>;

    FollowedFundsStore() = delete;

    enum class Outcome {
        Stored,
        NoDatabase, // the database cannot be opened, or the start found it unusable (OptionSql::usable):
                    // nothing read, nothing written
        Failed,     // a statement failed: everything rolled back
    };

    // How the reconciliation went; `error` gets the database's text when it did not store.
    static Outcome store(const QVariant &user_id, const QList<Entry> &funds, QString *error = nullptr);
    // False when the database cannot be opened or a statement fails (everything rolled back).
    static bool reconcile(const QVariant &user_id, const QList<Entry> &funds, QString *error = nullptr);
};
