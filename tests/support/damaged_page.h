#pragma once

// A damaged page in a real SQLite file, as a disk or a cut-off copy leaves it: one page of a table's
// rows overwritten with zeros while the catalogue and the table's first page still read. Header-only:
// the tests that use it link Qt Sql (through the `options` library).

#include <QFile>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace damaged_page {

// Zeroes a page of rows in the middle of `table` of the database file `path`, found through SQLite's
// page statistics (dbstat); the page's number, or 0 when the table holds fewer than three pages of
// rows or the file cannot be written. A connection that keeps the file open may still hold the page
// in its cache: close it before reading the damage.
inline int zero_table_page(const QString &path, const QString &table)
{
    QList<int> pages;
    int page_size = 0;
    const QString name = QStringLiteral("damaged_page_probe");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' "
                                         "ORDER BY pageno"));
            query.addBindValue(table);
            if (query.exec())
                while (query.next())
                    pages.append(query.value(0).toInt());
            if (query.exec(QStringLiteral("PRAGMA page_size")) && query.next())
                page_size = query.value(0).toInt();
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (pages.size() < 3 || page_size <= 0)
        return 0;
    const int page = pages.at(pages.size() / 2);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(qint64(page - 1) * page_size) ||
        file.write(QByteArray(page_size, '\0')) != page_size)
        return 0;
    return page;
}

// What SQLite's own check says of the file: "ok", or its first finding ("Page 7: btreeInitPage()
// returns error code 11").
inline QString integrity(const QString &path)
{
    QString result;
    const QString name = QStringLiteral("damaged_page_check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next())
                result = query.value(0).toString();
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace damaged_page
