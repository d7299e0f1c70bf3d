// The editing commands enabled for a selection, with the canvas tool idle or busy, computed
// from real selections so that the state's fields meet the rules they stand for.
#include "ActionStates.h"
#include "ArrayShape.h"
#include "BitmapShape.h"
#include "DocumentFixtures.h"
#include "PolylineFixtures.h"
#include "ShapeList.h"

#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Builds small selections of real shapes, lets the selection list work out their state, and checks
// which commands that state enables. A test passes shapes to rowsFor, which fills the shared list,
// takes its selection state, adds the idle and paste flags and returns the computed rows. The rows
// are then compared as a sorted list of enabled names or looked up one action at a time. The
// fixture owns the shapes made through its helpers until teardown, while the clipboard test at the
// end needs no shapes and stands outside the fixture.
class ActionStatesTest : public testing::Test
{
protected:
    // The list lets go of its pointers before the shapes are deleted. Deletion follows creation
    // order, so an array can go before its sources; clearing ownerArray first keeps a source's
    // destructor from meeting a pointer to a deleted array.
    ~ActionStatesTest() override
    {
        list.clear();
        for (Shape *s : owned) {
            s->ownerArray = nullptr;
            delete s;
        }
    }
    // Takes ownership and hands back the same pointer with its concrete type, so creation and
    // registration fit in one expression. Register a shape once only, as a second entry would
    // delete it twice.
    template<typename T>
    T *own(T *s)
    {
        owned.push_back(s);
        return s;
    }
    Shape *rect(bool locked = false)
    {
        Shape *s = own(rectOn(&layer, 0, 0));
        s->setUser(Shape::locked, locked);
        return s;
    }
    // Replaces the list's previous contents, so one test can call it repeatedly. The order of the
    // shapes is kept as selection order, which the mirror test depends on.
    QVector<ActionStates::Row> rowsFor(const QVector<Shape *> &shapes, bool idle, bool canPaste = false)
    {
        list.assign(shapes);
        ActionStates::Inputs in;
        in.selection = list.updateSelectionState();
        in.idle = idle;
        in.canPaste = canPaste;
        return ActionStates::compute(in);
    }
    // Comparing the full set of enabled names also catches a command that is enabled unexpectedly.
    // Sorting makes the result independent of row order.
    static QStringList enabledNames(const QVector<ActionStates::Row> &rows)
    {
        QStringList out;
        for (const auto &r : rows)
            if (r.enabled)
                out << QLatin1String(r.name);
        out.sort();
        return out;
    }
    static QStringList sorted(QStringList names)
    {
        names.sort();
        return names;
    }

    // The destructor body deletes the shapes before members are destroyed, so the layer outlives
    // the rectangles placed on it.
    TestLayer layer{1};
    ShapeList list{ShapeList::Kind_Selection};
    std::vector<Shape *> owned;
};

const QStringList moveLaser = {
    "actionMove_Laser_to_Selection_Center", "actionMove_Laser_to_Top_of_Selection",
    "actionMove_Laser_to_Bottom_of_Selection", "actionMove_Laser_to_Left_of_Selection",
    "actionMove_Laser_to_Right_of_Selection", "actionMove_Laser_to_Lower_Left_of_Selection",
    "actionMove_Laser_to_Upper_Left_of_Selection", "actionMove_Laser_to_Lower_Right_of_Selection",
    "actionMove_Laser_to_Upper_Right_of_Selection"};

} // namespace

TEST_F(ActionStatesTest, ABusyToolLeavesOnlyCopyLockingAndLaserMoves)
{
    // Two unlocked shapes and a locked one give both the lock and the unlock command something to
    // act on. Paste is offered here, yet its absence from the expected names shows that a busy
    // tool blocks it.
    const auto rows = rowsFor({rect(), rect(), rect(true)}, false, true);
    EXPECT_EQ(enabledNames(rows),
              sorted(QStringList{"actionCopy", "actionLock_Selected_Shapes", "actionUnlock_Selected_Shapes",
                                 "actionFrame_Selection"}
                     + moveLaser));
}

TEST_F(ActionStatesTest, SelectionRowsWithTheToolIdleOrBusy)
{
    // The flags pair up as idle then busy, first for three locked shapes, then for three free
    // ones. Delete, for example, reads true, false, true, false: locking doesn't stop it, but a
    // busy tool does.
    const struct { const char *action; bool lockedOnly, lockedOnlyBusy, free3, free3Busy; } rows[] = {
        {"actionCopy", true, true, true, true},
        {"actionDelete", true, false, true, false},
        {"actionUnlock_Selected_Shapes", true, true, false, false},
        {"actionLock_Selected_Shapes", false, false, true, true},
        {"actionMove_Selection", false, false, true, false},
        {"actionFlip_Horizontal", false, false, true, false},
        {"actionRotate_90_Clockwise", false, false, true, false},
        {"actionDock_Left", false, false, true, false},
        {"sizeControl", false, false, true, false},
        {"actionMove_Laser_to_Selection_Center", true, true, true, true},
        {"actionDistribute_Vertically", true, false, true, false},
        {"actionMake_same_width", false, false, true, false},
        {"actionGroup", false, false, true, false},
        {"actionSelect_shapes_smaller_than_selected", false, false, false, false},
    };
    const QVector<Shape *> lockedOnly = {rect(true), rect(true), rect(true)};
    const QVector<Shape *> free3 = {rect(), rect(), rect()};
    const auto a = rowsFor(lockedOnly, true), b = rowsFor(lockedOnly, false);
    const auto c = rowsFor(free3, true), d = rowsFor(free3, false);
    for (const auto &r : rows) {
        EXPECT_EQ(ActionStates::enabled(a, r.action), r.lockedOnly) << r.action << " locked only";
        EXPECT_EQ(ActionStates::enabled(b, r.action), r.lockedOnlyBusy) << r.action << " locked only, busy";
        EXPECT_EQ(ActionStates::enabled(c, r.action), r.free3) << r.action << " three free";
        EXPECT_EQ(ActionStates::enabled(d, r.action), r.free3Busy) << r.action << " three free, busy";
    }
}

TEST_F(ActionStatesTest, GroupingStaysInsideOneArray)
{
    auto *array1 = own(new ArrayShape());
    auto *array2 = own(new ArrayShape());
    Shape *m1 = rect(), *m2 = rect(), *n1 = rect(), *free1 = rect(), *free2 = rect();
    // Only the back pointer is set, which is enough for the selection state to tell the sources
    // apart.
    m1->ownerArray = array1;
    m2->ownerArray = array1;
    n1->ownerArray = array2;
    // Grouping needs one common owner, and having no array counts as common too: free1 and free2
    // pass, m1 and n1 fail. The mixed rows put the free shape last and then first, so the answer
    // can't hinge on which comes first.
    const struct { const char *what; QVector<Shape *> shapes; bool group; } rows[] = {
        {"two free shapes", {free1, free2}, true},
        {"two sources of one array", {m1, m2}, true},
        {"sources of two arrays", {m1, n1}, false},
        {"array sources with a free shape", {m1, m2, free1}, false},
        {"a free shape then an array source", {free1, m1}, false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(ActionStates::enabled(rowsFor(r.shapes, true), "actionGroup"), r.group) << r.what;
}

TEST_F(ActionStatesTest, EmptySelectionLeavesFrameAndPaste)
{
    EXPECT_EQ(enabledNames(rowsFor({}, true, true)),
              sorted({"actionFrame_Selection", "actionPaste", "actionPaste_in_place"}));
    // Without paste content both paste commands drop out, and framing remains even with nothing
    // selected.
    EXPECT_EQ(enabledNames(rowsFor({}, true, false)), QStringList{"actionFrame_Selection"});
}

TEST_F(ActionStatesTest, MirrorAcrossAShortStraightLastLine)
{
    Shape *line = own(makePolyline({{0, 0}, {0.5f, 0}}));
    Shape *bent = own(makePolyline({{0, 0}, {5, 0}, {5, 5}}));
    // The last shape selected serves as the mirror line, so swapping the first row's shapes
    // disables the command. It must be a single straight segment, here just 0.5 long, and needs
    // another shape beside it to mirror.
    const struct { const char *what; QVector<Shape *> shapes; bool enabled; } rows[] = {
        {"a shape, then the line", {rect(), line}, true},
        {"the line, then a shape", {line, rect()}, false},
        {"the line alone", {line}, false},
        {"a shape, then a two-segment line", {rect(), bent}, false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(ActionStates::enabled(rowsFor(r.shapes, true), "actionMirror_Across_Line"), r.enabled) << r.what;
}

TEST_F(ActionStatesTest, ReplaceImageWantsOneBitmapRefreshAnyNumber)
{
    // Returns the base pointer so that bitmaps and rectangles can share one selection vector.
    auto bitmap = [this] {
        auto *b = own(new BitmapShape);
        QImage image(4, 4, QImage::Format_Grayscale8);
        image.fill(90);
        b->setImage(image, false, false, false);
        return static_cast<Shape *>(b);
    };
    Shape *one = bitmap(), *two = bitmap();
    // A second bitmap turns off replacing but not refreshing, whereas one rectangle in the
    // selection turns off both.
    const struct { const char *what; QVector<Shape *> shapes; bool replace, refresh; } rows[] = {
        {"one bitmap", {one}, true, true},
        {"two bitmaps", {one, two}, false, true},
        {"a bitmap and a rectangle", {one, rect()}, false, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        const QVector<ActionStates::Row> states = rowsFor(r.shapes, true);
        EXPECT_EQ(ActionStates::enabled(states, "actionReplace_Image"), r.replace);
        EXPECT_EQ(ActionStates::enabled(states, "actionReplace_Image_To_Fit"), r.replace);
        EXPECT_EQ(ActionStates::enabled(states, "actionRefresh_Image"), r.refresh);
    }
}

TEST(ActionStatesClipboard, WhatPasteCanTake)
{
    // The first argument chooses the system clipboard, whose data is the second. When it is false,
    // the result is the opposite of the third.
    QMimeData text, shapes, svg, other;
    text.setText(QStringLiteral("x"));
    shapes.setData(QStringLiteral("Zentrel/shapeList"), "1");
    svg.setData(QStringLiteral("image/svg+xml"), "<svg/>");
    other.setData(QStringLiteral("application/x-other"), "1");
    EXPECT_TRUE(ActionStates::clipboardHasContent(true, &text, true));
    EXPECT_TRUE(ActionStates::clipboardHasContent(true, &shapes, true));
    EXPECT_TRUE(ActionStates::clipboardHasContent(true, &svg, true));
    // The third argument is false here, the value that gives true on the private path, so the
    // refusal comes from the unknown format itself.
    EXPECT_FALSE(ActionStates::clipboardHasContent(true, &other, false));
    // Null clipboard data is valid input and means there is nothing to paste.
    EXPECT_FALSE(ActionStates::clipboardHasContent(true, nullptr, false));
    // The private list decides without the system clipboard, whatever that holds.
    EXPECT_FALSE(ActionStates::clipboardHasContent(false, &text, true));
    EXPECT_TRUE(ActionStates::clipboardHasContent(false, nullptr, false));
}
