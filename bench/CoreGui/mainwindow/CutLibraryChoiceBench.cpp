// The rebuild of the material library choice with 10 listed libraries of 5,000 entries each;
// a right click on the choice runs it, so it fits one 60 Hz frame (16 ms).
#include "BenchSupport.h"
#include "WidgetBenchMain.h"

#include "CutLibrary.h"
#include "CutLibraryWidget.h"
#include "Prefs.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void ChoiceRebuildOverTenLibraries(benchmark::State &state)
{
    QTemporaryDir dir;
    Prefs prefs;
    for (int n = 0; n < 10; ++n) {
        CutLibrary lib;
        for (int e = 0; e < int(state.range(0)); ++e) {
            CutSetting s;
            s.subLayers.first().speed = float(e % 400);
            lib.addEntry(QStringLiteral("Material %1").arg(e % 50), float(e % 20), QStringLiteral("Entry %1").arg(e),
                         QString(), s, false);
        }
        const QString path = dir.path() + QStringLiteral("/lib%1.czt").arg(n);
        lib.save(path);
        prefs.materialLibraries.append(path);
    }
    CutLibraryWidget dock(&prefs, nullptr);
    for (auto _ : state)
        dock.on_cmbLibraryChoice_customContextMenuRequested(QPoint());
}
BENCHMARK(ChoiceRebuildOverTenLibraries)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
