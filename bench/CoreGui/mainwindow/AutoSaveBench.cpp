// The part of an auto-save that runs in the GUI thread, for the 10,000-path design of the
// project file benchmark: the window waits for it, so it should fit one 60 Hz frame (16.7 ms).
// The file itself is written by the worker, outside the measured time.
#include "AutoSave.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "LayerLists.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProjectDocument.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int vertsPerPath = 100;

void buildPalette()
{
    if (!paletteLayers.isEmpty())
        return;
    for (int n = 0; n < 32; ++n) {
        paletteLayers.append(new CutLayer(n, QColor(Qt::blue), n < 30 ? 1 : 2, false));
        auto *s = new CutSetting;
        s->setLayer(paletteLayers.last());
        vectorLayers.append(s);
    }
}

void fillDocument(ProjectDocument &doc, int paths)
{
    for (int p = 0; p < paths; ++p) {
        auto *path = new PathShape;
        QVector<PathVertex> &v = path->verts.edit();
        v.reserve(vertsPerPath);
        for (int i = 0; i < vertsPerPath; ++i) {
            const double a = 2.0 * M_PI * i / vertsPerPath;
            const double r = 10.0 + std::sin(a * 7 + p) * 0.37;
            v.append(PathVertex(Point2(float((p % 100) * 25 + r * std::cos(a)),
                                       float((p / 100) * 25 + r * std::sin(a)))));
        }
        QVector<PathPrim> &prims = path->prims.edit();
        for (int i = 0; i < vertsPerPath; ++i)
            prims.append(PathPrim{i % 10 == 0 ? PathPrim::Cubic : PathPrim::Line, i, (i + 1) % vertsPerPath});
        path->cutSetting = vectorLayers[p % 30];
        doc.addShape(path, true);
    }
}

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
