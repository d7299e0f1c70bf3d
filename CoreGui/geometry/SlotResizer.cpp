/*
 * Finds features of one size in outlines and builds copies in which they have another.
 * analyzeShapes collects the shapes and the tree that supplies signed areas, scanSlots fills
 * foundSlots for the current mode, and resizedShapes turns the records into copies. The steps
 * share the sizes, tolerance and mode, so after a change to a size or the tolerance scanSlots has
 * to run again before resizedShapes. Records hold shape pointers and primitive indices, so the
 * shapes must stay unchanged in between.
 */
#include "SlotResizer.h"

#include "LineHelpers.h"
#include "PathShape.h"
#include "RectShape.h"
#include "Shape.h"

#include <QHash>

#include <cmath>

namespace {

float length(Point2 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// A zero vector stays zero instead of becoming NaN, so coinciding points give a direction that
// moves nothing.
Point2 unit(Point2 v)
{
    const float l = length(v);
    return l > 0.0f ? Point2(v.x / l, v.y / l) : Point2(0.0f, 0.0f);
}

Point2 minus(Point2 a, Point2 b)
{
    return {a.x - b.x, a.y - b.y};
}

// The four corners of a closed four-sided path, in storage order and world coordinates.
bool quadCorners(PathShape *path, Point2 corners[4])
{
    if (path->verts.size() != 4 || path->prims.size() != 4 || !path->isClosed())
        return false;
    const Transform2 w = path->worldTransform();
    for (int i = 0; i < 4; ++i)
        corners[i] = w.map(path->verts.at(i).pos);
    return true;
}

// The notch around primitive i of the outline: the lines before and after it share its ends.
bool notchCorners(PathShape *path, int i, const Transform2 &w, Point2 p[4], int vertex[4])
{
    const QVector<PathPrim> &prims = path->prims.items();
    const int e = prims.size();
    if (e < 3)
        return false;
    const PathPrim &c = prims.at(i);
    // Indices wrap round the list: with four primitives, i = 0 has primitive 3 before it and 1
    // after it.
    const PathPrim &before = prims.at((i - 1 + e) % e);
    const PathPrim &after = prims.at((i + 1) % e);
    // Neighbours in the list need not be joined, so shared vertices are tested too. The two sides
    // must be lines; the kind of the bottom is not tested.
    if (before.end != c.start || after.start != c.end || before.kind != PathPrim::Line
        || after.kind != PathPrim::Line)
        return false;
    vertex[0] = before.start;
    vertex[1] = c.start;
    vertex[2] = c.end;
    vertex[3] = after.end;
    for (int k = 0; k < 4; ++k)
        p[k] = w.map(path->verts.at(vertex[k]).pos);
    return true;
}

void invalidateCopy(Shape *copy)
{
    copy->invalidate();
    copy->markChanged();
    copy->childrenChanged();
    copy->notifyOwnerArray();
}

} // namespace

void SlotResizer::analyzeShapes(const QVector<Shape *> &list, ProgressReporter *progress, int from,
                                int to)
{
    shapes.clear();
    tree.clear();
    for (Shape *s : list) {
        if (s && (s->type() == Shape::Kind_Path || s->type() == Shape::Kind_Rect))
            shapes.append(s);
    }
    // The tree holds paths only: a rectangle takes part through its outline.
    QVector<Shape *> outlines;
    outlines.reserve(shapes.size());
    for (Shape *s : qAsConst(shapes)) {
        if (PathShape *outline = s->toPath())
            outlines.append(outline);
    }
    tree.logTiming = false;
    tree.build(outlines, false, false, true, progress, from, to);
}

void SlotResizer::setMode(int value)
{
    // An unchanged mode does not scan, so after a new size or tolerance scanSlots has to be called
    // directly.
    if (value == mode)
        return;
    mode = value;
    scanSlots();
}

void SlotResizer::scanSlots()
{
    foundSlots.clear();
    for (Shape *s : qAsConst(shapes)) {
        PathShape *outline = s->toPath();
        // Nodes are found by outline pointer, so toPath() has to return the same object here as in
        // analyzeShapes.
        const auto found = tree.nodeOfShape.find(outline);
        if (found == tree.nodeOfShape.end() || !found->second)
            continue;
        const PathTreeNode *node = found->second;
        if (!node->isClosed || node->area == 0.0f)
            continue;
        const bool reversed = node->area < 0.0f;
        if (matchRectangle(s, reversed))
            continue;
        if (s->type() == Shape::Kind_Path)
            scanNotches(s, reversed);
    }
}

// True means the shape is dealt with, recorded or not, and scanNotches is skipped; false lets a
// path be searched for notches.
bool SlotResizer::matchRectangle(Shape *s, bool reversed)
{
    SlotRecord record;
    record.shape = s;
    record.reversed = reversed ? 1 : 0;
    record.isRectangle = 1;
    // Both sides are measured alike: a side may differ from the old size by the tolerance either
    // way, so a narrower rectangle (a small engraved square) is no slot.
    const auto matches = [this](float side) { return std::fabs(std::fabs(side) - oldSize) <= tolerance; };

    if (s->type() == Shape::Kind_Rect) {
        if (mode != Mode_SlotWidth)
            return true;
        auto *rect = static_cast<RectShape *>(s);
        float angle = 0.0f;
        float skew = 0.0f;
        Point2 translation;
        Point2 scale;
        s->worldTransform().decompose(angle, translation, scale, skew);
        if (std::fabs(skew) > 0.01f)
            return true;
        // Sides are measured in world units, and a mirrored scale can make them negative, hence
        // the absolute values. With halfWidth 2, scale.x 0.75 and newSize 4.5, w is 3 and
        // record.scale 1.5; halfWidth then becomes 3 and the side 4.5.
        const float w = 2.0f * rect->halfWidth * scale.x;
        const float h = 2.0f * rect->halfHeight * scale.y;
        if (w == 0.0f || h == 0.0f)
            return true;
        if (matches(w)) {
            record.index = 0;
            record.scale = std::fabs(newSize / w);
            foundSlots.append(record);
        } else if (matches(h)) {
            record.index = 1;
            record.scale = std::fabs(newSize / h);
            foundSlots.append(record);
        }
        return true;
    }

    if (s->type() != Shape::Kind_Path)
        return false;
    Point2 p[4];
    if (!quadCorners(static_cast<PathShape *>(s), p))
        return false;
    for (int i = 0; i < 4; ++i) {
        const Point2 toNext = unit(minus(p[(i + 1) % 4], p[i]));
        const Point2 toPrev = unit(minus(p[(i + 3) % 4], p[i]));
        // The dot product of unit vectors is the cosine of the corner, so 0.05 allows about 2.9
        // degrees off a right angle.
        if (std::fabs(toNext.x * toPrev.x + toNext.y * toPrev.y) > 0.05f)
            return true;
    }
    const float l0 = length(minus(p[1], p[0]));
    const float l1 = length(minus(p[2], p[1]));
    const float l2 = length(minus(p[3], p[2]));
    const float l3 = length(minus(p[0], p[3]));
    if (std::fabs(l0 - l2) > tolerance || std::fabs(l1 - l3) > tolerance)
        return true;
    const float a = (l0 + l2) / 2.0f;
    const float b = (l1 + l3) / 2.0f;
    if (!matches(a) && !matches(b))
        return false;
    if (mode != Mode_SlotWidth)
        return true;
    // When both pairs of sides match, the first is taken. For a path, resizedShapes measures the
    // sides again and does not use this scale.
    record.index = matches(a) ? 0 : 1;
    record.scale = newSize / (record.index == 0 ? a : b);
    foundSlots.append(record);
    return true;
}

void SlotResizer::scanNotches(Shape *s, bool reversed)
{
    auto *path = static_cast<PathShape *>(s);
    const Transform2 w = path->worldTransform();
    const int e = path->prims.size();
    // The sign makes q * r negative for the wanted features: dents in the outline for slots, bumps
    // for tabs.
    float r = reversed ? -1.0f : 1.0f;
    if (mode == Mode_TabHeight)
        r = -r;
    for (int i = 0; i < e; ++i) {
        Point2 p[4];
        int vertex[4];
        if (!notchCorners(path, i, w, p, vertex))
            continue;
        // Twice the signed area of the four points. On an outline of positive area the dent
        // (6,10), (6,7), (4,7), (4,10) gives -12 and passes with r = 1; the bump (6,10), (6,13),
        // (4,13), (4,10) gives 12 and passes only for tab heights, where r = -1.
        double q = 0.0;
        for (int k = 0; k < 4; ++k) {
            const Point2 &a = p[k];
            const Point2 &b = p[(k + 1) % 4];
            q += double(a.x) * b.y - double(b.x) * a.y;
        }
        if (q * r >= 0.0)
            continue;
        const float s1 = length(minus(p[1], p[0]));
        const float u = length(minus(p[2], p[1]));
        const float s2 = length(minus(p[3], p[2]));
        if (s1 < 0.0001f || u < 0.0001f || s2 < 0.0001f)
            continue;
        const Point2 d1 = unit(minus(p[1], p[0]));
        const Point2 d2 = unit(minus(p[3], p[2]));
        // Parallel sides run in opposite directions along the outline, so their dot product is
        // near -1; 0.001 allows about 2.6 degrees between them.
        if (std::fabs(d1.x * d2.x + d1.y * d2.y + 1.0f) > 0.001f)
            continue;
        SlotRecord record;
        record.shape = s;
        record.index = i;
        record.reversed = reversed ? 1 : 0;
        if (mode == Mode_SlotWidth) {
            if (std::fabs(u - oldSize) > tolerance)
                continue;
            record.kind = 0;
        } else {
            if (std::fabs(s1 - oldSize) > tolerance || std::fabs(s2 - oldSize) > tolerance)
                continue;
            record.kind = 1;
        }
        foundSlots.append(record);
    }
}

bool SlotResizer::resizedShapes(QVector<Shape *> &out)
{
    QHash<Shape *, Shape *> copyOf;
    for (const SlotRecord &record : qAsConst(foundSlots)) {
        Shape *s = record.shape;
        if (!s)
            continue;
        if (record.isRectangle) {
            Shape *copy = s->clone();
            if (copy->type() == Shape::Kind_Rect) {
                auto *rect = static_cast<RectShape *>(copy);
                if (record.index == 0)
                    rect->halfWidth *= record.scale;
                else
                    rect->halfHeight *= record.scale;
                rect->markContentChanged();
            } else if (copy->type() == Shape::Kind_Path) {
                auto *path = static_cast<PathShape *>(copy);
                Point2 p[4];
                if (!quadCorners(path, p)) {
                    delete copy;
                    continue;
                }
                // The matched opposite sides are stretched about their middles.
                const int pairs[2][4] = {{0, 1, 2, 3}, {1, 2, 3, 0}};
                // Index 0 stretches sides 0-1 and 2-3, index 1 sides 1-2 and 3-0. The two sides of
                // a pair share no corner, so the first leaves the second undisturbed.
                const int *k = pairs[record.index == 0 ? 0 : 1];
                for (int side = 0; side < 2; ++side) {
                    Point2 &a = p[k[2 * side]];
                    Point2 &b = p[k[2 * side + 1]];
                    const Point2 d = unit(minus(b, a));
                    // Half the difference goes to each end: from length 3 to 5, grow is 1, and a
                    // side from 0 to 3 then runs from -1 to 4. A negative value shortens the side.
                    const float grow = (newSize - length(minus(b, a))) / 2.0f;
                    a = Point2(a.x - d.x * grow, a.y - d.y * grow);
                    b = Point2(b.x + d.x * grow, b.y + d.y * grow);
                }
                const Transform2 back = path->worldTransform().inverted();
                QVector<PathVertex> &v = path->verts.edit();
                for (int i = 0; i < 4; ++i)
                    v[i].pos = back.map(p[i]);
            }
            invalidateCopy(copy);
            // A second record for the same shape replaces the earlier copy, which is freed here.
            delete copyOf.value(s, nullptr);
            copyOf.insert(s, copy);
            continue;
        }

        // The notches of one shape share one copy, so later records see vertices that earlier ones
        // moved. The lookup inserts a null entry, which is removed again when there is no outline.
        Shape *&slot = copyOf[s];
        if (!slot) {
            PathShape *outline = s->toPath();
            if (!outline) {
                copyOf.remove(s);
                continue;
            }
            slot = outline->clone();
            // The copy stands where the shape stood.
            slot->setTransform(s->worldTransform());
        }
        auto *path = static_cast<PathShape *>(slot);
        invalidateCopy(path);
        const Transform2 w = path->worldTransform();
        Point2 p[4];
        int vertex[4];
        if (record.index < 0 || record.index >= path->prims.size()
            || !notchCorners(path, record.index, w, p, vertex))
            continue;
        // For a depth or tab height the mouth p[0], p[3] stays and the bottom moves along the
        // sides. With p[0] = (6,10), p[1] = (6,7) and newSize 5, p[1] goes to (6,5).
        if (record.kind == 1) {
            const Point2 d1 = unit(minus(p[1], p[0]));
            const Point2 d2 = unit(minus(p[2], p[3]));
            p[1] = Point2(p[0].x + newSize * d1.x, p[0].y + newSize * d1.y);
            p[2] = Point2(p[3].x + newSize * d2.x, p[3].y + newSize * d2.y);
        } else {
            // For a width, each side shifts by half the difference at right angles to itself and
            // keeps its length. Widening the dent (6,10), (6,7), (4,7), (4,10) from 2 to 3 gives h
            // = -0.5, which moves the sides to x = 6.5 and x = 3.5. A reversed outline meets the
            // sides in the opposite order, so h changes sign.
            float h = (PointLineDistance(p[1], p[2], p[3]) - newSize) / 2.0f;
            if (record.reversed)
                h = -h;
            const Point2 d1 = unit(minus(p[1], p[0]));
            const Point2 d2 = unit(minus(p[3], p[2]));
            const Point2 m1(h * d1.y, -h * d1.x);
            const Point2 m2(h * d2.y, -h * d2.x);
            p[0] = Point2(p[0].x + m1.x, p[0].y + m1.y);
            p[1] = Point2(p[1].x + m1.x, p[1].y + m1.y);
            p[2] = Point2(p[2].x + m2.x, p[2].y + m2.y);
            p[3] = Point2(p[3].x + m2.x, p[3].y + m2.y);
        }
        const Transform2 back = w.inverted();
        QVector<PathVertex> &v = path->verts.edit();
        for (int k = 0; k < 4; ++k)
            v[vertex[k]].pos = back.map(p[k]);
        invalidateCopy(path);
    }

    out.clear();
    bool any = false;
    // The output follows the order of shapes, and an entry that differs from its shape is a copy.
    for (Shape *s : qAsConst(shapes)) {
        Shape *copy = copyOf.value(s, nullptr);
        out.append(copy ? copy : s);
        any = any || copy;
    }
    return any;
}
