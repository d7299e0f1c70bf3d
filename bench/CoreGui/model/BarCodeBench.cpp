// Bar-code outline speed: the bar-code dialog rebuilds the symbol on every keystroke, so a
// 1,000-byte QR code and a 40-character Code 128 must each build within 50 ms.
#include "BarCodeShape.h"
#include "BarCodeSvgReader.h"
#include "BenchSupport.h"
#include "LayerLists.h"
#include "Palette.h"
#include "PathShape.h"
#include "Prefs.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <memory>

namespace {

QByteArray sample(int length)
{
    const QByteArray words = "Zentrel bar code 0123456789 ";
    QByteArray out;
    // Whole phrases of 28 bytes are added until there are enough, then the surplus is cut: 999
    // bytes take 36 phrases, 1,008 bytes, of which 9 go.
    while (out.size() < length)
        out += words;
    out.truncate(length);
    return out;
}

void buildOnEveryKeystroke(benchmark::State &state, int symbology, int length)
{
    BarCodeShape b;
    b.symbology = symbology;
    b.halfWidth = 25;
    // One byte short, because the loop appends a letter to reach the full length. The letter runs
    // from a to z and starts over, so the content differs from that of the build before.
    const QByteArray base = sample(length - 1);
    int n = 0;
    for (auto _ : state) {
        b.content = base + char('a' + (n++ % 26));
        b.buildPath();
        benchmark::DoNotOptimize(b.outline.get());
    }
    // The budget is only reported beside the result; a slower build does not fail the run.
    state.counters["budget_ms"] = 50;
    state.counters["prims"] = b.outline ? b.outline->prims.size() : 0;
}

void BM_QrCodeOfAThousandBytes(benchmark::State &state)
{
    buildOnEveryKeystroke(state, 58, 1000);
}
BENCHMARK(BM_QrCodeOfAThousandBytes)->Unit(benchmark::kMillisecond);

void BM_Code128OfFortyCharacters(benchmark::State &state)
{
    buildOnEveryKeystroke(state, 20, 40);
}
BENCHMARK(BM_Code128OfFortyCharacters)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform when the application object is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    for (int i = 0; i < 32; ++i)
        paletteColours.append(defaultPaletteColour(i));
    Prefs prefs;
    GlobalPrefs = &prefs;
    buildLayerLists();
    // The reader looks up GlobalPrefs at each call, so the pointer has to stay set until the
    // benchmarks are done.
    BarCodeShape::setSvgReader([](const QByteArray &svg) { return readBarCodeSvg(svg, GlobalPrefs); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    freeLayerLists();
    GlobalPrefs = nullptr;
    return 0;
}
