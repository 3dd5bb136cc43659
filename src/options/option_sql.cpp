/*
 * Runs the SQLite work of the options data and turns its failures into one record per thread. A
 * batch write takes the lock, clears that record, opens the thread's connection, begins a
 * transaction, converts and binds each value by its kind, then commits or rolls back. The
 * functions for single statements and selects neither lock nor open, so a caller holds lock() and
 * has had true from open() first. Replacing the file only raises a counter, and connection()
 * compares it with the count kept for its own connection to know when to close and reopen. SQLite
 * codes end in note_failure(), which passes damage on to the handler.
 */
#include "options/option_sql.h"

#include "common/json_text.h"
#include "common/utf8_check.h"
#include "options/row_check.h"

#include <QAtomicInteger>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Recursive because run_cell_batch() can call run_batch() while it holds the lock itself; a plain
// mutex would deadlock there.
QRecursiveMutex g_mutex;

// The thread whose connection is the default one.
std::atomic<QThread *> g_default_thread{nullptr};

// Separate from g_mutex, so the path can be read and set with or without the operation lock.
// register_default_connection() takes g_mutex first and this one second.
QMutex g_path_mutex;
QString g_database_path;

// Only ever rises, so a thread that releases its connection and makes another gets a new name:
// number 1 is followed by number 2, not by 1 again.
QAtomicInteger<quint64> g_connection_counter{0};

// open() does not look at this flag, so it can return true while usable() is false.
std::atomic<bool> g_usable{true};

// How many times the file has been replaced, and the count the default connection was opened at.
std::atomic<int> g_replacements{0};
std::atomic<int> g_default_replacements{0};

// Damage met since the start or the last replacement, and who is told of it.
std::atomic<bool> g_damage_found{false};
// Guards the handler object: assigning a std::function while another thread copies it would be a
// data race.
QMutex g_handler_mutex;
OptionSql::DamageHandler g_damage_handler;

// A thread's own connection; removed when the thread ends.
struct ThreadConnection
{
    // Empty while the thread has no connection of its own, both before the first use and after
    // release().
    QString name;
    int replacements = 0; // g_replacements when it was made or last closed for a new file

    ~ThreadConnection() { release(); }

    // Afterwards connection() makes a new connection under a new name. Query and database objects
    // on the old one must be gone by now, since Qt leaves those still alive unusable.
    void release()
    {
        if (name.isEmpty())
            return;
        const QString gone = name;
        name.clear();
        QSqlDatabase::removeDatabase(gone);
    }
};

// Kept per thread, so it needs no lock and a caller reads the outcome of its own batch even when
// another thread runs one right after.
thread_local ThreadConnection t_connection;
// The database's text of the calling thread's last failed batch write.
thread_local QString t_batch_failure;
thread_local int t_batch_failure_code = 0;

// The database's own words of `error` (SQLite's message), else its whole text.
QString database_text(const QSqlError &error)
{
    // Trimming first makes a text of blanks count as empty, so that the fallback is taken.
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

// Keeps `error` as the calling thread's last batch failure, and notes it.
void keep_batch_failure(const QSqlError &error)
{
    t_batch_failure = database_text(error);
    t_batch_failure_code = OptionSql::result_code(error);
    OptionSql::note_failure(error);
}

// SQLite's words for the last failure on `handle`.
QString native_text(sqlite3 *handle)
{
    // SQLite owns the message and may change it at the next call on the handle. It is copied here,
    // so this must run before anything else uses the handle.
    return QString::fromUtf8(sqlite3_errmsg(handle));
}

// Bool does not count as an integer. to_text() therefore handles it by itself, and to_earnings()
// refuses it, as no type test there lets it in.
bool is_integer_type(int type_id)
{
    switch (type_id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool is_float_type(int type_id)
{
    return type_id == QMetaType::Double || type_id == QMetaType::Float;
}

bool is_text_type(int type_id)
{
    return type_id == QMetaType::QString || type_id == QMetaType::QByteArray;
}

// A value that tests false: null, false, zero and the empty text.
bool is_falsy(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    const int type_id = value.typeId();
    if (type_id == QMetaType::Bool)
        return !value.toBool();
    if (is_integer_type(type_id))
        return type_id == QMetaType::ULongLong ? value.toULongLong() == 0 : value.toLongLong() == 0;
    // Negative zero is falsy too, while NaN is not, as it compares unequal to everything.
    if (is_float_type(type_id))
        return value.toDouble() == 0.0;
    // Only emptiness counts for a text, so "0" is not falsy: to_text() keeps it as "0", whereas
    // the integer 0 becomes the empty text.
    if (type_id == QMetaType::QString)
        return static_cast<const QString *>(value.constData())->isEmpty();
    if (type_id == QMetaType::QByteArray)
        return static_cast<const QByteArray *>(value.constData())->isEmpty();
    return false;
}

// Reads a number in the C locale whatever the system's settings: " 1.50 " gives 1.5, while "1,234"
// and the empty text give nothing.
std::optional<double> parse_decimal(const QString &text)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

// Words a value for a conversion error: the text 12a appears in quotes, a null as the bare word
// None, so a null and the text "None" stay apart.
QString describe(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("None");
    return QStringLiteral("\"%1\"").arg(value.toString());
}

// Keys are matched to columns by position, not by name: the key at index 0 takes the first
// selected column. The select must list its columns in the order of `keys`; of two equal keys the
// later column wins.
QVariantMap row_map(const QSqlQuery &q, const QStringList &keys)
{
    QVariantMap row;
    for (qsizetype i = 0; i < keys.size(); ++i)
        row.insert(keys.at(i), q.value(int(i)));
    return row;
}

// The batch statement, or null (with the failure line of the first row) when it does not prepare.
sqlite3_stmt *prepare_batch(sqlite3 *handle, const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    // The UTF-8 temporary lives until the call returns, which is long enough because
    // sqlite3_prepare_v2 keeps its own copy of the text.
    if (sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK)
        return statement;
    OptionSql::write_failure_line(1, native_text(handle), sqlite3_errcode(handle));
    // SQLite leaves the pointer null when preparing fails, and finalizing null does nothing.
    sqlite3_finalize(statement);
    return nullptr;
}

// Runs the bound row and readies the statement for the next; false (with the row's failure line)
// when SQLite refuses the row.
bool step_batch_row(sqlite3 *handle, sqlite3_stmt *statement, int row_number)
{
    const int result = sqlite3_step(statement);
    // A returned row is a success as well, as with a statement that has a RETURNING clause.
    if (result != SQLITE_DONE && result != SQLITE_ROW) {
        OptionSql::write_failure_line(row_number, native_text(handle), result);
        return false;
    }
    // SQLite refuses new values on a statement that was stepped and not reset. The reset leaves
    // the old values bound; the next row overwrites them column by column.
    sqlite3_reset(statement);
    return true;
}

} // namespace

std::unique_lock<QRecursiveMutex> OptionSql::lock()
{
    return std::unique_lock<QRecursiveMutex>(g_mutex);
}

void OptionSql::register_default_connection()
{
    const auto guard = lock();
    const QString name = QString::fromLatin1(QSqlDatabase::defaultConnection);
    // A repeated call drops the earlier default connection, so the one added below belongs to the
    // calling thread.
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    // From here on connection() gives the default connection to this thread and a named one to the
    // others, since Qt allows a connection only on the thread that made it.
    g_default_thread.store(QThread::currentThread());
    // Starts the new connection level with the counter; an older count would make connection()
    // treat it as opened on a replaced file.
    g_default_replacements.store(g_replacements.load());
    g_damage_found.store(false); // a new start looks at its own file
    // With an empty path open() returns false until set_database_path() has been called.
    set_database_path(QString());
    set_usable(true);
}

bool OptionSql::is_damage_code(int code)
{
    // The low byte of an extended code is the primary one: 267 is 256 + 11, so it gives 11,
    // SQLITE_CORRUPT, and counts as damage.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The native code arrives as text: "267" becomes 11. A missing or non-numeric code gives 0, which
// is_damage_code() does not take for damage.
int OptionSql::result_code(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // An extended code carries the primary one in its low byte.
    return ok ? code & 0xff : 0;
}

void OptionSql::note_failure(const QSqlError &error)
{
    // An error object without an error is ignored, so a caller may pass lastError() without
    // checking it, as select() does after its last row.
    if (error.isValid())
        note_failure(result_code(error), database_text(error));
}

void OptionSql::note_failure(int code, const QString &text)
{
    if (!is_damage_code(code))
        return;
    // The handler is copied under the mutex and called after it is released. Called inside, a
    // handler that uses set_damage_handler() would wait for itself, because this mutex is not
    // recursive.
    DamageHandler handler;
    {
        // The exchange returns the earlier value, so of two threads that meet damage at once only
        // one sees false and goes on to call the handler.
        const QMutexLocker guard(&g_handler_mutex);
        // Without a handler nobody can act on it: the next damage is looked at again.
        if (!g_damage_handler || g_damage_found.exchange(true))
            return;
        handler = g_damage_handler;
    }
    handler(code & 0xff, text);
}

// An empty function turns the reports off. A new handler is not told of damage that an earlier one
// has already received.
void OptionSql::set_damage_handler(DamageHandler handler)
{
    const QMutexLocker guard(&g_handler_mutex);
    g_damage_handler = std::move(handler);
}

// Damage met while no handler is set does not raise this flag.
bool OptionSql::damage_found()
{
    return g_damage_found.load();
}

void OptionSql::file_replaced()
{
    const auto guard = lock();
    // Nothing is closed here, because each connection may be touched only by its own thread. The
    // raised count is what makes connection() close it there.
    ++g_replacements;
    g_damage_found.store(false);
}

int OptionSql::replacements()
{
    return g_replacements.load();
}

void OptionSql::set_usable(bool usable)
{
    g_usable.store(usable);
}

bool OptionSql::usable()
{
    return g_usable.load();
}

void OptionSql::set_database_path(const QString &path)
{
    const QMutexLocker guard(&g_path_mutex);
    g_database_path = path;
}

QString OptionSql::database_path()
{
    const QMutexLocker guard(&g_path_mutex);
    return g_database_path;
}

// Gives the connection with the current path set, but possibly closed: a new one, or one just
// closed for a new path or file, stays closed until open() is called.
QSqlDatabase OptionSql::connection()
{
    QSqlDatabase db;
    // Read once, so that the count compared and the count stored are the same. A replacement that
    // comes in between is seen at the next call.
    const int replacements = g_replacements.load();
    bool replaced = false; // the file was replaced since this connection was opened
    if (QThread::currentThread() == g_default_thread.load()) {
        // The false keeps Qt from opening the connection here, before the path below has been set.
        db = QSqlDatabase::database(QString::fromLatin1(QSqlDatabase::defaultConnection), false);
        // Storing and comparing in one step reports a replacement once: with 0 stored and the
        // counter at 1 this is true and stores 1, and the next call finds them equal.
        replaced = g_default_replacements.exchange(replacements) != replacements;
    } else {
        if (t_connection.name.isEmpty()) {
            t_connection.name = QStringLiteral("option_config_thread_%1").arg(++g_connection_counter);
            // A connection made now has no old file to close, so it begins at the current count
            // and the comparison below gives false.
            t_connection.replacements = replacements;
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), t_connection.name);
        }
        replaced = std::exchange(t_connection.replacements, replacements) != replacements;
        db = QSqlDatabase::database(t_connection.name, false);
    }
    if (!db.isValid())
        return db;
    const QString path = database_path();
    // A replaced file may have the same path, so the name alone would not show it. A new
    // connection has an empty name and receives its path here.
    if (db.databaseName() != path || replaced) {
        // Still open on the file that was moved aside: it opens the new one at its next use.
        if (db.isOpen())
            db.close();
        db.setDatabaseName(path);
    }
    return db;
}

bool OptionSql::open()
{
    // Without a file name SQLite would open a private temporary database; that is not our database.
    if (database_path().isEmpty())
        return false;
    // connection() first applies a changed path or a replaced file, so isOpen() below cannot be
    // true for a connection still on the old one.
    QSqlDatabase db = connection();
    if (!db.isValid())
        return false;
    // SQLite reads the file only when it needs to, so true does not prove that it is a database;
    // SQLITE_NOTADB usually comes with the first statement.
    if (db.isOpen() || db.open())
        return true;
    note_failure(db.lastError());
    return false;
}

void OptionSql::release_thread_connection()
{
    const auto guard = lock();
    // Without a connection of its own the thread's name is empty and release() returns at once, so
    // repeated calls change nothing.
    t_connection.release();
}

bool OptionSql::exec_named(const QString &sql, const QList<NamedValue> &values)
{
    QSqlQuery query(connection());
    if (!query.prepare(sql)) {
        note_failure(query.lastError());
        return false;
    }
    // Names carry their leading colon, as named_values() builds them.
    for (const auto &[name, value] : values)
        query.bindValue(name, value);
    if (query.exec())
        return true;
    note_failure(query.lastError());
    return false;
}

bool OptionSql::exec_plain(const QString &sql)
{
    QSqlQuery query(connection());
    if (query.exec(sql))
        return true;
    note_failure(query.lastError());
    return false;
}

void OptionSql::select(const QString &sql, const QVariantList &values,
                       const std::function<void(const QSqlQuery &)> &on_row)
{
    QSqlQuery query(connection());
    // Tells the driver not to keep the rows already read, so a large result does not pile up in
    // memory; `on_row` must not move backwards in the query.
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        note_failure(query.lastError());
        return;
    }
    // Qt counts placeholders from 0, unlike the SQLite functions used in select_native(), which
    // count from 1.
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values.at(i));
    if (!query.exec()) {
        note_failure(query.lastError());
        return;
    }
    // The query object stands on the current row only during the call, so `on_row` has to take its
    // values out before it returns.
    while (query.next())
        on_row(query);
    // A damaged page further down the table ends the rows early.
    note_failure(query.lastError());
}

bool OptionSql::select_native(const QString &sql, const QVariantList &values, int column_count,
                              const std::function<void(const QVariant *cells)> &on_row)
{
    sqlite3 *handle = native_handle(connection());
    if (!handle)
        return false;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        note_failure(sqlite3_errcode(handle), native_text(handle));
        sqlite3_finalize(statement);
        // False would mean that there is no handle and send the caller to select(), which would
        // run the same failing statement again.
        return true;
    }
    // One buffer per value, because bind_native() lets SQLite read from them without a copy. They
    // must stay alive and unchanged until the statement is finalized.
    std::vector<QByteArray> texts(static_cast<size_t>(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        bind_native(statement, int(i) + 1, values.at(i), &texts[size_t(i)]);
    // The same cells serve each row, so `on_row` must copy what it wants to keep.
    std::vector<QVariant> cells(static_cast<size_t>(column_count));
    int result = SQLITE_DONE;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int c = 0; c < column_count; ++c) {
            QVariant &cell = cells[size_t(c)];
            // The type is asked before the value is read, because reading a column as text can
            // convert it and leave its type undefined.
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                cell = QVariant(qlonglong(sqlite3_column_int64(statement, c)));
                break;
            case SQLITE_FLOAT:
                cell = QVariant(sqlite3_column_double(statement, c));
                break;
            case SQLITE_BLOB:
                // SQLite's pointer is good only until the next step, hence the copy into the byte
                // array.
                cell = QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, c)),
                                           sqlite3_column_bytes(statement, c)));
                break;
            case SQLITE_NULL:
                // A null that still carries the text type: isNull() is true and toString() gives
                // an empty text.
                cell = QVariant(QMetaType::fromType<QString>());
                break;
            default:
                cell = QVariant(
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, c)),
                                      sqlite3_column_bytes(statement, c)));
                break;
            }
        }
        on_row(cells.data());
    }
    // Rows handed over before the error stay handed over, so `on_row` may have seen only part of
    // the result. The message is read before the statement is finalized.
    if (result != SQLITE_DONE)
        note_failure(result, native_text(handle));
    sqlite3_finalize(statement);
    return true;
}

QList<QVariantMap> OptionSql::select_maps(const QString &sql, const QVariantList &values,
                                          const QStringList &keys)
{
    QList<QVariantMap> result;
    select(sql, values, [&](const QSqlQuery &q) { result.append(row_map(q, keys)); });
    return result;
}

std::optional<QVariantMap> OptionSql::select_first_map(const QString &sql, const QVariantList &values,
                                                       const QStringList &keys)
{
    std::optional<QVariantMap> result;
    // select() cannot be stopped early: later rows are still read and then ignored, so a LIMIT 1
    // in the statement saves that work.
    select(sql, values, [&](const QSqlQuery &q) {
        if (!result)
            result = row_map(q, keys);
    });
    return result;
}

bool OptionSql::run_batch(const QString &sql, const QList<QVariantList> &rows, const QList<Kind> &kinds)
{
    const auto guard = lock();
    // Cleared before anything can fail, so that a success does not leave the reason of an earlier
    // batch behind.
    t_batch_failure.clear();
    t_batch_failure_code = 0;
    if (!open()) {
        // For an empty path open() returns before SQLite is asked, so there may be no text and no
        // code to keep.
        keep_batch_failure(connection().lastError());
        return false;
    }
    QSqlDatabase db = connection();
    if (!db.transaction()) {
        keep_batch_failure(db.lastError());
        return false;
    }

    // Binding through the driver's own SQLite handle spares the per-value overhead of QSqlQuery, which
    // dominates large batches; the statement, the values and the transaction are the same.
    sqlite3 *handle = native_handle(db);
    // Both ways record the failure of a row themselves and let go of their statement before they
    // return, so commit and rollback run with none left over.
    bool ok = handle ? run_native_batch(handle, sql, rows, kinds) : run_query_batch(db, sql, rows, kinds);
    if (ok && db.commit())
        return true;
    // Still true here means that the rows went in and the commit failed. Its error is read before
    // the rollback, which could replace it; a row's failure is already kept and must not be
    // overwritten.
    if (ok)
        keep_batch_failure(db.lastError());
    db.rollback();
    return false;
}

sqlite3 *OptionSql::native_handle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The variant is read as a pointer only when its type name fits, so another driver gives null.
    // The handle belongs to the driver and must not be closed or kept beyond the connection.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(handle.constData());
    return nullptr;
}

// Protects the later row.at() calls, which need a valid index. With 4 kinds a row of 3 values
// fails, while one of 5 passes and its last value is ignored.
bool OptionSql::check_row(int row_number, const QVariantList &row, qsizetype column_count)
{
    if (row.size() >= column_count)
        return true;
    write_failure_line(
        row_number, QStringLiteral("the row holds %1 values, %2 expected").arg(row.size()).arg(column_count));
    return false;
}

bool OptionSql::run_native_batch(sqlite3 *handle, const QString &sql, const QList<QVariantList> &rows,
                                 const QList<Kind> &kinds)
{
    // No rows count as success, and the statement is not even prepared, so an error in it does not
    // show.
    if (rows.isEmpty())
        return true;
    sqlite3_stmt *statement = prepare_batch(handle, sql);
    if (!statement)
        return false;
    const qsizetype column_count = kinds.size();
    // One buffer per column, because the texts of a row are bound together and must all last until
    // the step; a shared one would be overwritten by the next column.
    std::vector<QByteArray> texts(static_cast<size_t>(column_count));
    bool ok = true;
    int row_number = 0;
    for (const QVariantList &row : rows) {
        ++row_number;
        if (!check_row(row_number, row, column_count)) {
            ok = false;
            break;
        }
        for (qsizetype i = 0; i < column_count; ++i) {
            if (!bind_batch_value(statement, int(i) + 1, kinds.at(i), row.at(i), &texts[size_t(i)],
                                  row_number)) {
                ok = false;
                break;
            }
        }
        // The break above leaves only the loop over the columns; this one keeps a partly bound row
        // from being written.
        if (!ok)
            break;
        if (!step_batch_row(handle, statement, row_number)) {
            ok = false;
            break;
        }
    }
    // Reached on every way out of the loop, while the buffers that the statement points to still
    // exist.
    sqlite3_finalize(statement);
    return ok;
}

bool OptionSql::bind_batch_value(sqlite3_stmt *statement, int position, Kind kind, const QVariant &value,
                                 QByteArray *text, int row_number)
{
    // Values that need no conversion are bound as they are.
    if (kind == Kind::Raw || (kind == Kind::Text && value.typeId() == QMetaType::QString &&
                              !static_cast<const QString *>(value.constData())->isEmpty())) {
        // For a Text column to_text() would return the same text. A null or empty one takes the
        // conversion below instead, which makes it the empty text, where a null one bound directly
        // would be stored as NULL.
        bind_native(statement, position, value, text);
        return true;
    }
    QVariant bound;
    QString error;
    if (!convert(kind, value, &bound, &error)) {
        write_failure_line(row_number, error);
        return false;
    }
    // `bound` ends with this call, but the binding does not depend on it: numbers are passed by
    // value and text or bytes are kept in the caller's buffer.
    bind_native(statement, position, bound, text);
    return true;
}

bool OptionSql::run_cell_batch(const QString &sql, qsizetype row_count, const QList<Kind> &kinds,
                               const CellFill &fill)
{
    const auto guard = lock();
    t_batch_failure.clear();
    t_batch_failure_code = 0;
    if (!open()) {
        keep_batch_failure(connection().lastError());
        return false;
    }
    QSqlDatabase db = connection();
    sqlite3 *handle = native_handle(db);
    if (!handle) {
        // Without the driver's handle the rows go through the query batch as values.
        QList<QVariantList> rows;
        rows.reserve(row_count);
        std::vector<Cell> cells(static_cast<size_t>(kinds.size()));
        for (qsizetype r = 0; r < row_count; ++r) {
            // Without this a column that `fill` leaves out would repeat the value of the row
            // before.
            std::fill(cells.begin(), cells.end(), Cell());
            fill(r, cells.data());
            QVariantList row;
            row.reserve(kinds.size());
            // Text is copied into a value of its own here, because all rows are gathered before
            // the first is written and `fill` may reuse its memory for the next row.
            for (const Cell &cell : cells)
                row.append(cell.text.isEmpty() ? cell.value : QVariant(QString::fromUtf8(cell.text)));
            rows.append(std::move(row));
        }
        // Takes the lock a second time and begins the transaction itself; none has been started at
        // this point.
        return run_batch(sql, rows, kinds);
    }
    if (!db.transaction()) {
        keep_batch_failure(db.lastError());
        return false;
    }
    // `fill` runs inside the transaction and under the lock, so a slow one holds up the operations
    // of the other threads.
    const bool ok = run_native_cells(handle, sql, row_count, kinds, fill);
    if (ok && db.commit())
        return true;
    if (ok)
        keep_batch_failure(db.lastError());
    db.rollback();
    return false;
}

bool OptionSql::run_native_cells(sqlite3 *handle, const QString &sql, qsizetype row_count,
                                 const QList<Kind> &kinds, const CellFill &fill)
{
    if (row_count <= 0)
        return true;
    sqlite3_stmt *statement = prepare_batch(handle, sql);
    if (!statement)
        return false;
    const qsizetype column_count = kinds.size();
    std::vector<QByteArray> texts(static_cast<size_t>(column_count));
    std::vector<Cell> cells(static_cast<size_t>(column_count));
    bool ok = true;
    for (qsizetype r = 0; r < row_count && ok; ++r) {
        const int row_number = int(r) + 1;
        // The cells are reused, and an old text view could point to memory that the caller has
        // since released.
        for (Cell &cell : cells) {
            cell.value = QVariant();
            cell.text = QByteArrayView();
        }
        fill(r, cells.data());
        for (qsizetype i = 0; i < column_count; ++i) {
            const Cell &cell = cells[size_t(i)];
            const Kind kind = kinds.at(i);
            if (!cell.text.isEmpty()) {
                // Only text that needs neither conversion nor repair is bound directly; invalid
                // bytes go through QString::fromUtf8() below, which puts replacement characters in
                // their place.
                if ((kind == Kind::Raw || kind == Kind::Text) &&
                    net::is_utf8(cell.text.data(), cell.text.size())) {
                    // SQLite makes no copy, so the memory behind the view must stay unchanged
                    // until step_batch_row() has finished with this row.
                    sqlite3_bind_text(statement, int(i) + 1, cell.text.data(), int(cell.text.size()),
                                      SQLITE_STATIC);
                    continue;
                }
                if (!bind_batch_value(statement, int(i) + 1, kind, QVariant(QString::fromUtf8(cell.text)),
                                      &texts[size_t(i)], row_number)) {
                    ok = false;
                    break;
                }
                continue;
            }
            // An empty view counts as no text, so the value decides: left unset, it is stored as
            // the empty text in a Text column and as NULL in a Raw one.
            if (!bind_batch_value(statement, int(i) + 1, kind, cell.value, &texts[size_t(i)], row_number)) {
                ok = false;
                break;
            }
        }
        if (!ok)
            break;
        if (!step_batch_row(handle, statement, row_number)) {
            ok = false;
            break;
        }
    }
    sqlite3_finalize(statement);
    return ok;
}

void OptionSql::bind_native(sqlite3_stmt *statement, int position, const QVariant &value, QByteArray *text)
{
    // The same storage classes as the Qt driver gives: null, integer, real, text, blob.
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(statement, position);
        return;
    }
    const int type_id = value.typeId();
    if (type_id == QMetaType::QString) {
        const QString *string = static_cast<const QString *>(value.constData());
        // In Qt 6 a variant holding a null QString is not null itself, so the test above lets it
        // through and it has to be caught here.
        if (string->isNull()) {
            sqlite3_bind_null(statement, position);
            return;
        }
        // Encoded into a buffer that is reused from row to row.
        const qsizetype needed = string->size() * 3;
        // Three bytes per UTF-16 unit are enough: 第 is one unit and three bytes, a surrogate pair
        // two units and four bytes, so 10 units get 30 bytes. The buffer only grows, and remains
        // of a longer text may follow the new one; the bound length therefore comes from the
        // encoder's end pointer.
        if (text->size() < needed)
            text->resize(needed);
        QStringEncoder encoder(QStringEncoder::Utf8);
        char *end = encoder.appendToBuffer(text->data(), *string);
        sqlite3_bind_text(statement, position, text->constData(), int(end - text->constData()),
                          SQLITE_STATIC);
        return;
    }
    if (type_id == QMetaType::Bool) {
        sqlite3_bind_int(statement, position, value.toBool() ? 1 : 0);
        return;
    }
    // SQLite integers are signed 64-bit. 9223372036854775807 is still bound as an integer, and
    // 9223372036854775808 as its digits in text, where a cast would make it negative.
    if (type_id == QMetaType::ULongLong &&
        value.toULongLong() > quint64(std::numeric_limits<qint64>::max())) {
        *text = QByteArray::number(value.toULongLong());
        sqlite3_bind_text(statement, position, text->constData(), int(text->size()), SQLITE_STATIC);
        return;
    }
    if (is_integer_type(type_id)) {
        sqlite3_bind_int64(statement, position, value.toLongLong());
        return;
    }
    if (is_float_type(type_id)) {
        sqlite3_bind_double(statement, position, value.toDouble());
        return;
    }
    if (type_id == QMetaType::QByteArray) {
        *text = value.toByteArray();
        // Bytes bound unchanged are stored as a blob; in a Text column to_text() has already
        // turned them into a text.
        sqlite3_bind_blob(statement, position, text->constData(), int(text->size()), SQLITE_STATIC);
        return;
    }
    *text = value.toString().toUtf8();
    // Any remaining type is stored as the text that QVariant::toString() gives for it.
    sqlite3_bind_text(statement, position, text->constData(), int(text->size()), SQLITE_STATIC);
}

bool OptionSql::run_query_batch(QSqlDatabase &db, const QString &sql, const QList<QVariantList> &rows,
                                const QList<Kind> &kinds)
{
    bool ok = true;
    {
        // The inner block ends the query before the caller commits or rolls back.
        QSqlQuery query(db);
        query.prepare(sql); // a statement that does not prepare fails at its first run
        const qsizetype column_count = kinds.size();
        int row_number = 0;
        for (const QVariantList &row : rows) {
            ++row_number;
            if (!check_row(row_number, row, column_count)) {
                ok = false;
                break;
            }
            for (qsizetype i = 0; i < column_count && ok; ++i) {
                QVariant bound;
                QString error;
                if (!convert(kinds.at(i), row.at(i), &bound, &error)) {
                    write_failure_line(row_number, error);
                    ok = false;
                    break;
                }
                query.bindValue(int(i), bound);
            }
            if (!ok)
                break;
            if (!query.exec()) {
                write_failure_line(row_number, query.lastError().text(), result_code(query.lastError()));
                ok = false;
                break;
            }
        }
    }
    return ok;
}

// Raw and Text cannot fail. When a number conversion returns false, `error` holds the reason and
// `out` is left as it was.
bool OptionSql::convert(Kind kind, const QVariant &value, QVariant *out, QString *error)
{
    switch (kind) {
    case Kind::Raw:
        *out = value;
        return true;
    case Kind::Text:
        *out = to_text(value);
        return true;
    case Kind::Earnings:
        return to_earnings(value, out, error);
    case Kind::Float:
        return to_float(value, out, error);
    case Kind::OptionalFloat:
        return to_optional_float(value, out, error);
    }
    return false;
}

QString OptionSql::to_text(const QVariant &value)
{
    // An empty, not a null, text: a null text would be bound as NULL.
    if (is_falsy(value))
        return QStringLiteral("");
    const int type_id = value.typeId();
    // False has already left with the falsy values, so a Bool that gets here is true.
    if (type_id == QMetaType::Bool)
        return QStringLiteral("True");
    // Read as unsigned, because toLongLong() would turn 18446744073709551615 into -1.
    if (type_id == QMetaType::ULongLong)
        return QString::number(value.toULongLong());
    if (is_integer_type(type_id))
        return QString::number(value.toLongLong());
    if (is_float_type(type_id))
        return float_text(value.toDouble());
    if (type_id == QMetaType::QString)
        return *static_cast<const QString *>(value.constData());
    if (type_id == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

bool OptionSql::to_earnings(const QVariant &value, QVariant *out, QString *error)
{
    // A figure the row lacks stays NULL, never 0.
    if (!value.isValid() || value.isNull()) {
        *out = QVariant();
        return true;
    }
    const int type_id = value.typeId();
    if (is_text_type(type_id)) {
        // The service's no-value marks ("", "-", "--", "---") are no figure either: NULL, not 0.
        QString text = value.toString().trimmed();
        if (RowCheck::is_no_value_text(text)) {
            *out = QVariant();
            return true;
        }
        // RowCheck decides what counts as a number. A percent sign at the end is cut off without
        // dividing by 100, so an accepted "1.25%" becomes 1.25.
        if (RowCheck::is_numeric_text(text)) {
            if (text.endsWith(QLatin1Char('%')))
                text.chop(1);
            if (const auto number = parse_decimal(text)) {
                *out = *number;
                return true;
            }
        }
    } else if (is_integer_type(type_id) || is_float_type(type_id)) {
        const double number = value.toDouble();
        // Infinity and NaN end in the error below, whereas to_float() passes them on.
        if (std::isfinite(number)) {
            *out = number;
            return true;
        }
    }
    *error = QStringLiteral("cannot convert %1 to a number").arg(describe(value));
    return false;
}

bool OptionSql::to_float(const QVariant &value, QVariant *out, QString *error)
{
    if (is_falsy(value)) {
        *out = 0.0;
        return true;
    }
    const int type_id = value.typeId();
    if (is_text_type(type_id)) {
        // The empty text has already become 0.0, but a text of blanks is not empty and fails here;
        // " 3.5 " gives 3.5, and "1.2%" is refused.
        if (const auto number = parse_decimal(value.toString())) {
            *out = *number;
            return true;
        }
    } else if (is_integer_type(type_id) || is_float_type(type_id) || type_id == QMetaType::Bool) {
        *out = value.toDouble();
        return true;
    }
    *error = QStringLiteral("cannot convert %1 to a number").arg(describe(value));
    return false;
}

bool OptionSql::to_optional_float(const QVariant &value, QVariant *out, QString *error)
{
    // Only a missing value becomes NULL. A growth of 0 goes on to to_float() and is stored as 0.0;
    // a mark such as "--" is refused there, unlike in to_earnings().
    if (!value.isValid() || value.isNull() || (is_text_type(value.typeId()) && value.toString().isEmpty())) {
        *out = QVariant();
        return true;
    }
    return to_float(value, out, error);
}

QString OptionSql::insert_sql(const QString &verb, const QString &table, const QStringList &columns,
                              bool named)
{
    QStringList placeholders;
    placeholders.reserve(columns.size());
    for (const QString &column : columns)
        placeholders << (named ? QLatin1Char(':') + column : QStringLiteral("?"));
    // The columns a and b give "(a, b) VALUES (:a, :b)" when named and "(a, b) VALUES (?, ?)"
    // otherwise. The names enter the statement unquoted, so they must be valid SQL as they stand.
    return QStringLiteral("%1 %2 (%3) VALUES (%4)")
        .arg(verb, table, columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
}

QList<OptionSql::NamedValue> OptionSql::named_values(const QStringList &columns, const QVariantList &values)
{
    QList<NamedValue> result;
    result.reserve(columns.size());
    // Where `values` is shorter than `columns`, value() gives an invalid variant, which is bound
    // as NULL; surplus values are ignored.
    for (qsizetype i = 0; i < columns.size(); ++i)
        result.append({QLatin1Char(':') + columns.at(i), values.value(i)});
    return result;
}

QString OptionSql::rank_order(const QString &column)
{
    // The comparison gives 0 for a filled column and 1 for an empty one, so filled rows come
    // first. The cast orders by number: 10 stands before 9, which a text comparison would reverse.
    // SQLite does not round to the four decimals named in the type.
    return QStringLiteral("ORDER BY (%1 = '') ASC, CAST(%1 AS DECIMAL(10, 4)) DESC").arg(column);
}

QString OptionSql::last_batch_failure()
{
    return t_batch_failure;
}

int OptionSql::last_batch_failure_code()
{
    return t_batch_failure_code;
}

void OptionSql::write_failure_line(int row, const QString &error, int code)
{
    t_batch_failure = error;
    // Only the primary code is kept: 1555, a primary key conflict, is 6 * 256 + 19 and becomes 19,
    // SQLITE_CONSTRAINT.
    t_batch_failure_code = code & 0xff;
    note_failure(code, error);
    // The error is filled in last, so a percent mark inside it is not taken for a placeholder.
    const QByteArray line = QStringLiteral("第 %1 行插入失败: %2\n").arg(row).arg(error).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    // Flushed at once, since output to a pipe or file is otherwise held back in the buffer.
    std::fflush(stdout);
}
