#include "option.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {

// Where the program runs from: a line of the log (shown where its info lines are asked for, as in
// QT_LOGGING_RULES="tamrel.start.info=true"), never on the user's console.
Q_LOGGING_CATEGORY(start_log, "tamrel.start", QtWarningMsg)

QString find_program_folder()
{
    // An AppImage-style package names the folder it unpacked into; the flag alone is not enough.
    const QString unpack_dir = qEnvironmentVariable("APPDIR");
    if (!qEnvironmentVariableIsEmpty("APPIMAGE") && !unpack_dir.isEmpty() && QFileInfo(unpack_dir).isDir()) {
        qCInfo(start_log, "running from a self-unpacking package: %s", qUtf8Printable(unpack_dir));
        return QDir::cleanPath(QDir(unpack_dir).absolutePath());
    }
    qCInfo(start_log, "running from the program folder");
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
