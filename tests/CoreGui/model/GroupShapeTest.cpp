// Groups own their children and answer for them as a whole; the iterator walks them depth first.
#include "CutLayer.h"
#include "CutSetting.h"
#include "GeometryExpect.h"
#include "GroupShape.h"
#include "PathFixtures.h"
#include "PathShape.h"
#include "ShapeIterator.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// A square of side s with its lower-left corner at (x, y).
PathShape *squareAt(float x, float y, float s = 10.0f)
{
    // The lines name their end points by index, and the last one runs from 3 back to 0, which is
    // what makes the outline closed. release() hands ownership to the caller.
    PathShape *p = makePath({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}},
                            {line(0, 1), line(1, 2), line(2, 3), line(3, 0)})
                           .release();
    return p;
}

// The members pass into the group's ownership, so the caller has to take care of the returned
// group alone.
GroupShape *groupOf(std::initializer_list<Shape *> members)
{
    auto *g = new GroupShape();
    for (Shape *m : members)
        g->addChild(m, true);
    return g;
}

TEST(GroupShape, ClosedOnlyWhenEveryChildIsClosed)
{
    GroupShape mixed;
    mixed.addChild(squareAt(40, 40), true);
    mixed.addChild(makeArch().release(), true);
    EXPECT_FALSE(mixed.isClosed());

    GroupShape closed;
    closed.addChild(squareAt(40, 40), true);
    closed.addChild(squareAt(0, 0), true);
    EXPECT_TRUE(closed.isClosed());

    // The cached answer follows a change of the members.
    closed.addChild(makeArch().release(), true);
    // isClosed was asked just above, so an answer is already cached. addChild has to drop it, or
    // the group would still claim to be closed with the open arch in it.
    EXPECT_FALSE(closed.isClosed());
}

// Questions that every child must satisfy (closed, hidden, fillable) hold for no children at all,
// while output needs at least one child that is output. toPath gives null here, so callers have to
// check for it.
TEST(GroupShape, EmptyGroupIsClosedHiddenFillableButNotOutput)
{
    GroupShape g;
    EXPECT_TRUE(g.isClosed());
    EXPECT_TRUE(g.isHidden());
    EXPECT_TRUE(g.isFillable());
    EXPECT_FALSE(g.isOutput());
    EXPECT_EQ(g.boundingBox(), Rect2());
    EXPECT_EQ(g.controlPointBounds(), Rect2());
    EXPECT_EQ(g.toPath(), nullptr);
    EXPECT_EQ(g.type(), Shape::Kind_Group);
    EXPECT_EQ(g.typeName(), QStringLiteral("Group"));
}

// One visible member makes the group visible, and one output member makes it output. The answer
// follows b's new setting without any call on the group, so it is not kept from before. The
// settings are declared ahead of g so that they outlive its members.
TEST(GroupShape, HiddenAndOutputFollowTheMembersLayers)
{
    CutSetting shown;
    CutSetting hidden;
    hidden.hide = true;
    hidden.doOutput = false;
    PathShape *a = squareAt(0, 0);
    a->cutSetting = &hidden;
    PathShape *b = squareAt(20, 0);
    b->cutSetting = &hidden;
    std::unique_ptr<GroupShape> g(groupOf({a, b}));
    EXPECT_TRUE(g->isHidden());
    EXPECT_FALSE(g->isOutput());
    b->cutSetting = &shown;
    EXPECT_FALSE(g->isHidden());
    EXPECT_TRUE(g->isOutput());
}

// The squares cover 0..10 on both axes, and 20..25 by 5..10, so the union is 25 wide and 10 high.
TEST(GroupShape, BoundsAreTheUnionOfTheChildren)
{
    std::unique_ptr<GroupShape> g(groupOf({squareAt(0, 0), squareAt(20, 5, 5)}));
    expectRect(g->boundingBox(), 0, 0, 25, 10);
    expectRect(g->controlPointBounds(), 0, 0, 25, 10);
}

// A child's transform is relative to its group, and its world bounds combine the two. Moving the
// group must therefore make the child's cached bounds stale; the first call to boundingBox is
// there to fill that cache.
TEST(GroupShape, TranslateMovesTheMembersWorldBoundsNotTheirTransforms)
{
    PathShape *child = squareAt(0, 0);
    std::unique_ptr<GroupShape> g(groupOf({child}));
    expectRect(child->boundingBox(), 0, 0, 10, 10);
    g->translate(Point2(5, -3));
    EXPECT_TRUE(child->transform.isIdentity());
    expectRect(child->boundingBox(), 5, -3, 10, 10);
    expectRect(g->boundingBox(), 5, -3, 10, 10);

    // setTransform replaces the earlier translation instead of adding to it: 0..10 doubles to
    // 0..20, with no trace of (5, -3).
    g->setTransform(Transform2::fromScale(2));
    expectRect(child->boundingBox(), 0, 0, 20, 20);
}

TEST(GroupShape, RemoveChildLeavesTheChildAliveWithoutParentAndStale)
{
    PathShape *child = squareAt(0, 0);
    std::unique_ptr<GroupShape> g(groupOf({child, squareAt(20, 0)}));
    // Computes the bounds so that the stale flag is down before the removal. Without this, the
    // later check on the flag would prove nothing.
    child->boundingBox();
    ASSERT_FALSE(child->testState(Shape::boundsStale));
    const int alive = liveShapeCount;

    g->removeChild(child, true);
    // After the removal the test owns the child. Taking it over any earlier would leave it with
    // two owners.
    std::unique_ptr<PathShape> owned(child);
    EXPECT_EQ(liveShapeCount, alive);
    EXPECT_EQ(child->parent, nullptr);
    EXPECT_EQ(child->next, nullptr);
    EXPECT_EQ(child->prev, nullptr);
    // World bounds depend on the parent's transform, so those computed inside the group cannot be
    // relied on outside it.
    EXPECT_TRUE(child->testState(Shape::boundsStale | Shape::controlBoundsStale));
    EXPECT_EQ(g->childCount(), 1);
    expectRect(g->boundingBox(), 20, 0, 10, 10);
}

// The five are g itself, its square, the inner group and the two squares in that. Counting live
// shapes shows that destruction reaches the nested members as well.
TEST(GroupShape, DestroyingAGroupDestroysItsMembers)
{
    const int before = liveShapeCount;
    {
        GroupShape g;
        g.addChild(squareAt(0, 0), false);
        g.addChild(groupOf({squareAt(1, 1), squareAt(2, 2)}), false);
        EXPECT_EQ(liveShapeCount, before + 5);
    }
    EXPECT_EQ(liveShapeCount, before);
}

// With a null sibling the shape goes to the front. Otherwise it goes right after the sibling,
// which puts b between a and c.
TEST(GroupShape, InsertChildPlacesAfterTheGivenSiblingOrFirst)
{
    PathShape *a = squareAt(0, 0);
    PathShape *c = squareAt(2, 0);
    std::unique_ptr<GroupShape> g(groupOf({a, c}));
    PathShape *b = squareAt(1, 0);
    PathShape *front = squareAt(-1, 0);
    g->insertChild(b, a, false);
    g->insertChild(front, nullptr, false);
    EXPECT_EQ(g->leafShapes(), (QVector<Shape *>{front, a, b, c}));
    EXPECT_EQ(b->parent, g.get());
    EXPECT_EQ(front->parent, g.get());
}

// The group does not count or contain itself, but it does count the inner group: a, inner, b and c
// make 4. Containment reaches down to any depth and not upwards. The primitives are four lines for
// each of three squares, 12 in all.
TEST(GroupShape, CountsLeavesAndContainment)
{
    PathShape *a = squareAt(0, 0);
    PathShape *b = squareAt(1, 0);
    PathShape *c = squareAt(2, 0);
    GroupShape *inner = groupOf({b, c});
    std::unique_ptr<GroupShape> g(groupOf({a, inner}));
    EXPECT_EQ(g->shapeCount(), 4);
    EXPECT_EQ(g->leafShapes(), (QVector<Shape *>{a, b, c}));
    EXPECT_TRUE(g->containsShape(c));
    EXPECT_TRUE(g->containsShape(inner));
    EXPECT_FALSE(g->containsShape(g.get()));
    EXPECT_FALSE(inner->containsShape(a));
    EXPECT_EQ(g->primitiveCount(), 12);
}

// c has no setting, and it shows up as a null entry in the set. Code that goes through the set has
// to allow for that.
TEST(GroupShape, CollectsTheCutSettingsOfEveryLeafNullIncluded)
{
    CutSetting one;
    CutSetting two;
    PathShape *a = squareAt(0, 0);
    a->cutSetting = &one;
    PathShape *b = squareAt(1, 0);
    b->cutSetting = &two;
    PathShape *c = squareAt(2, 0);
    std::unique_ptr<GroupShape> g(groupOf({a, groupOf({b, c})}));
    QSet<CutSetting *> settings;
    g->collectCutSettings(settings);
    EXPECT_EQ(settings, (QSet<CutSetting *>{&one, &two, nullptr}));
}

// The delta is applied once per leaf, to the setting and to the layer record behind it: two leaves
// give 2 on both. Calling with -1 has to undo it exactly.
TEST(GroupShape, RefCountsRecurseIntoMembers)
{
    CutLayer record(2, Qt::blue, 1, false);
    CutSetting layer;
    layer.setLayer(&record);
    PathShape *a = squareAt(0, 0);
    a->cutSetting = &layer;
    PathShape *b = squareAt(1, 0);
    b->cutSetting = &layer;
    std::unique_ptr<GroupShape> g(groupOf({a, groupOf({b})}));
    g->adjustRefCounts(1);
    EXPECT_EQ(layer.refCount, 2);
    EXPECT_EQ(record.refCount, 2);
    g->adjustRefCounts(-1);
    EXPECT_EQ(layer.refCount, 0);
    EXPECT_EQ(record.refCount, 0);
}

// The copied members must point to the copied groups. A parent left pointing to the original would
// tie the copy's bounds to a group that may move or be deleted. The group's transform is carried
// over, as the equal bounds show, but the selection is not.
TEST(GroupShape, CloneCopiesMembersDeeplyWithTheirParents)
{
    PathShape *a = squareAt(0, 0);
    GroupShape *inner = groupOf({squareAt(20, 0)});
    std::unique_ptr<GroupShape> g(groupOf({a, inner}));
    g->translate(Point2(1, 1));
    g->setUser(Shape::selected, true);

    std::unique_ptr<Shape> copy(g->clone());
    auto *cg = static_cast<GroupShape *>(copy.get());
    ASSERT_EQ(cg->childCount(), 2);
    EXPECT_NE(cg->firstChild(), a);
    EXPECT_EQ(cg->firstChild()->parent, cg);
    auto *copiedInner = static_cast<GroupShape *>(cg->lastChild());
    EXPECT_EQ(copiedInner->firstChild()->parent, copiedInner);
    EXPECT_FALSE(cg->testUser(Shape::selected));
    EXPECT_EQ(cg->boundingBox(), g->boundingBox());
}

// (30, 5) lies on the right edge of the second square. (15, 5) is 5 away from either square, far
// beyond the tolerance of 0.5, and a miss leaves the output pointer as it was.
TEST(GroupShape, PointHitReportsTheMemberThatWasHit)
{
    PathShape *a = squareAt(0, 0);
    PathShape *b = squareAt(20, 0);
    std::unique_ptr<GroupShape> g(groupOf({a, b}));
    Shape *hit = nullptr;
    EXPECT_TRUE(g->hitTestPoint(Point2(30, 5), 0.5f, &hit, false));
    EXPECT_EQ(hit, b);
    hit = nullptr;
    EXPECT_FALSE(g->hitTestPoint(Point2(15, 5), 0.5f, &hit, false));   // between the squares
    EXPECT_EQ(hit, nullptr);
    EXPECT_FALSE(g->hitTestPoint(Point2(100, 100), 0.5f, &hit, false));
}

// The group's bounding box covers all three rectangles, so a test on the bounds alone would accept
// them all. The members' outlines decide.
TEST(GroupShape, RectHitNeedsAMemberOutlineInTheRectangle)
{
    std::unique_ptr<GroupShape> g(groupOf({squareAt(0, 0), squareAt(20, 0)}));
    EXPECT_TRUE(g->hitTestRect(Rect2(8, 2, 4, 4), false));     // crosses the first square's edge
    EXPECT_FALSE(g->hitTestRect(Rect2(12, 2, 4, 4), false));   // in the gap
    EXPECT_FALSE(g->hitTestRect(Rect2(2, 2, 4, 4), false));    // inside a square, no edge
}

// The corner at (0, 0) is about 0.28 from the point, well within the distance of 1.
TEST(GroupShape, SnapPointsComeFromTheMembersUnlessGroupsAreSkipped)
{
    std::unique_ptr<GroupShape> g(groupOf({squareAt(0, 0)}));
    QVector<SnapCandidate> out;
    g->collectSnapPoints(Point2(0.2f, 0.2f), 1.0f, &out, 0);
    EXPECT_FALSE(out.isEmpty());

    out.clear();
    g->collectSnapPoints(Point2(0.2f, 0.2f), 1.0f, &out, SnapCandidate::SkipGroups);
    EXPECT_TRUE(out.isEmpty());

    // The lock is on the group, not on the square, and it still keeps the square's points out. out
    // is empty from the check before, so it needs no clearing.
    g->setUser(Shape::locked, true);
    g->collectSnapPoints(Point2(0.2f, 0.2f), 1.0f, &out, SnapCandidate::SkipLocked);
    EXPECT_TRUE(out.isEmpty());
}

// The group's own setting acts as a filter: leaves that use the same setting are marked and others
// are passed over. With a null setting, nothing is marked.
TEST(GroupShape, MarkChangedReachesOnlyLeavesOnTheGroupsOwnSetting)
{
    CutSetting own;
    CutSetting other;
    PathShape *a = squareAt(0, 0);
    a->cutSetting = &own;
    PathShape *b = squareAt(1, 0);
    b->cutSetting = &other;
    std::unique_ptr<GroupShape> g(groupOf({a, b}));
    a->clearChanged();
    b->clearChanged();
    g->markChanged();   // no setting of its own: nothing
    EXPECT_FALSE(a->testUser(Shape::changed));

    // b uses another setting and stays unmarked, while clearChanged on the group reaches down to
    // its member.
    g->cutSetting = &own;
    g->markChanged();
    EXPECT_TRUE(a->testUser(Shape::changed));
    EXPECT_FALSE(b->testUser(Shape::changed));
    g->clearChanged();
    EXPECT_FALSE(a->testUser(Shape::changed));
}

// The two arguments choose the starting corner by sign; for the first, 1 is the right side and -1
// the left. Starting from middle, left, right makes both results differ from the initial order, so
// the call has to relink the children, and they must keep their parent.
TEST(GroupShape, OrderByNearestWalksFromTheChosenCorner)
{
    PathShape *left = squareAt(0, 0, 2);
    PathShape *middle = squareAt(10, 0, 2);
    PathShape *right = squareAt(20, 0, 2);
    std::unique_ptr<GroupShape> g(groupOf({middle, left, right}));
    g->orderChildrenByNearest(1, -1);   // from the right edge
    EXPECT_EQ(g->leafShapes(), (QVector<Shape *>{right, middle, left}));
    g->orderChildrenByNearest(-1, -1);
    EXPECT_EQ(g->leafShapes(), (QVector<Shape *>{left, middle, right}));
    EXPECT_EQ(right->parent, g.get());
}

// Trying both initial orders shows that a tie is settled by the order of the children and not by
// where they lie.
TEST(GroupShape, OrderByNearestKeepsTheEarlierOfTwoEqualDistances)
{
    // From the corner (-1, -1) both centres, (0, 10) and (10, 0), lie sqrt(122) away.
    for (bool aFirst : {true, false}) {
        PathShape *a = squareAt(-1, 9, 2);
        PathShape *b = squareAt(9, -1, 2);
        std::unique_ptr<GroupShape> g(aFirst ? groupOf({a, b}) : groupOf({b, a}));
        g->orderChildrenByNearest(-1, -1);
        EXPECT_EQ(g->firstChild(), aFirst ? a : b);
    }
}

// Walk order over [group(a, group(b)), c].
class ShapeIteratorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        a = squareAt(0, 0);
        b = squareAt(1, 0);
        c = squareAt(2, 0);
        inner = groupOf({b});
        outer = groupOf({a, inner});
        list.append(outer);
        list.append(c);
    }

    // Collects the shapes in the order of the walk. current() turns null at the end, which stops
    // the loop, and a further next() must answer false without going past the end.
    QVector<Shape *> walk(bool descend)
    {
        QVector<Shape *> seen;
        ShapeIterator it(static_cast<Shape *>(list.head));
        for (; it.current(); it.next(descend))
            seen.append(it.current());
        EXPECT_FALSE(it.next(descend));
        return seen;
    }

    MinList list{true};
    Shape *a = nullptr;
    Shape *b = nullptr;
    Shape *c = nullptr;
    GroupShape *inner = nullptr;
    GroupShape *outer = nullptr;
};

// A group comes before its members. After b, the last member of both groups, the walk has to climb
// two levels to reach c.
TEST_F(ShapeIteratorTest, DescendingVisitsGroupsBeforeTheirMembers)
{
    EXPECT_EQ(walk(true), (QVector<Shape *>{outer, a, inner, b, c}));
}

TEST_F(ShapeIteratorTest, WithoutDescendingMembersAreSkipped)
{
    EXPECT_EQ(walk(false), (QVector<Shape *>{outer, c}));
}

TEST_F(ShapeIteratorTest, EmptyGroupsAndAnEmptyListEndCleanly)
{
    // inner stays in the list without members, so the walk must step on from it instead of
    // descending. b no longer belongs to the group and is deleted by hand.
    inner->removeChild(b, true);
    delete b;
    EXPECT_EQ(walk(true), (QVector<Shape *>{outer, a, inner, c}));

    // A null start, such as the head of an empty list, is over before it begins, and next() must
    // cope with having no current shape.
    ShapeIterator none(nullptr);
    EXPECT_EQ(none.current(), nullptr);
    EXPECT_FALSE(none.next(true));
}

} // namespace
