// The document's questions about its shapes: which lie in a rectangle, near or under a point,
// or on a layer.
#include "ProjectDocument.h"

#include "CutSetting.h"
#include "GroupShape.h"
#include "ShapeBoundsIndex.h"
#include "ShapeIterator.h"
#include "UndoDeleteListOfShapes.h"
#include "UndoManager.h"

#include <cmath>

// Shared walk of the rectangle queries, from the bottom of the draw order up. The hidden check
// comes before the test, which spares hit tests on shapes that can't be taken. Entries already in
// out also make the answer true.
template<typename Test>
bool ProjectDocument::collectTopLevel(QVector<Shape *> &out, bool includeHidden, Test test)
{
    for (Shape *s = firstShape(); s; s = s->nextShape()) {
        if ((includeHidden || !s->isHidden()) && test(s))
            out.append(s);
    }
    return !out.isEmpty();
}

bool ProjectDocument::shapesInRect(const Rect2 &rect, QVector<Shape *> &out, bool includeHidden)
{
    // The whole bounding box must lie in the rectangle; the outline itself isn't looked at.
    return collectTopLevel(out, includeHidden,
                           [&](Shape *s) { return rect.contains(s->boundingBox()); });
}

bool ProjectDocument::shapesInsideRect(const Rect2 &rect, QVector<Shape *> &out,
                                       bool includeHidden)
{
    return collectTopLevel(out, includeHidden, [&](Shape *s) {
        // The box check rejects distant shapes before the costlier hit test.
        return s->boundingBox().intersects(rect) && s->hitTestRect(rect, includeHidden);
    });
}

bool ProjectDocument::shapesTouchingRect(const Rect2 &rect, QVector<Shape *> &out,
                                         bool includeHidden)
{
    return collectTopLevel(out, includeHidden, [&](Shape *s) {
        const Rect2 box = s->boundingBox();
        // A box wholly inside is accepted without a hit test; one that only overlaps needs its
        // content to be hit.
        return rect.contains(box) || (box.intersects(rect) && s->hitTestRect(rect, includeHidden));
    });
}

const ShapeBoundsIndex &ProjectDocument::boundsIndex()
{
    if (!m_boundsIndex)
        m_boundsIndex = std::make_unique<ShapeBoundsIndex>();
    // Checked on each call, so callers should ask again after changing shapes and not hold on to
    // the reference, whose content a later call may rebuild.
    if (!m_boundsIndex->isCurrent(firstShape(), shapes.count))
        m_boundsIndex->build(firstShape());
    return *m_boundsIndex;
}

bool ProjectDocument::shapesNear(Point2 point, float distance, QVector<Shape *> &out,
                                 bool includeHidden, bool firstOnly)
{
    // An outline within the distance lies within its bounds grown by it.
    const float reach = std::abs(distance);
    const ShapeBoundsIndex &index = boundsIndex();
    QVector<int> near;
    // A square around the point: for (10, 10) and distance 2 it starts at (8, 8) and is 4 wide and
    // high. It only narrows the candidates; the hit test below decides.
    index.query(Rect2(point.x - reach, point.y - reach, 2 * reach, 2 * reach), near);
    // Read from the end to get the topmost shape first, which relies on the index listing its
    // results in draw order.
    for (int i = near.size() - 1; i >= 0; --i) {
        Shape *s = index.shapeAt(near.at(i));
        if (!includeHidden && s->isHidden())
            continue;
        if (!s->hitTestPoint(point, distance, nullptr, includeHidden))
            continue;
        out.append(s);
        if (firstOnly)
            break;
    }
    return !out.isEmpty();
}

bool ProjectDocument::shapesNearByWalk(Point2 point, float distance, QVector<Shape *> &out,
                                       bool includeHidden, bool firstOnly)
{
    // Applies the same filters as shapesNear(), from the tail down; a change to one must be made
    // in the other or their answers drift apart.
    for (Shape *s = lastShape(); s; s = s->prevShape()) {
        if (!includeHidden && s->isHidden())
            continue;
        if (!s->hitTestPoint(point, distance, nullptr, includeHidden))
            continue;
        out.append(s);
        if (firstOnly)
            break;
    }
    return !out.isEmpty();
}

namespace {

// A filled, closed shape under the point whose layer priority beats best.
bool isFillCandidate(Shape *s, Point2 point, int best)
{
    const CutSetting *setting = s->cutSetting;
    // The comparison is strict, so on equal priority the shape found first stays. With priorities
    // 3, 5 and 5 from the bottom up, the lower of the two 5s wins. The geometric tests come last,
    // after the cheap ones have ruled out most of the work.
    return setting && setting->hasFill() && setting->priority > best && s->isClosed()
            && s->toPath() && s->containsPoint(point);
}

bool isWalkable(Shape *s, Point2 point, bool includeHidden)
{
    return s->type() != Shape::Kind_VirtualArray && (includeHidden || !s->isHidden())
            && s->boundingBox().contains(point);
}

} // namespace

Shape *ProjectDocument::shapeAtPoint(Point2 point, int &bestPriority, bool includeHidden)
{
    Shape *result = nullptr;
    for (Shape *s = firstShape(); s; s = s->nextShape()) {
        if (!isWalkable(s, point, includeHidden))
            continue;
        if (s->type() != Shape::Kind_Group) {
            if (isFillCandidate(s, point, bestPriority)) {
                bestPriority = s->cutSetting->priority;
                result = s;
            }
            continue;
        }
        ShapeIterator it(static_cast<GroupShape *>(s)->firstChild());
        // Members at any depth compete with their own priority, but the result is the top-level
        // group that holds the winner.
        while (Shape *m = it.current()) {
            const bool walkable = isWalkable(m, point, includeHidden);
            if (walkable && m->type() != Shape::Kind_Group
                && isFillCandidate(m, point, bestPriority)) {
                bestPriority = m->cutSetting->priority;
                result = s;
            }
            // A nested group that is hidden or away from the point hides its members too.
            it.next(walkable);
        }
    }
    return result;
}

QVector<Shape *> ProjectDocument::shapesOnLayer(const CutLayer *layer)
{
    QVector<Shape *> out;
    // Without this, a null layer would match shapes whose cutLayer() is null.
    if (!layer)
        return out;
    for (Shape *s : allShapes(false)) {
        if (s->toPath() && s->cutLayer() == layer)
            out.append(s);
    }
    return out;
}

QVector<Shape *> ProjectDocument::allShapes(bool includeGroups) const
{
    QVector<Shape *> out;
    for (Shape *s = firstShape(); s; s = s->nextShape()) {
        if (s->type() != Shape::Kind_Group) {
            out.append(s);
            continue;
        }
        // Adds only the top-level group itself, ahead of its members.
        if (includeGroups)
            out.append(s);
        out += static_cast<GroupShape *>(s)->leafShapes();
    }
    return out;
}

template<typename Test>
QVector<Shape *> ProjectDocument::topShapesPassing(Test test, QVector<Shape *> *groupedOut)
{
    QVector<Shape *> out;
    // The loop header doesn't advance, so each path through the body must call it.next() exactly
    // once; the argument tells whether to go into a group.
    for (ShapeIterator it(firstShape()); it.current();) {
        Shape *s = it.current();
        if (s->toPath() && test(s)) {
            out.append(s);
            if (s->parent && groupedOut)
                groupedOut->append(s);
            it.next(true);
            continue;
        }
        if (s->type() != Shape::Kind_Group) {
            it.next(true);
            continue;
        }
        int counted = 0;
        bool failed = false;
        // Looks through the group's members at every depth and stops at the first one that fails
        // the test.
        for (ShapeIterator m(static_cast<GroupShape *>(s)->firstChild()); m.current();
             m.next(true)) {
            // A member without an outline neither passes nor fails, so it can't keep its group
            // from being taken whole.
            if (!m.current()->toPath())
                continue;
            if (!test(m.current())) {
                failed = true;
                break;
            }
            ++counted;
        }
        // At least one outlined member must have passed; an empty group isn't taken.
        const bool whole = !failed && counted > 0;
        if (whole) {
            out.append(s);
            if (s->parent && groupedOut)
                groupedOut->append(s);
        }
        // A whole group is stepped over so its members aren't listed again; any other is entered.
        // If a group holds A and an inner group of B and C on the layer, plus D on another, the
        // result is A and the inner group, both also in groupedOut.
        it.next(!whole);
    }
    return out;
}

QVector<Shape *> ProjectDocument::topShapesOnLayer(const CutLayer *layer,
                                                   QVector<Shape *> *groupedOut)
{
    if (!layer)
        return {};
    return topShapesPassing([layer](Shape *s) { return s->cutLayer() == layer; }, groupedOut);
}

void ProjectDocument::deleteLayerShapes(const CutLayer *layer)
{
    const QVector<Shape *> list = topShapesOnLayer(layer, nullptr);
    // A layer without shapes leaves no empty step in the history.
    if (list.isEmpty())
        return;
    GlobalUndoManager.beginGroup();
    GlobalUndoManager.setGroupName(QStringLiteral("Delete Layer"));
    // Nothing is deleted directly here: the step handed to the history carries the list and stands
    // for the deletion, and the group around it gives it its name.
    GlobalUndoManager.addUndo(new UndoDeleteListOfShapes(list));
    GlobalUndoManager.endGroup();
}

QVector<Shape *> ProjectDocument::topShapesWithCutSetting(const CutSetting *setting,
                                                          QVector<Shape *> *groupedOut)
{
    if (!setting)
        return {};
    // Compares the cut setting itself, where topShapesOnLayer() compares the layer reported by
    // cutLayer().
    return topShapesPassing([setting](Shape *s) { return s->cutSetting == setting; },
                            groupedOut);
}

void ProjectDocument::markLayerShapesChanged(const CutLayer *layer)
{
    // The list holds single shapes, including those inside groups, but not the groups. A null
    // layer gives an empty list, so nothing is marked.
    for (Shape *s : shapesOnLayer(layer))
        s->markChanged();
}
