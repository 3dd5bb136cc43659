#include "database_repair.h"

#include "components/local_data_rebuilt.h"
#include "components/msg_box.h"
#include "options/option_sql.h"

#include <QMetaObject>
#include <QPointer>

DatabaseRepair &DatabaseRepair::instance()
{
    static DatabaseRepair repair;
    return repair;
}

void DatabaseRepair::watch(const QString &config_path, const QString &template_path)
{
    config_path_ = config_path;
    template_path_ = template_path;
    QPointer<DatabaseRepair> self(this);
    // On the thread that met the damage, with the database's lock held: only a call queued to this
    // object's thread, where the repair takes the lock in its turn.
    OptionSql::set_damage_handler([self](int code, const QString &text) {
        qWarning("the local database is damaged (SQLite code %d): %s", code, qUtf8Printable(text));
        if (self)
            QMetaObject::invokeMethod(self.data(), &DatabaseRepair::repair, Qt::QueuedConnection);
    });
}

void DatabaseRepair::stop_watching()
{
    OptionSql::set_damage_handler({});
    config_path_.clear();
    template_path_.clear();
}

void DatabaseRepair::repair()
{
    if (config_path_.isEmpty())
        return;
    const PreparedDatabase outcome = replace_damaged_database(config_path_, template_path_);
    // Owned by no window: the window active now may be a dialog that closes before the box's turn,
    // which would take the box with it. Without an owner it comes up over the window the user sees.
    if (!outcome.text.isEmpty())
        MsgBox::simple_message_box(nullptr, outcome.title, outcome.text, outcome.icon);
    emit repaired(outcome.usable);
    // The windows that show stored data load them again, after the main window's question.
    if (outcome.usable)
        LocalDataRebuilt::tell();
}
