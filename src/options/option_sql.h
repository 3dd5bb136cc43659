#pragma once

#include <QByteArrayView>
#include <QList>
#include <QRecursiveMutex>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <mutex>
#include <optional>
#include <utility>

class QSqlError;
class QSqlQuery;
class QThread;
struct sqlite3;
struct sqlite3_stmt;

// The plumbing under OptionConfig: the connection of the calling thread, the one lock that serialises
// every database operation, statements with bound values, the batch write in one transaction and the
// value conversions of the batch writes.
//
// Threads: the thread that registered the default connection (the user-interface thread) uses it; any
// other thread gets a connection of its own to the same file, made on first use and removed when the
// thread ends (or by release_thread_connection()).
//
// A damaged file: every failure of a statement, a batch or a connection is noted (note_failure); one
// whose SQLite code says that the file is damaged or is no database (SQLITE_CORRUPT, SQLITE_NOTADB),
// on whichever thread and in whichever read or write it was met, goes to the damage handler, once
// until the file has been replaced (file_replaced()). Whoever replaces the file does so holding the
// lock, so no statement and no transaction of any thread is open meanwhile; each thread's connection
// then opens the new file at its next use.
class OptionSql
{
public:
    OptionSql() = delete;

    // How a batch binds one value.
    enum class Kind {
        Raw,           // unchanged
        Text,          // to_text()
        Earnings,      // to_earnings()
        Float,         // to_float()
        OptionalFloat, // to_optional_float()
    };

    // A value bound by placeholder name (":fund_code").
    using NamedValue = std::pair<QString, QVariant>;

    // One value of a row handed to run_cell_batch(): UTF-8 text that the caller keeps alive until
    // the row is written (used when not empty), else `value`. A Raw or Text column binds valid
    // UTF-8 text as it is, with no text object in between; any other kind, and text that is not
    // valid UTF-8, goes through `value` as a text, as run_batch() would take it.
    struct Cell
    {
        QVariant value;
        QByteArrayView text;
    };
    // Fills the cells of the row at `index` (one per column), as the batch reaches it.
    using CellFill = std::function<void(qsizetype index, Cell *cells)>;

    // The lock every operation holds from its open check to its return; re-entrant.
    [[nodiscard]] static std::unique_lock<QRecursiveMutex> lock();

    // Registers a new default connection owned by the calling thread; forgets the database path and
    // the damage met so far.
    static void register_default_connection();
    // Sets the database file for every connection (takes effect at each connection's next use).
    static void set_database_path(const QString &path);
    static QString database_path();

    // Whether the database opened at start can be used: false once the start has found (and reported)
    // that it takes no writes or lacks its tables, so that later failures of the same cause show no
    // box of their own. A new default connection makes it usable again.
    static void set_usable(bool usable);
    static bool usable();

    // ---- A damaged file ----

    // Whether SQLite's result code (primary or extended) says that the file is damaged (11) or is
    // not a database (26).
    static bool is_damage_code(int code);
    // SQLite's primary result code of `error` (its native code), 0 when it has none.
    static int result_code(const QSqlError &error);
    // Notes a failure met on the calling thread's connection; a damage code goes to the damage
    // handler. Code that runs statements of its own on connection() calls it on each failure.
    static void note_failure(const QSqlError &error);
    static void note_failure(int code, const QString &text);
    // Receives the first damage met after the start or after the last file_replaced(): SQLite's code
    // and its text. Called on the thread that met it, with the lock held: it hands the work on (to the
    // user-interface thread) and never touches the database itself. None by default.
    using DamageHandler = std::function<void(int code, const QString &text)>;
    static void set_damage_handler(DamageHandler handler);
    // Whether damage has been met since the start or the last file_replaced().
    static bool damage_found();
    // Called with the lock held once the database file has been moved aside (and made again): every
    // thread's connection closes and opens the file anew at its next use, and damage met from now on
    // is reported again.
    static void file_replaced();
    // How many times the file has been replaced in this process: a batch of work that spans a
    // replacement knows that what it wrote before went with the old file.
    static int replacements();

    // The calling thread's connection (possibly invalid before register_default_connection()).
    static QSqlDatabase connection();
    // The open check: true when the calling thread's connection is open or could be opened now.
    static bool open();
    // Removes the calling thread's own connection, if it has one (never the default connection).
    static void release_thread_connection();

    // Runs one statement with named placeholders; true when it executed without error.
    static bool exec_named(const QString &sql, const QList<NamedValue> &values);
    // Runs one statement without values; true when it executed without error.
    static bool exec_plain(const QString &sql);
    // Runs one select with positional values and hands every delivered row, in order, to `on_row`.
    // A failing statement delivers no rows.
    static void select(const QString &sql, const QVariantList &values,
                       const std::function<void(const QSqlQuery &)> &on_row);
    // The same select read through the driver's own SQLite handle, for selects of many rows: `on_row`
    // gets the row's `column_count` cells as QSqlQuery would give them (integer, floating value, text,
    // bytes; SQL NULL as a null text). False, with no row delivered, when there is no such handle, so
    // the caller can use select() instead; true otherwise, also for a failing statement.
    static bool select_native(const QString &sql, const QVariantList &values, int column_count,
                              const std::function<void(const QVariant *cells)> &on_row);
    // Every delivered row as a map of `keys` to the selected columns, in column order.
    static QList<QVariantMap> select_maps(const QString &sql, const QVariantList &values,
                                          const QStringList &keys);
    // The first delivered row as such a map; null when there is none.
    static std::optional<QVariantMap> select_first_map(const QString &sql, const QVariantList &values,
                                                       const QStringList &keys);

    // The batch write: one transaction, one prepared statement with one positional placeholder per
    // entry of `kinds`, each row's values converted by kind. The first row that cannot be converted or
    // written writes the failure line, later rows are not tried, everything is rolled back and the
    // result is false. False, with nothing written, when the database cannot be opened.
    static bool run_batch(const QString &sql, const QList<QVariantList> &rows, const QList<Kind> &kinds);
    // The same batch write, with `row_count` rows read one at a time through `fill`: what is stored
    // is what run_batch() stores for the rows of the same values.
    static bool run_cell_batch(const QString &sql, qsizetype row_count, const QList<Kind> &kinds,
                               const CellFill &fill);

    // Text form of a batch value: null, false, zero and the empty text give the empty text; a text
    // stays as it is; an integer gives its digits; a floating value its shortest round-trip form
    // ("2.0", "1e-05", "1e+16"); true gives "True".
    static QString to_text(const QVariant &value);
    // Earnings per 10,000 units: null (a figure the row lacks) and the no-value texts ("", "-", "--",
    // "---") stay NULL; a finite number or a numeric text (RowCheck::is_numeric_text) becomes a
    // floating value; anything else (other text, a flag) cannot be converted.
    static bool to_earnings(const QVariant &value, QVariant *out, QString *error);
    // Floating column of a history: null, false, zero and the empty text become 0.0; a text holding a
    // number and any other number become that number; other text cannot be converted.
    static bool to_float(const QVariant &value, QVariant *out, QString *error);
    // Optional floating column of a history (a daily growth): null and the empty text stay NULL;
    // anything else as to_float().
    static bool to_optional_float(const QVariant &value, QVariant *out, QString *error);

    // "<verb> <table> (<columns>) VALUES (<placeholders>)" with ":column" placeholders when `named`,
    // "?" otherwise. Table and column names come from the code, never from callers.
    static QString insert_sql(const QString &verb, const QString &table, const QStringList &columns,
                              bool named);
    // The column values of `values` bound by name, in column order.
    static QList<NamedValue> named_values(const QStringList &columns, const QVariantList &values);
    // Rows with a value before rows whose `column` is the empty text, then by the column read as a
    // number, largest first.
    static QString rank_order(const QString &column);

    // "第 <row> 行插入失败: <error>" on the standard output; `error` is also kept as the thread's
    // last batch failure.
    static void write_failure_line(int row, const QString &error, int code = 0);
    // Why the calling thread's last batch write (run_batch, run_cell_batch) failed, in the database's
    // own words where it gave some ("database or disk is full", a trigger's message), or the reason a
    // value could not be converted; empty when that batch succeeded or no reason is known.
    static QString last_batch_failure();
    // SQLite's primary result code of that failure; 0 when SQLite gave none (a value that could not
    // be converted) or the batch succeeded.
    static int last_batch_failure_code();

private:
    static bool convert(Kind kind, const QVariant &value, QVariant *out, QString *error);
    static bool check_row(int row_number, const QVariantList &row, qsizetype column_count);
    static sqlite3 *native_handle(const QSqlDatabase &db);
    static bool run_native_batch(sqlite3 *handle, const QString &sql, const QList<QVariantList> &rows,
                                 const QList<Kind> &kinds);
    static bool run_native_cells(sqlite3 *handle, const QString &sql, qsizetype row_count,
                                 const QList<Kind> &kinds, const CellFill &fill);
    // Binds one value as the batch does: converted by `kind` unless it needs no conversion. False
    // (with the failure line) when it cannot be converted.
    static bool bind_batch_value(sqlite3_stmt *statement, int position, Kind kind, const QVariant &value,
                                 QByteArray *text, int row_number);
    static void bind_native(sqlite3_stmt *statement, int position, const QVariant &value, QByteArray *text);
    static bool run_query_batch(QSqlDatabase &db, const QString &sql, const QList<QVariantList> &rows,
                                const QList<Kind> &kinds);
};
