// DXF import of many bulged polylines on five layers, with and without joining, and of one long
// chain of LINEs joined into an outline, at several sizes so the fit shows whether the cost is
// linear in the file size.
#include "DXFTranslator.h"

#include "Prefs.h"
#include "ProgramPointers.h"
#include "Shape.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cmath>
#include <memory>
#include <utility>

namespace {

// n closed LWPOLYLINEs of eight vertices, every other segment bulged, spread over five layers.
QByteArray makeDxf(int n)
{
    QByteArray dxf = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n";
    for (int l = 0; l < 5; ++l)
        dxf += "0\nLAYER\n2\nL" + QByteArray::number(l) + "\n62\n" + QByteArray::number(l + 1) + "\n";
    dxf += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    static const double ring[8][2] = {{0, 0}, {1, 0}, {2, 0.5}, {2, 1.5}, {1, 2}, {0, 2}, {-0.5, 1.5}, {-0.5, 0.5}};
    for (int i = 0; i < n; ++i) {
        const double x = (i % 300) * 3.0, y = (i / 300) * 3.0;
        dxf += "0\nLWPOLYLINE\n8\nL" + QByteArray::number(i % 5) + "\n90\n8\n70\n1\n";
        for (int k = 0; k < 8; ++k) {
            dxf += "10\n" + QByteArray::number(x + ring[k][0]) + "\n20\n" + QByteArray::number(y + ring[k][1]) + '\n';
            if (k % 2)
                dxf += "42\n0.25\n";
        }
    }
    dxf += "0\nENDSEC\n0\nEOF\n";
    return dxf;
}

// One outline of n single LINE entities, each starting where the last ended, as many drawing
// programs write a polygon; the automatic closing joins them into one closed path.
QByteArray makeLineChainDxf(int n)
{
    QByteArray dxf = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    dxf.reserve(n * 80);
    auto corner = [n](int i) {
        const double t = 6.283185307179586 * (i % n) / n;
        return std::make_pair(500.0 * std::cos(t), 500.0 * std::sin(t));
    };
    for (int i = 0; i < n; ++i) {
        const auto a = corner(i), b = corner(i + 1);
        dxf += "0\nLINE\n8\n0\n10\n" + QByteArray::number(a.first, 'f', 6) + "\n20\n"
             + QByteArray::number(a.second, 'f', 6) + "\n11\n" + QByteArray::number(b.first, 'f', 6) + "\n21\n"
             + QByteArray::number(b.second, 'f', 6) + '\n';
    }
    dxf += "0\nENDSEC\n0\nEOF\n";
    return dxf;
}

void importDxf(benchmark::State &state, float autoClose, QByteArray (*make)(int) = makeDxf)
{
    Prefs prefs;
    prefs.dxfAutoClose = autoClose;
    Prefs *saved = GlobalPrefs;
    GlobalPrefs = &prefs;
    const QByteArray dxf = make(int(state.range(0)));
    for (auto _ : state) {
        DXFTranslator t;
        t.setPrefs(&prefs);
        std::unique_ptr<Shape> tree(t.importShapes(dxf.constData(), dxf.size()));
        if (!tree)
            state.SkipWithError("nothing imported");
    }
    GlobalPrefs = saved;
    state.SetComplexityN(dxf.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * dxf.size());
}

} // namespace

// 10,000 polylines is the size asked to import in under 0.5 s, without and with joining.
void BM_DxfImport(benchmark::State &state)
{
    importDxf(state, 0.0f);
}
void BM_DxfImportAutoClose(benchmark::State &state)
{
    importDxf(state, 0.01f);
}
BENCHMARK(BM_DxfImport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_DxfImportAutoClose)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// A chain of 10,000 LINEs is asked to import, joined and closed, in under 0.2 s.
void BM_DxfLineChainAutoClose(benchmark::State &state)
{
    importDxf(state, 0.01f, makeLineChainDxf);
}
BENCHMARK(BM_DxfLineChainAutoClose)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
