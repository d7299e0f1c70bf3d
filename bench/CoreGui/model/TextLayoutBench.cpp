// Text layout speed: a 100-character text must lay out within one 60 Hz frame (16 ms) so that
// typing keeps up; a long welded text shows what the union of its glyphs costs.
#include "BenchSupport.h"
#include "PathShape.h"
#include "TextShape.h"
#include "TextWeld.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <memory>

namespace {

QString sample(int length)
{
    const QString words = QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789 ");
    QString out;
    while (out.size() < length)
        out += words;
    out.truncate(length);
    // A line break every 50 characters, as a label of several lines would have.
    for (int i = 50; i < out.size(); i += 51)
        out.insert(i, QLatin1Char('\n'));
    return out;
}

std::unique_ptr<TextShape> makeText(int length, bool weld)
{
    auto t = std::make_unique<TextShape>();
    t->font.family = t->font.name = QStringLiteral("DejaVu Sans");
    t->font.font = QFont(t->font.name);
    t->height = 5;
    t->weld = weld;
    t->setText(sample(length));
    return t;
}

// One keystroke: the text changes and is laid out again, without the weld (which the canvas
// skips while text is typed).
void BM_TypingHundredCharacters(benchmark::State &state)
{
    auto text = makeText(99, false);
    text->toPath();
    int n = 0;
    for (auto _ : state) {
        text->setText(sample(99) + QChar(QLatin1Char('a' + (n++ % 26))));
        benchmark::DoNotOptimize(text->toPath());
    }
    state.counters["frame_budget_ms"] = 16;
    state.counters["prims"] = text->toPath()->prims.size();
}
BENCHMARK(BM_TypingHundredCharacters)->Unit(benchmark::kMillisecond);

void BM_WeldedTwoThousandCharacters(benchmark::State &state)
{
    TextShape::setWeldFunction(&WeldTextOutline);
    auto text = makeText(2000, true);
    for (auto _ : state) {
        text->markContentChanged();
        benchmark::DoNotOptimize(text->toPath());
    }
    state.counters["prims"] = text->toPath()->prims.size();
}
BENCHMARK(BM_WeldedTwoThousandCharacters)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
