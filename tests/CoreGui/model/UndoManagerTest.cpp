// The undo history: pushing, grouping, merging, appending, undo and redo, and what the main
// window is told about each.
#include "DocumentFixtures.h"
#include "UndoGroup.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

namespace {

// A step that logs what is done to it into a shared journal.
class JournalStep : public UndoNode
{
public:
    // Keeps only the pointer to the journal. The journal must outlive the step, because the
    // destructor still writes to it.
    JournalStep(QStringList *journal, const QString &name, int kind = Kind_Plain)
        : journal(journal), stepName(name), stepKind(kind)
    {
    }
    // Logging the deletion lets the tests see when the manager gives up a step, and in which
    // order.
    ~JournalStep() override { journal->append(QStringLiteral("delete ") + stepName); }

    QString name() const override { return stepName; }
    void undo() override { journal->append(QStringLiteral("undo ") + stepName); }
    void redo() override { journal->append(QStringLiteral("redo ") + stepName); }
    int kind() const override { return stepKind; }
    // Answers with a preset flag whatever the other step is, so a test decides the outcome before
    // pushing.
    bool cancelsWith(UndoNode *) override { return cancels; }
    // Called on the new step with the one before it. Returning true means this step has taken over
    // the other's work; the manager then deletes the previous step and keeps this one.
    bool mergeWith(UndoNode *previous) override
    {
        if (!merges)
            return false;
        journal->append(stepName + QStringLiteral(" absorbs ") + previous->name());
        return true;
    }

    QStringList *journal;
    QString stepName;
    int stepKind;
    bool cancels = false;
    bool merges = false;
};

// Lists names from head to tail, which is newest first in the undo list and in a group's children,
// and most recently undone first in the redo list.
QStringList names(const MinList &list)
{
    QStringList out;
    for (MinNode *n = list.head; n; n = n->next)
        out << static_cast<UndoNode *>(n)->name();
    return out;
}

class UndoManagerTest : public testing::Test
{
protected:
    // Returns a raw pointer; the manager takes ownership when the step is handed to it.
    JournalStep *step(const QString &name, int kind = UndoNode::Kind_Plain)
    {
        return new JournalStep(&journal, name, kind);
    }

    // Members are destroyed in reverse order, so the journal has to be declared before the
    // manager, whose destructor deletes steps that still write to it.
    QStringList journal;
    EventRecorder window;
    UndoManager undo;
};

TEST_F(UndoManagerTest, EmptyHistoryHasNothingToDoOrShow)
{
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(undo.undoText(), QString());
    EXPECT_EQ(undo.redoText(), QString());
    // On an empty history each of these calls must return quietly, without an event; a null step
    // is ignored as well.
    undo.undo();
    undo.redo();
    undo.mergeLastTwo();
    undo.addUndo(nullptr);
    undo.endGroup();   // no group open
    EXPECT_TRUE(window.types.isEmpty());
}

TEST_F(UndoManagerTest, PushUndoAndRedoNotifyTheMainWindow)
{
    undo.addUndo(step(QStringLiteral("a")));
    EXPECT_EQ(window.take(), (QVector<int>{LE_Repaint, LE_UndoAdded}));
    EXPECT_EQ(undo.undoText(), QStringLiteral("a"));

    undo.undo();
    EXPECT_EQ(window.take(), (QVector<int>{LE_Repaint, LE_UndoRedone}));
    EXPECT_EQ(undo.redoText(), QStringLiteral("a"));
    EXPECT_FALSE(undo.canUndo());

    undo.redo();
    EXPECT_EQ(window.take(), (QVector<int>{LE_Repaint, LE_UndoRedone}));
    // The push itself leaves no entry: addUndo() does not run the step, as its change has already
    // been made.
    EXPECT_EQ(journal, (QStringList{"undo a", "redo a"}));
    EXPECT_TRUE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
}

TEST_F(UndoManagerTest, UndoThenRedoLeavesBothListsAsTheyWere)
{
    undo.addUndo(step(QStringLiteral("a")));
    undo.addUndo(step(QStringLiteral("b")));
    // One undo first, so that both lists hold a step: a can be undone and b redone. The next undo
    // and redo must return to exactly that.
    undo.undo();
    const QStringList undoBefore = names(undo.undoList);
    const QStringList redoBefore = names(undo.redoList);
    undo.undo();
    undo.redo();
    EXPECT_EQ(names(undo.undoList), undoBefore);
    EXPECT_EQ(names(undo.redoList), redoBefore);
    EXPECT_EQ(journal, (QStringList{"undo b", "undo a", "redo a"}));
}

TEST_F(UndoManagerTest, PushAfterUndoDeletesTheRedoSteps)
{
    undo.addUndo(step(QStringLiteral("a")));
    undo.addUndo(step(QStringLiteral("b")));
    undo.undo();
    undo.undo();
    journal.clear();
    undo.addUndo(step(QStringLiteral("c")));
    // b was undone first and a after it, so a is at the head of the redo list.
    EXPECT_EQ(journal, (QStringList{"delete a", "delete b"}));   // head first
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(names(undo.undoList), (QStringList{"c"}));
}

TEST_F(UndoManagerTest, PushInsideAnOpenGroupAlsoEmptiesRedo)
{
    undo.addUndo(step(QStringLiteral("a")));
    undo.undo();
    undo.beginGroup();
    undo.addUndo(step(QStringLiteral("b")));
    // The redo steps go at the push itself, without waiting for the group to close.
    EXPECT_FALSE(undo.canRedo());
    EXPECT_FALSE(undo.canUndo());   // b waits in the group
    undo.endGroup();
    EXPECT_EQ(undo.undoText(), QStringLiteral("b"));
}

TEST_F(UndoManagerTest, AnEmptyGroupLeavesNoTrace)
{
    undo.addUndo(step(QStringLiteral("a")));
    // Drops the events of the first push, so anything recorded later would come from the empty
    // group.
    window.take();
    undo.beginGroup();
    undo.setGroupName(QStringLiteral("nothing"));
    undo.endGroup();
    EXPECT_TRUE(window.types.isEmpty());
    EXPECT_EQ(names(undo.undoList), (QStringList{"a"}));
    EXPECT_FALSE(undo.isGroupOpen());
}

TEST_F(UndoManagerTest, AGroupOfOneStepPushesTheStepItself)
{
    undo.beginGroup();
    undo.setGroupName(QStringLiteral("Command"));
    undo.addUndo(step(QStringLiteral("only")));
    undo.endGroup();
    // The group name is discarded along with the group; the user sees the step's own name.
    EXPECT_EQ(undo.undoText(), QStringLiteral("only"));
    EXPECT_EQ(undo.newestUndo()->kind(), UndoNode::Kind_Plain);
}

TEST_F(UndoManagerTest, AGroupUndoesNewestFirstAndRedoesOldestFirst)
{
    undo.beginGroup();
    undo.setGroupName(QStringLiteral("Command"));
    undo.addUndo(step(QStringLiteral("first")));
    undo.addUndo(step(QStringLiteral("second")));
    undo.endGroup();
    EXPECT_EQ(undo.undoText(), QStringLiteral("Command"));
    EXPECT_EQ(undo.undoList.count, 1);
    journal.clear();
    undo.undo();
    undo.redo();
    // Children are kept newest first. Undo runs from head to tail and redo from tail to head, so
    // each step meets the state it was recorded against.
    EXPECT_EQ(journal, (QStringList{"undo second", "undo first", "redo first", "redo second"}));
}

TEST_F(UndoManagerTest, NestedGroupsNameTheOuterOneOnly)
{
    undo.beginGroup();
    undo.beginGroup();
    // Set while the inner group is open, yet the name goes to the outermost one; the inner group
    // stays nameless.
    undo.setGroupName(QStringLiteral("Outer"));
    undo.addUndo(step(QStringLiteral("a")));
    undo.addUndo(step(QStringLiteral("b")));
    undo.endGroup();
    undo.addUndo(step(QStringLiteral("c")));
    undo.endGroup();
    ASSERT_EQ(undo.undoList.count, 1);
    // The cast holds because the outer group has two children, c and the inner group. With a
    // single child, that child would have been pushed instead.
    auto *outer = static_cast<UndoGroup *>(undo.newestUndo());
    EXPECT_EQ(outer->name(), QStringLiteral("Outer"));
    EXPECT_EQ(names(outer->children), (QStringList{"c", ""}));
    // The inner group was closed before c was added, so it is the older child and sits at the
    // tail.
    auto *inner = static_cast<UndoGroup *>(outer->children.tail);
    EXPECT_EQ(names(inner->children), (QStringList{"b", "a"}));
}

TEST_F(UndoManagerTest, MergeAndCancelNeedTwoStepsThatTakePart)
{
    struct Row {
        const char *what;
        int previousKind;
        int stepKind;
        bool merged;
    };
    // Kind 0 is a plain step. The new step is willing to merge in each row, so where a plain step
    // is involved it is the kind alone that prevents it.
    const Row rows[] = {{"both take part", 2, 2, true},
                        {"plain newest step", 0, 2, false},
                        {"plain new step", 2, 0, false}};
    for (const Row &row : rows) {
        // Declared before the manager, which logs deletions when it is destroyed at the end of
        // each pass.
        QStringList log;
        UndoManager local;
        local.addUndo(new JournalStep(&log, QStringLiteral("old"), row.previousKind));
        auto *fresh = new JournalStep(&log, QStringLiteral("new"), row.stepKind);
        fresh->merges = true;
        local.addUndo(fresh);
        EXPECT_EQ(local.undoList.count, row.merged ? 1 : 2) << row.what;
        EXPECT_EQ(log.contains(QStringLiteral("new absorbs old")), row.merged) << row.what;
        // Must be checked while the manager is still alive, since its destructor would log "delete
        // old" for the unmerged rows too.
        EXPECT_EQ(log.contains(QStringLiteral("delete old")), row.merged) << row.what;
    }
}

TEST_F(UndoManagerTest, StepsThatCancelBothGoAway)
{
    undo.addUndo(step(QStringLiteral("keep")));
    undo.addUndo(step(QStringLiteral("old"), 3));
    auto *fresh = step(QStringLiteral("new"), 3);
    fresh->cancels = true;
    journal.clear();
    window.take();
    undo.addUndo(fresh);
    // Both changes are already in effect at the push, so they are undone newest first before the
    // steps are deleted. That leaves the state as it was after "keep".
    EXPECT_EQ(journal, (QStringList{"undo new", "undo old", "delete old", "delete new"}));
    EXPECT_EQ(names(undo.undoList), (QStringList{"keep"}));
    // The history got shorter, but the main window receives the same events as for an ordinary
    // push.
    EXPECT_EQ(window.take(), (QVector<int>{LE_Repaint, LE_UndoAdded}));
}

TEST_F(UndoManagerTest, TheLimitDropsTheOldestStep)
{
    undo.undoLimit = 2;
    undo.addUndo(step(QStringLiteral("a")));
    undo.addUndo(step(QStringLiteral("b")));
    undo.addUndo(step(QStringLiteral("c")));
    // The third push exceeds the limit of 2, so a is removed from the tail and deleted.
    EXPECT_EQ(names(undo.undoList), (QStringList{"c", "b"}));
    EXPECT_TRUE(journal.contains(QStringLiteral("delete a")));
}

TEST_F(UndoManagerTest, AppendWrapsTheNewestStepInAGroupNamedLikeIt)
{
    undo.addUndo(step(QStringLiteral("Draw line")));
    window.take();
    undo.appendToLastUndo(step(QStringLiteral("point 1")));
    // The newest step is already a group by now, so this one joins it instead of causing another
    // level of nesting.
    undo.appendToLastUndo(step(QStringLiteral("point 2")));
    // Neither the text nor the number of steps has changed and there was no redo list to empty, so
    // nothing is announced.
    EXPECT_TRUE(window.types.isEmpty());
    ASSERT_EQ(undo.undoList.count, 1);
    auto *group = static_cast<UndoGroup *>(undo.newestUndo());
    EXPECT_EQ(group->kind(), UndoNode::Kind_Group);
    EXPECT_EQ(group->name(), QStringLiteral("Draw line"));
    EXPECT_EQ(names(group->children), (QStringList{"point 2", "point 1", "Draw line"}));
}

TEST_F(UndoManagerTest, AppendOnAnEmptyHistoryOrInAGroupIsAPush)
{
    undo.appendToLastUndo(step(QStringLiteral("a")));
    EXPECT_EQ(names(undo.undoList), (QStringList{"a"}));
    undo.beginGroup();
    undo.appendToLastUndo(step(QStringLiteral("b")));
    undo.appendToLastUndo(step(QStringLiteral("c")));
    undo.endGroup();
    // With a group open, the appended steps collect there and leave a untouched. The group was
    // never named, hence the empty entry at the head.
    EXPECT_EQ(names(undo.undoList), (QStringList{"", "a"}));
}

// A step grown after an undo no longer starts from the state the undone steps were recorded
// against: redoing them would corrupt the document.
TEST_F(UndoManagerTest, AppendAfterAnUndoForgetsTheRedoSteps)
{
    undo.addUndo(step(QStringLiteral("a")));
    undo.addUndo(step(QStringLiteral("b")));
    undo.undo();
    window.take();
    journal.clear();
    undo.appendToLastUndo(step(QStringLiteral("a2")));
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(journal, (QStringList{"delete b"}));
    // Unlike a plain append, this one is announced because the redo list was emptied. No repaint
    // is requested.
    EXPECT_EQ(window.take(), (QVector<int>{LE_UndoAdded}));
    undo.redo();
    // The redo had nothing to run, and the wrapped step still shows the name of a.
    EXPECT_EQ(undo.undoText(), QStringLiteral("a"));
}

TEST_F(UndoManagerTest, MergeLastTwoJoinsIntoOneStep)
{
    // Neither is a group: a new group named like the older holds both, newer at the head.
    undo.addUndo(step(QStringLiteral("older")));
    undo.addUndo(step(QStringLiteral("newer")));
    undo.mergeLastTwo();
    ASSERT_EQ(undo.undoList.count, 1);
    auto *group = static_cast<UndoGroup *>(undo.newestUndo());
    EXPECT_EQ(group->name(), QStringLiteral("older"));
    EXPECT_EQ(names(group->children), (QStringList{"newer", "older"}));

    // The older is that group: the newer becomes its newest child.
    undo.addUndo(step(QStringLiteral("third")));
    undo.mergeLastTwo();
    // The existing group is reused, so the pointer fetched above stays valid across the merge.
    EXPECT_EQ(names(group->children), (QStringList{"third", "newer", "older"}));

    // The newer is a group: the older becomes its oldest child.
    QStringList log;
    UndoManager local;
    local.addUndo(new JournalStep(&log, QStringLiteral("plain")));
    auto *newerGroup = new UndoGroup(QStringLiteral("G"));
    // The group is filled by hand before it is pushed; a null predecessor puts the step at the
    // front.
    newerGroup->children.insertAfter(nullptr, new JournalStep(&log, QStringLiteral("in")));
    local.addUndo(newerGroup);
    local.mergeLastTwo();
    EXPECT_EQ(local.undoList.count, 1);
    // Here the newer group survives and the older step goes to its tail, so undo still reaches it
    // last.
    EXPECT_EQ(names(newerGroup->children), (QStringList{"in", "plain"}));
}

TEST_F(UndoManagerTest, MergeLastTwoEmptiesRedoAndNotifies)
{
    undo.addUndo(step(QStringLiteral("a")));
    undo.addUndo(step(QStringLiteral("b")));
    undo.addUndo(step(QStringLiteral("c")));
    undo.undo();
    window.take();
    // Joins a and b; the undone c is not part of the merge and is deleted with the redo list.
    undo.mergeLastTwo();
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(window.take(), (QVector<int>{LE_Repaint, LE_UndoAdded}));
}

TEST_F(UndoManagerTest, ClearKeepsTheOpenGroup)
{
    undo.addUndo(step(QStringLiteral("a")));
    undo.undo();
    undo.addUndo(step(QStringLiteral("b")));
    undo.beginGroup();
    undo.setGroupName(QStringLiteral("G"));
    undo.addUndo(step(QStringLiteral("in1")));
    undo.clear();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
    EXPECT_TRUE(undo.isGroupOpen());
    undo.addUndo(step(QStringLiteral("in2")));
    undo.endGroup();
    // The name also proves that in1 survived clear(): with in2 alone, the group would have been
    // replaced by that step and the text would be "in2".
    EXPECT_EQ(undo.undoText(), QStringLiteral("G"));
}

TEST_F(UndoManagerTest, DestroyingTheManagerDeletesEveryStep)
{
    QStringList log;
    {
        UndoManager local;
        local.addUndo(new JournalStep(&log, QStringLiteral("u")));
        local.addUndo(new JournalStep(&log, QStringLiteral("r")));
        local.undo();
        local.beginGroup();
        // This push empties the redo list, so r is deleted here, before the log is cleared, and is
        // missing from the expected deletions.
        local.addUndo(new JournalStep(&log, QStringLiteral("g")));
        log.clear();
    }
    // The open group is deleted before the undo list. The log sits outside the inner scope, so it
    // can be read after the manager is gone.
    EXPECT_EQ(log, (QStringList{"delete g", "delete u"}));
}

} // namespace
