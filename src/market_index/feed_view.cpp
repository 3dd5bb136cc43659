#include "market_index/feed_view.h"

#include "components/view_load.h"
#include "components/view_notice.h"

#include <QWidget>

#include <utility>

FeedView::FeedView(QWidget *view, int routes, std::function<void()> reload)
    : QObject(view), load_(ViewLoad::of(view)), routes_(routes)
{
    load_->set_reload(std::move(reload));
}

int FeedView::start()
{
    ++stamp_;
    failures_ = 0;
    answered_ = false;
    load_->start();
    keep_notice_on_top();
    return stamp_;
}

void FeedView::answered(int stamp)
{
    if (stamp != stamp_)
        return;
    answered_ = true;
    load_->done();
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
    in_place.may_box = false;
    in_place.told = true;
    load_->failed(failure, in_place);
    keep_notice_on_top();
}

void FeedView::keep_notice_on_top() const
{
    if (ViewNotice *notice = ViewNotice::shown_on(load_->view()))
        notice->raise();
}
