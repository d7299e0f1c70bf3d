// Moving shapes as an undo step, and groups of steps, each done, undone and redone against the
// document state before and after.
#include "DocumentFixtures.h"
#include "UndoGroup.h"
#include "UndoManager.h"
#include "UndoMoveShapes.h"

#include <gtest/gtest.h>

namespace {

// Checks steps that shift shapes by an offset, singly and inside a group of steps. Constructing a
// step already performs the move, so the tests build one, look at the document, and then call undo
// and redo on it. The fixture gives them two single rectangles and a group of two more, while a
// recorder collects the notifications sent. Whole states are compared as string lists, so a change
// to another shape in the document shows up too. Tests about merging overwrite the time stamp,
// which keeps their result independent of how fast they run.
class UndoMoveShapesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        a = rectOn(&layer, 0, 0);
        b = rectOn(&layer, 20, 0);
        group = groupOf({rectOn(&layer, 0, 20), rectOn(&layer, 20, 20)});
        doc.addShape(a, true);
        doc.addShape(b, true);
        doc.addShape(group, true);
    }

    // Construction performs the step; undo must give the state before, redo the state after.
    void expectDoUndoRedo(const std::function<UndoNode *()> &make)
    {
        // Must be taken before make() runs, because the constructor of the step already changes
        // the document.
        const QStringList before = documentState(doc);
        std::unique_ptr<UndoNode> stepDone(make());
        const QStringList after = documentState(doc);
        // Guards the checks below: a step that did nothing would pass all of them.
        EXPECT_NE(after, before);
        stepDone->undo();
        EXPECT_EQ(documentState(doc), before);
        stepDone->redo();
        EXPECT_EQ(documentState(doc), after);
        // The second undo shows that redo left the step able to go back again. It also returns the
        // document to its starting state, so a test can call this helper several times in a row.
        stepDone->undo();
        EXPECT_EQ(documentState(doc), before);
    }

    // The move happens in the constructor; the stamp is replaced afterwards and matters only to a
    // later mergeWith. The caller owns the returned step.
    UndoMoveShapes *moveAt(const QVector<Shape *> &shapes, Point2 d, int timeMs)
    {
        auto *m = new UndoMoveShapes(shapes, d);
        m->timeStampMs = timeMs;
        return m;
    }

    // Declared before doc and so destroyed after it; the shapes were made with its address.
    TestLayer layer{1};
    ProjectDocument doc;
    EventRecorder window;
    Shape *a = nullptr;
    Shape *b = nullptr;
    GroupShape *group = nullptr;
};

TEST_F(UndoMoveShapesTest, DoUndoRedo)
{
    expectDoUndoRedo([&] { return new UndoMoveShapes(QVector<Shape *>{a, group}, Point2(3, -2)); });
    // Neither 0.1 nor 0.7 has an exact float value, so this offset brings rounding into the round
    // trip, which 3 and -2 do not.
    expectDoUndoRedo([&] { return new UndoMoveShapes(b, Point2(0.1f, 0.7f)); });
}

TEST_F(UndoMoveShapesTest, MovesTheTransformAndTellsTheMainWindow)
{
    // The null entry between the two shapes has to be passed over, not dereferenced.
    UndoMoveShapes move(QVector<Shape *>{a, nullptr, group}, Point2(5, 1));
    EXPECT_EQ(window.take(), (QVector<int>{LE_SelectionGeometryChanged, LE_ShapesModified}));
    // The shape starts with dx 5, so an offset of 5 gives 10, while the group starts at 0 and ends
    // at 5.
    EXPECT_FLOAT_EQ(a->transform.dx, 10);
    EXPECT_FLOAT_EQ(group->transform.dx, 5);
    EXPECT_TRUE(group->firstChild()->transform.dx == 5.0f);   // own transform untouched
    // The child's box starts at x 0 and lands on 5 through the group's transform alone. Moving the
    // child as well would shift it twice, to 10.
    EXPECT_FLOAT_EQ(group->firstChild()->boundingBox().x, 5);
    EXPECT_EQ(move.name(), QStringLiteral("Move selection"));
    EXPECT_EQ(move.kind(), UndoNode::Kind_MoveShapes);
    move.undo();
    // The first take() emptied the recorder, so this list holds what undo sent and nothing from
    // the construction.
    EXPECT_EQ(window.take(), (QVector<int>{LE_SelectionGeometryChanged, LE_ShapesModified}));
}

TEST_F(UndoMoveShapesTest, LockedShapesStayButCountForMerging)
{
    a->setUser(Shape::locked, true);
    const Rect2 locked = a->boundingBox();
    std::unique_ptr<UndoMoveShapes> first(moveAt({a, b}, Point2(1, 0), 1000));
    EXPECT_EQ(a->boundingBox(), locked);
    EXPECT_FLOAT_EQ(b->boundingBox().x, 21);
    // Undo has to pass over the locked shape as well, or it would shift by -1 although it was
    // never moved.
    first->undo();
    EXPECT_EQ(a->boundingBox(), locked);
    EXPECT_FLOAT_EQ(b->boundingBox().x, 20);
    first->redo();
    // The same two shapes in the other order, 100 ms later: the order of the selection must not
    // prevent a merge.
    std::unique_ptr<UndoMoveShapes> second(moveAt({b, a}, Point2(1, 0), 1100));
    EXPECT_TRUE(second->mergeWith(first.get()));
}

TEST_F(UndoMoveShapesTest, MovesOfTheSameShapesWithin300MsMerge)
{
    struct Row {
        const char *what;
        int laterMs;
        bool sameShapes;
        bool merged;
    };
    const Row rows[] = {{"same time", 5000, true, true},
                        {"300 ms", 5300, true, true},
                        {"301 ms", 5301, true, false},
                        {"other selection", 5100, false, false}};
    for (const Row &row : rows) {
        std::unique_ptr<UndoMoveShapes> first(moveAt({a, b}, Point2(1, 2), 5000));
        std::unique_ptr<UndoMoveShapes> later(
                moveAt(row.sameShapes ? QVector<Shape *>{b, a} : QVector<Shape *>{a, group},
                       Point2(3, 4), row.laterMs));
        // The later step is asked to absorb the earlier one, so the combined result ends up in the
        // later step.
        EXPECT_EQ(later->mergeWith(first.get()), row.merged) << row.what;
        if (row.merged) {
            // The offsets add up, (1, 2) + (3, 4) = (4, 6), and the later stamp stays, so the next
            // move is timed from the latest one.
            EXPECT_EQ(later->offset, Point2(4, 6)) << row.what;
            EXPECT_EQ(later->timeStampMs, row.laterMs);
        }
        later->undo();
        first->undo();
    }
}

TEST_F(UndoMoveShapesTest, AnotherCountOrAnotherKindNeverMerges)
{
    std::unique_ptr<UndoMoveShapes> first(moveAt({a, b}, Point2(1, 0), 0));
    // Only 10 ms apart and with a shape in common, so the differing count alone is what prevents
    // the merge.
    std::unique_ptr<UndoMoveShapes> fewer(moveAt({a}, Point2(1, 0), 10));
    EXPECT_FALSE(fewer->mergeWith(first.get()));
    UndoGroup notAMove(QStringLiteral("x"));
    EXPECT_FALSE(fewer->mergeWith(&notAMove));
    // A null step is answered with false, so a caller with no earlier step needs no check of its
    // own.
    EXPECT_FALSE(fewer->mergeWith(nullptr));
}

// The time of day restarts at midnight: a move made just after it follows one made just before
// it, while a stamp from later in the day belongs to a move a day minus the difference ago.
TEST_F(UndoMoveShapesTest, MergeWindowSpansMidnightButNeverReachesBackADay)
{
    const int dayMs = 24 * 60 * 60 * 1000;
    // Stamped 86399900; the next is 150. The plain difference is negative, but with a day added it
    // is 250 ms, inside the window of 300.
    std::unique_ptr<UndoMoveShapes> beforeMidnight(moveAt({a}, Point2(1, 0), dayMs - 100));
    std::unique_ptr<UndoMoveShapes> afterMidnight(moveAt({a}, Point2(1, 0), 150));
    EXPECT_TRUE(afterMidnight->mergeWith(beforeMidnight.get()));

    // From 20:00 to 8:00 the difference is minus twelve hours. Adding a day makes it plus twelve
    // hours, far outside the window.
    std::unique_ptr<UndoMoveShapes> evening(moveAt({a}, Point2(1, 0), 20 * 3600 * 1000));
    std::unique_ptr<UndoMoveShapes> nextMorning(moveAt({a}, Point2(1, 0), 8 * 3600 * 1000));
    EXPECT_FALSE(nextMorning->mergeWith(evening.get()));
}

TEST_F(UndoMoveShapesTest, MergedMovesUndoToBeforeTheFirst)
{
    UndoManager undo;
    const QStringList before = documentState(doc);
    auto *first = new UndoMoveShapes(QVector<Shape *>{a, b}, Point2(1, 0));
    undo.addUndo(first);
    auto *second = new UndoMoveShapes(QVector<Shape *>{a, b}, Point2(0, 2));
    // Equal stamps make the merge certain, however long the lines between the two constructions
    // take.
    second->timeStampMs = first->timeStampMs;
    undo.addUndo(second);
    const QStringList after = documentState(doc);
    // Asserted because the rest depends on it: with two entries, a single undo would take back
    // only (0, 2).
    ASSERT_EQ(undo.undoList.count, 1);
    undo.undo();
    EXPECT_EQ(documentState(doc), before);
    undo.redo();
    EXPECT_EQ(documentState(doc), after);
}

TEST_F(UndoMoveShapesTest, MovesSeparatedByAnotherStepStayTwo)
{
    UndoManager undo;
    auto *first = new UndoMoveShapes(QVector<Shape *>{a}, Point2(1, 0));
    undo.addUndo(first);
    undo.addUndo(new UndoGroup(QStringLiteral("between")));   // a group is never a move
    auto *second = new UndoMoveShapes(QVector<Shape *>{a}, Point2(1, 0));
    // With equal stamps, time is no reason to keep the moves apart; only the step between them is.
    second->timeStampMs = first->timeStampMs;
    undo.addUndo(second);
    EXPECT_EQ(undo.undoList.count, 3);
}

TEST_F(UndoMoveShapesTest, GroupOfStepsDoUndoRedo)
{
    // The children are built inside the callable because each one moves its shapes at once, and
    // the state before has to be read ahead of that. Both move the first rectangle, by (1, 1) and
    // then (-4, 0), which leaves it at (-3, 1) from its start. Inserting after null puts the newer
    // step at the head.
    expectDoUndoRedo([&] {
        auto *g = new UndoGroup(QStringLiteral("Arrange"));
        g->children.insertAfter(nullptr, new UndoMoveShapes(a, Point2(1, 1)));
        g->children.insertAfter(nullptr, new UndoMoveShapes(QVector<Shape *>{a, group},
                                                            Point2(-4, 0)));
        return g;
    });
}

TEST_F(UndoMoveShapesTest, TheTimeStampIsTheTimeOfDay)
{
    const int now = UndoMoveShapes::timeOfDayMs();
    UndoMoveShapes m(a, Point2(0, 0));
    EXPECT_GE(m.timeStampMs, 0);
    EXPECT_LT(m.timeStampMs, 24 * 60 * 60 * 1000);
    // The remainder covers a midnight between the two readings. With 86399990 and then 5 the
    // difference is 86399985, and modulo 86399000 that leaves 985, still within a second. An
    // ordinary difference is far below the modulus and passes through unchanged.
    EXPECT_LE(std::abs(m.timeStampMs - now) % (24 * 60 * 60 * 1000 - 1000), 1000);
}

} // namespace
