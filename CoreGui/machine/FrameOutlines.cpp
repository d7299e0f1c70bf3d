/*
 * Turns the shapes of a job into the point lists that a framing run can trace: bounds, boxes,
 * hulls and contours. setShapes stores the input and the cylinder correction, then computeOutlines
 * flattens the shapes into owned paths, orders them by nearest start, warps them if a cylinder is
 * on, and fills every list in one pass. selectOutline then only picks one of the finished lists,
 * and toContours splits it at its jumps. The stored points have the move offset taken out, so a
 * caller can add the current offset when it uses them.
 */
#include "FrameOutlines.h"

#include "ArrayShape.h"
#include "BitmapShape.h"
#include "ClipShapesToSpan.h"
#include "ConvexHull.h"
#include "CutSetting.h"
#include "CylinderWarp.h"
#include "DeviceProfile.h"
#include "GroupShape.h"
#include "ImageTracer.h"
#include "PathShape.h"
#include "PathTree.h"
#include "ProgramPointers.h"
#include "ProgressReporter.h"
#include "ProjectDocument.h"
#include "Protocol.h"
#include "Shape.h"
#include "VariableTextFormat.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr float FrameCurveTolerance = 0.25f;
constexpr int CutTypeTool = 5;
// Grey below which a bitmap pixel is content (light content on a negative layer).
constexpr int ContentThreshold = 224;

Point2 frameVertex(const PathShape *path, int i)
{
    return path->transform.map(path->verts.at(i).pos);
}

// Yields the mapped first and last point of the path as its primitives run. False for an empty
// path or an index outside the vertex list, so the caller must not use the points then.
bool frameEnds(const PathShape *path, Point2 &start, Point2 &end)
{
    if (path->prims.isEmpty() || path->verts.isEmpty())
        return false;
    const int a = path->prims.at(0).start;
    const int b = path->prims.at(path->prims.size() - 1).end;
    if (a < 0 || a >= path->verts.size() || b < 0 || b >= path->verts.size())
        return false;
    start = frameVertex(path, a);
    end = frameVertex(path, b);
    return true;
}

// A jump to vertex first, the vertices from..n-1, then vertex 0 again.
void frameAppendContour(FrameOutlines::List &list, const PathShape *path, int from)
{
    // The path needs at least one vertex, which computeOutlines checks first. With three vertices,
    // from = 1 gives jump v0, v1, v2, v0, while from = 0 repeats the start: jump v0, v0, v1, v2,
    // v0. An open path gets closed here as well.
    const int n = path->verts.size();
    list.append(FrameOutlines::jump(frameVertex(path, 0)));
    for (int i = from; i < n; ++i)
        list.append(frameVertex(path, i));
    list.append(frameVertex(path, 0));
}

} // namespace

FrameOutlines::FrameOutlines() = default;

FrameOutlines::~FrameOutlines()
{
    clearOutlines();
}

void FrameOutlines::setShapes(const QVector<Shape *> &shapes, const QSet<Shape *> &temporary, Protocol *protocol,
                              const DeviceProfile *profile, Point2 moveOffset, ProgressReporter *progress)
{
    inputShapes = shapes;
    temporaryShapes = temporary;
    cylinderWarp.reset();
    cylinderOn = false;
    if (protocol) {
        bool on = false, convex = true;
        int axis = 0;
        // Starting values for the query to overwrite; the warp is only built when the query
        // succeeds and reports the correction as on.
        float diameter = 50.0f, mirror = 100.0f;
        if (protocol->GetCylinderCorrection(on, axis, diameter, mirror, convex) && on) {
            const bool galvo = protocol->IsGalvo();
            // The field size stays 0 unless the device is a galvo and a profile was given.
            const float field = (galvo && profile) ? std::max(profile->Width, profile->Height) : 0.0f;
            cylinderOn = true;
            cylinderAxis = axis;
            cylinderWarp = std::make_unique<CylinderWarp>(galvo, axis, diameter, convex, mirror, field);
        }
    }
    computeOutlines(moveOffset, progress);
}

void FrameOutlines::clearOutlines()
{
    // The outlines hold points, not pointers into the paths, so the paths can be deleted first.
    // The lists are emptied in place, so a pointer from selectOutline stays valid but sees the new
    // content.
    qDeleteAll(framedPaths);
    framedPaths.clear();
    boundsOutline.clear();
    boxesOutline.clear();
    jobHullOutline.clear();
    hullsOutline.clear();
    outerContours.clear();
    allContours.clear();
    toolContours.clear();
    unionBounds = Rect2();
    haveBounds = false;
}

void FrameOutlines::appendPath(PathShape *path)
{
    if (path)
        framedPaths.append(path);
}

// Appends the traced contours to out, and the caller takes ownership of them. False means that
// nothing was traced, and collectPaths then uses the bitmap's own path instead.
bool FrameOutlines::traceBitmap(BitmapShape *bitmap, QVector<PathShape *> &out) const
{
    const bool negative = bitmap->cutSetting && bitmap->cutSetting->negative;
    // The mask is black over the content and white around it; the tracer outlines the black.
    const QImage mask = bitmap->contentMask(ContentThreshold, negative);
    if (mask.isNull() || mask.width() <= 0 || mask.height() <= 0)
        return false;
    ImageTracer tracer;
    tracer.setImage(mask);
    if (!tracer.trace() || tracer.results.isEmpty())
        return false;
    // Picture pixels (y down the rows) onto the bitmap's local extent (y up), then its placement.
    const float sx = 2.0f * bitmap->halfWidth / float(mask.width());
    const float sy = 2.0f * bitmap->halfHeight / float(mask.height());
    const Transform2 place =
        Transform2(sx, 0.0f, 0.0f, -sy, -bitmap->halfWidth, bitmap->halfHeight) * bitmap->worldTransform();
    for (PathShape *traced : qAsConst(tracer.results)) {
        traced->transform = place;
        traced->invalidate();
        if (PathShape *path = traced->makePath(FrameCurveTolerance, Transform2())) {
            path->cutSetting = bitmap->cutSetting;
            out.append(path);
        }
    }
    return !out.isEmpty();
}

// Recurses through groups and arrays down to single shapes and adds their flattened paths to
// framedPaths, which owns them from then on.
void FrameOutlines::collectPaths(Shape *shape)
{
    if (!shape)
        return;
    switch (shape->type()) {
    case Shape::Kind_Bitmap: {
        auto *bitmap = static_cast<BitmapShape *>(shape);
        QVector<PathShape *> traced;
        if (imageBounds && traceBitmap(bitmap, traced) && !traced.isEmpty()) {
            for (PathShape *p : qAsConst(traced))
                appendPath(p);
            return;
        }
        appendPath(bitmap->makePath(FrameCurveTolerance, Transform2()));
        return;
    }
    case Shape::Kind_Group:
        for (Shape *m = static_cast<GroupShape *>(shape)->firstChild(); m; m = m->nextShape())
            collectPaths(m);
        return;
    case Shape::Kind_VirtualArray:
        // The instances are temporary copies owned by this loop. Each can be deleted at once
        // because only the paths made from it are kept.
        for (Shape *copy : static_cast<ArrayShape *>(shape)->instances()) {
            copy->invalidate();
            collectPaths(copy);
            delete copy;
        }
        return;
    default:
        break;
    }
    PathShape *path = shape->makePath(FrameCurveTolerance, Transform2());
    if (!path)
        return;
    // The layer travels with the path, since computeOutlines later reads it to decide whether the
    // contour belongs to the tool layers.
    path->cutSetting = shape->cutSetting;
    if (!path->hasSeparateSubpaths()) {
        appendPath(path);
        return;
    }
    // frameAppendContour runs through a path's vertices as one line, so separate subpaths left
    // together would be joined by strokes that aren't in the job. The pieces replace the path,
    // which is deleted afterwards.
    QVector<Shape *> pieces;
    path->breakApart(pieces);
    for (Shape *piece : qAsConst(pieces)) {
        piece->cutSetting = shape->cutSetting;
        appendPath(static_cast<PathShape *>(piece));
    }
    delete path;
}

// Greedy ordering from the origin: the path with the nearest start comes next, and the search goes
// on from its end. With starts at (5, 0) and (2, 0), the second goes first, as 4 is less than 25.
// Paths are not reversed, and those without valid ends gather at the tail.
void FrameOutlines::orderPaths()
{
    // Each path's ends once, so the quadratic search compares plain points.
    struct Ends
    {
        Point2 start, end;
        bool valid;
    };
    QVector<Ends> ends;
    ends.reserve(framedPaths.size());
    for (PathShape *p : qAsConst(framedPaths)) {
        Ends e{};
        e.valid = frameEnds(p, e.start, e.end);
        ends.append(e);
    }
    Point2 current(0.0f, 0.0f);
    for (int i = 0; i < framedPaths.size(); ++i) {
        int best = -1;
        float bestDistance = 0.0f;
        for (int j = i; j < framedPaths.size(); ++j) {
            const Ends &e = ends.at(j);
            if (!e.valid)
                continue;
            const Point2 d = e.start - current;
            const float distance = d.x * d.x + d.y * d.y;
            if (best < 0 || distance < bestDistance) {
                best = j;
                bestDistance = distance;
            }
        }
        if (best < 0)
            continue;
        // Both lists must be swapped alike, because ends is looked up by the index of the path.
        std::swap(framedPaths[i], framedPaths[best]);
        std::swap(ends[i], ends[best]);
        current = ends.at(i).end;
    }
}

void FrameOutlines::applyCylinder()
{
    if (!cylinderOn || !cylinderWarp)
        return;
    QVector<Shape *> paths(framedPaths.begin(), framedPaths.end());
    float from = 0.0f, to = 0.0f;
    // When the shapes can't be warped as they are, they are cut to the span from..to that
    // prepareShapes reported. The originals are deleted only after clipping has read them, and
    // paths is reassigned so that build doesn't touch deleted shapes.
    if (!cylinderWarp->prepareShapes(paths, from, to)) {
        QVector<Shape *> clipped;
        clipShapesToSpan(paths, from, to, cylinderAxis == 0, clipped);
        qDeleteAll(framedPaths);
        framedPaths.clear();
        for (Shape *s : qAsConst(clipped))
            framedPaths.append(static_cast<PathShape *>(s));
        paths = clipped;
    }
    cylinderWarp->build(paths);
}

void FrameOutlines::computeOutlines(Point2 moveOffset, ProgressReporter *progress)
{
    if (inputShapes.isEmpty())
        return;
    clearOutlines();
    // Texts with variable content are framed as they will be output.
    const bool wasEvaluated = ShowEvaluatedVariableText;
    // This flag is shared by the whole program, so it is put back once the paths are collected. By
    // then their geometry is already taken, and the texts can return to their former display.
    ShowEvaluatedVariableText = true;
    if (CurrentDocument)
        CurrentDocument->updateVariableContent();
    QSet<Shape *> tops;
    QVector<Shape *> topOrder;
    for (Shape *s : qAsConst(inputShapes)) {
        collectPaths(s);
        // Temporary shapes are framed like the others but stay out of topLevelShapes.
        if (temporaryShapes.contains(s))
            continue;
        Shape *top = s;
        while (top->parent)
            top = top->parent;
        // Several inputs can share one top-level group. The set keeps it from being listed twice,
        // while the vector preserves the input order.
        if (!tops.contains(top)) {
            tops.insert(top);
            topOrder.append(top);
        }
    }
    if (!wasEvaluated) {
        ShowEvaluatedVariableText = false;
        if (CurrentDocument)
            CurrentDocument->updateVariableContent();
    }
    orderPaths();
    applyCylinder();
    topLevelShapes = topOrder;

    PathTree tree;
    tree.logTiming = false;
    // Must come after applyCylinder, which can replace the path objects: the nodes are looked up
    // by path pointer below.
    tree.build(QVector<Shape *>(framedPaths.begin(), framedPaths.end()), false, false, true, progress, 0, 1000);

    // The job hull's points are gathered first and added at once: adding them path by path
    // reallocates the hull's list every time.
    QVector<PathVertex> jobPoints;
    for (int i = 0; i < framedPaths.size(); ++i) {
        PathShape *path = framedPaths.at(i);
        if (path->verts.isEmpty())
            continue;
        const Rect2 box = path->boundingBox();
        if (!haveBounds) {
            unionBounds = box;
            haveBounds = true;
        } else {
            unionBounds.include(box);
        }
        const auto found = tree.nodeOfShape.find(path);
        // A path that the tree doesn't know counts as outermost, so it isn't lost from the boxes,
        // hulls and outer contours.
        const bool outermost = found == tree.nodeOfShape.end() || found->second->depth == 0;
        if (outermost) {
            const auto c = box.corners();
            boxesOutline << jump(c[0]) << c[1] << c[2] << c[3] << c[0];
            QVector<PathVertex> world;
            world.reserve(path->verts.size());
            for (int k = 0; k < path->verts.size(); ++k)
                world.append(PathVertex(frameVertex(path, k)));
            jobPoints += world;
            ConvexHull own;
            own.addPoints(world);
            own.compute();
            if (!own.hull.isEmpty()) {
                hullsOutline.append(jump(own.hull.first()));
                for (Point2 p : qAsConst(own.hull))
                    hullsOutline.append(p);
                hullsOutline.append(own.hull.first());
            }
            frameAppendContour(outerContours, path, 1);
        }
        frameAppendContour(allContours, path, 1);
        const CutSetting *layer = path->cutSetting;
        if (layer && layer->mainSubLayer().type == CutTypeTool)
            frameAppendContour(toolContours, path, 0);
    }
    if (haveBounds) {
        const auto c = unionBounds.corners();
        // Unlike the boxes, the bounds and the job hull carry no jump and don't repeat their first
        // point.
        boundsOutline << c[0] << c[1] << c[2] << c[3];
    }
    ConvexHull jobHull;
    jobHull.addPoints(jobPoints);
    jobHull.compute();
    for (Point2 p : qAsConst(jobHull.hull))
        jobHullOutline.append(p);

    // If the job was moved by (10, 0) and a point now lies at x = 30, it is stored as 20; passing
    // that offset to toContours gives 30 again.
    const Point2 back = -moveOffset;
    unionBounds.x += back.x;
    unionBounds.y += back.y;
    for (List *list :
         {&boundsOutline, &boxesOutline, &jobHullOutline, &hullsOutline, &outerContours, &allContours, &toolContours})
        shiftOutline(*list, back);
}

const FrameOutlines::List *FrameOutlines::selectOutline(const Options &o) const
{
    // Tool layers take precedence over the mode. The individually option matters only for bounds
    // and hull, outsideOnly only for contours. An unknown mode gives null, while a known one can
    // still give an empty list.
    if (o.toolLayersOnly)
        return &toolContours;
    switch (o.mode) {
    case Mode_Bounds:
        return o.individually ? &boxesOutline : &boundsOutline;
    case Mode_Hull:
        return o.individually ? &hullsOutline : &jobHullOutline;
    case Mode_Contour:
        return o.outsideOnly ? &outerContours : &allContours;
    default:
        return nullptr;
    }
}

void FrameOutlines::shiftOutline(List &list, Point2 offset)
{
    for (Point &p : list)
        p.pos += offset;
}

QVector<QVector<Point2>> FrameOutlines::toContours(const List &list, Point2 offset)
{
    QVector<QVector<Point2>> contours;
    for (const Point &p : list) {
        // The isEmpty test opens a contour for lists that start without a jump, such as the
        // bounds. Jump A, B, jump C, D becomes {A, B} and {C, D}.
        if (p.jump || contours.isEmpty())
            contours.append(QVector<Point2>());
        contours.last().append(p.pos + offset);
    }
    return contours;
}
