// The drawing tools on a bed of 10,000 shapes: a pointer move of the line tool while it adds
// points (its rubber-band step undone and made again, the snap to the scene) and a drag update
// of the rectangle tool. Each must fit one 60 Hz frame (16 ms).
#include "CanvasBenchScene.h"

#include "LineTool.h"
#include "ToolFactory.h"

#include <random>

namespace {

constexpr int ShapeCount = 10000;

class Scene : public CanvasBenchScene
{
public:
    explicit Scene(int tool)
    {
        std::mt19937 rng(13);
        std::uniform_real_distribution<float> unit(0, 1);
        for (int i = 0; i < ShapeCount; ++i) {
            const Point2 at(unit(rng) * BedWidth, unit(rng) * BedHeight);
            const float size = 2 + unit(rng) * 10;
            if (i % 2)
                doc.addShape(benchRect(at, size, size * 0.6f, layer(i)), false);
            else
                doc.addShape(benchLine(at, at + Point2(size, size * (unit(rng) - 0.5f)), layer(i)),
                             false);
        }
        showCanvas(tool);
        doc.boundsIndex();
    }
};

std::vector<QPoint> pointerPath(QPoint around)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> d(-150, 150);
    std::vector<QPoint> path;
    for (int i = 0; i < 256; ++i)
        path.push_back(around + QPoint(d(rng), d(rng)));
    return path;
}

// A pointer move with the button up after two placed points: the rubber-band point follows.
void LineToolAddingMove(benchmark::State &state)
{
    Scene scene(ToolId_Line);
    scene.click(Point2(250, 200));
    scene.click(Point2(300, 200));
    auto *line = dynamic_cast<LineTool *>(scene.canvas->tool());
    if (!line || line->state != 2) {
        state.SkipWithError("the line tool is not adding points");
        return;
    }
    const std::vector<QPoint> path = pointerPath(scene.screenOf(Point2(300, 200)));
    size_t i = 0;
    for (auto _ : state)
        scene.send(QEvent::MouseMove, path[i++ % path.size()], Qt::NoButton, Qt::NoButton);
}

// A drag update of the rectangle tool: snap, guides and the new box.
void RectangleDragUpdate(benchmark::State &state)
{
    Scene scene(ToolId_Rectangle);
    const QPoint start = scene.screenOf(Point2(250, 200));
    scene.send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    const std::vector<QPoint> path = pointerPath(start);
    size_t i = 0;
    for (auto _ : state)
        scene.send(QEvent::MouseMove, path[i++ % path.size()], Qt::NoButton, Qt::LeftButton);
    scene.send(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
}

} // namespace

BENCHMARK(LineToolAddingMove)->Unit(benchmark::kMillisecond);
BENCHMARK(RectangleDragUpdate)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
