/*
 * Turns bitmaps into one raster path in three stages. Scan has each bitmap drawn on a canvas at
 * the scan pitch and converted into a stored picture plus coverage mask, keyed by the bitmap.
 * scanImages then lays common rows over all of them and cuts each row into burn segments, and
 * buildOutputPath writes those rows as vertices and lines. The last two stages share lines and
 * lineY, which run in parallel, one entry per row, and must be grown and reversed together.
 * Positions are world millimetres outside the pixel loops.
 */
#include "ImageScanner.h"
#include "DebugLog.h"

#include "BitmapShape.h"
#include "CutSetting.h"
#include "DitherEngine.h"
#include "PathShape.h"
#include "PlanFlags.h"
#include "ProgressReporter.h"
#include "RasterBitmap.h"
#include "ScanPathWriter.h"

#include <QDebug>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Lowest bit first, matching bitSet: x = 10 sets bit 2 of byte 1.
inline void setBit(uchar *row, int x)
{
    row[x >> 3] |= uchar(1u << (x & 7));
}

} // namespace

ImageScanner::ImageScanner() = default;

// The scanner owns output, so a path read from it lives until the next Scan with bitmaps or the
// scanner's end.
ImageScanner::~ImageScanner()
{
    delete output;
}

// The reporter is only borrowed and must outlive the scan. Cutting the rows reports in the first
// half of the range, writing the path in the second.
void ImageScanner::setProgress(ProgressReporter *reporter, int base, int range)
{
    progress = reporter;
    progressBase = base;
    progressRange = range;
}

bool ImageScanner::withinPixelBudget(float cols, float rows)
{
    // Written as a negated test so that NaN is refused too. The product is checked as well,
    // because both sides can fit while the area doesn't: 30000 by 9000 is 270,000,000 pixels,
    // above 268,435,456.
    if (!(cols <= maxPixels && rows <= maxPixels))
        return false;
    // The canvas has the rounded size.
    return std::round(double(cols)) * std::round(double(rows)) <= maxCanvasPixels;
}

void ImageScanner::GenerateTargetImage(BitmapShape *bitmap, float p)
{
    if (!bitmap || !(p > 0.0f))
        return;
    try {
        const Transform2 T = bitmap->worldTransform();
        PathShape *outline = bitmap->toPath();
        if (!outline || outline->verts.isEmpty())
            return;
        // Starting from the first vertex instead of an empty rectangle keeps the origin out of the
        // bounds. Mapping each vertex before including it gives a rotated picture its upright
        // world box.
        Rect2 B(T.map(outline->verts.at(0).pos));
        for (const PathVertex &v : outline->verts)
            B.include(T.map(v.pos));
        // The unrounded sizes set the drawing scale further down, while the rounded ones size the
        // canvas. A side under half a pixel rounds to 0 and the bitmap is left out.
        const float cols = B.width / p;
        const float rows = B.height / p;
        const int canvasCols = int(pixelsAcross(B.width, p));
        const int canvasRows = int(pixelsAcross(B.height, p));
        if (!(cols <= maxPixels && rows <= maxPixels) || canvasCols < 1 || canvasRows < 1)
            return;
        // This has to come before the canvas is created, since its purpose is to prevent the
        // allocation.
        if (!withinPixelBudget(cols, rows)) {
            if (DebugLogging())
                qDebug() << "Bad alloc in ImageScanner::GenerateTargetImage";
            return;
        }

        const CutSetting *layer = bitmap->cutSetting;
        const int mode = layer ? layer->ditherMode : DitherEngine::Mode_Threshold;
        // A damaged file's mode burns nothing rather than something unasked for.
        if (mode < DitherEngine::Mode_Threshold || mode > DitherEngine::Mode_EightLevel) {
            qWarning() << "Unknown image mode" << mode << "in ImageScanner::GenerateTargetImage";
            return;
        }
        const QImage source = bitmap->outputImage();
        if (source.isNull())
            return;
        const bool negative = layer && layer->negative;

        QTransform Q = T.toQTransform();
        const QRectF R = Q.mapRect(QRectF(0, 0, source.width(), source.height()));
        if (R.width() <= 0.0 || R.height() <= 0.0)
            return;
        // Whatever the image's own resolution, its transformed box is stretched to cols by rows
        // pixels. trueMatrix then removes the world translation, so the drawing starts at the
        // canvas corner and the world position survives only in B.
        Q = Q * QTransform::fromScale(cols / R.width(), rows / R.height());
        QTransform M = QImage::trueMatrix(Q, source.width(), source.height());
        M.translate(-(M.dx() - std::trunc(M.dx())), -(M.dy() - std::trunc(M.dy())));

        QImage canvas;
        const QSize canvasSize{canvasCols, canvasRows};
        // Swapping rather than copying takes the pixels out of the cache. A copy would share them,
        // and the first write would duplicate the whole canvas.
        if (canvasCache && canvasCache->size() == canvasSize && canvasCache->format() == QImage::Format_ARGB32)
            std::swap(canvas, *canvasCache);
        else
            canvas = QImage(canvasSize, QImage::Format_ARGB32);
        if (canvas.isNull())
            return;
        // Alpha 0 marks what the picture doesn't cover, and the colour beneath it still counts
        // where alpha is ignored. Negative layers use black because the later inversion turns it
        // to white.
        canvas.fill(negative ? QColor(0, 0, 0, 0) : QColor(255, 255, 255, 0));
        {
            // The inner block ends the painter before anything reads the canvas.
            QPainter painter(&canvas);
            // Pass-through layers are drawn without smoothing, so source pixels aren't blended
            // with their neighbours.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, !(layer && layer->passThrough));
            painter.setTransform(M);
            painter.drawImage(0, 0, source);
        }

        DitherEngine engine;
        engine.init(1.0f);
        QImage result;
        // Dot Mode is grey as well: its target is the canvas, read a grey value a pixel.
        const bool grey = mode == DitherEngine::Mode_Grayscale || mode == DitherEngine::Mode_Slice
                || mode == DitherEngine::Mode_DotMode;
        if (mode == DitherEngine::Mode_Halftone) {
            const float cellsPerInch = layer ? layer->cellsPerInch : 50.0f;
            // Pixels per millimetre times 25.4 gives pixels per inch, divided by cells per inch.
            // At a 0.1 mm pitch and 50 cells that is 254 / 50 = 5.08 pixels a cell. The lower
            // limit prevents a division by zero.
            const float cell = canvas.width() / B.width * 25.4f / std::max(1e-3f, cellsPerInch);
            result = engine.halftone(canvas, cell, layer ? layer->halftoneAngle : 22.5f);
        } else if (grey) {
            result = DitherEngine::toGrey(canvas);
        } else {
            result = engine.ditherImage(canvas, mode, 128);
        }
        if (result.isNull())
            return;
        // Inversion must precede the coverage loops, which write white outside the picture; done
        // afterwards it would turn that surround black.
        if (negative)
            result.invertPixels();

        QImage mask = DitherEngine::newMono(result.width(), result.height());
        if (mask.isNull())
            return;
        int subColumns = 1;
        if (grey) {
            // scanImages treats 255 as a gap and burns anything lower. Covered white therefore
            // becomes 254, which keeps it inside the runs, unless the minimum power of the enabled
            // laser is zero. Laser 1 decides when both are enabled.
            int white = 254;
            if (layer) {
                const SubLayer &s = layer->mainSubLayer();
                if (s.enableLaser1)
                    white = s.minPower == 0.0f ? 255 : 254;
                else if (s.enableLaser2)
                    white = s.minPower2 == 0.0f ? 255 : 254;
            }
            for (int y = 0; y < result.height(); ++y) {
                const QRgb *c = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
                uchar *g = result.scanLine(y);
                uchar *m = mask.scanLine(y);
                for (int x = 0; x < result.width(); ++x) {
                    if (c[x] > 0x7F000000u) {
                        setBit(m, x);
                        if (g[x] == 255)
                            g[x] = uchar(white);
                    } else {
                        g[x] = 255;
                    }
                }
            }
        } else {
            // Every canvas pixel owns sub columns of the result: one, or eight in mode 12.
            const int sub = std::max(1, result.width() / std::max(1, canvas.width()));
            subColumns = sub;
            // With a canvas 300 wide and a result 2400 wide, sub is 8 and result column 19 belongs
            // to canvas pixel 2. The limit keeps x / sub inside the canvas row.
            const int w = std::min(result.width(), canvas.width() * sub);
            for (int y = 0; y < result.height() && y < canvas.height(); ++y) {
                const QRgb *c = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
                uchar *r = result.scanLine(y);
                uchar *m = mask.scanLine(y);
                for (int x = 0; x < w; ++x) {
                    // Alpha is the top byte, so this tests alpha of at least 128 whatever the
                    // colour.
                    if (c[x / sub] >= 0x80000000u)
                        setBit(m, x);
                    else
                        setBit(r, x);
                }
            }
        }
        // Once the local canvas goes out of scope the cache is the sole holder again, ready for
        // the next swap. A return before this point leaves the cache empty, and the next call
        // allocates.
        if (canvasCache)
            *canvasCache = canvas;
        TargetImage target{bitmap, result, mask, B};
        target.subColumns = subColumns;
        // Replaces the entry of an earlier call for the same bitmap.
        targetImages.insert(bitmap, target);
    } catch (const std::bad_alloc &) {
        if (DebugLogging())
            qDebug() << "Bad alloc in ImageScanner::GenerateTargetImage";
    } catch (...) {
        qWarning() << "Unexpected error in ImageScanner::GenerateTargetImage";
    }
}

void ImageScanner::Scan(const QList<Shape *> &bitmaps, float scanAngle, bool yMirrored,
                        float pixelSize, float overscan, bool bidirectional)
{
    if (bitmaps.isEmpty())
        return;
    try {
        for (Shape *s : bitmaps) {
            if (s && s->type() == Shape::Kind_Bitmap)
                GenerateTargetImage(static_cast<BitmapShape *>(s), pixelSize);
        }
        delete output;
        output = new PathShape;
        Shape *head = bitmaps.first();
        output->cutSetting = head ? head->cutSetting : nullptr;
        output->powerScale = 1.0f;
        output->planFlags |= PlanFlag_Filled;
        output->scanAngle = scanAngle;
        scanImages(bitmaps, scanAngle, yMirrored, pixelSize, overscan, bidirectional);
    } catch (const std::bad_alloc &) {
        delete output;
        output = nullptr;
        if (DebugLogging())
            qDebug() << "Bad alloc in ImageScanner::Scan";
    } catch (...) {
        delete output;
        output = nullptr;
        qWarning() << "Unexpected error in ImageScanner::Scan";
    }
}

void ImageScanner::scanImages(const QList<Shape *> &bitmaps, float scanAngle, bool yMirrored,
                              float p, float overscan, bool bidirectional)
{
    QVector<const TargetImage *> images;
    // Walking backwards puts the last bitmap first, so it claims its stretch of a row before those
    // beneath it. A bitmap listed twice adds nothing the second time. The pointers lead into
    // targetImages, which must not change while they are in use.
    for (int i = bitmaps.size() - 1; i >= 0; --i) {
        Shape *s = bitmaps.at(i);
        auto it = s && s->type() == Shape::Kind_Bitmap
            ? targetImages.constFind(static_cast<BitmapShape *>(s)) : targetImages.constEnd();
        if (it != targetImages.constEnd())
            images.append(&it.value());
    }
    if (images.isEmpty() || !(p > 0.0f))
        return;
    Rect2 U = images.first()->bounds;
    for (const TargetImage *t : qAsConst(images))
        U.include(t->bounds);

    // One line through the middle of every pixel row, as grey images and fills are scanned:
    // a line on the rows' edges would burn the image half a row off its outline.
    const int count = std::max(1, int(std::ceil(double(U.height) / p - 1e-4)));
    // Rows of earlier calls stay in front, and base marks where this call's begin. The 1e-4 in
    // count stops a quotient such as 37.00001 from adding a 38th row.
    const int base = lineY.size();
    lineY.reserve(base + count);
    lines.resize(base + count);
    // Each centre is computed from its index, so rounding errors don't add up over many rows.
    for (int i = 0; i < count; ++i)
        lineY.append(float(double(U.y) + (i + 0.5) * double(p)));

    QVector<Span> covered;
    for (int i = 0; i < count; ++i) {
        const float y = lineY.at(base + i);
        QVector<ScanSegment> &line = lines[base + i];
        covered.clear();
        for (const TargetImage *E : qAsConst(images)) {
            // The upper edge is excluded, so of two bitmaps that abut exactly only one takes a row
            // lying on the seam.
            if (!(E->bounds.y <= y && y < E->bounds.y + E->bounds.height))
                continue;
            // Rows are laid out from the union's edge, so a centre can lie within the bounds yet
            // past the last pixel row. With a height of 3.74 at 0.1 there are 37 rows, and an
            // offset of 3.72 gives row 37, which is skipped.
            const int row = int(std::floor((y - E->bounds.y) / p));
            if (row < 0 || row >= E->mask.height() || row >= E->image.height())
                continue;
            const uchar *mrow = E->mask.constScanLine(row);
            const uchar *irow = E->image.constScanLine(row);
            const bool grey = E->image.depth() == 8;
            const int w = std::min(E->mask.width(), grey ? E->image.width() : E->image.width());
            const float power = E->bitmap ? E->bitmap->powerScale : 1.0f;
            const float q = p / float(std::max(1, E->subColumns));   // mm per column
            int x = 0;
            while (x < w) {
                // Whole bytes outside the coverage are skipped at once.
                if ((x & 7) == 0 && mrow[x >> 3] == 0) {
                    // May step past w in the last byte, which simply ends the loop.
                    x += 8;
                    continue;
                }
                if (!bitSet(mrow, x)) {
                    ++x;
                    continue;
                }
                const int J = x;
                while (x < w) {
                    if ((x & 7) == 0 && mrow[x >> 3] == 0xFF && x + 8 <= w) {
                        x += 8;
                        continue;
                    }
                    if (!bitSet(mrow, x))
                        break;
                    ++x;
                }
                const int K = std::min(x, w);
                const float a = J * q + E->bounds.x;
                const float b = K * q + E->bounds.x;
                // The row is compared with what higher bitmaps cover before its own stretch is
                // added; the other order would make the bitmap hide itself.
                for (const Span &piece : subtractCoveredSpans(covered, a, b)) {
                    // Pieces are cut at other bitmaps' edges, so they can begin mid-column. Both
                    // sides of a cut round the same way: a cut at column 12.4 ends the left piece
                    // before column 12 and starts the right one on it.
                    int k = pixelReached((double(piece.a) - E->bounds.x) / q);
                    const int last =
                            std::min(pixelReached((double(piece.b) - E->bounds.x) / q), w);
                    while (k < last) {
                        const bool white = grey ? irow[k] == 255 : bitSet(irow, k);
                        if (white) {
                            ++k;
                            continue;
                        }
                        int j = k;
                        while (j < last && !(grey ? irow[j] == 255 : bitSet(irow, j)))
                            ++j;
                        // Columns 3 to 6 dark at 0.1 mm with bounds.x = 10 give a run from 10.3 to
                        // 10.7. Column j is already known to be white or the end, so the search
                        // resumes after it.
                        line.append({k * q + E->bounds.x, j * q + E->bounds.x, power});
                        k = j + 1;
                    }
                }
                // The entire covered stretch is added, white pixels included, which is why opaque
                // white hides the bitmaps below.
                addCoveredSpan(covered, a, b);
            }
        }
        if (progress && i % 128 == 127)
            progress->setValue(progressBase + i * progressRange / 2 / count);
    }
    // Segments arrive bitmap by bitmap, not by position. buildOutputPath takes the first and last
    // as the row's ends for overscan, so they must be in order of x.
    for (int i = base; i < lines.size(); ++i) {
        std::stable_sort(lines[i].begin(), lines[i].end(),
                         [](const ScanSegment &l, const ScanSegment &r) { return l.x0 < r.x0; });
    }
    // Exactly one of the two conditions reverses the row order; a 180 degree scan that is also
    // mirrored cancels out. Rows before base are left alone.
    if ((std::fabs(scanAngle - 180.0f) < 0.001f) != yMirrored) {
        std::reverse(lines.begin() + base, lines.end());
        std::reverse(lineY.begin() + base, lineY.end());
    }
    try {
        buildOutputPath(count, bidirectional, overscan);
    } catch (const std::bad_alloc &e) {
        if (DebugLogging())
            qDebug().noquote() << QString::fromLatin1(e.what()) + ": ran out of memory allocating output data";
    }
}

void ImageScanner::buildOutputPath(int count, bool bidirectional, float overscan)
{
    if (!output)
        return;
    ScanPathWriter writer(output);
    // The shift changes sign with each written row: an offset of 0.05 gives +0.05, then -0.05.
    float c = bidirectional ? scanOffset : 0.0f;
    bool leftToRight = true;
    const int base = lines.size() - count;
    for (int i = base; i < lines.size(); ++i) {
        const QVector<ScanSegment> &line = lines.at(i);
        // Empty rows are skipped before the direction and shift flip, so alternation counts only
        // rows that have segments.
        if (line.isEmpty())
            continue;
        const float g = lineShift + c;
        const float y = lineY.at(i);
        bool firstVertex = true;
        // An overscan point is a line from a vertex to itself, so it extends the travel without
        // drawing a stretch. Whichever vertex comes first in the row, point or run, carries the
        // flag 1.
        auto point = [&](float x) {
            const int v = writer.vertex(Point2(x, y), 1.0f, firstVertex ? 1 : 0);
            firstVertex = false;
            writer.line(v, v);
        };
        auto run = [&](const ScanSegment &s, bool forward) {
            const float from = g + s.x0 + dotCorrection;
            const float to = g + s.x1 - dotCorrection;
            // A correction of 0.05 turns 10.0 to 10.3 into 10.05 to 10.25, and drops runs no
            // longer than twice the correction. firstVertex is untouched then, so the next
            // surviving run still opens the row.
            if (!(from < to))
                return;
            const int a = writer.vertex(Point2(forward ? from : to, y), s.powerScale,
                                        firstVertex ? 1 : 0);
            firstVertex = false;
            const int b = writer.vertex(Point2(forward ? to : from, y), s.powerScale, 0);
            writer.line(a, b);
        };
        if (!bidirectional || leftToRight) {
            if (overscan > 0.0f)
                point(g + line.first().x0 - overscan);
            for (const ScanSegment &s : line)
                run(s, true);
            if (overscan > 0.0f)
                point(g + line.last().x1 + overscan);
        } else {
            // On the way back the row is entered from the right, so the overscan ends, the order
            // of the runs and the ends of each run are all swapped.
            if (overscan > 0.0f)
                point(g + line.last().x1 + overscan);
            for (int s = line.size() - 1; s >= 0; --s)
                run(line.at(s), false);
            if (overscan > 0.0f)
                point(g + line.first().x0 - overscan);
        }
        leftToRight = !leftToRight;
        c = -c;
        const int index = i - base;
        if (progress && index % 128 == 127)
            progress->setValue(progressBase + progressRange / 2 + index * progressRange / 2 / count);
    }
}

// Moves s along [a, b] and emits the gap before each covering span. With [2, 4] and [6, 8]
// covered, 1 to 7 yields [1, 2] and [4, 6]. A fully covered range yields an empty list.
QVector<ImageScanner::Span> ImageScanner::subtractCoveredSpans(const QVector<Span> &covered,
                                                               float a, float b)
{
    QVector<Span> pieces;
    if (covered.isEmpty() || a > covered.last().b || b < covered.first().a) {
        pieces.append({a, b});
        return pieces;
    }
    float s = a;
    for (const Span &span : covered) {
        // Spans that end at or before s have no effect. The break below relies on the list being
        // sorted.
        if (span.b <= s)
            continue;
        if (span.a >= b)
            break;
        if (span.a <= s) {
            s = span.b;
            if (s >= b)
                return pieces;
            continue;
        }
        pieces.append({s, span.a});
        s = span.b;
        if (s >= b)
            return pieces;
    }
    if (s < b)
        pieces.append({s, b});
    return pieces;
}

// Touching spans merge too: adding [2, 5] to [1, 2] and [5, 6] leaves the single span [1, 6]. This
// keeps the list sorted and disjoint, as subtractCoveredSpans requires.
void ImageScanner::addCoveredSpan(QVector<Span> &covered, float a, float b)
{
    if (covered.isEmpty() || a > covered.last().b) {
        covered.append({a, b});
        return;
    }
    if (b < covered.first().a) {
        covered.prepend({a, b});
        return;
    }
    int at = 0;
    while (at < covered.size() && covered.at(at).a <= a)
        ++at;
    int merged;
    // Only the span just before at can contain a, since those after it start beyond a and earlier
    // ones end sooner.
    if (at > 0 && covered.at(at - 1).b >= a) {
        merged = at - 1;
        covered[merged].b = std::max(covered.at(merged).b, b);
    } else {
        covered.insert(at, {a, b});
        merged = at;
    }
    // The grown span may reach several followers. Taking the larger end matters because a
    // swallowed span can end before or after the new one.
    while (merged + 1 < covered.size() && covered.at(merged + 1).a <= covered.at(merged).b) {
        covered[merged].b = std::max(covered.at(merged).b, covered.at(merged + 1).b);
        covered.remove(merged + 1);
    }
}
