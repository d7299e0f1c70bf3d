// The grid array command: which array a selection edits, and the closed dialog's result as
// one undo group that creates, edits, flattens or dissolves the array, or adds real copies.
#include "GridArrayCommand.h"

#include "ArrayStepFixture.h"
#include "DialogScript.h"
#include "GridArrayDialog.h"
#include "GroupShape.h"
#include "Prefs.h"

#include <QCheckBox>
#include <QSpinBox>

#include <memory>

namespace {

// Each test works a GridArrayDialog through its own widgets, closes it and passes the result to
// GridArrayCommand::finish. It then compares the document text, the array's copies and the undo
// list with what they were before, so that a change and its undo are both covered.
class GridArrayCommandTest : public ArrayStepFixture
{
protected:
    GridArrayCommandTest()
    {
        prefs = std::make_unique<Prefs>();
        GlobalPrefs = prefs.get();
        script.onUnexpected = [](const DialogScript::Question &q) { ADD_FAILURE() << q.text.toStdString(); };
    }
    // The dialog was given the preferences pointer, so it goes before the global is cleared and
    // the preferences are freed.
    ~GridArrayCommandTest() override
    {
        dialog.reset();
        GlobalPrefs = nullptr;
    }

    // Without an argument the dialog works on the current selection. With an array it edits that
    // one.
    GridArrayDialog *open(ArrayShape *edit = nullptr)
    {
        dialog = std::make_unique<GridArrayDialog>(nullptr, true, edit, prefs.get());
        dialog->show();
        return dialog.get();
    }
    // The value goes in through the spin box, so its change signal fires as it would for a user.
    // Setting the value it already has fires nothing.
    void set(const char *box, int value) { dialog->findChild<QSpinBox *>(QLatin1String(box))->setValue(value); }
    // A click toggles the box: it turns the virtual array on in a new dialog and off in one opened
    // on an existing array, which is how the flattening test uses it.
    void clickVirtual() { dialog->findChild<QCheckBox *>(QStringLiteral("cbVirtualArray"))->click(); }
    // The dialog closes, then the callback runs, then the dialog goes.
    void close(int result)
    {
        if (result)
            dialog->accept();
        else
            dialog->reject();
        // finish still reads the closed dialog, so the reset has to come after it.
        GridArrayCommand::finish(dialog.get(), result);
        dialog.reset();
    }
    // Walks the top-level shapes and returns the first array, or null if there is none. An array
    // inside a group would not be found. The cast rests on the type check before it.
    ArrayShape *onlyArray() const
    {
        for (Shape *s = doc.firstShape(); s; s = s->nextShape())
            if (s->type() == Shape::Kind_VirtualArray)
                return static_cast<ArrayShape *>(s);
        return nullptr;
    }

    std::unique_ptr<Prefs> prefs;
    DialogScript script;
    std::unique_ptr<GridArrayDialog> dialog;
};

TEST_F(GridArrayCommandTest, TheArrayToEditIsTheOneAllSelectedShapesBelongTo)
{
    Shape *a = place(QStringLiteral("a"));
    Shape *b = place(QStringLiteral("b"), 20);
    Shape *plain = place(QStringLiteral("p"), 40);
    ArrayShape *array = placeArray(QStringLiteral("arr"), {a, b});
    const struct
    {
        // One source is enough to find the array; the others need not be selected. A single shape
        // from outside, or an empty selection, gives null.
        QVector<Shape *> selected;
        ArrayShape *array;
    } cases[] = {
            {{a}, array},
            {{a, b}, array},
            {{plain}, nullptr},
            {{a, plain}, nullptr},
            {{}, nullptr},
    };
    for (const auto &c : cases) {
        selection.clear();
        for (Shape *s : c.selected)
            selection.add(s);
        EXPECT_EQ(GridArrayCommand::arrayToEdit(&selection), c.array) << c.selected.size();
    }
    EXPECT_EQ(GridArrayCommand::arrayToEdit(nullptr), nullptr);
}

TEST_F(GridArrayCommandTest, AcceptedCopiesAreOneGroupThatSelectsAndGroupsThem)
{
    Shape *a = place(QStringLiteral("a"));
    selection.add(a);
    const std::string before = state();
    open();
    set("sbCols", 3);
    close(1);
    // Copying, grouping and selecting together make one entry, so a single undo takes them all
    // back.
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Create Grid Array"));
    EXPECT_EQ(onlyArray(), nullptr);
    // One group at the top holding the source and its two copies.
    ASSERT_EQ(doc.firstShape()->type(), Shape::Kind_Group);
    EXPECT_EQ(doc.firstShape()->nextShape(), nullptr);
    EXPECT_EQ(static_cast<GroupShape *>(doc.firstShape())->childCount(), 3);
    // The group is selected as one shape, in place of the source that was selected before.
    EXPECT_EQ(selection.count(), 1);
    const std::string after = state();

    GlobalUndoManager.undo();
    EXPECT_EQ(state(), before);
    GlobalUndoManager.redo();
    EXPECT_EQ(state(), after);
}

TEST_F(GridArrayCommandTest, CopiesWithoutSelectingOrGroupingStayPlainShapes)
{
    // With both preferences off, two rows leave two loose shapes and the selection stays on the
    // source.
    prefs->gridArraySelectResults = false;
    prefs->gridArrayGroupResults = false;
    selection.add(place(QStringLiteral("a")));
    open();
    set("sbRows", 2);
    close(1);
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    EXPECT_EQ(doc.shapeCount(), 2);
    EXPECT_EQ(selected(), QStringLiteral("a"));
}

TEST_F(GridArrayCommandTest, RejectedOrEmptyLeavesTheDocumentAndHistoryAsTheyWere)
{
    Shape *a = place(QStringLiteral("a"));
    selection.add(a);
    const std::string before = state();
    // Both kinds are cancelled after the column count was changed. The text of the document, the
    // source's owner and the undo list must show no trace of it.
    for (const bool virtualArray : {false, true}) {
        open();
        if (virtualArray)
            clickVirtual();
        set("sbCols", 4);
        close(0);
        EXPECT_EQ(state(), before);
        EXPECT_EQ(a->ownerArray, nullptr);
        EXPECT_FALSE(GlobalUndoManager.canUndo());
    }
    // Real copies of 1 x 1 are nothing to record.
    open();
    // Accepted, not cancelled: one row and one column add no copy, so no empty entry may reach the
    // undo list.
    close(1);
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(GridArrayCommandTest, AnAcceptedVirtualArrayIsOneStepThatAddsIt)
{
    Shape *a = place(QStringLiteral("a"));
    selection.add(a);
    const std::string before = state();
    open();
    clickVirtual();
    set("sbCols", 3);
    close(1);
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    ArrayShape *array = onlyArray();
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->sources(), QVector<Shape *>{a});
    EXPECT_EQ(a->ownerArray, static_cast<Shape *>(array));
    // The step is 15, so three columns put copies at 15 and 30. The source at 0 is not listed.
    EXPECT_EQ(copies(array), QStringLiteral("15,0 30,0"));

    GlobalUndoManager.undo();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(a->ownerArray, nullptr);
    GlobalUndoManager.redo();
    // Looked up again, so the check does not depend on redo bringing back the same object.
    ASSERT_NE(onlyArray(), nullptr);
    EXPECT_EQ(copies(onlyArray()), QStringLiteral("15,0 30,0"));
}

TEST_F(GridArrayCommandTest, EditingAnArrayIsOneStepBackToItsSavedParameters)
{
    Shape *a = place(QStringLiteral("a"));
    ArrayShape *array = placeArray(QStringLiteral("arr"), {a}, 3);
    const QString before = copies(array);
    open(array);
    set("sbRows", 2);
    close(1);
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Edit Grid Array"));
    EXPECT_EQ(array->params.numRows, 2);
    const QString after = copies(array);
    // Three columns by two rows are six cells. Less the source at 0,0 that leaves five copies,
    // listed column by column.
    EXPECT_EQ(after, QStringLiteral("0,15 15,0 15,15 30,0 30,15"));
    GlobalUndoManager.undo();
    EXPECT_EQ(array->params.numRows, 1);
    EXPECT_EQ(copies(array), before);
    GlobalUndoManager.redo();
    EXPECT_EQ(copies(array), after);

    // Cancelled: the array as it was, nothing recorded.
    open(array);
    set("sbCols", 5);
    // Cancelling returns to the array as it was when this dialog opened, with two rows from the
    // redone step, and not to the one-row original.
    close(0);
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    EXPECT_EQ(array->params.numCols, 3);
    EXPECT_EQ(copies(array), after);
}

TEST_F(GridArrayCommandTest, AnEditedArrayAcceptedAtOneByOneIsDissolved)
{
    Shape *a = place(QStringLiteral("a"));
    ArrayShape *array = placeArray(QStringLiteral("arr"), {a}, 3);
    const std::string before = state();
    open(array);
    set("sbCols", 1);
    // Accepting at 1 x 1 asks once before the array goes, and this answer agrees.
    script.answerMessage(true);
    close(1);
    EXPECT_EQ(script.questions().size(), 1);
    EXPECT_EQ(onlyArray(), nullptr);
    EXPECT_EQ(a->ownerArray, nullptr);
    EXPECT_EQ(doc.firstShape(), a);
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    GlobalUndoManager.undo();
    EXPECT_EQ(state(), before);
    // The comparison uses the pointer from before the edit: undo brings back the same array
    // object, with its three columns and its hold on the source.
    EXPECT_EQ(a->ownerArray, static_cast<Shape *>(array));
    EXPECT_EQ(array->params.numCols, 3);
}

TEST_F(GridArrayCommandTest, FlatteningAnEditedArrayReplacesItByCopies)
{
    Shape *a = place(QStringLiteral("a"));
    ArrayShape *array = placeArray(QStringLiteral("arr"), {a}, 3);
    const std::string before = state();
    // With grouping on, the result would be one group. Off, the source and its two copies stay
    // separate, and all three end up selected.
    prefs->gridArrayGroupResults = false;
    open(array);
    // The box is on for an existing array, so this click turns it off and asks for real copies.
    clickVirtual();
    close(1);
    EXPECT_EQ(GlobalUndoManager.undoList.count, 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Edit and Flatten Grid Array"));
    EXPECT_EQ(onlyArray(), nullptr);
    EXPECT_EQ(doc.shapeCount(), 3);
    EXPECT_EQ(selection.count(), 3);
    GlobalUndoManager.undo();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(array->params.numCols, 3);
}

} // namespace
