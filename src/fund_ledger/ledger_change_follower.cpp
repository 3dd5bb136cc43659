#include "fund_ledger/ledger_change_follower.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

LedgerChangeFollower::LedgerChangeFollower(QWidget *page, std::function<void()> reload,
                                           std::function<void()> follow)
    : QObject(page), page_(page), reload_(std::move(reload)), follow_(std::move(follow))
{
    page->installEventFilter(this);
}

void LedgerChangeFollower::changed()
{
    if (page_ && page_->isVisible())
        follow();
    else
        stale_ = true;
}

void LedgerChangeFollower::reload()
{
    stale_ = false;
    if (reload_)
        reload_();
}

void LedgerChangeFollower::follow()
{
    stale_ = false;
    if (follow_)
        follow_();
}

bool LedgerChangeFollower::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == page_ && event->type() == QEvent::Show && stale_) {
        // After the events of the showing: a host that shows the page to reload it (a navigation
        // click) has reloaded it by then, and nothing is loaded twice.
        QTimer::singleShot(0, this, [this] {
            if (stale_ && page_ && page_->isVisible())
                follow();
        });
    }
    return QObject::eventFilter(watched, event);
}
