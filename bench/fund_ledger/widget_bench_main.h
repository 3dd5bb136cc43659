#pragma once

// The main of a ledger benchmark: its widgets need an application around the run. The figures are
// taken with the widget shown on the offscreen platform, until what changed has been painted.

#include <QApplication>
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

inline int run_widget_benchmarks(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
