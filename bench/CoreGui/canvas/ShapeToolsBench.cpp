// The shape maker's start on 100 overlapping ellipses (within 1 s), and on a bed of 10,000
// shapes with 100 of them selected a warp preview step and a tab tool hover (each within one
// 60 Hz frame, 16 ms).
#include "CanvasBenchScene.h"

#include "EllipseShape.h"
#include "ShapeMakerTool.h"
#include "ToolFactory.h"
#include "WarpTools.h"

#include <random>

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
};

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
BENCHMARK(WarpPreview)->Unit(benchmark::kMillisecond);
BENCHMARK(TabHover)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
