#include "BenchSupport.h"
#include "BooleanOp.h"
#include "NodeEditor.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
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

#include <algorithm>
#include <cmath>
#include <string>
#include <memory>
#include <vector>

namespace {

// Shapes of an ordering job. Squares are the simplest outline; circles of 24 sides are the
// outline of a 1–5 mm hole, thousands of which make a perforated or engraved sheet; glyphs are
// letter-like outlines of about 40 vertices with corners, rounded strokes and holes.
enum ShapeKind { Kind_Squares, Kind_Circles, Kind_Glyphs };
enum Layout { Layout_Uniform, Layout_Clustered };

// A closed outline through the given points, lines only.
PathShape *benchOutline(const std::vector<Point2> &points, CutSetting *setting)
{
    auto *p = new PathShape;
    QVector<PathVertex> &v = p->verts.edit();
    QVector<PathPrim> &prims = p->prims.edit();
    const int n = int(points.size());
    for (int i = 0; i < n; ++i) {
        v.append(PathVertex(points[size_t(i)]));
        prims.append({PathPrim::Line, i, (i + 1) % n});
    }
    p->invalidate();
    p->cutSetting = setting;
    return p;
}

// A "D"-like glyph of height h at c: a straight stem with two sharp corners, a bowl of 24
// points, and a hole of 12 points following the bowl inside.
void addGlyph(Point2 c, float h, CutSetting *setting, std::vector<std::unique_ptr<PathShape>> &out)
{
    std::vector<Point2> outer, hole;
    const float r = h / 2;
    outer.push_back(c + Point2(-r * 0.8f, -r));
    for (int i = 0; i <= 25; ++i) {
        const float a = -1.5707963f + 3.1415927f * float(i) / 25.0f;
        outer.push_back(c + Point2(std::cos(a) * r * 0.9f, std::sin(a) * r));
    }
    outer.push_back(c + Point2(-r * 0.8f, r));
    // a serif notch on the stem
    outer.push_back(c + Point2(-r * 0.8f, r * 0.3f));
    outer.push_back(c + Point2(-r * 0.95f, r * 0.2f));
    outer.push_back(c + Point2(-r * 0.95f, -r * 0.2f));
    outer.push_back(c + Point2(-r * 0.8f, -r * 0.3f));
    for (int i = 0; i < 12; ++i) {
        const float a = -1.5707963f + 3.1415927f * float(i) / 11.0f;
        hole.push_back(c + Point2(-r * 0.5f + std::cos(a) * r * 0.95f, std::sin(a) * r * 0.6f));
    }
    out.emplace_back(benchOutline(outer, setting));
    out.emplace_back(benchOutline(hole, setting));
}

struct Job
{
    Job(ShapeKind kind, Layout layout, int count, quint32 seed)
    {
        setting.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
        QRandomGenerator rng(seed);
        std::vector<Point2> clusters;
        for (int i = 0; i < 20; ++i)
            clusters.emplace_back(20 + float(rng.bounded(560)), 20 + float(rng.bounded(360)));
        auto place = [&]() {
            if (layout == Layout_Uniform)
                return Point2(float(rng.bounded(6000)) / 10.0f, float(rng.bounded(4000)) / 10.0f);
            // Gaussian spread of 15 mm around one of the cluster centres, kept on the bed.
            const Point2 at = clusters[size_t(rng.bounded(20))];
            const double u = std::max(1e-9, rng.generateDouble()), v = rng.generateDouble();
            const double g = std::sqrt(-2.0 * std::log(u)) * 15.0;
            return Point2(std::clamp(float(at.x + g * std::cos(6.2831853 * v)), 0.0f, 600.0f),
                          std::clamp(float(at.y + g * std::sin(6.2831853 * v)), 0.0f, 400.0f));
        };
        while (int(owned.size()) < count) {
            const Point2 c = place();
            switch (kind) {
            case Kind_Squares:
                owned.emplace_back(benchPolygon(c, 0.5f + float(rng.bounded(40)) / 10.0f,
                                                4 + int(rng.bounded(9)), &setting));
                break;
            case Kind_Circles:
                owned.emplace_back(benchPolygon(c, 0.5f + float(rng.bounded(21)) / 10.0f, 24,
                                                &setting));
                break;
            case Kind_Glyphs:
                addGlyph(c, 3.0f + float(rng.bounded(50)) / 10.0f, &setting, owned);
                break;
            }
        }
        for (auto &p : owned)
            shapes.append(p.get());
    }
    CutSetting setting;
    std::vector<std::unique_ptr<PathShape>> owned;
    QVector<Shape *> shapes;
};

// Score order on a 600 × 400 bed. Each run orders fresh paths (the order rotates and reverses
// them); making and freeing them is not timed.
void orderJob(benchmark::State &state, ShapeKind kind, Layout layout, int flags)
{
    qInstallMessageHandler(quietMessages);
    WorkArea::instance().bedWidth = 600;
    WorkArea::instance().bedHeight = 400;
    for (auto _ : state) {
        state.PauseTiming();
        auto job = std::make_unique<Job>(kind, layout, int(state.range(0)), 42);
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

// Each shape set, layout and flag set is its own family, so that each gets its own complexity
// fit: the default job (inner first, reduce travel, allow reverse), a careful job (all but
// backlash hiding), and every option.
const bool orderBenchmarks = [] {
    const struct { const char *name; ShapeKind kind; } kinds[] = {
        {"squares", Kind_Squares}, {"circles24", Kind_Circles}, {"glyphs", Kind_Glyphs}};
    const struct { const char *name; Layout layout; } layouts[] = {
        {"uniform", Layout_Uniform}, {"clustered", Layout_Clustered}};
    const struct { const char *name; int flags; } flagSets[] = {
        {"0x109", 0x109}, {"0x1ED", 0x1ED}, {"0x1FD", 0x1FD}};
    for (const auto &k : kinds)
        for (const auto &l : layouts)
            for (const auto &f : flagSets) {
                const std::string name = std::string("BM_Order/") + k.name + "/" + l.name + "/"
                        + f.name;
                benchmark::RegisterBenchmark(name.c_str(), orderJob, k.kind, l.layout, f.flags)
                        ->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)
                        ->Complexity();
            }
    return true;
}();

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

// Union of two overlapping wavy rings of 20,000 vertices each, as traced artwork gives them.
void BM_BooleanUnionLargeOutlines(benchmark::State &state)
{
    qInstallMessageHandler(quietMessages);
    const int n = int(state.range(0));
    CutSetting setting;
    setting.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
    auto ring = [&](Point2 centre) {
        std::vector<Point2> points;
        for (int i = 0; i < n; ++i) {
            const float a = 6.2831853f * float(i) / float(n);
            const float r = 100.0f + 3.0f * std::sin(a * 200.0f);
            points.push_back(centre + Point2(std::cos(a), std::sin(a)) * r);
        }
        return std::unique_ptr<PathShape>(benchOutline(points, &setting));
    };
    auto a = ring(Point2(200, 200));
    auto b = ring(Point2(260, 230));
    for (auto _ : state) {
        BooleanOp op;
        op.first = a.get();
        op.second = b.get();
        op.run(BooleanOp::Mode_Union, false, false);
        benchmark::DoNotOptimize(op.result);
        delete op.result;
    }
}
BENCHMARK(BM_BooleanUnionLargeOutlines)->Arg(20000)->Unit(benchmark::kMillisecond);

// The trim search as the scissor tool runs it on every pointer move: a line across a sheet of
// 10,000 small squares; a move must fit in a 60 Hz frame (16.7 ms).
void BM_TrimSearchAmongShapes(benchmark::State &state)
{
    qInstallMessageHandler(quietMessages);
    const int count = int(state.range(0));
    CutSetting setting;
    setting.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
    ProjectDocument doc;
    ProjectDocument *previous = CurrentDocument;
    CurrentDocument = &doc;
    const int side = int(std::ceil(std::sqrt(double(count))));
    for (int i = 0; i < count; ++i) {
        const Point2 c(float(i % side) * 5.0f + 2.5f, float(i / side) * 5.0f + 2.5f);
        PathShape *sq = benchPolygon(c, 1.8f, 4, &setting);
        doc.addShape(sq, true);
    }
    PathShape *cut = benchOutline({Point2(0, 251), Point2(float(side) * 5.0f, 251.0f),
                                   Point2(float(side) * 5.0f, 252.0f), Point2(0, 252)}, &setting);
    doc.addShape(cut, true);
    NodeEditor editor;
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(editor.cutPathAt(cut, 0, float(k++ % 100) / 100.0f));
        editor.clear();
    }
    CurrentDocument = previous;
}
BENCHMARK(BM_TrimSearchAmongShapes)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
