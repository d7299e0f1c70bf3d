// The shape maker's start on 100 overlapping ellipses (within 1 s), and on a bed of 10,000
// shapes with 100 of them selected a warp preview step and a tab tool hover (each within one
// 60 Hz frame, 16 ms).
#include "BenchSupport.h"

#include "CanvasGlobals.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "EditWindow.h"
#include "EllipseShape.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "RectShape.h"
#include "ShapeList.h"
#include "ShapeMakerTool.h"
#include "ToolFactory.h"
#include "UndoManager.h"
#include "WarpTools.h"
#include "WorkArea.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>

namespace {

constexpr float BedWidth = 600;
constexpr float BedHeight = 400;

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

class Scene
{
public:
    Scene()
    {
        GlobalPrefs = &prefs;
        CurrentDocument = &doc;
        CurrentSelection = &selection;
        WorkArea::instance().bedWidth = BedWidth;
        WorkArea::instance().bedHeight = BedHeight;
        for (int i = 0; i < 8; ++i) {
            records[size_t(i)] = std::make_unique<CutLayer>(i, Qt::black, 1, false);
            settings[size_t(i)].setLayer(records[size_t(i)].get());
        }
        canvas = std::make_unique<EditWindow>();
        canvas->resize(800, 600);
        canvas->setMouseTracking(true);
        canvas->zoomToRect(Point2(0, 0), Point2(BedWidth, BedHeight));
    }

    // 10,000 rectangles and polylines at random; the first 100 polylines are selected.
    void fillBed()
    {
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> unit(0, 1);
        QVector<Shape *> chosen;
        for (int i = 0; i < 10000; ++i) {
            const Point2 at(unit(rng) * BedWidth, unit(rng) * BedHeight);
            const float size = 2 + unit(rng) * 12;
            CutSetting *s = &settings[size_t(i % 8)];
            Shape *shape = nullptr;
            if (i % 2) {
                auto *r = new RectShape(size, size * 0.6f);
                r->translate(at);
                r->cutSetting = s;
                shape = r;
            } else {
                shape = polyline(at, size, s);
                if (chosen.size() < 100)
                    chosen.append(shape);
            }
            doc.addShape(shape, false);
        }
        selection.assign(chosen);
        doc.boundsIndex();
    }

    // A 10 × 10 grid of ellipses, each overlapping its neighbours.
    void overlappingEllipses()
    {
        QVector<Shape *> all;
        for (int i = 0; i < 100; ++i) {
            auto *e = new EllipseShape(12, 9);
            e->translate(Point2(50 + 15 * (i % 10), 50 + 12 * (i / 10)));
            e->cutSetting = &settings[0];
            doc.addShape(e, false);
            all.append(e);
        }
        selection.assign(all);
    }

    ~Scene()
    {
        canvas.reset();
        GlobalUndoManager.clear();
        selection.shapes.clear();
        while (Shape *s = doc.firstShape()) {
            doc.removeShape(s, false);
            delete s;
        }
        CurrentSelection = nullptr;
        CurrentDocument = nullptr;
        GlobalPrefs = nullptr;
    }

    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(p), QPointF(p), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas.get(), &e);
    }

    std::array<std::unique_ptr<CutLayer>, 8> records;
    std::array<CutSetting, 8> settings;
    Prefs prefs;
    ProjectDocument doc;
    ShapeList selection{ShapeList::Kind_Selection};
    std::unique_ptr<EditWindow> canvas;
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
    scene.fillBed();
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
    scene.fillBed();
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
