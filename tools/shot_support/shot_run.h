#pragma once

// What every screenshot tool sets up before its pictures: a temporary home, so that a run touches no
// real settings or database; the application with the CJK fonts and the translations of a locale; the
// output folder; and the stand-in service as the service base address.

#include "main_interface/start_up.h"

#include "local_service.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QTranslator>

#include <cstdio>
#include <memory>
#include <vector>

namespace shot_support {

class ShotRun
{
public:
    // Command line: <out folder> (default: the current folder) [locale] (default: zh_CN).
    ShotRun(int &argc, char **argv)
        : home_set_(qputenv("HOME", home_.path().toLocal8Bit())), app(argc, argv),
          out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath()),
          locale(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("zh_CN"))
    {
        start_up::install_font_substitutions();
        translators_ = start_up::setup_translators(app, locale);
    }

    // Starts `service` on a free loopback port and points the program at it; false (said on stderr)
    // when it does not start.
    static bool serve(LocalService &service)
    {
        if (!service.start(0)) {
            std::fprintf(stderr, "stand-in service did not start\n");
            return false;
        }
        qputenv("TAMREL_FUND_SERVICE_BASE_URL", service.base_url().toUtf8());
        return true;
    }

private:
    QTemporaryDir home_; // before the application: set as HOME first
    [[maybe_unused]] bool home_set_;

public:
    QApplication app;
    const QString out;
    const QString locale;

private:
    std::vector<std::unique_ptr<QTranslator>> translators_;
};

} // namespace shot_support
