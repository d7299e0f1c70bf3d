// The job road's own work around the plan and the job bytes, with 10,000 shapes on a
// 600 x 400 mm bed: the shapes to output, the job rectangle and the discard of shapes off the
// bed, and the check of the built plan against the bed. The window waits on both at every
// Start, so together they stay under 50 ms.
#include "BenchSupport.h"
#include "WidgetBenchMain.h"

#include "CutBuilder.h"
#include "DialogScript.h"
#include "FakeJobProtocol.h"
#include "JobRoad.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeList.h"
#include "WorkArea.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int ShapeCount = 10000;

// A grid of small hexagons filling the bed, all on one output layer.
class RoadFixture
{
public:
    RoadFixture()
    {
        CurrentDevice = &protocol.device;
        CurrentProtocol = &protocol;
        CurrentSelection = &selection;
        CurrentDocument = &doc;
        GlobalPrefs = &prefs;
        prefs.discardOutOfBoundsShapes = true;
        WorkArea::instance().setBedSize(Point2(600, 400));
        WorkArea::instance().setBedSizeSecondary(Point2(600, 400));
        setting.doOutput = true;
        for (int i = 0; i < ShapeCount; ++i) {
            const Point2 centre(3.0f + float(i % 125) * 4.75f, 3.0f + float(i / 125) * 4.9f);
            doc.addShape(benchPolygon(centre, 2.0f, 6, &setting), false);
        }
        JobRoad::Context c;
        c.document = [this] { return &doc; };
        c.selection = [this] { return &selection; };
        c.protocol = [this] { return &protocol; };
        c.device = [this] { return &protocol.device; };
        c.prefs = &prefs;
        road = std::make_unique<JobRoad>(std::move(c));
    }
    ~RoadFixture()
    {
        road.reset();
        CurrentDevice = nullptr;
        CurrentProtocol = nullptr;
        CurrentSelection = nullptr;
        CurrentDocument = nullptr;
        GlobalPrefs = nullptr;
    }

    CutSetting setting;
    ProjectDocument doc;
    ShapeList selection{ShapeList::Kind_Selection};
    Prefs prefs;
    FakeJobProtocol protocol;
    std::unique_ptr<JobRoad> road;
};

// What runJob does before the plan is built.
void OutputShapesAndBounds(benchmark::State &state)
{
    DialogScript script; // a question would stop the clock on a dialog
    RoadFixture f;
    const JobRoad::Panel panel;
    for (auto _ : state) {
        QVector<Shape *> shapes;
        f.road->collectOutputShapes(shapes, panel);
        Rect2 bounds;
        bool anyOutside = false;
        f.road->computeOutputBounds(bounds, true, true, anyOutside, panel);
        f.road->discardOutOfBounds(shapes);
        benchmark::DoNotOptimize(shapes.size());
        benchmark::DoNotOptimize(bounds);
    }
    state.counters["shapes"] = ShapeCount;
}
BENCHMARK(OutputShapesAndBounds)->Unit(benchmark::kMillisecond);

// The check of a built plan, with the machine at a position so that the job is moved there.
void PlanBoundsCheck(benchmark::State &state)
{
    DialogScript script;
    RoadFixture f;
    JobRoad::Panel panel;
    panel.startFrom = JobRoad::CurrentPosition;
    f.protocol.position = Point2(1, 1);
    QVector<Shape *> shapes;
    f.road->collectOutputShapes(shapes, panel);
    CutBuilder plan;
    plan.build(shapes, Point2(0, 0), &f.protocol, Transform2());
    for (auto _ : state) {
        const bool go = f.road->planBoundsCheck(plan, panel, Point2(0, 0), false);
        benchmark::DoNotOptimize(go);
    }
    state.counters["planned"] = plan.output.size();
}
BENCHMARK(PlanBoundsCheck)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
