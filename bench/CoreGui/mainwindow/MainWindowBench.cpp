// The main window from construction to its first show: the part of the start-up that the
// 1.25 s splash covers.
#include "BenchSupport.h"

#include "DialogScript.h"
#include "MainWindow.h"
#include "Resources.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void ConstructAndShow(benchmark::State &state)
{
    DialogScript script; // a question would stop the clock on a dialog
    for (auto _ : state) {
        MainWindow window;
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.isVisible());
        state.PauseTiming();
        window.hide();
        QCoreApplication::removePostedEvents(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(ConstructAndShow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir prefs;
    qputenv("ZT_SETTINGSFOLDER", prefs.path().toLocal8Bit());
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    RegisterResources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
