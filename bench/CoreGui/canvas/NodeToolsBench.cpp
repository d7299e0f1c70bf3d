// The node editing tool's hover (node and segment pickers, then snapping) with a selection of
// paths, and the scissor's hover (the nearest segment over the whole document through the
// bounds index, then the cut search), on a bed of 10,000 shapes: each must fit one 60 Hz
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
#include "ToolFactory.h"
#include "UndoManager.h"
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
    explicit Scene(int tool)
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
        canvas = std::make_unique<EditWindow>();
        canvas->resize(800, 600);
        canvas->setMouseTracking(true);
        canvas->setTool(tool);
        canvas->zoomToRect(Point2(0, 0), Point2(BedWidth, BedHeight));
        doc.boundsIndex();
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

    std::array<std::unique_ptr<CutLayer>, 8> records;
    std::array<CutSetting, 8> settings;
    Prefs prefs;
    ProjectDocument doc;
    ShapeList selection{ShapeList::Kind_Selection};
    std::unique_ptr<EditWindow> canvas;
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
        const QPoint p = path[i++ % path.size()];
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(p), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(scene.canvas.get(), &e);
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
