/*
 * Makes one user's stored follows match a given list: under the database's lock and in one
 * transaction it reads the stored codes, deletes those not listed, inserts the listed ones and
 * commits. A statement that fails to execute rolls the transaction back and hands its text to the
 * caller.
 */
#include "options/followed_funds_store.h"

#include "options/followed_set.h"
#include "options/option_sql.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

bool FollowedFundsStore::reconcile(const QVariant &user_id, const QList<Entry> &funds, QString *error)
{
    // NoDatabase and Failed both become false; a caller that must tell them apart uses store().
    return store(user_id, funds, error) == Outcome::Stored;
}

namespace {

using Entry = FollowedFundsStore::Entry;
using Outcome = FollowedFundsStore::Outcome;

// The reconciliation under the database's lock; `changed` counts the rows removed and inserted.
Outcome store_rows(const QVariant &user_id, const QList<Entry> &funds, QString *error, int &changed)
{
    // Lets each failure leave in one statement; the text is dropped when the caller passed no
    // `error`.
    auto fail = [error](const QString &text, Outcome outcome = Outcome::Failed) {
        if (error)
            *error = text;
        return outcome;
    };

    // Held until the function returns, so the read, the writes and the commit or rollback share
    // one hold of the lock.
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return fail(QStringLiteral("database not open"), Outcome::NoDatabase);
    // The start has shown why the database cannot be used; the same cause shows no second box.
    if (!OptionSql::usable())
        return fail(QStringLiteral("database not usable"), Outcome::NoDatabase);
    QSqlDatabase db = OptionSql::connection();
    if (!db.transaction())
        return fail(db.lastError().text());

    const QString user = OptionSql::to_text(user_id);
    // An empty `funds` leaves this set empty, and every stored row read for the user is then
    // deleted.
    QSet<QString> listed;
    for (const Entry &entry : funds)
        listed.insert(entry.first);

    QStringList stored;
    {
        // The inner scope ends the SELECT before the deletes change the table it reads.
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT fund_code FROM followed_fund WHERE user_id = ?"));
        query.addBindValue(user);
        if (!query.exec()) {
            const QString text = query.lastError().text();
            db.rollback();
            return fail(text);
        }
        while (query.next())
            stored.append(query.value(0).toString());
    }

    QSqlQuery remove(db);
    remove.prepare(QStringLiteral("DELETE FROM followed_fund WHERE user_id = ? AND fund_code = ?"));
    for (const QString &code : stored) {
        if (listed.contains(code))
            continue;
        // Values bind by position, so their order must follow the placeholders; each exec starts
        // the positions afresh for the next fund.
        remove.addBindValue(user);
        remove.addBindValue(code);
        if (!remove.exec()) {
            const QString text = remove.lastError().text();
            db.rollback();
            return fail(text);
        }
        // Qt gives -1 when the number of rows is unknown; the floor of 0 keeps that from lowering
        // the count.
        changed += std::max(remove.numRowsAffected(), 0);
    }

    QSqlQuery insert(db);
    // With A and B stored and B and C listed, A was deleted above, B is ignored as already stored
    // and C is inserted: `changed` ends at 2.
    insert.prepare(QStringLiteral(
        "INSERT OR IGNORE INTO followed_fund (user_id, fund_code, add_date) VALUES (?, ?, ?)"));
    int row = 0;
    for (const Entry &entry : funds) {
        ++row;
        insert.addBindValue(user);
        insert.addBindValue(entry.first);
        // A null QString would be bound as SQL NULL; a missing follow time is stored as empty text
        // instead.
        insert.addBindValue(entry.second.isNull() ? QString(QLatin1String("")) : entry.second);
        if (!insert.exec()) {
            const QString text = insert.lastError().text();
            OptionSql::write_failure_line(row, text);
            db.rollback();
            return fail(text);
        }
        changed += std::max(insert.numRowsAffected(), 0);
    }
    if (!db.commit()) {
        // Read before the rollback, which may replace the connection's last error.
        const QString text = db.lastError().text();
        db.rollback();
        return fail(text);
    }
    return Outcome::Stored;
}

} // namespace

FollowedFundsStore::Outcome FollowedFundsStore::store(const QVariant &user_id, const QList<Entry> &funds,
                                                      QString *error)
{
    // Counted as the statements run and not reset by a rollback, so it has meaning only with
    // Stored.
    int changed = 0;
    const Outcome outcome = store_rows(user_id, funds, error, changed);
    // Told once the lock is released: the pages that follow the list read it again.
    if (outcome == Outcome::Stored)
        FollowedSet::written(changed);
    return outcome;
}
