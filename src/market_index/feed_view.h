#pragma once

#include "services/failure.h"

#include <QObject>

#include <functional>

class QEvent;
class QWidget;
class ViewLoad;

// The load of one view of a market page (a group of index cards, a board tab, the intraday chart)
// fed by one route or more, told by ViewLoad's rule: "载入中…" while its routes run, its figures
// once a route answers, and, once every route of the load has failed, the failure in place with the
// reason of the last one and a click that asks the view's routes again (the page's tabs and its
// other views untouched). A route that fails while another answers is said on the status line only
// (by the page's feed frame, for this view: a newer load of the view takes its text back). The market pages
// raise no box. While its notice is up the view has at least the room the notice's text needs: the cards are
// built in later turns, and a view whose cards are not there yet has no height of its own.
class FeedView : public QObject
{
public:
    // `view` is covered in place; `reload` asks the view's routes again.
    FeedView(QWidget *view, int routes, std::function<void()> reload);

    // A load of the view's routes starts: the stamp its answers carry (an older one is not heard).
    int start();
    // A route of load `stamp` has shown its figures.
    void answered(int stamp);
    // A route of load `stamp` has failed.
    void failed(int stamp, const services::Failure &failure);
    // What every route of load `stamp` waits for has failed (no route is asked).
    void failed_whole(int stamp, const services::Failure &failure);

    // The stamp of the load that runs (or ran last).
    int stamp() const { return stamp_; }

    ViewLoad *load() const { return load_; }
    // Raises the notice over what was added to the view after it came (cards built later).
    void keep_notice_on_top() const;

private:
    // Gives the view the room of its notice while one is up, and takes it back after.
    void fit_notice();
    bool eventFilter(QObject *watched, QEvent *event) override;

    ViewLoad *load_ = nullptr;
    int routes_ = 1;
    int stamp_ = 0;
    int failures_ = 0;
    bool answered_ = false;
    // The view's own minimum height, while the notice's room is given.
    int own_minimum_ = -1;
};
