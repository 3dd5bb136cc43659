#include "fund_ledger/ledger_change_follower.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

LedgerChangeFollower::LedgerChangeFollower(QWidget *page, std::function<void()> reload)
    : QObject(page), page_(page), reload_(std::move(reload))
{
    page->installEventFilter(this);
}

void LedgerChangeFollower::changed()
{
    if (page_ && page_->isVisible())
        reload();
    else
        stale_ = true;
}

void LedgerChangeFollower::reload()
{
    stale_ = false;
    if (reload_)
        reload_();
}

bool LedgerChangeFollower::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == page_ && event->type() == QEvent::Show && stale_) {
        // After the events of the showing: a host that shows the page to reload it (a navigation
        // click) has reloaded it by then, and nothing is loaded twice.
        QTimer::singleShot(0, this, [this] {
            if (stale_ && page_ && page_->isVisible())
                reload();
        });
    }
    return QObject::eventFilter(watched, event);
}
