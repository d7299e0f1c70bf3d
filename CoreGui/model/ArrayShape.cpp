/*
 * Repeats borrowed source shapes on a grid, leaving the cell arithmetic and the cloning to params.
 * Changes to the source list set outOfDate, and regenerate then refills params from that list and
 * recomputes the transforms. Bounds and output extent are found by mapping the sources' box
 * through every cell, without making copies; only instances() clones shapes, and it gives them
 * away. A source carries ownerArray and arrayCompanion itself, so the list and those two fields
 * have to be kept in step.
 */
#include "ArrayShape.h"

#include "ShapeCloneMap.h"

namespace {

// All four corners are mapped because a rotated box needs a larger upright one: a 10 by 10 box
// turned by 45 degrees is about 14.1 wide.
Rect2 mappedBox(const Rect2 &box, const Transform2 &t)
{
    const std::array<Point2, 4> corners = box.corners();
    Rect2 out(t.map(corners[0]));
    for (int i = 1; i < 4; ++i)
        out.include(t.map(corners[i]));
    return out;
}

} // namespace

ArrayShape::ArrayShape() = default;

ArrayShape::~ArrayShape() = default;

// The answer is cached in stateFlags until closedStale is set again. An array without sources
// counts as closed.
bool ArrayShape::isClosed()
{
    if (!(stateFlags & closedStale))
        return stateFlags & closedValue;
    bool closed = true;
    for (Shape *s : qAsConst(m_sources)) {
        if (!s->isClosed())
            closed = false;
    }
    stateFlags = closed ? (stateFlags | closedValue) : (stateFlags & ~closedValue);
    stateFlags &= quint8(~closedStale);
    return closed;
}

// The copy lists the same source shapes, not clones of them, and their ownerArray stays as it is.
// The mirror flags must be set before regenerate, which reads them to decide whether the
// directions need flipping.
Shape *ArrayShape::clone() const
{
    auto *copy = new ArrayShape();
    copy->copyBaseFrom(*this);
    copy->mirrorXAtSetup = mirrorXAtSetup;
    copy->mirrorYAtSetup = mirrorYAtSetup;
    copy->m_sources = m_sources;
    copy->params = params.parametersOnly();
    copy->regenerate(true);
    return copy;
}

// Needs at least one source. Companions count here, although regenerate leaves them out of the
// cell layout.
Rect2 ArrayShape::sourceBox(bool control) const
{
    Rect2 box = control ? m_sources.first()->controlPointBounds() : m_sources.first()->boundingBox();
    for (int i = 1; i < m_sources.size(); ++i)
        box.include(control ? m_sources.at(i)->controlPointBounds() : m_sources.at(i)->boundingBox());
    return box;
}

void ArrayShape::updateBounds()
{
    regenerate(false);
    if (m_sources.isEmpty()) {
        bounds = Rect2();
        controlBounds = Rect2();
        return;
    }
    const Rect2 tight = sourceBox(false);
    const Rect2 control = sourceBox(true);
    bounds = tight;
    controlBounds = control;
    // A grid of a single cell has no transforms, so the bounds start from the sources' own boxes.
    for (const QVector<Transform2> &row : qAsConst(params.transforms)) {
        for (const Transform2 &t : row) {
            bounds.include(mappedBox(tight, t));
            controlBounds.include(mappedBox(control, t));
        }
    }
}

// When no source contributes, the caller's box and its started flag stay untouched.
void ArrayShape::unionOutputExtent(const Transform2 &extra, Rect2 *inOut, bool *started,
                                   bool includeNonOutput, bool includeNonFrame)
{
    Rect2 local;
    bool collected = false;
    for (Shape *s : qAsConst(m_sources)) {
        if (selectedOnly && !s->testUser(selected))
            continue;
        s->unionOutputExtent(IdentityTransform2, &local, &collected, includeNonOutput,
                             includeNonFrame);
    }
    if (!collected)
        return;
    regenerate(false);
    // The cells are placed in world space, so the caller's transform comes after them.
    Rect2 grown = mappedBox(local, extra);
    for (const QVector<Transform2> &row : qAsConst(params.transforms)) {
        for (const Transform2 &t : row)
            grown.include(mappedBox(local, t * extra));
    }
    for (const Point2 &p : grown.corners())
        addExtentPoint(inOut, started, p);
}

bool ArrayShape::isOutput() const
{
    for (Shape *s : m_sources) {
        if (s->isOutput())
            return true;
    }
    return false;
}

void ArrayShape::notifyOwnerArray()
{
    outOfDate = true;
    Shape::notifyOwnerArray();
}

// Companions are held back from params, so they neither widen the cells nor get cloned as sources
// in their own right. If no grid results, transforms stays empty and the array still counts as up
// to date.
void ArrayShape::regenerate(bool force)
{
    if (!force && !outOfDate)
        return;
    params.clearInstances();
    params.sources.clear();
    for (Shape *s : qAsConst(m_sources)) {
        if (!s->arrayCompanion)
            params.sources.append(s);
    }
    // computeTransforms may flip the reverse flags and note the new mirroring; taking the flags
    // back afterwards keeps the next call from flipping them again.
    params.lastMirrorX = mirrorXAtSetup;
    params.lastMirrorY = mirrorYAtSetup;
    params.computeTransforms();
    mirrorXAtSetup = params.lastMirrorX;
    mirrorYAtSetup = params.lastMirrorY;
    outOfDate = false;
}

// The forced rebuild has already dropped any held instances, so a failed generateInstances gives
// an empty list.
QVector<Shape *> ArrayShape::instances()
{
    regenerate(true);
    params.generateInstances(selectedOnly);
    return params.takeInstances();
}

QVector<QVector<Transform2>> ArrayShape::instanceTransforms()
{
    regenerate(false);
    return params.transforms;
}

// Searches nested arrays to any depth: if A repeats B, adding A to B is refused because B turns up
// among A's sources. The shape must not be null.
bool ArrayShape::wouldCycle(const Shape *s) const
{
    if (s == this)
        return true;
    if (s->type() != Kind_VirtualArray)
        return false;
    for (Shape *inner : static_cast<const ArrayShape *>(s)->m_sources) {
        if (wouldCycle(inner))
            return true;
    }
    return false;
}

// The shape is listed before its partner is added, so a partner leading back to it would be found
// present and the recursion would end. The partner is added without notice; the caller announces
// the whole change.
void ArrayShape::appendWithPartner(Shape *s, bool companion)
{
    s->arrayCompanion = companion;
    m_sources.append(s);
    if (Shape *partner = ShapeCloneMap::partnerOf(s))
        addSource(partner, false, true);
}

void ArrayShape::markSourcesChanged(bool notify)
{
    if (!notify)
        return;
    invalidate();
    outOfDate = true;
}

// A shape already listed can rise from companion to direct source, but is never lowered to a
// companion. ownerArray is not set here; that is left to the caller or attachSources.
void ArrayShape::addSource(Shape *s, bool notify, bool companion)
{
    // An array among its own sources would notify itself without end.
    if (!s || wouldCycle(s))
        return;
    if (m_sources.contains(s)) {
        if (!companion)
            s->arrayCompanion = false;
        return;
    }
    appendWithPartner(s, companion);
    markSourcesChanged(notify);
}

// Given a text and then its path, the text first brings the path in as a companion, and the path's
// own turn makes it direct.
void ArrayShape::addSources(const QVector<Shape *> &shapes)
{
    for (Shape *s : shapes) {
        if (!s || wouldCycle(s))
            continue;
        s->arrayCompanion = false;
        if (!m_sources.contains(s))
            appendWithPartner(s, false);
    }
    markSourcesChanged(true);
    attachSources();
}

void ArrayShape::attachSources()
{
    for (Shape *s : qAsConst(m_sources)) {
        s->ownerArray = this;
        s->invalidate();
    }
}

// The list itself is kept, so attachSources can claim the same shapes again.
void ArrayShape::detachSources()
{
    for (Shape *s : qAsConst(m_sources)) {
        s->ownerArray = nullptr;
        s->invalidate();
    }
}

// The new shape takes the old one's position. The old one's ownerArray is cleared only if it still
// points here, as another array may have claimed it.
bool ArrayShape::replaceSource(Shape *oldSource, Shape *newSource, bool notify)
{
    const int at = m_sources.indexOf(oldSource);
    if (at < 0 || !newSource || wouldCycle(newSource))
        return false;
    m_sources[at] = newSource;
    if (oldSource->ownerArray == this)
        oldSource->ownerArray = nullptr;
    newSource->ownerArray = this;
    newSource->invalidate();
    markSourcesChanged(notify);
    return true;
}

// The shape's ownerArray is left as it was. Removing a shape that is not listed changes nothing,
// and the result still tells whether sources remain.
bool ArrayShape::removeSource(Shape *s, bool notify)
{
    if (m_sources.removeOne(s)) {
        s->invalidate();
        markSourcesChanged(notify);
    }
    return !m_sources.isEmpty();
}

// Unlike clone, this leaves outOfDate at its initial true, so the first regenerate after sources
// are added does its work even unforced.
ArrayShape *ArrayShape::copyArray() const
{
    auto *copy = new ArrayShape();
    copy->copyBaseFrom(*this);
    copy->mirrorXAtSetup = mirrorXAtSetup;
    copy->mirrorYAtSetup = mirrorYAtSetup;
    copy->params = params.parametersOnly();
    return copy;
}
