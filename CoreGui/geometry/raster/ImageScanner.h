#pragma once

#include "Rect2.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QVector>

class BitmapShape;
class PathShape;
class ProgressReporter;
class Shape;

// Scans several bitmaps of one image layer together into one raster path: each bitmap is
// rendered at the scan resolution and converted by the layer's image mode, later bitmaps hide
// earlier ones where they are opaque, and every scan line becomes a row of burn runs.
class ImageScanner
{
public:
    struct TargetImage
    {
        BitmapShape *bitmap = nullptr;
        QImage image;   // one bit per pixel (set = white), 8-bit grey for modes 9 and 10
        QImage mask;    // one bit per pixel, set where the bitmap covers the pixel
        Rect2 bounds;   // world mm; row 0 lies at the smallest y
        // Columns of image and mask per scan pixel: 8 for the eight-level mode, whose runs
        // fall on eighths of a pixel as the rotated scan places them.
        int subColumns = 1;
    };
    struct ScanSegment
    {
        float x0 = 0.0f;
        float x1 = 0.0f;
        float powerScale = 1.0f;
    };
    struct Span
    {
        float a = 0.0f;
        float b = 0.0f;
    };

    ImageScanner();
    ImageScanner(const ImageScanner &) = delete;
    ImageScanner &operator=(const ImageScanner &) = delete;
    ~ImageScanner();

    void setProgress(ProgressReporter *reporter, int base, int range);
    // Afterwards output holds the raster path, or null after an allocation failure. An empty
    // list does nothing.
    void Scan(const QList<Shape *> &bitmaps, float scanAngle, bool yMirrored, float pixelSize,
              float overscan, bool bidirectional);
    // Renders and converts one bitmap; stores nothing when it cannot be rendered.
    void GenerateTargetImage(BitmapShape *bitmap, float pixelSize);

    void scanImages(const QList<Shape *> &bitmaps, float scanAngle, bool yMirrored,
                    float pixelSize, float overscan, bool bidirectional);
    void buildOutputPath(int count, bool bidirectional, float overscan);

    // The parts of [a, b] that no span of the sorted, disjoint list covers.
    static QVector<Span> subtractCoveredSpans(const QVector<Span> &covered, float a, float b);
    // Adds [a, b] to the sorted, disjoint list, merging what it touches.
    static void addCoveredSpan(QVector<Span> &covered, float a, float b);

    float scanOffset = 0.0f;      // alternating shift of bidirectional lines
    float lineShift = 0.0f;       // shift of every line
    float dotCorrection = 0.0f;   // taken off both ends of every run
    PathShape *output = nullptr;
    QMap<BitmapShape *, TargetImage> targetImages;
    QVector<QVector<ScanSegment>> lines;
    QVector<float> lineY;
    ProgressReporter *progress = nullptr;
    // A canvas the caller keeps from one call to the next (a preview recomputed on every
    // change): reused when its size fits, so a step writes into pages already mapped.
    QImage *canvasCache = nullptr;
    int progressBase = 0;
    int progressRange = 1;

    // Wider or taller renders are refused: QPainter cannot draw them.
    static constexpr float maxPixels = 32767.0f;
    // Larger canvases are refused before allocation: with overcommit a failing allocation is
    // no bad_alloc but the system killing the program once the pages are touched.
    static constexpr double maxCanvasPixels = 268435456.0;   // 2^28 ARGB pixels, 1 GiB
    static bool withinPixelBudget(float cols, float rows);
};
