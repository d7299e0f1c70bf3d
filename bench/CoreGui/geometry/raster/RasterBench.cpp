// Raster scans at production size: a 300 x 300 mm fill of text-like outlines at 0.1 mm, with and
// without ramps, and a 3,000 x 3,000 pixel picture scanned as dithered rows. Each case reports
// its peak resident memory, which must grow with the lines, not with their square.
#include "BenchSupport.h"
#include "BitmapShape.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "PathShape.h"
#include "ImageScanner.h"
#include "RasterBitmap.h"
#include "RasterScanner.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Appends one closed contour of n vertices and n lines. Indices start at first, so several
// contours can share the same two arrays.
void appendLoop(QVector<PathVertex> &v, QVector<PathPrim> &p, Point2 c, float r, float wobble,
                int n, bool reverse)
{
    const int first = v.size();
    for (int i = 0; i < n; ++i) {
        // Reverse visits the same angles backwards, so a counter winds against its outer contour:
        // with n = 32 it starts at step 32, a full turn, then takes 31, 30 and so on down to 1.
        const float a = float(reverse ? n - i : i) * 6.2831853f / float(n);
        const float rr = r * (1.0f + wobble * std::sin(5.0f * a));
        v.append(PathVertex(Point2(c.x + rr * std::cos(a), c.y + rr * 1.3f * std::sin(a))));
    }
    // The modulo closes the loop: with first = 0 and n = 64 the last line joins vertex 63 to
    // vertex 0.
    for (int i = 0; i < n; ++i)
        p.append({PathPrim::Line, first + i, first + (i + 1) % n});
}

// 1,000 glyph-like outlines on a 300 mm square: a wavy outer contour of 64 segments, most with
// one or two counters of 32 segments, as flattened text gives.
struct TextField
{
    explicit TextField(CutSetting *setting)
    {
        for (int k = 0; k < 1000; ++k) {
            // A grid of 32 columns, where k = 999 lands in column 7 of row 31. An outline reaches
            // at most 3.2 x 1.12 x 1.3 = 4.66 mm from its centre, so the 4.7 mm margin keeps it
            // inside the square and the 9.375 mm pitch keeps neighbours apart.
            const Point2 c(4.7f + float(k % 32) * 9.375f, 4.7f + float(k / 32) * 9.375f * 1.0f);
            auto path = std::make_unique<PathShape>();
            QVector<PathVertex> v;
            QVector<PathPrim> p;
            appendLoop(v, p, c, 3.2f, 0.12f, 64, false);
            // The remainder picks the glyph: 0 is solid, 1 has one centred counter, 2 has two,
            // shifted 1.4 mm up and down.
            if (k % 3 != 0)
                appendLoop(v, p, c + Point2(0, k % 3 == 2 ? 1.4f : 0), 1.1f, 0.05f, 32, true);
            if (k % 3 == 2)
                appendLoop(v, p, c - Point2(0, 1.4f), 1.1f, 0.05f, 32, true);
            path->verts = v;
            path->prims = p;
            path->cutSetting = setting;
            // The arrays were assigned directly, so the path is invalidated once they are
            // complete.
            path->invalidate();
            // The raw pointer stays good after the move below, because moving a unique_ptr leaves
            // the path itself where it is.
            shapes.append(path.get());
            paths.push_back(std::move(path));
        }
    }
    std::vector<std::unique_ptr<PathShape>> paths;
    QVector<Shape *> shapes;
};

void FillTextOutlines(benchmark::State &state)
{
    // Micrometres to millimetres: 100 becomes 0.1.
    const float interval = float(state.range(0)) / 1000.0f;
    const bool ramp = state.range(1) != 0;
    CutSetting setting;
    setting.setLayer(new CutLayer(0, QColor(), 1, true));
    setting.subLayers.first().type = 1;
    setting.subLayers.first().rampLength = ramp ? 0.5f : 0.0f;
    TextField field(&setting);
    RasterScanner scanner;
    // Reset after the outlines are built, so a peak reached while building them is not reported as
    // the scan's.
    resetPeakMemory();
    qint64 vertices = 0;
    for (auto _ : state) {
        scanner.scan(field.shapes, 0, interval, 2.5f, true, false, 0);
        // The caller owns the output taken here; it is freed at the end of each pass, so results
        // do not pile up in the peak.
        std::unique_ptr<PathShape> out(scanner.takeOutput());
        vertices = out ? out->verts.size() : 0;
        benchmark::DoNotOptimize(out.get());
    }
    state.counters["lines"] = double(scanner.lineCount);
    state.counters["vertices"] = double(vertices);
    state.counters["peak_MiB"] = peakMemoryMiB();
}

// A 300 mm picture of 3,000 x 3,000 pixels: a grey ramp crossed by rings, Floyd-Steinberg.
void DitheredPicture(benchmark::State &state)
{
    const int size = int(state.range(0));
    CutSetting setting;
    setting.setLayer(new CutLayer(0, QColor(), 1, true));
    setting.subLayers.first().type = 4;
    setting.ditherMode = 3;
    // 25.4 / 254 is 0.1 mm a pixel, matching the world transform and the line interval below, so
    // each pixel row gets one scan line.
    setting.dpi = 254.0f;
    QImage picture(size, size, QImage::Format_Grayscale8);
    for (int y = 0; y < size; ++y) {
        uchar *row = picture.scanLine(y);
        for (int x = 0; x < size; ++x) {
            const float r = std::hypot(float(x - size / 2), float(y - size / 2));
            // The sine can take the sum down to -64, so 256 is added before the modulo to keep it
            // from going negative: -64 becomes 192, and 300 wraps to 44.
            row[x] = uchar((x * 255 / size + int(64 * std::sin(r * 0.05f)) + 256) % 256);
        }
    }
    RasterBitmap bitmap;
    bitmap.image = picture.convertToFormat(QImage::Format_ARGB32);
    bitmap.world = Transform2(0.1f, 0, 0, 0.1f, 0, 0);
    // The outline is in pixels, and world scales it to millimetres; setUp below takes its
    // rectangle in millimetres.
    bitmap.outline = Rect2(0, 0, float(size), float(size));
    bitmap.setting = &setting;
    const float side = float(size) * 0.1f;
    resetPeakMemory();
    qint64 vertices = 0;
    for (auto _ : state) {
        RasterScanner scanner;
        // Runs the scanner's steps one by one, where FillTextOutlines calls scan(). The order
        // matters: spans must be scanned before they are pruned, and toWorld is set from toScan
        // before the lines are emitted.
        scanner.setUp(Rect2(0, 0, side, side), 0, 0.1f);
        scanner.scanBitmap(bitmap);
        scanner.pruneNarrowSpans();
        scanner.toWorld = scanner.toScan.inverted();
        PathShape out;
        scanner.emitLines(&out, 0, true, false, 0, nullptr);
        vertices = out.verts.size();
        benchmark::DoNotOptimize(out.verts.size());
    }
    state.counters["vertices"] = double(vertices);
    state.counters["peak_MiB"] = peakMemoryMiB();
}

// A 300 mm square of 3 x 3 (or more) overlapping bitmaps of one layer scanned together by the
// image scanner at 0.1 mm, Jarvis dithered.
void MergedBitmaps(benchmark::State &state)
{
    const int perSide = int(state.range(0));
    CutSetting setting;
    setting.setLayer(new CutLayer(0, QColor(), 1, true));
    setting.subLayers.first().type = 4;
    setting.subLayers.first().scanOpt = 2;
    setting.ditherMode = 5;
    const float cell = 300.0f / float(perSide);
    // With perSide 3 a cell is 100 mm and the picture 1,200 pixels wide; with 10 it is 30 mm and
    // 360 pixels.
    const int pixels = int(cell * 10.0f * 1.2f);
    QImage picture(pixels, pixels, QImage::Format_Grayscale8);
    // A diagonal ramp that stays below 255, so it never wraps.
    for (int y = 0; y < pixels; ++y) {
        uchar *row = picture.scanLine(y);
        for (int x = 0; x < pixels; ++x)
            row[x] = uchar((x + y) * 255 / (2 * pixels));
    }
    picture.setDotsPerMeterX(12000);
    picture.setDotsPerMeterY(12000);
    std::vector<std::unique_ptr<BitmapShape>> owned;
    QList<Shape *> bitmaps;
    for (int r = 0; r < perSide; ++r)
        for (int c = 0; c < perSide; ++c) {
            auto bitmap = std::make_unique<BitmapShape>();
            bitmap->cutSetting = &setting;
            bitmap->setImage(picture, false, false, false);
            // Places the bitmaps at cell centres: 50, 150 and 250 mm for perSide 3.
            bitmap->setTransform(Transform2::fromTranslation(
                    Point2((float(c) + 0.5f) * cell, (float(r) + 0.5f) * cell)));
            bitmaps.append(bitmap.get());
            owned.push_back(std::move(bitmap));
        }
    resetPeakMemory();
    qint64 vertices = 0;
    for (auto _ : state) {
        ImageScanner scanner;
        scanner.Scan(bitmaps, 0.0f, false, 0.1f, 2.0f, true);
        // The output is read while its scanner still exists; no output counts as zero vertices.
        vertices = scanner.output ? scanner.output->verts.size() : 0;
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["vertices"] = double(vertices);
    state.counters["peak_MiB"] = peakMemoryMiB();
}

} // namespace

// Intervals in micrometres: halving the interval doubles the lines.
BENCHMARK(FillTextOutlines)
        ->ArgsProduct({{400, 200, 100}, {0, 1}})
        ->ArgNames({"interval_um", "ramp"})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
// Doubling the side doubles the scan lines but quadruples the pixels, so the two peaks show which
// one memory follows.
BENCHMARK(DitheredPicture)->Arg(1500)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(2);
// 9 and 100 bitmaps over the same 300 mm square.
BENCHMARK(MergedBitmaps)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    // Must be set before the application object is built, since Qt picks its platform plugin
    // there; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
