// The shape maker's start on 100 overlapping ellipses (within 1 s) and on up to 10,000 squares
// overlapping in pairs (the fit must be near N log N, not N²), shift and ctrl selection of a
// band of up to 10,000 hits (N), and on a bed of 10,000
// shapes with 100 of them selected a warp preview step and a tab tool hover (each within one
// 60 Hz frame, 16 ms).
#include "CanvasBenchScene.h"

#include "EllipseShape.h"
#include "RectShape.h"
#include "SelectionTool.h"
#include "ShapeMakerTool.h"
#include "ToolFactory.h"
#include "WarpTools.h"

#include <memory>
#include <random>
#include <vector>

namespace {

class Scene : public CanvasBenchScene
{
public:
    Scene() { showCanvas(ToolId_Selection); }

    // A 10 × 10 grid of ellipses, each overlapping its neighbours.
    void overlappingEllipses()
    {
        QVector<Shape *> all;
        for (int i = 0; i < 100; ++i) {
            auto *e = new EllipseShape(12, 9);
            e->translate(Point2(50 + 15 * (i % 10), 50 + 12 * (i / 10)));
            e->cutSetting = layer(0);
            doc.addShape(e, false);
            all.append(e);
        }
        selection.assign(all);
    }

    // Squares in rows, each pair of neighbours overlapping by a quarter.
    void pairedSquares(int count)
    {
        QVector<Shape *> all;
        for (int i = 0; i < count; ++i) {
            const int pair = i / 2, column = pair % 100, row = pair / 100;
            const Point2 at(2.0f + 5.5f * float(column) + (i % 2 ? 1.5f : 0.0f), 2.0f + 3.0f * float(row));
            Shape *square = benchRect(at, 2.0f, 2.0f, layer(0));
            doc.addShape(square, false);
            all.append(square);
        }
        selection.assign(all);
    }
};

void ShapeMakerPairs(benchmark::State &state)
{
    Scene scene;
    scene.pairedSquares(int(state.range(0)));
    qint64 pairs = 0;
    for (auto _ : state) {
        ShapeMakerTool tool(scene.canvas.get());
        pairs = tool.primPairsExamined();
    }
    state.counters["primitive_pairs"] = double(pairs);
    state.SetComplexityN(state.range(0));
}

// Ctrl over a band that holds every other selected shape and as many new ones.
void SelectionToggle(benchmark::State &state)
{
    const int n = int(state.range(0));
    std::vector<std::unique_ptr<RectShape>> shapes;
    for (int i = 0; i < n * 2; ++i)
        shapes.push_back(std::make_unique<RectShape>(1.0f, 1.0f));
    QVector<Shape *> current, hits;
    for (int i = 0; i < n; ++i)
        current.append(shapes[size_t(i)].get());
    for (int i = 0; i < n; i += 2)
        hits.append(current.at(i));
    for (int i = n; i < n + n / 2; ++i)
        hits.append(shapes[size_t(i)].get());
    QVector<Shape *> out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SelectionTool::SelectionByModifiers(current, hits, true, false, out));
        benchmark::DoNotOptimize(out.size());
    }
    state.SetComplexityN(n);
}

void ShapeMakerStart(benchmark::State &state)
{
    Scene scene;
    scene.overlappingEllipses();
    int regions = 0;
    for (auto _ : state) {
        // Leaving with nothing kept puts the ellipses back for the next round.
        ShapeMakerTool tool(scene.canvas.get());
        regions = tool.regions().size();
    }
    state.counters["regions"] = regions;
}

void WarpPreview(benchmark::State &state)
{
    Scene scene;
    scene.scatterShapes();
    scene.canvas->setTool(ToolId_Warp);
    auto *warp = dynamic_cast<WarpTool *>(scene.canvas->tool());
    const Point2 corner = warp->handles().initial.at(0);
    const Point2 s = scene.canvas->worldToScreen(corner);
    const QPoint start(qRound(s.x), qRound(s.y));
    scene.send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        const QPoint p = start + QPoint(10 + step % 40, 5 + step % 17);
        ++step;
        scene.send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    }
    scene.send(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
}

void TabHover(benchmark::State &state)
{
    Scene scene;
    scene.scatterShapes();
    scene.canvas->setTool(ToolId_AddTabs);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(0, 799), y(0, 599);
    std::vector<QPoint> path;
    for (int i = 0; i < 256; ++i)
        path.emplace_back(x(rng), y(rng));
    size_t i = 0;
    for (auto _ : state)
        scene.send(QEvent::MouseMove, path[i++ % path.size()], Qt::NoButton, Qt::NoButton);
}

} // namespace

BENCHMARK(ShapeMakerStart)->Unit(benchmark::kMillisecond);
BENCHMARK(ShapeMakerPairs)->RangeMultiplier(2)->Range(1250, 10000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(SelectionToggle)->RangeMultiplier(2)->Range(1250, 10000)->Complexity()->Unit(benchmark::kMicrosecond);
BENCHMARK(WarpPreview)->Unit(benchmark::kMillisecond);
BENCHMARK(TabHover)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
