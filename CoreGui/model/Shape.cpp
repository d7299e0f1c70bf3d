/*
 * Holds the state and behaviour common to all shapes: change tracking, lazily refreshed caches,
 * numbered properties, and tests on the outline. A change sets stale bits, marks the shape and its
 * cut setting as changed, raises the global revision where geometry is concerned, and tells the
 * owning array and a linked partner. Readers such as boundingBox and inverseTransform look at the
 * bits and recompute only then. Hit tests and containsPoint first go through placedOutline, which
 * puts the cached outline into world space.
 */
#include "Shape.h"

#include "CutLayer.h"
#include "CutSetting.h"
#include "DebugLog.h"
#include "GroupShape.h"
#include "KeyboardModifiers.h"
#include "LineHelpers.h"
#include "CubicBezier.h"
#include "PathShape.h"
#include "PropertyValue.h"
#include "ShapeIterator.h"
#include "ShapePropertyInfo.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>

int liveShapeCount = 0;
quint64 shapeGeometryRevision = 0;

namespace {

// Indexed directly by the Kind value, so the order must follow that enum, and the upper limit in
// typeName must follow the length.
const char *const kindNames[] = {"Path", "Ellipse", "Rect", "Text",
                                 "Polygon", "Bitmap", "BarCode", "Model", "Group", "VirtualArray"};

// Indices 0 and 1 sit one step below their usable range so the panel can show "multi" there.
constexpr qint32 cutOrderMinimum = -2000000001;

bool isToolLayer(const CutSetting *setting)
{
    return setting && setting->isTool();
}

// The base properties' comparison; false when s does not hold the value.
bool sharesBaseProperty(const Shape *s, int index, const PropertyValue &value)
{
    switch (index) {
    case 0:
        return s->cutOrder == value.value.i;
    case 1:
        // Divides exactly as setFloatProperty does, so a percentage stored there compares equal
        // despite float rounding.
        return s->powerScale == value.value.f / 100.0f;
    default:
        return s->testUser(Shape::locked) == (value.value.i != 0);
    }
}

// On-boundary crossing test for one segment; the count grows on a crossing right of p.
bool countCrossing(Point2 p, Point2 a, Point2 b, int &crossings)
{
    // The test ray runs from p to the right; a segment wholly above, below or left of p cannot
    // meet it.
    if ((a.y > p.y && b.y > p.y) || (a.y < p.y && b.y < p.y) || (a.x < p.x && b.x < p.x))
        return false;
    // A horizontal segment that got this far lies at the height of p, so only the x range is left
    // to check. It never adds a crossing itself; its neighbours do.
    if (a.y == b.y)
        return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x);
    // A vertex shared by two segments is counted by the segment that lies above it only.
    if ((p.y == a.y && a.y < b.y) || (p.y == b.y && b.y < a.y))
        return false;
    // The segment spans the height of p and lies fully to the right, so it crosses without
    // computing where.
    if (a.x > p.x && b.x > p.x) {
        ++crossings;
        return false;
    }
    // The heights differ here, so the division is defined. For p = (0,0), a = (-1,-1) and b =
    // (3,1), x is -1 + 0.5 * 4 = 1, a crossing to the right.
    const float x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
    if (std::fabs(x - p.x) <= 0.0000001f)
        return true;
    if (p.x <= x)
        ++crossings;
    return false;
}

} // namespace

Shape::Shape()
{
    ++liveShapeCount;
}

Shape::~Shape()
{
    --liveShapeCount;
}

bool Shape::hitTestRect(const Rect2 &rect, bool includeHidden)
{
    // A kind whose toPath answers the shape itself must override both hit tests, or this call
    // would recurse without end.
    PathShape *outline = placedOutline();
    return outline && outline->hitTestRect(rect, includeHidden);
}

bool Shape::hitTestPoint(Point2 point, float distance, Shape **hit, bool includeHidden)
{
    PathShape *outline = placedOutline();
    return outline && outline->hitTestPoint(point, distance, hit, includeHidden);
}

PathShape *Shape::placedOutline()
{
    PathShape *outline = toPath();
    // Only a real change marks the outline changed: hit tests run on every pointer move.
    if (outline && outline != this) {
        const Transform2 world = worldTransform();
        if (outline->transform != world) {
            // The owner's move already counted as a change; its cached outline follows.
            const quint64 revision = shapeGeometryRevision;
            // Shape::setTransform ends in invalidate, which raises the revision; without putting
            // the number back, a mere hit test would make indexes of shape bounds rebuild.
            outline->setTransform(world);
            shapeGeometryRevision = revision;
        }
    }
    return outline;
}

bool Shape::isHidden() const
{
    return cutSetting && cutSetting->hide;
}

// A shape without a cut setting counts as neither hidden nor output.
bool Shape::isOutput() const
{
    return cutSetting && cutSetting->doOutput;
}

void Shape::setTransform(const Transform2 &t)
{
    transform = t;
    invalidate();
}

// The offset is applied after the own rotation and scale, that is, in the coordinates of the
// parent.
void Shape::translate(Point2 offset)
{
    transform.dx += offset.x;
    transform.dy += offset.y;
    invalidate();
}

void Shape::markChanged()
{
    userFlags |= changed;
    if (cutSetting)
        cutSetting->modified = true;
}

void Shape::clearChanged()
{
    userFlags &= quint8(~changed);
    if (cutSetting)
        cutSetting->modified = false;
}

void Shape::notifyOwnerArray()
{
    if (ownerArray)
        ownerArray->invalidate();
    // The stale outline of the user stops the echo between a path and a text laid along it.
    if ((userFlags & linkedPartner) && usedBy && !(usedBy->stateFlags & outlineStale)) {
        // The bit has to be set before the calls below. If the partner points back to this shape,
        // its notification returns here, and the second pass finds the bit set and stops.
        usedBy->stateFlags |= closedStale | closedLoopStale | outlineStale;
        usedBy->markChanged();
        usedBy->notifyOwnerArray();
        usedBy->invalidate();
    }
}

void Shape::adjustRefCounts(int delta)
{
    if (!cutSetting)
        return;
    cutSetting->refCount += delta;
    if (cutSetting->refCount < 0 && DebugLogging())
        qDebug() << "Cut RefCount < 0";
    // Only the removal of the last use resets the priority; adding a use never does.
    if (delta < 0 && cutSetting->refCount == 0)
        cutSetting->priority = -1;
    if (CutLayer *layer = cutSetting->layer) {
        layer->refCount += delta;
        if (layer->refCount < 0 && DebugLogging())
            qDebug() << "Layer RefCount < 0";
    }
}

void Shape::invalidate()
{
    ++shapeGeometryRevision;
    // outlineStale is left out because an outline is kept in local coordinates, which a new
    // placement does not alter.
    stateFlags |= closedStale | closedLoopStale | boundsStale | controlBoundsStale | inverseStale;
    markChanged();
    childrenChanged();
    notifyOwnerArray();
}

void Shape::markContentChanged()
{
    ++shapeGeometryRevision;
    stateFlags |= closedStale | closedLoopStale | outlineStale;
    markChanged();
    notifyOwnerArray();
    // Set after the notification, so the bounds are recomputed on the next request even if
    // something called above has refreshed them. The inverse stays valid because the transform is
    // untouched.
    stateFlags |= boundsStale;
}

bool Shape::containsClosedShape()
{
    if (type() != Kind_Group)
        return isClosed();
    // Stops at the first closed member; an empty group answers false.
    for (Shape *c = static_cast<GroupShape *>(this)->firstChild(); c; c = c->nextShape()) {
        if (c->containsClosedShape())
            return true;
    }
    return false;
}

void Shape::markModified()
{
    // Unlike markContentChanged, this leaves the bounds bits and shapeGeometryRevision alone, so
    // use it only when the extent stays the same.
    stateFlags |= closedStale | closedLoopStale | outlineStale;
    markChanged();
    notifyOwnerArray();
}

void Shape::centreOn(const Point2 &point)
{
    if (KeyboardModifiers::shiftHeld())
        return;
    const Rect2 b = boundingBox();
    // With a box from x = 10 of width 20 and a target x of 50, the shift is 50 - (10 + 10) = 30.
    translate(Point2(point.x - (b.x + 0.5f * b.width), point.y - (b.y + 0.5f * b.height)));
}

Rect2 Shape::boundingBox()
{
    if (stateFlags & (boundsStale | controlBoundsStale)) {
        // One call refreshes both rectangles, so either bit triggers it and both are cleared;
        // every updateBounds must therefore write bounds and controlBounds.
        updateBounds();
        stateFlags &= quint8(~(boundsStale | controlBoundsStale));
    }
    return bounds;
}

Rect2 Shape::controlPointBounds()
{
    // Called for its refresh only; the returned rectangle is not needed.
    boundingBox();
    return controlBounds;
}

Transform2 Shape::worldTransform() const
{
    // Computed anew up the chain of parents on each call, so a moved group needs no cache update
    // in its members for this.
    return parent ? transform * parent->worldTransform() : transform;
}

Transform2 Shape::inverseTransform()
{
    if (stateFlags & inverseStale)
        updateInverseTransform();
    return inverse;
}

void Shape::updateInverseTransform()
{
    // Inverts the own transform only, without those of parent groups.
    inverse = transform.inverted();
    stateFlags &= quint8(~inverseStale);
}

void Shape::copyBaseFrom(const Shape &o)
{
    constexpr quint8 boundBits = inverseStale | boundsStale | controlBoundsStale;
    transform = o.transform;
    inverse = o.inverse;
    bounds = o.bounds;
    controlBounds = o.controlBounds;
    // The three bits describe the values copied above and must travel with them. The outline and
    // closed bits keep the target's state, as nothing they describe is copied here.
    stateFlags = quint8((stateFlags & ~boundBits) | (o.stateFlags & boundBits));
    setUser(locked, o.testUser(locked));
    setUser(manualTabs, o.testUser(manualTabs));
    setUser(manualTabsEdit, o.testUser(manualTabs));
    // The pointer is shared without raising its use count; counting is left to adjustRefCounts.
    cutSetting = o.cutSetting;
    sourceGroup = o.sourceGroup;
    cutSequence = o.cutSequence;
    plannerKey = o.plannerKey;
    cutOrder = o.cutOrder;
    powerScale = o.powerScale;
    tabs[0] = o.tabs[0];
    tabs[1] = o.tabs[1];
}

QString Shape::typeName() const
{
    return typeName(type());
}

QString Shape::typeName(int kind)
{
    if (kind < 0 || kind > 9)
        return QString();
    return QLatin1String(kindNames[kind]);
}

CutLayer *Shape::cutLayer() const
{
    return cutSetting ? cutSetting->layer : nullptr;
}

bool Shape::isBasicVector() const
{
    const int k = type();
    return k == Kind_Path || k == Kind_Ellipse || k == Kind_Rect || k == Kind_Polygon;
}

int Shape::primitiveCount()
{
    // Can rebuild a stale outline, so this is more than a plain read.
    PathShape *outline = toPath();
    return outline ? outline->prims.size() : 0;
}

void Shape::setTabs(const QVector<Point2> &list, bool manual)
{
    const int n = activeTabList();
    tabs[n] = list;
    // List and flag change as a pair: list 0 goes with manualTabs, list 1 with manualTabsEdit.
    setUser(n == 0 ? manualTabs : manualTabsEdit, manual);
}

bool Shape::propertyInfo(int index, ShapePropertyInfo *out) const
{
    if (index < 0 || index > 2 || !out)
        return false;
    // On a tool layer the cut order and power scale are not offered, while Locked still is.
    if (index < 2 && isToolLayer(cutSetting))
        return false;
    out->index = index;
    switch (index) {
    case 0:
        out->name = QCoreApplication::translate("Shape", "Cut Order Priority");
        out->description = QCoreApplication::translate(
                "Shape", "Sets the priority of this shape when used with 'Order by Priority'\n"
                         "in the Cut Optimization settings. Lower values are cut first.");
        out->kind = ShapePropertyInfo::Kind_Int;
        out->setIntRange(cutOrderMinimum, 2000000000, 1);
        break;
    case 1:
        out->name = QCoreApplication::translate("Shape", "Power Scale");
        out->description = QCoreApplication::translate(
                "Shape", "Scales the power used to cut this shape by this\n"
                         "percentage between Min Power and Max Power");
        out->kind = ShapePropertyInfo::Kind_Decimal;
        out->setFloatRange(-1.0f, 100.0f, 1.0f);
        break;
    default:
        out->name = QCoreApplication::translate("Shape", "Locked");
        out->description = QCoreApplication::translate(
                "Shape", "Prevents movement or other changes to this shape.");
        out->kind = ShapePropertyInfo::Kind_Bool;
        out->setIntRange(0, 1, 1);
        break;
    }
    return true;
}

bool Shape::getFloatProperty(int index, float *out) const
{
    // Only index 1 writes a value. Indices 0 and 2 also return true but leave *out untouched, so
    // the caller must choose the getter by the property's kind; getIntProperty works the same way
    // for index 1.
    if (index == 1 && out)
        *out = powerScale * 100.0f;
    return index >= 0 && index <= 2;
}

bool Shape::getIntProperty(int index, int *out) const
{
    if (out && index == 0)
        *out = cutOrder;
    else if (out && index == 2)
        *out = testUser(locked) ? 1 : 0;
    return index >= 0 && index <= 2;
}

bool Shape::setFloatProperty(int index, float value)
{
    if (index < 0 || index > 2)
        return false;
    // The panel works in percent and the shape stores a fraction: 50 becomes 0.5. No range is
    // enforced here.
    if (index == 1)
        powerScale = value / 100.0f;
    markContentChanged();
    return true;
}

bool Shape::setIntProperty(int index, int value)
{
    if (index < 0 || index > 2)
        return false;
    if (index == 0)
        cutOrder = value;
    else if (index == 2)
        setUser(locked, value != 0);
    markContentChanged();
    return true;
}

bool Shape::shapesShareProperty(int index, const PropertyValue &value,
                                const QVector<Shape *> &shapes)
{
    // Null entries are skipped, so an empty list or one of nulls only gives true.
    bool shared = true;
    for (Shape *s : shapes) {
        if (!s)
            continue;
        if (index >= 0 && index <= 2) {
            if (!sharesBaseProperty(s, index, value))
                shared = false;
        } else {
            ShapePropertyInfo info;
            // The kinds must agree before the comparison below, because the kind decides whether
            // the float or the integer field of value is read. A negative index ends here too,
            // since propertyInfo refuses it.
            if (index >= s->propertyCount() || !s->propertyInfo(index, &info)
                || info.kind != value.kind)
                return false;
            if (info.isFloat()) {
                float f = 0.0f;
                s->getFloatProperty(index, &f);
                if (!(f == value.value.f))
                    return false;
            } else {
                int i = 0;
                s->getIntProperty(index, &i);
                if (i != value.value.i)
                    return false;
            }
        }
        if (s->type() != Kind_Group)
            continue;
        // A group never shares a property beyond the common three, even one it describes itself.
        if (index < 0 || index > 2)
            return false;
        auto *group = static_cast<GroupShape *>(s);
        for (ShapeIterator it(group->firstChild()); it.current(); it.next(true)) {
            if (!sharesBaseProperty(it.current(), index, value))
                shared = false;
        }
    }
    return shared;
}

bool Shape::containsPoint(Point2 p)
{
    // A cached outline carries only the own transform; members of groups need the world one.
    PathShape *path = placedOutline();
    // The box test rejects distant points before any primitive is visited.
    if (!path || !path->boundingBox().contains(p))
        return false;
    const Transform2 world = path->worldTransform();
    const PathVertArray &verts = path->verts;
    int crossings = 0;
    QVector<Point2> flat;
    for (const PathPrim &prim : path->prims) {
        if (!path->primIsValid(prim))
            continue;
        if (prim.kind != PathPrim::Cubic) {
            // A point on the boundary counts as inside at once, whatever the crossings so far.
            if (countCrossing(p, world.map(verts.at(prim.start).pos),
                              world.map(verts.at(prim.end).pos), crossings))
                return true;
            continue;
        }
        const CubicBezier c = path->cubicOf(prim, world);
        // A cubic stays within the hull of its four points, so one wholly above or below p can be
        // skipped without flattening.
        if ((c.p0.y > p.y && c.p1.y > p.y && c.p2.y > p.y && c.p3.y > p.y)
            || (c.p0.y < p.y && c.p1.y < p.y && c.p2.y < p.y && c.p3.y < p.y))
            continue;
        flat.clear();
        FlattenCubicBezier(c.p0, c.p1, c.p2, c.p3, 0.1f, flat);
        for (int i = 1; i < flat.size(); ++i) {
            if (countCrossing(p, flat.at(i - 1), flat.at(i), crossings))
                return true;
        }
    }
    // An odd count means inside. From the hole of a ring the ray crosses two edges, so the hole is
    // outside; from the ring's body it crosses one or three. No closing segment is added for an
    // open path.
    return crossings % 2 == 1;
}

bool Shape::outputExtentWanted(bool includeNonOutput, bool includeNonFrame) const
{
    // Each flag waives one requirement, framing or output; a missing cut setting cannot be waived.
    return cutSetting && (includeNonFrame || cutSetting->frame)
            && (includeNonOutput || cutSetting->doOutput);
}

void Shape::addExtentPoint(Rect2 *inOut, bool *started, Point2 p)
{
    // The first point replaces the rectangle instead of extending it, otherwise its initial
    // contents would become part of the extent.
    if (!*started) {
        *inOut = Rect2(p);
        *started = true;
    } else {
        inOut->include(p);
    }
}

void Shape::updateBoxBounds(float hw, float hh)
{
    const Transform2 world = worldTransform();
    // All four corners are mapped because rotation or shear can make any of them the extreme one.
    // A box of half sizes 1 turned by 45 degrees reaches about 1.414 on each axis.
    bounds = Rect2(world.map(Point2(-hw, -hh)));
    bounds.include(world.map(Point2(hw, -hh)));
    bounds.include(world.map(Point2(hw, hh)));
    bounds.include(world.map(Point2(-hw, hh)));
    controlBounds = bounds;
}

void Shape::unionBoxOutputExtent(float hw, float hh, const Transform2 &extra, Rect2 *inOut,
                                 bool *started, bool includeNonOutput, bool includeNonFrame)
{
    if (!outputExtentWanted(includeNonOutput, includeNonFrame))
        return;
    // extra comes last, so it acts on world coordinates.
    const Transform2 m = worldTransform() * extra;
    addExtentPoint(inOut, started, m.map(Point2(-hw, -hh)));
    addExtentPoint(inOut, started, m.map(Point2(hw, -hh)));
    addExtentPoint(inOut, started, m.map(Point2(hw, hh)));
    addExtentPoint(inOut, started, m.map(Point2(-hw, hh)));
}

bool Shape::offerSnap(QVector<SnapCandidate> *out, Point2 p, float radius, Point2 q, int kind,
                      int index, Shape *shape)
{
    // Compares squares to avoid a root. The limit is exclusive: an offset of (3,4) is refused for
    // radius 5, and radius 0 accepts nothing.
    if ((q - p).lengthSquared() >= radius * radius)
        return false;
    SnapCandidate c;
    c.x = q.x;
    c.y = q.y;
    c.kind = kind;
    c.index = index;
    c.shape = shape;
    out->append(c);
    return true;
}

bool Shape::snapWanted(Point2 p, float radius, int mask)
{
    // Locked shapes take part in snapping unless the mask asks to leave them out.
    if (testUser(locked) && (mask & SnapCandidate::SkipLocked))
        return false;
    return boundingBox().contains(p, radius);
}
