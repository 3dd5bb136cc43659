#include "market_index/feed_view.h"

#include "components/basic_widget.h"
#include "components/view_load.h"
#include "components/view_notice.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <utility>

FeedView::FeedView(QWidget *view, int routes, std::function<void()> reload)
    : QObject(view), load_(ViewLoad::of(view)), routes_(routes)
{
    load_->set_reload(std::move(reload));
    view->installEventFilter(this);
}

int FeedView::start()
{
    ++stamp_;
    failures_ = 0;
    answered_ = false;
    // What the status line said of the view's last load is not said of this one.
    for (QWidget *w = load_->view(); w; w = w->parentWidget()) {
        if (auto *page = qobject_cast<BasicWidget *>(w))
            page->withdraw_status(this);
        if (w->isWindow())
            break;
    }
    load_->start();
    keep_notice_on_top();
    fit_notice();
    return stamp_;
}

void FeedView::answered(int stamp)
{
    if (stamp != stamp_)
        return;
    answered_ = true;
    load_->done();
    fit_notice();
}

void FeedView::failed(int stamp, const services::Failure &failure)
{
    if (stamp != stamp_ || answered_)
        return;
    if (++failures_ < routes_)
        return;
    failed_whole(stamp, failure);
}

void FeedView::failed_whole(int stamp, const services::Failure &failure)
{
    if (stamp != stamp_ || answered_)
        return;
    // Every route failed: the view says so in place (its old figures covered). The status line has
    // had each route's own text from the page's feed frame.
    ViewLoad::Tell in_place;
    in_place.may_raise_box = false;
    in_place.told = true;
    load_->failed(failure, in_place);
    keep_notice_on_top();
    fit_notice();
}

void FeedView::keep_notice_on_top() const
{
    if (ViewNotice *notice = ViewNotice::shown_on(load_->view()))
        notice->raise();
}

void FeedView::fit_notice()
{
    QWidget *view = load_->view();
    if (!view)
        return;
    ViewNotice *notice = ViewNotice::shown_on(view);
    // The notice's text as it wraps in the view's width (before the view has one: its own width).
    const int width = view->width() > 0 ? view->width() : notice ? notice->sizeHint().width() : 0;
    const int needed = notice ? notice->heightForWidth(width) : 0;
    // The room the view's cards take (an explicit minimum would stand in for it: it is only given
    // while they take less).
    const int cards = view->layout() ? view->layout()->totalMinimumSize().height() : 0;
    if (!notice || cards >= needed) {
        if (own_minimum_ >= 0)
            view->setMinimumHeight(std::exchange(own_minimum_, -1));
        return;
    }
    if (own_minimum_ < 0)
        own_minimum_ = view->minimumHeight();
    view->setMinimumHeight(std::max(own_minimum_, needed));
}

bool FeedView::eventFilter(QObject *watched, QEvent *event)
{
    // A narrower view wraps the notice's text on more lines; cards built under the notice take
    // room of their own.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) &&
        (own_minimum_ >= 0 || ViewNotice::shown_on(load_->view())))
        fit_notice();
    return QObject::eventFilter(watched, event);
}
