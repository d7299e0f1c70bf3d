// The shape base: flags, the notification idiom, lazy caches, copies and use counts.
#include "CutLayer.h"
#include "CutSetting.h"
#include "GroupShape.h"
#include "PathFixtures.h"
#include "Shape.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A shape kind that records the virtual calls the base makes, with a path as its outline.
class ProbeShape : public Shape
{
public:
    ProbeShape() : outline(makeSquare()) {}

    int type() const override { return kind; }
    PathShape *toPath() override { return outline.get(); }
    bool isClosed() override { return true; }
    // The copy takes the base state only. Its outline is a fresh square, and calls, boundsUpdates
    // and kind start from their defaults, so a clone's records never mix with those of its source.
    Shape *clone() const override
    {
        auto *c = new ProbeShape();
        c->copyBaseFrom(*this);
        return c;
    }
    // The box follows the translation so a test can tell a recomputed box from a cached one: after
    // a move by (3, 4) its corner is at (3, 4). Both boxes are filled in one call.
    void updateBounds() override
    {
        ++boundsUpdates;
        bounds = Rect2(transform.dx, transform.dy, 1, 1);
        controlBounds = bounds;
    }
    void unionOutputExtent(const Transform2 &, Rect2 *, bool *, bool, bool) override {}
    void collectSnapPoints(Point2, float, QVector<SnapCandidate> *, int) override {}
    // Records first and then runs the base, so the flags really change. childrenChanged below only
    // records, and the base version does not run.
    void markChanged() override
    {
        calls << QStringLiteral("markChanged");
        Shape::markChanged();
    }
    void childrenChanged() override { calls << QStringLiteral("childrenChanged"); }
    void notifyOwnerArray() override
    {
        calls << QStringLiteral("notifyOwnerArray");
        Shape::notifyOwnerArray();
    }

    // A plain field behind type(), so one object can pose as each kind in turn.
    int kind = Kind_Text;
    int boundsUpdates = 0;
    QStringList calls;
    std::unique_ptr<PathShape> outline;
};

TEST(Shape, NewShapeStartsWithEveryCacheStale)
{
    PathShape p;
    // 0xFA is 0xEA, the bits invalidate sets, plus 0x10, the bit that the invalidate test puts in
    // beforehand.
    EXPECT_EQ(p.stateFlags, 0xFA);
    EXPECT_EQ(p.userFlags, 0xB0);
    EXPECT_EQ(p.cutSequence, -1);
    EXPECT_FLOAT_EQ(p.powerScale, 1.0f);
    EXPECT_TRUE(p.transform.isIdentity());
}

TEST(Shape, LiveShapeCountFollowsConstructionAndDestruction)
{
    // Counted relative to the start, because shapes made elsewhere in the process may still be
    // alive.
    const int before = liveShapeCount;
    {
        PathShape a;
        auto b = std::unique_ptr<Shape>(a.clone());
        EXPECT_EQ(liveShapeCount, before + 2);
    }
    EXPECT_EQ(liveShapeCount, before);
}

TEST(Shape, TypeNames)
{
    const char *names[] = {"Path", "Ellipse", "Rect", "Text", "Polygon", "Bitmap", "BarCode",
                           "Model", "Group", "VirtualArray"};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(Shape::typeName(k), QLatin1String(names[k]));
    // A number outside 0 to 9 gives an empty name and must not index past the table.
    EXPECT_TRUE(Shape::typeName(10).isEmpty());
    EXPECT_TRUE(Shape::typeName(-1).isEmpty());
    EXPECT_EQ(PathShape().typeName(), QStringLiteral("Path"));
}

TEST(Shape, InvalidateMarksCachesAndNotifiesInOrder)
{
    CutSetting layer;
    ProbeShape s;
    s.cutSetting = &layer;
    // 0x10 is not among the bits of 0xEA, so finding it afterwards shows that invalidate adds its
    // bits and keeps those already set.
    s.stateFlags = 0x10;
    layer.modified = false;
    s.invalidate();
    EXPECT_EQ(s.stateFlags, 0x10 | 0xEA);
    EXPECT_TRUE(layer.modified);
    EXPECT_TRUE(s.testUser(Shape::changed));
    EXPECT_EQ(s.calls, (QStringList{"markChanged", "childrenChanged", "notifyOwnerArray"}));
}

TEST(Shape, ContentChangeRebuildsTheOutlineButNotTheInverse)
{
    ProbeShape s;
    // From zero, the result shows exactly what was added: 0x3A. The bits 0xC0, which invalidate
    // would also set, stay clear. The transform has not moved, so its inverse still holds, and
    // childrenChanged is not called.
    s.stateFlags = 0;
    s.markContentChanged();
    EXPECT_EQ(s.stateFlags, 0x1A | 0x20);
    EXPECT_EQ(s.calls, (QStringList{"markChanged", "notifyOwnerArray"}));
}

TEST(Shape, ClearChangedClearsTheLayerFlag)
{
    CutSetting layer;
    ProbeShape s;
    s.cutSetting = &layer;
    s.clearChanged();
    EXPECT_FALSE(s.testUser(Shape::changed));
    EXPECT_FALSE(layer.modified);
}

TEST(Shape, BoundsAreComputedOnceUntilTheShapeChanges)
{
    ProbeShape s;
    s.boundingBox();
    s.boundingBox();
    s.controlPointBounds();
    // Three queries on two boxes cost one update, because updateBounds fills both and both stale
    // flags are cleared together.
    EXPECT_EQ(s.boundsUpdates, 1);
    EXPECT_FALSE(s.stateFlags & (Shape::boundsStale | Shape::controlBoundsStale));

    s.translate(Point2(3, 4));
    const Rect2 moved = s.boundingBox();
    EXPECT_EQ(s.boundsUpdates, 2);
    EXPECT_FLOAT_EQ(moved.x, 3.0f);
    EXPECT_FLOAT_EQ(moved.y, 4.0f);
}

TEST(Shape, InverseIsComputedOnFirstUse)
{
    PathShape p;
    // Written straight into the field, which marks nothing stale; the inverse is right only
    // because a new shape starts with inverseStale set. Once it has been computed, a change has to
    // go through setTransform, as below.
    p.transform = Transform2(2, 0, 0, 4, 6, 8);
    EXPECT_TRUE(p.testState(Shape::inverseStale));
    const Transform2 inv = p.inverseTransform();
    EXPECT_FALSE(p.testState(Shape::inverseStale));
    const Point2 back = inv.map(p.transform.map(Point2(1, 1)));
    EXPECT_NEAR(back.x, 1.0f, 1e-6f);
    EXPECT_NEAR(back.y, 1.0f, 1e-6f);
    p.setTransform(Transform2());
    EXPECT_TRUE(p.testState(Shape::inverseStale));
}

TEST(Shape, WorldTransformAppliesTheOwnTransformFirst)
{
    GroupShape group;
    group.transform = Transform2::fromScale(2);
    auto *child = new PathShape();
    child->transform = Transform2::fromTranslation(Point2(1, 0));
    group.addChild(child, false);
    // The child's move comes first and the group's scale second: (0, 0) goes to (1, 0) and then to
    // (2, 0). The other order would give (1, 0).
    const Point2 p = child->worldTransform().map(Point2(0, 0));
    EXPECT_FLOAT_EQ(p.x, 2.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
}

TEST(Shape, OwnerArrayIsInvalidatedByItsSources)
{
    ProbeShape array;
    PathShape source;
    // The array is declared before the source, so the source, which points at it, is destroyed
    // first.
    source.ownerArray = &array;
    source.translate(Point2(1, 1));
    EXPECT_TRUE(array.calls.contains(QStringLiteral("childrenChanged")));
}

TEST(Shape, LinkedPartnersNotifyEachOtherOnlyOnce)
{
    ProbeShape text;
    auto path = makeSquare();
    // The links run both ways, so a notification would circle for ever without a stop. The
    // outlineStale flag is that stop.
    path->usedBy = &text;
    path->setUser(Shape::linkedPartner, true);
    text.usedBy = path.get();
    text.setUser(Shape::linkedPartner, true);
    // A new shape already has its caches stale, which would silence the notification under test.
    // Both partners therefore start with clear flags.
    text.stateFlags = 0;
    path->stateFlags = 0;

    path->invalidate();
    // The text rebuilds its outline: one content mark and one invalidation.
    EXPECT_EQ(text.calls.count(QStringLiteral("markChanged")), 2);
    EXPECT_TRUE(text.testState(Shape::outlineStale));

    text.calls.clear();
    path->invalidate();
    EXPECT_TRUE(text.calls.isEmpty());   // its outline is stale already
}

TEST(Shape, RefCountsTrackTheLayerInUse)
{
    CutLayer record(3, Qt::red, 1, false);
    CutSetting layer;
    layer.setLayer(&record);
    layer.priority = 4;
    PathShape a;
    a.cutSetting = &layer;
    PathShape b;
    b.cutSetting = &layer;

    a.adjustRefCounts(1);
    b.adjustRefCounts(1);
    EXPECT_EQ(layer.refCount, 2);
    EXPECT_EQ(record.refCount, 2);
    // One user is left, so the priority survives. It falls back to -1 when the count reaches 0.
    a.adjustRefCounts(-1);
    EXPECT_EQ(layer.priority, 4);
    b.adjustRefCounts(-1);
    EXPECT_EQ(layer.refCount, 0);
    EXPECT_EQ(layer.priority, -1);
    // The counts are not held at zero: one release too many takes both to -1, so calls with 1 and
    // -1 have to balance.
    b.adjustRefCounts(-1);
    EXPECT_EQ(layer.refCount, -1);
    EXPECT_EQ(record.refCount, -1);

    PathShape loose;
    loose.adjustRefCounts(1);   // no cut setting: nothing to count
}

TEST(Shape, CopyBaseFromCopiesStateButNotLinks)
{
    CutSetting layer;
    ProbeShape group;
    GroupShape parent;
    PathShape src;
    src.cutSetting = &layer;
    // The link is set by hand and not through addChild, so the group does not list src as a child.
    src.parent = &parent;
    src.ownerArray = &group;
    src.usedBy = &group;
    src.userFlags = Shape::selected | Shape::locked | Shape::linkedPartner | Shape::manualTabs
            | Shape::tabEditMode;
    // Lists of different lengths, so that a copy that swaps the two slots or takes only one of
    // them is noticed.
    src.tabs[0] = {Point2(1, 2)};
    src.tabs[1] = {Point2(3, 4), Point2(5, 6)};
    src.cutOrder = 3;
    src.powerScale = 0.5f;
    src.transform = Transform2::fromTranslation(Point2(7, 8));

    PathShape copy;
    copy.copyBaseFrom(src);
    EXPECT_FALSE(copy.testUser(Shape::selected));
    EXPECT_TRUE(copy.testUser(Shape::locked));
    EXPECT_FALSE(copy.testUser(Shape::linkedPartner));
    EXPECT_FALSE(copy.testUser(Shape::tabEditMode));
    EXPECT_TRUE(copy.testUser(Shape::manualTabs));
    // This flag is not among those given to src, yet the copy ends up with it.
    EXPECT_TRUE(copy.testUser(Shape::manualTabsEdit));
    EXPECT_EQ(copy.parent, nullptr);
    EXPECT_EQ(copy.ownerArray, nullptr);
    EXPECT_EQ(copy.usedBy, nullptr);
    EXPECT_EQ(copy.tabs[0], src.tabs[0]);
    EXPECT_EQ(copy.tabs[1], src.tabs[1]);
    EXPECT_EQ(copy.cutSetting, &layer);
    EXPECT_EQ(copy.cutOrder, 3);
    EXPECT_FLOAT_EQ(copy.powerScale, 0.5f);
    EXPECT_EQ(copy.transform, src.transform);
}

TEST(Shape, LayerFlagsWithoutACutSetting)
{
    PathShape p;
    EXPECT_FALSE(p.isHidden());
    EXPECT_FALSE(p.isOutput());
    EXPECT_EQ(p.cutLayer(), nullptr);
    CutSetting layer;
    layer.hide = true;
    p.cutSetting = &layer;
    EXPECT_TRUE(p.isHidden());
    // hide and output are separate: a hidden layer still counts as output. Without a cut setting
    // both answers are false.
    EXPECT_TRUE(p.isOutput());
    EXPECT_EQ(p.cutLayer(), layer.layer);
}

TEST(Shape, BaseHitTestsRunOnTheOutlineInWorldSpace)
{
    ProbeShape s;
    s.transform = Transform2::fromTranslation(Point2(100, 0));
    Shape *hit = nullptr;
    // In the outline's own coordinates the point is (5, 0.05), which lies 0.05 from an edge and so
    // within the 0.1 allowed.
    EXPECT_TRUE(s.hitTestPoint(Point2(105, 0.05f), 0.1f, &hit, false));
    // The hit names the outline path, not the probe that was asked.
    EXPECT_EQ(hit, s.outline.get());
    // The same spot without the translation misses. The hit pointer may be null when the caller
    // wants only the answer.
    EXPECT_FALSE(s.hitTestPoint(Point2(5, 0.05f), 0.1f, nullptr, false));
    EXPECT_TRUE(s.hitTestRect(Rect2(104, -1, 2, 2), false));
    EXPECT_EQ(s.primitiveCount(), 4);
}

TEST(Shape, BasicVectorKinds)
{
    ProbeShape s;
    // Indexed by kind in the order of the type names above: true for Path, Ellipse, Rect and
    // Polygon.
    const bool expected[] = {true, true, true, false, true, false, false, false, false, false};
    for (int k = 0; k < 10; ++k) {
        s.kind = k;
        EXPECT_EQ(s.isBasicVector(), expected[k]) << k;
    }
}

} // namespace
