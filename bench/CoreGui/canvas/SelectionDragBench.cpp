// The selection tool on a bed of 10,000 shapes: a move-drag update of 100 selected shapes
// (the preview step undone and rebuilt, the object snap and the alignment guides) and a
// repaint of the whole bed with the selection's handles, outline and filled view. Each must
// fit one 60 Hz frame (16 ms).
#include "BenchSupport.h"

#include "CanvasGlobals.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "EditWindow.h"
#include "KeyboardModifiers.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "RectShape.h"
#include "SelectionTool.h"
#include "ShapeList.h"
#include "ToolFactory.h"
#include "UndoManager.h"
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
constexpr int ShapeCount = 10000;
constexpr int SelectedCount = 100;

PathShape *lineShape(Point2 a, Point2 b, CutSetting *s)
{
    auto *p = new PathShape;
    p->verts.edit() = {PathVertex(a), PathVertex(b)};
    p->prims.edit() = {{PathPrim::Line, 0, 1}};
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
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> unit(0, 1);
        QVector<Shape *> chosen;
        for (int i = 0; i < ShapeCount; ++i) {
            const Point2 at(unit(rng) * BedWidth, unit(rng) * BedHeight);
            const float size = 2 + unit(rng) * 10;
            CutSetting *s = &settings[size_t(i % 8)];
            Shape *shape = nullptr;
            if (i % 2) {
                auto *r = new RectShape(size, size * 0.6f);
                r->translate(at);
                r->cutSetting = s;
                shape = r;
            } else {
                shape = lineShape(at, at + Point2(size, size * (unit(rng) - 0.5f)), s);
            }
            doc.addShape(shape, false);
            if (i % (ShapeCount / SelectedCount) == 0)
                chosen.append(shape);
        }
        selection.assign(chosen);
        canvas = std::make_unique<EditWindow>();
        canvas->resize(800, 600);
        canvas->setMouseTracking(true);
        canvas->setTool(ToolId_Selection);
        canvas->zoomToRect(Point2(0, 0), Point2(BedWidth, BedHeight));
        tool()->rebuildHandles(false);
    }

    ~Scene()
    {
        KeyboardModifiers::release();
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

    SelectionTool *tool() const { return static_cast<SelectionTool *>(canvas->tool()); }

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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
