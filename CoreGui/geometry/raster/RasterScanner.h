#pragma once

#include "Point2.h"
#include "Rect2.h"
#include "ScanCrossing.h"
#include "ScanEdge.h"
#include "Transform2.h"

#include <QImage>
#include <QString>
#include <QVector>

#include <vector>

class BitmapShape;
class CutSetting;
class PathShape;
class ProgressReporter;
class ScanPathWriter;
class Shape;
class SpatialQuery;
class SubLayer;
struct RasterBitmap;

// Turns the closed shapes of one fill or image layer into parallel scan lines at an angle and
// interval, each cut into the spans that lie inside the shapes (even-odd), written as one path
// whose vertices carry each span's power factor in the x of their first control point.
class RasterScanner
{
public:
    RasterScanner();
    RasterScanner(const RasterScanner &) = delete;
    RasterScanner &operator=(const RasterScanner &) = delete;
    ~RasterScanner();

    void setProgress(ProgressReporter *reporter, int base, int span);

    // One scan of paths, groups of paths and bitmaps of one layer. Afterwards output holds the
    // new path, or null when the scan failed; false then, with lastError set when the scan was
    // refused. An empty list changes nothing and answers true.
    bool scan(const QVector<Shape *> &shapes, float angleDegrees, float interval, float overscan,
              bool bidirectional, bool floodFill, float joinDistance);
    // The caller takes the output; the scanner forgets it.
    PathShape *takeOutput();

    // Set-up stage of a scan over a world box: frame, bounds and empty lines. False, with
    // lastError set and no lines, for an interval that is not a positive number or a box too
    // large for that interval.
    bool setUp(const Rect2 &worldBox, float angleDegrees, float interval);
    // Adds a crossing to a line, keeping the line sorted by x; ignored outside the lines.
    void addCrossing(float x, int winding, float power, int line);
    // Removes the pairs of each line whose ends lie less than 0.01 apart.
    void pruneNarrowSpans();

    // The outputs; each writes into out (output for the region and snake outputs).
    void emitLines(PathShape *out, float lineOffset, bool bidirectional, bool rampOn,
                   float rampLength, const SpatialQuery *index);
    void emitDots(PathShape *out, float lineOffset, bool bidirectional);
    void emitRegions(float lineOffset, bool bidirectional, bool rampOn, float rampLength,
                     const SpatialQuery *index);
    void emitSnake(float lineOffset, bool link);
    int nextLineWithSpans(int from, int step) const;
    int nearestLineWithSpan(int from, int step, float x, float lineInterval) const;

    // A scan of one bitmap on a pass-through layer runs along its pixel rows or columns: the
    // angle snaps to a whole quarter turn and the interval becomes one pixel. False, nothing
    // changed, for other layers.
    static bool snapPassThrough(const RasterBitmap &bitmap, float &angleDegrees,
                                float &lineInterval);
    // Bitmap rows: the crossings of one bitmap on lines made by setUp (or a scan).
    void scanBitmap(const RasterBitmap &bitmap);
    void scanGreyBitmap(const RasterBitmap &bitmap);
    void rampBitmap(const QImage &mono, const RasterBitmap &bitmap, int rampPixels);
    // The runs of clear (burnt) bits of each row of a one-bit image, row r on line r, from
    // x = bit x pitch - centre.
    void addMonoRows(const QImage &mono, float pitch, float centre, float power);
    // The runs of equal grey (Grayscale) or single pixels (Dot Mode) other than white.
    void addGreyRows(const QImage &grey, float pitch, float centre, float power, bool dots);

    // Kept over scans; set by the caller.
    float lineShift = 0.0f;
    float startAdjust = 0.0f;
    float dotHalfWidth = 0.0f;
    PathShape *output = nullptr;
    // Rebuilt by every scan.
    Transform2 toScan;
    Transform2 toWorld;
    Point2 centre;
    bool vertical = false;
    bool horizontal = false;
    float angle = 0.0f;             // radians
    float interval = 0.0f;
    float overscan = 0.0f;
    float joinDistance = 0.0f;
    float yMin = 1e23f;
    float yMax = -1e23f;
    float imageRowOffset = 0.0f;
    int firstLine = 0;
    int lastLine = 0;
    int lineCount = 0;
    QVector<Shape *> shapes;
    std::vector<std::vector<ScanCrossing>> lines;
    std::vector<float> lineY;
    Rect2 scanBounds;
    bool imageOnly = false;
    bool snake = false;
    ProgressReporter *progress = nullptr;
    int progressBase = 0;
    int progressSpan = 1;
    int threshold = 128;
    // Why the last scan was refused; empty after a scan that ran.
    QString lastError;

    // More lines than this are refused: their storage alone would exhaust memory.
    static constexpr int maxLineCount = 1 << 24;
    // Lines times interval steps along them: beyond this a scan would run for hours.
    static constexpr double maxScanCells = 2147483648.0;

private:
    // afterEqual places the crossing behind those of the same x, so that neighbouring runs of
    // a bitmap row keep their start-end order.
    void insertCrossing(const ScanCrossing &c, int line, bool afterEqual);
    void collectEdges(Shape *shape, std::vector<ScanEdge> &edges);
    void addShapeCrossings(Shape *shape);
    void addEdgeCrossings(std::vector<ScanEdge> &edges);
    void makeOutput();
    void emitOutput(float lineOffset, bool bidirectional, bool floodFill, bool rampOn,
                    float rampLength, const SpatialQuery *index);
    // Ramp set-up: the shapes whose edges ramp, built into index; false when none.
    bool buildRampIndex(SpatialQuery &index, bool rampOuter);
    void emitRampSegment(ScanPathWriter &writer, float a, float b, float y, float power,
                         float rampLength, Point2 shiftVector, const SpatialQuery *index);
    Point2 worldPoint(float x, float y) const;
    void reportProgress(int line);
    void clearScanData();

    QVector<PathShape *> m_pieces;  // broken-apart ramp outlines, deleted after the scan
};

// The distance in pixels from (x, y) to the nearest white (set) pixel of a one-bit image,
// searched in rings up to radius; radius when none lies nearer.
int distanceToNearestWhite(const QImage &mono, int x, int y, int radius);

// The image of the last image-only scan, for the image dialog's preview.
QImage &scanPreviewImage();

// The image dialog's preview: the bitmap's processed one-bit or grey target image at its
// layer's interval, top row first, mirrored as the device mirrors. A null image when the layer
// cannot be scanned.
void renderBitmapPreview(RasterScanner &scanner, const RasterBitmap &bitmap, QImage *image);
void renderBitmapPreview(RasterScanner &scanner, BitmapShape *bitmap, QImage *image);
