#pragma once

#include "options/database_cause.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class QSqlError;

// Copies the template database `source` to `target` through a temporary file in the target's
// folder that is renamed into place, so a failed copy never leaves a half-written `target`.
// The copy is readable by its owner only. Returns false with the system's error text in `error`.
bool copy_template_database(const QString &source, const QString &target, QString *error = nullptr);

// What the start found when it checked the opened local database against the template.
struct DatabaseCheck
{
    enum class State {
        Ready,         // it takes writes and holds every table of the template
        TablesMade,    // it takes writes; the tables (and indexes) it lacked were made from the template
        ReadOnly,      // it takes no write (a read-only file or folder): nothing can be stored
        TablesMissing, // it lacks tables of the template and they could not be made
        Damaged,       // reading or writing it found it damaged or not a database (code 11 or 26)
    };
    State state = State::Ready;
    QStringList made; // the tables and indexes made, in the order they were made
    QString error;    // the database's (or the template's) text when the state is not Ready/TablesMade
    int code = 0;     // SQLite's primary result code of that failure; 0 when the database gave none
};

// Checks the opened local database (the default connection of OptionSql): first that it takes a write
// (a table made and rolled back), then that it holds every table and index of the template database
// `template_path`; those it lacks (a file of 0 bytes lacks all) are made from the template's own
// statements in one transaction, as a first start would have copied them. Rows are never touched.
// The first row of each table of the template that it holds is read, so a damaged page at the top of
// a table is found here (Damaged) rather than by the first search.
DatabaseCheck complete_database(const QString &template_path);

// What the start's preparation of the local database came to: whether the program can use the
// database, and the one box that tells the user what they must know (none when `text` is empty).
struct PreparedDatabase
{
    bool usable = false;
    QString title;
    QString text;
    QString icon; // a MsgBox kind: "critical", "warning"
};

// The main window's preparation of the local database at start, before anything else touches it:
// makes the folder `config_path` (owner only) when it is missing, copies the template `template_path`
// to "config.db" in it when that file is missing, registers the default connection, opens the file
// and completes its tables (complete_database). A file that cannot be read as a database (damaged,
// truncated, not a database at all) is moved aside in the same folder under the name
// "config.db.damaged-<yyyyMMdd-HHmmss>" of the clock's now (with its journal files beside it, each
// renamed, never copied) and the template copied in its place, so a kill at any point leaves every file
// whole; only the newest KEPT_DAMAGED_DATABASES damaged files stay. The box names both paths, the
// folder where the damaged files are kept and each older one it deleted. A file that only cannot be
// opened (a folder in its place, no permission, held by another program) is never moved. Every box names the
// path and says the cause in the program's own (translated) words, never the system's. A folder that cannot
// be made is told only once a run (Utils::first_folder_failure). When the database is not usable the default
// connection is marked so (OptionSql::set_usable) or left without a file; when it is, damage met in it
// later is repaired the same way (DatabaseRepair).
PreparedDatabase prepare_local_database(const QString &config_path, const QString &template_path);

// The local database found damaged while the program runs (a read or a write of any thread met
// SQLITE_CORRUPT or SQLITE_NOTADB, OptionSql's damage handler): the same as at start, at once. Holding
// the lock of every database operation (so no statement, batch or transaction of any thread is open),
// the file "config.db" of `config_path` is moved aside as "config.db.damaged-<yyyyMMdd-HHmmss>" with
// its journal files, the template copied in its place and opened and checked (complete_database);
// every thread's connection opens the new file at its next use. The box names both files, or says
// what failed; a database that could not be made again is marked unusable (OptionSql::set_usable).
PreparedDatabase replace_damaged_database(const QString &config_path, const QString &template_path);

// How many damaged databases are kept beside the database: the newest; moving one aside deletes
// the older ones (with their journal files), and its box names each one deleted.
constexpr int KEPT_DAMAGED_DATABASES = 3;

// The name a damaged database file `path` is kept under when moved aside at `now`:
// "<path>.damaged-yyyyMMdd-HHmmss", with "-2", "-3", ... added while that name is taken.
QString damaged_database_name(const QString &path, const QDateTime &now);

// SQLite's primary result code of `error` (its native code), 0 when it has none.
int sqlite_code(const QSqlError &error);
