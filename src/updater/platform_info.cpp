/*
 * Describes the system, processor, compiler, standard library and Qt version as short texts. The
 * preprocessor picks the branches, so what they name is fixed when the program is built; the
 * processor text and the fallback system name are read at run time. The methods share no state and
 * can be called in any order.
 */
#include "platform_info.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QSysInfo>
#include <QtGlobal>

#include <version>

QString PlatformInfo::system_name()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("Linux");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("Darwin");
#else
    // Only the first letter is raised: "freebsd" gives "Freebsd".
    const QString kernel = QSysInfo::kernelType();
    return kernel.isEmpty() ? kernel : kernel.left(1).toUpper() + kernel.mid(1);
#endif
}

QString PlatformInfo::executable_architecture()
{
#if defined(Q_OS_WIN)
    const QString format = QStringLiteral("WindowsPE");
#elif defined(Q_OS_MACOS)
    const QString format = QStringLiteral("Mach-O");
#else
    const QString format = QStringLiteral("ELF");
#endif
    // WordSize is the program's own width, not the system's: a 32-bit build on 64-bit Windows
    // gives "32bit".
    return QStringLiteral("('%1bit', '%2')").arg(QSysInfo::WordSize).arg(format);
}

QString PlatformInfo::processor()
{
#if defined(Q_OS_WIN)
    // NativeFormat makes QSettings read the registry here; a missing value ends as an empty text.
    const QSettings cpu(
        QStringLiteral("HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0"),
        QSettings::NativeFormat);
    return cpu.value(QStringLiteral("ProcessorNameString")).toString().trimmed();
#elif defined(Q_OS_LINUX)
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The order is one of preference: all lines are searched for one key before the next is
        // tried, as the keys present differ between processor architectures.
        const QStringList keys{QStringLiteral("model name"), QStringLiteral("Processor"),
                               QStringLiteral("cpu model"), QStringLiteral("cpu")};
        const QStringList lines = QString::fromUtf8(cpuinfo.readAll()).split(QLatin1Char('\n'));
        for (const QString &key : keys) {
            for (const QString &line : lines) {
                const int colon = line.indexOf(QLatin1Char(':'));
                // The whole key has to match, so "cpu" does not take a "cpu MHz" line; only the
                // first colon splits, and later ones stay in the value.
                if (colon > 0 && line.left(colon).trimmed() == key)
                    return line.mid(colon + 1).trimmed();
            }
        }
    }
    // Reached when the file cannot be opened or holds none of the keys.
    return QSysInfo::currentCpuArchitecture();
#else
    return QSysInfo::currentCpuArchitecture();
#endif
}

QString PlatformInfo::runtime_name()
{
    return QStringLiteral("C++");
}

QString PlatformInfo::runtime_version()
{
#if defined(_MSVC_LANG)
    // MSVC keeps __cplusplus at 199711 unless a switch changes it, so its own macro goes first.
    const long standard = _MSVC_LANG;
#else
    const long standard = __cplusplus;
#endif
    // 202002 / 100 is 2020, and 2020 % 100 is 20, giving "C++20 (202002)"; the padding keeps two
    // digits for a year such as 2003.
    const int year = static_cast<int>(standard / 100 % 100);
    return QStringLiteral("C++%1 (%2)").arg(year, 2, 10, QLatin1Char('0')).arg(standard);
}

// Clang is tested first because it also defines __GNUC__, and on Windows it can define _MSC_VER.
QString PlatformInfo::runtime_compiler()
{
#if defined(__clang__)
    return QStringLiteral("Clang ") + QStringLiteral(__clang_version__).trimmed();
#elif defined(__GNUC__)
    return QStringLiteral("GCC ") + QStringLiteral(__VERSION__);
#elif defined(_MSC_VER)
    return QStringLiteral("MSVC %1").arg(_MSC_FULL_VER);
#else
    return QString();
#endif
}

// These macros come from the standard library's own headers; including <version> makes them
// available here.
QString PlatformInfo::runtime_implementation()
{
#if defined(_GLIBCXX_RELEASE)
    return QStringLiteral("libstdc++ %1").arg(_GLIBCXX_RELEASE);
#elif defined(_LIBCPP_VERSION)
    return QStringLiteral("libc++ %1").arg(_LIBCPP_VERSION);
#elif defined(_MSVC_STL_VERSION)
    return QStringLiteral("MSVC STL %1").arg(_MSVC_STL_VERSION);
#else
    return QString();
#endif
}

QString PlatformInfo::qt_layer_name()
{
    return QStringLiteral("Qt Widgets");
}

QString PlatformInfo::qt_layer_version()
{
    // The version of the headers compiled against, which can differ from the Qt library loaded at
    // run time.
    return QStringLiteral(QT_VERSION_STR);
}
