/*
 * Keeps one label centred over a view and toggles it as loads begin and end. The sign and its
 * label are both children of the view, so neither outlives it. Following a reply shows the label
 * at once, and an event filter on the view centres it again at each resize.
 */
#include "components/busy_sign.h"

#include <QEvent>
#include <QLabel>
#include <QNetworkReply>
#include <QWidget>

namespace {

constexpr const char object_name[] = "tamrel_busy_sign";

} // namespace

BusySign::BusySign(QWidget *view) : QObject(view), view_(view)
{
    setObjectName(QLatin1String(object_name));
    label_ = new QLabel(text(), view);
    label_->setObjectName(QStringLiteral("busy_sign"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setStyleSheet(QStringLiteral("QLabel { color: #c0c0c0; background: rgba(0, 0, 0, 160);"
                                         " padding: 6px 14px; border-radius: 4px; font-size: 14px; }"));
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->hide();
    view->installEventFilter(this);
}

BusySign *BusySign::of(QWidget *view)
{
    // The cast rests on the object name alone, so no other child of a view may carry that name.
    for (QObject *child : view->children()) {
        if (child->objectName() == QLatin1String(object_name))
            return static_cast<BusySign *>(child);
    }
    return new BusySign(view);
}

void BusySign::follow(QNetworkReply *reply)
{
    // A finished reply does not emit its signal again, so the sign would stay up.
    if (!reply || reply->isFinished())
        return;
    followed_ = reply;
    start();
    // Connected after the call's own handlers: the sign goes once the reply has been handled.
    connect(reply, &QNetworkReply::finished, this, [this, reply]() {
        if (followed_ == reply)
            stop();
    });
}

void BusySign::start()
{
    place();
    label_->show();
    label_->raise();
}

void BusySign::stop()
{
    label_->hide();
}

bool BusySign::shown() const
{
    // Tells whether the label was asked to show, even while the view itself is hidden.
    return !label_->isHidden();
}

bool BusySign::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_ && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

void BusySign::place()
{
    if (!view_)
        return;
    label_->adjustSize();
    const QSize size = label_->size();
    // A label 100 wide in a view 400 wide goes to x = 150.
    label_->move((view_->width() - size.width()) / 2, (view_->height() - size.height()) / 2);
}
