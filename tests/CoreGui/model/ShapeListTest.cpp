// The selection and clipboard lists: membership and the selected flag, the shapes the
// arrangement commands work on, the split for array commands and the selection state.
#include "ArrayShape.h"
#include "BitmapShape.h"
#include "DocumentFixtures.h"
#include "SelectionState.h"
#include "ShapeList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Gives each test a selection list that does not own its shapes, plus a vector that does. The
// destructor empties the list first, while the shapes it points at still exist, and then deletes
// them in the order they were made. Shapes a test holds in a unique_ptr die before that, so such a
// test must take them out of the list itself.
class ShapeListTest : public testing::Test
{
protected:
    ~ShapeListTest() override
    {
        list.clear();
        for (Shape *s : owned)
            delete s;
    }
    // Makes a 10 by 10 rectangle on the fixture's layer with its left edge at x. The fixture
    // deletes it, so a test must not.
    Shape *rect(float x = 0, bool locked = false)
    {
        Shape *s = rectOn(&layer, x, 0);
        s->setUser(Shape::locked, locked);
        owned.push_back(s);
        return s;
    }
    template<typename T>
    T *own(T *s)
    {
        owned.push_back(s);
        return s;
    }

    TestLayer layer{1};
    ShapeList list{ShapeList::Kind_Selection};
    std::vector<Shape *> owned;
};

TEST_F(ShapeListTest, AddInsertRemoveAndReplaceKeepTheSelectedFlag)
{
    Shape *a = rect(), *b = rect(), *c = rect();
    EXPECT_TRUE(list.add(a));
    // A shape can be in the list only once, and neither a duplicate nor null changes the count.
    EXPECT_FALSE(list.add(a));
    EXPECT_FALSE(list.add(nullptr));
    EXPECT_EQ(list.count(), 1);
    // Valid places run from 0 to the count. With one member, -1 and 2 are refused; after the next
    // insert the count is 2, so the same index 2 appends.
    EXPECT_FALSE(list.insert(-1, b));
    EXPECT_FALSE(list.insert(2, b));
    EXPECT_TRUE(list.insert(0, b));
    EXPECT_TRUE(list.insert(2, c));
    EXPECT_EQ(list.shapes, (QVector<Shape *>{b, a, c}));
    EXPECT_TRUE(b->testUser(Shape::selected));

    // For removal the count itself is already out of range: three members have the indices 0 to 2.
    EXPECT_FALSE(list.removeAt(3));
    EXPECT_FALSE(list.removeAt(-1));
    EXPECT_TRUE(list.removeAt(0));
    EXPECT_FALSE(b->testUser(Shape::selected));

    // The new shape takes the place of the old one, so {a, c} becomes {b, c}, and the selected
    // flag passes from a to b.
    list.replace(a, b);
    EXPECT_EQ(list.shapes, (QVector<Shape *>{b, c}));
    EXPECT_FALSE(a->testUser(Shape::selected));
    EXPECT_TRUE(b->testUser(Shape::selected));
    list.replace(a, c);   // absent: nothing
    EXPECT_EQ(list.shapes, (QVector<Shape *>{b, c}));
    EXPECT_TRUE(list.remove(b));
    EXPECT_FALSE(list.remove(b));
}

TEST_F(ShapeListTest, AnOwningListDeletesOnRemoveButNotOnRemoveAt)
{
    const int alive = liveShapeCount;
    ShapeList clipboard(ShapeList::Kind_Owning);
    clipboard.add(rectOn(nullptr, 0, 0));
    clipboard.add(rectOn(nullptr, 0, 0));
    // Takes charge of the second shape before it leaves the list, since removeAt only lets go of
    // it and nothing else would delete it.
    std::unique_ptr<Shape> kept(clipboard.shapes.at(1));
    EXPECT_TRUE(clipboard.removeAt(1));
    EXPECT_TRUE(clipboard.remove(clipboard.shapes.at(0)));
    // Of the two shapes made, remove deleted one, and the other lives on in kept.
    EXPECT_EQ(liveShapeCount, alive + 1);
}

TEST_F(ShapeListTest, BoundsIsTheUnionOfTheMembersOrZero)
{
    EXPECT_EQ(list.bounds(), Rect2());
    // The boxes cover 0 to 10 and 30 to 40, so the union is 40 wide, gap included.
    list.assign({rect(0), rect(30)});
    const Rect2 b = list.bounds();
    EXPECT_FLOAT_EQ(b.x, 0);
    EXPECT_FLOAT_EQ(b.width, 40);
    EXPECT_FLOAT_EQ(b.height, 10);
}

TEST_F(ShapeListTest, UnlockedShapesAndAlignTargets)
{
    Shape *l1 = rect(0, true), *a = rect(), *b = rect(), *l2 = rect(0, true);
    list.assign({l1, a, b, l2});
    EXPECT_EQ(list.unlockedShapes(), (QVector<Shape *>{a, b}));
    // The flags let locked shapes in at the ends of the list. With the second one alone, as in the
    // next check, l2 at the end is kept and l1 at the start is not.
    EXPECT_EQ(list.unlockedShapes(true, true), (QVector<Shape *>{l1, a, b, l2}));
    EXPECT_EQ(list.unlockedShapes(false, true), (QVector<Shape *>{a, b, l2}));
    // Two locked shapes: neither is a reference.
    EXPECT_EQ(list.alignTargets(), (QVector<Shape *>{a, b}));
    list.assign({a, l1, b});
    // A single locked shape serves as the reference and moves to the end, even from the middle of
    // the selection.
    EXPECT_EQ(list.alignTargets(), (QVector<Shape *>{a, b, l1}));
    list.assign({l1});
    // A locked shape that is alone is not returned, although it is also the last one.
    EXPECT_EQ(list.unlockedShapes(false, true), QVector<Shape *>());
}

TEST_F(ShapeListTest, SplitForArray)
{
    auto *array1 = own(new ArrayShape());
    auto *array2 = own(new ArrayShape());
    Shape *m1 = rect(), *m2 = rect(), *other = rect(), *plain = rect();
    m1->ownerArray = array1;
    m2->ownerArray = array1;
    other->ownerArray = array2;
    struct Row
    {
        QVector<Shape *> selection;
        QVector<Shape *> result;
        bool found, mixed, only;
        Shape *array;
    };
    // With members of one array only, the result is those members. Once other shapes are present,
    // the result is the others and the array is reported separately. Members of two arrays count
    // as no array at all, with nothing returned.
    const Row rows[] = {
        {{plain}, {}, false, false, false, nullptr},
        {{m1, m2}, {m1, m2}, true, false, true, array1},
        {{m1, plain}, {plain}, true, true, false, array1},
        {{m1, other, plain}, {}, false, false, false, nullptr},
    };
    for (const Row &row : rows) {
        list.assign(row.selection);
        // The outputs start with values that are wrong for most rows, so a function that forgot to
        // write one would be noticed, also where no array is found. The array pointer starts as
        // plain for the same reason.
        bool found = true, mixed = true, only = true;
        Shape *array = plain;
        EXPECT_EQ(list.splitForArray(&found, &mixed, &only, &array), row.result);
        EXPECT_EQ(found, row.found);
        EXPECT_EQ(mixed, row.mixed);
        EXPECT_EQ(only, row.only);
        EXPECT_EQ(array, row.array);
    }
    // The fixture deletes the arrays before the rectangles, as they were made first. Without this
    // reset the members would still point at deleted arrays.
    for (Shape *s : {m1, m2, other})
        s->ownerArray = nullptr;
}

TEST_F(ShapeListTest, TheStateOfAnEmptySelection)
{
    const SelectionState &st = list.updateSelectionState();
    // Statements about all members hold for an empty list, as no member contradicts them. Those
    // about some member are false.
    EXPECT_TRUE(st.sameArray);
    EXPECT_TRUE(st.nothingMovable);
    EXPECT_TRUE(st.allFillable);
    EXPECT_TRUE(st.onlyBitmaps[0]);
    EXPECT_FALSE(st.onlyBitmaps[1] || st.onlyBitmaps[2] || st.onlyBitmaps[3]);
    // noGroupOrBitmap belongs with these: unlike allFillable it is false when nothing is selected.
    EXPECT_FALSE(st.anySelected || st.severalSelected || st.twoSelected
                 || st.moreThanTwoSelected || st.lastIsSingleLine || st.lastIsStraightCurve
                 || st.anyLocked || st.anyUnlocked || st.anyBitmap || st.anyUnlockedGroup
                 || st.anyUnlockedConvertible || st.anyNonBitmap || st.noGroupOrBitmap
                 || st.severalOpenPaths || st.anyOpenPath || st.textAndPathPair
                 || st.lastHasPath || st.twoClosedShapes || st.lastClosed
                 || st.singleClosedShape);
    EXPECT_EQ(st.movableCount, 0);
    EXPECT_EQ(st.arrayCount, 0);
}

TEST_F(ShapeListTest, TheStateOfShapesLinesAndGroups)
{
    // The variable hides the helper of the same name inside its own initializer, so the helper
    // needs the leading colons.
    auto line = makePath({{0, 0}, {10, 0}}, {::line(0, 1)});
    auto curve = makePath({{0, 0}, {10, 0}}, {cubic(0, 1)});
    // A cubic whose handles lie on the chord is straight; one bulging by 3 is not.
    auto verts = curve->verts.items();
    // The changes go into a separate list of vertices and reach the curve only when that list is
    // assigned back, which is why it is done again further down.
    verts[0].cp1 = Point2(3, 0);
    verts[1].cp2 = Point2(7, 0);
    curve->verts = verts;
    Shape *a = rect(), *b = rect(0, true);
    GroupShape *group = own(groupOf({rect(), rect()}));
    // The vector ends with the two members and then the group. Erasing from the third last up to,
    // but not including, the last drops the members and keeps the group, so nothing is deleted
    // twice.
    owned.erase(owned.end() - 3, owned.end() - 1);   // the group owns its members

    list.assign({a, b, line.get()});
    // Kept as a copy, so that later updates change it only where it is assigned again.
    SelectionState st = list.updateSelectionState();
    EXPECT_TRUE(st.moreThanTwoSelected);
    EXPECT_TRUE(st.lastIsSingleLine);
    EXPECT_FALSE(st.lastIsStraightCurve);
    EXPECT_TRUE(st.anyLocked && st.anyUnlocked);
    // a and the line can move, b is locked.
    EXPECT_EQ(st.movableCount, 2);
    EXPECT_FALSE(st.sameArray);
    EXPECT_TRUE(st.anyOpenPath);
    // One open path sets anyOpenPath, but it takes more than one for this.
    EXPECT_FALSE(st.severalOpenPaths);
    EXPECT_TRUE(st.noGroupOrBitmap);
    EXPECT_FALSE(st.allFillable);
    EXPECT_FALSE(st.onlyBitmaps[0]);

    list.assign({curve.get()});
    st = list.updateSelectionState();
    EXPECT_TRUE(st.lastIsStraightCurve);
    // Lifts one handle off the chord by 3, and the curve no longer counts as straight.
    verts[1].cp2 = Point2(7, 3);
    curve->verts = verts;
    EXPECT_FALSE(list.updateSelectionState().lastIsStraightCurve);

    list.assign({group, a});
    st = list.updateSelectionState();
    EXPECT_TRUE(st.twoSelected);
    EXPECT_TRUE(st.anyUnlockedGroup);
    // The group counts as one of the two closed shapes, through the rectangles in it.
    EXPECT_TRUE(st.twoClosedShapes);
    EXPECT_TRUE(st.lastClosed);
    EXPECT_TRUE(st.lastHasPath);
    EXPECT_TRUE(st.anyUnlockedConvertible);

    list.assign({a});
    EXPECT_TRUE(list.updateSelectionState().singleClosedShape);
    list.clear();
}

TEST_F(ShapeListTest, SameArrayAndArrayCount)
{
    auto *array1 = own(new ArrayShape());
    auto *array2 = own(new ArrayShape());
    Shape *m1 = rect(), *m2 = rect(), *other = rect();
    m1->ownerArray = array1;
    m2->ownerArray = array1;
    other->ownerArray = array2;
    list.assign({m1, m2});
    EXPECT_TRUE(list.updateSelectionState().sameArray);
    // The update also fills the global state, which can be read without another call. Two members
    // of the same array count as one.
    EXPECT_EQ(CurrentSelectionState.arrayCount, 1);
    list.assign({m1, other, m2});
    EXPECT_FALSE(list.updateSelectionState().sameArray);
    // Three members, but just two different arrays.
    EXPECT_EQ(CurrentSelectionState.arrayCount, 2);
    for (Shape *s : {m1, m2, other})
        s->ownerArray = nullptr;
}

TEST_F(ShapeListTest, CropTestsOfTheContextMenu)
{
    auto *bitmap = own(new BitmapShape());
    Shape *closed = rect();
    auto open = makePath({{0, 0}, {10, 0}}, {::line(0, 1)});
    // Puts the open line on the same layer as the closed rectangle, so the two differ in being
    // closed and not in having a layer.
    open->cutSetting = &layer.setting;
    TestLayer fill(2, 1);   // a layer whose only pass is a fill
    Shape *onFill = rectOn(&fill, 0, 0);
    owned.push_back(onFill);

    list.assign({bitmap, closed});
    EXPECT_TRUE(list.canApplyCropPath());
    // The order of bitmap and outline does not matter.
    list.assign({closed, bitmap});
    EXPECT_TRUE(list.canApplyCropPath());
    list.assign({bitmap, open.get()});
    EXPECT_FALSE(list.canApplyCropPath());
    list.assign({bitmap, onFill});
    EXPECT_FALSE(list.canApplyCropPath());
    list.assign({bitmap});
    // A bitmap alone can take no crop, and without a mask it has none to remove.
    EXPECT_FALSE(list.canApplyCropPath());
    EXPECT_FALSE(list.canRemoveCrop());

    // From here on the pair is already joined, so applying is refused and removing is offered.
    // Either side of the link is enough for removing, as the next two selections show.
    bitmap->setMask(closed);
    list.assign({bitmap, closed});
    EXPECT_FALSE(list.canApplyCropPath());
    EXPECT_TRUE(list.canRemoveCrop());
    list.assign({closed});
    EXPECT_TRUE(list.canRemoveCrop());
    list.assign({bitmap});
    EXPECT_TRUE(list.canRemoveCrop());
    list.assign({closed, onFill});
    // The mask is selected, yet the unrelated second shape rules the command out.
    EXPECT_FALSE(list.canRemoveCrop());
    // Breaks the link before the fixture deletes the bitmap and its mask one after the other.
    bitmap->setMask(nullptr);
    list.clear();
}

TEST_F(ShapeListTest, OwnerArraysFollowTheirShapesOnce)
{
    auto *array = own(new ArrayShape());
    Shape *a = rect(), *b = rect(), *c = rect();
    a->ownerArray = array;
    b->ownerArray = array;
    // The array appears once, right behind the first of its members, and b does not bring it in
    // again. c has no array and adds nothing.
    EXPECT_EQ(WithOwnerArrays({a, b, c}), (QVector<Shape *>{a, array, b, c}));
    a->ownerArray = nullptr;
    b->ownerArray = nullptr;
}

TEST(ShapeContainsClosedShape, GroupsAnswerForAnyMember)
{
    auto open = makePath({{0, 0}, {10, 0}}, {line(0, 1)});
    // Each release hands the shape to the group, which then deletes it.
    std::unique_ptr<GroupShape> inner(groupOf({open.release()}));
    EXPECT_FALSE(inner->containsClosedShape());
    std::unique_ptr<GroupShape> outer(groupOf({inner.release(), rectOn(nullptr, 0, 0)}));
    // The closed rectangle sits next to a group that has none, so a single closed member is enough
    // for the whole.
    EXPECT_TRUE(outer->containsClosedShape());
}

} // namespace
