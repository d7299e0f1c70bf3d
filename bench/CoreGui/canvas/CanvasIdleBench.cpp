// The canvas left alone with 10,000 shapes and one selected: how many paints a second it makes
// with its window in the background (the goal is none) and in front (the outline's animation,
// each paint covering the selection only), and the time of one such paint and of a whole-bed
// paint (each within one 60 Hz frame, 16 ms).
#include "CanvasBenchScene.h"

#include "CanvasHost.h"
#include "ToolFactory.h"

#include <QEventLoop>
#include <QTimer>

namespace {

// Runs the event loop for a while, as an idle program does.
void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The window around the canvas, as far as an idle canvas asks it.
class IdleHost : public CanvasHost
{
public:
    void setTool(int) override {}
    void deleteSelection(bool) override {}
    void updateSelectionActions() override {}
    void frameSelection() override {}
    void setPositionText(const QString &) override {}
    bool isBusy() const override { return false; }
    bool isActiveWindow() const override { return active; }
    void setBackgroundCaptureSaveEnabled(bool) override {}
    bool continuousJogActive() const override { return false; }
    void continuousJogPressed(char, int) override {}
    void continuousJogReleased(char, int) override {}
    void jogStep(float, float, bool) override {}
    bool active = false;
};

class Scene : public CanvasBenchScene
{
public:
    explicit Scene(bool active)
    {
        host.active = active;
        scatterShapes();
        selection.assign({selection.shapes.first()});
        showCanvas(ToolId_Selection);
        canvas->setHost(&host);
        canvas->show();
        canvas->notifySelectionChanged();
        idleFor(200);
    }
    IdleHost host;
};

// Paints a second while nothing happens; each iteration waits one second.
void IdlePaintsPerSecond(benchmark::State &state)
{
    Scene scene(state.range(0) != 0);
    int paints = 0;
    int seconds = 0;
    for (auto _ : state) {
        const int before = scene.canvas->paintCount();
        idleFor(1000);
        paints += scene.canvas->paintCount() - before;
        ++seconds;
    }
    state.counters["paints_per_second"] = seconds ? double(paints) / seconds : 0.0;
    state.counters["animating"] = scene.canvas->animating() ? 1 : 0;
}

// One paint of the part an animation tick repaints (the selection), or of the whole bed.
void OnePaint(benchmark::State &state)
{
    Scene scene(true);
    const bool whole = state.range(0) != 0;
    const QRect selectionArea = [&] {
        const Rect2 b = scene.selection.bounds();
        const QRectF r = scene.canvas->worldToScreenTransform().mapRect(QRectF(b.x, b.y, b.width, b.height));
        return r.adjusted(-4, -4, 4, 4).toAlignedRect();
    }();
    const QRect area = whole ? scene.canvas->rect() : selectionArea;
    for (auto _ : state) {
        scene.canvas->repaint(area);
        benchmark::DoNotOptimize(scene.canvas->paintCount());
    }
    state.counters["pixels"] = double(area.width()) * area.height();
}

} // namespace

BENCHMARK(IdlePaintsPerSecond)->ArgName("active")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(OnePaint)->ArgName("whole")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
