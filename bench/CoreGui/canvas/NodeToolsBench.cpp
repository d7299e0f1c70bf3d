// The node editing tool's hover (node and segment pickers, then snapping) with a selection of
// paths, and the scissor's hover (the nearest segment over the whole document through the
// bounds index, then the cut search), on a bed of 10,000 shapes: each must fit one 60 Hz
// frame (16 ms).
#include "CanvasBenchScene.h"

#include "ToolFactory.h"

#include <random>

namespace {

class Scene : public CanvasBenchScene
{
public:
    explicit Scene(int tool)
    {
        scatterShapes();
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
