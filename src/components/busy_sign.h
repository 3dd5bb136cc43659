#pragma once

#include <QObject>
#include <QPointer>

class QLabel;
class QNetworkReply;
class QWidget;

// The busy sign of a view whose figures are on their way: "载入中…" over the middle of the view from
// the moment its load starts (start()) until it ends, answered or not (stop()). For views that have
// no status line of their own to say it (the tabs of the detail windows). It follows the view's size
// and goes with the view.
class BusySign : public QObject
{
public:
    explicit BusySign(QWidget *view);

    // The sign of `view`, made on first use.
    static BusySign *of(QWidget *view);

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
