#pragma once

// The main of a ledger benchmark: its widgets need an application around the run. The figures are
// taken with the widget shown on the offscreen platform, until what changed has been painted.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

// Counts the paint events every widget of the application receives.
class PaintCounter : public QObject
{
public:
    PaintCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }

    long long paints = 0;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            ++paints;
        return false;
    }
};

// Handles the pending events (layout requests, then the repaint they cause) until the window has
// been painted again; false when it never was.
inline bool process_until_painted(PaintCounter &counter)
{
    const long long before = counter.paints;
    for (int i = 0; i < 1000 && counter.paints == before; ++i)
        QCoreApplication::processEvents();
    return counter.paints != before;
}

// Splits each timed step into the fill (the page's own call) and the layout and paint after it;
// reported as the counters "fill_ms" and "paint_ms", means per iteration, with "paints", the paint
// events of the widgets per iteration.
class SplitTimer
{
public:
    explicit SplitTimer(const PaintCounter &counter) : counter_(counter), paints_(counter.paints) {}

    void start() { timer_.start(); }
    void filled() { fill_ns_ += timer_.nsecsElapsed(); }
    void painted()
    {
        total_ns_ += timer_.nsecsElapsed();
        ++steps_;
    }
    void report(benchmark::State &state) const
    {
        if (steps_ == 0)
            return;
        state.counters["fill_ms"] = double(fill_ns_) / double(steps_) / 1e6;
        state.counters["paint_ms"] = double(total_ns_ - fill_ns_) / double(steps_) / 1e6;
        state.counters["paints"] = double(counter_.paints - paints_) / double(steps_);
    }

private:
    const PaintCounter &counter_;
    long long paints_;
    QElapsedTimer timer_;
    qint64 fill_ns_ = 0;
    qint64 total_ns_ = 0;
    long long steps_ = 0;
};

inline int run_widget_benchmarks(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
