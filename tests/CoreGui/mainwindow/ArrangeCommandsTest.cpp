// The Arrange menu's commands on a selection: each is one named undo group that undoes in one
// step, locked shapes never move, and the laser forms go through the positioner.
#include "ArrangeCommands.h"
#include "GroupShape.h"
#include "KeyboardModifiers.h"
#include "LaserPositioner.h"
#include "PolylineFixtures.h"
#include "Prefs.h"
#include "ShapeStepFixture.h"
#include "UndoGroup.h"
#include "WorkArea.h"

#include <cmath>
#include <functional>

namespace {

// Records what the commands ask of the machine, and answers with a fixed position.
class LaserRecorder : public LaserPositioner
{
public:
    // A refused call still counts as a fetch and leaves x, y, z and u as the caller had them, so a
    // command has to go by the returned bool.
    bool fetchLaserPosition(float &x, float &y, float &z, float &u) override
    {
        ++fetches;
        if (!answers)
            return false;
        x = 7;
        y = 8;
        z = 1;
        u = 0;
        return true;
    }
    // Targets are kept in call order; the laser test reads them by index, each index being the
    // number of moves made before it.
    void moveLaserTo(Point2 target) override { targets.append(target); }

    // Set to false to play a machine that gives no position.
    bool answers = true;
    int fetches = 0;
    QVector<Point2> targets;
};

// Holds modifier keys for as long as the object lives. The release sits in the destructor, so a
// failed ASSERT, which returns early, cannot leave a key held for the tests that follow.
struct HeldKeys
{
    explicit HeldKeys(Qt::KeyboardModifiers keys) { KeyboardModifiers::hold(keys); }
    ~HeldKeys() { KeyboardModifiers::release(); }
};

class ArrangeCommandsTest : public ShapeStepFixture
{
protected:
    // A page of 200 by 100 has its centre at (100, 50) and its right edge at x = 200, the numbers
    // that the page move test expects.
    ArrangeCommandsTest()
    {
        WorkArea::instance().areaWidth = 200;
        WorkArea::instance().areaHeight = 100;
    }
    // The work area is one shared instance that outlives the fixture, so its size is put back to
    // zero for other tests.
    ~ArrangeCommandsTest() override
    {
        WorkArea::instance().areaWidth = 0;
        WorkArea::instance().areaHeight = 0;
    }
    // (x, y) is the corner with the least x and y: box(30, 20, 20) spans 30..50 by 20..30. The
    // lock is set once the shape is in the document, and no undo entry results from any of this,
    // which expectOneGroup relies on.
    Shape *box(float x, float y, float w = 10, float h = 10, bool locked = false)
    {
        Shape *s = rectOn(&layer, x, y, w, h);
        doc.addShape(s, true);
        s->setUser(Shape::locked, locked);
        return s;
    }
    static float left(Shape *s) { return s->boundingBox().x; }
    // Y grows upwards, so the y of the bounding box is its lower side.
    static float bottom(Shape *s) { return s->boundingBox().y; }
    static float right(Shape *s) { return s->boundingBox().x + s->boundingBox().width; }
    // Runs a command and checks that it made one history entry of that name (a group of one
    // step is pushed as that step), which undoes to the state before.
    void expectOneGroup(const std::function<void()> &command, const QString &name)
    {
        // The comparison is on the whole state text, so a side effect on a shape that the test
        // does not look at fails here too.
        const std::string before = state();
        command();
        // A failed ASSERT returns from this helper only; the calling test goes on with its own
        // checks.
        ASSERT_TRUE(GlobalUndoManager.canUndo());
        EXPECT_EQ(GlobalUndoManager.undoText(), name);
        afterState = state();
        GlobalUndoManager.undo();
        EXPECT_EQ(state(), before);
        // One undo has to empty the history. The helper therefore needs an empty history when it
        // is called, else an older entry would fail this line.
        EXPECT_FALSE(GlobalUndoManager.canUndo());
        // The redo leaves the command applied, so the caller can check positions straight
        // afterwards. A test that wants the starting state again has to undo once more itself.
        GlobalUndoManager.redo();
        EXPECT_EQ(state(), afterState);
    }

    // These are declared before commands, which is built from their addresses: members are built
    // in order of declaration and destroyed in reverse. Since commands holds a pointer to prefs, a
    // test can change a preference between two calls.
    Prefs prefs;
    LaserRecorder laser;
    ArrangeCommands commands{&GlobalUndoManager, &selection, &prefs, &laser};
    std::string afterState;
};

TEST_F(ArrangeCommandsTest, AlignLeftsFollowsTheMirrorAxis)
{
    Shape *a = box(0, 0), *b = box(30, 20, 20), *c = box(70, 40);
    // The last shape of the list, c at 70..80, is the reference that the others line up with.
    selection.assign({a, b, c});
    expectOneGroup([&] { commands.alignLefts(); }, QStringLiteral("Align lefts"));
    EXPECT_FLOAT_EQ(left(a), 70);
    EXPECT_FLOAT_EQ(left(b), 70);
    EXPECT_FLOAT_EQ(bottom(b), 20);
    // Takes back the redo at the end of expectOneGroup, so the mirrored run starts from the same
    // places.
    GlobalUndoManager.undo();
    // With x mirrored, the left that the user sees is the side with the greater x. The boxes now
    // meet at c's right side, 80: a stays 10 wide at 70..80, b takes 60..80.
    prefs.mirrorX = true;
    commands.alignLefts();
    EXPECT_FLOAT_EQ(right(a), 80);
    EXPECT_FLOAT_EQ(right(b), 80);
}

TEST_F(ArrangeCommandsTest, AlignUsesTheOneLockedShapeAsReferenceWhereverItStands)
{
    // The locked box stands in the middle of the list, so being the only locked shape has to
    // outweigh being selected last. Its top is at 10, which brings c from 30..40 down to 0..10.
    Shape *a = box(0, 0), *lockedBox = box(50, 0, 10, 10, true), *c = box(90, 30);
    selection.assign({a, lockedBox, c});
    expectOneGroup([&] { commands.alignTops(); }, QStringLiteral("Align tops"));
    EXPECT_FLOAT_EQ(bottom(c), 0);
    EXPECT_FLOAT_EQ(left(lockedBox), 50);
    GlobalUndoManager.undo();
    // Here centres are matched: the reference is centred at x = 55, so the two boxes of width 10
    // get their left sides at 50.
    commands.AlignShapesCenters();
    EXPECT_FLOAT_EQ(left(a), 50);
    EXPECT_FLOAT_EQ(left(c), 50);
}

TEST_F(ArrangeCommandsTest, TooFewShapesMakeNoGroup)
{
    Shape *a = box(0, 0), *b = box(20, 0);
    selection.assign({a, box(40, 0, 10, 10, true), box(60, 0, 10, 10, true)});
    commands.alignLefts();          // one unlocked shape, two locked: nothing to align with
    selection.assign({a, b});
    // With two shapes both are ends, and there is nothing between them to space out.
    commands.DistributeShapes(true, true, QStringLiteral("horizontal spaced"));
    selection.assign({a});
    commands.MoveShapesTogether('h');
    commands.SameWidth();
    commands.MoveShapesTogether('v');
    // The commands run one after another without a check in between; a single entry from any of
    // them shows up here.
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    // Asked separately, because a command that opens its group and then returns early would leave
    // the group open.
    EXPECT_FALSE(GlobalUndoManager.isGroupOpen());
}

TEST_F(ArrangeCommandsTest, DistributeSpacedLeavesEqualGaps)
{
    Shape *a = box(0, 0), *b = box(20, 0), *c = box(90, 0);
    // Selected out of order, yet placed by position: a and c are the ends. The span is 0..100, the
    // three widths take 30 of it, and the remaining 70 makes two gaps of 35.
    selection.assign({c, a, b});
    expectOneGroup([&] { commands.DistributeShapes(true, true, QStringLiteral("horizontal spaced")); },
                   QStringLiteral("Set selection positions"));
    EXPECT_FLOAT_EQ(left(a), 0);
    EXPECT_FLOAT_EQ(left(b), 45);   // 10 + 35
    EXPECT_FLOAT_EQ(left(c), 90);
}

TEST_F(ArrangeCommandsTest, DistributeCentredSpacesTheCentres)
{
    Shape *a = box(0, 0), *b = box(10, 0, 4, 4), *c = box(0, 0, 10, 10), *d = box(95, 0);
    c->translate(Point2(60, 0));
    // The centres start at 5, 12, 65 and 100. b is only 4 wide, so equal gaps and equal centre
    // steps would give different results; here b's centre goes to about 36.67 and c's to about
    // 68.33.
    selection.assign({a, b, c, d});
    commands.DistributeShapes(false, true, QStringLiteral("horizontal centers"));
    // Centres 5 .. 100 in three equal steps.
    EXPECT_FLOAT_EQ(left(b) + 2, 5 + 95.0f / 3);
    EXPECT_FLOAT_EQ(left(c) + 5, 5 + 2 * 95.0f / 3);
}

TEST_F(ArrangeCommandsTest, ALockedEndThatSortsInsideStaysWhereItIs)
{
    Shape *a = box(0, 0), *b = box(100, 0), *lockedEnd = box(30, 0, 10, 10, true);
    // The locked box is last in the list but lies between the other two. Even steps between the
    // centres 5 and 105 would put its centre at 55 and its left side at 50; being locked, it stays
    // at 30.
    selection.assign({a, b, lockedEnd});
    commands.DistributeShapes(false, true, QStringLiteral("horizontal centers"));
    EXPECT_FLOAT_EQ(left(lockedEnd), 30);
    EXPECT_FLOAT_EQ(left(a), 0);
}

TEST_F(ArrangeCommandsTest, SameHeightScalesToTheReferenceAndLeavesFlatShapes)
{
    // The reference height is 20, so a grows by a factor of 4 in height and keeps its width. The
    // flat shape would need 20 / 0, so it has to be left as it is.
    Shape *flat = box(0, 0, 20, 0), *a = box(20, 0, 10, 5), *ref = box(40, 0, 10, 20);
    selection.assign({flat, a, ref});
    expectOneGroup([&] { commands.SameHeight(); }, QStringLiteral("Scale Selection"));
    EXPECT_FLOAT_EQ(a->boundingBox().height, 20);
    EXPECT_FLOAT_EQ(a->boundingBox().width, 10);
    EXPECT_FLOAT_EQ(flat->boundingBox().height, 0);
    EXPECT_FLOAT_EQ(flat->boundingBox().width, 20);
}

TEST_F(ArrangeCommandsTest, SameWidthWithShiftKeepsProportions)
{
    // Shift stays held until the end of the test, past the command that reads it. Width 10 to 20
    // is a factor of 2, which then applies to the height as well: 5 becomes 10.
    HeldKeys shift(Qt::ShiftModifier);
    Shape *a = box(0, 0, 10, 5), *ref = box(40, 0, 20, 20);
    selection.assign({a, ref});
    commands.SameWidth();
    EXPECT_FLOAT_EQ(a->boundingBox().width, 20);
    EXPECT_FLOAT_EQ(a->boundingBox().height, 10);
}

TEST_F(ArrangeCommandsTest, AFlatReferenceScalesNothingToZero)
{
    // The reference has height 0, and matching it would scale a by 0 / 5 = 0.
    Shape *a = box(0, 0, 10, 5), *flatRef = box(40, 0, 20, 0);
    selection.assign({a, flatRef});
    commands.SameHeight();
    EXPECT_FLOAT_EQ(a->boundingBox().height, 5);
    // A determinant of zero would mean a collapsed transform that has no inverse, so no later
    // scaling could bring the shape back.
    EXPECT_NE(a->transform.determinant(), 0.0f);
}

TEST_F(ArrangeCommandsTest, MoveToThePageCentreAndToAMirroredEdge)
{
    Shape *a = box(0, 0), *b = box(20, 10);
    selection.assign({a, b});
    // The selection moves as one block: its bounds 0..30 by 0..20 are centred on (100, 50) and
    // become 85..115 by 40..60.
    commands.MoveToAnchor(0, 0, false);
    const Rect2 s = selection.bounds();
    EXPECT_FLOAT_EQ(s.x + s.width / 2, 100);
    EXPECT_FLOAT_EQ(s.y + s.height / 2, 50);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Move selection"));

    prefs.mirrorX = true;
    // The second move starts from the result of the first. Only x is aimed at an edge, so the
    // vertical centre is still 50 afterwards.
    commands.MoveToAnchorEdge(-1, 0, false);   // Move to Left: the right side when mirrored
    const Rect2 m = selection.bounds();
    EXPECT_FLOAT_EQ(m.x + m.width, 200);
    EXPECT_FLOAT_EQ(m.y + m.height / 2, 50);
}

TEST_F(ArrangeCommandsTest, TheLaserFormsMoveTheLaserNotTheShapes)
{
    // The box spans 10..40 by 20..30; the expected laser targets below are points of it.
    Shape *a = box(10, 20, 30, 10);
    selection.assign({a});
    const std::string before = state();
    // The first argument runs from -1 at the left to 1 at the right, the second has 1 at the top.
    // The last one asks for the laser instead of the shapes.
    commands.MoveToAnchor(-1, 1, true);   // upper left of the selection
    ASSERT_EQ(laser.targets.size(), 1);
    EXPECT_EQ(laser.targets.at(0), Point2(10, 30));
    // The edge form sets one axis and needs the head's position for the other: x = 7 comes from
    // the recorder, y = 30 from the top of the selection.
    commands.MoveToAnchorEdge(0, 1, true);   // top: x stays where the laser is
    EXPECT_EQ(laser.targets.at(1), Point2(7, 30));
    laser.answers = false;
    commands.MoveToAnchorEdge(0, 1, true);   // no position: the head is not sent anywhere
    // Still two targets, so the unanswered fetch sent nothing. As an ASSERT it also guards the
    // index 2 used below.
    ASSERT_EQ(laser.targets.size(), 2);
    {
        // Held Ctrl turns the plain form into the laser form, although the flag passed is false.
        // The target is the centre of the box, (25, 25).
        HeldKeys ctrl(Qt::ControlModifier);
        commands.MoveToAnchor(0, 0, false);
    }
    EXPECT_EQ(laser.targets.at(2), Point2(25, 25));
    // None of the four calls may have touched a shape or the history, whichever way the laser was
    // chosen.
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(ArrangeCommandsTest, MoveVerticallyTogetherStacksOnTheReference)
{
    Shape *far = box(0, 80, 10, 10), *near = box(0, 40, 10, 5), *ref = box(0, 0, 10, 10);
    // The farthest box is selected first, so the stacking has to follow position and not selection
    // order. The reference fills 0..10, the near box of height 5 goes to 10..15 and the far one to
    // 15..25.
    selection.assign({far, near, ref});
    expectOneGroup([&] { commands.MoveShapesTogether('v'); },
                   QStringLiteral("Move together vertically"));
    EXPECT_FLOAT_EQ(bottom(near), 10);
    EXPECT_FLOAT_EQ(bottom(far), 15);
    EXPECT_FLOAT_EQ(bottom(ref), 0);
}

TEST_F(ArrangeCommandsTest, ALockedReferenceOfEqualCentresNeverMoves)
{
    // All three boxes coincide, so sorting by centre cannot tell which one is the reference. The
    // locked one must still hold its place, with a packed against its left side at -10..0.
    Shape *a = box(0, 0), *b = box(0, 0), *lockedRef = box(0, 0, 10, 10, true);
    selection.assign({a, b, lockedRef});
    commands.MoveShapesTogether('h');
    EXPECT_FLOAT_EQ(left(lockedRef), 0);
    EXPECT_FLOAT_EQ(right(a), 0);
}

TEST_F(ArrangeCommandsTest, BreakApartMakesFourSelectedLinesOfARectangle)
{
    Shape *rect = box(0, 0, 20, 10);
    selection.assign({rect});
    expectOneGroup([&] { commands.BreakApartShapes(); }, QStringLiteral("Break apart"));
    EXPECT_FALSE(doc.indexOfShape(rect));
    ASSERT_EQ(selection.count(), 4);
    // The pieces together span the old 20 by 10, so they lie where the rectangle's sides were.
    Rect2 all = selection.bounds();
    EXPECT_FLOAT_EQ(all.width, 20);
    EXPECT_FLOAT_EQ(all.height, 10);
    for (Shape *piece : selection.shapes) {
        EXPECT_EQ(piece->type(), Shape::Kind_Path);
        EXPECT_EQ(piece->primitiveCount(), 1);
        // The pointer itself is compared: the pieces share the layer's setting and do not get one
        // of their own.
        EXPECT_EQ(piece->cutSetting, &layer.setting);
    }
}

TEST_F(ArrangeCommandsTest, BreakApartLeavesASelectedGroupAndLockedShapes)
{
    Shape *rect = box(0, 0, 20, 10);
    Shape *lockedBox = box(40, 0, 10, 10, true);
    GroupShape *group = groupOf({rectOn(&layer, 60, 0)});
    doc.addShape(group, true);
    selection.assign({rect, group, lockedBox});
    // Of the three selected shapes only the plain unlocked rectangle is broken up.
    commands.BreakApartShapes();
    EXPECT_TRUE(doc.indexOfShape(group));
    EXPECT_EQ(group->childCount(), 1);
    EXPECT_TRUE(doc.indexOfShape(lockedBox));
    // The rectangle's four sides make up this count, so the group and the locked box stay in the
    // document but drop out of the selection.
    EXPECT_EQ(selection.count(), 4);
    GlobalUndoManager.undo();
    EXPECT_TRUE(doc.indexOfShape(rect));
    // Undo brings back the selection as well as the rectangle.
    EXPECT_EQ(selection.count(), 3);
    EXPECT_TRUE(selection.contains(rect));
}

} // namespace

namespace {

// The turning, flipping, grouping and reordering commands on two unlocked boxes and a locked
// one: each records one entry under its name that undoes and redoes exactly, and the locked
// box never moves.
struct TransformCase
{
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores and wants no duplicates.
    const char *name;
    std::function<void(ArrangeCommands &)> run;
    const char *undoName;
};

// Deriving from ArrangeCommandsTest gives each row a new document, history and commands object.
class ArrangeTransformTest : public ArrangeCommandsTest,
                             public testing::WithParamInterface<TransformCase>
{
};

TEST_P(ArrangeTransformTest, OneEntryThatUndoesAndLeavesTheLockedShape)
{
    Shape *a = box(0, 0), *b = box(30, 0, 20, 10), *lockedBox = box(60, 0, 10, 10, true);
    selection.assign({a, b, lockedBox});
    const Rect2 lockedBefore = lockedBox->boundingBox();
    // The undo texts are plain Latin-1 literals in the table and become a QString only for the
    // comparison.
    expectOneGroup([&] { GetParam().run(commands); }, QString::fromLatin1(GetParam().undoName));
    const Rect2 lockedAfter = lockedBox->boundingBox();
    EXPECT_FLOAT_EQ(lockedAfter.x, lockedBefore.x);
    EXPECT_FLOAT_EQ(lockedAfter.y, lockedBefore.y);
    // Matters for the Group row: the two unlocked boxes get a common parent, while the locked one
    // must not be taken into the group.
    EXPECT_FALSE(lockedBox->parent);
}

// The table is built before any fixture exists, so the lambdas capture nothing and are handed the
// commands object by the running test. The angle 1.5707964 is a quarter turn in radians.
const TransformCase transformCases[] = {
    {"RotateClockwise", [](ArrangeCommands &c) { c.rotateSelection(1.5707964f); }, "Rotate Selection"},
    {"FlipHorizontal", [](ArrangeCommands &c) { c.flip(true); }, "Scale Selection"},
    {"FlipVertical", [](ArrangeCommands &c) { c.flip(false); }, "Scale Selection"},
    {"Group", [](ArrangeCommands &c) { c.groupSelection(); }, "Group shapes"},
    {"ToBack", [](ArrangeCommands &c) { c.changeDrawOrder(false, true); }, "Move selection back"},
    {"Backward", [](ArrangeCommands &c) { c.changeDrawOrder(false, false); }, "Move selection back"},
};

INSTANTIATE_TEST_SUITE_P(Commands, ArrangeTransformTest, testing::ValuesIn(transformCases),
                         [](const testing::TestParamInfo<TransformCase> &info) { return info.param.name; });

TEST_F(ArrangeCommandsTest, TheLockedShapeCountsForTheCentreOfTheTurn)
{
    Shape *a = box(0, 0), *lockedBox = box(90, 0, 10, 10, true);
    // The bounds of both boxes are 0..100 by 0..10. If the locked one were left out, a would turn
    // about its own centre and stay at (5, 5).
    selection.assign({a, lockedBox});
    // Centre (50, 5): a's centre (5, 5) turns clockwise to (50, 50).
    commands.rotateSelection(1.5707964f);
    EXPECT_NEAR(a->boundingBox().center().x, 50, 1e-3);
    EXPECT_NEAR(a->boundingBox().center().y, 50, 1e-3);
    GlobalUndoManager.undo();
    // One mirrored axis turns the other way: to (50, -40).
    prefs.mirrorY = true;
    commands.rotateSelection(1.5707964f);
    EXPECT_NEAR(a->boundingBox().center().y, -40, 1e-3);
    GlobalUndoManager.undo();
    // Both mirrored: the turn is as given again.
    prefs.mirrorX = true;
    commands.rotateSelection(1.5707964f);
    EXPECT_NEAR(a->boundingBox().center().y, 50, 1e-3);
}

TEST_F(ArrangeCommandsTest, FlipMirrorsAboutTheWholeSelection)
{
    Shape *a = box(0, 0), *lockedBox = box(90, 0, 10, 10, true);
    selection.assign({a, lockedBox});
    // The mirror axis is the middle of the bounds 0..100, x = 50, so a goes from 0..10 to 90..100,
    // onto the locked box. About its own centre it would not have moved.
    commands.flip(true);
    EXPECT_NEAR(left(a), 90, 1e-3);
    EXPECT_NEAR(left(lockedBox), 90, 1e-3);
}

TEST_F(ArrangeCommandsTest, NothingToActOnRecordsNothing)
{
    Shape *a = box(0, 0), *l1 = box(20, 0, 10, 10, true), *l2 = box(40, 0, 10, 10, true);
    // With both selected shapes locked, the four commands below have nothing that they may change.
    selection.assign({l1, l2});
    commands.rotateSelection(1);
    commands.flip(true);
    commands.changeDrawOrder(true, true);
    commands.ungroupSelection();
    selection.assign({a, l1, l2});   // one unlocked shape does not make a group
    commands.groupSelection();
    // An empty selection has no last shape that could serve as the mirror line.
    selection.assign({});
    commands.mirrorAcrossLine();
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    EXPECT_FALSE(GlobalUndoManager.isGroupOpen());
}

TEST_F(ArrangeCommandsTest, UngroupTakesOnlyUnlockedGroups)
{
    GroupShape *open = groupOf({rectOn(&layer, 0, 0), rectOn(&layer, 20, 0)});
    GroupShape *closed = groupOf({rectOn(&layer, 40, 0), rectOn(&layer, 60, 0)});
    doc.addShape(open, true);
    doc.addShape(closed, true);
    closed->setUser(Shape::locked, true);
    selection.assign({open, closed});
    // The helper also undoes the ungrouping, so the open group has to come back exactly; the redo
    // then leaves it dissolved for the checks below.
    expectOneGroup([&] { commands.ungroupSelection(); }, QStringLiteral("Ungroup shapes"));
    EXPECT_FALSE(doc.indexOfShape(open));
    EXPECT_TRUE(doc.indexOfShape(closed));
}

// Mirror Across Line: the last selected shape is the line; a cubic counts when its quarter
// points lie within 0.25 of the chord. A symmetric bulge of handle offset h puts the midpoint
// 0.75 h off the chord and the quarter points 0.5625 h.
struct MirrorCase
{
    const char *name;
    float midpointOffset;     // of a cubic from (0, 0) to (20, 0); < 0: a straight line
    bool locked;              // the line shape
    bool mirrors;
};

class MirrorAcrossLineTest : public ArrangeCommandsTest, public testing::WithParamInterface<MirrorCase>
{
};

TEST_P(MirrorAcrossLineTest, ReflectsAcrossTheChordOrDoesNothing)
{
    const MirrorCase &c = GetParam();
    Shape *a = box(5, 10, 4, 4);
    // Turns the wanted midpoint offset into the handle offset: 0.3 gives h = 0.4. The straight
    // line's negative value gives an h that is not used.
    const float h = c.midpointOffset / 0.75f;
    PathShape *line = c.midpointOffset < 0 ? makePolyline({{0, 0}, {20, 0}})
                                           : makeCubic({0, 0}, {5, h}, {15, h}, {20, 0});
    line->cutSetting = &layer.setting;
    doc.addShape(line, true);
    line->setUser(Shape::locked, c.locked);
    // The line comes last, which is what makes it the mirror line and a the shape to reflect.
    selection.assign({a, line});
    const std::string before = state();
    commands.mirrorAcrossLine();
    // A curve that bends too much must leave both the history and the document alone.
    if (!c.mirrors) {
        EXPECT_FALSE(GlobalUndoManager.canUndo());
        EXPECT_EQ(state(), before);
        return;
    }
    // The reflection is a copy; the shape stays.
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Mirror Selection"));
    EXPECT_TRUE(doc.indexOfShape(a));
    bool found = false;
    for (Shape *s = doc.firstShape(); s; s = s->nextShape()) {
        const Rect2 r = s->boundingBox();
        // The copy is recognised by its width of 4, which the reflection keeps; the line is 20
        // wide. The pointer tests leave out the original, which has the same width.
        if (s != line && s != a && std::fabs(r.width - 4) < 1e-3) {
            EXPECT_NEAR(r.x, 5, 1e-3);
            EXPECT_NEAR(r.y, -14, 1e-3);   // 10..14 reflected across y = 0
            found = true;
        }
    }
    // If no copy were made, the checks inside the loop would not run at all, and only this line
    // would fail.
    EXPECT_TRUE(found);
    GlobalUndoManager.undo();
    EXPECT_EQ(state(), before);
}

// A locked line still serves, as it is not moved itself. The two cubics lie on either side of the
// tolerance: an offset of 0.2 stays within 0.25 throughout, while 0.3 gives 0.225 at the first and
// third quarter points but 0.3 at the middle one, which decides.
const MirrorCase mirrorCases[] = {
    {"StraightLine", -1, false, true},
    {"LockedLine", -1, true, true},
    {"CubicWithinTolerance", 0.2f, false, true},
    {"CubicTooCurved", 0.3f, false, false},
};

INSTANTIATE_TEST_SUITE_P(Lines, MirrorAcrossLineTest, testing::ValuesIn(mirrorCases),
                         [](const testing::TestParamInfo<MirrorCase> &info) { return info.param.name; });

TEST_F(ArrangeCommandsTest, MirrorAcrossALineAtAnAngle)
{
    // Across y = x the box at (10..12, 0..2) lands at (0..2, 10..12).
    Shape *a = box(10, 0, 2, 2);
    PathShape *line = makePolyline({{0, 0}, {20, 20}});
    doc.addShape(line, true);
    selection.assign({a, line});
    commands.mirrorAcrossLine();
    ASSERT_TRUE(GlobalUndoManager.canUndo());
    // Only the line, a and the copy are expected, so whichever shape is neither of the first two
    // is taken as the copy.
    Shape *mirrored = nullptr;
    for (Shape *s = doc.firstShape(); s; s = s->nextShape())
        if (s != line && s != a)
            mirrored = s;
    ASSERT_TRUE(mirrored);
    EXPECT_NEAR(mirrored->boundingBox().x, 0, 1e-3);
    EXPECT_NEAR(mirrored->boundingBox().y, 10, 1e-3);
}

TEST_F(ArrangeCommandsTest, MirrorWithOnlyTheLineOrAShapeThatIsNoSegmentRecordsNothing)
{
    PathShape *line = makePolyline({{0, 0}, {20, 0}});
    doc.addShape(line, true);
    Shape *a = box(0, 10);
    selection.assign({line});
    commands.mirrorAcrossLine();          // nothing left to reflect
    // The order counts: a is last and is taken as the mirror line, although a proper line is
    // selected too.
    selection.assign({line, a});          // a rectangle is no line
    commands.mirrorAcrossLine();
    // All three points lie on one straight line, but the path has two segments and so does not
    // count as a line.
    PathShape *twoSegments = makePolyline({{0, 0}, {10, 0}, {20, 0}});
    doc.addShape(twoSegments, true);
    selection.assign({a, twoSegments});
    commands.mirrorAcrossLine();
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

} // namespace

// Move to Laser Position and the head's position read for it, against a device that answers or not.
#include "DialogScript.h"
#include "FakeJobProtocol.h"
#include "LaserMoves.h"
#include "ProgramPointers.h"
#include "UndoManager.h"

namespace {

// The bed set here is 300 by 200 with its centre at (150, 100), while the page area of the base
// fixture stays 200 by 100. The different centres show which of the two a move used.
class MoveToLaserTest : public ArrangeCommandsTest
{
protected:
    MoveToLaserTest()
    {
        WorkArea::instance().width = 300;
        WorkArea::instance().height = 200;
        device.position = Point2(120, 80);
    }
    ~MoveToLaserTest() override
    {
        // The global protocol pointer may point at the member device. The destructor body runs
        // before members are destroyed, so the pointer is cleared while device still exists.
        CurrentProtocol = nullptr;
        WorkArea::instance().width = 0;
        WorkArea::instance().height = 0;
    }
    FakeJobProtocol device;
    LaserMoves moves{nullptr, nullptr};
    DialogScript script;
};

TEST_F(MoveToLaserTest, TheJobOriginPointGoesUnderTheHeadOrToTheBedCentre)
{
    // Anchors count from 0 to 2 here, v from the top down: (0, 2) is the lower left and (2, 0) the
    // upper right. This differs from the -1..1 of MoveToAnchor, where 1 is the top.
    const struct { bool device, answers; int h, v; Point2 at; bool toldFailure; } rows[] = {
        {true, true, 0, 2, Point2(120, 80), false},  // lower left under the head
        {true, true, 2, 0, Point2(120, 80), false},  // upper right under the head
        {false, false, 0, 2, Point2(150, 100), false}, // no device: the bed's centre
        // No answer: stays, and the user hears of it; sent to the bed's centre, the design would
        // land away from the head with no word of why.
        {true, false, 0, 2, Point2(10, 20), true},
    };
    for (const auto &r : rows) {
        Shape *a = box(10, 20, 30, 10);
        selection.assign({a});
        CurrentProtocol = r.device ? &device : nullptr;
        device.positionKnown = r.answers;
        // The script collects questions over all rows, so each row compares with the count at its
        // own start.
        const int told = script.questions().size();
        moves.moveSelectionToLaser(selection, GlobalUndoManager, &prefs, r.h, r.v);
        const Rect2 b = a->boundingBox();
        EXPECT_EQ(b.anchorPoint(r.h, r.v), r.toldFailure ? b.anchorPoint(0, 2) : r.at) << r.h << r.v;
        if (r.toldFailure) {
            // Exactly one message: the failure is neither silent nor reported twice.
            ASSERT_EQ(script.questions().size(), told + 1);
            EXPECT_EQ(script.questions().last().text, QLatin1String("Unable to query the current position of the laser"));
        } else {
            EXPECT_EQ(script.questions().size(), told);
        }
        selection.assign({});
    }
}

TEST_F(MoveToLaserTest, ALockedSelectionStaysButThePositionIsRead)
{
    Shape *a = box(10, 20, 30, 10, true);
    selection.assign({a});
    CurrentProtocol = &device;
    // Drops calls recorded so far, so the GetPosition found below comes from this move.
    device.calls.clear();
    moves.moveSelectionToLaser(selection, GlobalUndoManager, &prefs, 0, 2);
    EXPECT_EQ(a->boundingBox().anchorPoint(0, 2), Point2(10, 20));
    EXPECT_TRUE(device.calls.contains(QStringLiteral("GetPosition")));
}

} // namespace
