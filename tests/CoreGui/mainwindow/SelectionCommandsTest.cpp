// Selection and shape-state commands: what each adds to the history, the locked-shapes
// warning, the wrap of select next and previous, and the boolean that consumes only its
// two operands.
#include "ArrayShape.h"
#include "DialogScript.h"
#include "PolylineFixtures.h"
#include "Prefs.h"
#include "SelectionCommands.h"
#include "ShapeStepFixture.h"
#include "ToolReturnTimer.h"
#include "UITool.h"
#include "WorkArea.h"

#include <QLineEdit>
#include <QSpinBox>

#include <cmath>
#include <functional>

namespace {

// Builds one SelectionCommands over members of the fixture. The tool and combine lambdas capture
// this and read tool and combineSucceeds when they are called, so a test can change either one
// after construction and the next command sees the new value.
class SelectionCommandsTest : public ShapeStepFixture
{
protected:
    SelectionCommandsTest()
    {
        SelectionCommands::Context c;
        c.undo = &GlobalUndoManager;
        c.selection = &selection;
        // Hands over the address of the pointer rather than the document itself, so a later change
        // of current is visible through the context.
        c.document = &current;
        c.prefs = &prefs;
        c.tool = [this] { return tool; };
        c.setBusy = [this](bool busy) { busyCalls.append(busy); };
        c.combine = [this](Shape *a, Shape *b, int mode) -> Shape * {
            // Recorded before the success check, so a failed combine still leaves its operands and
            // mode in the list.
            combined.append({a, b, mode});
            if (!combineSucceeds)
                return nullptr;
            Shape *r = make(QStringLiteral("R"), 100);
            return r;
        };
        commands = std::make_unique<SelectionCommands>(std::move(c));
        // A question the script reports as unexpected fails the test and gives its title.
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected question " << q.title.toStdString();
        };
    }
    void select(std::initializer_list<Shape *> shapes) { selection.assign(QVector<Shape *>(shapes)); }
    // Two points and no closing segment make this shape open. It is named so that selected() can
    // print it, but it is not added to the document: the caller adds it or puts it in a group.
    Shape *openLine(const QString &name)
    {
        PathShape *p = makePolyline({{0, 0}, {10, 0}});
        p->cutSetting = &layer.setting;
        names.insert(p, name);
        return p;
    }

    struct Combined { Shape *a; Shape *b; int mode; };
    ProjectDocument *current = &doc;
    Prefs prefs;
    UITool *tool = nullptr;
    bool combineSucceeds = true;
    QVector<Combined> combined;
    // The arguments of setBusy in call order, so {true, false} means the busy state was raised
    // once and then lowered once.
    QVector<bool> busyCalls;
    DialogScript script;
    // Declared last, so it is destroyed before the script, preferences and other members of this
    // class that its context points to.
    std::unique_ptr<SelectionCommands> commands;
};

// A tool with two fixed answers, whether an edit is active and whether it is idle. The pure input
// and paint handlers do nothing, so only those answers can influence a command.
class EditingTool : public UITool
{
public:
    EditingTool(bool activeEdit, bool idle) : UITool(nullptr), m_activeEdit(activeEdit), m_idle(idle) {}
    void mouseDown(Point2) override {}
    void refresh() override {}
    void mouseMove(Point2) override {}
    void mouseUp(Point2) override {}
    void paint(QPainter *) override {}
    const char *name() const override { return "editing"; }
    bool hasActiveEdit() override { return m_activeEdit; }
    bool isIdle() override { return m_idle; }

private:
    bool m_activeEdit, m_idle;
};

} // namespace

TEST_F(SelectionCommandsTest, SelectNextAndPreviousWrapInDocumentOrder)
{
    Shape *a = place("A"), *b = place("B"), *c = place("C");
    // Each row assigns a selection, steps once and names the one shape that must be selected
    // afterwards. With {b, a} the last selected shape in document order is B, so next gives C,
    // although A was the last one added to the selection. With {c, b} the first selected is B, so
    // previous gives A.
    const struct { const char *what; QVector<Shape *> before; bool next; const char *after; } rows[] = {
        {"next of nothing is the first", {}, true, "A"},
        {"previous of nothing is the last", {}, false, "C"},
        {"next of the last wraps", {c}, true, "A"},
        {"previous of the first wraps", {a}, false, "C"},
        // The selection's own order does not count, only the document's.
        {"next starts after the last selected in document order", {b, a}, true, "C"},
        {"previous starts before the first selected", {c, b}, false, "A"},
    };
    for (const auto &r : rows) {
        // Assigning the selection directly makes no history entry, so the undo text read below
        // belongs to the command.
        selection.assign(r.before);
        r.next ? commands->selectNext() : commands->selectPrev();
        EXPECT_EQ(selected(), QString::fromLatin1(r.after)) << r.what;
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Select object")) << r.what;
    }
}

TEST_F(SelectionCommandsTest, SelectNextInAnEmptyDocumentAddsNothing)
{
    // With no shapes there is nothing to wrap to in either direction, and neither call may leave
    // an entry.
    commands->selectNext();
    commands->selectPrev();
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(SelectionCommandsTest, DeletingOnlyLockedShapesWarnsOnce)
{
    Shape *a = place("A"), *b = place("B");
    a->setUser(Shape::locked, true);
    b->setUser(Shape::locked, true);
    select({a, b});
    const std::string before = state();
    commands->deleteSelection(false);
    // An entry that removes nothing.
    EXPECT_TRUE(GlobalUndoManager.canUndo());
    EXPECT_EQ(state(), before);
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().at(0).title, QStringLiteral("Locked shapes"));
    // The first call leaves this preference false, so the second deleteSelection asks nothing and
    // the question count stays at 1.
    EXPECT_FALSE(prefs.showLockedShapesWarning);

    commands->deleteSelection(false);
    EXPECT_EQ(script.questions().size(), 1);
}

TEST_F(SelectionCommandsTest, DeleteTakesTheUnlockedShapesAndUndoes)
{
    Shape *a = place("A"), *b = place("B");
    place("C");
    select({a, b});
    const std::string before = state();
    commands->deleteSelection(true);
    // order() lists the document's shapes and puts a star after a selected one. A plain C
    // therefore says that A and B are gone and that the deletion did not select what was left.
    EXPECT_EQ(order(), QStringLiteral("C"));
    EXPECT_TRUE(script.questions().isEmpty());
    GlobalUndoManager.undo();
    EXPECT_EQ(state(), before);
}

TEST_F(SelectionCommandsTest, DeleteWaitsForABusyTool)
{
    Shape *a = place("A");
    select({a});
    // Each condition has to hold the deletion back alone: an active edit in a tool that calls
    // itself idle, and a tool that is not idle but has no active edit.
    const struct { bool activeEdit, idle; } rows[] = {{true, true}, {false, false}};
    for (const auto &r : rows) {
        EditingTool busy(r.activeEdit, r.idle);
        tool = &busy;
        commands->deleteSelection(false);
        EXPECT_EQ(order(), QStringLiteral("A*"));
    }
    // The tool was a local of the loop body, so the pointer must be dropped once the loop ends.
    tool = nullptr;
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(SelectionCommandsTest, SelectOpenShapesWithNoneAddsNoEntry)
{
    place("A");
    place("B");
    commands->selectOpenShapes(false);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(SelectionCommandsTest, SelectOpenShapesTakesMembersOutOfTheirGroups)
{
    place("A");
    Shape *line = openLine("L");
    doc.addShape(line, true);
    Shape *inner = openLine("M");
    // The group holds the open M and the closed B, so the command has to pick one member and leave
    // the other behind.
    GroupShape *g = groupOf({inner, make("B")});
    names.insert(g, QStringLiteral("G"));
    doc.addShape(g, true);
    const std::string before = state();

    commands->selectOpenShapes(false);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Select open shapes"));
    EXPECT_EQ(selected(), QStringLiteral("L M"));
    // M is selected as a shape of its own, which means it no longer has a parent. L was at the top
    // level from the start and A is closed, so the selection reads L M.
    EXPECT_EQ(inner->parent, nullptr);
    GlobalUndoManager.undo();
    EXPECT_EQ(state(), before);
    // Compares pointers: undo must put M back under the same group object, not under an equal
    // copy.
    EXPECT_EQ(inner->parent, g);
}

TEST_F(SelectionCommandsTest, ScanOnlySkipsShapesOnLineLayers)
{
    Shape *line = openLine("L"); // on a line layer (type 0)
    doc.addShape(line, true);
    // The line is open and would be taken with false; with true its layer rules it out, so no
    // entry appears.
    commands->selectOpenShapes(true);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    TestLayer scan(2, 1);
    Shape *engraved = openLine("E");
    engraved->cutSetting = &scan.setting;
    doc.addShape(engraved, true);
    commands->selectOpenShapes(true);
    EXPECT_EQ(selected(), QStringLiteral("E"));
    // The engraved line points to the settings of a layer local to this test, while the document,
    // selection and history belong to the fixture and live longer. History and selection are
    // cleared first, then the shape leaves the document, and only then is it deleted, so none of
    // them keeps a pointer to it.
    GlobalUndoManager.clear();
    selection.clear();
    doc.removeShape(engraved, true);
    delete engraved;
}

// The two operands are replaced by the result; every other selected shape stays.
TEST_F(SelectionCommandsTest, BooleanConsumesOnlyItsTwoOperands)
{
    Shape *a = place("A"), *b = place("B"), *c = place("C", 20);
    // The selection order differs from the document order on purpose: the operands are the first
    // two selected shapes, so B must arrive as the first operand and A as the second. C is third
    // and must not be used.
    select({b, a, c});
    const std::string before = state();
    ASSERT_TRUE(commands->applyBoolean(7)); // modes above 3 are a difference
    ASSERT_EQ(combined.size(), 1);
    EXPECT_EQ(combined.at(0).a, b);
    EXPECT_EQ(combined.at(0).b, a);
    // Mode 7 is above 3 and reaches the combine callback as 0.
    EXPECT_EQ(combined.at(0).mode, 0);
    EXPECT_EQ(busyCalls, (QVector<bool>{true, false}));
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Weld shapes"));
    // A and B are gone, C stays but loses its selection, and the result R comes last as the only
    // selected shape.
    EXPECT_EQ(order(), QStringLiteral("C R*"));
    EXPECT_EQ(selected(), QStringLiteral("R"));
    const std::string after = state();
    GlobalUndoManager.undo();
    EXPECT_EQ(state(), before);
    GlobalUndoManager.redo();
    EXPECT_EQ(state(), after);
}

TEST_F(SelectionCommandsTest, BooleanWithoutResultOrOperandsChangesNothing)
{
    Shape *a = place("A"), *b = place("B");
    // One selected shape is too few, so the combine callback must not even be called.
    select({a});
    EXPECT_FALSE(commands->applyBoolean(2));
    EXPECT_TRUE(combined.isEmpty());
    // Now there are two operands and the callback runs but returns null. The command must report
    // false, keep both shapes selected and record nothing.
    combineSucceeds = false;
    select({a, b});
    EXPECT_FALSE(commands->applyBoolean(2));
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    EXPECT_EQ(selected(), QStringLiteral("A B"));
}

TEST_F(SelectionCommandsTest, UnlockIsOneEntryThroughGroups)
{
    Shape *a = place("A");
    Shape *inner = make("M");
    GroupShape *g = groupOf({inner});
    doc.addShape(g, true);
    a->setUser(Shape::locked, true);
    inner->setUser(Shape::locked, true);
    const std::string before = state();
    // The shapes are passed in directly, with nothing selected. A is locked itself, while for G
    // the lock sits on its member M, so the command has to descend into the group.
    commands->unlockShapes({a, g}, true);
    EXPECT_FALSE(a->testUser(Shape::locked));
    EXPECT_FALSE(inner->testUser(Shape::locked));
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Unlock Shapes"));
    GlobalUndoManager.undo();
    EXPECT_EQ(state(), before);
    // A single undo restored both locks and emptied the history, so the two changes shared one
    // entry.
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST(ToolReturnTimer, PositionLaserReturnsAfterFifteenSeconds)
{
    qint64 now = 1000;
    // The timer reads its time through this lambda, so the test moves the clock by changing now
    // and never waits.
    ToolReturnTimer timer([&now] { return now; });
    timer.toolChosen(7);
    EXPECT_EQ(timer.timeoutMs(), 15000);
    // The clock starts at 1000. At 15999 the elapsed time is 14999 and the timer is not due; one
    // millisecond later it is exactly 15000 and due, so the limit itself counts.
    now += 14999;
    EXPECT_FALSE(timer.due());
    now += 1;
    EXPECT_TRUE(timer.due());
    // Another tool disarms it, however long it then stays.
    timer.toolChosen(3);
    EXPECT_EQ(timer.timeoutMs(), 0);
    now += 100000;
    EXPECT_FALSE(timer.due());
    // Choosing it again starts the count afresh.
    timer.toolChosen(7);
    // The tool was chosen again at 116000, so only 10000 have passed. Counted from the first
    // choice at 1000 it would be 125000 and long due.
    now += 10000;
    EXPECT_FALSE(timer.due());
}

// Select All, Invert, layer and smaller shapes, contained shapes, locks and the frame.
class SelectionMenuTest : public SelectionCommandsTest
{
protected:
    SelectionMenuTest()
    {
        hiddenLayer.setting.hide = true;
        // The work area is a single shared instance, so its size is set for each test here and put
        // back to zero in the destructor; otherwise it would carry over into other tests of the
        // same process.
        WorkArea::instance().areaWidth = 300;
        WorkArea::instance().areaHeight = 200;
    }
    ~SelectionMenuTest() override
    {
        WorkArea::instance().areaWidth = 0;
        WorkArea::instance().areaHeight = 0;
    }
    // Puts a named rectangle at y 0 on a layer of the caller's choice, for tests where layer or
    // size decides the outcome.
    Shape *placeOn(TestLayer *l, const QString &name, float x, float w = 10, float h = 10)
    {
        Shape *s = rectOn(l, x, 0, w, h);
        names.insert(s, name);
        doc.addShape(s, true);
        return s;
    }
    // Runs a command; checks one entry that undoes to the state before and redoes.
    void expectEntry(const std::function<void()> &command, const QString &name)
    {
        const std::string before = state();
        const QString selectedBefore = selected();
        command();
        // A failed assertion returns from this helper only; the calling test carries on.
        ASSERT_TRUE(GlobalUndoManager.canUndo());
        EXPECT_EQ(GlobalUndoManager.undoText(), name);
        const std::string after = state();
        const QString selectedAfter = selected();
        GlobalUndoManager.undo();
        EXPECT_EQ(state(), before);
        // Nothing may be left after one undo, which shows the command made a single entry. It also
        // means the history must be empty before the helper is called, so tests that use it again
        // clear or undo first.
        EXPECT_FALSE(GlobalUndoManager.canUndo());
        // The helper ends with the command applied, so callers can check its result directly
        // afterwards.
        GlobalUndoManager.redo();
        EXPECT_EQ(state(), after);
        EXPECT_EQ(selected(), selectedAfter);
        Q_UNUSED(selectedBefore);
    }

    TestLayer hiddenLayer{2};
    TestLayer otherLayer{3};
    int settles = 0;
};

TEST_F(SelectionMenuTest, SelectAllSkipsHiddenLayersAndArraysAndInvertDoesNot)
{
    Shape *a = place("A"), *h = placeOn(&hiddenLayer, "H", 20), *b = place("B", 40);
    b->setUser(Shape::locked, true);
    auto *array = new ArrayShape;
    names.insert(array, QStringLiteral("V"));
    doc.addShape(array, true);
    expectEntry([&] { commands->selectAll(nullptr); }, QStringLiteral("Select objects"));
    // B is locked and still selected: a lock does not keep a shape out of Select All, while the
    // hidden layer of H and the array V do.
    EXPECT_EQ(selected(), QStringLiteral("A B"));
    select({a});
    GlobalUndoManager.clear();
    expectEntry([&] { commands->invertSelection(); }, QStringLiteral("Select objects"));
    // Only A was selected, so inverting gives everything else, including the hidden H and the
    // array V that Select All passes over.
    EXPECT_EQ(selected(), QStringLiteral("H B V"));
    Q_UNUSED(h);
}

TEST_F(SelectionMenuTest, SelectAllInANumberFieldSelectsItsText)
{
    place("A");
    QSpinBox box;
    box.setValue(42);
    auto *edit = box.findChild<QLineEdit *>();
    ASSERT_TRUE(edit);
    // Clears any text selection first, so the selected 42 can only come from the command.
    edit->deselect();
    commands->selectAll(edit);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("42"));
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    EXPECT_EQ(selection.count(), 0);
}

TEST_F(SelectionMenuTest, NothingToChangeRecordsNothing)
{
    commands->selectAll(nullptr);              // empty document
    commands->invertSelection();
    Shape *a = place("A"), *b = place("B", 20);
    select({a, b});
    commands->selectAll(nullptr);              // already all selected
    a->setUser(Shape::locked, true);
    b->setUser(Shape::locked, true);
    commands->lockSelection(true);             // already all locked
    select({});
    commands->selectSmallerShapes();           // needs exactly one
    commands->selectContainedShapes();
    commands->selectLayerShapes();             // no layer chosen
    // One check covers all the calls above. The selections and locks between them are set
    // directly, not through commands, so any entry found here would come from one of the commands.
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    EXPECT_TRUE(script.questions().isEmpty());
}

TEST_F(SelectionMenuTest, LockAndUnlockChangeOnlyWhatDiffers)
{
    Shape *a = place("A"), *b = place("B", 20);
    b->setUser(Shape::locked, true);
    select({a, b});
    expectEntry([&] { commands->lockSelection(true); }, QStringLiteral("Lock Shapes"));
    EXPECT_TRUE(a->testUser(Shape::locked));
    GlobalUndoManager.undo();
    EXPECT_FALSE(a->testUser(Shape::locked));
    // B was locked before the command. It stays locked after the undo, so the entry held only the
    // change to A.
    EXPECT_TRUE(b->testUser(Shape::locked));
    // The undo left A unlocked and B locked, and nothing more to undo, which expectEntry relies
    // on. Only B differs this time.
    expectEntry([&] { commands->lockSelection(false); }, QStringLiteral("Unlock Shapes"));
    EXPECT_FALSE(b->testUser(Shape::locked));
}

TEST_F(SelectionMenuTest, LayerShapesComeOutOfTheirGroupsInOneEntry)
{
    CutSetting *chosen = &layer.setting;
    SelectionCommands::Context c;
    c.undo = &GlobalUndoManager;
    c.selection = &selection;
    c.document = &current;
    // Captures chosen by reference, so the test can switch to another layer later without building
    // a new command object. The fixture's own commands were given no selectedLayer.
    c.selectedLayer = [&] { return chosen; };
    SelectionCommands withLayer(c);
    Shape *a = place("A");
    placeOn(&otherLayer, "O", 20);
    Shape *member = rectOn(&layer, 40, 0);
    names.insert(member, QStringLiteral("M"));
    Shape *stranger = rectOn(&otherLayer, 60, 0);
    GroupShape *mixed = groupOf({member, stranger});
    names.insert(mixed, QStringLiteral("G"));
    doc.addShape(mixed, true);
    GroupShape *whole = groupOf({rectOn(&layer, 80, 0), rectOn(&layer, 100, 0)});
    names.insert(whole, QStringLiteral("W"));
    doc.addShape(whole, true);
    expectEntry([&] { withLayer.selectLayerShapes(); }, QStringLiteral("Select layer shapes"));
    // M leaves the mixed group because the other member is on another layer. W has all its members
    // on the chosen layer, so it stays whole and is selected as a group.
    EXPECT_EQ(selected(), QStringLiteral("A M W"));
    EXPECT_FALSE(member->parent);
    EXPECT_EQ(mixed->childCount(), 1);
    Q_UNUSED(a);
    chosen = &hiddenLayer.setting;             // nothing on it
    GlobalUndoManager.clear();
    withLayer.selectLayerShapes();
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(SelectionMenuTest, SmallerShapesIncludeEqualAreasAndLeaveTheirGroups)
{
    Shape *reference = place("R");                       // 10 x 10
    Shape *equal = placeOn(&layer, "E", 20, 20, 5);      // 100 as well
    placeOn(&layer, "L", 50, 20, 20);                    // larger
    Shape *small = rectOn(&layer, 80, 0, 4, 4);
    names.insert(small, QStringLiteral("S"));
    GroupShape *group = groupOf({small, rectOn(&layer, 90, 0, 30, 30)});
    doc.addShape(group, true);
    select({reference});
    expectEntry([&] { commands->selectSmallerShapes(); }, QStringLiteral("Select smaller shapes"));
    // R has area 100 and stays selected. E is 20 x 5, also 100, and counts; L with 400 does not. S
    // with 16 is taken out of its group, while its neighbour of 900 stays.
    EXPECT_EQ(selected(), QStringLiteral("R E S"));
    EXPECT_FALSE(small->parent);
    Q_UNUSED(equal);
}

TEST_F(SelectionMenuTest, SmallerShapesWithoutGroupsIsOneSelectionStep)
{
    Shape *reference = place("R");
    place("S", 20);
    select({reference});
    commands->selectSmallerShapes();
    // Nothing had to leave a group here, so the entry carries the name of a plain selection change
    // instead of "Select smaller shapes".
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Select objects"));
    EXPECT_EQ(selected(), QStringLiteral("R S"));
}

TEST_F(SelectionMenuTest, ContainedShapesAndTheTwoWarnings)
{
    Shape *outer = placeOn(&layer, "O", 0, 100, 100);
    Shape *inner = placeOn(&layer, "I", 10, 10, 10);
    placeOn(&layer, "X", 150, 10, 10);
    select({outer});
    expectEntry([&] { commands->selectContainedShapes(); }, QStringLiteral("Select objects"));
    EXPECT_EQ(selected(), QStringLiteral("O I"));
    Q_UNUSED(inner);

    const struct { const char *what; std::function<Shape *()> make; const char *text; } rows[] = {
        {"group", [&] { return static_cast<Shape *>(groupOf({rectOn(&layer, 0, 0)})); },
         "The selected object is either a group or bitmap\nYou must select a basic closed path."},
        {"open path", [&] { return static_cast<Shape *>(makePolyline({{0, 0}, {10, 0}, {10, 10}})); },
         "The selected object is either a compound shape or an open shape\nYou must select a basic closed path."},
        {"path with gaps",
         [&] {
             PathShape *p = makeSquare(0, 0, 50);
             QVector<PathVertex> &v = p->verts.edit();
             // The vertex count before the append is the index of the first new vertex. The three
             // lines join only n, n + 1 and n + 2, so they close a triangle inside the square that
             // shares no vertex with it, and the path becomes compound.
             const int n = v.size();
             v << PathVertex(Point2(10, 10)) << PathVertex(Point2(20, 10)) << PathVertex(Point2(20, 20));
             p->prims.edit() << PathPrim{PathPrim::Line, n, n + 1} << PathPrim{PathPrim::Line, n + 1, n + 2}
                             << PathPrim{PathPrim::Line, n + 2, n};
             p->invalidate();
             return static_cast<Shape *>(p);
         },
         "The selected object is either a compound shape or an open shape\nYou must select a basic closed path."},
    };
    for (const auto &r : rows) {
        GlobalUndoManager.clear();
        Shape *s = r.make();
        s->cutSetting = &layer.setting;
        doc.addShape(s, true);
        select({s});
        // Questions pile up over the rows, so each row checks for one more than before instead of
        // a fixed count.
        const int asked = script.questions().size();
        commands->selectContainedShapes();
        ASSERT_EQ(script.questions().size(), asked + 1) << r.what;
        EXPECT_EQ(script.questions().last().title, QStringLiteral("Not a compatible shape")) << r.what;
        EXPECT_EQ(script.questions().last().text, QString::fromLatin1(r.text)) << r.what;
        EXPECT_FALSE(GlobalUndoManager.canUndo()) << r.what;
    }
}

TEST_F(SelectionMenuTest, FrameShowsTheSelectionTheDesignOrTheWorkArea)
{
    const auto same = [](const Rect2 &r, float x, float y, float w, float h) {
        return std::fabs(r.x - x) < 1e-4 && std::fabs(r.y - y) < 1e-4 && std::fabs(r.width - w) < 1e-4
               && std::fabs(r.height - h) < 1e-4;
    };
    // With no shapes and no selection the frame falls back to the 300 x 200 work area set by the
    // fixture.
    EXPECT_TRUE(same(commands->frameRect(), 0, 0, 300, 200));
    Shape *a = place("A", 10);
    place("B", 50);
    // A spans x 10 to 20 and B 50 to 60, so the frame around both starts at 10 and is 50 wide.
    EXPECT_TRUE(same(commands->frameRect(), 10, 0, 50, 10));
    select({a});
    EXPECT_TRUE(same(commands->frameRect(), 10, 0, 10, 10));
}
