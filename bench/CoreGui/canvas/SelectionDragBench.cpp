// The selection tool on a bed of 10,000 shapes: a move-drag update of 100 selected shapes
// (the preview step undone and rebuilt, the object snap and the alignment guides) and a
// repaint of the whole bed with the selection's handles, outline and filled view. Each must
// fit one 60 Hz frame (16 ms).
#include "CanvasBenchScene.h"

#include "SelectionTool.h"
#include "ToolFactory.h"

#include <QPixmap>

#include <random>

namespace {

constexpr int ShapeCount = 10000;
constexpr int SelectedCount = 100;

class Scene : public CanvasBenchScene
{
public:
    Scene()
    {
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> unit(0, 1);
        QVector<Shape *> chosen;
        for (int i = 0; i < ShapeCount; ++i) {
            const Point2 at(unit(rng) * BedWidth, unit(rng) * BedHeight);
            const float size = 2 + unit(rng) * 10;
            Shape *shape = nullptr;
            if (i % 2)
                shape = benchRect(at, size, size * 0.6f, layer(i));
            else
                shape = benchLine(at, at + Point2(size, size * (unit(rng) - 0.5f)), layer(i));
            doc.addShape(shape, false);
            if (i % (ShapeCount / SelectedCount) == 0)
                chosen.append(shape);
        }
        selection.assign(chosen);
        showCanvas(ToolId_Selection);
        tool()->rebuildHandles(false);
    }

    SelectionTool *tool() const { return static_cast<SelectionTool *>(canvas->tool()); }
};

// One pointer move of a move drag, with the alignment guides on (Alt) or off.
void MoveDragUpdate(benchmark::State &state)
{
    Scene scene;
    scene.doc.boundsIndex();
    const Point2 centre = scene.selection.bounds().center();
    const Point2 s = scene.canvas->worldToScreen(centre);
    const QPoint start(qRound(s.x), qRound(s.y));
    scene.send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    if (scene.tool()->mode() != SelectionHandle::Kind_Move) {
        state.SkipWithError("the press did not grab the move handle");
        return;
    }
    if (state.range(0))
        KeyboardModifiers::hold(Qt::AltModifier);
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> d(-120, 120);
    std::vector<QPoint> path;
    for (int i = 0; i < 256; ++i)
        path.push_back(start + QPoint(d(rng), d(rng)));
    size_t i = 0;
    for (auto _ : state)
        scene.send(QEvent::MouseMove, path[i++ % path.size()], Qt::NoButton, Qt::LeftButton);
    KeyboardModifiers::release();
    scene.send(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
}

// A repaint of the whole bed with the selection and its handles, or with nothing selected
// for comparison.
void RepaintWithSelection(benchmark::State &state)
{
    Scene scene;
    scene.prefs.filledView = state.range(0) != 0;
    scene.prefs.antialiasing = state.range(1) != 0;
    if (state.range(2) == 0) {
        scene.selection.clear();
        scene.tool()->rebuildHandles(false);
    }
    for (int i = 4; i < 8; ++i)
        scene.settings[size_t(i)].subLayers.first().type = 1;
    for (auto _ : state) {
        const QPixmap shot = scene.canvas->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
    state.counters["antialiasing"] = scene.prefs.antialiasing ? 1 : 0;
}

} // namespace

BENCHMARK(MoveDragUpdate)->Arg(0)->Arg(1)->ArgNames({"guides"})->Unit(benchmark::kMillisecond);
BENCHMARK(RepaintWithSelection)
        ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
        ->ArgNames({"filled", "antialiasing", "selected"})
        ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
