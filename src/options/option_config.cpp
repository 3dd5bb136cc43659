/*
 * Opens the local SQLite file and reads and writes its options, user_password and fund_archive
 * tables. The constructor registers the default connection, then init_db() sets the path, opens
 * the file and tests that it is a database. After that a table operation takes the lock, makes
 * sure its connection is open and hands SQL with bound values to OptionSql; the archive batches go
 * straight to OptionSql's batch runners. The error of the last init_db() is the one piece of
 * changing state kept here, under the same lock.
 */
#include "options/option_config.h"

#include "options/fund_search_rows.h"

#include "options/option_sql.h"
#include "options/sync_batch_writes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The writable columns, in the order in which values and batch rows must arrive. The id is absent
// because SQLite assigns it.
const QStringList ARCHIVE_COLUMNS = {
    QStringLiteral("fund_code"), QStringLiteral("fund_pinyin"),           QStringLiteral("fund_abbr"),
    QStringLiteral("fund_type"), QStringLiteral("fund_pinyin_full_name"),
};

// The id comes first, so the columns of ARCHIVE_COLUMNS follow at indexes 1 to 5.
// archive_from_row() and query_fund_archive_list() read by these positions; a change here must be
// made there too.
const QString ARCHIVE_SELECT = QStringLiteral(
    "SELECT id, fund_code, fund_pinyin, fund_abbr, fund_type, fund_pinyin_full_name FROM fund_archive");

OpenFundArchive archive_from_row(const QSqlQuery &q)
{
    return OpenFundArchive(q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5));
}

// The database file holds the user's cached data and remembered login: owner only.
void restrict_to_owner(const QString &path)
{
    if (path.isEmpty())
        return;
    // No group or other bits, so on Unix this is mode 0600.
    const auto owner_only = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileInfo info(path);
    if (info.exists()) {
        // Only a file: a folder given by mistake must keep its permissions.
        if (info.isFile())
            QFile::setPermissions(path, owner_only);
        return;
    }
    // The file is missing. NewOnly makes the open fail if another process creates it in the
    // meantime, so its contents are never truncated. In a missing folder nothing is created, and
    // the open in init_db() reports the error.
    QFile file(path);
    if (!QFileInfo(path).absoluteDir().exists())
        return;
    // An empty file is an empty database; making it here gives it the right permissions from the start.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, owner_only))
        file.close();
}

} // namespace

// The object holds no data; constructing it matters only for this registration, which has to come
// before init_db() so that there is a connection to open.
OptionConfig::OptionConfig()
{
    OptionSql::register_default_connection();
}

namespace {

// Guarded by OptionSql::lock().
QSqlError &last_init_error()
{
    // A function-local static is built on first use. It is handed out by reference, so a caller
    // must hold the lock for as long as it uses the reference.
    static QSqlError error;
    return error;
}

} // namespace

bool OptionConfig::init_db(const QString &local_db_path)
{
    const auto guard = OptionSql::lock();
    // Cleared before any early return, so an empty path or a success does not show the error of an
    // earlier call.
    last_init_error() = QSqlError();
    // Set even when the path is empty, so a failed call does not leave the previous file in use.
    OptionSql::set_database_path(local_db_path);
    if (local_db_path.isEmpty())
        return false;
    QSqlDatabase db = OptionSql::connection();
    if (!db.isValid())
        return false;
    // An earlier init_db() may have left this connection open; it is closed before the file is
    // prepared and opened afresh.
    if (db.isOpen())
        db.close();
    // Must come before open(): SQLite would otherwise create a missing file itself, with default
    // permissions.
    restrict_to_owner(local_db_path);
    if (!db.open()) {
        // The path stays set after this failure, unlike after the failed read below.
        last_init_error() = db.lastError();
        return false;
    }
    // SQLite opens any file lazily; reading the catalogue tells a database from a broken or foreign file.
    bool readable = false;
    {
        // The query has its own block so that its statement is gone before db.close() runs; its
        // error has to be copied out before that too.
        QSqlQuery query(db);
        // COUNT(*) gives one row even for an empty database, so a newly made file yields 0 and
        // passes, while a file that is not SQLite fails in exec() or next().
        readable = query.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) && query.next();
        if (!readable)
            last_init_error() = query.lastError();
    }
    if (readable)
        return true;
    // Treated as a file that cannot be opened: every operation returns its failure result and the file
    // is left as it is.
    db.close();
    OptionSql::set_database_path(QString());
    return false;
}

QSqlError OptionConfig::init_db_error()
{
    const auto guard = OptionSql::lock();
    // The copy is made while the guard is still held, so a concurrent init_db() cannot change the
    // error halfway through.
    return last_init_error();
}

// The lock covers only fetching the handle, not its later use. Qt ties a connection to its thread,
// so the handle must not be passed to another one.
QSqlDatabase OptionConfig::get_db()
{
    const auto guard = OptionSql::lock();
    return OptionSql::connection();
}

void OptionConfig::release_thread_connection()
{
    OptionSql::release_thread_connection();
}

// ---- options ----

bool OptionConfig::create_table_options()
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return false;
    // There is no IF NOT EXISTS, so the statement fails when the table is already there;
    // check_table_exists() tells beforehand.
    return OptionSql::exec_plain(QStringLiteral("CREATE TABLE options ("
                                                "id INTEGER PRIMARY KEY UNIQUE NOT NULL, "
                                                "username TEXT NOT NULL, "
                                                "category TEXT NOT NULL, "
                                                "opt_name TEXT, "
                                                "opt_value TEXT)"));
}

// Adds a new row on every call, since the table has no unique key besides the id. To change a
// stored option, take its id from query_option() and call update_option_value().
bool OptionConfig::add_option(const QVariant &username, const QVariant &option_cate,
                              const QVariant &option_name, const QVariant &option_value)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return false;
    return OptionSql::exec_named(
        QStringLiteral("INSERT INTO options (username, category, opt_name, opt_value) "
                       "VALUES (:username, :category, :opt_name, :opt_value)"),
        {{QStringLiteral(":username"), username},
         {QStringLiteral(":category"), option_cate},
         {QStringLiteral(":opt_name"), option_name},
         {QStringLiteral(":opt_value"), option_value}});
}

bool OptionConfig::update_option_value(const QVariant &opt_id, const QVariant &opt_value)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return false;
    // An id without a row changes nothing, and SQLite does not treat that as an error.
    return OptionSql::exec_named(
        QStringLiteral("UPDATE options SET opt_value = :opt_value WHERE id = :id"),
        {{QStringLiteral(":opt_value"), opt_value}, {QStringLiteral(":id"), opt_id}});
}

// Values are compared with "=", so a row whose opt_name is NULL is never found. The key list
// repeats the selected columns in their order and must be kept in step with them.
std::optional<QVariantMap> OptionConfig::query_option(const QString &username, const QString &option_cate,
                                                      const QString &option_name)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return std::nullopt;
    return OptionSql::select_first_map(
        QStringLiteral("SELECT id, username, category, opt_name, opt_value FROM options "
                       "WHERE username = ? AND category = ? AND opt_name = ?"),
        {username, option_cate, option_name},
        {QStringLiteral("id"), QStringLiteral("username"), QStringLiteral("category"),
         QStringLiteral("opt_name"), QStringLiteral("opt_value")});
}

// ---- user_password ----

bool OptionConfig::check_table_exists(const QString &table_name)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return false;
    // Stays empty when no row comes back, which tells a missing table from a name that was read.
    std::optional<QString> last_name;
    OptionSql::select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"),
                      {table_name}, [&](const QSqlQuery &q) { last_name = q.value(0).toString(); });
    return last_name && *last_name == table_name;
}

bool OptionConfig::create_table_user_password()
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return false;
    return OptionSql::exec_plain(QStringLiteral("CREATE TABLE user_password ("
                                                "id INTEGER PRIMARY KEY UNIQUE NOT NULL, "
                                                "username TEXT NOT NULL, "
                                                "password TEXT, "
                                                "is_remember INTEGER DEFAULT (0), "
                                                "crypto_key TEXT)"));
}

bool OptionConfig::update_user_password(const QVariant &record_id, const QVariant &username,
                                        const QVariant &password, const QVariant &is_remember,
                                        const QVariant &crypto_key)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return false;
    // OR REPLACE deletes the row with the same id and writes a new one, so all columns must be
    // passed: one left out would fall back to its default instead of keeping its stored value.
    return OptionSql::exec_named(
        QStringLiteral(
            "INSERT OR REPLACE INTO user_password (id, username, password, is_remember, crypto_key) "
            "VALUES (:id, :username, :password, :is_remember, :crypto_key)"),
        {{QStringLiteral(":id"), record_id},
         {QStringLiteral(":username"), username},
         {QStringLiteral(":password"), password},
         {QStringLiteral(":is_remember"), is_remember},
         {QStringLiteral(":crypto_key"), crypto_key}});
}

std::optional<QVariantMap> OptionConfig::query_default_user_password(const QVariant &record_id)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return std::nullopt;
    return OptionSql::select_first_map(
        QStringLiteral(
            "SELECT id, username, password, is_remember, crypto_key FROM user_password WHERE id = ?"),
        {record_id},
        {QStringLiteral("id"), QStringLiteral("username"), QStringLiteral("password"),
         QStringLiteral("is_remember"), QStringLiteral("crypto_key")});
}

// ---- fund_archive ----

bool OptionConfig::insert_fund_archive(const QVariant &fund_code, const QVariant &fund_pinyin,
                                       const QVariant &fund_abbr, const QVariant &fund_type,
                                       const QVariant &fund_pinyin_full_name)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return false;
    // OR IGNORE leaves an already stored fund unchanged, whereas the batch below updates it.
    return OptionSql::exec_named(
        OptionSql::insert_sql(QStringLiteral("INSERT OR IGNORE INTO"), QStringLiteral("fund_archive"),
                              ARCHIVE_COLUMNS, true),
        OptionSql::named_values(ARCHIVE_COLUMNS,
                                {fund_code, fund_pinyin, fund_abbr, fund_type, fund_pinyin_full_name}));
}

namespace {

// The archive's batch keeps a stored fund's id.
const QString &archive_batch_sql()
{
    // In the conflict branch "excluded" is the incoming row. If code "000001" is stored with id 7
    // and arrives with a new short name, the text columns are overwritten and id 7 remains;
    // REPLACE would delete the row and give it a new id. ON CONFLICT(fund_code) needs a unique
    // index on that column.
    static const QString sql =
        OptionSql::insert_sql(QStringLiteral("INSERT INTO"), QStringLiteral("fund_archive"), ARCHIVE_COLUMNS,
                              false) +
        QStringLiteral(" ON CONFLICT(fund_code) DO UPDATE SET fund_pinyin = excluded.fund_pinyin, "
                       "fund_abbr = excluded.fund_abbr, fund_type = excluded.fund_type, "
                       "fund_pinyin_full_name = excluded.fund_pinyin_full_name");
    return sql;
}

// One kind for each of the five names in ARCHIVE_COLUMNS; a column added there needs an entry here
// and in the update list above.
const QList<OptionSql::Kind> ARCHIVE_BATCH_KINDS(5, OptionSql::Kind::Text);

} // namespace

bool OptionConfig::batch_insert_fund_archive(const DataList &data_list)
{
    return OptionSql::run_batch(archive_batch_sql(), data_list, ARCHIVE_BATCH_KINDS);
}

// Runs the same upsert as batch_insert_fund_archive(), but takes its cells from a callback, so no
// list of rows has to be built first.
bool SyncBatchWrites::fund_archive(qsizetype row_count, const OptionSql::CellFill &fill)
{
    return OptionSql::run_cell_batch(archive_batch_sql(), row_count, ARCHIVE_BATCH_KINDS, fill);
}

QList<OpenFundArchive> OptionConfig::query_fund_archive_list(const QString &fund_code,
                                                             const QString &fund_pinyin,
                                                             const QString &fund_abbr)
{
    const auto guard = OptionSql::lock();
    QList<OpenFundArchive> result;
    if (!OptionSql::open())
        return result;
    // Shares its matching rule with the main window's search, so both select the same funds for
    // the same three texts.
    const FundSearchRows::Match match = FundSearchRows::match(fund_code, fund_pinyin, fund_abbr);
    const QString sql = ARCHIVE_SELECT + match.where;
    const QVariantList &values = match.values;
    // The empty and the mixed search list the whole archive: read it past QSqlQuery's per-value cost.
    const bool native = OptionSql::select_native(sql, values, 6, [&](const QVariant *cells) {
        result.append(OpenFundArchive(cells[0], cells[1], cells[2], cells[3], cells[4], cells[5]));
    });
    // Taken when the native read is not available; archive_from_row() reads the same six columns
    // in the same order, so the records come out alike.
    if (!native)
        OptionSql::select(sql, values, [&](const QSqlQuery &q) { result.append(archive_from_row(q)); });
    return result;
}

std::optional<OpenFundArchive> OptionConfig::query_fund_archive_by_code(const QString &fund_code)
{
    const auto guard = OptionSql::lock();
    if (!OptionSql::open())
        return std::nullopt;
    std::optional<OpenFundArchive> result;
    OptionSql::select(ARCHIVE_SELECT + QStringLiteral(" WHERE fund_code = ?"), {fund_code},
                      [&](const QSqlQuery &q) {
                          // The callback runs for each row found, so this test keeps the first
                          // one; without it the last would win.
                          if (!result)
                              result = archive_from_row(q);
                      });
    return result;
}
