// A repaint of the whole bed, a pointer move over the canvas into a tool that hovers as the
// selection tool does (object and grid snap, then the alignment guides), and the click hit
// test, on scenes of lines, rectangles and curves over 8 layers: each must fit one 60 Hz
// frame (16 ms).
#include "BenchSupport.h"

#include "CanvasGlobals.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "EditWindow.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "RectShape.h"
#include "ShapeList.h"
#include "Snapping.h"
#include "ToolFactory.h"
#include "UIToolWithGuides.h"
#include "WorkArea.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>

namespace {

constexpr float BedWidth = 600;
constexpr float BedHeight = 400;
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
        SnapPointWithPrefs(p, nullptr, -1, -1, &lastSnap, 0, false);
        updateGuides(true, false, &lastSnap, p);
        benchmark::DoNotOptimize(p);
    }
    void mouseUp(Point2) override {}
    void paint(QPainter *) override {}
    const char *name() const override { return "Hover"; }

    static UITool *make(EditWindow *canvas) { return new HoverTool(canvas); }
};

struct Layers
{
    Layers()
    {
        for (int i = 0; i < 8; ++i) {
            records[size_t(i)] = std::make_unique<CutLayer>(i, Qt::black, 1, false);
            settings[size_t(i)].setLayer(records[size_t(i)].get());
        }
    }
    std::array<std::unique_ptr<CutLayer>, 8> records;
    std::array<CutSetting, 8> settings;
};

PathShape *lineShape(Point2 a, Point2 b, CutSetting *s)
{
    auto *p = new PathShape;
    p->verts.edit() = {PathVertex(a), PathVertex(b)};
    p->prims.edit() = {{PathPrim::Line, 0, 1}};
    p->cutSetting = s;
    p->invalidate();
    return p;
}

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

class Scene
{
public:
    explicit Scene(int count)
    {
        GlobalPrefs = &prefs;
        CurrentDocument = &doc;
        CurrentSelection = &selection;
        WorkArea::instance().bedWidth = BedWidth;
        WorkArea::instance().bedHeight = BedHeight;
        std::mt19937 rng(count);
        std::uniform_real_distribution<float> unit(0, 1);
        for (int i = 0; i < count; ++i) {
            const bool dense = i % 2 == 1;
            const Rect2 area = dense ? DenseArea : Rect2(0, 0, BedWidth, BedHeight);
            const Point2 at(area.x + unit(rng) * area.width, area.y + unit(rng) * area.height);
            const float size = dense ? 0.5f + unit(rng) * 2 : 2 + unit(rng) * 10;
            CutSetting *s = &layers.settings[size_t(i % 8)];
            switch (i % 3) {
            case 0:
                doc.addShape(lineShape(at, at + Point2(size, size * (unit(rng) - 0.5f)), s), false);
                break;
            case 1: {
                auto *r = new RectShape(size, size * 0.6f);
                r->translate(at);
                r->cutSetting = s;
                doc.addShape(r, false);
                break;
            }
            default:
                doc.addShape(curveShape(at, size, size * 0.7f, s), false);
                break;
            }
        }
        RegisterToolMaker(ToolId_Selection, &HoverTool::make);
        canvas = std::make_unique<EditWindow>();
        canvas->resize(800, 600);
        canvas->setMouseTracking(true);
        canvas->setTool(ToolId_Selection);
    }

    ~Scene()
    {
        canvas.reset();
        UnregisterToolMaker(ToolId_Selection);
        while (Shape *s = doc.firstShape()) {
            doc.removeShape(s, false);
            delete s;
        }
        CurrentSelection = nullptr;
        CurrentDocument = nullptr;
        GlobalPrefs = nullptr;
    }

    void view(bool zoomed)
    {
        if (zoomed)
            canvas->zoomToRect(Point2(60, 55), Point2(80, 70));
        else
            canvas->zoomToRect(Point2(0, 0), Point2(BedWidth, BedHeight));
    }

    Layers layers;
    Prefs prefs;
    ProjectDocument doc;
    ShapeList selection{ShapeList::Kind_Selection};
    std::unique_ptr<EditWindow> canvas;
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
        const QPoint p = path[i++ % path.size()];
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(p), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(scene.canvas.get(), &e);
    }
}

void ClickHitTest(benchmark::State &state)
{
    Scene scene(int(state.range(0)));
    scene.view(state.range(1) != 0);
    const std::vector<QPoint> path = pointerPath();
    size_t i = 0;
    const float tolerance = scene.prefs.clickSelectTolerance() * ViewMmPerPixel;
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
        scene.layers.settings[size_t(i)].subLayers.first().type = 1;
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
