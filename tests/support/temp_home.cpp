/*
 * Swaps HOME for the temporary folder, and unsets it afterwards if it was not set before.
 */
#include "temp_home.h"

#include <QDir>

TempHome::TempHome()
{
    had_home_ = qEnvironmentVariableIsSet("HOME");
    old_home_ = qgetenv("HOME");
    qputenv("HOME", QDir::toNativeSeparators(dir_.path()).toLocal8Bit());
}

TempHome::~TempHome()
{
    if (had_home_)
        qputenv("HOME", old_home_);
    else
        qunsetenv("HOME");
}
