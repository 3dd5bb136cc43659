#include "database_template.h"

#include "options/option_sql.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

bool copy_template_database(const QString &source, const QString &target, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());

    // QSaveFile writes a temporary file beside the target and renames it on commit.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    out.setDirectWriteFallback(false);
    char buffer[64 * 1024];
    while (!in.atEnd()) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            out.cancelWriting();
            return fail(in.errorString());
        }
        if (out.write(buffer, n) != n) {
            const QString text = out.errorString();
            out.cancelWriting();
            return fail(text);
        }
    }
    if (!out.commit())
        return fail(out.errorString());
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

namespace {

// The database's own words ("unable to open database file"), without the driver's step.
QString error_text(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

struct SchemaEntry
{
    QString type;
    QString name;
    QString sql;
};

// The template's tables, then its indexes, in the order the template made them; false with the
// reason when the template cannot be read.
bool read_template(const QString &template_path, QList<SchemaEntry> *entries, QString *error)
{
    if (!QFileInfo(template_path).isFile()) {
        *error = QStringLiteral("%1: %2").arg(template_path, QStringLiteral("No such file or directory"));
        return false;
    }
    const QString name = QStringLiteral("database_template_read");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(template_path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            ok = query.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                                           "AND name NOT LIKE 'sqlite_%' "
                                           "AND type IN ('table', 'index') ORDER BY type = 'index', rowid"));
            while (ok && query.next())
                entries->append(
                    {query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
            if (!ok)
                *error = error_text(query.lastError());
        } else {
            *error = error_text(db.lastError());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (ok && entries->isEmpty()) {
        *error = QStringLiteral("%1: %2").arg(template_path, QStringLiteral("the template holds no table"));
        ok = false;
    }
    return ok;
}

QStringList existing_names(QSqlDatabase &db)
{
    QStringList names;
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'index')"))) {
        while (query.next())
            names.append(query.value(0).toString());
    }
    return names;
}

} // namespace

DatabaseCheck complete_database(const QString &template_path)
{
    DatabaseCheck check;
    const auto guard = OptionSql::lock();
    if (!OptionSql::open()) {
        check.state = DatabaseCheck::State::TablesMissing;
        check.error = QStringLiteral("database not open");
        return check;
    }
    QSqlDatabase db = OptionSql::connection();

    // A write that is rolled back: a read-only file or a folder that takes no journal refuses it.
    {
        if (!db.transaction()) {
            check.state = DatabaseCheck::State::ReadOnly;
            check.error = error_text(db.lastError());
            return check;
        }
        QSqlQuery probe(db);
        const bool written = probe.exec(QStringLiteral("CREATE TABLE main.write_probe (x)"));
        const QString error = error_text(probe.lastError());
        probe.finish();
        db.rollback();
        if (!written) {
            check.state = DatabaseCheck::State::ReadOnly;
            check.error = error;
            return check;
        }
    }

    const QStringList existing = existing_names(db);
    QList<SchemaEntry> entries;
    QString error;
    if (!read_template(template_path, &entries, &error)) {
        // Without the template nothing can be compared; a database that holds the tables the program
        // reads at once is taken as it is.
        if (existing.contains(QStringLiteral("fund_archive")))
            return check;
        check.state = DatabaseCheck::State::TablesMissing;
        check.error = error;
        return check;
    }
    QList<SchemaEntry> missing;
    for (const SchemaEntry &entry : entries) {
        if (!existing.contains(entry.name))
            missing.append(entry);
    }
    if (missing.isEmpty())
        return check;

    if (!db.transaction()) {
        check.state = DatabaseCheck::State::TablesMissing;
        check.error = error_text(db.lastError());
        return check;
    }
    for (const SchemaEntry &entry : missing) {
        QSqlQuery query(db);
        if (!query.exec(entry.sql)) {
            check.state = DatabaseCheck::State::TablesMissing;
            check.error = QStringLiteral("%1: %2").arg(entry.name, error_text(query.lastError()));
            check.made.clear();
            query.finish();
            db.rollback();
            return check;
        }
        check.made.append(entry.name);
    }
    if (!db.commit()) {
        check.state = DatabaseCheck::State::TablesMissing;
        check.error = error_text(db.lastError());
        check.made.clear();
        db.rollback();
        return check;
    }
    check.state = DatabaseCheck::State::TablesMade;
    return check;
}
