// The part of an auto-save that runs in the GUI thread, for the 10,000-path design of the
// project file benchmark: the window waits for it, so it should fit one 60 Hz frame (16.7 ms).
// The file itself is written by the worker, outside the measured time.
#include "AutoSave.h"
#include "Prefs.h"
#include "ProjectDocument.h"
#include "RingDesign.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using RingDesign::buildPalette;
using RingDesign::fillDocument;

void BM_AutoSaveGuiThread(benchmark::State &state)
{
    buildPalette();
    QTemporaryDir dir;
    Prefs prefs;
    prefs.autoSaveSeconds = 0; // no check timer: only the copy is measured
    ProjectDocument doc;
    fillDocument(doc, int(state.range(0)));
    AutoSave::Context c;
    c.prefs = &prefs;
    c.document = [&doc] { return &doc; };
    c.prefsFolder = dir.path();
    c.documentsFolder = dir.path();
    c.processId = 1;
    AutoSave saver(std::move(c));
    for (auto _ : state) {
        doc.modified = true;
        saver.autoSave();
        state.PauseTiming();
        saver.waitForWrite();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_AutoSaveGuiThread)->Arg(10000)->Unit(benchmark::kMillisecond);
