#pragma once

#include "MinList.h"
#include "Point2.h"
#include "Rect2.h"
#include "SnapCandidate.h"
#include "Transform2.h"

#include <QString>
#include <QVector>

class CutLayer;
class CutSetting;
class GroupShape;
class PathShape;
struct PropertyValue;
struct ShapePropertyInfo;

// Abstract base of every drawable object of a design. Cached outlines, bounds, closedness and
// the inverse transform are rebuilt lazily from the stale bits that every change sets.
class Shape : public MinNode
{
public:
    enum Kind {
        Kind_Path = 0,
        Kind_Ellipse = 1,
        Kind_Rect = 2,
        Kind_Text = 3,
        Kind_Polygon = 4,
        Kind_Bitmap = 5,
        Kind_BarCode = 6,
        Kind_Model = 7,
        Kind_Group = 8,
        Kind_VirtualArray = 9,
    };

    // stateFlags bits: cache validity.
    enum StateBit : quint8 {
        closedValue = 0x01,
        closedStale = 0x02,
        closedLoopValue = 0x04,
        closedLoopStale = 0x08,
        outlineStale = 0x10,
        boundsStale = 0x20,
        controlBoundsStale = 0x40,
        inverseStale = 0x80,
    };

    // userFlags bits.
    enum UserBit : quint8 {
        selected = 0x01,
        locked = 0x02,
        linkedPartner = 0x04,
        hasPartner = 0x08,
        manualTabs = 0x10,
        changed = 0x20,
        tabEditMode = 0x40,
        manualTabsEdit = 0x80,
    };

    Shape();
    Shape(const Shape &) = delete;
    Shape &operator=(const Shape &) = delete;
    ~Shape() override;

    virtual int type() const = 0;
    // The outline as a path, owned by the shape (a path answers itself); null when none.
    virtual PathShape *toPath() = 0;
    virtual bool isClosed() = 0;
    // A group: whether any member holds a closed shape, at any depth; another shape: isClosed.
    bool containsClosedShape();
    virtual Shape *clone() const = 0;
    // Writes bounds and controlBounds in world coordinates; callers use boundingBox().
    virtual void updateBounds() = 0;
    virtual void unionOutputExtent(const Transform2 &extra, Rect2 *inOut, bool *started,
                                   bool includeNonOutput, bool includeNonFrame) = 0;
    virtual bool hitTestRect(const Rect2 &rect, bool includeHidden);
    virtual bool hitTestPoint(Point2 point, float distance, Shape **hit, bool includeHidden);
    virtual void collectSnapPoints(Point2 point, float radius, QVector<SnapCandidate> *out,
                                   int mask) = 0;
    virtual bool isHidden() const;
    virtual bool isOutput() const;
    virtual void childrenChanged() {}
    virtual void setTransform(const Transform2 &t);
    virtual void translate(Point2 offset);
    virtual void markChanged();
    virtual void clearChanged();
    virtual bool isVector() const { return true; }
    virtual bool isFillable() { return false; }
    virtual void notifyOwnerArray();
    // Adds delta to the use counts of the cut setting and of its layer record.
    virtual void adjustRefCounts(int delta);

    // Numbered, typed properties for the properties panel; indices 0-2 are common to all kinds.
    virtual int propertyCount() const { return 3; }
    virtual bool propertyInfo(int index, ShapePropertyInfo *out) const;
    virtual bool getFloatProperty(int index, float *out) const;
    virtual bool getIntProperty(int index, int *out) const;
    virtual bool setFloatProperty(int index, float value);
    virtual bool setIntProperty(int index, int value);
    // Whether every shape of the list (group members included for indices 0-2) holds value.
    static bool shapesShareProperty(int index, const PropertyValue &value,
                                    const QVector<Shape *> &shapes);

    // Inside the outline or on it, in world coordinates; the outline's crossing count.
    bool containsPoint(Point2 world);
    // A quick and sound enclosure test for the shape cutter: true only when every vertex and
    // control point of other lies on the inner side of every leg of this outline, which holds
    // for convex outlines; false leaves the decision to PathShape::containsPath.
    bool enclosesShape(PathShape *other, bool checkBounds);
    // Splits this outline (world placement in its own transform) at a closed cutter. True when
    // it crosses: insidePart and outsidePart are new paths the caller owns. False otherwise:
    // the side the whole outline lies on is this shape itself, the other null; both null for
    // an outline without vertices or primitives.
    bool cutWith(Shape *cutter, PathShape *&insidePart, Shape *&outsidePart);

    // One new polyline path of a non-group shape's outline in world coordinates followed by
    // extra, curves flattened within tolerance; every vertex carries the shape's power scale
    // in its control fields. Null without an outline. The caller owns the result.
    PathShape *makePath(float tolerance, const Transform2 &extra);
    // A new path, or for a group a new group of converted members.
    Shape *convertToPath(float tolerance);
    Shape *convertToPath(float tolerance, const Transform2 &extra);
    // Appends one path per separate piece of the shape, group members included; bitmaps
    // give nothing.
    void convertToPaths(QVector<Shape *> &out, float tolerance);
    void convertToPaths(QVector<Shape *> &out, float tolerance, const Transform2 &extra);
    // Points every spacing along the shape's outline, the first at firstOffset (the start
    // itself when that is 0), mapped by t; appended to out, which is returned.
    static QVector<Point2> &samplePoints(QVector<Point2> &out, Shape *shape, float spacing,
                                         float firstOffset, const Transform2 &t);

    // Geometry or placement changed: every cache but the outline is stale.
    void invalidate();
    // The shape's own parameters changed: the outline must be rebuilt.
    void markContentChanged();
    // The outline changed while the cached bounds stay valid: outline and closed tests are
    // stale, the output is marked changed and an owning array regenerates.
    void markModified();
    // Moves the shape so that its bounding box is centred on point; nothing while Shift is
    // held, so an import can be dropped where it lies.
    void centreOn(const Point2 &point);

    Rect2 boundingBox();
    Rect2 controlPointBounds();
    // The union of the world bounds of the shapes that are not null; any, when given, tells
    // whether there was one (the union of none is the empty rectangle at the origin).
    template <typename S>
    static Rect2 unionOfBounds(const QVector<S *> &shapes, bool *any = nullptr)
    {
        Rect2 box;
        bool started = false;
        for (S *shape : shapes) {
            if (!shape)
                continue;
            const Rect2 b = shape->boundingBox();
            if (started)
                box.include(b);
            else
                box = b;
            started = true;
        }
        if (any)
            *any = started;
        return box;
    }
    // Own transform first, then those of the parent groups.
    Transform2 worldTransform() const;
    Transform2 inverseTransform();
    void updateInverseTransform();

    // The base state every clone starts from; links, selection and caches of the outline are
    // not copied.
    void copyBaseFrom(const Shape &other);

    QString typeName() const;
    static QString typeName(int kind);
    CutLayer *cutLayer() const;
    bool isBasicVector() const;
    virtual int primitiveCount();

    // The active tab list is list 1 while the tab editor is open, list 0 otherwise.
    void setTabs(const QVector<Point2> &tabs, bool manual);
    int activeTabList() const { return (userFlags & tabEditMode) ? 1 : 0; }

    // Tab (bridge) positions in local coordinates; automatic tabs of a stale shape are made
    // again for its whole layer, manual ones are snapped back onto a changed outline.
    QVector<Point2> tabPositions(bool committedOnly, bool force);
    // The editing operations work on the active list and do not notify.
    void addTab(Point2 p, bool markManual);
    void removeTab(Point2 p, bool markManual);
    void clearTabs();
    void setTabMode(bool edit, bool copy);
    void setTabsEnabled(bool automatic);
    void generateAutoTabs();
    void snapTabsToOutline(bool tight, float distance);
    // Moves p (local coordinates) onto the nearest primitive of the outline nearer than
    // maxDistance in world coordinates; false when none is.
    bool snapPointToOutline(Point2 &p, float maxDistance);

    // The outline cut into pieces at the tabs, in world coordinates: the cut pieces and, for
    // each tab of width tabWidth, a gap piece without geometry or, with a cutPower (a
    // percentage, or a fraction below 1), off and on pulses of the pulse width whose lit part
    // is cutPower of it; cut stretches shorter than the pulse width join the tabs. Empty when
    // there is no tab on the outline. The caller owns the pieces.
    void splitAtTabs(QVector<PathShape *> &out, float tabWidth, float cutPower, float pulse);
    // One new path of all the pieces; the dashed form dashes the cut pieces only.
    PathShape *tabbedPath(float tabWidth, float cutPower, float pulse);
    PathShape *tabbedDashedPath(float tabWidth, float cutPower, float pulse, float on, float off,
                                float start);

    Shape *nextShape() const { return static_cast<Shape *>(next); }
    Shape *prevShape() const { return static_cast<Shape *>(prev); }

    bool testState(quint8 bits) const { return (stateFlags & bits) == bits; }
    bool testUser(quint8 bits) const { return (userFlags & bits) == bits; }
    void setUser(quint8 bits, bool on) { userFlags = on ? (userFlags | bits) : (userFlags & ~bits); }

    CutSetting *cutSetting = nullptr;   // not owned; shared by the shapes of a layer
    int cutSequence = -1;
    int plannerKey = 0;
    int cutOrder = 0;
    int importColorMark = 0;            // an importer's colour group + 1 while it runs, else 0
    int exportId = -1;                  // the number an export last gave the shape
    float powerScale = 1.0f;            // 1.0 = 100 % between the layer's minimum and maximum
    quint8 stateFlags = 0xFA;
    quint8 userFlags = 0xB0;
    bool arrayCompanion = false;
    QVector<Point2> tabs[2];            // local coordinates; list 1 is the editor's copy
    Rect2 bounds;
    Rect2 controlBounds;
    Transform2 transform;
    Transform2 inverse;
    GroupShape *parent = nullptr;       // the group whose child list holds the shape
    Shape *sourceGroup = nullptr;
    Shape *usedBy = nullptr;            // valid while linkedPartner is set
    Shape *ownerArray = nullptr;        // the virtual array that has this shape as a source

protected:
    // Hit tests of kinds without their own: run on the outline placed in world space.
    PathShape *placedOutline();

    // Output extents are only taken from shapes whose layer is output and framed as asked.
    bool outputExtentWanted(bool includeNonOutput, bool includeNonFrame) const;
    static void addExtentPoint(Rect2 *inOut, bool *started, Point2 p);
    // The shared implementation of kinds that are a box of half sizes centred on the origin.
    void updateBoxBounds(float halfWidth, float halfHeight);
    void unionBoxOutputExtent(float halfWidth, float halfHeight, const Transform2 &extra,
                              Rect2 *inOut, bool *started, bool includeNonOutput,
                              bool includeNonFrame);
    // Appends a candidate when q lies within the radius of p; true when taken.
    static bool offerSnap(QVector<SnapCandidate> *out, Point2 p, float radius, Point2 q, int kind,
                          int index, Shape *shape);
    // The first part of every snap collection: false when the shape offers nothing near p.
    bool snapWanted(Point2 p, float radius, int mask);
};

// Number of shapes alive; zero after a document is closed.
extern int liveShapeCount;
// Grows with every change of any shape's geometry or of a document's shape list; indexes of
// shape bounds rebuild when it moved.
extern quint64 shapeGeometryRevision;
