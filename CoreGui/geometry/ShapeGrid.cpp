/*
 * Sorts shapes into square-indexed cells so that queries by point or rectangle need not visit the
 * whole list. Building first finds the joint bounds, which fix the cell size, and then inserts the
 * shapes one by one. Queries return candidates from whole cells, plus large shapes kept aside that
 * pass a box test. Shapes are held as plain pointers and must be removed before they are changed
 * or deleted.
 */
#include "ShapeGrid.h"
#include "DebugLog.h"

#include "PathShape.h"
#include "Rect2.h"

#include <QDebug>

#include <cmath>

namespace {

// Truncation toward zero kept in range of int even for huge or non-finite inputs.
int truncToInt(float v)
{
    // Written as a negated comparison so that NaN lands here too; converting NaN or an
    // out-of-range float to int is undefined.
    if (!(v > -1e9f))
        return -1000000000;
    if (v > 1e9f)
        return 1000000000;
    return int(v);
}

bool boxIsNumber(const Rect2 &r)
{
    return !std::isnan(r.x) && !std::isnan(r.y) && !std::isnan(r.width) && !std::isnan(r.height);
}

} // namespace

void ShapeGrid::build(const QVector<Shape *> &shapes, int buildMode)
{
    cells.clear();
    floaters.clear();
    mode = buildMode;
    // Zero columns mark an empty grid, which insertion, removal and queries check before they
    // touch cells or divide by the cell size.
    columns = rows = 0;
    if (shapes.isEmpty())
        return;

    bool started = false;
    Rect2 joint;
    for (Shape *s : shapes) {
        PathShape *path = s ? s->toPath() : nullptr;
        if (!path)
            continue;
        const Rect2 box = path->boundingBox();
        if (!boxIsNumber(box))
            continue;
        if (!started)
            joint = box;
        else
            joint.include(box);
        started = true;
    }
    originX = joint.x;
    originY = joint.y;
    // The extra unit keeps cells from having zero size and the far edge inside the last one: a
    // width of 639 gives cells of 10, and x = 639 from the origin falls in column 63.
    cellWidth = (joint.width + 1.0f) / GridSize;
    cellHeight = (joint.height + 1.0f) / GridSize;
    columns = rows = GridSize;
    cells.assign(size_t(GridSize * GridSize), QSet<Shape *>());
    for (Shape *s : shapes)
        insert(s, buildMode);
}

void ShapeGrid::buildReporting(const QVector<Shape *> &shapes, int buildMode)
{
    build(shapes, buildMode);
    if (logFloaters && DebugLogging())
        qDebug().noquote() << floaters.size() << "floaters";
}

// Positions outside the bounds go to the border column. There must be at least one column, which
// callers check first.
int ShapeGrid::clampedColumn(float x) const
{
    return qBound(0, truncToInt((x - originX) / cellWidth), columns - 1);
}

int ShapeGrid::clampedRow(float y) const
{
    return qBound(0, truncToInt((y - originY) / cellHeight), rows - 1);
}

void ShapeGrid::addToCell(float x, float y, Shape *shape)
{
    // Cells are stored row by row, so row 2, column 5 is index 133. A shape with both ends in one
    // cell is held once.
    cells[size_t(clampedRow(y) * GridSize + clampedColumn(x))].insert(shape);
}

void ShapeGrid::insert(Shape *shape, int insertMode)
{
    if (!shape || columns == 0)
        return;
    PathShape *path = shape->toPath();
    if (!path || path->prims.isEmpty())
        return;
    const Transform2 world = path->worldTransform();
    // The mode should match the one given to build, because queries look at the floaters only when
    // the grid's own mode is BoundingBoxes.
    switch (insertMode) {
    case EndPoints: {
        int first, last;
        // Paths without a gap have no free ends and are not registered.
        if (!path->findGap(first, last))
            return;
        const PathPrim &a = path->prims.at(first);
        const PathPrim &b = path->prims.at(last);
        if (!path->primIsValid(a) || !path->primIsValid(b))
            return;
        const Point2 s = world.map(path->verts.at(a.start).pos);
        const Point2 e = world.map(path->verts.at(b.end).pos);
        addToCell(s.x, s.y, shape);
        addToCell(e.x, e.y, shape);
        break;
    }
    case Vertices:
        for (const PathVertex &v : path->verts) {
            const Point2 p = world.map(v.pos);
            addToCell(p.x, p.y, shape);
        }
        break;
    default: {
        const Rect2 box = path->boundingBox();
        if (std::isnan(box.x) || std::isnan(box.y))
            return;
        const int c0 = clampedColumn(box.x), c1 = clampedColumn(box.x + box.width);
        const int r0 = clampedRow(box.y), r1 = clampedRow(box.y + box.height);
        // The spans are differences, not cell counts: 17 by 17 cells give 16 * 16 = 256 and are
        // still registered, while 18 by 17 give 272 and go to the floaters.
        if ((c1 - c0) * (r1 - r0) > MaxBlock) {
            floaters.insert(shape);
            return;
        }
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                cells[size_t(r * GridSize + c)].insert(shape);
        break;
    }
    }
}

// Clears the cells under the shape's present bounding box, whichever mode filled them. If the
// shape has moved since insertion, entries can stay behind in its old cells.
void ShapeGrid::remove(Shape *shape)
{
    if (!shape)
        return;
    floaters.remove(shape);
    if (columns == 0)
        return;
    const Rect2 box = shape->boundingBox();
    if (!boxIsNumber(box))
        return;
    const int c0 = clampedColumn(box.x), c1 = clampedColumn(box.x + box.width);
    const int r0 = clampedRow(box.y), r1 = clampedRow(box.y + box.height);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            cells[size_t(r * GridSize + c)].remove(shape);
}

void ShapeGrid::collectCells(float x0, float y0, float x1, float y1, QSet<Shape *> &result) const
{
    if (columns == 0)
        return;
    // Each bound is limited on one side only, so a range beyond the right edge, say columns 70 to
    // 75, becomes 70 to 63 and the loop does not run.
    const int c0 = qMax(0, truncToInt((x0 - originX) / cellWidth));
    const int c1 = qMin(columns - 1, truncToInt((x1 - originX) / cellWidth));
    const int r0 = qMax(0, truncToInt((y0 - originY) / cellHeight));
    const int r1 = qMin(rows - 1, truncToInt((y1 - originY) / cellHeight));
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            result.unite(cells[size_t(r * GridSize + c)]);
}

// Shapes found through cells are not tested against the radius, so the caller has to measure the
// distance; only floaters are checked here.
void ShapeGrid::queryNear(Point2 point, float radius, QSet<Shape *> &result) const
{
    result.clear();
    collectCells(point.x - radius, point.y - radius, point.x + radius, point.y + radius, result);
    if (mode != BoundingBoxes)
        return;
    for (Shape *s : floaters) {
        PathShape *path = s->toPath();
        if (path && path->boundingBox().contains(point, radius))
            result.insert(s);
    }
}

void ShapeGrid::queryOverlapping(const Rect2 &rect, QSet<Shape *> &result) const
{
    result.clear();
    collectCells(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height, result);
    if (mode != BoundingBoxes)
        return;
    for (Shape *s : floaters) {
        PathShape *path = s->toPath();
        if (path && path->boundingBox().intersects(rect))
            result.insert(s);
    }
}

// A registered box that contains the rectangle also covers its cells, so it is among the
// candidates. Others that merely share a cell come along and need the caller's own test.
void ShapeGrid::queryContaining(const Rect2 &rect, QSet<Shape *> &result) const
{
    result.clear();
    collectCells(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height, result);
    if (mode != BoundingBoxes)
        return;
    for (Shape *s : floaters) {
        PathShape *path = s->toPath();
        if (path && path->boundingBox().contains(rect))
            result.insert(s);
    }
}
