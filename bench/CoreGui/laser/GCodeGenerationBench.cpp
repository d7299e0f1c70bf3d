/*
 * Times the writing of a whole GRBL job into memory, with no connection or controller involved.
 * The paths are built once before the timed loop, and each pass generates the same job into a new
 * byte array. The bytes of all passes are summed to give the throughput.
 */
#include "CutSetting.h"
#include "JobParameters.h"
#include "PathShape.h"
#include "Protocol_GRBL.h"
#include "SubLayer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// One million cut segments: a thousand paths of a thousand zig-zag segments each.
void GenerateMillionSegments(benchmark::State &state)
{
    CutSetting setting;
    setting.name = QStringLiteral("Cut");
    setting.subLayers.first().speed = 20.0f;
    setting.subLayers.first().maxPower = 60.0f;
    std::vector<std::unique_ptr<PathShape>> paths;
    QVector<Shape *> shapes;
    for (int p = 0; p < 1000; ++p) {
        auto path = std::make_unique<PathShape>();
        QVector<PathVertex> verts;
        QVector<PathPrim> prims;
        // 1,001 vertices make 1,000 lines, as the first vertex has no predecessor to join. Odd
        // vertices sit 0.1 mm higher, so each segment changes direction.
        for (int i = 0; i <= 1000; ++i) {
            PathVertex v(Point2(float(i) * 0.25f, float(p) * 0.3f + float(i % 2) * 0.1f));
            v.cp1 = Point2(float(i % 7) / 7.0f, 0.0f);
            verts.append(v);
            if (i > 0)
                prims.append(PathPrim{PathPrim::Line, i - 1, i});
        }
        path->verts = verts;
        path->prims = prims;
        // The paths only borrow the setting, which therefore has to outlive them.
        path->cutSetting = &setting;
        shapes.append(path.get());
        paths.push_back(std::move(path));
    }
    Protocol_GRBL grbl;
    JobParameters job;
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray out;
        grbl.GenerateJob(shapes, job, out);
        bytes += out.size();
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(state.iterations() * 1000000);
}

} // namespace

BENCHMARK(GenerateMillionSegments)->Unit(benchmark::kMillisecond)->Iterations(3);
