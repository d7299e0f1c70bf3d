/*
 * Finds where parallel scan lines cross a set of shapes and writes the stretches between crossings
 * as one path of line primitives. Work happens in a turned scan frame: setUp lays out the lines
 * along x, the shapes add crossings sorted by x to the shared rows in lines, and worldPoint maps
 * results back through toWorld. scan runs the stages in order, from set-up through crossings,
 * toWorld and makeOutput to emitOutput and clean-up. The rows hold the crossings of all shapes
 * together, so spans can only be paired once the last shape has been added. The finished path
 * stays owned by the scanner until takeOutput hands it over.
 */
#include "RasterScanner.h"
#include "DebugLog.h"

#include "BitmapShape.h"
#include "CutSetting.h"
#include "DitherEngine.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "PathTree.h"
#include "PathTreeNode.h"
#include "PlanFlags.h"
#include "ProgressReporter.h"
#include "RasterBitmap.h"
#include "ScanPathWriter.h"
#include "SpatialQuery.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr float degreesToRadians = 0.017453292f;
constexpr int dotMode = 11;

// A shape without a setting counts as not being on an image layer.
bool isImageLayer(const CutSetting *setting)
{
    return setting && setting->isImage();
}

// Splits a path at every break of its chain into new paths with the same layer and transform.
void splitAtGaps(PathShape *path, QVector<PathShape *> &pieces)
{
    // An invalid primitive is skipped without touching previousEnd, so the next valid one can
    // still join the chain before it.
    const QVector<PathPrim> &prims = path->prims.items();
    const QVector<PathVertex> &verts = path->verts.items();
    PathShape *piece = nullptr;
    QVector<int> remap;
    int previousEnd = -1;
    for (const PathPrim &prim : prims) {
        if (!path->primIsValid(prim))
            continue;
        // Joined means the same vertex index or an equal vertex under another index. Primitives
        // (0,1), (1,2), (3,4) give one piece if vertex 3 equals vertex 2, and two pieces
        // otherwise. Testing piece first also keeps previousEnd = -1 from being used as an index.
        const bool joined = piece && (prim.start == previousEnd
                                      || verts.at(prim.start) == verts.at(previousEnd));
        if (!joined) {
            piece = new PathShape;
            piece->cutSetting = path->cutSetting;
            piece->transform = path->transform;
            piece->powerScale = path->powerScale;
            pieces.append(piece);
            // The map goes from source vertex index to index within the current piece, so each new
            // piece starts with every entry at -1, meaning not copied yet.
            remap.fill(-1, verts.size());
        }
        QVector<PathVertex> &out = piece->verts.edit();
        // Copies a vertex on first use and reuses the copy later, so primitives that share an
        // index in the source share one in the piece too.
        auto take = [&](int v) {
            if (remap[v] < 0) {
                remap[v] = out.size();
                out.append(verts.at(v));
            }
            return remap[v];
        };
        const int s = take(prim.start);
        const int e = take(prim.end);
        piece->prims.edit().append({prim.kind, s, e});
        previousEnd = prim.end;
    }
    // The vertex and primitive lists were filled directly, so each piece is invalidated once they
    // are complete.
    for (PathShape *p : pieces)
        p->invalidate();
}

// The leaf shapes of a list, groups entered.
void appendLeaves(Shape *shape, QVector<Shape *> &out)
{
    if (!shape)
        return;
    if (shape->type() == Shape::Kind_Group) {
        for (Shape *c = static_cast<GroupShape *>(shape)->firstChild(); c; c = c->nextShape())
            appendLeaves(c, out);
        return;
    }
    out.append(shape);
}

} // namespace

RasterScanner::RasterScanner() = default;

RasterScanner::~RasterScanner()
{
    // Only an output that nobody took is still set here; takeOutput leaves null behind, which
    // delete ignores.
    delete output;
    qDeleteAll(m_pieces);
}

void RasterScanner::setProgress(ProgressReporter *reporter, int base, int span)
{
    // The reporter is borrowed and never deleted here. base and span give the range of values into
    // which reportProgress scales the line number.
    progress = reporter;
    progressBase = base;
    progressSpan = span;
}

PathShape *RasterScanner::takeOutput()
{
    // Ownership passes to the caller, who must delete the path. A second call returns null until
    // another scan has produced output.
    PathShape *out = output;
    output = nullptr;
    return out;
}

bool RasterScanner::setUp(const Rect2 &worldBox, float a, float lineInterval)
{
    // Old lines go first, so that every refusal below leaves no lines behind.
    lines.clear();
    lineY.clear();
    lineCount = 0;
    // These are exact comparisons: worldPoint forces straight output only for precisely these
    // angles, and an angle a hair away takes the general mapping.
    horizontal = a == 0.0f || std::fabs(a) == 180.0f;
    vertical = std::fabs(a) == 90.0f || std::fabs(a) == 270.0f;
    angle = a * degreesToRadians;
    interval = lineInterval;
    yMin = 1e23f;
    yMax = -1e23f;

    // A zero, negative or missing interval would never advance from one line to the next.
    if (!(lineInterval > 0.0f) || !std::isfinite(lineInterval)) {
        lastError = QCoreApplication::translate(
                            "RasterScanner", "The scan interval must be greater than zero (it is %1).")
                            .arg(double(lineInterval));
        return false;
    }
    if (!std::isfinite(worldBox.x) || !std::isfinite(worldBox.y) || !std::isfinite(worldBox.width)
        || !std::isfinite(worldBox.height) || !std::isfinite(angle)) {
        lastError = QCoreApplication::translate("RasterScanner",
                                                "The shapes to scan have no valid extent.");
        return false;
    }

    centre = worldBox.center();
    toScan = Transform2();
    toScan.translate(-centre);
    toScan.rotate(angle);
    // The first corner replaces scanBounds instead of extending it; otherwise the box of the
    // previous scan would be merged into this one.
    bool first = true;
    for (Point2 corner : worldBox.corners()) {
        const Point2 p = toScan.map(corner);
        if (first)
            scanBounds = Rect2(p);
        else
            scanBounds.include(p);
        first = false;
    }

    yMin = scanBounds.y;
    // With y from -5 to 5 and an interval of 0.5, yMax becomes 5.5, lo is -10 and hi is 11, which
    // makes 22 lines. Their middles run from -4.75 to 5.75, so the whole height is covered.
    yMax = scanBounds.y + scanBounds.height + lineInterval;
    const double lo = std::floor(double(yMin / lineInterval));
    const double hi = std::ceil(double(yMax / lineInterval));
    // Counted in double so that the limits are tested before anything is narrowed to int, where an
    // oversized value would have no defined result.
    const double count = hi - lo + 1.0;
    // Along the lines the same limit holds: ramps and bitmap rows sample at the interval.
    const double along = double(scanBounds.width) / double(lineInterval);
    // The negated comparisons also refuse NaN. The product limit is inclusive: 65536 lines of
    // 32768 steps come to exactly 2147483648 and still pass.
    if (!(count >= 1.0) || count > double(maxLineCount) || !(along <= double(maxLineCount))
        || count * along > maxScanCells) {
        lastError = QCoreApplication::translate(
                            "RasterScanner",
                            "A scan interval of %1 mm is too fine for shapes of this size.")
                            .arg(double(lineInterval));
        return false;
    }
    firstLine = int(lo);
    lastLine = int(hi);
    lineCount = lastLine - firstLine + 1;
    // These allocations can throw std::bad_alloc, which scan catches; a caller using setUp
    // directly has to expect it.
    lines.resize(size_t(lineCount));
    lineY.resize(size_t(lineCount));
    // Lines sit in the middle of their interval cells on a grid of whole multiples of the
    // interval, not at the edge of the box.
    const float base = std::floor(yMin / lineInterval) * lineInterval + 0.5f * lineInterval;
    for (int i = 0; i < lineCount; ++i)
        lineY[size_t(i)] = base + float(i) * lineInterval;
    return true;
}

bool RasterScanner::scan(const QVector<Shape *> &list, float a, float lineInterval,
                         float overscanDistance, bool bidirectional, bool floodFill,
                         float join)
{
    // An empty lastError together with a false result is how running out of memory is told apart
    // from a refusal, so no old text may survive.
    lastError.clear();
    if (list.isEmpty()) {
        lines.clear();
        lineY.clear();
        return true;
    }
    // An output that was not taken dies here, so a pointer read directly from the output member
    // does not outlast the next scan with shapes.
    delete output;
    output = nullptr;

    overscan = overscanDistance;
    joinDistance = join;
    // The shapes are borrowed: the scanner keeps the pointers but never deletes the shapes, which
    // must live until the scan ends.
    shapes = list;
    // One pass-through bitmap runs along its own pixel rows.
    if (list.size() == 1 && list.first() && list.first()->type() == Shape::Kind_Bitmap) {
        const RasterBitmap bitmap = rasterBitmapOf(static_cast<BitmapShape *>(list.first()));
        // Changes the local angle and interval, so it has to run before setUp lays out the lines.
        // The snapped angle is also the one stored in the output's scanAngle.
        snapPassThrough(bitmap, a, lineInterval);
    }
    bool any = false;
    const Rect2 box = Shape::unionOfBounds(list, &any);
    bool ready = false;
    try {
        ready = any && setUp(box, a, lineInterval);
    } catch (const std::bad_alloc &) {
        // The lines alone did not fit: the caller learns of it as of any allocation failure.
    }
    if (!ready) {
        if (!any)
            lastError = QCoreApplication::translate("RasterScanner", "There is nothing to scan.");
        clearScanData();
        return false;
    }

    // The first shape speaks for the layer: its setting decides between image and vector handling
    // for the whole list.
    Shape *head = list.first();
    const CutSetting *setting = head ? head->cutSetting : nullptr;
    const bool imageLayer = isImageLayer(setting);
    bool ok = true;
    qint64 crossingMs = 0, outputMs = 0;
    SpatialQuery index(96);
    index.logTiming = true;
    QElapsedTimer timer;
    timer.start();
    try {
        imageRowOffset = 0.0f;
        for (Shape *s : list)
            if (s)
                addShapeCrossings(s);
        // An image-only run ends before makeOutput, so it answers true while output is null.
        if (imageOnly) {
            clearScanData();
            return true;
        }
        crossingMs = timer.restart();
        // setUp fills toScan only. worldPoint reads toWorld, so it has to be set before any span
        // is written.
        if (imageLayer) {
            toWorld = Transform2();
            toWorld.setRotation(-angle);
            toWorld.translate(centre);
        } else {
            toWorld = toScan.inverted();
        }
        makeOutput();
        output->scanAngle = a;

        // Added to each line's y when output is written; the crossings already found stay as they
        // are. For an image with scanBounds.y = -4.9, interval 0.5 and no row offset, the first
        // line is at -4.75 and the offset is 0.1. Output then starts at -4.65, half an interval in
        // from the edge of the box.
        float lineOffset = 0.0f;
        float rampLength = 0.0f;
        bool rampOn = false;
        if (imageLayer) {
            // Row r of the bitmap goes to line r: the lines move onto the middles of the pixel
            // rows, which start at the bitmap's own edge rather than on the line grid.
            lineOffset = -imageRowOffset;
            if (!lineY.empty())
                lineOffset += scanBounds.y + 0.5f * interval - lineY.front();
        } else if (setting && !setting->subLayers.isEmpty()) {
            // Only the first sub-layer decides whether and how this scan ramps.
            const SubLayer &main = setting->subLayers.first();
            rampLength = main.rampLength;
            rampOn = rampLength > 0.0f;
            if (rampOn && progress)
                progress->setLabelText(QCoreApplication::translate(
                        "CutBuilder", "Rasterizing 'ramp mode' output..."));
            // A ramp's distance query reaches about a ramp length around each sample: cells of
            // half that keep it to a few dozen cells however small the shapes are.
            index.minimumCellSize = 0.5f * rampLength;
            // The index is built inside this call, so the minimum cell size must already be set.
            if (rampOn)
                rampOn = buildRampIndex(index, main.rampOuter);
        }
        emitOutput(lineOffset, bidirectional, floodFill, rampOn, rampLength, &index);
        output->invalidate();
    } catch (const std::bad_alloc &) {
        // No reason: the caller reports it as running out of memory.
        ok = false;
    } catch (const std::exception &e) {
        lastError = QCoreApplication::translate("RasterScanner", "The scan failed: %1")
                            .arg(QString::fromLocal8Bit(e.what()));
        qWarning().noquote() << lastError;
        ok = false;
    } catch (...) {
        lastError = QCoreApplication::translate("RasterScanner", "The scan failed on an unknown error.");
        qWarning().noquote() << lastError;
        ok = false;
    }
    // makeOutput stores the path in the member before it is filled, so a failure midway leaves a
    // partial path that must not reach the caller.
    if (!ok) {
        delete output;
        output = nullptr;
    }
    // The index may be built over pieces that clearScanData deletes, so its cells are cleared
    // first.
    index.clearCells();
    outputMs = timer.elapsed();
    clearScanData();
    if (DebugLogging() && (crossingMs > 0 || outputMs > 0))
        qDebug().noquote() << "Crossing time:" << crossingMs << "Output time:" << outputMs;
    return ok;
}

void RasterScanner::clearScanData()
{
    // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
    // capacity. lineCount keeps its value, which is why loops over the lines also check
    // lines.size().
    std::vector<std::vector<ScanCrossing>>().swap(lines);
    std::vector<float>().swap(lineY);
    qDeleteAll(m_pieces);
    m_pieces.clear();
}

void RasterScanner::makeOutput()
{
    output = new PathShape;
    Shape *head = shapes.first();
    output->cutSetting = head ? head->cutSetting : nullptr;
    output->planFlags |= PlanFlag_Filled;
    output->powerScale = 1.0f;
    // The output belongs to a source group only if every shape shares it; one shape from
    // elsewhere, or a null entry, resets it to null.
    Shape *group = head ? head->sourceGroup : nullptr;
    for (Shape *s : qAsConst(shapes))
        if (!s || s->sourceGroup != group)
            group = nullptr;
    output->sourceGroup = group;

    // Room for one vertex per crossing plus the two overscan points of a line: a row of 4
    // crossings counts 6 vertices and 3 primitives. This is only a reservation, and ramps may need
    // more.
    qint64 vertices = 0;
    for (const std::vector<ScanCrossing> &line : lines)
        vertices += qint64(line.size()) + 2;
    // Keeps the narrowing to int in range. Larger outputs skip the reservation and grow as they
    // are written.
    if (vertices < (1 << 30)) {
        output->verts.edit().reserve(int(vertices));
        output->prims.edit().reserve(int(vertices / 2));
    }
}

void RasterScanner::emitOutput(float lineOffset, bool bidirectional, bool floodFill,
                               bool rampOn, float rampLength, const SpatialQuery *index)
{
    const Shape *head = shapes.first();
    const CutSetting *setting = head ? head->cutSetting : nullptr;
    // Dots are taken before pruning because each of their crossings stands alone. Treating them as
    // pairs would delete neighbouring dots less than 0.01 apart.
    if (shapes.size() == 1 && isImageLayer(setting) && setting->ditherMode == dotMode) {
        emitDots(output, lineOffset, bidirectional);
        return;
    }
    // Pairs are final only when every shape has added its crossings, so pruning waits until here.
    pruneNarrowSpans();
    if (!floodFill)
        emitLines(output, lineOffset, bidirectional, rampOn, rampLength, index);
    else if (snake)
        emitSnake(lineOffset, true);
    else
        emitRegions(lineOffset, bidirectional, rampOn, rampLength, index);
}

bool RasterScanner::buildRampIndex(SpatialQuery &index, bool rampOuter)
{
    QVector<Shape *> leaves;
    for (Shape *s : qAsConst(shapes))
        appendLeaves(s, leaves);

    QVector<Shape *> rampShapes;
    if (rampOuter) {
        rampShapes = leaves;
    } else {
        for (Shape *s : qAsConst(leaves)) {
            if (s->type() != Shape::Kind_Path)
                continue;
            auto *path = static_cast<PathShape *>(s);
            // A path made of several separate outlines is split so that the tree can give each
            // outline its own depth; as one shape, outer and inner edges could not be told apart.
            if (path->hasSeparateSubpaths()) {
                QVector<PathShape *> pieces;
                splitAtGaps(path, pieces);
                for (PathShape *p : qAsConst(pieces)) {
                    // The index refers to these pieces while the output is written, so m_pieces
                    // holds them until clearScanData.
                    m_pieces.append(p);
                    rampShapes.append(p);
                }
            } else {
                rampShapes.append(path);
            }
        }
        // The tree marks the paths it is built over; the caller's own paths keep their marks.
        struct Marks { PathShape *path; quint8 flags; int index; };
        // Copies of the two fields the tree may overwrite while marking; they are written back
        // once the depths have been read.
        QVector<Marks> kept;
        for (Shape *s : qAsConst(rampShapes)) {
            auto *path = static_cast<PathShape *>(s);
            kept.append({path, path->planFlags, path->planIndex});
        }
        PathTree tree;
        tree.logTiming = true;
        tree.markPaths = true;
        tree.includeOpen = true;
        tree.build(rampShapes, false, false, true);
        // Edges of outermost outlines never ramp.
        QVector<Shape *> inner;
        for (Shape *s : qAsConst(rampShapes)) {
            auto it = tree.nodeOfShape.find(s);
            // Depth 0 is an outermost outline and is left out. A shape for which the tree has no
            // node is kept and ramps.
            if (it == tree.nodeOfShape.end() || it->second->depth != 0)
                inner.append(s);
        }
        tree.clear();
        for (const Marks &m : qAsConst(kept)) {
            m.path->planFlags = m.flags;
            m.path->planIndex = m.index;
        }
        rampShapes = inner;
    }
    if (rampShapes.isEmpty())
        return true;
    index.build(rampShapes, SpatialQuery::Mode_Segments);
    return true;
}

// Appends the shape's edges in scan coordinates, each turned so that y0 lies below y1, which the
// sweep in addEdgeCrossings relies on. Groups are entered recursively.
void RasterScanner::collectEdges(Shape *shape, std::vector<ScanEdge> &edges)
{
    switch (shape->type()) {
    case Shape::Kind_Group:
        for (Shape *c = static_cast<GroupShape *>(shape)->firstChild(); c; c = c->nextShape())
            collectEdges(c, edges);
        return;
    case Shape::Kind_Path:
        break;
    case Shape::Kind_Bitmap: {
        // Bitmaps add their pixel runs to the lines directly.
        const RasterBitmap bitmap = rasterBitmapOf(static_cast<BitmapShape *>(shape));
        const int mode = bitmap.setting ? bitmap.setting->ditherMode : 0;
        if (mode == DitherEngine::Mode_Grayscale || mode == DitherEngine::Mode_DotMode)
            scanGreyBitmap(bitmap);
        else
            scanBitmap(bitmap);
        return;
    }
    default:
        return;
    }
    auto *path = static_cast<PathShape *>(shape);
    const QVector<PathPrim> &prims = path->prims.items();
    // A single straight edge encloses no area, so it can give no span.
    if (prims.size() < 2)
        return;
    const QVector<PathVertex> &verts = path->verts.items();
    for (const PathPrim &prim : prims) {
        // Curves were flattened by the planner before the scan.
        if (prim.kind != PathPrim::Line || !path->primIsValid(prim))
            continue;
        const PathVertex &startVertex = verts.at(prim.start);
        const Point2 s = toScan.map(startVertex.pos);
        const Point2 e = toScan.map(verts.at(prim.end).pos);
        // An edge along the scan lines has no single crossing and would divide by almost zero in
        // the sweep. Dropping it loses nothing, as the edges at its two ends supply the crossings.
        if (std::fabs(e.y - s.y) < 1e-10f || !std::isfinite(s.x) || !std::isfinite(s.y)
            || !std::isfinite(e.x) || !std::isfinite(e.y))
            continue;
        ScanEdge edge;
        // An edge from (2,5) to (0,1) is stored as x0 = 0, y0 = 1, x1 = 2, y1 = 5 with winding -1.
        // Its power still comes from (2,5), the vertex where the primitive starts.
        const bool rising = s.y < e.y;
        const Point2 lo = rising ? s : e;
        const Point2 hi = rising ? e : s;
        edge.x0 = lo.x;
        edge.y0 = lo.y;
        edge.x1 = hi.x;
        edge.y1 = hi.y;
        edge.shape = path;
        edge.power = startVertex.cp1.x;
        edge.winding = rising ? 1 : -1;
        edges.push_back(edge);
    }
}

// Each shape is swept by itself, but the crossings land in common rows. An outer shape crossing at
// 0 and 10 and an inner one at 3 and 6 therefore give the spans 0 to 3 and 6 to 10, with the inner
// shape as a hole.
void RasterScanner::addShapeCrossings(Shape *shape)
{
    std::vector<ScanEdge> edges;
    collectEdges(shape, edges);
    if (!edges.empty())
        addEdgeCrossings(edges);
}

void RasterScanner::addEdgeCrossings(std::vector<ScanEdge> &edges)
{
    // The list must not be empty. Sorting by lower end lets the sweep take in edges with one
    // forward-moving index.
    std::sort(edges.begin(), edges.end(), [](const ScanEdge &a, const ScanEdge &b) {
        return a.y0 < b.y0 || (a.y0 == b.y0 && a.x0 < b.x0);
    });
    if (lineCount <= 0)
        return;
    float top = edges.front().y1;
    for (const ScanEdge &e : edges)
        top = std::max(top, e.y1);

    // Lines below the lowest edge meet nothing; start one line early against rounding.
    const float startLine = std::floor((edges.front().y0 - lineY.front()) / interval) - 1.0f;
    // The float is compared with the line count before it is converted, so a huge quotient never
    // reaches the int cast.
    int i = startLine > 0.0f ? (startLine < float(lineCount) ? int(startLine) : lineCount) : 0;
    // Edges that have started below the current line, in sorted order; an edge leaves once
    // the lines have passed its top.
    std::vector<int> active;
    size_t next = 0;
    for (; i < lineCount; ++i) {
        const float y = lineY[size_t(i)];
        if (y > top)
            break;
        while (next < edges.size() && edges[next].y0 <= y)
            active.push_back(int(next++));
        // Compacts the list in place: edges still in reach move down over those whose top has been
        // passed, and the resize after the loop cuts off the rest.
        size_t kept = 0;
        for (size_t k = 0; k < active.size(); ++k) {
            const ScanEdge &e = edges[size_t(active[k])];
            if (y > e.y1)
                continue;
            active[kept++] = active[k];
            // An edge counts at its top end but not at its bottom end. For the chain (0,0), (4,2),
            // (0,4), the line y = 2 gets one crossing at x = 4, from the lower edge alone.
            // Counting both would add a crossing and swap inside and outside for the rest of the
            // row.
            if (y - e.y0 < 1e-10f)
                continue;
            const float t = (y - e.y0) / (e.y1 - e.y0);
            if (t >= 0.0f && t <= 1.0f)
                addCrossing(e.x0 + t * (e.x1 - e.x0), e.winding, e.power, i);
        }
        active.resize(kept);
    }
}

void RasterScanner::addCrossing(float x, int winding, float power, int line)
{
    // Goes before any crossing of the same x. Which of two equal crossings comes first makes no
    // difference to the x values of the spans.
    insertCrossing({x, winding, power}, line, false);
}

void RasterScanner::insertCrossing(const ScanCrossing &c, int line, bool afterEqual)
{
    // A crossing outside the lines is dropped, with a message only when debug logging is on.
    if (line < 0 || line >= lineCount || size_t(line) >= lines.size()) {
        if (DebugLogging())
            qDebug() << "boom";
        return;
    }
    std::vector<ScanCrossing> &row = lines[size_t(line)];
    // Crossings that arrive from left to right are appended without a search, which keeps filling
    // an ordered row cheap.
    if (row.empty() || row.back().x < c.x || (afterEqual && row.back().x == c.x)) {
        row.push_back(c);
        return;
    }
    // Inserting 4 into a row of 1, 4, 7 puts it at index 2 with afterEqual and at index 1 without.
    auto at = afterEqual
            ? std::upper_bound(row.begin(), row.end(), c.x,
                               [](float v, const ScanCrossing &a) { return v < a.x; })
            : std::lower_bound(row.begin(), row.end(), c.x,
                               [](const ScanCrossing &a, float v) { return a.x < v; });
    row.insert(at, c);
}

void RasterScanner::pruneNarrowSpans()
{
    for (std::vector<ScanCrossing> &row : lines) {
        // Runs from the last pair to the first so that an erase does not move pairs still to be
        // checked. Whole pairs go, which keeps starts at even indices: 0, 0.004, 3, 8 becomes 3,
        // 8. A narrow gap between two spans stays, and so does an odd last crossing.
        for (int k = int(row.size() / 2) - 1; k >= 0; --k) {
            const size_t a = size_t(2 * k);
            if (std::fabs(row[a + 1].x - row[a].x) < 0.01f)
                row.erase(row.begin() + std::ptrdiff_t(a), row.begin() + std::ptrdiff_t(a + 2));
        }
    }
}

Point2 RasterScanner::worldPoint(float x, float y) const
{
    // At 180 degrees the sine is rounded and not exactly zero, so with the full formula y would
    // drift slightly with x along a line. The two overrides below drop the x term, which gives
    // every point of a line the same coordinate.
    Point2 p(x * toWorld.m11 + y * toWorld.m21 + toWorld.dx,
             x * toWorld.m12 + y * toWorld.m22 + toWorld.dy);
    // Axis-aligned lines stay exactly straight whatever the rounding of the rotation.
    if (horizontal)
        p.y = y * toWorld.m22 + toWorld.dy;
    if (vertical)
        p.x = y * toWorld.m21 + toWorld.dx;
    return p;
}

void RasterScanner::reportProgress(int line)
{
    if (progress && line % 128 == 127 && lineCount > 0)
        progress->setValue(progressBase
                           + int(qint64(line) * qint64(progressSpan) / qint64(lineCount)));
}

void RasterScanner::emitLines(PathShape *out, float lineOffset, bool bidirectional, bool rampOn,
                              float rampLength, const SpatialQuery *index)
{
    if (!out)
        return;
    ScanPathWriter writer(out);
    const float s0 = startAdjust;
    // The shift changes sign with each written line: with lineShift 0.05, the first line moves by
    // +0.05 along x and the next by -0.05. Empty lines flip neither the shift nor the direction,
    // so the two stay in step.
    float d = bidirectional ? lineShift : 0.0f;
    bool reverse = false;
    for (int i = 0; i < lineCount && size_t(i) < lines.size(); ++i) {
        const std::vector<ScanCrossing> &row = lines[size_t(i)];
        const int pairs = int(row.size() / 2);
        if (pairs < 1)
            continue;
        const float y = lineOffset + lineY[size_t(i)];
        // The same shift as a world vector, so that emitRampSegment can undo it when measuring
        // distances.
        const Point2 shift(toWorld.m11 * d, toWorld.m12 * d);
        const float o = s0 + d;
        // An odd last crossing is never part of a span, so the line ends at the last pair.
        const float xFirst = row.front().x;
        const float xLast = row[size_t(2 * pairs - 1)].x;
        const bool backwards = bidirectional && reverse;
        bool lineStart = true;
        // An overscan point is a zero-length line at full power value, placed beyond the first or
        // last span. The leading one takes the line-start mark, so the spans after it carry 0.
        auto overscanPoint = [&](float x, bool leading) {
            const int v = writer.vertex(worldPoint(x, y), 1.0f, leading ? 1 : 0);
            writer.line(v, v);
            if (leading)
                lineStart = false;
        };
        auto span = [&](int k) {
            // Both ends are pulled in by dotHalfWidth: with 0.1, a span from 2 to 3 becomes 2.1 to
            // 2.9, and one only 0.15 wide is dropped.
            const float a = o + row[size_t(2 * k)].x + dotHalfWidth;
            const float b = o + row[size_t(2 * k + 1)].x - dotHalfWidth;
            if (a >= b)
                return;
            // The crossing that opens the span sets its power, also on a backwards line; the
            // closing crossing's power is not used.
            const float p = row[size_t(2 * k)].power;
            if (rampOn) {
                // The ends are passed in the direction of travel, so the pieces of a ramp come out
                // in the order they are run.
                if (backwards)
                    emitRampSegment(writer, b, a, y, p, rampLength, shift, index);
                else
                    emitRampSegment(writer, a, b, y, p, rampLength, shift, index);
                return;
            }
            const int va = writer.vertex(worldPoint(backwards ? b : a, y), p, lineStart ? 1 : 0);
            lineStart = false;
            const int vb = writer.vertex(worldPoint(backwards ? a : b, y), p, 0);
            writer.line(va, vb);
        };
        if (!backwards) {
            if (overscan > 0.0f)
                overscanPoint(o + xFirst - overscan, true);
            for (int k = 0; k < pairs; ++k)
                span(k);
            if (overscan > 0.0f)
                overscanPoint(o + xLast + overscan, false);
        } else {
            // A backwards line mirrors the forward one: the far overscan point leads, the spans
            // run from last to first and each has its ends swapped.
            if (overscan > 0.0f)
                overscanPoint(o + xLast + overscan, true);
            for (int k = pairs - 1; k >= 0; --k)
                span(k);
            if (overscan > 0.0f)
                overscanPoint(o + xFirst - overscan, false);
        }
        reverse = !reverse;
        d = -d;
        reportProgress(i);
    }
    out->invalidate();
}

// Cuts one span into pieces whose power falls in proportion to the distance from the nearest
// indexed edge, once that is below rampLength. Neighbouring samples of nearly equal power are
// merged into one line.
void RasterScanner::emitRampSegment(ScanPathWriter &writer, float a, float b, float y,
                                    float power, float rampLength, Point2 shiftVector,
                                    const SpatialQuery *index)
{
    const Point2 A = worldPoint(a, y);
    const Point2 B = worldPoint(b, y);
    const Point2 AB = B - A;
    const float length = AB.length();
    const float count = std::ceil(length / interval);
    // About one sample per interval: a length of 1.0 at an interval of 0.3 gives 4 samples with a
    // step of 0.25. A count outside the limits falls back to one sample for the whole span.
    const int samples = count >= 1.0f && count <= float(maxLineCount) ? int(count) : 1;
    // Samples stand where the geometry was before the line shift moved the span.
    const Point2 origin = A - shiftVector;
    // A sample at distance d from every edge has the next (d - R) / step samples at R or more
    // too, so one wider query settles a stretch of full-power samples.
    const float step = length / float(samples);
    // Kept within half a cell so the wider query touches few more cells than the plain one.
    float extra = 16.0f * step;
    if (index && index->isBuilt())
        extra = std::min(extra, 0.5f * std::min(index->cellWidth, index->cellHeight));
    const float reach = rampLength + extra;
    int fullUntil = -1;
    // With rampLength 2, a distance of 0.5 gives the ratio 0.25. A distance of 3 at step 0.25
    // leaves (3 - 2) / 0.25 = 4 steps to spare, so the next 4 samples are full power without a
    // query. Samples must be asked for in rising order, because fullUntil answers for every lower
    // index as well.
    auto ratioAt = [&](int j) {
        if (j <= fullUntil)
            return 1.0f;
        const Point2 p = origin + AB * ((float(j) + 0.5f) / float(samples));
        const float dist = index ? index->nearestSegmentDistance(p, reach) : reach;
        if (dist >= rampLength) {
            const float ahead = (dist - rampLength) / step;
            // Capped at 16 steps, the most by which the query was widened.
            if (ahead >= 1.0f)
                fullUntil = j + int(std::min(ahead, 16.0f));
            return 1.0f;
        }
        return dist / rampLength;
    };
    Point2 from = A;
    // Each sample is compared with the first of its run, not with its neighbour, so a slow change
    // cannot creep on unnoticed over many samples.
    float runRatio = ratioAt(0);
    for (int j = 1; j <= samples; ++j) {
        float r = 0.0f;
        const bool last = j == samples;
        if (!last) {
            r = ratioAt(j);
            if (std::fabs(r - runRatio) < 1e-4f)
                continue;
        }
        // The cut falls midway between samples j - 1 and j. Four samples with ratios 0.5, 0.5, 1,
        // 1 give one line from A to the middle at half power and one from there to B at full
        // power. The last piece ends exactly at B, free of rounding.
        const Point2 to = last ? B : A + AB * (float(j) / float(samples));
        const float p = power * runRatio;
        // Power is stored per vertex, so each piece writes its own two vertices, even where it
        // touches the piece before.
        const int v0 = writer.vertex(from, p, 0);
        const int v1 = writer.vertex(to, p, 0);
        writer.line(v0, v1);
        from = to;
        runRatio = r;
    }
}

// Writes each crossing as a zero-length line with its own power instead of pairing crossings into
// spans. Line shift, overscan and dotHalfWidth play no part here.
void RasterScanner::emitDots(PathShape *out, float lineOffset, bool bidirectional)
{
    if (!out)
        return;
    ScanPathWriter writer(out);
    bool reverse = false;
    for (int i = 0; i < lineCount && size_t(i) < lines.size(); ++i) {
        const std::vector<ScanCrossing> &row = lines[size_t(i)];
        if (row.empty())
            continue;
        const float y = lineOffset + lineY[size_t(i)];
        const bool backwards = bidirectional && reverse;
        const int n = int(row.size());
        for (int k = 0; k < n; ++k) {
            // On a backwards line the same row is read from its end, so that the dots come in the
            // direction of travel.
            const ScanCrossing &c = row[size_t(backwards ? n - 1 - k : k)];
            const int v = writer.vertex(worldPoint(c.x, y), c.power, k == 0 ? 1 : 0);
            writer.line(v, v);
        }
        reverse = !reverse;
        reportProgress(i);
    }
    out->invalidate();
}

QImage &scanPreviewImage()
{
    // One image for the whole program, created on the first call. Callers get a reference to it,
    // so a later write shows through every reference held.
    static QImage image;
    return image;
}
