#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QtGlobal>

// Starts the stand-in service (`bin`/local_service) in its own process with `funds` funds, as in the
// local run, waits until it listens (its port written to a file in `folder`, two minutes at most)
// and points the service address of this process at it. False when it did not start.
inline bool start_stand_in(QProcess &service, const QString &bin, const QString &folder, int funds)
{
    const QString port_file = folder + QStringLiteral("/port");
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.start(bin + QStringLiteral("/local_service"),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--port-file"), port_file,
                   QStringLiteral("--funds"), QString::number(funds)});
    QElapsedTimer wait_port;
    wait_port.start();
    while (!QFile::exists(port_file) && wait_port.elapsed() < 120000 &&
           service.state() != QProcess::NotRunning)
        QThread::msleep(20);
    QFile port(port_file);
    if (!port.open(QIODevice::ReadOnly))
        return false;
    qputenv("TAMREL_FUND_SERVICE_BASE_URL", "http://127.0.0.1:" + port.readAll().trimmed());
    return true;
}
