// SVG uses that nest: a drawing whose every level uses the level below twice, against the same
// shapes written out one by one, and the refusal of one that would make too many.
#include "SVGTranslator.h"

#include "BenchSupport.h"
#include "GroupShape.h"
#include "LayerLists.h"
#include "Palette.h"
#include "Prefs.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <algorithm>
#include <memory>

namespace {

const char *const Leaf = "l1 0 l0 1 c0.2 0.2 0.4 0.4 0.5 0 l-1 0 z";

// 2^levels copies of one path: level 0 is the path, each level above uses the one below twice,
// the second copy moved, and the drawing uses the top level once.
QByteArray nestedUseSvg(int levels)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600mm\" height=\"400mm\" viewBox=\"0 0 600 400\">"
                     "<defs><path id=\"u0\" stroke=\"#ff0000\" d=\"M0 0 " + QByteArray(Leaf) + "\"/>\n";
    for (int k = 1; k <= levels; ++k) {
        const QByteArray below = "#u" + QByteArray::number(k - 1);
        const QByteArray dx = QByteArray::number(k % 2 ? 1 << (k / 2) : 0);
        const QByteArray dy = QByteArray::number(k % 2 ? 0 : 1 << (k / 2 - 1));
        svg += "<g id=\"u" + QByteArray::number(k) + "\"><use href=\"" + below + "\"/><use href=\"" + below + "\" x=\""
             + dx + "\" y=\"" + dy + "\"/></g>\n";
    }
    svg += "</defs><use href=\"#u" + QByteArray::number(levels) + "\"/></svg>\n";
    return svg;
}

// The same 2^levels paths, each written where the nested drawing puts its copy.
QByteArray flatSvg(int levels)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600mm\" height=\"400mm\" viewBox=\"0 0 600 400\">\n";
    const int n = 1 << levels;
    for (int i = 0; i < n; ++i) {
        int x = 0, y = 0;
        for (int k = 1; k <= levels; ++k)
            if (i & (1 << (k - 1)))
                (k % 2 ? x : y) += k % 2 ? 1 << (k / 2) : 1 << (k / 2 - 1);
        svg += "<path stroke=\"#ff0000\" d=\"M" + QByteArray::number(x) + " " + QByteArray::number(y) + " "
             + QByteArray(Leaf) + "\"/>\n";
    }
    svg += "</svg>\n";
    return svg;
}

struct BenchLayers
{
    BenchLayers()
    {
        if (paletteColours.isEmpty()) {
            for (int i = 0; i < 32; ++i)
                paletteColours.append(defaultPaletteColour(i));
            buildLayerLists();
        }
        saved = GlobalPrefs;
        GlobalPrefs = &prefs;
    }
    ~BenchLayers() { GlobalPrefs = saved; }
    Prefs prefs;
    Prefs *saved = nullptr;
};

// Imports the drawing and gives its leaf count, or -1 when nothing was imported.
qint64 importLeaves(const QByteArray &svg, const Prefs &prefs)
{
    SVGTranslator t;
    t.setPrefs(&prefs);
    std::unique_ptr<Shape> tree(t.importShapes(svg.constData(), svg.size()));
    if (!tree)
        return -1;
    return tree->type() == Shape::Kind_Group ? static_cast<GroupShape *>(tree.get())->leafShapes().size() : 1;
}

} // namespace

// nested_per_flat: the processor time of the nested drawing's imports over that of the flat one
// of the same shapes (1 when a copy made through uses costs what a written path costs);
// us_per_shape: the nested import's time for each shape it made.
void BM_SvgNestedUse(benchmark::State &state)
{
    BenchLayers layers;
    const int levels = int(state.range(0));
    const QByteArray nested = nestedUseSvg(levels), flat = flatSvg(levels);
    const qint64 shapes = qint64(1) << levels;
    // Warm the heap to the size of both, as the flat benchmark does.
    importLeaves(flat, layers.prefs);
    double nestedNanos = 0, flatNanos = 0;
    for (auto _ : state) {
        const double start = threadNanos();
        const qint64 made = importLeaves(nested, layers.prefs);
        nestedNanos += threadNanos() - start;
        if (made != shapes)
            state.SkipWithError("the nested drawing did not give every copy");
        state.PauseTiming();
        const double flatStart = threadNanos();
        if (importLeaves(flat, layers.prefs) != shapes)
            state.SkipWithError("the flat drawing did not give every path");
        flatNanos += threadNanos() - flatStart;
        state.ResumeTiming();
    }
    state.SetComplexityN(shapes);
    state.counters["nested_per_flat"] = nestedNanos / std::max(1.0, flatNanos);
    state.counters["us_per_shape"] = nestedNanos / 1e3 / double(std::max<int64_t>(1, state.iterations())) / double(shapes);
}
BENCHMARK(BM_SvgNestedUse)->Arg(10)->Arg(14)->Arg(17)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// A drawing that would make 2^levels shapes, past the 1,000,000 the reader takes: the time until
// it is refused, asked to stay within a second or two.
void BM_SvgNestedUseRefused(benchmark::State &state)
{
    BenchLayers layers;
    const QByteArray svg = nestedUseSvg(int(state.range(0)));
    for (auto _ : state) {
        if (importLeaves(svg, layers.prefs) != -1)
            state.SkipWithError("the drawing was not refused");
    }
}
BENCHMARK(BM_SvgNestedUseRefused)->Arg(20)->Arg(24)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(1);
