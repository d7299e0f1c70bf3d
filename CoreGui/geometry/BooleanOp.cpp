/*
 * Runs an area operation on two shapes through the Clipper library and turns the resulting
 * polygons back into paths. A run first flattens each operand into pieces, winds them by nesting
 * depth and feeds their lines to the clipper as fixed-point polygons, the first operand as subject
 * and the second as clip. Meanwhile the layers of the accepted outlines are tallied, and the most
 * frequent one supplies the cut setting of the result. The pieces stay owned by the object; the
 * result does not.
 */
#include "BooleanOp.h"

#include "CutLayer.h"
#include "CutSetting.h"
#include "EngineLimits.h"
#include "GroupShape.h"
#include "LayerLists.h"
#include "PathShape.h"
#include "PathTree.h"
#include "Prefs.h"
#include "ProgressReporter.h"

#include <QDebug>

#include <clipper.hpp>

#include <cmath>
#include <exception>

namespace {

// A power of two, so scaling in double is exact and only rounding to whole steps loses anything:
// 1.5 becomes 6144. One step is about 0.00024, some fifty times finer than MergeDistance.
constexpr double Scale = 4096.0;
// Consecutive result points closer than this on both axes are merged.
constexpr float MergeDistance = 0.0125f;

// Halves away from zero.
ClipperLib::IntPoint toEngine(Point2 p)
{
    return ClipperLib::IntPoint(ClipperLib::cInt(std::llround(double(p.x) * Scale)),
                                ClipperLib::cInt(std::llround(double(p.y) * Scale)));
}

Point2 fromEngine(const ClipperLib::IntPoint &p)
{
    return Point2(float(double(p.X) * (1.0 / Scale)), float(double(p.Y) * (1.0 / Scale)));
}

} // namespace

// Defined here because creating and destroying the unique_ptr needs the full Clipper type, which
// the header only forward-declares.
BooleanOp::BooleanOp() : clipper(std::make_unique<ClipperLib::Clipper>()) {}

// The local op frees its flattened pieces on return, but its destructor leaves result alone, so
// the pointer stays valid for the caller.
Shape *BooleanOp::combine(Shape *first, Shape *second, int mode)
{
    BooleanOp op;
    op.first = first;
    op.second = second;
    op.run(mode, false, true);
    return op.result;
}

BooleanOp::~BooleanOp()
{
    clearPieces();
}

void BooleanOp::clearPieces()
{
    for (QVector<PathShape *> &list : pieces) {
        qDeleteAll(list);
        list.clear();
    }
}

// A setting without a layer counts for layer 0, a null setting for none. Indices outside 0 to
// MaxCountedLayer are ignored, which also bounds the table.
void BooleanOp::countLayer(CutSetting *setting)
{
    if (!setting)
        return;
    const int index = setting->layer ? setting->layer->index : 0;
    if (index < 0 || index > MaxCountedLayer)
        return;
    if (layerCounts.size() <= index)
        layerCounts.resize(index + 1);
    ++layerCounts[index];
}

void BooleanOp::addShape(Shape *shape, bool isClip)
{
    if (!shape)
        return;
    if (shape->type() == Shape::Kind_Group) {
        for (Shape *c = static_cast<GroupShape *>(shape)->firstChild(); c; c = c->nextShape())
            addShape(c, isClip);
        return;
    }
    PathShape *path = shape->toPath();
    if (!path)
        return;
    // Collected first: an outline with an unusable coordinate is left out whole.
    ClipperLib::Paths polygons;
    int previousEnd = -1;
    for (const PathPrim &prim : path->prims) {
        if (prim.kind != PathPrim::Line || !path->primIsValid(prim))
            continue;
        const Point2 a = path->verts.at(prim.start).pos, b = path->verts.at(prim.end).pos;
        if (!usable(a) || !usable(b)) {
            qWarning() << "Boolean operation: an outline with a coordinate that is not finite"
                          " or lies beyond 10 km is left out";
            ++rejectedOutlines;
            return;
        }
        if (prim.start != previousEnd || polygons.empty()) {
            polygons.emplace_back();
            polygons.back().push_back(toEngine(a));
        }
        polygons.back().push_back(toEngine(b));
        previousEnd = prim.end;
    }
    // Reached only when no coordinate was rejected, so an outline left out for that has no say in
    // the layer of the result.
    countLayer(path->cutSetting);
    const ClipperLib::PolyType kind = isClip ? ClipperLib::ptClip : ClipperLib::ptSubject;
    for (const ClipperLib::Path &polygon : polygons) {
        // Catching per polygon keeps the path's other polygons in the operation when the clipper
        // throws on one. Each polygon is added as closed, so an open outline gets a straight edge
        // back to its start.
        try {
            clipper->AddPath(polygon, kind, true);
        } catch (const std::exception &e) {
            qWarning() << "Boolean operation: outline refused:" << e.what();
            ++rejectedOutlines;
        }
    }
}

// State from a former run is dropped first, since AddPath adds to what the clipper already holds.
// Winding must be settled before addShape copies the points into the clipper; a later reverse
// would not reach them.
void BooleanOp::prepare()
{
    const float tolerance = coarse ? 0.15f : 0.025f;
    clearPieces();
    clipper->Clear();
    layerCounts.clear();
    rejectedOutlines = 0;
    Shape *operands[2] = {first, second};
    for (int j = 0; j < 2; ++j) {
        if (!operands[j])
            continue;
        QVector<Shape *> converted;
        operands[j]->convertToPaths(converted, tolerance);
        // The converted shapes are owned here: paths go to pieces, which clearPieces frees, and
        // anything else is deleted at once.
        for (Shape *s : converted) {
            if (s && s->type() == Shape::Kind_Path)
                pieces[j].append(static_cast<PathShape *>(s));
            else
                delete s;
        }
    }
    ProgressReporter::Options options;
    options.minimum = 0;
    options.maximum = pieces[0].size() + pieces[1].size();
    options.minimumDurationMs = 300;
    options.minimumWidth = 300;
    std::unique_ptr<ProgressReporter> progress = ProgressReporter::create(options);
    if (progress)
        progress->setValue(0);
    // Each operand gets its own stretch of the progress range: with 3 and 5 pieces, the first
    // covers 0 to 3 and the second 3 to 8.
    int from = 0;
    for (int j = 0; j < 2; ++j) {
        const int to = from + pieces[j].size();
        {
            // Cancelling only cuts the containment search short; the operation goes on.
            QVector<Shape *> list;
            for (PathShape *p : qAsConst(pieces[j]))
                list.append(p);
            PathTree tree;
            tree.logTiming = false;
            tree.build(list, false, false, true, progress.get(), from, to);
            for (PathShape *p : qAsConst(pieces[j])) {
                auto it = tree.nodeOfShape.find(p);
                if (it == tree.nodeOfShape.end())
                    continue;
                const PathTreeNode *node = it->second;
                // Even depths must have a non-negative area and odd depths a negative one, so an
                // outline at depth 0 with area -40 is reversed, and so is one at depth 1 with area
                // 12.
                const bool odd = node->depth % 2 != 0;
                if ((node->area >= 0.0f && odd) || (node->area < 0.0f && !odd))
                    p->reverse();
            }
        }
        if (progress)
            progress->setValue(to);
        for (PathShape *p : qAsConst(pieces[j]))
            addShape(p, j == 1);
        from = to;
    }
}

void BooleanOp::run(int mode, bool coarseOutlines, bool fit)
{
    coarse = coarseOutlines;
    fitResult = fit;
    // Cleared before anything can fail, so a failed run leaves null. A former result is not
    // deleted, so it must be taken before running again.
    result = nullptr;
    prepare();
    ClipperLib::ClipType type = ClipperLib::ctDifference;
    switch (mode) {
    case Mode_Intersection: type = ClipperLib::ctIntersection; break;
    case Mode_Union: type = ClipperLib::ctUnion; break;
    case Mode_Xor: type = ClipperLib::ctXor; break;
    default: break;
    }
    ClipperLib::Paths solution;
    try {
        // Even-odd filling makes an outline nested in another of the same operand a hole: a point
        // inside both is enclosed twice and counts as outside.
        clipper->Execute(type, solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    } catch (const std::exception &e) {
        qWarning() << "Boolean operation failed:" << e.what();
        return;
    }
    GroupShape *group = solution.size() >= 2 ? new GroupShape : nullptr;
    int layer = 0;
    // The strict comparison gives a tie to the lower index: counts 2, 5, 5 choose layer 1. With no
    // counts the choice stays layer 0.
    for (int i = 0; i < layerCounts.size(); ++i)
        if (layerCounts.at(i) > layerCounts.at(layer))
            layer = i;
    CutSetting *setting = layerCutSetting(layer, false);
    PathShape *single = nullptr;
    for (const ClipperLib::Path &polygon : solution) {
        auto *path = new PathShape;
        path->cutSetting = setting;
        QVector<PathVertex> &verts = path->verts.edit();
        QVector<PathPrim> &prims = path->prims.edit();
        for (const ClipperLib::IntPoint &q : polygon) {
            const Point2 c = fromEngine(q);
            if (verts.isEmpty()) {
                verts.append(PathVertex(c));
                continue;
            }
            PathVertex &last = verts.last();
            if (std::fabs(c.x - last.pos.x) < MergeDistance
                && std::fabs(c.y - last.pos.y) < MergeDistance) {
                // The kept vertex moves halfway to the new point, and the next point is compared
                // with the moved position: x values 10 and 10.01 leave 10.005.
                last.pos = last.pos + (c - last.pos) * 0.5f;
                continue;
            }
            verts.append(PathVertex(c));
            prims.append({PathPrim::Line, verts.size() - 2, verts.size() - 1});
        }
        // A polygon that merged down to one point has nothing to cut.
        if (prims.isEmpty()) {
            delete path;
            continue;
        }
        prims.append({PathPrim::Line, verts.size() - 1, 0});
        path->invalidate();
        if (!coarse && fitResult)
            path->fitCurves(PathShape::flatteningTolerance() * 0.25f);
        if (group)
            group->addChild(path, false);
        else
            single = path;
    }
    // When every polygon merged away, the empty group is dropped so that the result is null, as
    // for an empty solution.
    if (group && !group->firstChild()) {
        delete group;
        group = nullptr;
    }
    result = group ? static_cast<Shape *>(group) : single;
}
