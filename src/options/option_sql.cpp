#include "options/option_sql.h"

#include "common/json_text.h"

#include <QAtomicInteger>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace {

QRecursiveMutex g_mutex;

// The thread whose connection is the default one.
std::atomic<QThread *> g_default_thread{nullptr};

QMutex g_path_mutex;
QString g_database_path;

QAtomicInteger<quint64> g_connection_counter{0};

// A thread's own connection; removed when the thread ends.
struct ThreadConnection
{
    QString name;

    ~ThreadConnection() { release(); }

    void release()
    {
        if (name.isEmpty())
            return;
        const QString gone = name;
        name.clear();
        QSqlDatabase::removeDatabase(gone);
    }
};

thread_local ThreadConnection t_connection;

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
    if (is_float_type(type_id))
        return value.toDouble() == 0.0;
    if (is_text_type(type_id))
        return value.toString().isEmpty();
    return false;
}

std::optional<double> parse_decimal(const QString &text)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

QString describe(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("None");
    return QStringLiteral("\"%1\"").arg(value.toString());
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
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    g_default_thread.store(QThread::currentThread());
    set_database_path(QString());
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

QSqlDatabase OptionSql::connection()
{
    QSqlDatabase db;
    if (QThread::currentThread() == g_default_thread.load()) {
        db = QSqlDatabase::database(QString::fromLatin1(QSqlDatabase::defaultConnection), false);
    } else {
        if (t_connection.name.isEmpty()) {
            t_connection.name = QStringLiteral("option_config_thread_%1").arg(++g_connection_counter);
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), t_connection.name);
        }
        db = QSqlDatabase::database(t_connection.name, false);
    }
    if (!db.isValid())
        return db;
    const QString path = database_path();
    if (db.databaseName() != path) {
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
    QSqlDatabase db = connection();
    if (!db.isValid())
        return false;
    return db.isOpen() || db.open();
}

void OptionSql::release_thread_connection()
{
    const auto guard = lock();
    t_connection.release();
}

bool OptionSql::exec_named(const QString &sql, const QList<NamedValue> &values)
{
    QSqlQuery query(connection());
    if (!query.prepare(sql))
        return false;
    for (const auto &[name, value] : values)
        query.bindValue(name, value);
    return query.exec();
}

bool OptionSql::exec_plain(const QString &sql)
{
    QSqlQuery query(connection());
    return query.exec(sql);
}

void OptionSql::select(const QString &sql, const QVariantList &values,
                       const std::function<void(const QSqlQuery &)> &on_row)
{
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return;
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values.at(i));
    if (!query.exec())
        return;
    while (query.next())
        on_row(query);
}

bool OptionSql::run_batch(const QString &sql, const QList<QVariantList> &rows, const QList<Kind> &kinds)
{
    const auto guard = lock();
    if (!open())
        return false;
    QSqlDatabase db = connection();
    if (!db.transaction())
        return false;

    bool ok = true;
    {
        QSqlQuery query(db);
        query.prepare(sql); // a statement that does not prepare fails at its first run
        const qsizetype column_count = kinds.size();
        int row_number = 0;
        for (const QVariantList &row : rows) {
            ++row_number;
            if (row.size() < column_count) {
                write_failure_line(row_number, QStringLiteral("the row holds %1 values, %2 expected")
                                                   .arg(row.size())
                                                   .arg(column_count));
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
                write_failure_line(row_number, query.lastError().text());
                ok = false;
                break;
            }
        }
    }

    if (ok && db.commit())
        return true;
    db.rollback();
    return false;
}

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
    }
    return false;
}

QString OptionSql::to_text(const QVariant &value)
{
    // An empty, not a null, text: a null text would be bound as NULL.
    if (is_falsy(value))
        return QStringLiteral("");
    const int type_id = value.typeId();
    if (type_id == QMetaType::Bool)
        return QStringLiteral("True");
    if (type_id == QMetaType::ULongLong)
        return QString::number(value.toULongLong());
    if (is_integer_type(type_id))
        return QString::number(value.toLongLong());
    if (is_float_type(type_id))
        return float_text(value.toDouble());
    if (type_id == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

bool OptionSql::to_earnings(const QVariant &value, QVariant *out, QString *error)
{
    const int type_id = value.typeId();
    if (value.isValid() && !value.isNull() && is_text_type(type_id)) {
        const QString text = value.toString();
        if (text == QLatin1String("---")) {
            *out = 0;
            return true;
        }
        if (const auto number = parse_decimal(text)) {
            *out = *number;
            return true;
        }
    } else if (value.isValid() && !value.isNull()
               && (is_integer_type(type_id) || is_float_type(type_id) || type_id == QMetaType::Bool)) {
        *out = value.toDouble();
        return true;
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

QString OptionSql::insert_sql(const QString &verb, const QString &table, const QStringList &columns, bool named)
{
    QStringList placeholders;
    placeholders.reserve(columns.size());
    for (const QString &column : columns)
        placeholders << (named ? QLatin1Char(':') + column : QStringLiteral("?"));
    return QStringLiteral("%1 %2 (%3) VALUES (%4)")
        .arg(verb, table, columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
}

QList<OptionSql::NamedValue> OptionSql::named_values(const QStringList &columns, const QVariantList &values)
{
    QList<NamedValue> result;
    result.reserve(columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i)
        result.append({QLatin1Char(':') + columns.at(i), values.value(i)});
    return result;
}

QString OptionSql::rank_order(const QString &column)
{
    return QStringLiteral("ORDER BY (%1 = '') ASC, CAST(%1 AS DECIMAL(10, 4)) DESC").arg(column);
}

void OptionSql::write_failure_line(int row, const QString &error)
{
    const QByteArray line =
        QStringLiteral("第 %1 行插入失败: %2\n").arg(row).arg(error).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}
