/*
 * Times warping, bitmap resampling and docking on fixed inputs built before each timed loop, so
 * successive runs measure the same work. The outline and docking cases keep their shapes alive
 * across iterations and clear away what each run produced. The two resampling cases drive the
 * worker objects directly with one or four of them, while the bitmap case goes through the
 * warper's own entry point. Docking works on the global current document and undo history, so it
 * swaps its own document in and puts the previous one back afterwards.
 */
#include "BenchSupport.h"
#include "BitmapShape.h"
#include "CutLayer.h"
#include "DeformMap_Worker.h"
#include "DockShapes.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeDeformer.h"
#include "ShapeWarper.h"
#include "UndoManager.h"
#include "WarpMap_Worker.h"
#include "WorkArea.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The warp tool's drag: warpAll(false) of 1,000 outlines of 50 vertices each, 50,000 in all,
// on every pointer move; it must fit a 60 Hz frame (16.7 ms).
void BM_WarpAllFastWhileDragging(benchmark::State &state)
{
    qInstallMessageHandler(quietMessages);
    // Declared before the outlines that are given its address, so it is destroyed after them.
    CutSetting setting;
    setting.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
    std::vector<std::unique_ptr<PathShape>> shapes;
    ShapeWarper warper;
    for (int i = 0; i < 1000; ++i) {
        // Lays the outlines out in 40 columns and 25 rows: i = 999 is centred at (395, 245),
        // inside the 400 by 250 source rectangle set below.
        shapes.emplace_back(benchPolygon(Point2(float(i % 40) * 10 + 5, float(i / 40) * 10 + 5),
                                         4.0f, 50, &setting));
        warper.sources.append(shapes.back().get());
    }
    warper.sourceRect = Rect2(0, 0, 400, 250);
    int k = 0;
    for (auto _ : state) {
        // Runs through 0 to 49 and starts over, so consecutive iterations warp to different
        // corners.
        const float d = float(k++ % 50);
        warper.corner00 = Point2(0, 0);
        warper.corner10 = Point2(400 + d, 10);
        warper.corner11 = Point2(380, 250 + d);
        warper.corner01 = Point2(20 - d, 240);
        warper.warpAll(false);
        // The results are owned here. qDeleteAll frees the shapes but leaves their pointers in the
        // list, so without the clear the next pass would delete them again.
        qDeleteAll(warper.results);
        warper.results.clear();
    }
    state.counters["vertices"] = 50000;
}
BENCHMARK(BM_WarpAllFastWhileDragging)->Unit(benchmark::kMillisecond);

QImage benchImage(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        // Opaque pixels that depend only on position: x = 300, y = 5 gives red 44, green 5 and
        // blue 41.
        for (int x = 0; x < w; ++x)
            line[x] = qRgba(x & 255, y & 255, (x ^ y) & 255, 255);
    }
    return img;
}

// Resampling a 12-megapixel bitmap (4000 x 3000) onto a warped quad, with 1 and with 4
// workers: the time per run and, from the two, the speed-up of the four workers.
void BM_WarpResample12Mpx(benchmark::State &state)
{
    const int count = int(state.range(0));
    QImage src = benchImage(4000, 3000);
    // Just large enough for the quad below, whose corners reach x = 4300 and y = 3200.
    QImage dst(4300, 3200, QImage::Format_ARGB32);
    for (auto _ : state) {
        dst.fill(0);
        std::vector<std::unique_ptr<WarpMap_Worker>> workers;
        for (int k = 0; k < count; ++k) {
            auto w = std::make_unique<WarpMap_Worker>();
            w->source = &src;
            w->dest = &dst;
            // Deals the rows out in turn: with four workers, worker 1 gets start 1 and step 4,
            // meaning rows 1, 5, 9 and so on.
            w->firstRow = k;
            w->rowStep = count;
            w->q0 = Point2(0, 100);
            w->q1 = Point2(4200, 0);
            w->q2 = Point2(4300, 3100);
            w->q3 = Point2(150, 3200);
            workers.push_back(std::move(w));
        }
        // The others start first so that they overlap with worker 0, which runs on the calling
        // thread; a count of 1 therefore starts none. The waits must finish before dst is read and
        // the workers are destroyed at the end of the iteration.
        for (int k = 1; k < count; ++k)
            workers[size_t(k)]->start();
        workers[0]->run();
        for (int k = 1; k < count; ++k)
            workers[size_t(k)]->wait();
        benchmark::DoNotOptimize(dst.constBits());
    }
    state.counters["workers"] = count;
}
// Wall-clock time is needed to show the speed-up, as the calling thread's processor time leaves
// out work done by the other workers.
BENCHMARK(BM_WarpResample12Mpx)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeformResample12Mpx(benchmark::State &state)
{
    const int count = int(state.range(0));
    QImage src = benchImage(4000, 3000);
    QImage dst(4400, 3400, QImage::Format_ARGB32);
    DeformMap_Worker::Grid grid;
    // Fills 33 by 33 nodes row by row, the last at index 32 * 33 + 32 = 1088. Steps of 125 and
    // 93.75 divide 4000 by 3000 pixels into 32 cells each way, and the offset of 100 exceeds the
    // sine swings of 80 and 60, so nodes stay within the destination.
    for (int r = 0; r <= 32; ++r)
        for (int c = 0; c <= 32; ++c)
            grid[size_t(r * 33 + c)] = Point2(100 + c * 125.0f + 80 * std::sin(r * 0.2f),
                                              100 + r * 93.75f + 60 * std::sin(c * 0.2f));
    for (auto _ : state) {
        dst.fill(0);
        std::vector<std::unique_ptr<DeformMap_Worker>> workers;
        for (int k = 0; k < count; ++k) {
            auto w = std::make_unique<DeformMap_Worker>();
            w->source = &src;
            w->dest = &dst;
            w->firstRow = k;
            w->rowStep = count;
            w->grid = grid;
            workers.push_back(std::move(w));
        }
        for (int k = 1; k < count; ++k)
            workers[size_t(k)]->start();
        workers[0]->run();
        for (int k = 1; k < count; ++k)
            workers[size_t(k)]->wait();
        benchmark::DoNotOptimize(dst.constBits());
    }
    state.counters["workers"] = count;
}
BENCHMARK(BM_DeformResample12Mpx)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole warp of a 12-megapixel bitmap as the warp dialog runs it, four workers included.
void BM_WarpBitmapShape12Mpx(benchmark::State &state)
{
    qInstallMessageHandler(quietMessages);
    BitmapShape bitmap;
    bitmap.setImage(benchImage(4000, 3000), false, true, false);
    const Rect2 box = bitmap.boundingBox();
    ShapeWarper warper;
    warper.sourceRect = box;
    // Each corner moves by a different amount along one axis, so the target is no longer a
    // rectangle.
    warper.corner00 = Point2(box.x, box.y + 5);
    warper.corner10 = Point2(box.right() + 10, box.y);
    warper.corner11 = Point2(box.right(), box.top() + 8);
    warper.corner01 = Point2(box.x + 6, box.top());
    for (auto _ : state) {
        std::unique_ptr<Shape> out(warper.warpBitmap(&bitmap));
        benchmark::DoNotOptimize(out.get());
    }
}
BENCHMARK(BM_WarpBitmapShape12Mpx)->Unit(benchmark::kMillisecond)->UseRealTime();

// Docking 100 shapes towards +x among 10,000 obstacles; the command must finish within a second.
void BM_DockAmongObstacles(benchmark::State &state)
{
    qInstallMessageHandler(quietMessages);
    CutSetting setting;
    setting.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
    ProjectDocument doc;
    ProjectDocument *previous = CurrentDocument;
    CurrentDocument = &doc;
    WorkArea &area = WorkArea::instance();
    area.bedWidth = 1000;
    area.bedHeight = 1000;
    for (int i = 0; i < 10000; ++i) {
        // Centres run from 500 to 995 in x and from 5 to 995 in y, within the bed.
        const Point2 c(500 + float(i % 100) * 5.0f, float(i / 100) * 10.0f + 5.0f);
        doc.addShape(benchPolygon(c, 1.5f, 8, &setting), true);
    }
    QVector<Shape *> selection;
    for (int i = 0; i < 100; ++i) {
        // Shape i shares its y with obstacle row i, so a move towards +x meets that row.
        PathShape *s = benchPolygon(Point2(20, float(i) * 10.0f + 5.0f), 3.0f, 8, &setting);
        doc.addShape(s, true);
        selection.append(s);
    }
    Prefs prefs;
    prefs.dockMoveAsGroup = false;
    prefs.dockLockInner = false;
    prefs.dockPadding = 0.5f;
    for (auto _ : state) {
        dockShapes(selection, 0, prefs);
        state.PauseTiming();
        // Puts the shapes back so that the next run docks from the same start. It must come before
        // the clear, which drops the history it needs and keeps it from growing across iterations.
        GlobalUndoManager.undo();
        GlobalUndoManager.clear();
        state.ResumeTiming();
    }
    CurrentDocument = previous;
    GlobalUndoManager.clear();
}
BENCHMARK(BM_DockAmongObstacles)->Unit(benchmark::kMillisecond);

} // namespace
