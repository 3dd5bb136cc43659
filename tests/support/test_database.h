#pragma once

// A real database file in a temporary HOME: the template the build puts into the program folder,
// copied to <home>/zodururoze/config/config.db and opened as the program opens it (which makes it
// owner-only). Header-only: the tests that use it link the `options` library.

#include "options/option_config.h"
#include "temp_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

class TestDatabase
{
public:
    TestDatabase()
    {
        OptionConfig config; // registers the default connection of this thread
        const QString folder = home_.path() + QStringLiteral("/zodururoze/config");
        QDir().mkpath(folder);
        path_ = folder + QStringLiteral("/config.db");
        copied_ = QFile::copy(template_path(), path_);
        opened_ = copied_ && OptionConfig::init_db(path_);
    }

    static QString template_path()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/assets/database/config.db");
    }

    bool isValid() const { return home_.isValid() && copied_ && opened_; }
    QString home() const { return home_.path(); }
    QString path() const { return path_; }

    // Runs a statement of the test's own (fixtures such as triggers); true when it ran.
    static bool exec(const QString &sql)
    {
        QSqlQuery query(OptionConfig::get_db());
        return query.exec(sql);
    }

    // The first column of the first row of `sql`, read on the calling (user-interface) thread.
    static QVariant scalar(const QString &sql)
    {
        QSqlQuery query(OptionConfig::get_db());
        if (!query.exec(sql) || !query.next())
            return QVariant();
        return query.value(0);
    }

    // Number of rows of a table named by the test itself; -1 on failure.
    static int count(const QString &table)
    {
        const QVariant value = scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
        return value.isValid() ? value.toInt() : -1;
    }

    // The tables the fund data synchronisation fills.
    static QStringList sync_tables()
    {
        return {QStringLiteral("fund_archive"), QStringLiteral("fund_net_value"),
                QStringLiteral("money_fund_real_time_earnings"),
                QStringLiteral("exchange_traded_fund_net_value"), QStringLiteral("fund_rating_all")};
    }

private:
    TempHome home_;
    QString path_;
    bool copied_ = false;
    bool opened_ = false;
};
