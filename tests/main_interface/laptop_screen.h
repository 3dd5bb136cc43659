#pragma once

// The tests of a laptop's screen: the offscreen platform with one screen of 1366x768, or, under a
// display of that size (xvfb-run -s "-screen 0 1366x768x24", QT_QPA_PLATFORM=xcb), that display.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

inline const QSize LAPTOP_SCREEN(1366, 768);

// Runs the test object `Test` on that screen; the body of a test's main().
template <class Test> int run_on_laptop_screen(int argc, char *argv[])
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(QStringLiteral(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": %1, "height": %2,)"
                              R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(LAPTOP_SCREEN.width())
                   .arg(LAPTOP_SCREEN.height())
                   .toUtf8());
    file.close();
    if (qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")) == QStringLiteral("offscreen"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QDir::toNativeSeparators(config).toUtf8());
    QApplication app(argc, argv);
    Test test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
