#pragma once

#include "options/option_config.h"
#include "temp_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>

// A temporary HOME with the template database copied to <home>/zodururoze/config/config.db and
// opened as the program opens it.
class SyncDatabase
{
public:
    SyncDatabase()
    {
        const QString folder = home_.path() + QStringLiteral("/zodururoze/config");
        QDir().mkpath(folder);
        path_ = folder + QStringLiteral("/config.db");
        const QString source =
            QCoreApplication::applicationDirPath() + QStringLiteral("/assets/database/config.db");
        copied_ = QFile::copy(source, path_);
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        config_ = std::make_unique<OptionConfig>();
        opened_ = copied_ && OptionConfig::init_db(path_);
    }

    bool isValid() const { return home_.isValid() && copied_ && opened_; }
    QString home() const { return home_.path(); }
    QString path() const { return path_; }

    // Number of rows of a table, read on the calling (user-interface) thread; -1 on failure.
    static int count(const QString &table)
    {
        QSqlQuery query(OptionConfig::get_db());
        // Table names come from the tests themselves.
        if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) || !query.next())
            return -1;
        return query.value(0).toInt();
    }

    static QStringList tables()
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
    std::unique_ptr<OptionConfig> config_;
};
