#include "database_template.h"

#include "database_repair.h"

#include "common/clock.h"
#include "common/utils.h"
#include "options/option_config.h"
#include "options/option_sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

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

// SQLite's primary result codes of a damaged file and of no database at all.
constexpr int CODE_CORRUPT = 11;
constexpr int CODE_NOTADB = 26;

// Damaged, or no database at all.
bool damage_code(int code)
{
    return code == CODE_CORRUPT || code == CODE_NOTADB;
}

// The database's own words ("unable to open database file"), without the driver's step: for the log.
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

} // namespace

DatabaseCheck complete_database(const QString &template_path)
{
    DatabaseCheck check;
    // A failure of the database: damaged or no database at all is a state of its own.
    const auto failed = [&check](DatabaseCheck::State state, const QSqlError &error,
                                 const QString &prefix = QString()) {
        check.code = sqlite_code(error);
        check.state = damage_code(check.code) ? DatabaseCheck::State::Damaged : state;
        check.error =
            prefix.isEmpty() ? error_text(error) : QStringLiteral("%1: %2").arg(prefix, error_text(error));
        return check;
    };
    const auto guard = OptionSql::lock();
    if (!OptionSql::open()) {
        check.state = DatabaseCheck::State::TablesMissing;
        check.error = QStringLiteral("database not open");
        return check;
    }
    QSqlDatabase db = OptionSql::connection();

    // A write that is rolled back: a read-only file or a folder that takes no journal refuses it.
    {
        if (!db.transaction())
            return failed(DatabaseCheck::State::ReadOnly, db.lastError());
        QSqlQuery probe(db);
        const bool written = probe.exec(QStringLiteral("CREATE TABLE main.write_probe (x)"));
        const QSqlError error = probe.lastError();
        probe.finish();
        db.rollback();
        if (!written)
            return failed(DatabaseCheck::State::ReadOnly, error);
    }

    QStringList existing;
    {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'index')")))
            return failed(DatabaseCheck::State::TablesMissing, query.lastError());
        while (query.next())
            existing.append(query.value(0).toString());
    }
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
        if (!existing.contains(entry.name)) {
            missing.append(entry);
            continue;
        }
        // The first row of each table, read from the table itself (not an index that covers it): a
        // damaged page at the top of a table shows here, a few pages each, not at the first search.
        // Nothing reads the whole file at start.
        if (entry.type == QLatin1String("table")) {
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("SELECT 1 FROM \"%1\" NOT INDEXED LIMIT 1").arg(entry.name)) &&
                damage_code(sqlite_code(query.lastError())))
                return failed(DatabaseCheck::State::Damaged, query.lastError(), entry.name);
        }
    }
    if (missing.isEmpty())
        return check;

    if (!db.transaction())
        return failed(DatabaseCheck::State::TablesMissing, db.lastError());
    for (const SchemaEntry &entry : missing) {
        QSqlQuery query(db);
        if (!query.exec(entry.sql)) {
            const QSqlError error = query.lastError();
            check.made.clear();
            query.finish();
            db.rollback();
            return failed(DatabaseCheck::State::TablesMissing, error, entry.name);
        }
        check.made.append(entry.name);
    }
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        check.made.clear();
        db.rollback();
        return failed(DatabaseCheck::State::TablesMissing, error);
    }
    check.state = DatabaseCheck::State::TablesMade;
    return check;
}

int sqlite_code(const QSqlError &error)
{
    return OptionSql::result_code(error);
}

namespace {

// The texts of the start's database boxes are the main window's.
class StartTexts
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
};

// Whether the calling user may make or change files in `path` (a folder) or change `path` (a file),
// as the system answers it: an immutable folder or a read-only file system refuses the superuser too.
bool writable(const QString &path)
{
#ifdef Q_OS_UNIX
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
#else
    return QFileInfo(path).isWritable();
#endif
}

QString template_cause(const QString &template_path)
{
    return StartTexts::tr("the program's database template %1 is missing or cannot be read")
        .arg(template_path);
}

// Why the template could not be copied into `folder`.
QString copy_cause(const QString &template_path, const QString &folder)
{
    if (!QFileInfo(template_path).isFile() || !QFileInfo(template_path).isReadable())
        return template_cause(template_path);
    if (!writable(folder))
        return StartTexts::tr("the folder cannot be written");
    return StartTexts::tr("writing the file failed; the disk may be full");
}

// Why the database file or its folder takes no write.
QString write_cause(const QString &database, const QString &folder, int code)
{
    if (!writable(folder))
        return StartTexts::tr("the folder cannot be written");
    if (QFileInfo::exists(database) && !writable(database))
        return StartTexts::tr("the file is read-only");
    return database_cause(code);
}

// Moves the damaged `database` to `kept`, the journal files that SQLite left beside it first: a
// rollback journal or write-ahead log beside the new file would be read as the new file's own. Each
// file is renamed, never copied, so each is whole under one of its names whenever the run stops.
// False when one of them could not be renamed.
bool move_aside(const QString &database, const QString &kept)
{
    QDir folder;
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const QString companion = database + QLatin1String(suffix);
        if (QFileInfo::exists(companion) && !folder.rename(companion, kept + QLatin1String(suffix)))
            return false;
    }
    if (!folder.rename(database, kept))
        return false;
    QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// Copies the template to `database`; the system's reason goes to the log.
bool copy_template_logged(const QString &template_path, const QString &database)
{
    QString error;
    if (copy_template_database(template_path, database, &error))
        return true;
    qWarning("copying the database template %s to %s failed: %s", qUtf8Printable(template_path),
             qUtf8Printable(database), qUtf8Printable(error));
    return false;
}

// The kept damaged databases beside `database` ("<name>.damaged-<stamp>[-n]"), newest first: by
// their stamp, then by the number a second one of the same second got.
QStringList kept_damaged_databases(const QString &database)
{
    const QFileInfo info(database);
    const QRegularExpression kept_name(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(info.fileName()) +
                                            QStringLiteral(R"(\.damaged-(\d{8}-\d{6})(?:-(\d+))?)")));
    struct Kept
    {
        QString name;
        QString stamp;
        int number;
    };
    QList<Kept> found;
    const QStringList names = info.dir().entryList({info.fileName() + QStringLiteral(".damaged-*")},
                                                   QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = kept_name.match(name);
        if (match.hasMatch())
            found.append(
                {name, match.captured(1), match.captured(2).isEmpty() ? 1 : match.captured(2).toInt()});
    }
    std::sort(found.begin(), found.end(), [](const Kept &a, const Kept &b) {
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.number > b.number;
    });
    QStringList newest_first;
    for (const Kept &kept : found)
        newest_first.append(info.dir().filePath(kept.name));
    return newest_first;
}

// What became of the older damaged databases when one more was moved aside: those deleted, and those
// that should have gone but could not be deleted (they stay).
struct OlderDamaged
{
    QStringList deleted;
    QStringList undeleted;
};

// Only the newest KEPT_DAMAGED_DATABASES damaged databases stay beside `database`, each with the
// journal files kept with it, `just_kept` (the one just moved aside) among them whatever the stamps of
// the others; a file that cannot be deleted stays, said in the log and in the result.
OlderDamaged delete_older_damaged_databases(const QString &database, const QString &just_kept)
{
    OlderDamaged older;
    QStringList kept = kept_damaged_databases(database);
    const QString just_kept_path = QFileInfo(just_kept).absoluteFilePath();
    kept.removeIf([&just_kept_path](const QString &path) {
        return QFileInfo(path).absoluteFilePath() == just_kept_path;
    });
    kept.prepend(just_kept);
    for (qsizetype i = KEPT_DAMAGED_DATABASES; i < kept.size(); ++i) {
        bool removed = true;
        for (const char *suffix : {"", "-journal", "-wal", "-shm"}) {
            const QString name = kept.at(i) + QLatin1String(suffix);
            if (QFileInfo::exists(name) && !QFile::remove(name)) {
                qWarning("an older damaged database %s could not be deleted", qUtf8Printable(name));
                removed = false;
            }
        }
        (removed ? older.deleted : older.undeleted).append(kept.at(i));
    }
    return older;
}

// Moves the damaged `database` aside under its dated name (into `kept`) and copies the template in its
// place. Called with the lock held; no connection holds the file afterwards, and every connection
// opens the new one at its next use. Empty when done, else the text of the box that says what failed.
QString set_aside(const QString &database, const QString &config_path, const QString &template_path,
                  QString *kept, OlderDamaged *older)
{
    OptionSql::connection().close();
    OptionSql::set_database_path(QString());
    const QString name = damaged_database_name(database, Clock::now());
    if (!move_aside(database, name))
        return StartTexts::tr("The local database could not be read as a database, and it could not "
                              "be moved aside to make a new one:%1 (%2)")
            .arg(database, writable(config_path) ? StartTexts::tr("renaming the file failed")
                                                 : StartTexts::tr("the folder cannot be written"));
    *kept = name;
    *older = delete_older_damaged_databases(database, name);
    OptionSql::file_replaced();
    if (!copy_template_logged(template_path, database))
        return StartTexts::tr("The local database could not be read as a database. It has been "
                              "kept as %1, but a new one could not be made from the template:%2 "
                              "(%3)")
            .arg(name, database, copy_cause(template_path, config_path));
    return QString();
}

// The box of a damaged database that has been moved aside and made again: where it is kept, that
// only the newest few are, and which older ones this repair deleted (or could not delete): only what
// was done, by name.
QString replaced_text(const QString &kept, const QString &database, const OlderDamaged &older)
{
    QString text = StartTexts::tr("The local database could not be read as a database. It has been kept "
                                  "as %1, and a new one has been made from the template:%2")
                       .arg(kept, database) +
                   QLatin1Char('\n') +
                   StartTexts::tr("The newest %1 damaged databases are kept in the folder %2.")
                       .arg(QString::number(KEPT_DAMAGED_DATABASES),
                            QDir::toNativeSeparators(QFileInfo(kept).absolutePath()));
    for (const QString &name : older.deleted)
        text +=
            QLatin1Char('\n') + StartTexts::tr("The older damaged database %1 has been deleted.").arg(name);
    for (const QString &name : older.undeleted)
        text += QLatin1Char('\n') +
                StartTexts::tr("The older damaged database %1 could not be deleted.").arg(name);
    return text;
}

} // namespace

QString damaged_database_name(const QString &path, const QDateTime &now)
{
    const QString base = path + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

PreparedDatabase prepare_local_database(const QString &config_path, const QString &template_path)
{
    // Until this start's database is in use, damage is the start's own to find.
    DatabaseRepair::instance().stop_watching();
    PreparedDatabase result;
    const auto box = [&result](const QString &text, const char *icon) {
        const bool warning = qstrcmp(icon, "warning") == 0;
        result.title = warning ? StartTexts::tr("Warning") : StartTexts::tr("Error");
        result.text = text;
        result.icon = QLatin1String(icon);
        return result;
    };
    const auto owner_only_folder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

    if (!QFileInfo(config_path).isDir()) {
        const QString data_folder = QFileInfo(QDir::cleanPath(config_path)).absolutePath();
        const bool data_folder_existed = QFileInfo(data_folder).isDir();
        if (!QDir().mkpath(config_path)) {
            // The one word of a run on a data folder that takes no write: the steps after this one
            // that need a folder there (the theme, the log) fail quietly.
            if (!Utils::first_folder_failure(config_path))
                return result;
            const QString in_the_way = Utils::blocking_file(config_path);
            if (!in_the_way.isEmpty())
                return box(
                    StartTexts::tr("A file stands where the local data folder should be, so the folder "
                                   "cannot be made. Please move or rename this file:%1")
                        .arg(in_the_way),
                    "critical");
            return box(StartTexts::tr("Failed to create the local directory. Please check if you have "
                                      "write permission for this directory:%1")
                           .arg(config_path),
                       "critical");
        }
        if (!data_folder_existed)
            QFile::setPermissions(data_folder, owner_only_folder);
    }
    // Owner only, also for a folder an earlier run or the user left otherwise: a folder of the user's
    // own that was made read-only takes writes again before the database is judged.
    QFile::setPermissions(config_path, owner_only_folder);

    const QString database = QDir(config_path).filePath(QStringLiteral("config.db"));
    if (!QFileInfo::exists(database) && !copy_template_logged(template_path, database))
        return box(StartTexts::tr("Failed to initialize the configuration data file. Please check if the "
                                  "directory has the necessary permissions:%1 (%2)")
                       .arg(database, copy_cause(template_path, config_path)),
                   "critical");

    OptionConfig option_config; // registers the process-wide connection
    QString kept;               // where a damaged database was moved
    OlderDamaged older;         // what became of the older ones
    for (;;) {
        const bool opened = OptionConfig::init_db(database);
        const QSqlError open_error = OptionConfig::init_db_error();
        const DatabaseCheck check = opened ? complete_database(template_path) : DatabaseCheck{};
        const bool damaged =
            opened ? check.state == DatabaseCheck::State::Damaged : damage_code(sqlite_code(open_error));
        if (damaged && kept.isEmpty() && QFileInfo(database).isFile()) {
            qWarning("the local database %s cannot be read as a database: %s", qUtf8Printable(database),
                     qUtf8Printable(opened ? check.error : error_text(open_error)));
            // Nothing may hold the file while it is moved and made again.
            const auto guard = OptionSql::lock();
            const QString failure = set_aside(database, config_path, template_path, &kept, &older);
            if (!failure.isEmpty()) {
                OptionSql::set_usable(false);
                return box(failure, "critical");
            }
            continue;
        }
        if (!opened) {
            qWarning("the local database %s cannot be opened: %s", qUtf8Printable(database),
                     qUtf8Printable(error_text(open_error)));
            const QString cause = QFileInfo(database).isDir()
                                      ? StartTexts::tr("a folder stands where the database file should be")
                                      : database_cause(sqlite_code(open_error));
            return box(StartTexts::tr("Failed to open configuration database:(%1) (%2)").arg(database, cause),
                       "critical");
        }
        switch (check.state) {
        case DatabaseCheck::State::Ready:
        case DatabaseCheck::State::TablesMade:
            result.usable = true;
            DatabaseRepair::instance().watch(config_path, template_path);
            if (!kept.isEmpty())
                box(replaced_text(kept, database, older), "warning");
            return result;
        case DatabaseCheck::State::ReadOnly:
            qWarning("the local database %s takes no write: %s", qUtf8Printable(database),
                     qUtf8Printable(check.error));
            box(StartTexts::tr("The local database cannot be written, so synchronized data and followed "
                               "funds cannot be kept. Please check that this directory can be "
                               "written:%1 (%2)")
                    .arg(config_path, write_cause(database, config_path, check.code)),
                "critical");
            break;
        case DatabaseCheck::State::TablesMissing:
        case DatabaseCheck::State::Damaged:
            qWarning("the local database %s lacks tables that cannot be made: %s", qUtf8Printable(database),
                     qUtf8Printable(check.error));
            box(StartTexts::tr("The local database lacks its tables and they could not be made from the "
                               "template:%1 (%2)")
                    .arg(database,
                         check.code == 0 ? template_cause(template_path) : database_cause(check.code)),
                "critical");
            break;
        }
        OptionSql::set_usable(false);
        return result;
    }
}

PreparedDatabase replace_damaged_database(const QString &config_path, const QString &template_path)
{
    PreparedDatabase result;
    result.title = StartTexts::tr("Error");
    result.icon = QStringLiteral("critical");
    const QString database = QDir(config_path).filePath(QStringLiteral("config.db"));
    // Holding the lock, no statement, batch or transaction of any thread is open while the file is
    // moved; a thread that waits for it goes on with the new file.
    const auto guard = OptionSql::lock();
    if (!QFileInfo(database).isFile()) {
        // Nothing to move aside (the file went meanwhile): the next use finds what is there.
        OptionSql::file_replaced();
        result.usable = OptionSql::open() && OptionSql::usable();
        return result;
    }
    QString kept;
    OlderDamaged older;
    const QString failure = set_aside(database, config_path, template_path, &kept, &older);
    if (!failure.isEmpty()) {
        // The file stays as it is (its undamaged parts still read); nothing more is stored in it.
        if (kept.isEmpty())
            OptionSql::set_database_path(database);
        OptionSql::set_usable(false);
        result.text = failure;
        return result;
    }
    const bool opened = OptionConfig::init_db(database);
    const DatabaseCheck check = opened ? complete_database(template_path) : DatabaseCheck{};
    if (!opened ||
        (check.state != DatabaseCheck::State::Ready && check.state != DatabaseCheck::State::TablesMade)) {
        const QString why = opened ? check.error : error_text(OptionConfig::init_db_error());
        qWarning("the new local database %s cannot be used: %s", qUtf8Printable(database),
                 qUtf8Printable(why));
        OptionSql::set_usable(false);
        result.text = StartTexts::tr("The local database could not be read as a database. It has been "
                                     "kept as %1, but a new one could not be made from the template:%2 "
                                     "(%3)")
                          .arg(kept, database,
                               opened ? database_cause(check.code)
                                      : database_cause(sqlite_code(OptionConfig::init_db_error())));
        return result;
    }
    OptionSql::set_usable(true);
    result.usable = true;
    result.title = StartTexts::tr("Warning");
    result.icon = QStringLiteral("warning");
    result.text = replaced_text(kept, database, older);
    return result;
}
