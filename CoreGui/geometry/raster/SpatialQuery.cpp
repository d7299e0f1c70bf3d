/*
 * Lays a grid over the bounds of a set of shapes and files path elements under the cells they fall
 * in, so that a lookup around a point reads a few cells instead of whole paths. A build empties
 * the old grid, chooses the cell size and then enters the shapes, as open ends, vertices or
 * segments according to the mode. Lookups turn a radius into a range of cells and walk it. Entries
 * are path pointers with an index, so the paths must outlive the grid and keep their numbering
 * until the next build.
 */
#include "SpatialQuery.h"
#include "DebugLog.h"

#include "LineHelpers.h"
#include "PathShape.h"
#include "Rect2.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// cell() returns a reference, so the empty answer needs an object that outlives the call.
const std::vector<SegmentRef> noEntries;

} // namespace

SpatialQuery::SpatialQuery(int cellsPerSide) : cellsPerSide(std::max(1, cellsPerSide)) {}

SpatialQuery::~SpatialQuery() = default;

void SpatialQuery::build(const QVector<Shape *> &shapes, int mode)
{
    buildCells(shapes, mode, true);
}

void SpatialQuery::buildQuiet(const QVector<Shape *> &shapes, int mode)
{
    buildCells(shapes, mode, false);
}

// Clearing comes first, so a build that stops early, for want of shapes, bounds or finite sizes,
// leaves an empty grid and not the previous one.
void SpatialQuery::buildCells(const QVector<Shape *> &shapes, int buildMode, bool logging)
{
    clearCells();
    mode = buildMode;
    if (shapes.isEmpty())
        return;
    QElapsedTimer timer;
    timer.start();

    bool any = false;
    const Rect2 box = Shape::unionOfBounds(shapes, &any);
    if (!any)
        return;
    originX = box.x;
    originY = box.y;
    const int g = std::max(1, cellsPerSide);
    // The extra millimetre keeps points on the far edge inside the last cell.
    const float spanX = box.width + 1.0f;
    const float spanY = box.height + 1.0f;
    // Reduces the number of cells when they would fall below the minimum size. A span of 101 cut
    // into 100 would give 1.01; with a minimum of 5 it becomes int(20.2) = 20 cells of 5.05. A
    // minimum of zero turns this off.
    auto countAlong = [&](float span) {
        if (!(minimumCellSize > 0.0f) || !(span / float(g) < minimumCellSize))
            return g;
        return std::max(1, int(span / minimumCellSize));
    };
    const int across = countAlong(spanX);
    const int down = countAlong(spanY);
    cellWidth = spanX / float(across);
    cellHeight = spanY / float(down);
    // The negated comparisons catch NaN, and the finite tests stop a broken bounding box before
    // cells are allocated.
    if (!(cellWidth > 0.0f) || !(cellHeight > 0.0f) || !std::isfinite(cellWidth)
        || !std::isfinite(cellHeight) || !std::isfinite(originX) || !std::isfinite(originY))
        return;
    columns = across;
    rows = down;
    cells.assign(size_t(columns) * size_t(rows), {});

    for (Shape *shape : shapes)
        if (shape)
            addShape(shape, buildMode);

    if (logging && logTiming && DebugLogging())
        qDebug().noquote() << "SpatialQuery Build" << timer.elapsed();
}

void SpatialQuery::clearCells()
{
    // Swapping with an empty vector gives the memory back, which clear() would not promise.
    std::vector<std::vector<SegmentRef>>().swap(cells);
    m_added.clear();
    columns = 0;
    rows = 0;
}

const std::vector<SegmentRef> &SpatialQuery::cell(int column, int row) const
{
    if (column < 0 || row < 0 || column >= columns || row >= rows)
        return noEntries;
    return cells[size_t(row) * size_t(columns) + size_t(column)];
}

// Clamps to the grid, so points outside it land in a border cell. With an origin of 0 and 20
// columns of width 5, 12 gives column 2 and 500 gives 19. NaN gives 0, and the limit is tested
// before the conversion, so int(c) cannot overflow.
int SpatialQuery::columnOf(float x) const
{
    const float c = (x - originX) / cellWidth;
    if (!(c >= 0.0f))
        return 0;
    return c >= float(columns - 1) ? columns - 1 : int(c);
}

int SpatialQuery::rowOf(float y) const
{
    const float r = (y - originY) / cellHeight;
    if (!(r >= 0.0f))
        return 0;
    return r >= float(rows - 1) ? rows - 1 : int(r);
}

void SpatialQuery::enter(int column, int row, const SegmentRef &ref)
{
    if (column < 0 || row < 0 || column >= columns || row >= rows)
        return;
    std::vector<SegmentRef> &c = cells[size_t(row) * size_t(columns) + size_t(column)];
    // One element's entries are made one after the other, so a repeat is always the last one.
    if (!c.empty() && c.back() == ref)
        return;
    c.push_back(ref);
}

// Can also add to a grid that is already built. The grid does not grow, so elements beyond it go
// to its border cells.
void SpatialQuery::addShape(Shape *shape, int addMode)
{
    if (!isBuilt() || !shape)
        return;
    PathShape *path = shape->toPath();
    // A path is entered once, even when the list names it twice or two shapes return the same one.
    if (!path || path->prims.isEmpty() || m_added.contains(path))
        return;
    m_added.append(path);
    const Transform2 t = shape->worldTransform();
    const QVector<PathVertex> &verts = path->verts.items();
    const int vertexCount = verts.size();

    auto enterVertex = [&](int v) {
        if (v < 0 || v >= vertexCount)
            return;
        const Point2 p = t.map(verts.at(v).pos);
        enter(columnOf(p.x), rowOf(p.y), {path, v});
    };

    if (addMode == Mode_OpenEnds) {
        int after = 0, before = 0;
        // The gap is given by the two primitives next to it, and the open ends are the start of
        // one and the end of the other. A path without a gap adds nothing.
        if (path->findGap(after, before)) {
            enterVertex(path->prims.at(after).start);
            enterVertex(path->prims.at(before).end);
        }
    } else if (addMode == Mode_Vertices) {
        for (int v = 0; v < vertexCount; ++v)
            enterVertex(v);
    } else {
        // World coordinates even where the transform is not the identity, so the cells agree
        // with the box the grid was laid over.
        const bool identity = t.isIdentity();
        const QVector<PathPrim> &prims = path->prims.items();
        for (int i = 0; i < prims.size(); ++i) {
            const PathPrim &prim = prims.at(i);
            // Primitives with bad vertex numbers are left out here, and the distance lookup relies
            // on that when it indexes the vertices without a test.
            if (!path->primIsValid(prim))
                continue;
            Point2 s = verts.at(prim.start).pos;
            Point2 e = verts.at(prim.end).pos;
            if (!identity) {
                s = t.map(s);
                e = t.map(e);
            }
            enterSegment(s, e, {path, i});
        }
    }
}

// Enters a segment along its way through the grid. Within one column or one row this is a plain
// run of cells; otherwise the walk steps along the axis on which it crosses more cells.
void SpatialQuery::enterSegment(Point2 s, Point2 e, const SegmentRef &ref)
{
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(e.x) || !std::isfinite(e.y))
        return;
    const int c0 = columnOf(s.x), r0 = rowOf(s.y);
    const int c1 = columnOf(e.x), r1 = rowOf(e.y);
    if (c0 == c1) {
        for (int k = std::min(r0, r1); k <= std::max(r0, r1); ++k)
            enter(c0, k, ref);
        return;
    }
    if (r0 == r1) {
        for (int k = std::min(c0, c1); k <= std::max(c0, c1); ++k)
            enter(k, r0, ref);
        return;
    }
    // The walks stop short of the last row or column, so the cell at the far end is entered here.
    enter(c0, r0, ref);
    enter(c1, r1, ref);
    if (std::abs(c1 - c0) < std::abs(r1 - r0)) {
        // Steep: walk the rows, entering the columns where the segment crosses a row boundary.
        int l = r0 < r1 ? c0 : c1;
        for (int k = std::min(r0, r1); k < std::max(r0, r1); ++k) {
            enter(l, k, ref);
            // With unit cells from 0, the segment (0.5, 0.5) to (1.5, 3.5) meets y = 2 at x = 1,
            // so row 1 gets columns 0 and 1. The division is by a height that cannot be zero,
            // since the ends lie in different rows.
            const float y = float(k + 1) * cellHeight + originY;
            const int next = columnOf((y - s.y) / (e.y - s.y) * (e.x - s.x) + s.x);
            if (next != l)
                enter(next, k, ref);
            l = next;
        }
    } else {
        int l = c0 < c1 ? r0 : r1;
        for (int k = std::min(c0, c1); k < std::max(c0, c1); ++k) {
            enter(k, l, ref);
            const float x = float(k + 1) * cellWidth + originX;
            const int next = rowOf((x - s.x) / (e.x - s.x) * (e.y - s.y) + s.y);
            if (next != l)
                enter(k, next, ref);
            l = next;
        }
    }
}

// Finds the cells an interval may touch and returns false when it misses the grid. With cells of
// 5, the interval 7 to 13 gives floor 1.4 = 1 and ceil 2.6 = 3; rounding up may include one cell
// more than needed. NaN fails the first comparison.
bool SpatialQuery::cellRange(float lo, float hi, float origin, float size, int count, int &first,
                             int &last)
{
    const float a = std::floor((lo - origin) / size);
    const float b = std::ceil((hi - origin) / size);
    if (!(a <= b) || b < 0.0f || a > float(count - 1))
        return false;
    // Clamped in float, so a huge radius covers the whole grid instead of overflowing an int.
    first = a < 0.0f ? 0 : int(a);
    last = b > float(count - 1) ? count - 1 : int(b);
    return first <= last;
}

// Gives candidates, not matches: whatever is filed in the cells around the point, with no distance
// test. The set removes repeats of a segment that lies in several cells, and it is emptied first,
// so a miss leaves no old entries.
void SpatialQuery::query(Point2 p, float radius, QSet<SegmentRef> *result) const
{
    if (!result)
        return;
    result->clear();
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    if (!isBuilt()
        || !cellRange(p.x - radius, p.x + radius, originX, cellWidth, columns, c0, c1)
        || !cellRange(p.y - radius, p.y + radius, originY, cellHeight, rows, r0, r1))
        return;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            for (const SegmentRef &ref : cells[size_t(r) * size_t(columns) + size_t(c)])
                result->insert(ref);
}

// Returns the radius itself when no segment is nearer, and also for a grid that is not built or
// holds vertices, whose indices are not primitive numbers.
float SpatialQuery::nearestSegmentDistance(Point2 p, float radius) const
{
    float best = radius;
    if (mode != Mode_Segments)
        return best;
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    if (!isBuilt()
        || !cellRange(p.x - radius, p.x + radius, originX, cellWidth, columns, c0, c1)
        || !cellRange(p.y - radius, p.y + radius, originY, cellHeight, rows, r0, r1))
        return best;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            for (const SegmentRef &ref : cells[size_t(r) * size_t(columns) + size_t(c)]) {
                const PathPrim &prim = ref.path->prims.at(ref.index);
                const Point2 a = ref.path->verts.at(prim.start).pos;
                const Point2 b = ref.path->verts.at(prim.end).pos;
                // A segment whose box lies farther away than the best so far cannot be nearer.
                const float gapX =
                        std::max({std::min(a.x, b.x) - p.x, p.x - std::max(a.x, b.x), 0.0f});
                const float gapY =
                        std::max({std::min(a.y, b.y) - p.y, p.y - std::max(a.y, b.y), 0.0f});
                // The distance is at least as large as either gap, so one of them reaching the
                // best is enough to skip the costlier segment test. Every improvement of best
                // makes this skip more.
                if (gapX >= best || gapY >= best)
                    continue;
                const float d = PointSegmentDistance(p, a, b);
                if (d < best)
                    best = d;
            }
        }
    }
    return best;
}
