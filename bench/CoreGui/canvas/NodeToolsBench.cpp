// The node editing tool's hover (node and segment pickers, then snapping) with a selection of
// paths, and the scissor's hover (the nearest segment over the whole document through the
// bounds index, then the cut search), on a bed of 10,000 shapes: each must fit one 60 Hz
// frame (16 ms).
#include "CanvasBenchScene.h"

#include "ToolFactory.h"

#include <random>

namespace {

PathShape *polyline(Point2 a, float size, CutSetting *s)
{
    auto *p = new PathShape;
    p->verts.edit() = {PathVertex(a), PathVertex(a + Point2(size, size * 0.3f)),
                       PathVertex(a + Point2(size, size))};
    p->prims.edit() = {{PathPrim::Line, 0, 1}, {PathPrim::Line, 1, 2}};
    p->cutSetting = s;
    p->invalidate();
    return p;
}

class Scene : public CanvasBenchScene
{
public:
    explicit Scene(int tool)
    {
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> unit(0, 1);
        QVector<Shape *> chosen;
        for (int i = 0; i < 10000; ++i) {
            const Point2 at(unit(rng) * BedWidth, unit(rng) * BedHeight);
            const float size = 2 + unit(rng) * 12;
            Shape *shape = nullptr;
            if (i % 2) {
                shape = benchRect(at, size, size * 0.6f, layer(i));
            } else {
                shape = polyline(at, size, layer(i));
                if (chosen.size() < 100)
                    chosen.append(shape);
            }
            doc.addShape(shape, false);
        }
        selection.assign(chosen);
        showCanvas(tool);
        doc.boundsIndex();
    }
};

void Hover(benchmark::State &state)
{
    Scene scene(int(state.range(0)));
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(0, 799), y(0, 599);
    std::vector<QPoint> path;
    for (int i = 0; i < 256; ++i)
        path.emplace_back(x(rng), y(rng));
    size_t i = 0;
    for (auto _ : state) {
        scene.hover(path[i++ % path.size()]);
    }
}

} // namespace

BENCHMARK(Hover)
        ->Arg(ToolId_NodeEdit)
        ->Arg(ToolId_Scissor)
        ->ArgNames({"tool"})
        ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
