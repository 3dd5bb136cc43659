#include "options/followed_set.h"

#include "common/pending_changes.h"
#include "common/token_manager.h"
#include "options/option_sql.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace {

using Entry = FollowedSet::Entry;
using Outcome = FollowedSet::Outcome;
using K = OptionSql::Kind;

// The reconciliation under the database's lock; `changed` counts the rows removed and inserted.
Outcome store_rows(const QVariant &user_id, const QList<Entry> &funds, QString *error, int &changed)
{
    auto fail = [error](const QString &text, Outcome outcome = Outcome::Failed) {
        if (error)
            *error = text;
        return outcome;
    };

    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return fail(QStringLiteral("database not open"), Outcome::NoDatabase);
    // The start has shown why the database cannot be used; the same cause shows no second box.
    if (!OptionSql::usable())
        return fail(QStringLiteral("database not usable"), Outcome::NoDatabase);
    QSqlDatabase db = OptionSql::connection();
    if (!db.transaction()) {
        OptionSql::note_failure(db.lastError());
        return fail(db.lastError().text());
    }

    const QString user = OptionSql::to_text(user_id);
    QSet<QString> listed;
    for (const Entry &entry : funds)
        listed.insert(entry.first);

    QStringList stored;
    {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT fund_code FROM followed_fund WHERE user_id = ?"));
        query.addBindValue(user);
        if (!query.exec()) {
            const QString text = query.lastError().text();
            OptionSql::note_failure(query.lastError());
            db.rollback();
            return fail(text);
        }
        while (query.next())
            stored.append(query.value(0).toString());
        if (query.lastError().isValid()) {
            const QString text = query.lastError().text();
            OptionSql::note_failure(query.lastError());
            db.rollback();
            return fail(text);
        }
    }

    QSqlQuery remove(db);
    remove.prepare(QStringLiteral("DELETE FROM followed_fund WHERE user_id = ? AND fund_code = ?"));
    for (const QString &code : stored) {
        if (listed.contains(code))
            continue;
        remove.addBindValue(user);
        remove.addBindValue(code);
        if (!remove.exec()) {
            const QString text = remove.lastError().text();
            OptionSql::note_failure(remove.lastError());
            db.rollback();
            return fail(text);
        }
        changed += std::max(remove.numRowsAffected(), 0);
    }

    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT OR IGNORE INTO followed_fund (user_id, fund_code, add_date) VALUES (?, ?, ?)"));
    int row = 0;
    for (const Entry &entry : funds) {
        ++row;
        insert.addBindValue(user);
        insert.addBindValue(entry.first);
        insert.addBindValue(entry.second.isNull() ? QString(QLatin1String("")) : entry.second);
        if (!insert.exec()) {
            const QString text = insert.lastError().text();
            OptionSql::write_failure_line(row, text, OptionSql::result_code(insert.lastError()));
            db.rollback();
            return fail(text);
        }
        changed += std::max(insert.numRowsAffected(), 0);
    }
    if (!db.commit()) {
        const QString text = db.lastError().text();
        OptionSql::note_failure(db.lastError());
        db.rollback();
        return fail(text);
    }
    return Outcome::Stored;
}

// Runs one write of the local list under the database's lock: the rows it changed, or -1 when the
// database cannot be opened or the statement fails.
int change_rows(const QString &sql, const QList<OptionSql::NamedValue> &values)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return -1;
    QSqlQuery query(OptionSql::connection());
    if (!query.prepare(sql)) {
        OptionSql::note_failure(query.lastError());
        return -1;
    }
    for (const auto &[name, value] : values)
        query.bindValue(name, value);
    if (!query.exec()) {
        OptionSql::note_failure(query.lastError());
        return -1;
    }
    return std::max(query.numRowsAffected(), 0);
}

// What a follow change is held with in the program's pending set: which way it goes.
constexpr int PENDING_FOLLOW = 1;
constexpr int PENDING_UNFOLLOW = 2;

const QString &follow_kind()
{
    static const QString kind = QStringLiteral("follow");
    return kind;
}

// The read that failed: the sign-in it belongs to (its token and user) and why. No token: none.
struct OutdatedMark
{
    QString token;
    QString user;
    QString reason;
};

OutdatedMark &outdated_mark()
{
    static OutdatedMark mark;
    return mark;
}

int g_stored_lists = 0;

} // namespace

FollowedSet &FollowedSet::instance()
{
    // Owned by the application, so it goes before the application does; a change that ends after
    // that (its handlers released late) finds a new one.
    static QPointer<FollowedSet> set;
    if (!set) {
        set = new FollowedSet();
        // A follow change begins or ends in the program's one pending set: told by its fund.
        connect(&PendingChanges::instance(), &PendingChanges::pending_changed, set.data(),
                [set = set.data()](const QString &key) {
                    const qsizetype kind = key.indexOf(QLatin1Char('/'));
                    if (kind < 0 || !QStringView(key).mid(kind + 1).startsWith(follow_kind()))
                        return;
                    const qsizetype code = kind + 1 + follow_kind().size();
                    if (code < key.size() && key.at(code) == QLatin1Char('/'))
                        emit set->pending_changed(key.mid(code + 1));
                });
        if (QCoreApplication *application = QCoreApplication::instance())
            set->setParent(application);
    }
    return *set;
}

QSet<QString> FollowedSet::codes(const QVariant &user_id)
{
    QSet<QString> codes;
    if (user_id.isNull() || !user_id.isValid())
        return codes;
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return codes;
    OptionSql::select(QStringLiteral("SELECT fund_code FROM followed_fund WHERE user_id = ?"),
                      {OptionSql::to_text(user_id)}, [&codes](const QSqlQuery &query) {
                          const QString code = query.value(0).toString();
                          if (!code.isEmpty())
                              codes.insert(code);
                      });
    return codes;
}

QSet<QString> FollowedSet::signed_in_codes()
{
    return codes(TokenManager::instance().user_id());
}

FollowedSet::Outcome FollowedSet::store(const QVariant &user_id, const QList<Entry> &funds, QString *error)
{
    int changed = 0;
    const Outcome outcome = store_rows(user_id, funds, error, changed);
    // Told once the lock is released: the pages that follow the list read it again.
    if (outcome != Outcome::Stored)
        return outcome;
    ++g_stored_lists;
    written(changed);
    // The service's whole list is the local one now: its stars are current again.
    OutdatedMark &mark = outdated_mark();
    if (!mark.token.isEmpty() && mark.user == OptionSql::to_text(user_id)) {
        mark = {};
        emit instance().outdated_changed();
    }
    return outcome;
}

bool FollowedSet::reconcile(const QVariant &user_id, const QList<Entry> &funds, QString *error)
{
    return store(user_id, funds, error) == Outcome::Stored;
}

bool FollowedSet::add(const QVariant &user_id, const QVariant &fund_code, const QVariant &add_date)
{
    const int changed =
        change_rows(QStringLiteral("INSERT OR IGNORE INTO followed_fund (user_id, fund_code, add_date) "
                                   "VALUES (:user_id, :fund_code, :add_date)"),
                    {{QStringLiteral(":user_id"), user_id},
                     {QStringLiteral(":fund_code"), fund_code},
                     {QStringLiteral(":add_date"), add_date}});
    written(changed);
    return changed >= 0;
}

bool FollowedSet::add_rows(const QList<QVariantList> &rows)
{
    const bool stored = OptionSql::run_batch(
        QStringLiteral("INSERT OR IGNORE INTO followed_fund (user_id, fund_code, add_date) "
                       "VALUES (?, ?, ?)"),
        rows, {K::Text, K::Text, K::Text});
    // The batch tells no count: any stored batch may have changed the list.
    written(stored && !rows.isEmpty() ? 1 : 0);
    return stored;
}

bool FollowedSet::remove(const QVariant &user_id, const QVariant &fund_code)
{
    const int changed = change_rows(
        QStringLiteral("DELETE FROM followed_fund WHERE user_id = :user_id AND fund_code = :fund_code"),
        {{QStringLiteral(":user_id"), user_id}, {QStringLiteral(":fund_code"), fund_code}});
    written(changed);
    return changed >= 0;
}

void FollowedSet::written(int rows)
{
    if (rows > 0)
        emit instance().changed();
}

void FollowedSet::mark_outdated(const QString &reason, int asked_at)
{
    const TokenManager &now = TokenManager::instance();
    // A list stored since the read was asked for is at least as new as the one that failed.
    if (now.token().isEmpty() || asked_at != g_stored_lists)
        return;
    OutdatedMark &mark = outdated_mark();
    const OutdatedMark marked{now.token(), OptionSql::to_text(now.user_id()), reason};
    if (mark.token == marked.token && mark.user == marked.user && mark.reason == marked.reason)
        return;
    mark = marked;
    emit instance().outdated_changed();
}

std::optional<QString> FollowedSet::outdated()
{
    const OutdatedMark &mark = outdated_mark();
    const TokenManager &now = TokenManager::instance();
    if (mark.token.isEmpty() || mark.token != now.token() || mark.user != OptionSql::to_text(now.user_id()))
        return std::nullopt;
    return mark.reason;
}

int FollowedSet::stored_lists()
{
    return g_stored_lists;
}

QString FollowedSet::pending_key(const QVariant &user_id, const QString &fund_code)
{
    return PendingChanges::pending_key(OptionSql::to_text(user_id), follow_kind(), fund_code);
}

bool FollowedSet::any_pending()
{
    return PendingChanges::any() && PendingChanges::any_of_kind(follow_kind());
}

std::optional<bool> FollowedSet::pending_change(const QString &fund_code)
{
    if (!PendingChanges::any())
        return std::nullopt;
    switch (PendingChanges::value(pending_key(TokenManager::instance().user_id(), fund_code))) {
    case PENDING_FOLLOW:
        return true;
    case PENDING_UNFOLLOW:
        return false;
    default:
        return std::nullopt;
    }
}

bool FollowedSet::begin_change(const QVariant &user_id, const QString &fund_code, bool follow)
{
    instance(); // so that its fund is told
    return PendingChanges::hold(pending_key(user_id, fund_code), follow ? PENDING_FOLLOW : PENDING_UNFOLLOW);
}

void FollowedSet::end_change(const QVariant &user_id, const QString &fund_code)
{
    PendingChanges::release(pending_key(user_id, fund_code));
}

void FollowedSet::end_changes(const QVariant &user_id)
{
    PendingChanges::release_all(pending_key(user_id, QString()) + QLatin1Char('/'));
}
