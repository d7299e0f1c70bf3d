#include "BenchSupport.h"
#include "CutDependencyGraph.h"
#include "CutLayer.h"
#include "CutOrder.h"
#include "CutOrderRequest.h"
#include "CutSetting.h"
#include "PathShape.h"
#include "PathTree.h"
#include "WorkArea.h"

#include <benchmark/benchmark.h>

#include <QLoggingCategory>
#include <QRandomGenerator>

#include <cmath>
#include <memory>
#include <vector>

namespace {

struct Job
{
    explicit Job(int count)
    {
        setting.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
        QRandomGenerator rng(42);
        for (int i = 0; i < count; ++i) {
            const Point2 c(float(rng.bounded(6000)) / 10.0f, float(rng.bounded(4000)) / 10.0f);
            const float r = 0.5f + float(rng.bounded(40)) / 10.0f;
            owned.emplace_back(benchPolygon(c, r, 4 + int(rng.bounded(9)), &setting));
            shapes.append(owned.back().get());
        }
    }
    CutSetting setting;
    std::vector<std::unique_ptr<PathShape>> owned;
    QVector<Shape *> shapes;
};

// Score order of closed paths scattered over a 600 × 400 bed. Each run orders fresh paths
// (the order rotates and reverses them); making and freeing them is not timed.
void orderJob(benchmark::State &state, int flags)
{
    qInstallMessageHandler(quietMessages);
    WorkArea::instance().bedWidth = 600;
    WorkArea::instance().bedHeight = 400;
    for (auto _ : state) {
        state.PauseTiming();
        auto job = std::make_unique<Job>(int(state.range(0)));
        auto tree = std::make_unique<PathTree>();
        tree->logTiming = false;
        tree->build(job->shapes, false, false, true);
        auto graph = std::make_unique<CutDependencyGraph>();
        for (Shape *s : job->shapes)
            graph->createNode(s, 0);
        graph->collectReady();
        CutOrderRequest r;
        r.shapes = job->shapes;
        r.criteria = {CutOrderRequest::Criterion_Score};
        r.flags = flags;
        r.direction = Point2(0, 1);
        r.graph = graph.get();
        r.tree = tree.get();
        state.ResumeTiming();
        orderShapes(r);
        benchmark::DoNotOptimize(r.position);
        state.PauseTiming();
        graph.reset();
        tree.reset();
        job.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
void BM_OrderAllFlags(benchmark::State &state)
{
    orderJob(state, 0x1 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100);
}

// The same without backlash hiding, whose penalties weaken the search bounds.
void BM_OrderAllButBacklash(benchmark::State &state)
{
    orderJob(state, 0x1 | 0x4 | 0x8 | 0x20 | 0x40 | 0x80 | 0x100);
}

BENCHMARK(BM_OrderAllButBacklash)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)
        ->Complexity();
BENCHMARK(BM_OrderAllFlags)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)
        ->Complexity();

// Containment of glyph-sized outlines (16 corners, a few millimetres) inside one frame.
void BM_ContainmentGlyphsInFrame(benchmark::State &state)
{
    qInstallMessageHandler(quietMessages);
    const int count = int(state.range(0));
    CutSetting setting;
    setting.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
    std::vector<std::unique_ptr<PathShape>> owned;
    QVector<Shape *> shapes;
    auto *frame = new PathShape;
    frame->verts.edit() = {PathVertex(Point2(-5, -5)), PathVertex(Point2(505, -5)),
                           PathVertex(Point2(505, 505)), PathVertex(Point2(-5, 505))};
    frame->prims.edit() = {{PathPrim::Line, 0, 1}, {PathPrim::Line, 1, 2}, {PathPrim::Line, 2, 3},
                           {PathPrim::Line, 3, 0}};
    frame->invalidate();
    frame->cutSetting = &setting;
    owned.emplace_back(frame);
    shapes.append(frame);
    const int side = int(std::ceil(std::sqrt(double(count))));
    const float pitch = 500.0f / float(side);
    for (int i = 0; i < count; ++i) {
        const Point2 c((float(i % side) + 0.5f) * pitch, (float(i / side) + 0.5f) * pitch);
        owned.emplace_back(benchPolygon(c, pitch * 0.35f, 16, &setting));
        shapes.append(owned.back().get());
    }
    for (auto _ : state) {
        PathTree tree;
        tree.logTiming = false;
        tree.build(shapes, false, false, true);
        benchmark::DoNotOptimize(tree.nodes.data());
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_ContainmentGlyphsInFrame)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
