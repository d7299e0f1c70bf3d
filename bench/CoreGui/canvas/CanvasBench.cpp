// A repaint of the whole bed, a pointer move over the canvas into a tool that hovers as the
// selection tool does (object and grid snap, then the alignment guides), and the click hit
// test, on scenes of lines, rectangles and curves over 8 layers: each must fit one 60 Hz
// frame (16 ms).
#include "CanvasBenchScene.h"

#include "Snapping.h"
#include "ToolFactory.h"
#include "UIToolWithGuides.h"

#include <QPixmap>

#include <random>

namespace {

// Half the shapes crowd into this corner, so zooming in there is the dense case.
const Rect2 DenseArea(40, 40, 60, 40);

// Hovers as the selection tool will: snap with the preferences, then the guides.
class HoverTool : public UIToolWithGuides
{
public:
    using UIToolWithGuides::UIToolWithGuides;

    void mouseDown(Point2) override {}
    void refresh() override {}
    void mouseMove(Point2 p) override
    {
        lastSnap.reset();
        SnapPointWithPrefs(viewState(), p, nullptr, -1, -1, &lastSnap, 0, false, canvasPrefs());
        updateGuides(true, false, &lastSnap, p);
        benchmark::DoNotOptimize(p);
    }
    void mouseUp(Point2) override {}
    void paint(QPainter *) override {}
    const char *name() const override { return "Hover"; }

    static UITool *make(EditWindow *canvas) { return new HoverTool(canvas); }
};

PathShape *curveShape(Point2 a, float w, float h, CutSetting *s)
{
    auto *p = new PathShape;
    p->verts.edit() = {PathVertex(a, a + Point2(0, h), Point2(1, 0)),
                       PathVertex(a + Point2(w, 0), Point2(1, 0), a + Point2(w, h))};
    p->prims.edit() = {{PathPrim::Cubic, 0, 1}};
    p->cutSetting = s;
    p->invalidate();
    return p;
}

class Scene : public CanvasBenchScene
{
public:
    explicit Scene(int count)
    {
        std::mt19937 rng(count);
        std::uniform_real_distribution<float> unit(0, 1);
        for (int i = 0; i < count; ++i) {
            const bool dense = i % 2 == 1;
            const Rect2 area = dense ? DenseArea : Rect2(0, 0, BedWidth, BedHeight);
            const Point2 at(area.x + unit(rng) * area.width, area.y + unit(rng) * area.height);
            const float size = dense ? 0.5f + unit(rng) * 2 : 2 + unit(rng) * 10;
            CutSetting *s = layer(i);
            switch (i % 3) {
            case 0:
                doc.addShape(benchLine(at, at + Point2(size, size * (unit(rng) - 0.5f)), s), false);
                break;
            case 1:
                doc.addShape(benchRect(at, size, size * 0.6f, s), false);
                break;
            default:
                doc.addShape(curveShape(at, size, size * 0.7f, s), false);
                break;
            }
        }
        RegisterToolMaker(ToolId_Selection, &HoverTool::make);
        showCanvas(ToolId_Selection);
    }

    ~Scene()
    {
        canvas.reset();
        UnregisterToolMaker(ToolId_Selection);
    }

    void view(bool zoomed)
    {
        if (zoomed)
            canvas->zoomToRect(Point2(60, 55), Point2(80, 70));
        else
            canvas->zoomToRect(Point2(0, 0), Point2(BedWidth, BedHeight));
    }
};

// Pointer positions spread over the widget; the same for every run.
std::vector<QPoint> pointerPath()
{
    std::vector<QPoint> points;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(0, 799), y(0, 599);
    for (int i = 0; i < 256; ++i)
        points.emplace_back(x(rng), y(rng));
    return points;
}

void PointerMove(benchmark::State &state)
{
    Scene scene(int(state.range(0)));
    scene.view(state.range(1) != 0);
    const std::vector<QPoint> path = pointerPath();
    size_t i = 0;
    scene.doc.boundsIndex();
    for (auto _ : state) {
        scene.hover(path[i++ % path.size()]);
    }
}

void ClickHitTest(benchmark::State &state)
{
    Scene scene(int(state.range(0)));
    scene.view(state.range(1) != 0);
    const std::vector<QPoint> path = pointerPath();
    size_t i = 0;
    const float tolerance =
        scene.prefs.clickSelectTolerance() * scene.canvas->viewState().viewMmPerPixel;
    scene.doc.boundsIndex();
    QVector<Shape *> hits;
    for (auto _ : state) {
        hits.clear();
        const Point2 w = scene.canvas->screenToWorld(path[i++ % path.size()]);
        scene.doc.shapesNear(w, tolerance, hits, false, true);
        benchmark::DoNotOptimize(hits.data());
    }
}

// A repaint of the whole bed: outline or filled view (half the layers fill), antialiasing
// off or on.
void Repaint(benchmark::State &state)
{
    Scene scene(int(state.range(0)));
    scene.prefs.filledView = state.range(1) != 0;
    scene.prefs.antialiasing = state.range(2) != 0;
    for (int i = 4; i < 8; ++i)
        scene.settings[size_t(i)].subLayers.first().type = 1;
    scene.view(false);
    for (auto _ : state) {
        const QPixmap shot = scene.canvas->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
}

// What the first pointer move after an edit pays: the index is built again.
void IndexRebuild(benchmark::State &state)
{
    Scene scene(int(state.range(0)));
    for (auto _ : state) {
        ++shapeGeometryRevision;
        benchmark::DoNotOptimize(&scene.doc.boundsIndex());
    }
}

} // namespace

BENCHMARK(PointerMove)
        ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
        ->ArgNames({"shapes", "zoomed"})
        ->Unit(benchmark::kMicrosecond);
BENCHMARK(ClickHitTest)
        ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
        ->ArgNames({"shapes", "zoomed"})
        ->Unit(benchmark::kMicrosecond);
BENCHMARK(Repaint)
        ->ArgsProduct({{10000}, {0, 1}, {0, 1}})
        ->ArgNames({"shapes", "filled", "antialiasing"})
        ->Unit(benchmark::kMillisecond);
BENCHMARK(IndexRebuild)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
