// Which shapes of a document lie in a rectangle, near or under a point, or on a layer.
#include "DocumentFixtures.h"

#include <gtest/gtest.h>

namespace {

// The layers are declared before doc and so outlive the shapes that point to their settings. The
// tests count on a point inside a square being a hit on fill and offsetFill, and a miss on cut.
class DocumentQueriesTest : public testing::Test
{
protected:
    // Returns its argument, so a shape can be built, added and kept for comparison in one
    // expression. The order of the calls is the draw order: the last shape added is the topmost.
    Shape *add(Shape *s)
    {
        doc.addShape(s, true);
        return s;
    }

    TestLayer cut{1};
    TestLayer fill{2, 1};
    TestLayer offsetFill{3, 2};
    TestLayer other{4};
    ProjectDocument doc;
};

// The second argument of topShapesOnLayer is an optional output list, so null is accepted there.
TEST_F(DocumentQueriesTest, EveryQueryOnAnEmptyDocumentFindsNothing)
{
    QVector<Shape *> out;
    int best = -100;
    EXPECT_FALSE(doc.shapesInRect(Rect2(-100, -100, 200, 200), out, true));
    EXPECT_FALSE(doc.shapesInsideRect(Rect2(-100, -100, 200, 200), out, true));
    EXPECT_FALSE(doc.shapesTouchingRect(Rect2(-100, -100, 200, 200), out, true));
    EXPECT_FALSE(doc.shapesNear(Point2(0, 0), 100, out, true, false));
    EXPECT_EQ(doc.shapeAtPoint(Point2(0, 0), best, true), nullptr);
    EXPECT_TRUE(doc.shapesOnLayer(&cut.record).isEmpty());
    EXPECT_TRUE(doc.allShapes(true).isEmpty());
    EXPECT_TRUE(doc.topShapesOnLayer(&cut.record, nullptr).isEmpty());
}

// Leaves come out in walk order whatever their depth. With true, the top-level group precedes its
// leaves, while the nested group around b is still left out of the list.
TEST_F(DocumentQueriesTest, AllShapesListsLeavesAndOptionallyTheGroupsBeforeThem)
{
    Shape *a = rectOn(&cut, 0, 0), *b = rectOn(&cut, 20, 0), *c = rectOn(&cut, 40, 0);
    Shape *g = add(groupOf({a, groupOf({b}), c}));
    Shape *d = add(rectOn(&cut, 60, 0));
    EXPECT_EQ(doc.allShapes(false), (QVector<Shape *>{a, b, c, d}));
    EXPECT_EQ(doc.allShapes(true), (QVector<Shape *>{g, a, b, c, d}));
}

// The return value says whether the list holds anything after the call, not whether this call
// found something. The rectangle at (100, 100) meets no shape, yet the answer is true because
// marker was already there. Callers that need to know about new hits have to pass an empty list.
TEST_F(DocumentQueriesTest, CollectingQueriesAppendToWhatTheCallerPassed)
{
    Shape *r = add(rectOn(&cut, 0, 0));
    RectShape marker(1, 1);
    QVector<Shape *> out{&marker};
    EXPECT_TRUE(doc.shapesInRect(Rect2(100, 100, 1, 1), out, false));   // not emptied
    EXPECT_EQ(out, (QVector<Shape *>{&marker}));
    EXPECT_TRUE(doc.shapesInRect(Rect2(-1, -1, 12, 12), out, false));
    EXPECT_EQ(out, (QVector<Shape *>{&marker, r}));
}

// The rectangle spans -5..5 on x and -5..15 on y, so it covers the left half of the square and
// cuts its top and bottom edges. shapesInRect wants the whole shape within, whereas
// shapesInsideRect also accepts a crossed outline, in spite of its name.
TEST_F(DocumentQueriesTest, RectangleOverHalfAShapeTakesItOnlyWhenTheOutlineCrosses)
{
    Shape *r = add(rectOn(&cut, 0, 0));   // (0, 0) to (10, 10)
    const Rect2 half(-5, -5, 10, 20);
    QVector<Shape *> in, inside, touching;
    EXPECT_FALSE(doc.shapesInRect(half, in, false));
    EXPECT_TRUE(doc.shapesInsideRect(half, inside, false));
    EXPECT_TRUE(doc.shapesTouchingRect(half, touching, false));
    EXPECT_EQ(inside, (QVector<Shape *>{r}));
    EXPECT_EQ(touching, (QVector<Shape *>{r}));

    // Wholly inside the shape, away from its outline: only a filled-area test would take it.
    QVector<Shape *> none;
    EXPECT_FALSE(doc.shapesInsideRect(Rect2(2, 2, 2, 2), none, false));
    EXPECT_FALSE(doc.shapesTouchingRect(Rect2(2, 2, 2, 2), none, false));
    // A shape wholly within the rectangle counts as touching too, though no edge is crossed. The
    // list was still empty here, so the true comes from this call.
    EXPECT_TRUE(doc.shapesTouchingRect(Rect2(-1, -1, 20, 20), none, false));
}

// The last argument lets shapes on hidden layers in. They then appear at their place in the draw
// order, as h does between a and b.
TEST_F(DocumentQueriesTest, RectQueriesWalkBottomToTopAndSkipHiddenLayers)
{
    TestLayer hidden(5);
    hidden.setting.hide = true;
    Shape *a = add(rectOn(&cut, 0, 0));
    Shape *h = add(rectOn(&hidden, 0, 0));
    Shape *b = add(rectOn(&cut, 2, 2));
    QVector<Shape *> out;
    doc.shapesInRect(Rect2(-1, -1, 20, 20), out, false);
    EXPECT_EQ(out, (QVector<Shape *>{a, b}));
    out.clear();
    doc.shapesInRect(Rect2(-1, -1, 20, 20), out, true);
    EXPECT_EQ(out, (QVector<Shape *>{a, h, b}));
    out.clear();
    // This rectangle ends at (1, 1): it cuts the corner of the two squares at the origin and
    // misses b, which starts at (2, 2).
    doc.shapesInsideRect(Rect2(-1, -1, 2, 2), out, true);
    EXPECT_EQ(out, (QVector<Shape *>{a, h}));
}

// The point (10, 5) lies on the right edge of both coinciding squares. This query walks from top
// to bottom, the reverse of the rectangle queries, and its last argument stops it at the first
// hit.
TEST_F(DocumentQueriesTest, NearFindsTheTopmostFirst)
{
    Shape *low = add(rectOn(&cut, 0, 0));
    Shape *high = add(rectOn(&cut, 0, 0));
    add(rectOn(&cut, 50, 50));
    QVector<Shape *> first, all;
    EXPECT_TRUE(doc.shapesNear(Point2(10, 5), 0.5f, first, false, true));
    EXPECT_EQ(first, (QVector<Shape *>{high}));
    EXPECT_TRUE(doc.shapesNear(Point2(10, 5), 0.5f, all, false, false));
    EXPECT_EQ(all, (QVector<Shape *>{high, low}));
}

// The flag has to reach the shape's own hit test as well as the walk over the document. Otherwise
// the walk would offer the hidden shape and its hit test would turn it down.
TEST_F(DocumentQueriesTest, IncludingHiddenShapesAlsoReachesTheirHitTests)
{
    TestLayer hidden(5);
    hidden.setting.hide = true;
    Shape *h = add(rectOn(&hidden, 0, 0));
    QVector<Shape *> out;
    EXPECT_FALSE(doc.shapesNear(Point2(10, 5), 0.5f, out, false, false));
    EXPECT_TRUE(doc.shapesNear(Point2(10, 5), 0.5f, out, true, false));
    EXPECT_EQ(out, (QVector<Shape *>{h}));
    out.clear();
    EXPECT_TRUE(doc.shapesTouchingRect(Rect2(8, 2, 4, 4), out, true));
    hidden.setting.hide = false;
}

// best works both ways: a shape has to beat the priority passed in, and the winner's priority is
// written back. That is why it is reset to -1 before each query; left at the last winner's value,
// it would shut that same shape out.
TEST_F(DocumentQueriesTest, ShapeAtPointNeedsAFilledClosedShapeUnderThePoint)
{
    add(rectOn(&cut, 0, 0));   // a cut layer is never hit
    int best = -1;
    EXPECT_EQ(doc.shapeAtPoint(Point2(5, 5), best, false), nullptr);

    Shape *filled = add(rectOn(&fill, 0, 0));
    best = -1;
    EXPECT_EQ(doc.shapeAtPoint(Point2(5, 5), best, false), filled);
    EXPECT_EQ(best, fill.setting.priority);
    best = -1;
    EXPECT_EQ(doc.shapeAtPoint(Point2(15, 5), best, false), nullptr);   // outside

    // The arch lies above the square on a filled layer, but an open outline has no inside, so the
    // square below still answers.
    Shape *open = add(makeArch().release());   // not closed
    open->cutSetting = &offsetFill.setting;
    best = -1;
    EXPECT_EQ(doc.shapeAtPoint(Point2(5, 1), best, false), filled);
}

// The walk goes from bottom to top and a later shape must have a strictly greater priority to take
// over. At (7, 7), inside both 0..10 and 5..15, a tie at 2 stays with the lower square, and 3
// against 2 goes to the upper one.
TEST_F(DocumentQueriesTest, EqualPrioritiesGiveTheLowerShapeInDrawOrder)
{
    fill.setting.priority = 2;
    offsetFill.setting.priority = 2;
    Shape *lower = add(rectOn(&fill, 0, 0));
    add(rectOn(&offsetFill, 5, 5));
    int best = -1;
    EXPECT_EQ(doc.shapeAtPoint(Point2(7, 7), best, false), lower);

    offsetFill.setting.priority = 3;
    best = -1;
    EXPECT_NE(doc.shapeAtPoint(Point2(7, 7), best, false), lower);
    EXPECT_EQ(best, 3);
}

// Starting from 5, the square with 5 does not exceed it and the one with 4 falls short, so nothing
// is found and best is left alone.
TEST_F(DocumentQueriesTest, AStartingPriorityIsNeverMatchedOrUndercut)
{
    fill.setting.priority = 5;
    offsetFill.setting.priority = 4;
    add(rectOn(&fill, 0, 0));
    add(rectOn(&offsetFill, 0, 0));
    int best = 5;
    EXPECT_EQ(doc.shapeAtPoint(Point2(5, 5), best, false), nullptr);
    EXPECT_EQ(best, 5);
}

// The filled square sits two groups deep, but the answer is the outermost group, not the member or
// its direct parent.
TEST_F(DocumentQueriesTest, AFilledMemberAnswersWithItsTopLevelGroup)
{
    Shape *member = rectOn(&fill, 0, 0);
    Shape *g = add(groupOf({rectOn(&cut, 20, 0), groupOf({member})}));
    int best = -1;
    EXPECT_EQ(doc.shapeAtPoint(Point2(5, 5), best, false), g);

    // The member's outline is tested where the group puts it.
    g->translate(Point2(100, 0));
    best = -1;
    EXPECT_EQ(doc.shapeAtPoint(Point2(5, 5), best, false), nullptr);
    best = -1;
    EXPECT_EQ(doc.shapeAtPoint(Point2(105, 5), best, false), g);
    g->translate(Point2(-100, 0));

    fill.setting.hide = true;
    best = -1;
    EXPECT_EQ(doc.shapeAtPoint(Point2(5, 5), best, false), nullptr);
    best = -1;
    EXPECT_EQ(doc.shapeAtPoint(Point2(5, 5), best, true), g);
}

// Groups are searched but not listed; the result holds leaves. A null layer gives an empty list.
TEST_F(DocumentQueriesTest, ShapesOnLayerAtAnyDepthInWalkOrder)
{
    Shape *a = rectOn(&cut, 0, 0);
    Shape *b = rectOn(&other, 20, 0);
    Shape *c = rectOn(&cut, 40, 0);
    add(groupOf({a, groupOf({b, c})}));
    Shape *d = add(rectOn(&cut, 60, 0));
    EXPECT_EQ(doc.shapesOnLayer(&cut.record), (QVector<Shape *>{a, c, d}));
    TestLayer unused(9);
    EXPECT_TRUE(doc.shapesOnLayer(&unused.record).isEmpty());
    EXPECT_TRUE(doc.shapesOnLayer(nullptr).isEmpty());

    // Cleared first, so that the flags seen afterwards come from markLayerShapesChanged.
    for (Shape *s : {a, c, d})
        s->clearChanged();
    doc.markLayerShapesChanged(&cut.record);
    EXPECT_TRUE(a->testUser(Shape::changed));
    EXPECT_TRUE(d->testUser(Shape::changed));
}

// A group is taken whole when everything in it is on the layer, and the second list then stays
// empty. Otherwise the search goes on inside it, and the members picked there are also reported in
// the second list. A loose top-level shape is not reported there.
TEST_F(DocumentQueriesTest, TopShapesTakeWholeGroupsWherePossible)
{
    Shape *a = rectOn(&cut, 0, 0);
    Shape *b = rectOn(&cut, 20, 0);
    Shape *whole = add(groupOf({a, groupOf({b})}));
    Shape *loose = add(rectOn(&cut, 60, 0));
    QVector<Shape *> grouped;
    EXPECT_EQ(doc.topShapesOnLayer(&cut.record, &grouped), (QVector<Shape *>{whole, loose}));
    EXPECT_TRUE(grouped.isEmpty());

    // One member on another layer: the members on the layer come one by one.
    Shape *c = rectOn(&other, 40, 0);
    static_cast<GroupShape *>(whole)->addChild(c, true);
    grouped.clear();
    const QVector<Shape *> parts = doc.topShapesOnLayer(&cut.record, &grouped);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts.at(0), a);
    EXPECT_EQ(parts.at(1)->type(), Shape::Kind_Group);   // the nested group is whole
    EXPECT_EQ(parts.at(2), loose);
    EXPECT_EQ(grouped, (QVector<Shape *>{a, parts.at(1)}));
    EXPECT_EQ(doc.topShapesOnLayer(&other.record, nullptr), (QVector<Shape *>{c}));
}

// The match is on the address of the setting. The copy shares the layer record, but b still drops
// out once it points to the copy.
TEST_F(DocumentQueriesTest, TopShapesWithACutSettingCompareTheSettingItself)
{
    CutSetting copy(cut.setting);   // same layer record, another setting
    Shape *a = add(rectOn(&cut, 0, 0));
    Shape *b = add(rectOn(&cut, 20, 0));
    b->cutSetting = &copy;
    EXPECT_EQ(doc.topShapesWithCutSetting(&cut.setting, nullptr), (QVector<Shape *>{a}));
    EXPECT_TRUE(doc.topShapesWithCutSetting(nullptr, nullptr).isEmpty());
    EXPECT_TRUE(doc.topShapesOnLayer(nullptr, nullptr).isEmpty());
    // copy dies at the end of this body, before doc does, so b is pointed back to a setting that
    // outlives it.
    b->cutSetting = &cut.setting;
}

// With no members, the condition that all members are on the layer would hold trivially. The empty
// group must be ruled out separately, or it would turn up on every layer.
TEST_F(DocumentQueriesTest, AnEmptyGroupIsNeverTakenWhole)
{
    Shape *g = add(new GroupShape());
    EXPECT_TRUE(doc.topShapesOnLayer(&cut.record, nullptr).isEmpty());
    EXPECT_EQ(doc.allShapes(true), (QVector<Shape *>{g}));
}

} // namespace
