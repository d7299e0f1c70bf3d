// Bitmap rows of the raster scanner: a bitmap is drawn into a target image whose pixel rows
// are the scan lines, converted by its layer's image mode, and each row becomes crossings.
#include "RasterScanner.h"

#include "BitmapShape.h"
#include "CutSetting.h"
#include "DebugLog.h"
#include "DitherEngine.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgressReporter.h"
#include "RasterBitmap.h"

#include <QDebug>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr float greyPower = 0.003937008f;   // 1/254: grey 0 burns at full power
// Compared with width times height held as doubles, so the product cannot overflow an int. An
// ARGB32 pixel takes four bytes, so a target of this size would need 2 GiB.
constexpr double maxTargetPixels = 536870912.0;

// The bitmap's placement as the scan lines see it. The box keeps its size but not its position,
// since the rows are centred on the scan frame's origin when they become crossings.
struct BitmapFrame
{
    Transform2 placed;      // local to scan frame orientation
    float width = 0.0f;     // the outline's extent in the scan frame, millimetres
    float height = 0.0f;
};

// Turns the world transform by the angle, in radians, and boxes the mapped outline corners. A 40 x
// 20 mm outline at a quarter turn gives a frame 20 wide and 40 high.
BitmapFrame frameOf(const RasterBitmap &bitmap, float angle)
{
    BitmapFrame frame;
    frame.placed = bitmap.world;
    frame.placed.rotate(angle);
    // The box has to start at a real corner; growing a default one could draw in a point that
    // belongs to no corner.
    bool first = true;
    Rect2 box;
    for (Point2 corner : bitmap.outline.corners()) {
        const Point2 p = frame.placed.map(corner);
        if (first)
            box = Rect2(p);
        else
            box.include(p);
        first = false;
    }
    frame.width = box.width;
    frame.height = box.height;
    return frame;
}

// The transform that draws the source picture into a target of the given pixel size, turned
// as the scan frame is.
QTransform drawingTransform(const RasterBitmap &bitmap, float angle, double targetWidth,
                            double targetHeight, bool *ok)
{
    const int iw = bitmap.image.width(), ih = bitmap.image.height();
    const QTransform m = bitmap.world.toQTransform() * QTransform().rotateRadians(-angle);
    // trueMatrix moves the turned picture to the origin, so the mapped rectangle gives its size
    // before scaling. A picture flattened to no width or height is refused through ok, ahead of
    // the divisions by that size.
    const QRectF mapped = QImage::trueMatrix(m, iw, ih).mapRect(QRectF(0, 0, iw, ih));
    *ok = mapped.width() > 0 && mapped.height() > 0;
    if (!*ok)
        return QTransform();
    // The scale follows the turn, so it stretches along the target's own axes: a mapped size of
    // 200 x 100 drawn into 400 x 100 pixels gets the factors 2 and 1.
    const QTransform scaled =
            m * QTransform::fromScale(targetWidth / mapped.width(), targetHeight / mapped.height());
    QTransform t = QImage::trueMatrix(scaled, iw, ih);
    // Whole-pixel placement, so pixel-exact pictures stay pixel-exact.
    const double fx = t.dx() - std::trunc(t.dx());
    // Truncation goes towards zero, so a shift of 12.5 becomes 12 and one of -0.5 becomes 0.
    const double fy = t.dy() - std::trunc(t.dy());
    t = t * QTransform::fromTranslate(-fx, -fy);
    return t;
}

// The background has alpha 0, by which the scans later tell uncovered pixels from drawn ones. For
// a negative layer it starts black, because the converted rows are inverted afterwards. A failed
// allocation becomes bad_alloc, which renderBitmapPreview catches.
QImage newTarget(int width, int height, bool negative)
{
    QImage target(width, height, QImage::Format_ARGB32);
    if (target.isNull())
        throw std::bad_alloc();
    const int g = negative ? 0 : 255;
    target.fill(qRgba(g, g, g, 0));
    return target;
}

// The painter is local, so drawing has ended by the time the caller reads the target's rows. With
// smooth off, neighbouring source pixels are not blended.
void drawInto(QImage &target, const RasterBitmap &bitmap, const QTransform &t, bool smooth)
{
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.setTransform(t);
    painter.drawImage(0, 0, bitmap.image);
}

// Millimetres from one pixel to the next along a row: 254 dpi gives 0.1. Pass-through, a missing
// setting and a dpi that is zero, negative or NaN fall back to the line interval, which makes the
// pixels square.
float pixelPitch(const CutSetting *setting, float interval)
{
    if (!setting || setting->passThrough || !(setting->dpi > 0.0f))
        return interval;
    return 25.4f / setting->dpi;
}

} // namespace

// Collects what a scan needs from the shape. The outline is the box of the path's vertices in
// local coordinates, because frameOf applies the world transform itself. A null shape gives a
// default record.
RasterBitmap rasterBitmapOf(BitmapShape *bitmap)
{
    RasterBitmap r;
    if (!bitmap)
        return r;
    r.image = bitmap->outputImage();
    r.world = bitmap->worldTransform();
    if (PathShape *outline = bitmap->toPath()) {
        bool first = true;
        for (const PathVertex &v : outline->verts) {
            if (first)
                r.outline = Rect2(v.pos);
            else
                r.outline.include(v.pos);
            first = false;
        }
    }
    r.powerScale = bitmap->powerScale;
    r.setting = bitmap->cutSetting;
    r.fileName = bitmap->fileName;
    return r;
}

// Writes the angle and interval just when it returns true; otherwise the caller's own values
// stand.
bool RasterScanner::snapPassThrough(const RasterBitmap &bitmap, float &angleDegrees,
                                    float &lineInterval)
{
    const CutSetting *setting = bitmap.setting;
    if (!setting || !setting->passThrough || bitmap.image.isNull() || !std::isfinite(angleDegrees))
        return false;
    // The nearest quarter turn, with halves going away from zero: 44 gives 0, 50 gives 90 and 135
    // gives 180.
    const int snapped = int(std::lround(angleDegrees / 90.0f)) * 90;
    const BitmapFrame frame = frameOf(bitmap, float(snapped) * 0.017453292f);
    float rotation = 0.0f, skew = 0.0f;
    Point2 translation, scale;
    frame.placed.decompose(rotation, translation, scale, skew);
    // Read from the picture's rotation within the scan frame, not from the snapped angle alone,
    // since the world transform may already have turned the picture.
    const bool sideways = std::fabs(std::fabs(rotation * 57.29578f) - 90.0f) < 1e-4f;
    angleDegrees = float(snapped);
    // Gives one scan line to each pixel row that the lines cross. A picture 200 pixels wide, lying
    // sideways in a frame 40 mm high, gets 40 / 200 = 0.2 mm.
    lineInterval = frame.height / float(sideways ? bitmap.image.width() : bitmap.image.height());
    return true;
}

// Builds a target image, reduces it to black and white, masks what the picture leaves uncovered
// and hands the result to the preview, to rampBitmap or to addMonoRows. The early returns add no
// crossings; failed allocations throw.
void RasterScanner::scanBitmap(const RasterBitmap &bitmap)
{
    const CutSetting *setting = bitmap.setting;
    if (!setting || bitmap.image.isNull())
        return;
    const BitmapFrame frame = frameOf(bitmap, angle);
    const float p = pixelPitch(setting, interval);

    QImage target;
    bool exact = false;
    // Pass-through first tries to keep the source pixels one to one. That needs a quarter turn,
    // equal scales and no skew; other placements must be resampled and take the painted route
    // further down.
    if (setting->passThrough) {
        float rotation = 0.0f, skew = 0.0f;
        Point2 translation, scale;
        frame.placed.decompose(rotation, translation, scale, skew);
        const float degrees = rotation * 57.29578f;
        const float turn = std::fabs(degrees);
        const bool quarter = std::fabs(degrees) < 1e-4f || std::fabs(turn - 90.0f) < 1e-4f
                || std::fabs(turn - 180.0f) < 1e-4f;
        if (quarter && std::fabs(std::fabs(scale.x) - std::fabs(scale.y)) <= 2e-4f
            && std::fabs(skew) < 1e-4f) {
            // A fast transformation by a multiple of 90 degrees moves pixels without mixing them,
            // and negative scales become mirrorings.
            target = bitmap.image
                             .transformed(QTransform().rotate(std::round(-degrees)),
                                          Qt::FastTransformation)
                             .mirrored(scale.x < 0, scale.y < 0)
                             .convertToFormat(QImage::Format_ARGB32);
            if (target.isNull())
                throw std::bad_alloc();
            exact = true;
        }
    }
    // Half of what the picture's frame has beyond the scan bounds: 50 mm over 48 mm gives 1 mm.
    imageRowOffset = (frame.height - scanBounds.height) * 0.5f;
    if (!exact) {
        const double wPixels = pixelsAcross(frame.width, interval);
        const double hPixels = pixelsAcross(frame.height, interval);
        // Written as negated comparisons so that NaN is turned away along with sizes below one
        // pixel.
        if (!(wPixels >= 1.0) || !(hPixels >= 1.0))
            return;
        // A target of 24000 x 24000 is 576000000 pixels and is dropped here; nothing is thrown, so
        // the caller sees an empty result.
        if (wPixels * hPixels >= maxTargetPixels) {
            if (DebugLogging())
                qDebug() << "Rotated image exceeds allocation maximum:" << wPixels * hPixels
                         << wPixels << hPixels;
            return;
        }
        bool ok = false;
        const QTransform t = drawingTransform(bitmap, angle, wPixels, hPixels, &ok);
        if (!ok)
            return;
        target = newTarget(int(wPixels), int(hPixels), setting->negative);
        drawInto(target, bitmap, t, !setting->passThrough);
    }

    const int mode = setting->ditherMode;
    if (!setting->passThrough
        && (mode < DitherEngine::Mode_Threshold || mode > DitherEngine::Mode_EightLevel)) {
        // A damaged file's mode burns nothing; it is no shortage of memory.
        qWarning() << "Unknown image mode" << mode << "in RasterScanner::scanBitmap";
        return;
    }
    DitherEngine engine;
    engine.init(1.0f);
    QImage mono;
    if (setting->passThrough) {
        mono = engine.ditherImage(target, DitherEngine::Mode_Threshold, 128);
    } else if (mode == DitherEngine::Mode_Halftone) {
        // The cell size in target pixels: 1000 pixels over 100 mm are 254 to the inch, so 50 cells
        // per inch make a cell of 5.08 pixels.
        const float cell = float(target.width()) / frame.width * 25.4f / setting->cellsPerInch;
        mono = engine.halftone(target, cell, setting->halftoneAngle);
    } else {
        mono = engine.ditherImage(target, mode, threshold);
    }
    if (mono.isNull())
        throw std::bad_alloc();
    // Inverting has to come before the masking; the other way round, the uncovered pixels would
    // turn into burnt ones.
    if (setting->negative)
        mono.invertPixels();

    // An eight-level row holds eight bits for one pixel pitch, so column x of the target is not
    // bit x of the row and the mask cannot be applied. The same ratio explains the p / 8 pitch
    // used for its crossings.
    const bool eightBits = mode == DitherEngine::Mode_EightLevel && !setting->passThrough;
    if (!eightBits) {
        // What the picture does not cover stays unburnt.
        for (int y = 0; y < target.height() && y < mono.height(); ++y) {
            // Bits run from the lowest upwards and a set bit is white, that is, unburnt: column 10
            // sets bit 2 of byte 1.
            const QRgb *src = reinterpret_cast<const QRgb *>(target.constScanLine(y));
            uchar *row = mono.scanLine(y);
            for (int x = 0; x < target.width() && x < mono.width(); ++x)
                if (qAlpha(src[x]) < 128)
                    row[x >> 3] |= uchar(1u << (x & 7));
        }
    }

    if (imageOnly) {
        if (frame.width > 0 && frame.height > 0) {
            // 1000 pixels across 100 mm are recorded as 10000 dots per metre, which lets the
            // preview keep its physical size.
            mono.setDotsPerMeterX(int(float(mono.width()) / frame.width * 1000.0f));
            mono.setDotsPerMeterY(int(float(mono.height()) / frame.height * 1000.0f));
        }
        scanPreviewImage() = mono;
        return;
    }

    const SubLayer &main = setting->subLayers.first();
    // The ramp applies to threshold images alone. Its length goes from millimetres to whole
    // pixels: 2 mm at a pitch of 0.25 reaches 8 pixels.
    if (main.rampLength > 0.0f && mode == DitherEngine::Mode_Threshold && !setting->passThrough) {
        rampBitmap(mono, bitmap, int(main.rampLength / p));
        return;
    }
    // Pixel k covers [k p, (k + 1) p) from the picture's left edge, where the merged image scan
    // burns it too; the picture is centred on the scan frame's origin.
    if (eightBits)
        addMonoRows(mono, p / 8.0f, float(mono.width() / 8) * p * 0.5f, bitmap.powerScale);
    else
        addMonoRows(mono, p, float(mono.width()) * p * 0.5f, bitmap.powerScale);
}

// Works like scanBitmap but keeps grey levels, which addGreyRows turns into power. The value 255
// is reserved for "do not burn"; 254 is the lightest level that still gives crossings.
void RasterScanner::scanGreyBitmap(const RasterBitmap &bitmap)
{
    const CutSetting *setting = bitmap.setting;
    if (!setting || bitmap.image.isNull())
        return;
    const BitmapFrame frame = frameOf(bitmap, angle);
    const float p = pixelPitch(setting, interval);
    imageRowOffset = (frame.height - scanBounds.height) * 0.5f;

    double w = 0, h = 0;
    if (setting->passThrough) {
        w = bitmap.image.width();
        h = bitmap.image.height();
        // With the scan a quarter turn either way, the picture's columns lie along the lines, so a
        // 200 x 100 picture needs a target of 100 x 200.
        if (std::fabs(std::fabs(angle) - 1.5707964f) < 0.001f)
            std::swap(w, h);
    } else {
        w = pixelsAcross(frame.width, interval);
        h = pixelsAcross(frame.height, interval);
    }
    // The size is not limited as for dithered rows, but it must still be an image at all.
    if (!(w >= 1.0) || !(h >= 1.0))
        return;
    if (w * h >= 4.0 * maxTargetPixels)
        throw std::bad_alloc();
    bool ok = false;
    const QTransform t = drawingTransform(bitmap, angle, w, h, &ok);
    if (!ok)
        return;
    QImage target = newTarget(int(w), int(h), setting->negative);
    drawInto(target, bitmap, t, !setting->passThrough);

    QImage grey = DitherEngine::toGrey(target);
    if (grey.isNull())
        throw std::bad_alloc();
    // Done ahead of the loop that writes 255 into uncovered pixels, since inverting later would
    // turn those into full power.
    if (setting->negative)
        grey.invertPixels();

    const SubLayer &main = setting->subLayers.first();
    // Chooses what a covered white pixel becomes. With a minimum power set it stays at 254, so it
    // gives a crossing with factor 0; with a minimum of zero it becomes 255 and is skipped. Laser
    // 1 decides when both are enabled.
    int white = 254;
    if (main.enableLaser1)
        white = main.minPower != 0.0f ? 254 : 255;
    else if (main.enableLaser2)
        white = main.minPower2 != 0.0f ? 254 : 255;
    for (int y = 0; y < grey.height(); ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(target.constScanLine(y));
        uchar *row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            // Alpha is the top byte of the pixel, so this one comparison tests it: below 127 a
            // pixel counts as uncovered whatever its colour.
            if (quint32(src[x]) <= 127u * 16777216u)
                row[x] = 255;
            else if (row[x] == 255)
                row[x] = uchar(white);
        }
    }

    if (imageOnly) {
        scanPreviewImage() = grey;
        return;
    }
    addGreyRows(grey, p, float(grey.width()) * p * 0.5f, bitmap.powerScale,
                setting->ditherMode == DitherEngine::Mode_DotMode);
}

// Makes the burn weaker towards white areas: black pixels within rampPixels of a white one get a
// grey that lightens as the distance shrinks. White pixels become 255 and are skipped.
void RasterScanner::rampBitmap(const QImage &mono, const RasterBitmap &bitmap, int rampPixels)
{
    const int width = mono.width(), height = mono.height();
    if (width <= 0 || height <= 0)
        return;
    const float p = pixelPitch(bitmap.setting, interval);
    const int R = rampPixels;
    QImage grey(width, height, QImage::Format_Grayscale8);
    if (grey.isNull())
        throw std::bad_alloc();
    // Starts at 0, full power, so the pixels passed over below because no white is near need no
    // further writing.
    grey.fill(0);

    // One entry per 8 x 8 block: does it hold any white pixel?
    const int blockColumns = (width + 7) / 8;
    const int blockRows = (height + 7) / 8;
    std::vector<quint8> blocks(size_t(blockColumns) * size_t(blockRows), 0);
    for (int y = 0; y < height; ++y) {
        const uchar *row = mono.constScanLine(y);
        for (int b = 0; b < blockColumns; ++b) {
            // Bits past the width belong to no pixel.
            uchar bits = row[b];
            // For a width of 13 the last byte keeps its lowest five bits, mask 31.
            if (b == blockColumns - 1 && (width & 7))
                bits &= uchar((1u << (width & 7)) - 1);
            if (bits)
                blocks[size_t(y / 8) * size_t(blockColumns) + size_t(b)] = 1;
        }
    }

    for (int y = 0; y < height; ++y) {
        const uchar *row = mono.constScanLine(y);
        uchar *out = grey.scanLine(y);
        const int by0 = std::max(y - R, 0) / 8;
        const int by1 = std::min(y + R, height - 1) / 8;
        for (int x = 0; x < width; ++x) {
            if (bitSet(row, x)) {
                out[x] = 255;
                continue;
            }
            const int bx0 = std::max(x - R, 0) / 8;
            // The right end allows for the next seven pixels as well, and is exclusive. With x = 0
            // and R = 8 it is 23 / 8 = 2, so blocks 0 and 1 are read, covering pixels 0 to 15,
            // exactly the reach of pixel 7.
            const int bx1 = std::min(std::min(width + 7, x + R + 15) / 8, blockColumns);
            bool near = false;
            for (int by = by0; by <= by1 && !near; ++by)
                for (int bx = bx0; bx < bx1 && !near; ++bx)
                    near = blocks[size_t(by) * size_t(blockColumns) + size_t(bx)] != 0;
            if (!near) {
                // No white within reach of this pixel or the next seven.
                x += 7;
                continue;
            }
            const int h = distanceToNearestWhite(mono, x, y, R);
            if (h != R) {
                // With R = 10 and a distance of 4 this is 0.6 * 254, rounded to 152, which
                // addGreyRows turns into a power factor of about 0.4. A returned R means no ramp,
                // and the pixel stays at full power.
                const long g = std::lround(float(R - h) / float(R) * 254.0f);
                out[x] = uchar(std::clamp<long>(g, 0, 254));
            }
        }
        // The product is formed in 64 bits, as rows times span could exceed an int on tall images.
        if (progress && y % 64 == 63)
            progress->setValue(progressBase
                               + int(qint64(y) * qint64(progressSpan) / qint64(height)));
    }
    addGreyRows(grey, p, float(width) * p * 0.5f, bitmap.powerScale, false);
}

// Turns each run of clear bits into a pair of crossings, +1 at its start and -1 at its end. With a
// pitch of 0.1 and a centre of 0.4, the byte 0xF3 has bits 2 and 3 clear and gives -0.2 and 0.
void RasterScanner::addMonoRows(const QImage &mono, float pitch, float centre, float power)
{
    const int width = mono.width();
    // Row r goes to scan line r, so rows past lineCount have no line to go to and are left out.
    const int rowsUsed = std::min(mono.height(), lineCount);
    if (mono.height() > lineCount)
        if (DebugLogging())
            qDebug() << "Image rows beyond the scan lines:" << mono.height() - lineCount;
    for (int r = 0; r < rowsUsed; ++r) {
        const uchar *row = mono.constScanLine(r);
        int runStart = -1;
        int x = 0;
        while (x < width) {
            const uchar byte = row[x >> 3];
            // Whole bytes that cannot start or end a run are passed over at once.
            if ((x & 7) == 0 && x + 8 <= width) {
                if (runStart < 0 && byte == 0xFF) {
                    x += 8;
                    continue;
                }
                if (runStart >= 0 && byte == 0x00) {
                    x += 8;
                    continue;
                }
            }
            const bool white = (byte >> (x & 7)) & 1;
            if (!white && runStart < 0) {
                runStart = x;
            } else if (white && runStart >= 0) {
                addCrossing(float(runStart) * pitch - centre, 1, power, r);
                addCrossing(float(x) * pitch - centre, -1, power, r);
                runStart = -1;
            }
            ++x;
        }
        // A run that reaches the right edge meets no white pixel to end it; without this its start
        // would remain unpaired.
        if (runStart >= 0) {
            addCrossing(float(runStart) * pitch - centre, 1, power, r);
            addCrossing(float(width) * pitch - centre, -1, power, r);
        }
    }
}

void RasterScanner::addGreyRows(const QImage &grey, float pitch, float centre, float power,
                                bool dots)
{
    const int width = grey.width();
    const int rowsUsed = std::min(grey.height(), lineCount);
    if (grey.height() > lineCount)
        if (DebugLogging())
            qDebug() << "Image rows beyond the scan lines:" << grey.height() - lineCount;
    for (int r = 0; r < rowsUsed; ++r) {
        const uchar *row = grey.constScanLine(r);
        int x = 0;
        while (x < width) {
            const int g = row[x];
            if (g == 255) {
                ++x;
                continue;
            }
            // Grey 127 gives 127 / 254 = 0.5 of the shape's power, and 254 gives 0.
            const float p = float(254 - g) * greyPower * power;
            // Dot mode writes one crossing for each burnt pixel, with no end and no merging of
            // equal neighbours.
            if (dots) {
                addCrossing(float(x) * pitch - centre, 1, p, r);
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < width && row[end] == g)
                ++end;
            // A run that starts where the previous one ended must still pair with its own end.
            insertCrossing({float(x) * pitch - centre, 1, p}, r, true);
            insertCrossing({float(end) * pitch - centre, 1, p}, r, true);
            x = end;
        }
    }
}

// Searches square rings of growing size around a pixel the caller knows to be black, and returns a
// rounded distance in pixels, or the radius when nothing nearer is found.
int distanceToNearestWhite(const QImage &mono, int x, int y, int radius)
{
    const int R = radius;
    if (R <= 1)
        return R;
    const int width = mono.width(), height = mono.height();
    // Distances are compared as squares. Starting from the squared radius means a white pixel has
    // to lie strictly inside it to count.
    int best = R * R;
    bool found = false;
    auto test = [&](int px, int py) {
        if (!bitSet(mono.constScanLine(py), px))
            return;
        const int dx = px - x, dy = py - y;
        const int d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            found = true;
        }
    };
    // No pixel of ring i is nearer than i, so the search ends once i squared passes the best. A
    // corner of ring 3 has 18; ring 4 is still read because 16 could beat it.
    for (int i = 1; i < R && i * i <= best; ++i) {
        const int c0 = std::max(x - i, 0), c1 = std::min(x + i, width - 1);
        if (y - i >= 0)
            for (int c = c0; c <= c1; ++c)
                test(c, y - i);
        if (y + i < height)
            for (int c = c0; c <= c1; ++c)
                test(c, y + i);
        // The side columns leave out the corners, which the two rows above have already tested.
        const int r0 = std::max(y - i + 1, 0), r1 = std::min(y + i, height) - 1;
        if (x - i >= 0)
            for (int r = r0; r <= r1; ++r)
                test(x - i, r);
        if (x + i < width)
            for (int r = r0; r <= r1; ++r)
                test(x + i, r);
    }
    // Rounds up from a fraction of about 0.55: a squared distance of 2 gives 1, and 8 gives 3.
    return found ? int(std::sqrt(float(best)) + 0.45f) : R;
}

// Runs one scan without an angle and returns the picture it leaves in scanPreviewImage. The result
// is a null image when the setting, source or set-up is missing or memory runs out.
void renderBitmapPreview(RasterScanner &scanner, const RasterBitmap &bitmap, QImage *image)
{
    if (!image)
        return;
    *image = QImage();
    // Stays set on the scanner after the call, so later scans with it also stop at the picture.
    scanner.imageOnly = true;
    const CutSetting *setting = bitmap.setting;
    if (!setting || bitmap.image.isNull())
        return;
    bool first = true;
    Rect2 box;
    for (Point2 corner : bitmap.outline.corners()) {
        const Point2 p = bitmap.world.map(corner);
        if (first)
            box = Rect2(p);
        else
            box.include(p);
        first = false;
    }
    if (!scanner.setUp(box, 0, setting->subLayers.first().interval))
        return;
    try {
        if (setting->ditherMode == DitherEngine::Mode_Grayscale
            || setting->ditherMode == DitherEngine::Mode_DotMode)
            scanner.scanGreyBitmap(bitmap);
        else
            scanner.scanBitmap(bitmap);
    } catch (const std::bad_alloc &) {
        if (DebugLogging())
            qDebug() << "Bad alloc in RasterScanner";
    }
    scanner.lines.clear();
    scanner.lineY.clear();
    // Target rows run upwards with the scan lines; a picture shows its top row first.
    const bool mirrorX = GlobalPrefs && GlobalPrefs->mirrorX;
    const bool mirrorY = GlobalPrefs && GlobalPrefs->mirrorY;
    // Taken by reference, so the reset at the end empties the shared image itself and a later
    // failed scan cannot return this picture.
    QImage &preview = scanPreviewImage();
    if (!preview.isNull())
        *image = preview.mirrored(mirrorX, !mirrorY);
    preview = QImage();
}

void renderBitmapPreview(RasterScanner &scanner, BitmapShape *bitmap, QImage *image)
{
    renderBitmapPreview(scanner, rasterBitmapOf(bitmap), image);
}
