#pragma once

// A real database file in a temporary HOME, made from the template the build puts into the program
// folder, and a way to catch what the database class prints.

#include "options/option_config.h"
#include "temp_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

class OptionTestDatabase
{
public:
    OptionTestDatabase()
    {
        OptionConfig config;
        const QString folder = home_.path() + QStringLiteral("/zodururoze/config");
        QDir().mkpath(folder);
        path_ = folder + QStringLiteral("/config.db");
        copied_ = QFile::copy(template_path(), path_);
        opened_ = OptionConfig::init_db(path_);
    }

    static QString template_path()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/assets/database/config.db");
    }

    bool ready() const { return copied_ && opened_; }
    QString path() const { return path_; }

    // Runs a statement of the test's own (fixtures such as triggers); true when it ran.
    static bool exec(const QString &sql)
    {
        QSqlQuery query(OptionConfig::get_db());
        return query.exec(sql);
    }

    // The first column of the first row of `sql`.
    static QVariant scalar(const QString &sql)
    {
        QSqlQuery query(OptionConfig::get_db());
        if (!query.exec(sql) || !query.next())
            return QVariant();
        return query.value(0);
    }

private:
    TempHome home_;
    QString path_;
    bool copied_ = false;
    bool opened_ = false;
};

// Catches what is written to the standard output between construction and text().
class StdoutCapture
{
public:
    StdoutCapture()
    {
        file_.open();
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        dup2(file_.handle(), STDOUT_FILENO);
    }

    ~StdoutCapture() { restore(); }

    QString text()
    {
        restore();
        file_.seek(0);
        return QString::fromUtf8(file_.readAll());
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        saved_ = -1;
    }

    QTemporaryFile file_;
    int saved_ = -1;
};
