// A library of 2,000 graphics: saving it after adding one costs at most twice a plain copy of
// the file, and reading its index takes under 50 ms.
#include "ArtLibrary.h"
#include "RectShape.h"
#include "WidgetBenchMain.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <benchmark/benchmark.h>

namespace {

// Writes a synthetic library file, then times saving and loading through ArtLibrary with a
// stopwatch of its own beside the benchmark's timer. Those readings feed the counters and mark a
// run as failed when it exceeds its limit.
constexpr int GraphicCount = 2000;

// Written straight in the file layout: blobs of a typical thumbnail and design size.
QString makeLibrary(const QTemporaryDir &dir)
{
    const QString path = dir.path() + QStringLiteral("/big.ztart");
    const QByteArray thumb(6000, 't');
    const QByteArray design(3000, 'd');
    const qint64 per = thumb.size() + design.size();
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QDataStream w(&f);
    // The header holds the index offset and the count. With 9,000 bytes a graphic the index starts
    // at 8 + 9,000 * 2,000 = 18,000,008.
    w << quint32(8 + per * GraphicCount) << quint32(GraphicCount);
    for (int i = 0; i < GraphicCount; ++i)
        f.write(thumb + design);
    w.setFloatingPointPrecision(QDataStream::DoublePrecision);
    for (int i = 0; i < GraphicCount; ++i) {
        const QString name = QStringLiteral("graphic %1").arg(i, 4, 10, QLatin1Char('0'));
        // Names fill a fixed 52 UTF-16 units, padded with zeros, so each index entry has the same
        // length.
        for (int u = 0; u < 52; ++u)
            w << quint16(u < name.size() ? name.at(u).unicode() : 0);
        // Graphic 1 has its thumbnail at 9,008 and its design at 15,008.
        const quint32 at = quint32(8 + per * i);
        w << at << quint32(thumb.size()) << quint32(at + thumb.size()) << quint32(design.size()) << 10.0 << 10.0;
    }
    return path;
}

double secondsOf(const std::function<void()> &run)
{
    QElapsedTimer t;
    t.start();
    run();
    return double(t.nsecsElapsed()) * 1e-9;
}

void BM_SaveAfterAddingOne(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString base = makeLibrary(dir);
    const QString work = dir.path() + QStringLiteral("/work.ztart");
    const QString copy = dir.path() + QStringLiteral("/copy.ztart");
    double saving = 0, copying = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // QFile::copy won't overwrite an existing file, so the old one is removed first; each pass
        // then adds to a fresh copy of the base.
        QFile::remove(work);
        QFile::copy(base, work);
        ArtLibrary library;
        library.load(work);
        RectShape rect(5, 5);
        library.addShapes({&rect}, QStringLiteral("added"));
        state.ResumeTiming();
        const double s = secondsOf([&library] { library.save(); });
        state.PauseTiming();
        QFile::remove(copy);
        // Copied after the save, so the file measured is the one at the path the library was
        // loaded from, not the smaller base.
        copying += secondsOf([&] { QFile::copy(work, copy); });
        saving += s;
        state.ResumeTiming();
    }
    // A ratio of totals over the passes, so one slow copy or save weighs less.
    const double ratio = saving / copying;
    state.counters["save_per_copy"] = ratio;
    if (ratio > 2.0)
        state.SkipWithError("saving costs more than twice a copy of the file");
}

void BM_LoadIndex(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString base = makeLibrary(dir);
    double worst = 0;
    for (auto _ : state) {
        ArtLibrary library;
        // Keeps the slowest load, so a single pass above 0.05 s fails the run even if the average
        // is lower.
        worst = qMax(worst, secondsOf([&] { library.load(base); }));
        benchmark::DoNotOptimize(library.entryCount());
    }
    state.counters["worst_ms"] = worst * 1e3;
    if (worst > 0.05)
        state.SkipWithError("reading the index took 50 ms or more");
}

} // namespace

// The count is fixed because the untimed preparation in each pass doesn't count when the benchmark
// library picks its own number of iterations.
BENCHMARK(BM_SaveAfterAddingOne)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LoadIndex)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
