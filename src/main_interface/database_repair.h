#pragma once

#include "database_template.h"

#include <QObject>
#include <QString>

// Damage met in the local database after the start: a read or a write of any thread that finds the
// file damaged or no database (OptionSql's damage handler) has it moved aside and made again from the
// template as at start (replace_damaged_database), with the same one box. The repair runs on the
// user-interface thread from its own queued call, never inside the operation that met the damage, and
// once for any number of failures that met the same file. A synchronisation whose writes span the
// repair writes its lists again into the new file (FundDataSync).
class DatabaseRepair : public QObject
{
    Q_OBJECT

public:
    // The one instance, on the user-interface thread.
    static DatabaseRepair &instance();

    // From now on damage met in the database "config.db" of `config_path` is repaired from the
    // template `template_path`. Called by the start once the database is in use.
    void watch(const QString &config_path, const QString &template_path);
    // Damage is no longer repaired (a start that found the database unusable).
    void stop_watching();

signals:
    // A repair has ended and its box is shown: `usable` when a new database is in use (the main
    // window follows it; the windows of the pages follow LocalDataRebuilt, told right after).
    void repaired(bool usable);

private:
    DatabaseRepair() = default;
    void repair();

    QString config_path_;
    QString template_path_;
};
