// The whole cut plan build of a design of 5,000 shapes on 5 layers (three of vector cuts, two
// of fills), with its time and peak resident memory.
#include "BenchSupport.h"
#include "CutBuilder.h"
#include "CutLayer.h"
#include "CutPlanDevice.h"
#include "CutSetting.h"
#include "PathShape.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRandomGenerator>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Owns the settings and shapes; list only borrows the shapes' pointers, so a Design must outlive
// each build that reads it. Members are destroyed in reverse order, so the shapes go before the
// settings they point to.
struct Design
{
    explicit Design(int count)
    {
        for (int i = 0; i < 5; ++i) {
            auto setting = std::make_unique<CutSetting>();
            setting->setLayer(new CutLayer(i, QColor(Qt::black), 1, true));
            setting->priority = i;
            setting->name = QStringLiteral("L%1").arg(i);
            // Layers 0 to 2 keep the default sublayer type; 3 and 4 become fills at 0.2 mm.
            if (i >= 3) {
                setting->subLayers[0].type = 1;
                setting->subLayers[0].interval = 0.2f;
                setting->subLayers[0].scanOpt = 0;
            }
            layers.push_back(std::move(setting));
        }
        QRandomGenerator random(7);
        // The fixed seed repeats the design from run to run. Layers are dealt in turn by i % 5, so
        // 5,000 shapes give 1,000 a layer: 3,000 cut and 2,000 filled, with radii from 1 to 7 mm.
        for (int i = 0; i < count; ++i) {
            const Point2 c(float(random.bounded(600.0)), float(random.bounded(400.0)));
            const float r = 1.0f + float(random.bounded(6.0));
            shapes.emplace_back(benchPolygon(c, r, 6 + random.bounded(20), layers.at(i % 5).get()));
            list.append(shapes.back().get());
        }
    }
    std::vector<std::unique_ptr<CutSetting>> layers;
    std::vector<std::unique_ptr<Shape>> shapes;
    QVector<Shape *> list;
};

void BM_PlanBuild(benchmark::State &state)
{
    qInstallMessageHandler(quietMessages);
    Design design(int(state.range(0)));
    CutPlanDevice device;
    size_t planned = 0;
    for (auto _ : state) {
        // A new builder each pass keeps one build's output out of the next.
        CutBuilder builder;
        builder.setOption(CutBuilder::PlanOptimize, true);
        builder.build(design.list, Point2(), &device, Transform2());
        planned = size_t(builder.output.size());
        benchmark::DoNotOptimize(planned);
    }
    state.counters["plan_shapes"] = double(planned);
    state.counters["peak_MiB"] = peakMemoryMiB();
    qInstallMessageHandler(nullptr);
}

} // namespace

BENCHMARK(BM_PlanBuild)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
