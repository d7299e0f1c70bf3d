// Save and load of large designs: 10,000 paths of 100 vertices each, and loads of growing size
// to show that reading stays linear in the file size.
#include "BenchSupport.h"
#include "ProjectDocument.h"
#include "RingDesign.h"
#include "ProjectFile.h"

#include <QBuffer>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using RingDesign::buildPalette;
using RingDesign::fillDocument;

QByteArray save(ProjectDocument &doc, int version)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ProjectFile::saveProject(doc, &out, version, QString());
    return out.data();
}

QByteArray projectBytes(int paths, int version)
{
    ProjectDocument doc;
    fillDocument(doc, paths);
    return save(doc, version);
}

void BM_SaveProject(benchmark::State &state)
{
    buildPalette();
    ProjectDocument doc;
    fillDocument(doc, int(state.range(0)));
    const int version = int(state.range(1));
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray data = save(doc, version);
        bytes += data.size();
        benchmark::DoNotOptimize(data.constData());
    }
    state.SetBytesProcessed(bytes);
}

// One pass of Qt's XML reader over the bytes, building nothing; false on a reader error.
bool tokenize(const QByteArray &data, qint64 &tokens)
{
    QBuffer in;
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    QXmlStreamReader r(&in);
    r.setNamespaceProcessing(false);
    tokens = 0;
    while (!r.atEnd()) {
        r.readNext();
        ++tokens;
    }
    return !r.hasError();
}

// load_per_tokenize: the loads' processor time over that of tokenizer passes on the same bytes
// (at most 2 is the aim: building the shapes costs no more than reading the XML once more).
// Each load is followed by one tokenizer pass, so that both meet the same machine, and both are
// summed alike; the tokenizer pass and the document's teardown are outside the timed region.
void BM_LoadProject(benchmark::State &state)
{
    buildPalette();
    const QByteArray data = projectBytes(int(state.range(0)), int(state.range(1)));
    double loadNanos = 0.0;
    double tokenizeNanos = 0.0;
    for (auto _ : state) {
        auto doc = std::make_unique<ProjectDocument>();
        const double loadStart = threadNanos();
        QBuffer in;
        in.setData(data);
        in.open(QIODevice::ReadOnly);
        if (!ProjectFile::readProject(*doc, &in))
            state.SkipWithError("the project did not read");
        benchmark::DoNotOptimize(doc->firstShape());
        loadNanos += threadNanos() - loadStart;

        state.PauseTiming();
        qint64 tokens = 0;
        const double tokenizeStart = threadNanos();
        if (!tokenize(data, tokens))
            state.SkipWithError("the project did not tokenize");
        benchmark::DoNotOptimize(tokens);
        tokenizeNanos += threadNanos() - tokenizeStart;
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * data.size());
    state.SetComplexityN(data.size());
    state.counters["load_per_tokenize"] = loadNanos / qMax(1.0, tokenizeNanos);
}

// The XML reader alone over the same bytes, with nothing built: the floor under a load, which
// shows how much of a load is the tokenizer's (the legacy form is one element per vertex).
void BM_TokenizeProject(benchmark::State &state)
{
    buildPalette();
    const QByteArray data = projectBytes(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        qint64 tokens = 0;
        if (!tokenize(data, tokens))
            state.SkipWithError("the project did not tokenize");
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}

} // namespace

// 10,000 paths of 100 vertices, in the compact and in the legacy form.
BENCHMARK(BM_SaveProject)->Args({10000, 1})->Args({10000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProject)->Args({10000, 1})->Args({10000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokenizeProject)->Args({10000, 1})->Args({10000, 0})->Unit(benchmark::kMillisecond);
// Growing files: the fitted complexity should come out as O(N) in the file size.
BENCHMARK(BM_LoadProject)
        ->ArgsProduct({{1250, 2500, 5000, 10000}, {1}})
        ->Complexity(benchmark::oN)
        ->Unit(benchmark::kMillisecond);
// The same for the legacy form, whose vertices and primitives are one element each.
BENCHMARK(BM_LoadProject)
        ->ArgsProduct({{1250, 2500, 5000, 10000}, {0}})
        ->Complexity(benchmark::oN)
        ->Unit(benchmark::kMillisecond);
