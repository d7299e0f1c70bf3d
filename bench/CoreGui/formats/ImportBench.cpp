// The PDF object scan with its stream filters over a file of many small compressed streams and
// one large content stream, at several sizes so the fit shows whether the cost is linear.
#include "AITranslator.h"
#include "PDFObject.h"
#include "SVGTranslator.h"

#include "Shape.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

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

} // namespace

// 10,000 paths is the size asked to import in under 0.5 s.
void BM_SvgImport(benchmark::State &state)
{
    const QByteArray svg = makeSvg(int(state.range(0)));
    for (auto _ : state) {
        SVGTranslator t;
        t.quiet = true;
        std::unique_ptr<Shape> tree(t.importShapes(svg.constData(), svg.size()));
        if (!tree)
            state.SkipWithError("nothing imported");
    }
    state.SetComplexityN(svg.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * svg.size());
}
BENCHMARK(BM_SvgImport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// 10,000 streams with a 1 MB content stream is the size asked to stay under 0.25 s.
BENCHMARK(BM_PdfObjectScan)->Arg(1250)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
