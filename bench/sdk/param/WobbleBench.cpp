// The wobble of a long polyline as the card marker asks for it: 100 mm of 10,000 vertices at a
// space of 0.05 mm, 96,001 samples. Should stay under 50 ms. The complexity runs grow samples
// and vertices together; the fit should come out linear (O(N)), not quadratic.
#include "pen/WobblePathProc.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A zigzag of the given number of vertices whose length is close to 100 mm.
std::vector<Point2dConcept<double>> zigzag(int vertices, double length)
{
    std::vector<Point2dConcept<double>> points;
    points.reserve(static_cast<std::size_t>(vertices));
    const double step = length / (vertices - 1);
    for (int i = 0; i < vertices; ++i)
        points.push_back({i * step * std::cos(0.1), (i % 2) * step * std::sin(0.1)});
    return points;
}

WobblePathProc sineWobble(double space)
{
    WobbleParam par;
    par.bEnable = true;
    par.wobbleType = 1;
    par.wobbleSpace = static_cast<float>(space);
    WobblePathProc proc;
    proc.setWobblePar(par);
    return proc;
}

void BM_Wobble100mmOf10000Vertices(benchmark::State &state)
{
    const auto points = zigzag(10000, 100.0);
    const WobblePathProc proc = sineWobble(0.05);
    for (auto _ : state) {
        std::vector<Point2dConcept<double>> out;
        proc.doWobble(points, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Wobble100mmOf10000Vertices)->Unit(benchmark::kMillisecond);

// N vertices over N / 100 mm at space 0.05: about 9.6 N samples.
void BM_WobbleGrowing(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    const auto points = zigzag(n, n / 100.0);
    const WobblePathProc proc = sineWobble(0.05);
    for (auto _ : state) {
        std::vector<Point2dConcept<double>> out;
        proc.doWobble(points, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_WobbleGrowing)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace
