// The alignment helper against the Arrange menu's own commands: each button records what its
// menu command records, trying another takes the last one back first, and Cancel leaves the
// history and the shapes as they were, an earlier edit of the user included.
#include "AlignToolsHelper.h"

#include "ArrangeCommands.h"
#include "HoverPushButton.h"
#include "Prefs.h"
#include "ShapeStepFixture.h"
#include "UndoImportShape.h"
#include "WaitFor.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using Command = void (ArrangeCommands::*)();

// Fixture for the dialog tests. The dialog and the ArrangeCommands object work on the same
// selection and the same global undo manager, so a button press and a menu command can be compared
// through the state text and the undo history they leave behind.
class AlignToolsHelperTest : public ShapeStepFixture
{
protected:
    ~AlignToolsHelperTest() override
    {
        // The dialog holds a pointer to the selection and a callback that captures this fixture,
        // so it is destroyed before the selection is emptied.
        dialog.reset();
        selection.clear();
    }
    Shape *box(const QString &name, float x, float y, float w, float h)
    {
        Shape *s = rectOn(&layer, x, y, w, h);
        names.insert(s, name);
        doc.addShape(s, true);
        return s;
    }
    // Three boxes of different sizes, none on a line with another: every alignment moves two.
    void threeBoxes()
    {
        // Positions and sizes both differ, so each of the seven alignments changes the state text.
        // The checks that a button did something depend on that.
        Shape *a = box(QStringLiteral("a"), 0, 0, 10, 10);
        Shape *b = box(QStringLiteral("b"), 30, 20, 20, 5);
        Shape *c = box(QStringLiteral("c"), 70, 40, 10, 30);
        selection.assign({a, b, c});
    }
    // Shows a new dialog for the current selection. Tests set the selection first. The call leaves
    // alignRuns alone, so the count carries over from one dialog to the next.
    void open()
    {
        AlignToolsHelper::Context c;
        c.undo = &GlobalUndoManager;
        c.selection = &selection;
        // The window runs its Arrange menu slots, one per mode.
        c.align = [this](int mode) {
            // Indexed by mode - 1, so the order must follow the dialog's mode numbers: mode 3 runs
            // alignTops, mode 6 alignVerticalCentres and mode 7 alignHorizontalCentres.
            static const Command byMode[] = {
                &ArrangeCommands::alignLefts, &ArrangeCommands::alignRights,
                &ArrangeCommands::alignTops, &ArrangeCommands::alignBottoms,
                &ArrangeCommands::AlignShapesCenters, &ArrangeCommands::alignVerticalCentres,
                &ArrangeCommands::alignHorizontalCentres};
            ++alignRuns;
            // A failed ASSERT returns from this callback alone, so a mode outside 1 to 7 is
            // reported and the table is not read out of bounds.
            ASSERT_GE(mode, 1);
            ASSERT_LE(mode, 7);
            (arrange.*byMode[mode - 1])();
        };
        dialog = std::make_unique<AlignToolsHelper>(std::move(c));
        dialog->show();
    }
    HoverPushButton *button(const char *name)
    {
        // Looks the button up by object name. The check is an EXPECT because an ASSERT cannot be
        // used in a function that returns a value.
        auto *b = dialog->findChild<HoverPushButton *>(QLatin1String(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    // Emits pressed() as a real press does, without moving the pointer onto the button.
    void press(const char *name) { button(name)->click(); }
    // The mouse rests on the button until it reports the hover.
    void rest(const char *name)
    {
        HoverPushButton *b = button(name);
        // The spy must exist before the Enter event goes out, or a signal sent early would be
        // missed. The wait ends at the signal, and the ten seconds only bound a failure.
        QSignalSpy fired(b, &HoverPushButton::HoverTrigger);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(b, &enter);
        ASSERT_TRUE(fired.wait(10000)) << name;
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(b, &leave);
    }
    // Number of steps in the shared history, those made outside the dialog included.
    int entries() const { return GlobalUndoManager.undoList.count; }

    Prefs prefs;
    // Built on the same undo manager and selection as the dialog's context. It is declared before
    // the dialog, so it outlives the dialog, whose callback runs its commands.
    ArrangeCommands arrange{&GlobalUndoManager, &selection, &prefs, nullptr};
    std::unique_ptr<AlignToolsHelper> dialog;
    // Counts calls of the align callback, whether or not the command recorded a step. That tells a
    // button that was ignored from an alignment that had nothing to move.
    int alignRuns = 0;
};

// One button with the mode it must report, the menu command it must match and the undo text both
// must leave.
struct ButtonRow
{
    const char *button;
    int mode;
    Command menuCommand;
    const char *entry;
};

const ButtonRow buttonRows[] = {
    {"pbAlignTop", 3, &ArrangeCommands::alignTops, "Align tops"},
    {"pbAlignBottom", 4, &ArrangeCommands::alignBottoms, "Align bottoms"},
    {"pbAlignLeft", 1, &ArrangeCommands::alignLefts, "Align lefts"},
    {"pbAlignRight", 2, &ArrangeCommands::alignRights, "Align rights"},
    {"pbAlignCenter", 5, &ArrangeCommands::AlignShapesCenters, "Align centers"},
    {"pbAlignHCenter", 7, &ArrangeCommands::alignHorizontalCentres, "Align horizontal centers"},
    {"pbAlignVCenter", 6, &ArrangeCommands::alignVerticalCentres, "Align vertical centers"},
};

// For each row the dialog aligns and is undone, then the menu command aligns from the same
// starting state. Equal state texts and equal undo texts show that both took the same path.
TEST_F(AlignToolsHelperTest, EachButtonRecordsWhatItsMenuCommandRecords)
{
    threeBoxes();
    const std::string before = state();
    for (const ButtonRow &row : buttonRows) {
        SCOPED_TRACE(row.button);
        open();
        press(row.button);
        EXPECT_EQ(dialog->lastMode(), row.mode);
        EXPECT_TRUE(dialog->applied());
        // The step is counted after the dialog has been accepted and destroyed, so this also shows
        // that neither closing nor destruction takes the alignment back.
        dialog->accept();
        dialog.reset();
        ASSERT_EQ(entries(), 1);
        EXPECT_EQ(GlobalUndoManager.undoText(), QLatin1String(row.entry));
        const std::string byDialog = state();
        EXPECT_NE(byDialog, before);
        GlobalUndoManager.undo();
        // An ASSERT, because the menu command below must start from the untouched boxes for the
        // comparison to mean anything.
        ASSERT_EQ(state(), before);

        (arrange.*row.menuCommand)();
        ASSERT_EQ(entries(), 1);
        EXPECT_EQ(GlobalUndoManager.undoText(), QLatin1String(row.entry));
        EXPECT_EQ(state(), byDialog);
        GlobalUndoManager.undo();
        // Drops the undone step, so the next row starts with an empty history and its count of 1
        // is its own.
        GlobalUndoManager.clear();
    }
}

TEST_F(AlignToolsHelperTest, RestingOnAnotherButtonReplacesTheAlignmentOnShow)
{
    threeBoxes();
    const std::string before = state();
    // The reference state is the left alignment alone, made by the menu command from the starting
    // positions. History and shapes are then put back before the dialog opens.
    arrange.alignLefts();
    const std::string leftsOnly = state();
    GlobalUndoManager.undo();
    GlobalUndoManager.clear();

    open();
    rest("pbAlignTop");
    EXPECT_EQ(dialog->lastMode(), AlignToolsHelper::Mode_Top);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Align tops"));
    rest("pbAlignLeft");
    // Had the top alignment stayed in place, the boxes would have moved vertically as well and the
    // state would differ from the left alignment alone.
    EXPECT_EQ(state(), leftsOnly) << "the top alignment was taken back first";
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Align lefts"));

    // The same button again, hovered or pressed, changes nothing.
    const int runs = alignRuns;
    rest("pbAlignLeft");
    press("pbAlignLeft");
    EXPECT_EQ(alignRuns, runs);
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(state(), leftsOnly);

    dialog->accept();
    dialog.reset();
    EXPECT_EQ(state(), leftsOnly) << "OK keeps the last alignment tried";
    // One undo leads straight back to the start, so no trace of the top alignment lies beneath the
    // left one.
    GlobalUndoManager.undo();
    EXPECT_EQ(state(), before);
}

TEST_F(AlignToolsHelperTest, CancelRestoresTheShapesAndKeepsTheUsersOwnSteps)
{
    threeBoxes();
    // An earlier edit of the user's, which no step of the dialog may take back.
    Shape *extra = make(QStringLiteral("x"), 200);
    // The history holds one entry before the dialog opens. An undo too many on Cancel would take
    // this one, and the checks on count and text below would notice.
    GlobalUndoManager.addUndo(new UndoImportShape(extra, QStringLiteral("Create Rectangle"), nullptr));
    const std::string before = state();
    // No try, one try and four tries. Each try replaces the one before, so even after four buttons
    // Cancel has a single step to take back.
    const struct
    {
        const char *name;
        std::vector<const char *> presses;
    } cases[] = {
        {"nothing tried", {}},
        {"one alignment", {"pbAlignRight"}},
        {"several alignments", {"pbAlignTop", "pbAlignCenter", "pbAlignBottom", "pbAlignVCenter"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        for (const char *p : c.presses)
            press(p);
        dialog->reject();
        // Cancel clears the applied state, also in the rows where a button had recorded an
        // alignment.
        EXPECT_FALSE(dialog->applied());
        dialog.reset();
        EXPECT_EQ(state(), before);
        EXPECT_EQ(entries(), 1);
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Create Rectangle"));
    }
}

// Two locked shapes leave nothing to move: the commands record nothing, so neither the next
// try nor Cancel may take a step back.
TEST_F(AlignToolsHelperTest, AnAlignmentThatRecordedNothingIsNeverTakenBack)
{
    // The boxes differ in position, so it is the locks, not an existing alignment, that keep the
    // commands from recording.
    Shape *a = box(QStringLiteral("a"), 0, 10, 10, 10);
    Shape *b = box(QStringLiteral("b"), 40, 0, 10, 20);
    Shape *c = box(QStringLiteral("c"), 70, 30, 10, 10);
    a->setUser(Shape::locked, true);
    b->setUser(Shape::locked, true);
    Shape *extra = make(QStringLiteral("x"), 200);
    GlobalUndoManager.addUndo(new UndoImportShape(extra, QStringLiteral("Create Rectangle"), nullptr));
    // In the second row the free box c does not help: with two locked shapes in the selection
    // still nothing is recorded.
    const struct
    {
        const char *name;
        QVector<Shape *> shapes;
    } cases[] = {{"two locked", {a, b}}, {"two locked and one free", {a, b, c}}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        selection.assign(row.shapes);
        const std::string before = state();
        open();
        for (const char *p : {"pbAlignTop", "pbAlignLeft", "pbAlignCenter"}) {
            press(p);
            EXPECT_FALSE(dialog->applied()) << p;
        }
        // The mode follows the last button tried even though nothing was applied. Each of the
        // three different buttons ran its command once.
        EXPECT_EQ(dialog->lastMode(), AlignToolsHelper::Mode_Centers);
        EXPECT_EQ(alignRuns, 3);
        dialog->reject();
        dialog.reset();
        // open() does not reset the counter, so it is zeroed here for the next row's expected 3.
        alignRuns = 0;
        EXPECT_EQ(state(), before);
        EXPECT_EQ(entries(), 1);
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Create Rectangle"));
    }
}

TEST_F(AlignToolsHelperTest, AShortHoverDoesNothing)
{
    threeBoxes();
    const std::string before = state();
    open();
    HoverPushButton *b = button("pbAlignLeft");
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    // The leave comes before the event loop could run the rest timer, whatever the machine's speed.
    QCoreApplication::sendEvent(b, &enter);
    QCoreApplication::sendEvent(b, &leave);
    ASSERT_TRUE(runEventsPast(400)); // the rest would have ended by then
    EXPECT_EQ(alignRuns, 0);
    EXPECT_EQ(state(), before);
    // The boxes were added to the document without an undo step, so an empty history means that no
    // alignment was recorded.
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(AlignToolsHelperTest, ButtonsWaitForTwoSelectedShapes)
{
    const struct
    {
        const char *name;
        int shapes;
        bool enabled;
    } cases[] = {{"none", 0, false}, {"one", 1, false}, {"two", 2, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the selection but not the document. In the last row the document holds three
        // boxes and the selection two, so the buttons must go by the selection.
        selection.clear();
        for (int k = 0; k < c.shapes; ++k)
            selection.add(box(QStringLiteral("s%1").arg(k), 20.0f * k, 5.0f * k, 10, 10));
        open();
        for (const ButtonRow &row : buttonRows)
            EXPECT_EQ(button(row.button)->isEnabled(), c.enabled) << row.button;
        dialog.reset();
    }
}

TEST_F(AlignToolsHelperTest, FormTextsAndOrder)
{
    threeBoxes();
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Align Tools Helper"));
    EXPECT_EQ(button("pbAlignTop")->toolTip(), QStringLiteral("Align selected objects along top edges"));
    EXPECT_EQ(button("pbAlignCenter")->toolTip(), QStringLiteral("Align both vertical and horizontal centers"));
    // Tab moves from the left button straight to the right one.
    EXPECT_EQ(button("pbAlignLeft")->nextInFocusChain(), button("pbAlignRight"));
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
}

} // namespace
