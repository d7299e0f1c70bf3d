/*
 * Turns the Arrange actions into undo steps on the selection. Most methods take the same path: ask
 * the ShapeList for the shapes that may change, return when there are too few, read bounding
 * boxes, work out an offset, factor or transform, and pass the steps to the UndoManager, between
 * beginGroup and endGroup where several belong together. Where shapes are matched to one another,
 * the last one in the list is the reference. The mirror flags in the preferences decide which edge
 * or turning direction an action means. Moving the laser instead of the shapes records no step.
 */
#include "ArrangeCommands.h"

#include "CubicBezier.h"
#include "GroupShape.h"
#include "KeyboardModifiers.h"
#include "LaserPositioner.h"
#include "LineHelpers.h"
#include "PathShape.h"
#include "Prefs.h"
#include "Rect2.h"
#include "Shape.h"
#include "ShapeList.h"
#include "UndoAddNewShapes.h"
#include "UndoChangeDrawOrder.h"
#include "UndoChangeSelection.h"
#include "UndoDeleteShapes.h"
#include "UndoGroupShapes.h"
#include "UndoManager.h"
#include "UndoMirrorShapes.h"
#include "UndoMoveShapes.h"
#include "UndoRotateShapes.h"
#include "UndoScaleShapes.h"
#include "UndoSetShapePositions.h"
#include "UndoUngroupShapes.h"
#include "WorkArea.h"

#include <algorithm>
#include <cmath>

namespace {

// Sizes below this count as zero in sameSize, which keeps its division away from a zero width or
// height.
constexpr float tinySize = 0.0001f;

// The flag x picks the axis here and in the helpers below: true reads x and width, false reads y
// and height, so one piece of arithmetic serves both directions.
float lowOf(const Rect2 &r, bool x)
{
    return x ? r.x : r.y;
}

float sizeOf(const Rect2 &r, bool x)
{
    return x ? r.width : r.height;
}

float centreOf(const Rect2 &r, bool x)
{
    return lowOf(r, x) + sizeOf(r, x) / 2;
}

// The other coordinate is exactly 0, so a move built from this cannot drift off its axis.
Point2 onAxis(float d, bool x)
{
    return x ? Point2(d, 0) : Point2(0, d);
}

} // namespace

ArrangeCommands::ArrangeCommands(UndoManager *undo, ShapeList *selection, const Prefs *prefs,
                                 LaserPositioner *laser)
    : m_undo(undo), m_selection(selection), m_prefs(prefs), m_laser(laser)
{
}

bool ArrangeCommands::mirrorX() const
{
    // Null preferences count as not mirrored, so callers need no check of their own.
    return m_prefs && m_prefs->mirrorX;
}

bool ArrangeCommands::mirrorY() const
{
    return m_prefs && m_prefs->mirrorY;
}

// With x mirrored, the left side on screen is the high-x edge, so mode 0 becomes 2; alignRights
// swaps the opposite way. The undo name keeps the side the user asked for.
void ArrangeCommands::alignLefts()
{
    AlignShapesH(mirrorX() ? 2 : 0, QStringLiteral("lefts"));
}

void ArrangeCommands::alignRights()
{
    AlignShapesH(mirrorX() ? 0 : 2, QStringLiteral("rights"));
}

void ArrangeCommands::alignVerticalCentres()
{
    // A centre is the same point whichever way the axis runs, so mode 1 needs no mirror check.
    AlignShapesH(1, QStringLiteral("vertical centers"));
}

void ArrangeCommands::alignBottoms()
{
    // Low y is the bottom unless the y axis is mirrored; then the bottom is the high edge, mode 2.
    AlignShapesV(mirrorY() ? 2 : 0, QStringLiteral("bottoms"));
}

void ArrangeCommands::alignTops()
{
    AlignShapesV(mirrorY() ? 0 : 2, QStringLiteral("tops"));
}

void ArrangeCommands::alignHorizontalCentres()
{
    AlignShapesV(1, QStringLiteral("horizontal centers"));
}

void ArrangeCommands::AlignShapesH(int mode, const QString &text)
{
    align(true, mode, QStringLiteral("Align ") + text);
}

void ArrangeCommands::AlignShapesV(int mode, const QString &text)
{
    align(false, mode, QStringLiteral("Align ") + text);
}

// Moves each target along one axis until its chosen edge or centre meets that of the last target.
// In mode 2, a reference spanning 10 to 30 and a shape spanning 0 to 5 give d = 30 - 5 = 25.
void ArrangeCommands::align(bool x, int mode, const QString &groupName)
{
    const QVector<Shape *> list = m_selection->alignTargets();
    if (list.size() < 2)
        return;
    m_undo->beginGroup();
    m_undo->setGroupName(groupName);
    // The reference box is copied before any step is added, so all shapes are measured against the
    // same edges. The reference is in the loop too, with an offset of 0.
    const Rect2 ref = list.last()->boundingBox();
    for (Shape *s : list) {
        const Rect2 r = s->boundingBox();
        float d = 0;
        if (mode == 0)
            d = lowOf(ref, x) - lowOf(r, x);
        else if (mode == 1)
            d = centreOf(ref, x) - centreOf(r, x);
        else
            d = (lowOf(ref, x) + sizeOf(ref, x)) - (lowOf(r, x) + sizeOf(r, x));
        m_undo->addUndo(new UndoMoveShapes(s, onAxis(d, x)));
    }
    m_undo->endGroup();
}

// Does what mode 1 of align does, but on both axes in a single move per shape.
void ArrangeCommands::AlignShapesCenters()
{
    const QVector<Shape *> list = m_selection->alignTargets();
    if (list.size() < 2)
        return;
    m_undo->beginGroup();
    m_undo->setGroupName(QStringLiteral("Align centers"));
    const Rect2 ref = list.last()->boundingBox();
    for (Shape *s : list) {
        const Rect2 r = s->boundingBox();
        m_undo->addUndo(new UndoMoveShapes(
                s, Point2(centreOf(ref, true) - centreOf(r, true),
                          centreOf(ref, false) - centreOf(r, false))));
    }
    m_undo->endGroup();
}

// Spreads the shapes between the first and last in position, which get no offset. With spaced the
// gaps between edges become equal, otherwise the distances between centres do. Fewer than three
// shapes leave nothing in between to place, and the check also keeps n - 1 above zero.
void ArrangeCommands::DistributeShapes(bool spaced, bool x, const QString &text)
{
    QVector<Shape *> list = m_selection->unlockedShapes(true, true);
    if (list.size() < 3)
        return;
    m_undo->beginGroup();
    m_undo->setGroupName(QStringLiteral("Distribute ") + text);
    QVector<Rect2> boxes;
    for (Shape *s : qAsConst(list))
        boxes.append(s->boundingBox());
    // Indices are sorted rather than the shapes, so list and boxes keep matching positions. The
    // stable sort leaves shapes with equal keys in their selection order.
    QVector<int> order(list.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    auto key = [&](int i) { return spaced ? lowOf(boxes.at(i), x) : centreOf(boxes.at(i), x); };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });

    const int n = order.size();
    QVector<Shape *> inner;
    QVector<Point2> offsets;
    if (spaced) {
        float total = 0;
        for (const Rect2 &b : qAsConst(boxes))
            total += sizeOf(b, x);
        // The room not covered by shapes is shared among the n - 1 gaps. Three shapes 10 wide at
        // 0, 12 and 50 span 60, so the gap is (60 - 30) / 2 = 15; the middle one goes to 10 + 15 =
        // 25, an offset of 13. When the shapes need more room than there is, the gap is negative
        // and they overlap evenly.
        const float gap = (sizeOf(m_selection->bounds(), x) - total) / (n - 1);
        const Rect2 &first = boxes.at(order.first());
        float pos = lowOf(first, x) + sizeOf(first, x);
        for (int k = 1; k < n - 1; ++k) {
            const Rect2 &b = boxes.at(order.at(k));
            pos += gap;
            inner.append(list.at(order.at(k)));
            offsets.append(onAxis(pos - lowOf(b, x), x));
            pos += sizeOf(b, x);
        }
    } else {
        const float first = centreOf(boxes.at(order.first()), x);
        const float last = centreOf(boxes.at(order.last()), x);
        for (int k = 1; k < n - 1; ++k) {
            // Targets step evenly from the first centre to the last: with centres 10 and 50 and n
            // = 5 they are 20, 30 and 40.
            const float target = first + k * (last - first) / (n - 1);
            inner.append(list.at(order.at(k)));
            offsets.append(onAxis(target - centreOf(boxes.at(order.at(k)), x), x));
        }
    }
    // A locked end of the selection can sort inside; it stays where it is all the same.
    for (int i = 0; i < inner.size(); ++i) {
        if (inner.at(i)->testUser(Shape::locked))
            offsets[i] = Point2(0, 0);
    }
    m_undo->addUndo(new UndoSetShapePositions(inner, offsets));
    m_undo->endGroup();
}

void ArrangeCommands::SameWidth()
{
    sameSize(true);
}

void ArrangeCommands::SameHeight()
{
    sameSize(false);
}

// Scales each target so its width or height equals that of the last target. A size of 40 against a
// reference of 20 gives f = 0.5; with Shift held the other axis takes the same factor, which keeps
// the proportions.
void ArrangeCommands::sameSize(bool x)
{
    const QVector<Shape *> list = m_selection->alignTargets();
    if (list.size() < 2)
        return;
    const bool proportional = KeyboardModifiers::shiftHeld();
    m_undo->beginGroup();
    m_undo->setGroupName(x ? QStringLiteral("Make same width") : QStringLiteral("Make same height"));
    const float ref = sizeOf(list.last()->boundingBox(), x);
    for (Shape *s : list) {
        const float size = sizeOf(s->boundingBox(), x);
        // A zero size either way would scale to nothing: such a shape keeps its size.
        const float f = std::fabs(size) < tinySize || std::fabs(ref) < tinySize ? 1.0f
                                                                                : ref / size;
        const float other = proportional ? f : 1.0f;
        const Point2 factors = x ? Point2(f, other) : Point2(other, f);
        // Shapes that already fit, the reference among them, have both factors at 1 and get no
        // step.
        if (factors.x != 1.0f || factors.y != 1.0f)
            m_undo->addUndo(new UndoScaleShapes(s, factors));
    }
    m_undo->endGroup();
}

// Starts from the centre of each box and adds half its size times a or b. A selection at x 10 with
// width 40 and a = -1 gives 30 - 20 = 10, its low edge. A mirrored axis negates the half size,
// giving 50, so left still means left on screen.
void ArrangeCommands::anchorPoints(int a, int b, Point2 &selectionPoint, Point2 &pagePoint) const
{
    const Rect2 s = m_selection->bounds();
    const WorkArea &area = WorkArea::instance();
    const Rect2 w = Rect2::fromCorners(0, 0, area.areaWidth, area.areaHeight);
    Point2 sv(s.width / 2 * a, s.height / 2 * b);
    Point2 wv(w.width / 2 * a, w.height / 2 * b);
    if (mirrorX()) {
        sv.x = -sv.x;
        wv.x = -wv.x;
    }
    if (mirrorY()) {
        sv.y = -sv.y;
        wv.y = -wv.y;
    }
    selectionPoint = Point2(s.x + s.width / 2, s.y + s.height / 2) + sv;
    pagePoint = Point2(w.x + w.width / 2, w.y + w.height / 2) + wv;
}

void ArrangeCommands::MoveToAnchor(int a, int b, bool laser)
{
    if (m_selection->count() == 0)
        return;
    Point2 selectionPoint, pagePoint;
    anchorPoints(a, b, selectionPoint, pagePoint);
    // Ctrl acts like the laser flag. The shapes then stay where they are, even when there is no
    // laser to move.
    if (laser || KeyboardModifiers::ctrlHeld()) {
        if (m_laser)
            m_laser->moveLaserTo(selectionPoint);
        return;
    }
    const QVector<Shape *> shapes = m_selection->unlockedShapes();
    if (!shapes.isEmpty())
        m_undo->addUndo(new UndoMoveShapes(shapes, pagePoint - selectionPoint));
}

void ArrangeCommands::MoveToAnchorEdge(int a, int b, bool laser)
{
    if (m_selection->count() == 0)
        return;
    Point2 selectionPoint, pagePoint;
    anchorPoints(a, b, selectionPoint, pagePoint);
    if (laser || KeyboardModifiers::ctrlHeld()) {
        if (!m_laser)
            return;
        // Without the head's position the kept coordinate is unknown: the head stays.
        Point2 target = selectionPoint;
        float x = 0, y = 0, z = 0, u = 0;
        if (!m_laser->fetchLaserPosition(x, y, z, u))
            return;
        // A factor of 0 means that axis is not part of the command, so the head keeps its current
        // coordinate there.
        if (a == 0)
            target.x = x;
        if (b == 0)
            target.y = y;
        m_laser->moveLaserTo(target);
        return;
    }
    // The same rule for shapes: with a = -1 and b = 0 they slide to the side of the work area and
    // keep their y.
    Point2 d = pagePoint - selectionPoint;
    if (a == 0)
        d.x = 0;
    if (b == 0)
        d.y = 0;
    const QVector<Shape *> shapes = m_selection->unlockedShapes();
    if (!shapes.isEmpty())
        m_undo->addUndo(new UndoMoveShapes(shapes, d));
}

// Packs the shapes edge to edge on both sides of the last one, which stays put. The side depends
// on whether a centre lies below or above the reference centre; a shape centred exactly on it
// joins neither side as long as some other shape is off centre.
void ArrangeCommands::MoveShapesTogether(char axis)
{
    const QVector<Shape *> list = m_selection->unlockedShapes(false, true);
    if (list.size() < 2)
        return;
    const bool x = axis == 'h';
    Shape *reference = list.last();
    const Rect2 ref = reference->boundingBox();
    const float rmin = lowOf(ref, x);
    const float rmax = rmin + sizeOf(ref, x);
    const float rc = centreOf(ref, x);

    QVector<Shape *> before, after;
    for (Shape *s : list) {
        const float c = centreOf(s->boundingBox(), x);
        if (c < rc)
            before.append(s);
        else if (c > rc)
            after.append(s);
    }
    auto centre = [x](Shape *s) { return centreOf(s->boundingBox(), x); };
    // Both lists run from the nearest shape outwards, because the loops below stack them in that
    // order and so keep the existing sequence.
    std::stable_sort(before.begin(), before.end(),
                     [&](Shape *p, Shape *q) { return centre(p) > centre(q); });
    std::stable_sort(after.begin(), after.end(),
                     [&](Shape *p, Shape *q) { return centre(p) < centre(q); });
    // When all centres coincide, position gives no sides, so the place in the selection order
    // decides instead.
    if (before.isEmpty() && after.isEmpty()) {
        const int half = list.size() / 2;
        for (int i = 0; i < list.size(); ++i) {
            // The reference stays put, locked or not.
            if (list.at(i) == reference)
                continue;
            if (i < half)
                before.append(list.at(i));
            else if (i > half)
                after.append(list.at(i));
        }
    }

    m_undo->beginGroup();
    m_undo->setGroupName(QStringLiteral("Move together ")
                         + (x ? QStringLiteral("horizontally") : QStringLiteral("vertically")));
    float sum = 0;
    for (Shape *s : qAsConst(before)) {
        const Rect2 b = s->boundingBox();
        const float size = sizeOf(b, x);
        // sum is the room already taken on this side. With rmin 100, a shape spanning 50 to 60
        // moves by 40 to touch it; the next, spanning 10 to 30, moves by 100 - 30 - 10 = 60 and
        // ends at 90, where the first begins.
        m_undo->addUndo(new UndoMoveShapes(s, onAxis(rmin - (lowOf(b, x) + size) - sum, x)));
        sum += size;
    }
    sum = 0;
    for (Shape *s : qAsConst(after)) {
        const Rect2 b = s->boundingBox();
        m_undo->addUndo(new UndoMoveShapes(s, onAxis(rmax + sum - lowOf(b, x), x)));
        sum += sizeOf(b, x);
    }
    m_undo->endGroup();
}

// Replaces each unlocked shape that has a path form with one new path per segment, then selects
// the new pieces.
void ArrangeCommands::BreakApartShapes()
{
    m_undo->beginGroup();
    m_undo->setGroupName(QStringLiteral("Break apart"));
    QVector<Shape *> allPieces;
    QVector<Shape *> broken;
    // A copy, so steps added inside the loop cannot change the list being walked.
    const QVector<Shape *> selected = m_selection->shapes;
    for (Shape *s : selected) {
        if (!s || s->testUser(Shape::locked))
            continue;
        PathShape *path = s->toPath();
        if (!path)
            continue;
        QVector<Shape *> pieces;
        for (const PathPrim &p : path->prims) {
            // Segments with an index outside the vertex list are skipped, since the at() calls
            // below need valid ones.
            if (p.start < 0 || p.end < 0 || p.start >= path->verts.size()
                || p.end >= path->verts.size())
                continue;
            auto *piece = new PathShape();
            piece->copyBaseFrom(*s);
            piece->verts = QVector<PathVertex>{path->verts.at(p.start), path->verts.at(p.end)};
            // The piece holds just its own two vertices, so the indices restart: a segment from 3
            // to 4 becomes 0 to 1 and keeps its kind.
            piece->prims = QVector<PathPrim>{PathPrim{p.kind, 0, 1}};
            piece->invalidate();
            pieces.append(piece);
        }
        if (pieces.isEmpty())
            continue;
        m_undo->addUndo(new UndoAddNewShapes(pieces, s->ownerArray));
        allPieces += pieces;
        broken.append(s);
    }
    // Only what was broken apart goes: a selected group has no path form and keeps its
    // members.
    if (!broken.isEmpty()) {
        m_undo->addUndo(new UndoDeleteShapes(broken, false));
        m_undo->addUndo(new UndoChangeSelection(allPieces));
    }
    m_undo->endGroup();
}

void ArrangeCommands::rotateSelection(float angle)
{
    const QVector<Shape *> shapes = m_selection->unlockedShapes();
    if (shapes.isEmpty())
        return;
    // One mirrored axis reverses the sense of a turn; two mirrored axes cancel out, so the angle
    // then stays as it is.
    if (mirrorX() != mirrorY())
        angle = -angle;
    m_undo->addUndo(new UndoRotateShapes(shapes, angle, m_selection->bounds().center()));
}

void ArrangeCommands::flip(bool horizontal)
{
    const QVector<Shape *> shapes = m_selection->unlockedShapes();
    if (shapes.isEmpty())
        return;
    // A factor of -1 reflects without resizing, and scaling about the centre of the selection
    // makes the shapes swap sides within it.
    const Point2 factors = horizontal ? Point2(-1, 1) : Point2(1, -1);
    m_undo->addUndo(new UndoScaleShapes(shapes, factors, m_selection->bounds().center()));
}

void ArrangeCommands::keepSelectionForUndo(const QString &groupName, const std::function<UndoNode *()> &step)
{
    // The step restores only the shapes it was given as the selection; the first step of
    // the group brings back the rest.
    m_undo->beginGroup();
    m_undo->setGroupName(groupName);
    m_undo->addUndo(new UndoChangeSelection(m_selection->shapes));
    // The step arrives as a function, so its node is built only after the selection step has been
    // added.
    m_undo->addUndo(step());
    m_undo->endGroup();
}

void ArrangeCommands::groupSelection()
{
    const QVector<Shape *> shapes = m_selection->unlockedShapes();
    if (shapes.size() >= 2)
        keepSelectionForUndo(QStringLiteral("Group shapes"), [&] { return new UndoGroupShapes(shapes); });
}

void ArrangeCommands::ungroupSelection()
{
    QVector<Shape *> groups;
    // Locked groups and selected shapes that are not groups are passed over; with no group left,
    // no undo group is opened.
    for (Shape *s : qAsConst(m_selection->shapes))
        if (s && s->type() == Shape::Kind_Group && !s->testUser(Shape::locked))
            groups.append(s);
    if (!groups.isEmpty())
        keepSelectionForUndo(QStringLiteral("Ungroup shapes"), [&] { return new UndoUngroupShapes(groups, true); });
}

void ArrangeCommands::changeDrawOrder(bool forward, bool toEnd)
{
    const QVector<Shape *> shapes = m_selection->unlockedShapes();
    if (!shapes.isEmpty())
        m_undo->addUndo(new UndoChangeDrawOrder(shapes, forward, toEnd));
}

namespace {

// A segment counts as straight when its quarter points lie this close to its chord.
constexpr float straightTolerance = 0.25f;

} // namespace

void ArrangeCommands::mirrorAcrossLine()
{
    // A locked last shape still serves as the line.
    QVector<Shape *> shapes = m_selection->unlockedShapes(false, true);
    if (shapes.isEmpty())
        return;
    // Taking the line out of the list keeps it from being reflected itself. The kind check that
    // follows must come before the cast to PathShape.
    Shape *line = shapes.takeLast();
    if (line->type() != Shape::Kind_Path)
        return;
    auto *path = static_cast<PathShape *>(line);
    if (path->prims.size() != 1)
        return;
    const PathPrim prim = path->prims.at(0);
    if (prim.start < 0 || prim.end < 0 || prim.start >= path->verts.size()
        || prim.end >= path->verts.size())
        return;
    const Transform2 &t = line->transform;
    const PathVertex &from = path->verts.at(prim.start);
    const PathVertex &to = path->verts.at(prim.end);
    // The ends are mapped through the transform of the line first, because its vertices are stored
    // in its own coordinates.
    const Point2 a = t.map(from.pos);
    const Point2 b = t.map(to.pos);
    // A cubic segment can still be straight when its control points lie along the chord, so three
    // points on the curve are measured, and one too far off ends the command.
    if (prim.kind == PathPrim::Cubic) {
        const Point2 c1 = t.map(from.cp1);
        const Point2 c2 = t.map(to.cp2);
        for (float u : {0.25f, 0.5f, 0.75f})
            if (PointLineDistance(CubicBezierPoint(a, c1, c2, b, u), a, b) > straightTolerance)
                return;
    }
    // Nothing left to reflect records nothing.
    if (shapes.isEmpty())
        return;
    const float angle = std::atan2(b.y - a.y, b.x - a.x);
    Transform2 reflection;
    reflection.translate(Point2(-a.x, -a.y));
    reflection.rotate(angle);
    reflection.scale(Point2(1, -1));
    reflection.rotate(-angle);
    reflection.translate(a);
    m_undo->addUndo(new UndoMirrorShapes(shapes, reflection));
}
