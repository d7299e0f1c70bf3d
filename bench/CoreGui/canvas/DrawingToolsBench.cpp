// The drawing tools on a bed of 10,000 shapes: a pointer move of the line tool while it adds
// points (its rubber-band step undone and made again, the snap to the scene) and a drag update
// of the rectangle tool. Each must fit one 60 Hz frame (16 ms).
#include "BenchSupport.h"

#include "CutLayer.h"
#include "CutSetting.h"
#include "EditWindow.h"
#include "LineTool.h"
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
constexpr int ShapeCount = 10000;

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
        std::mt19937 rng(13);
        std::uniform_real_distribution<float> unit(0, 1);
        for (int i = 0; i < ShapeCount; ++i) {
            const Point2 at(unit(rng) * BedWidth, unit(rng) * BedHeight);
            const float size = 2 + unit(rng) * 10;
            CutSetting *s = &settings[size_t(i % 8)];
            if (i % 2) {
                auto *r = new RectShape(size, size * 0.6f);
                r->translate(at);
                r->cutSetting = s;
                doc.addShape(r, false);
            } else {
                auto *p = new PathShape;
                p->addLine(at, at + Point2(size, size * (unit(rng) - 0.5f)));
                p->cutSetting = s;
                doc.addShape(p, false);
            }
        }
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

    QPoint screenOf(Point2 world) const
    {
        const Point2 s = canvas->worldToScreen(world);
        return QPoint(qRound(s.x), qRound(s.y));
    }
    void send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(p), QPointF(p), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas.get(), &e);
    }
    void click(Point2 world)
    {
        send(QEvent::MouseButtonPress, screenOf(world), Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, screenOf(world), Qt::LeftButton, Qt::NoButton);
    }

    std::array<std::unique_ptr<CutLayer>, 8> records;
    std::array<CutSetting, 8> settings;
    Prefs prefs;
    ProjectDocument doc;
    ShapeList selection{ShapeList::Kind_Selection};
    std::unique_ptr<EditWindow> canvas;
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
