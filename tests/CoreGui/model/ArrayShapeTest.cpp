// A virtual array repeats shapes that stay in the document and follows their changes.
#include "ArrayShape.h"
#include "BitmapShape.h"
#include "DocumentFixtures.h"
#include "GeometryExpect.h"
#include "LinkedShapeFixtures.h"
#include "Prefs.h"
#include "ProgramPointers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks ArrayShape, which keeps pointers to shapes in the document and works out bounds and
// copies from them on request. A test puts shapes into the document, hands them to an array, which
// marks itself as their ownerArray, and then reads bounds or takes instances. Partners such as a
// text's path or a bitmap's mask come along as companions. The fixture supplies the document and
// preferences through the two globals; the arrays are locals of the tests, so they are gone before
// the document is.
struct ArrayFixture : ::testing::Test
{
    ArrayFixture()
    {
        CurrentDocument = &doc;
        GlobalPrefs = &prefs;
    }
    ~ArrayFixture() override
    {
        GlobalPrefs = nullptr;
        CurrentDocument = nullptr;
    }

    // A shape in the document, as array sources always are.
    RectShape *addRect(float x, float y, float w = 10, float h = 10)
    {
        RectShape *r = rectOn(&layer, x, y, w, h);
        doc.addShape(r, true);
        return r;
    }

    // Owns the instances handed out, as the planner would.
    std::vector<std::unique_ptr<Shape>> take(ArrayShape &array)
    {
        // instances() hands out plain pointers that nobody else deletes, and builds a new set for
        // each call.
        std::vector<std::unique_ptr<Shape>> out;
        for (Shape *s : array.instances())
            out.emplace_back(s);
        return out;
    }

    Prefs prefs;
    ProjectDocument doc;
    TestLayer layer{0};
};

TEST_F(ArrayFixture, WithoutSourcesHasZeroBoundsNoExtentAndNoInstances)
{
    ArrayShape array;
    array.params.numCols = 3;
    EXPECT_EQ(array.boundingBox(), Rect2());
    // A filled extent with started already true shows that nothing is joined to it: the array's
    // zero bounds would stretch it to the origin.
    Rect2 extent(1, 2, 3, 4);
    bool started = true;
    array.unionOutputExtent(IdentityTransform2, &extent, &started, true, true);
    EXPECT_EQ(extent, Rect2(1, 2, 3, 4));
    EXPECT_TRUE(take(array).empty());
    EXPECT_EQ(array.type(), Shape::Kind_VirtualArray);
    EXPECT_EQ(array.typeName(), QStringLiteral("VirtualArray"));
    EXPECT_TRUE(array.isHidden());
    EXPECT_FALSE(array.isFillable());
    EXPECT_EQ(array.primitiveCount(), 0);
}

TEST_F(ArrayFixture, InstancesSitInEveryCellButTheFirst)
{
    RectShape *a = addRect(0, 0);
    ArrayShape array;
    array.params.numCols = 3;
    array.params.numRows = 2;
    array.addSources({a});
    // The source points back to its array; the copies below must not, as they are free shapes that
    // merely share the source's cutSetting.
    EXPECT_EQ(a->ownerArray, &array);

    const auto copies = take(array);
    ASSERT_EQ(copies.size(), 5u);
    // Pitch = 10 wide + 5 gap; rows run row-major.
    const Point2 expected[] = {{15, 0}, {30, 0}, {0, 15}, {15, 15}, {30, 15}};
    for (size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        expectRect(copies[i]->boundingBox(), expected[i].x, expected[i].y, 10, 10);
        EXPECT_EQ(copies[i]->ownerArray, nullptr);
        EXPECT_EQ(copies[i]->cutSetting, a->cutSetting);
    }
    // The array gave the copies away and must not keep pointers that the caller will delete.
    EXPECT_TRUE(array.params.instances.isEmpty());
    // The bounds include the source's own cell: 2 * 15 + 10 wide, 15 + 10 high.
    expectRect(array.boundingBox(), 0, 0, 40, 25);
}

TEST_F(ArrayFixture, MovingASourceShowsInTheNextBoundsAndInstances)
{
    RectShape *a = addRect(0, 0);
    ArrayShape array;
    array.params.numCols = 2;
    array.addSources({a});
    expectRect(array.boundingBox(), 0, 0, 25, 10);

    // Nothing tells the array about the move. Bounds and copies have to be derived from the
    // source's current place at the next request, so the copy lands at 100 + 15.
    a->translate(Point2(100, 50));
    expectRect(array.boundingBox(), 100, 50, 25, 10);
    const auto copies = take(array);
    ASSERT_EQ(copies.size(), 1u);
    expectRect(copies[0]->boundingBox(), 115, 50, 10, 10);
}

TEST_F(ArrayFixture, ASourceInsideAGroupIsCopiedWhereItIsSeen)
{
    auto *group = new GroupShape();
    RectShape *member = rectOn(&layer, 0, 0);
    group->addChild(member, true);
    // The member keeps its own coordinates at 0 and is seen at 100 through the group. A copy
    // stands outside the group, so the group's offset must go into the copy itself: 100 + 15.
    group->translate(Point2(100, 0));
    doc.addShape(group, true);

    ArrayShape array;
    array.params.numCols = 2;
    array.addSources({member});
    const auto copies = take(array);
    ASSERT_EQ(copies.size(), 1u);
    expectRect(copies[0]->boundingBox(), 115, 0, 10, 10);
}

TEST_F(ArrayFixture, AddingASourceTwiceKeepsOneEntry)
{
    RectShape *a = addRect(0, 0);
    ArrayShape array;
    // Three ways to a duplicate: twice in one list, singly, and in a later list.
    array.addSources({a, a});
    array.addSource(a, true);
    array.addSources({a});
    EXPECT_EQ(array.sources().size(), 1);
}

TEST_F(ArrayFixture, ArrayIsNeverItsOwnSource)
{
    ArrayShape array;
    ArrayShape outer;
    outer.addSources({&array});
    array.addSource(&array, true);
    // Here the loop is indirect: outer already repeats array. An array's bounds come from its
    // sources, so a closed circle would never come to an end.
    array.addSources({&outer});
    EXPECT_TRUE(array.sources().isEmpty());
    EXPECT_EQ(outer.sources().size(), 1);
}

TEST_F(ArrayFixture, SelectedOnlyCopiesAndMeasuresOnlySelectedSources)
{
    RectShape *a = addRect(0, 0);
    RectShape *b = addRect(20, 0);
    b->setUser(Shape::selected, true);
    ArrayShape array;
    array.params.numRows = 2;
    array.addSources({a, b});
    array.selectedOnly = true;

    const auto copies = take(array);
    ASSERT_EQ(copies.size(), 1u);
    // Just b is copied, one row down: 10 high + 5 gap.
    expectRect(copies[0]->boundingBox(), 20, 15, 10, 10);

    Rect2 extent;
    // With started false the first rectangle sets the extent instead of being joined to the empty
    // one.
    bool started = false;
    array.unionOutputExtent(IdentityTransform2, &extent, &started, true, true);
    EXPECT_TRUE(started);
    // Had the unselected source been measured too, the extent would begin at x = 0 and be 30 wide.
    expectRect(extent, 20, 0, 10, 25);
}

TEST_F(ArrayFixture, ACompanionIsCopiedWithItsUserOnly)
{
    RectShape *path = addRect(0, 20, 30, 2);
    auto *text = new LinkedText();
    text->translate(Point2(5, 5));
    text->cutSetting = &layer.setting;
    doc.addShape(text, true);
    linkPair(doc, text, path);

    ArrayShape array;
    array.params.numCols = 2;
    array.addSources({text});
    // Adding the text alone brings in its path as a second entry, marked as a companion.
    ASSERT_EQ(array.sources().size(), 2);
    EXPECT_TRUE(path->arrayCompanion);
    EXPECT_EQ(path->ownerArray, &array);

    // One cell: the text and, through it, its path; the path is not copied a second time.
    auto copies = take(array);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0]->type(), Shape::Kind_Text);
    // The link is rebuilt between the copies: the path's copy names the text's copy as its user,
    // not the original text.
    EXPECT_EQ(copies[1]->usedBy, copies[0].get());
    EXPECT_TRUE(copies[1]->testUser(Shape::linkedPartner));

    // Added directly, the path becomes an ordinary source and is copied on its own too.
    array.addSource(path, true);
    // The existing entry is promoted by clearing the mark, so the number of sources stays at 2.
    EXPECT_FALSE(path->arrayCompanion);
    EXPECT_EQ(array.sources().size(), 2);
    copies = take(array);
    EXPECT_EQ(copies.size(), 2u);
}

TEST_F(ArrayFixture, AMaskedBitmapBringsItsMaskAndItsCopiesAreMaskedByCopies)
{
    RectShape *mask = addRect(0, 0, 4, 4);
    auto *bitmap = new BitmapShape();
    doc.addShape(bitmap, false);
    // The link needs both directions: the bitmap names its mask, and the mask names its user and
    // carries the partner flag.
    bitmap->mask = mask;
    bitmap->setUser(Shape::hasPartner, true);
    mask->setUser(Shape::linkedPartner, true);
    mask->usedBy = bitmap;

    ArrayShape array;
    array.params.numCols = 3;
    array.addSources({bitmap});
    ASSERT_EQ(array.sources(), (QVector<Shape *>{bitmap, mask}));
    EXPECT_TRUE(mask->arrayCompanion);

    const auto copies = take(array);
    // Two new cells with two shapes each. A bitmap comes right before its mask, which is why the
    // loop steps by 2.
    ASSERT_EQ(copies.size(), 4u);
    for (size_t i = 0; i < copies.size(); i += 2) {
        ASSERT_EQ(copies[i]->type(), Shape::Kind_Bitmap);
        // Masking with the original would leave the copy with a mask in the wrong cell.
        EXPECT_EQ(static_cast<BitmapShape *>(copies[i].get())->mask, copies[i + 1].get());
        EXPECT_EQ(copies[i + 1]->usedBy, copies[i].get());
    }
}

TEST_F(ArrayFixture, RemovingTheLastSourceReportsNoneLeft)
{
    RectShape *a = addRect(0, 0);
    RectShape *b = addRect(20, 0);
    ArrayShape array;
    array.addSources({a, b});
    EXPECT_TRUE(array.removeSource(a, true));
    // The result tells whether sources remain, not whether one was removed: a is already gone, yet
    // b is left, so it is still true.
    EXPECT_TRUE(array.removeSource(a, true));
    EXPECT_FALSE(array.removeSource(b, true));
}

TEST_F(ArrayFixture, ReplaceSourceKeepsThePlaceAndMovesTheOwner)
{
    RectShape *a = addRect(0, 0);
    RectShape *b = addRect(20, 0);
    RectShape *c = addRect(40, 0);
    ArrayShape array;
    array.addSources({a, b});
    EXPECT_TRUE(array.replaceSource(a, c, true));
    // The new source takes the old one's index, so the order of the copies does not change.
    EXPECT_EQ(array.sources(), (QVector<Shape *>{c, b}));
    EXPECT_EQ(a->ownerArray, nullptr);
    EXPECT_EQ(c->ownerArray, &array);
    // By now a is no longer a source, so there is nothing to replace.
    EXPECT_FALSE(array.replaceSource(a, c, true));
}

TEST_F(ArrayFixture, DetachClearsTheOwnerOfEverySource)
{
    RectShape *a = addRect(0, 0);
    ArrayShape array;
    array.addSources({a});
    array.detachSources();
    EXPECT_EQ(a->ownerArray, nullptr);
    // Detaching clears the back pointers but keeps the list, so attaching can restore them without
    // the sources being added again.
    array.attachSources();
    EXPECT_EQ(a->ownerArray, &array);
}

TEST_F(ArrayFixture, CloneSharesSourcesAndCopyArrayHasNone)
{
    RectShape *a = addRect(0, 0);
    ArrayShape array;
    array.params.numCols = 4;
    array.params.colSpace = 1;
    // Matches the mirror set on the next line, so the array counts as set up on this device and
    // its direction is not inverted.
    array.mirrorXAtSetup = true;
    prefs.mirrorX = true;
    array.addSources({a});

    std::unique_ptr<Shape> clone(array.clone());
    auto *c = static_cast<ArrayShape *>(clone.get());
    EXPECT_EQ(c->sources(), array.sources());
    EXPECT_EQ(c->params.numCols, 4);
    EXPECT_TRUE(c->mirrorXAtSetup);
    // Width is 4 * 10 + 3 * 1. The x comes from the original, so the check holds whichever way the
    // columns run.
    expectRect(c->boundingBox(), array.boundingBox().x, 0, 43, 10);

    // copyArray() takes over the settings without the sources, for an array that is to repeat
    // other shapes.
    std::unique_ptr<ArrayShape> empty(array.copyArray());
    EXPECT_TRUE(empty->sources().isEmpty());
    EXPECT_EQ(empty->params.colSpace, 1.0f);
}

TEST_F(ArrayFixture, ADeviceMirrorChangeFlipsTheColumnDirectionOnce)
{
    RectShape *a = addRect(0, 0);
    ArrayShape array;
    array.params.numCols = 2;
    array.addSources({a});
    expectRect(array.boundingBox(), 0, 0, 25, 10);

    // On a device whose X runs the other way the copies stay where they were on the design.
    prefs.mirrorX = true;
    // The mirror now differs from mirrorXAtSetup, so the column direction is inverted and the new
    // state stored. Without the inversion the copy would run to x = -15.
    array.regenerate(true);
    EXPECT_TRUE(array.params.colReverseDir);
    EXPECT_TRUE(array.mirrorXAtSetup);
    expectRect(array.boundingBox(), 0, 0, 25, 10);
    // The stored state now matches the device, so a second pass must leave the direction alone.
    array.regenerate(true);
    EXPECT_TRUE(array.params.colReverseDir);
}

TEST_F(ArrayFixture, IsClosedAndOutputFollowTheSources)
{
    RectShape *a = addRect(0, 0);
    ArrayShape array;
    // An empty array counts as closed but gives no output.
    EXPECT_TRUE(array.isClosed());
    EXPECT_FALSE(array.isOutput());
    array.addSources({a});
    EXPECT_TRUE(array.isClosed());
    // Compared with the source's own answer, because the array has none of its own to give.
    EXPECT_EQ(array.isOutput(), a->isOutput());
}

} // namespace
