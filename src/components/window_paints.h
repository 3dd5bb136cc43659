#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <utility>

class QWidget;

// How the program's windows are painted; one set of rules for every window: install() once.
//
// A window is painted once as it comes up, not twice over. Each widget shown posts a request for
// its first repaint; when the window system's expose of a new window comes before those requests
// are handled (as it often does under X), the window is painted whole on the expose and then each
// widget again. Before any window's expose is handled, the requests waiting are taken in, so that
// paint covers them.
//
// A window is repainted in a turn of its own, at most once a frame of its screen. Its request to
// paint what has changed waits for a timer: at once when a frame has passed since the window's last
// paint, else at the frame's end. That paint covers everything asked for meanwhile: replies that
// come one after another change the window once on screen, and the work that asked for a repaint
// (a reply's handling, a batch of events) is not held up by it. A widget's repaint() is such a request
// too (sent, not posted): it paints in that turn, not in the call. An expose is painted as it comes.
class WindowPaints : public QObject
{
    Q_OBJECT

public:
    // From now on, for every window of the application (again: nothing more).
    static void install();

    // One frame in milliseconds of a screen refreshed `refresh_rate` times a second (of a 60 Hz
    // screen for a rate no screen has: none told).
    static int frame_ms(qreal refresh_rate);

    // Runs `step` in a turn of its own once the window of `widget` has painted what it was asked to
    // paint before this call; at once (in a turn of its own still) when it waits for no paint, its
    // window is gone, or the rules are not installed. `context` (required) owns the step: it is
    // dropped when `context` is destroyed first.
    static void after_paint(QWidget *widget, QObject *context, std::function<void()> step);

    // Test seam: the clock the rules read, in milliseconds (a steady clock of their own when unset).
    static void set_clock(std::function<qint64()> now_ms);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowPaints(QObject *parent);

    struct Paints
    {
        qint64 last_paint_ms = -1; // the clock's time at the window's last widget paint
        bool repaint_waits = false;
        QList<std::pair<QPointer<QObject>, std::function<void()>>> after_paint; // steps the paint waits for
    };
    Paints &paints_of(QWidget *top);
    qint64 now_ms() const;
    // Notes a widget's paint as its window's latest.
    void painted(QWidget *widget);
    // How long until a frame has passed since the window's last paint (0 when it has).
    qint64 frame_left(QWidget *top);
    void repaint_later(QWidget *top);
    void send_request_at_frame_end(QWidget *top);
    static void run_in_own_turn(QObject *context, std::function<void()> step);

    QElapsedTimer clock_;
    QHash<QWidget *, Paints> windows_; // by top-level widget
    bool sending_request_ = false;
};
