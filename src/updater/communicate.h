#pragma once

#include <QObject>
#include <QString>

// What the download thread reports to its dialog: status texts and a whole percentage.
class Communicate : public QObject
{
    Q_OBJECT

signals:
    void tipSignal(const QString &text);
    void downloadUpdateSignal(int value);
};
