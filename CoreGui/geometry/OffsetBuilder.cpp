/*
 * Offsets a set of outlines with Clipper, once or as a series of ever smaller rings. Input shapes
 * are flattened to world-space polylines, whose direction is set by nesting depth, and loaded into
 * the offsetter as scaled integers; that preparation is kept between runs. run() then executes the
 * offsetter with one distance or growing multiples of it, turns each solution back into paths, and
 * for a series hands the collected rings to a sort that puts inner ones before outer ones. The
 * prepared paths belong to the builder, while the finished shape is left in result.
 */
#include "OffsetBuilder.h"

#include "CubicBezier.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "DebugLog.h"
#include "EngineLimits.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "PathTree.h"
#include "Prefs.h"
#include "ProgressReporter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

#include <clipper.hpp>

#include <cmath>
#include <deque>
#include <exception>

namespace {

// One new path of straight lines in world coordinates per connected piece of the shape's
// outline; groups are walked into, bitmaps and shapes without an outline are skipped.
void flattenInto(Shape *shape, float tolerance, QVector<PathShape *> &out)
{
    if (!shape)
        return;
    if (shape->type() == Shape::Kind_Group) {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = c->nextShape())
            flattenInto(c, tolerance, out);
        return;
    }
    if (shape->type() == Shape::Kind_Bitmap)
        return;
    PathShape *path = shape->toPath();
    if (!path || path->prims.isEmpty())
        return;
    const Transform2 world = shape->worldTransform();
    QVector<Point2> points;
    auto finishPiece = [&]() {
        if (points.size() < 2) {
            points.clear();
            return;
        }
        auto *piece = new PathShape;
        piece->cutSetting = shape->cutSetting;
        // A square arrives as five points, the last equal to the first; the repeated one is
        // dropped and a line from the last vertex back to 0 closes the ring.
        const bool closed = points.size() > 2 && points.first() == points.last();
        if (closed)
            points.removeLast();
        QVector<PathVertex> &v = piece->verts.edit();
        QVector<PathPrim> &p = piece->prims.edit();
        for (Point2 q : qAsConst(points))
            v.append(PathVertex(q));
        for (int i = 0; i + 1 < v.size(); ++i)
            p.append({PathPrim::Line, i, i + 1});
        if (closed)
            p.append({PathPrim::Line, v.size() - 1, 0});
        piece->invalidate();
        out.append(piece);
        points.clear();
    };
    QVector<Point2> flat;
    int previousEnd = -1;
    for (const PathPrim &prim : path->prims) {
        if (!path->primIsValid(prim))
            continue;
        // A primitive continues the piece when it starts at the same vertex or at an equal one
        // under another index; otherwise the piece is finished first, so that no line bridges the
        // gap.
        const bool joined = previousEnd >= 0
                && (prim.start == previousEnd
                    || path->verts.at(prim.start) == path->verts.at(previousEnd));
        if (!joined)
            finishPiece();
        if (points.isEmpty())
            points.append(world.map(path->verts.at(prim.start).pos));
        if (prim.kind == PathPrim::Cubic) {
            const CubicBezier c = path->cubicOf(prim, world);
            flat.clear();
            FlattenCubicBezier(c.p0, c.p1, c.p2, c.p3, tolerance, flat);
            // The first flattened point is the curve's start, which points already ends with.
            for (int i = 1; i < flat.size(); ++i)
                points.append(flat.at(i));
        } else {
            points.append(world.map(path->verts.at(prim.end).pos));
        }
        previousEnd = prim.end;
    }
    finishPiece();
}

ClipperLib::IntPoint toClipper(Point2 p, double scale)
{
    // Rounds to the nearest unit, also below zero, where a cast would pull towards the origin:
    // -0.6 becomes -1, not 0. The value has to be finite, which addToOffsetter checks beforehand.
    return ClipperLib::IntPoint(ClipperLib::cInt(std::llround(double(p.x) * scale)),
                                ClipperLib::cInt(std::llround(double(p.y) * scale)));
}

} // namespace

OffsetBuilder::OffsetBuilder() : clipper(std::make_unique<ClipperLib::ClipperOffset>()) {}

OffsetBuilder::~OffsetBuilder()
{
    clearPrepared();
}

void OffsetBuilder::clearPrepared()
{
    qDeleteAll(prepared);
    prepared.clear();
    delete tree;
    tree = nullptr;
}

CutSetting *OffsetBuilder::outputSetting() const
{
    int bestIndex = -1;
    // Picks the layer used by the most flattened pieces. The strict comparison lets the lowest
    // index win a tie: counts 2, 5, 5 give layer 1.
    for (int i = 0; i < layerCounts.size(); ++i)
        if (layerCounts.at(i) > 0 && (bestIndex < 0 || layerCounts.at(i) > layerCounts.at(bestIndex)))
            bestIndex = i;
    if (bestIndex >= 0)
        return layerSettings.at(bestIndex);
    for (CutSetting *s : layerSettings)
        if (s)
            return s;
    return nullptr;
}

void OffsetBuilder::addToOffsetter(Shape *shape)
{
    if (!shape)
        return;
    if (shape->type() == Shape::Kind_Group) {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = c->nextShape())
            addToOffsetter(c);
        return;
    }
    PathShape *path = shape->toPath();
    if (!path)
        return;
    if (CutSetting *setting = path->cutSetting) {
        const int layer = setting->layer ? setting->layer->index : -1;
        if (layer >= 0 && layer < MaxCountedLayer) {
            while (layerCounts.size() <= layer) {
                layerCounts.append(0);
                layerSettings.append(nullptr);
            }
            ++layerCounts[layer];
            layerSettings[layer] = setting;
        }
    }
    const ClipperLib::EndType end = path->isClosed() ? ClipperLib::etClosedPolygon
                                                     : ClipperLib::EndType(endType);
    const auto join = ClipperLib::JoinType(joinType);
    for (const PathVertex &v : path->verts)
        if (!usable(v.pos)) {
            qWarning() << "Offset: a path with unusable coordinates is left out";
            return;
        }
    ClipperLib::Path chain;
    int previousEnd = -1;
    for (const PathPrim &prim : path->prims) {
        if (prim.kind != PathPrim::Line || !path->primIsValid(prim))
            continue;
        // A break in the vertex indices starts a new chain, so separate subpaths are not tied
        // together. A closed chain ends with its first point again, a duplicate that ClipperOffset
        // drops for closed polygons.
        if (prim.start != previousEnd) {
            if (!chain.empty())
                clipper->AddPath(chain, join, end);
            chain.clear();
            chain.push_back(toClipper(path->verts.at(prim.start).pos, scale));
        }
        chain.push_back(toClipper(path->verts.at(prim.end).pos, scale));
        previousEnd = prim.end;
    }
    if (!chain.empty())
        clipper->AddPath(chain, join, end);
}

// Keeps two stages between runs: the flattened paths for one tolerance, and the offsetter's
// content for one join type and outerOnly. A new distance alone reuses both. inputs is not
// compared, so a changed list needs prepared emptied first; endType is not either, because run()
// sets it together with joinType.
void OffsetBuilder::computeInnerOuter()
{
    const float b = fixedTolerance ? 0.125f : std::min(PathShape::flatteningTolerance(), 0.03125f);
    if (prepared.isEmpty() || b != preparedTolerance) {
        layerCounts.clear();
        layerSettings.clear();
        clearPrepared();
        for (Shape *s : qAsConst(inputs))
            flattenInto(s, b, prepared);
        if (!noTree) {
            ProgressReporter::Options o;
            o.label = QCoreApplication::translate("CutBuilder", "Computing Inner/Outer shapes...");
            o.maximum = 1000;
            o.minimumDurationMs = 300;
            o.cancellable = false;
            std::unique_ptr<ProgressReporter> dialog = ProgressReporter::create(o);
            if (dialog)
                dialog->setValue(0);
            tree = new PathTree;
            tree->logTiming = false;
            tree->includeOpen = false;
            QVector<Shape *> list;
            for (PathShape *p : qAsConst(prepared))
                list.append(p);
            tree->build(list, false, false, true, dialog.get(), 0, 1000);
            for (PathTreeNode *node : tree->nodes) {
                if (!node->path)
                    continue;
                // Even depths get a positive area and odd ones a negative, since Clipper tells
                // holes from outlines by direction. An outer contour of area 100 stays, a hole of
                // 30 inside it is reversed; one signed distance then grows the contour and narrows
                // the hole, or the other way round.
                const bool odd = node->depth % 2 == 1;
                if ((odd && node->area >= 0.0f) || (!odd && node->area < 0.0f))
                    node->path->reverse();
            }
            if (dialog)
                dialog->setValue(1000);
        }
        preparedTolerance = b;
    } else if (joinType == cachedJoinType && outerOnly == cachedOuterOnly) {
        return;
    }
    cachedJoinType = joinType;
    cachedOuterOnly = outerOnly;
    // AddPath only adds, so without this a second fill would hold the outlines twice.
    clipper->Clear();
    // Counts are rebuilt with every refill so that they match what the offsetter holds.
    layerCounts.clear();
    layerSettings.clear();
    for (int i = 0; i < prepared.size(); ++i) {
        if (outerOnly && tree && i < int(tree->nodes.size()) && tree->nodes[size_t(i)]->depth > 0)
            continue;
        addToOffsetter(prepared.at(i));
    }
}

// data must point to ClipperLib::Paths. A solution of two or more polygons comes back in a new
// group, a single one as a bare path, an empty one as null; the caller owns the result.
Shape *OffsetBuilder::buildOutput(const void *data)
{
    const auto &solution = *static_cast<const ClipperLib::Paths *>(data);
    CutSetting *setting = outputSetting();
    GroupShape *group = solution.size() >= 2 ? new GroupShape : nullptr;
    PathShape *single = nullptr;
    // Offset outlines come back as fine polylines; rounded corners become arcs again.
    const bool fit = !fixedTolerance && fitCurves == 1;
    const float curveTolerance = PathShape::flatteningTolerance() * 0.25f;
    for (const ClipperLib::Path &poly : solution) {
        if (poly.empty())
            continue;
        auto *path = new PathShape;
        path->cutSetting = setting;
        QVector<PathVertex> &v = path->verts.edit();
        for (const ClipperLib::IntPoint &q : poly)
            v.append(PathVertex(Point2(float(double(q.X) / scale), float(double(q.Y) / scale))));
        QVector<PathPrim> &p = path->prims.edit();
        for (int i = 0; i + 1 < v.size(); ++i)
            p.append({PathPrim::Line, i, i + 1});
        p.append({PathPrim::Line, v.size() - 1, 0});
        path->invalidate();
        if (fit)
            path->fitCurves(curveTolerance);
        if (group)
            group->addChild(path, false);
        else
            single = path;
    }
    if (group && group->childCount() == 0) {
        delete group;
        return nullptr;
    }
    if (group)
        group->markChanged();
    return group ? static_cast<Shape *>(group) : single;
}

// No inner point is farther from the edge than half the shorter side of the box, which bounds the
// useful steps. A box of 100 by 40 with distance -3 gives 20 / 3, rounded up to 7, plus 2 to
// spare: 9. A zero or NaN step, or a reach that is not finite, allows one ring.
int OffsetBuilder::ringLimit() const
{
    const Rect2 box = Shape::unionOfBounds(prepared);
    const double step = std::fabs(double(distance));
    const double reach = 0.5 * std::min(double(box.width), double(box.height));
    if (!(step > 0.0) || !std::isfinite(reach))
        return 1;
    return int(std::min(double(MaxRings), std::ceil(reach / step) + 2.0));
}

void OffsetBuilder::run(bool fixedTol, int fit)
{
    fixedTolerance = fixedTol;
    fitCurves = fit;
    switch (cornerStyle) {
    case Corner_Square:
        joinType = ClipperLib::jtSquare;
        endType = ClipperLib::etOpenSquare;
        break;
    case Corner_Miter:
        joinType = ClipperLib::jtMiter;
        endType = ClipperLib::etOpenButt;
        break;
    default:
        joinType = ClipperLib::jtRound;
        endType = ClipperLib::etOpenRound;
        break;
    }
    QElapsedTimer timer;
    timer.start();
    computeInnerOuter();
    const qint64 prepMs = timer.elapsed();
    // An explicit arc tolerance wins. The test uses the signed distance, so inward offsets take
    // 0.8 whatever their size.
    clipper->ArcTolerance = arcTolerance != 0.0 ? arcTolerance : (distance < 0.2f ? 0.8 : 2.0);
    clipper->MiterLimit = 10.0;

    // A repeat run only ends when the rings are used up; one whose step cannot shrink the
    // outline (zero, growing, or below one offsetter unit) makes the first ring only.
    const bool shrinks = double(distance) * scale <= -1.0;
    const int limit = repeat ? (shrinks ? ringLimit() : 1) : 1;
    if (repeat && !shrinks)
        qWarning() << "Offset fill: the interval" << distance << "cannot shrink the outline";

    // A series starts with factor 0, the outline itself, so distance -3 gives 0, -3, -6 and so on;
    // a single run uses factor 1.
    int k = repeat ? 0 : 1;
    QVector<Shape *> rings;
    qint64 computeMs = 0, buildMs = 0, lastUpdate = -1000;
    QElapsedTimer step;
    result = nullptr;
    for (;;) {
        if (progress && timer.elapsed() - lastUpdate > 200) {
            progress->setValue(progressBase + (k % 4));
            lastUpdate = timer.elapsed();
        }
        step.start();
        ClipperLib::Paths solution;
        const double delta = double(float(k * distance)) * scale;
        try {
            // A delta that is not finite or exceeds the coordinate limit is not executed. The
            // solution then stays empty, as after an exception, buildOutput returns null and the
            // loop ends.
            if (std::isfinite(delta) && std::fabs(delta) <= double(MaxCoordinateMm) * scale)
                clipper->Execute(solution, delta);
        } catch (const std::exception &e) {
            qWarning() << "Offset failed:" << e.what();
            solution.clear();
        }
        computeMs += step.restart();
        Shape *output = buildOutput(&solution);
        buildMs += step.elapsed();
        result = output;
        if (!repeat)
            break;
        if (output) {
            rings.append(output);
            result = nullptr;
            ++k;
        }
        // The loop ends when nothing is left of the outline or the limit is reached. With no ring
        // at all, result stays null.
        if (!output || rings.size() >= limit) {
            if (rings.isEmpty())
                break;
            auto *group = new GroupShape;
            for (int i = rings.size() - 1; i >= 0; --i)
                group->addChild(rings.at(i), false);
            postSort(group);
            if (reverseRings) {
                QVector<Shape *> children;
                for (Shape *c = group->firstChild(); c; c = c->nextShape())
                    children.append(c);
                for (Shape *c : qAsConst(children))
                    group->removeChild(c, false);
                for (int i = children.size() - 1; i >= 0; --i)
                    group->addChild(children.at(i), false);
            }
            result = group;
            break;
        }
    }
    if (DebugLogging())
        qDebug() << "Offset prep:" << int(prepMs) << "compute:" << int(computeMs) << "build:"
                 << int(buildMs);
}

// Takes the paths out of the nested groups, rebuilds their nesting and puts them back into the top
// group one by one, inner before outer, choosing each start by its distance and direction from the
// previous end. groupShape must be a GroupShape.
void OffsetBuilder::postSort(Shape *groupShape)
{
    QElapsedTimer timer;
    timer.start();
    auto *group = static_cast<GroupShape *>(groupShape);
    QVector<Shape *> paths;
    std::deque<GroupShape *> queue{group};
    bool top = true;
    while (!queue.empty()) {
        GroupShape *g = queue.front();
        queue.pop_front();
        QVector<Shape *> children;
        for (Shape *c = g->firstChild(); c; c = c->nextShape())
            children.append(c);
        for (Shape *c : qAsConst(children)) {
            g->removeChild(c, true);
            if (c->type() == Shape::Kind_Group)
                queue.push_back(static_cast<GroupShape *>(c));
            else
                paths.append(c);
        }
        if (!top)
            delete g;
        top = false;
    }
    PathTree rings;
    rings.build(paths, false, false, true, progress, progressBase, progressBase + 3);

    Point2 current, direction;
    bool first = true;
    while (!rings.nodes.empty()) {
        PathTreeNode *node = nullptr;
        // Starts at the deepest remaining ring; the climb below goes on to the parent only once
        // that has no other children. If a contour holds nest A of three rings and nest B of two,
        // the order is A from inside out, then B, then the contour.
        for (PathTreeNode *n : rings.nodes)
            if (!node || n->depth > node->depth)
                node = n;
        while (node) {
            PathShape *p = node->path;
            Shape *shape = node->shape;
            if (p && !p->prims.isEmpty()) {
                if (!first) {
                    float best = 1e26f;
                    int pick = 0;
                    for (int i = 0; i < p->prims.size(); ++i) {
                        const Point2 v = p->verts.at(p->prims.at(i).start).pos;
                        const Point2 to = v - current;
                        float w = to.length();
                        // The weight is distance times 1.025 minus the cosine of the turn, so the
                        // factor is 0.025 straight ahead, 1.025 sideways and 2.025 backwards. A
                        // start 10 ahead (0.25) beats one 1 to the side (1.025). Nearly zero
                        // distances stay raw, since they give no usable direction.
                        if (w > 1e-5f)
                            w *= 1.025f - direction.dot(to.normalized());
                        if (w < best) {
                            best = w;
                            pick = i;
                        }
                    }
                    // Has to come before last is read, because a new start moves the end as well.
                    if (pick > 0)
                        p->setStartPrimitive(pick);
                }
                const PathPrim &last = p->prims.at(p->prims.size() - 1);
                current = p->verts.at(last.end).pos;
                direction = (current - p->verts.at(last.start).pos).normalized();
                group->addChild(shape, true);
                first = false;
            } else {
                // The shape was detached from its group above, so it has to be freed here when it
                // is not put back.
                delete shape;
            }
            PathTreeNode *parent = node->parent;
            rings.removeNode(node);
            node = (parent && parent->children.empty()) ? parent : nullptr;
        }
    }
    if (DebugLogging())
        qDebug() << "Offset post-sort took:" << int(timer.elapsed());
}
