#include "anchored_popup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

AnchoredPopup::AnchoredPopup(QWidget *popup, QWidget *anchor) : QObject(popup), popup_(popup), anchor_(anchor)
{
    // A tool window that never takes the focus: a Qt::Popup would grab the mouse and the keyboard
    // and swallow the press that closes it.
    popup->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    popup->setAttribute(Qt::WA_ShowWithoutActivating);
    popup->setFocusPolicy(Qt::NoFocus);
    popup->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &AnchoredPopup::on_application_state_changed);
}

bool AnchoredPopup::inside_popup(const QObject *object) const
{
    if (const auto *widget = qobject_cast<const QWidget *>(object))
        return widget->window() == popup_;
    if (const auto *window = qobject_cast<const QWindow *>(object))
        return popup_ && window == popup_->windowHandle();
    return false;
}

void AnchoredPopup::on_application_state_changed()
{
    if (popup_ && popup_->isVisible() && QGuiApplication::applicationState() != Qt::ApplicationActive)
        popup_->hide();
}

bool AnchoredPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (!popup_)
        return false;

    if (watched == popup_) {
        switch (event->type()) {
        case QEvent::Show:
            // Watch the whole application only while the list is on screen.
            if (!watching_) {
                qApp->installEventFilter(this);
                watching_ = true;
            }
            break;
        case QEvent::Hide:
            if (watching_) {
                qApp->removeEventFilter(this);
                watching_ = false;
            }
            break;
        case QEvent::WindowActivate:
            // Some platforms activate every window they show; hand the activity straight back so
            // the anchor keeps the keyboard.
            if (anchor_) {
                anchor_->window()->activateWindow();
                anchor_->setFocus(Qt::OtherFocusReason);
            }
            break;
        default:
            break;
        }
    }
    if (!watching_ || !popup_->isVisible())
        return false;

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::TabletPress:
    case QEvent::TouchBegin:
        // Close, and let the press go on to whatever it was aimed at.
        if (qobject_cast<QWidget *>(watched) && !inside_popup(watched))
            popup_->hide();
        return false;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            popup_->hide();
            return true;
        }
        return false;
    case QEvent::FocusIn:
        if (watched != anchor_ && qobject_cast<QWidget *>(watched) && !inside_popup(watched))
            popup_->hide();
        return false;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::WindowBlocked:
        if (anchor_ && watched == anchor_->window())
            popup_->hide();
        return false;
    default:
        return false;
    }
}
