#pragma once

#include <QString>
#include <QStringList>

// Copies the template database `source` to `target` through a temporary file in the target's
// folder that is renamed into place, so a failed copy never leaves a half-written `target`.
// The copy is readable by its owner only. Returns false with the system's error text in `error`.
bool copy_template_database(const QString &source, const QString &target, QString *error = nullptr);

// What the start found when it checked the opened local database against the template.
struct DatabaseCheck
{
    enum class State {
        Ready,         // it takes writes and holds every table of the template
        TablesMade,    // it takes writes; the tables (and indexes) it lacked were made from the template
        ReadOnly,      // it takes no write (a read-only file or folder): nothing can be stored
        TablesMissing, // it lacks tables of the template and they could not be made
    };
    State state = State::Ready;
    QStringList made; // the tables and indexes made, in the order they were made
    QString error;    // the database's (or the template's) text when the state is not Ready/TablesMade
};

// Checks the opened local database (the default connection of OptionSql): first that it takes a write
// (a table made and rolled back), then that it holds every table and index of the template database
// `template_path`; those it lacks (a file of 0 bytes lacks all) are made from the template's own
// statements in one transaction, as a first start would have copied them. Rows are never touched.
DatabaseCheck complete_database(const QString &template_path);
