#pragma once

// Waits for the end of what the event loop already holds, for checks that nothing came of something
// that would have come through it. Each waits for an event of its own, queued behind the work it
// waits for; none waits a number of milliseconds.

#include <QCoreApplication>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <memory>

// Waits until what was queued on this thread before the call has run: queued calls, posted events,
// zero-time timers, and what these queue in turn, `rounds` deep. A marker call and a zero-time timer
// are queued behind them and waited for, `rounds` times over. False when they did not run within
// `timeout_ms` (the loop is blocked).
inline bool queued_work_done(int rounds = 5, int timeout_ms = 10000)
{
    for (int round = 0; round < rounds; ++round) {
        auto called = std::make_shared<bool>(false);
        auto fired = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [called] { *called = true; }, Qt::QueuedConnection);
        auto timer = std::make_shared<QTimer>();
        timer->setSingleShot(true);
        timer->setInterval(0);
        QObject::connect(timer.get(), &QTimer::timeout, [fired] { *fired = true; });
        timer->start();
        if (!QTest::qWaitFor([&] { return *called && *fired; }, timeout_ms))
            return false;
    }
    return true;
}

// Records the region painted on a widget from its construction on.
class PaintedRegion : public QObject
{
public:
    explicit PaintedRegion(QWidget *widget) : widget_(widget) { widget->installEventFilter(this); }
    ~PaintedRegion() override
    {
        if (widget_)
            widget_->removeEventFilter(this);
    }
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent *>(event)->region();
            ++paints;
        }
        return false;
    }

private:
    QPointer<QWidget> widget_;
};

// Waits until every repaint pending on `widget` (a shown one) has been painted: after the queued work
// is done, a one-pixel probe at `probe` (the widget's top-left pixel unless given) is marked for
// repaint behind the pending ones, and waited for (a widget paints what it has pending in one pass).
// Returns the probe's region, so that a caller recording the paints can tell it from theirs; an empty
// region when the probe was not painted in time.
inline QRegion pending_paints_done(QWidget *widget, QPoint probe = QPoint(0, 0), int timeout_ms = 10000)
{
    if (!queued_work_done())
        return QRegion();
    const QRect probe_rect(probe, QSize(1, 1));
    PaintedRegion seen(widget);
    widget->update(probe_rect);
    if (!QTest::qWaitFor([&] { return seen.painted.contains(probe_rect); }, timeout_ms))
        return QRegion();
    return QRegion(probe_rect);
}

// Waits until a time the program measures from now (or from earlier) has passed on its own timer:
// a timer of `ms` started now fires after every timer the program armed before it for `ms` or less,
// and what those queued has run then. For a check that a timer of the program (shortened for the
// test) did nothing, where nothing else tells that its time has passed.
inline bool timers_of_passed(int ms, int timeout_ms = 30000)
{
    auto fired = std::make_shared<bool>(false);
    auto timer = std::make_shared<QTimer>();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, [fired] { *fired = true; });
    timer->start(ms);
    return QTest::qWaitFor([&] { return *fired; }, ms + timeout_ms) && queued_work_done();
}
