// Points per second through the calibration front: the plain conversion and the corrected one
// over a fitted nine-point block and a 17 × 17 grid. Every jump and mark of a galvo job takes
// this road; the corrected kind should pass 1,000,000 points in under a second.
#include "CalibFunc.h"
#include "LenPar.h"
#include "MvkCal.h"
#include "card/GalvoParam.h"
#include "card/RedlightParam.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

GalvoParam benchGalvo()
{
    GalvoParam g;
    g.bUseCorFile = true;
    g.rotateAngle = 0.5f;
    tagLenPar set;
    set.fieldSize = 120.0;
    set.valSize = 100.0;
    for (int i = 0; i < 9; ++i) {
        const float x = -50.0f + 50.0f * (i % 3), y = 50.0f - 50.0f * (i / 3);
        set.calPar.pt9.points[i] = CalData{x, y, x * 1.01f, y * 0.99f + 0.05f * (i % 3)};
    }
    char path[] = "/tmp/zt-bench-ucf-XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) {
        close(fd);
        MvkCal().saveUcf(path, set); // runs the fit on the set
        std::remove(path);
    }
    g.calPar.pt9 = set.calPar.pt9;
    StackData grid;
    grid.gridSize = 17;
    for (int r = 0; r < 17; ++r) {
        for (int c = 0; c < 17; ++c) {
            const float x = -50.0f + 6.25f * c, y = 50.0f - 6.25f * r;
            grid.points.push_back(CalData{x, y, x + 0.01f * (r % 3), y - 0.01f * (c % 2)});
        }
    }
    g.calPar.grids.push_back(grid);
    return g;
}

void convertSweep(benchmark::State &state, int kind)
{
    const GalvoParam galvo = benchGalvo();
    const RedlightParam red;
    Point2dConcept<int> device{};
    long long sum = 0;
    double x = -49.0;
    for (auto _ : state) {
        x = x > 49.0 ? -49.0 : x + 0.37;
        CalibFunc::LP2DPEX(static_cast<MarkType>(kind), {x, 0.61 * x}, device, galvo, red, false, nullptr);
        sum += device.x;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

void BM_CalibPlainKind2(benchmark::State &state)
{
    convertSweep(state, 2);
}

void BM_CalibCorrectedNinePointGrid17(benchmark::State &state)
{
    convertSweep(state, 1);
}

} // namespace

BENCHMARK(BM_CalibPlainKind2);
BENCHMARK(BM_CalibCorrectedNinePointGrid17);
