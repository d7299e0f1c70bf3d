#pragma once

#include "BenchSupport.h"

#include <QApplication>

#include <benchmark/benchmark.h>

// The main of a benchmark program that needs widgets, offscreen and without log lines.
inline int runWidgetBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
