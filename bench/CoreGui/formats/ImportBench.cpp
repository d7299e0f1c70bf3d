// The PDF object scan with its stream filters over a file of many small compressed streams and
// one large content stream, at several sizes so the fit shows whether the cost is linear.
#include "AITranslator.h"
#include "PDFObject.h"
#include "SVGTranslator.h"

#include "LayerLists.h"
#include "Palette.h"
#include "Prefs.h"
#include "Shape.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDomDocument>
#include <QElapsedTimer>

#include <memory>

#include <zlib.h>

namespace {

QByteArray deflate(const QByteArray &plain)
{
    uLongf n = compressBound(uLong(plain.size()));
    QByteArray out(int(n), '\0');
    compress(reinterpret_cast<Bytef *>(out.data()), &n, reinterpret_cast<const Bytef *>(plain.constData()),
             uLong(plain.size()));
    out.resize(int(n));
    return out;
}

// n small Flate streams and one content stream of contentBytes, as a PDF writer lays them out.
QByteArray makePdf(int n, int contentBytes)
{
    QByteArray pdf = "%PDF-1.5\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    int number = 3;
    for (int i = 0; i < n; ++i) {
        const QByteArray packed =
            deflate("q 1 0 0 1 " + QByteArray::number(i) + " 0 cm 0 0 m 10 10 l S Q % stream " + QByteArray::number(i));
        pdf += QByteArray::number(number++) + " 0 obj\n<< /Filter /FlateDecode /Length " + QByteArray::number(packed.size())
             + " >>\nstream\n" + packed + "\nendstream\nendobj\n";
    }
    QByteArray content;
    content.reserve(contentBytes + 64);
    for (int i = 0; content.size() < contentBytes; ++i)
        content += QByteArray::number(i % 600) + ' ' + QByteArray::number(i % 400) + (i % 2 ? " l\n" : " m\n");
    pdf += QByteArray::number(number++) + " 0 obj\n<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n"
         + content + "\nendstream\nendobj\n";
    pdf += "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
    return pdf;
}

void BM_PdfObjectScan(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QByteArray pdf = makePdf(n, n * 100);
    for (auto _ : state) {
        AITranslator t;
        t.setData(pdf.constData(), pdf.size());
        const bool ok = t.findObject();
        benchmark::DoNotOptimize(ok);
        if (t.objects().size() != n + 2)
            state.SkipWithError("objects missing");
    }
    state.SetComplexityN(pdf.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * pdf.size());
}

// n paths of eight segments (lines, cubics and an arc) in five colours.
QByteArray makeSvg(int n)
{
    static const char *const colours[] = {"#ff0000", "#0000ff", "#00e000", "#000000", "#ff00ff"};
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600mm\" height=\"400mm\" "
                     "viewBox=\"0 0 600 400\">\n";
    for (int i = 0; i < n; ++i) {
        const QByteArray x = QByteArray::number(i % 600), y = QByteArray::number((i / 600) % 400);
        svg += "<path stroke=\"" + QByteArray(colours[i % 5]) + "\" d=\"M" + x + " " + y
             + " l1 0 l0 1 c0.2 0.2 0.4 0.4 0.5 0 l-1 0 a0.5 0.5 0 0 1 -0.5 -0.5 l0 -0.2 c0 -0.1 0.1 -0.2 0.2 -0.2 z\"/>\n";
    }
    svg += "</svg>\n";
    return svg;
}

// One page whose content paints n closed paths in five colours.
QByteArray makePdfPage(int n)
{
    static const char *const colours[] = {"1 0 0 rg", "0 0 1 rg", "0 0.8 0 rg", "0 g", "1 0 1 rg"};
    QByteArray content;
    for (int i = 0; i < n; ++i) {
        const int x = i % 600, y = (i / 600) % 400;
        auto pt = [](int a, int b) { return QByteArray::number(a) + ' ' + QByteArray::number(b) + ' '; };
        content += QByteArray(colours[i % 5]) + ' ' + pt(x, y) + "m " + pt(x + 2, y) + "l " + pt(x + 2, y + 2)
                 + pt(x + 3, y + 3) + pt(x + 1, y + 2) + "c " + pt(x, y + 1) + "l h f\n";
    }
    return "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
           "2 0 obj\n<< /Type /Pages /Count 1 /Kids [3 0 R] >>\nendobj\n"
           "3 0 obj\n<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>\nendobj\n"
           "4 0 obj\n<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
           + "\nendstream\nendobj\n%%EOF\n";
}

} // namespace

// A page of 10,000 paths is the size asked to import in under 0.5 s.
void BM_PdfPageImport(benchmark::State &state)
{
    if (paletteColours.isEmpty()) {
        for (int i = 0; i < 32; ++i)
            paletteColours.append(defaultPaletteColour(i));
        buildLayerLists();
    }
    Prefs prefs;
    Prefs *saved = GlobalPrefs;
    GlobalPrefs = &prefs;
    const QByteArray pdf = makePdfPage(int(state.range(0)));
    for (auto _ : state) {
        AITranslator t;
        t.setPrefs(&prefs);
        std::unique_ptr<Shape> tree(t.importShapes(pdf.constData(), pdf.size()));
        if (!tree)
            state.SkipWithError("nothing imported");
    }
    GlobalPrefs = saved;
    state.SetComplexityN(pdf.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * pdf.size());
}
BENCHMARK(BM_PdfPageImport)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// 10,000 paths is the size asked to import in under 0.5 s. One import runs before the timed
// ones: the first import of a size meets a heap that never held that much, and the first touch
// of each new page (tens of microseconds a page on some virtual machines, where 100,000 paths
// fault in about 40,000 pages) would then outweigh the reading in the fit. Its time is kept as
// first_import_ms.
void BM_SvgImport(benchmark::State &state)
{
    const QByteArray svg = makeSvg(int(state.range(0)));
    QElapsedTimer first;
    first.start();
    {
        SVGTranslator t;
        std::unique_ptr<Shape> tree(t.importShapes(svg.constData(), svg.size()));
    }
    const double firstMs = double(first.nsecsElapsed()) / 1e6;
    for (auto _ : state) {
        SVGTranslator t;
        std::unique_ptr<Shape> tree(t.importShapes(svg.constData(), svg.size()));
        if (!tree)
            state.SkipWithError("nothing imported");
    }
    state.SetComplexityN(svg.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * svg.size());
    state.counters["first_import_ms"] = firstMs;
}
BENCHMARK(BM_SvgImport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The XML parse alone that an SVG import starts with, over the same drawings: the floor under
// BM_SvgImport, which tells the reader's own cost from the parser's.
void BM_SvgDomParse(benchmark::State &state)
{
    const QByteArray svg = makeSvg(int(state.range(0)));
    {
        // Warmed as BM_SvgImport is.
        QDomDocument doc;
        doc.setContent(svg, false);
    }
    for (auto _ : state) {
        QDomDocument doc;
        if (!doc.setContent(svg, false))
            state.SkipWithError("the drawing did not parse");
        benchmark::DoNotOptimize(doc.documentElement());
    }
    state.SetComplexityN(svg.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * svg.size());
}
BENCHMARK(BM_SvgDomParse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// 10,000 streams with a 1 MB content stream is the size asked to stay under 0.25 s.
BENCHMARK(BM_PdfObjectScan)->Arg(1250)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
