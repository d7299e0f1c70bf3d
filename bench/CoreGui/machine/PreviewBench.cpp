// The job preview and the framing outlines on a plan of 10,000 shapes. Loading the plan may cost
// at most 1.2 times the time estimate alone; drawing it up to the end at most twice what
// QPainter::drawLines takes for the same moves into the same picture; a playback tick once
// everything is drawn has to fit in one 60 Hz frame (16 ms); the outlines of 10,000 paths take
// under a second.
#include "BenchSupport.h"
#include "WidgetBenchMain.h"

#include "CutBuilder.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "CutTimeEstimator.h"
#include "FrameOutlines.h"
#include "Prefs.h"
#include "SimulationWidget.h"
#include "WorkArea.h"

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QTransform>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int ShapeCount = 10000;

// 100 x 100 hexagons of 1.5 mm radius, 4 mm apart, on one line layer.
struct BenchPlan
{
    BenchPlan()
    {
        GlobalPrefs = &prefs;
        prefs.antialiasing = false;
        WorkArea::instance().bedWidth = 400.0f;
        WorkArea::instance().bedHeight = 400.0f;
        layer.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
        layer.subLayers[0].type = 0;
        layer.subLayers[0].speed = 100.0f;
        for (int i = 0; i < ShapeCount; ++i) {
            PathShape *p = benchPolygon(Point2(2.0f + 4.0f * (i % 100), 2.0f + 4.0f * (i / 100)), 1.5f, 6, &layer);
            plan.output.append(p);
            shapes.append(p);
        }
    }
    Prefs prefs;
    CutSetting layer;
    CutBuilder plan;
    QVector<Shape *> shapes;
};

BenchPlan &benchPlan()
{
    static BenchPlan plan;
    return plan;
}

void EstimateAlone(benchmark::State &state)
{
    BenchPlan &b = benchPlan();
    for (auto _ : state) {
        CutTimeEstimator estimator;
        for (Shape *s : qAsConst(b.plan.output))
            estimator.items.append(qMakePair(s, s->cutSetting));
        benchmark::DoNotOptimize(estimator.estimate());
    }
}
BENCHMARK(EstimateAlone)->Unit(benchmark::kMillisecond);

void SetCutPlan(benchmark::State &state)
{
    BenchPlan &b = benchPlan();
    SimulationWidget view;
    for (auto _ : state) {
        view.setCutPlan(&b.plan, Point2(), true);
        benchmark::DoNotOptimize(view.jobTicks());
    }
}
BENCHMARK(SetCutPlan)->Unit(benchmark::kMillisecond);

// Every whole move of the plan in widget pixels, as the view maps them.
QVector<QLineF> planLines(SimulationWidget &view)
{
    QVector<QLineF> lines;
    CutTimeEstimator &e = view.estimator();
    e.restart(false);
    e.targetTime = float(view.jobTicks()) / SimulationWidget::TicksPerSecond;
    Point2 a, c;
    float power = 0.0f, fraction = 0.0f;
    while (e.stepTo(a, c, power, fraction))
        lines << QLineF(view.viewTransform().map(QPointF(a.x, a.y)), view.viewTransform().map(QPointF(c.x, c.y)));
    return lines;
}

void DrawLinesBaseline(benchmark::State &state)
{
    BenchPlan &b = benchPlan();
    SimulationWidget view;
    view.resize(800, 600);
    view.setCutPlan(&b.plan, Point2(), true);
    view.updateViewTransform();
    const QVector<QLineF> lines = planLines(view);
    QImage picture(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLines(lines);
    }
    state.counters["moves"] = lines.size();
}
BENCHMARK(DrawLinesBaseline)->Unit(benchmark::kMillisecond);

void DrawUntilCaughtUp(benchmark::State &state)
{
    BenchPlan &b = benchPlan();
    b.prefs.reduceMotion = true; // one paint draws everything
    SimulationWidget view;
    view.resize(800, 600);
    view.setCutPlan(&b.plan, Point2(), true);
    view.grab();
    for (auto _ : state) {
        view.resetPlayback();
        // A paint through grab(): an offscreen window is never exposed, so repaint() would not paint.
        benchmark::DoNotOptimize(view.grab());
    }
    b.prefs.reduceMotion = false;
}
BENCHMARK(DrawUntilCaughtUp)->Unit(benchmark::kMillisecond);

void PlaybackTickWhenCaughtUp(benchmark::State &state)
{
    BenchPlan &b = benchPlan();
    b.prefs.reduceMotion = true;
    SimulationWidget view;
    view.resize(800, 600);
    view.setCutPlan(&b.plan, Point2(), true);
    view.grab();
    for (auto _ : state) {
        view.setProgress(view.jobTicks());
        benchmark::DoNotOptimize(view.grab());
    }
    b.prefs.reduceMotion = false;
}
BENCHMARK(PlaybackTickWhenCaughtUp)->Unit(benchmark::kMillisecond);

void OutlinesOf10000Paths(benchmark::State &state)
{
    BenchPlan &b = benchPlan();
    for (auto _ : state) {
        FrameOutlines outlines;
        outlines.setShapes(b.shapes, {}, nullptr, nullptr, Point2());
        benchmark::DoNotOptimize(outlines.allContours.size());
    }
}
BENCHMARK(OutlinesOf10000Paths)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
