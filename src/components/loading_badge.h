#pragma once

#include <QObject>
#include <QPointer>

class QLabel;
class QNetworkReply;
class QWidget;

// Kept until the detail windows' tabs load through ViewLoad (components/view_load.h), whose sign over
// readable figures it is; new loads use ViewLoad.
//
// A badge "载入中…" over the middle of a view whose figures are on their way, from the moment its load
// starts (start()) until it ends, answered or not (stop()); the figures under it stay readable. For
// views that have no status line of their own to say it (the tabs of the detail windows, the news
// list). It follows the view's size and goes with the view. What a view says in place of figures it
// has not got (its first load, a failure with a click to reload, rows outdated by a change) is its
// ViewNotice; what a page's status line says of a load is ViewLoad::watch().
class LoadingBadge : public QObject
{
public:
    explicit LoadingBadge(QWidget *view);

    // The sign of `view`, made on first use.
    static LoadingBadge *of(QWidget *view);

    void start();
    void stop();
    // Shown from now until `reply` (the view's newest load) has ended and its handlers have run;
    // a load that a newer followed one replaced takes nothing away.
    void follow(QNetworkReply *reply);
    bool shown() const;

    static QString text() { return QStringLiteral("载入中…"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QPointer<QWidget> view_;
    QLabel *label_ = nullptr;
    QPointer<QNetworkReply> followed_;
};
