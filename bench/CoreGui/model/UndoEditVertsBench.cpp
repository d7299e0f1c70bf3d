// A node drag: every mouse move edits 1,000 vertices of a 10,000-vertex path and merges with
// the step before it. It must fit a 60 Hz frame (16 ms).
#include "BenchSupport.h"
#include "PathShape.h"
#include "UndoEditVerts.h"
#include "UndoManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

void BM_EditVertsDragStep(benchmark::State &state)
{
    qInstallMessageHandler(quietMessages);
    const int vertexCount = int(state.range(0));
    const int edited = int(state.range(1));
    std::unique_ptr<PathShape> path(benchPolygon(Point2(0, 0), 100, vertexCount, nullptr));
    QVector<VertexEdit> edits(edited);
    float offset = 0.0f;
    for (auto _ : state) {
        offset += 0.01f;
        for (int i = 0; i < edited; ++i) {
            const int v = i * (vertexCount / edited);
            edits[i].path = path.get();
            edits[i].index = v;
            edits[i].vertex = path->verts.at(v);
            edits[i].vertex.pos.x += offset;
        }
        // The step swaps, notifies and merges with the drag's step before it.
        GlobalUndoManager.addUndo(new UndoEditVerts(edits));
    }
    GlobalUndoManager.clear();
}

} // namespace

BENCHMARK(BM_EditVertsDragStep)->Args({10000, 1000})->Unit(benchmark::kMillisecond);
