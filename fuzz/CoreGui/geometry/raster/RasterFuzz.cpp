// Feeds arbitrary outlines and pictures to the raster scanner: polygons with any coordinates
// through every output, and small pictures through the bitmap rows of every image mode.
#include "CutLayer.h"
#include "CutSetting.h"
#include "DitherEngine.h"
#include "PathShape.h"
#include "RasterBitmap.h"
#include "RasterScanner.h"

#include <QGuiApplication>
#include <QImage>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double kMaxDesignLines = 65536.0;
// Past this the rotated extent along or across the lines exceeds the scanner's line limit.
constexpr double kRefusedLines = 2.0 * double(RasterScanner::maxLineCount);

// Reads the input front to back; past the end everything reads as zero.
struct Bytes
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;

    uint8_t byte() { return at < size ? data[at++] : 0; }
    int16_t word() { return int16_t(uint16_t(byte()) | uint16_t(byte()) << 8); }
    float raw()
    {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= uint32_t(byte()) << (8 * i);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    bool left() const { return at < size; }
};

void scanPolygons(Bytes &in, CutSetting &setting)
{
    const uint8_t flags = in.byte();
    const bool rawFloats = flags & 1;
    SubLayer &main = setting.subLayers.first();
    main.type = (flags & 2) ? 4 : 1;
    // Ramps sample every span at the interval, which raw extents would make endless.
    main.rampLength = (flags & 4) && !rawFloats ? float(in.byte()) / 50.0f : 0.0f;
    main.rampOuter = flags & 8;
    setting.ditherMode = (flags & 16) ? 11 : 0;

    RasterScanner scanner;
    scanner.snake = flags & 32;
    scanner.lineShift = float(int8_t(in.byte())) / 100.0f;
    scanner.startAdjust = float(int8_t(in.byte())) / 100.0f;
    scanner.dotHalfWidth = float(in.byte()) / 200.0f;
    const float angle = rawFloats ? in.raw() : float(in.word()) / 10.0f;
    // Real intervals stay coarse enough to finish; raw ones probe the refusals.
    const float interval = rawFloats ? in.raw() : 0.05f + float(in.byte()) / 50.0f;
    const float overscan = float(in.byte()) / 20.0f;
    const float join = float(in.byte()) / 20.0f;

    std::vector<std::unique_ptr<PathShape>> owned;
    QVector<Shape *> shapes;
    while (in.left() && owned.size() < 8) {
        auto path = std::make_unique<PathShape>();
        path->cutSetting = &setting;
        const int count = 2 + in.byte() % 24;
        QVector<PathVertex> &v = path->verts.edit();
        for (int i = 0; i < count; ++i) {
            // Ramps sample every span at the interval: a smaller field keeps runs quick.
            const float unit = main.rampLength > 0.0f ? 1000.0f : 100.0f;
            Point2 p = rawFloats ? Point2(in.raw(), in.raw())
                                 : Point2(float(in.word()) / unit, float(in.word()) / unit);
            v.append(PathVertex(p, Point2(float(in.byte()) / 255.0f, 0), Point2(1, 0)));
        }
        QVector<PathPrim> &prims = path->prims.edit();
        for (int i = 0; i < count; ++i) {
            // Now and then a gap, so paths of several outlines are scanned too.
            const int start = (in.byte() & 7) == 0 ? (i + 2) % count : i;
            prims.append({PathPrim::Line, start, (start + 1) % count});
        }
        path->invalidate();
        shapes.append(path.get());
        owned.push_back(std::move(path));
    }
    // Raw values may ask for millions of scan lines, which the scanner accepts up to its line
    // limit and then scans for seconds: a job no design reaches (a 1.6 m bed at 0.025 mm is
    // 64,000 lines). Those are left out; extents past the limit still probe the refusal.
    if (rawFloats && std::isfinite(interval) && interval > 0.0f) {
        bool any = false;
        const Rect2 box = Shape::unionOfBounds(shapes, &any);
        const double diagonal = std::hypot(double(box.width), double(box.height));
        const double lines = diagonal / double(interval);
        if (any && std::isfinite(diagonal) && lines > kMaxDesignLines && lines <= kRefusedLines)
            return;
    }
    scanner.scan(shapes, angle, interval, overscan, flags & 64, flags & 128, join);
    delete scanner.takeOutput();
}

void scanPicture(Bytes &in, CutSetting &setting)
{
    const uint8_t flags = in.byte();
    const int width = 1 + in.byte() % 24;
    const int height = 1 + in.byte() % 24;
    setting.subLayers.first().type = 4;
    setting.ditherMode = in.byte() % 13;
    setting.passThrough = flags & 1;
    setting.negative = flags & 2;
    setting.dpi = 25.4f / 0.125f;
    setting.cellsPerInch = float(in.byte());
    setting.halftoneAngle = float(in.byte());
    setting.subLayers.first().rampLength = (flags & 4) ? float(in.byte()) / 20.0f : 0.0f;

    RasterBitmap bitmap;
    bitmap.setting = &setting;
    bitmap.image = QImage(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t g = in.byte();
            bitmap.image.setPixel(x, y, qRgba(g, g, g, (flags & 8) ? in.byte() : 255));
        }
    Transform2 world(0.125f, 0, 0, 0.125f, 0, 0);
    world.rotate(float(in.byte()) * 0.0246f);
    bitmap.world = world;
    bitmap.outline = Rect2(0, 0, float(width), float(height));

    RasterScanner scanner;
    scanner.imageOnly = flags & 16;
    scanner.threshold = in.byte();
    const float angle = float(in.byte() % 4) * 90.0f;
    if (!scanner.setUp(Rect2(-10, -10, 20, 20), angle, 0.125f))
        return;
    try {
        if (setting.ditherMode == 9 || setting.ditherMode == 11)
            scanner.scanGreyBitmap(bitmap);
        else
            scanner.scanBitmap(bitmap);
    } catch (const std::bad_alloc &) {
        return;
    }
    scanPreviewImage() = QImage();
    PathShape out;
    scanner.toWorld = scanner.toScan.inverted();
    scanner.emitLines(&out, 0, true, false, 0, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Bytes in{data, size};
    CutSetting setting;
    setting.setLayer(new CutLayer(0, QColor(), 1, true));
    if (in.byte() & 1)
        scanPicture(in, setting);
    else
        scanPolygons(in, setting);
    return 0;
}
