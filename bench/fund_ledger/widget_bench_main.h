#pragma once

// The main of a ledger benchmark: its widgets need an application around the run.

#include <QApplication>

#include <benchmark/benchmark.h>

inline int run_widget_benchmarks(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
