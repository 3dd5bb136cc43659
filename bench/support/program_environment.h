#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

// The environment of a benchmark that runs the program's own windows: a home folder of its own (so
// the program's database and settings are made afresh there), and the offscreen platform unless a
// display is given (xvfb-run).
inline void use_program_environment(const QTemporaryDir &home)
{
    qputenv("HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
