/*
 * Answers questions about a group by asking its children and combining the replies, and passes
 * changes of the group down to them. Boxes are merged, counts are summed, and yes-or-no answers
 * need either all children or just one, which also decides what an empty group reports. Hit and
 * snap tests discard by box before they descend. The children sit in an intrusive list, and each
 * one's parent pointer must name the group whose list holds it, so linking and unlinking go
 * through insertChild() and removeChild().
 */
#include "GroupShape.h"

#include "ShapeIterator.h"

GroupShape::GroupShape() = default;

GroupShape::~GroupShape() = default;

namespace {

// Visits the direct children in list order. fn cannot end the walk, so methods that stop at the
// first answer loop by themselves.
template<typename Fn>
void forEachChild(const MinList &children, Fn fn)
{
    for (MinNode *n = children.head; n;) {
        MinNode *following = n->next;   // fn may not unlink, but keep the walk robust
        fn(static_cast<Shape *>(n));
        n = following;
    }
}

} // namespace

bool GroupShape::isClosed()
{
    // Two bits of stateFlags form a cache: closedStale asks for a new calculation, closedValue
    // holds the last result. An empty group counts as closed.
    if (!(stateFlags & closedStale))
        return stateFlags & closedValue;
    bool closed = true;
    forEachChild(children, [&](Shape *c) {
        if (!c->isClosed())
            closed = false;
    });
    stateFlags = closed ? (stateFlags | closedValue) : (stateFlags & ~closedValue);
    stateFlags &= quint8(~closedStale);
    return closed;
}

Shape *GroupShape::clone() const
{
    auto *copy = new GroupShape();
    copy->copyBaseFrom(*this);
    // Children are cloned recursively and appended in order, so the copy shares no child with the
    // source. The caller owns the returned group.
    forEachChild(children, [copy](Shape *c) { copy->addChild(c->clone(), true); });
    return copy;
}

void GroupShape::updateBounds()
{
    Shape *first = firstChild();
    if (!first) {
        bounds = Rect2();
        controlBounds = Rect2();
        return;
    }
    // Starting from the first child keeps a default Rect2 out of the union.
    bounds = first->boundingBox();
    controlBounds = first->controlPointBounds();
    for (Shape *c = first->nextShape(); c; c = c->nextShape()) {
        bounds.include(c->boundingBox());
        controlBounds.include(c->controlPointBounds());
    }
}

void GroupShape::unionOutputExtent(const Transform2 &extra, Rect2 *inOut, bool *started,
                                   bool includeNonOutput, bool includeNonFrame)
{
    // Nested groups pass on the same inOut and started, so all leaves grow one common rectangle.
    // An empty group leaves both untouched.
    forEachChild(children, [&](Shape *c) {
        c->unionOutputExtent(extra, inOut, started, includeNonOutput, includeNonFrame);
    });
}

bool GroupShape::hitTestRect(const Rect2 &rect, bool includeHidden)
{
    if (!boundingBox().intersects(rect))
        return false;
    // The cheap box test comes before the child's own, possibly costly, test; the first child that
    // accepts ends the search.
    for (Shape *c = firstChild(); c; c = c->nextShape()) {
        if (c->boundingBox().intersects(rect) && c->hitTestRect(rect, includeHidden))
            return true;
    }
    return false;
}

bool GroupShape::hitTestPoint(Point2 point, float distance, Shape **hit, bool includeHidden)
{
    if (!boundingBox().contains(point, distance))
        return false;
    for (Shape *c = firstChild(); c; c = c->nextShape()) {
        if (c->boundingBox().contains(point, distance)
            && c->hitTestPoint(point, distance, hit, includeHidden))
            return true;
    }
    return false;
}

void GroupShape::collectSnapPoints(Point2 point, float radius, QVector<SnapCandidate> *out,
                                   int mask)
{
    // Skipping a group skips its members too, even those that would pass the mask themselves.
    if ((testUser(locked) && (mask & SnapCandidate::SkipLocked))
        || (mask & SnapCandidate::SkipGroups))
        return;
    if (!controlPointBounds().contains(point, radius))
        return;
    for (Shape *c = firstChild(); c; c = c->nextShape()) {
        if (c->controlPointBounds().contains(point, radius))
            c->collectSnapPoints(point, radius, out, mask);
    }
}

// One visible child makes the group visible; an empty group counts as hidden.
bool GroupShape::isHidden() const
{
    for (Shape *c = firstChild(); c; c = c->nextShape()) {
        if (!c->isHidden())
            return false;
    }
    return true;
}

// One output child is enough; an empty group gives false.
bool GroupShape::isOutput() const
{
    for (Shape *c = firstChild(); c; c = c->nextShape()) {
        if (c->isOutput())
            return true;
    }
    return false;
}

// A child's world transform includes the group's, so a change here makes what the direct children
// have cached out of date.
void GroupShape::childrenChanged()
{
    forEachChild(children, [](Shape *c) {
        c->invalidate();
        c->stateFlags |= closedStale | closedLoopStale | outlineStale;
        c->markChanged();
        c->notifyOwnerArray();
    });
}

void GroupShape::setTransform(const Transform2 &t)
{
    // The base call comes first, so that whatever a child recalculates during the notifications
    // uses the new transform.
    Shape::setTransform(t);
    childrenChanged();
}

void GroupShape::translate(Point2 offset)
{
    Shape::translate(offset);
    childrenChanged();
}

template<typename Fn>
void GroupShape::forLeavesOnOwnSetting(Fn fn)
{
    if (!cutSetting)
        return;
    for (ShapeIterator it(firstChild()); it.current(); it.next(true)) {
        Shape *s = it.current();
        // Nested groups are passed over but their leaves are still visited. With leaves on
        // settings A, B and A in a group on A, fn runs twice.
        if (s->type() != Kind_Group && s->cutSetting == cutSetting)
            fn(s);
    }
}

void GroupShape::markChanged()
{
    forLeavesOnOwnSetting([](Shape *s) { s->markChanged(); });
}

void GroupShape::clearChanged()
{
    forLeavesOnOwnSetting([](Shape *s) { s->clearChanged(); });
}

bool GroupShape::isFillable()
{
    for (Shape *c = firstChild(); c; c = c->nextShape()) {
        if (!c->isFillable())
            return false;
    }
    return true;
}

void GroupShape::adjustRefCounts(int delta)
{
    forEachChild(children, [delta](Shape *c) { c->adjustRefCounts(delta); });
}

int GroupShape::primitiveCount()
{
    int n = 0;
    forEachChild(children, [&n](Shape *c) { n += c->primitiveCount(); });
    return n;
}

void GroupShape::addChild(Shape *child, bool notify)
{
    insertChild(child, lastChild(), notify);
}

void GroupShape::insertChild(Shape *child, Shape *after, bool notify)
{
    if (!child)
        return;
    // The links live in the shape itself, so it can be in only one list at a time.
    children.insertAfter(after, child);
    child->parent = this;
    // Without notify the group's cached state stays as it was, which lets a caller add many
    // children and invalidate once.
    if (notify)
        invalidate();
}

void GroupShape::removeChild(Shape *child, bool notify)
{
    // The parent test keeps a shape of another group from being unlinked through this list.
    if (!child || child->parent != this)
        return;
    children.remove(child);
    child->parent = nullptr;
    // The child is invalidated even without notify, because its world transform no longer includes
    // the group's.
    child->invalidate();
    if (notify)
        invalidate();
}

QVector<Shape *> GroupShape::leafShapes() const
{
    QVector<Shape *> leaves;
    for (ShapeIterator it(firstChild()); it.current(); it.next(true)) {
        if (it.current()->type() != Kind_Group)
            leaves.append(it.current());
    }
    return leaves;
}

int GroupShape::shapeCount() const
{
    int n = 0;
    for (Shape *c = firstChild(); c; c = c->nextShape()) {
        ++n;
        // Two leaves beside a nested group of three leaves give 2 + 1 + 3 = 6.
        if (c->type() == Kind_Group)
            n += static_cast<GroupShape *>(c)->shapeCount();
    }
    return n;
}

bool GroupShape::containsShape(const Shape *s) const
{
    if (!s)
        return false;
    for (ShapeIterator it(firstChild()); it.current(); it.next(true)) {
        if (it.current() == s)
            return true;
    }
    return false;
}

void GroupShape::collectCutSettings(QSet<CutSetting *> &settings) const
{
    // Settings are added to what the set already holds. Nested groups' own settings are not
    // collected, and a leaf without a setting contributes a null pointer.
    for (const Shape *s : leafShapes())
        settings.insert(s->cutSetting);
}

void GroupShape::orderChildrenByNearest(float dirX, float dirY)
{
    // The box must be read while the children are still linked.
    const Rect2 box = boundingBox();
    QVector<Shape *> pending;
    while (Shape *c = firstChild())
        pending.append(static_cast<Shape *>(children.remove(c)));

    // Each pass takes the child whose box centre is nearest to the previous pick. With centres at
    // x = 2, 10 and 6 on one height and dirX above 0, the walk starts at the right edge and gives
    // 10, 6, 2.
    Point2 at(dirX > 0 ? box.right() : box.x, dirY > 0 ? box.top() : box.y);
    while (!pending.isEmpty()) {
        int best = 0;
        float bestDistance = 1e26f;
        for (int i = 0; i < pending.size(); ++i) {
            const float d = (pending.at(i)->boundingBox().center() - at).length();
            // The strict comparison lets the earlier child win a tie. If no distance passes, as
            // with NaN, index 0 is taken, so the loop still ends.
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        Shape *winner = pending.takeAt(best);
        children.append(winner);
        winner->parent = this;
        at = winner->boundingBox().center();
    }
}
