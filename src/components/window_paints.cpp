#include "components/window_paints.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {
std::function<qint64()> &clock_override()
{
    static std::function<qint64()> now;
    return now;
}

QPointer<WindowPaints> &installed()
{
    static QPointer<WindowPaints> rules;
    return rules;
}
} // namespace

WindowPaints::WindowPaints(QObject *parent) : QObject(parent)
{
    clock_.start();
}

void WindowPaints::install()
{
    if (installed() || !QCoreApplication::instance())
        return;
    installed() = new WindowPaints(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed());
}

void WindowPaints::run_in_own_turn(QObject *context, std::function<void()> step)
{
    // A timer's turn (a single shot of no time would be a queued call, run with the events before it).
    QTimer::singleShot(1, Qt::PreciseTimer, context, std::move(step));
}

void WindowPaints::after_paint(QWidget *widget, QObject *context, std::function<void()> step)
{
    // A turn first: by then the repaints asked for by the posted work before this call have been
    // asked of the window (its update request has come here and waits for its timer).
    QPointer<QWidget> watched(widget);
    QPointer<QObject> owner(context);
    run_in_own_turn(context, [watched, owner, step = std::move(step)]() mutable {
        WindowPaints *rules = installed();
        QWidget *top = watched ? watched->window() : nullptr;
        if (!rules || !top || !rules->paints_of(top).repaint_waits) {
            step();
            return;
        }
        rules->paints_of(top).after_paint.append({owner, std::move(step)});
    });
}

void WindowPaints::set_clock(std::function<qint64()> now_ms)
{
    clock_override() = std::move(now_ms);
}

qint64 WindowPaints::now_ms() const
{
    return clock_override() ? clock_override()() : clock_.elapsed();
}

int WindowPaints::frame_ms(qreal refresh_rate)
{
    if (!(refresh_rate >= 24.0 && refresh_rate <= 500.0))
        return 16;
    return std::max(1, int(std::floor(1000.0 / refresh_rate)));
}

WindowPaints::Paints &WindowPaints::paints_of(QWidget *top)
{
    auto found = windows_.find(top);
    if (found != windows_.end())
        return *found;
    connect(top, &QObject::destroyed, this, [this, top] { windows_.remove(top); });
    return windows_[top];
}

void WindowPaints::painted(QWidget *widget)
{
    if (QWidget *top = widget->window())
        paints_of(top).last_paint_ms = now_ms();
}

qint64 WindowPaints::frame_left(QWidget *top)
{
    const Paints &paints = paints_of(top);
    if (paints.last_paint_ms < 0)
        return 0;
    const QScreen *screen = top->screen();
    const qint64 end = paints.last_paint_ms + frame_ms(screen ? screen->refreshRate() : 0.0);
    return std::max<qint64>(0, end - now_ms());
}

void WindowPaints::repaint_later(QWidget *top)
{
    Paints &paints = paints_of(top);
    if (paints.repaint_waits)
        return;
    paints.repaint_waits = true;
    send_request_at_frame_end(top);
}

void WindowPaints::send_request_at_frame_end(QWidget *top)
{
    QPointer<QWidget> target(top);
    // A timer's turn, never less than a millisecond (see run_in_own_turn).
    const int wait_ms = int(std::max<qint64>(1, frame_left(top)));
    QTimer::singleShot(wait_ms, Qt::PreciseTimer, this, [this, target] {
        if (!target)
            return;
        if (frame_left(target) > 0) {
            send_request_at_frame_end(target);
            return;
        }
        Paints &paints = paints_of(target);
        paints.repaint_waits = false;
        const auto waiting = std::exchange(paints.after_paint, {});
        QEvent request(QEvent::UpdateRequest);
        sending_request_ = true;
        QCoreApplication::sendEvent(target, &request);
        sending_request_ = false;
        for (const auto &[context, step] : waiting) {
            if (context)
                run_in_own_turn(context, step);
        }
    });
}

bool WindowPaints::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Expose:
        // Before the window paints what its expose shows: the repaints its widgets asked for are
        // marked first (they paint nothing themselves), and the one paint covers them.
        if (watched->isWindowType())
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
        break;
    case QEvent::Paint:
        if (watched->isWidgetType())
            painted(static_cast<QWidget *>(watched));
        break;
    case QEvent::UpdateRequest:
        // A window's request to paint what has changed: it is sent again from a timer of its own,
        // once the frame has ended. Its repaint manager asks for no other meanwhile (one is
        // outstanding), so everything changed until then is painted by that one.
        if (!sending_request_ && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
            repaint_later(static_cast<QWidget *>(watched));
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
