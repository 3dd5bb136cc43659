/*
 * Lays a label over a view and centres it again on each resize of the view. of() finds a badge
 * made earlier among the view's children by its object name. follow() remembers the newest reply
 * and hides the label when that one finishes; start() and stop() show and hide it directly.
 */
#include "components/loading_badge.h"

#include <QEvent>
#include <QLabel>
#include <QNetworkReply>
#include <QWidget>

namespace {

constexpr const char object_name[] = "tamrel_loading_badge";

} // namespace

LoadingBadge::LoadingBadge(QWidget *view) : QObject(view), view_(view)
{
    setObjectName(QLatin1String(object_name));
    label_ = new QLabel(text(), view);
    label_->setObjectName(QStringLiteral("loading_badge"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setStyleSheet(QStringLiteral("QLabel { color: #c0c0c0; background: rgba(0, 0, 0, 160);"
                                         " padding: 6px 14px; border-radius: 4px; font-size: 14px; }"));
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->hide();
    view->installEventFilter(this);
}

LoadingBadge *LoadingBadge::of(QWidget *view)
{
    for (QObject *child : view->children()) {
        // The class has no Q_OBJECT, so qobject_cast cannot be used; the name alone vouches for
        // the type.
        if (child->objectName() == QLatin1String(object_name))
            return static_cast<LoadingBadge *>(child);
    }
    return new LoadingBadge(view);
}

void LoadingBadge::follow(QNetworkReply *reply)
{
    // A finished reply does not emit finished() again, so nothing would hide the label.
    if (!reply || reply->isFinished())
        return;
    followed_ = reply;
    start();
    // Connected after the call's own handlers: the sign goes once the reply has been handled.
    connect(reply, &QNetworkReply::finished, this, [this, reply]() {
        // If B was followed after A, A's end finds B here and the label stays until B ends.
        if (followed_ == reply)
            stop();
    });
}

void LoadingBadge::start()
{
    place();
    label_->show();
    label_->raise();
}

void LoadingBadge::stop()
{
    label_->hide();
}

bool LoadingBadge::shown() const
{
    // Not isVisible(), which is false while the view itself is hidden.
    return !label_->isHidden();
}

bool LoadingBadge::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_ && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

void LoadingBadge::place()
{
    if (!view_)
        return;
    label_->adjustSize();
    const QSize size = label_->size();
    label_->move((view_->width() - size.width()) / 2, (view_->height() - size.height()) / 2);
}
