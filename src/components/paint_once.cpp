#include "components/paint_once.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

PaintOnce::PaintOnce(QObject *parent) : QObject(parent) {}

void PaintOnce::install()
{
    static QPointer<PaintOnce> installed;
    if (installed || !QCoreApplication::instance())
        return;
    installed = new PaintOnce(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

bool PaintOnce::eventFilter(QObject *watched, QEvent *event)
{
    // Before the window paints what its expose shows: the repaints its widgets asked for are
    // marked first (they paint nothing themselves), and the one paint covers them.
    if (event->type() == QEvent::Expose && watched->isWindowType())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    return QObject::eventFilter(watched, event);
}
