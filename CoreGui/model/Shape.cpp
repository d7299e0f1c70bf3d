#include "Shape.h"

#include "CutLayer.h"
#include "CutSetting.h"
#include "DebugLog.h"
#include "PathShape.h"

#include <QDebug>

int liveShapeCount = 0;

namespace {

const char *const kindNames[] = {"Path", "Ellipse", "Rect", "Text",
                                 "Polygon", "Bitmap", "BarCode", "Model", "Group", "VirtualArray"};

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
    if (outline && outline != this)
        outline->setTransform(worldTransform());
    return outline;
}

bool Shape::isHidden() const
{
    return cutSetting && cutSetting->hide;
}

bool Shape::isOutput() const
{
    return cutSetting && cutSetting->doOutput;
}

void Shape::setTransform(const Transform2 &t)
{
    transform = t;
    invalidate();
}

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
    stateFlags |= closedStale | closedLoopStale | boundsStale | controlBoundsStale | inverseStale;
    markChanged();
    childrenChanged();
    notifyOwnerArray();
}

void Shape::markContentChanged()
{
    stateFlags |= closedStale | closedLoopStale | outlineStale;
    markChanged();
    notifyOwnerArray();
    stateFlags |= boundsStale;
}

Rect2 Shape::boundingBox()
{
    if (stateFlags & (boundsStale | controlBoundsStale)) {
        updateBounds();
        stateFlags &= quint8(~(boundsStale | controlBoundsStale));
    }
    return bounds;
}

Rect2 Shape::controlPointBounds()
{
    boundingBox();
    return controlBounds;
}

Transform2 Shape::worldTransform() const
{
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
    stateFlags = quint8((stateFlags & ~boundBits) | (o.stateFlags & boundBits));
    setUser(locked, o.testUser(locked));
    setUser(manualTabs, o.testUser(manualTabs));
    setUser(manualTabsEdit, o.testUser(manualTabs));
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
    PathShape *outline = toPath();
    return outline ? outline->prims.size() : 0;
}

void Shape::setTabs(const QVector<Point2> &list, bool manual)
{
    const int n = activeTabList();
    tabs[n] = list;
    setUser(n == 0 ? manualTabs : manualTabsEdit, manual);
}
