#include "option.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

QString find_program_folder()
{
    // An AppImage-style package names the folder it unpacked into; the flag alone is not enough.
    const QString unpack_dir = qEnvironmentVariable("APPDIR");
    if (!qEnvironmentVariableIsEmpty("APPIMAGE") && !unpack_dir.isEmpty() && QFileInfo(unpack_dir).isDir()) {
        std::fputs("Running from a self-unpacking package.\n", stdout);
        return QDir::cleanPath(QDir(unpack_dir).absolutePath());
    }
    std::fputs("Running from the program folder.\n", stdout);
    if (QCoreApplication::instance())
        return QDir::cleanPath(QCoreApplication::applicationDirPath());
#ifdef Q_OS_LINUX
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    if (exe.exists())
        return QDir::cleanPath(QFileInfo(exe.canonicalFilePath()).absolutePath());
#endif
    return QDir::cleanPath(QDir::currentPath());
}

} // namespace

QString basedir()
{
    static const QString folder = find_program_folder();
    return folder;
}
