// Selection and shape-state commands: what each adds to the history, the locked-shapes
// warning, the wrap of select next and previous, and the boolean that consumes only its
// two operands.
#include "DialogScript.h"
#include "PolylineFixtures.h"
#include "Prefs.h"
#include "SelectionCommands.h"
#include "ShapeStepFixture.h"
#include "ToolReturnTimer.h"
#include "UITool.h"

namespace {

class SelectionCommandsTest : public ShapeStepFixture
{
protected:
    SelectionCommandsTest()
    {
        SelectionCommands::Context c;
        c.undo = &GlobalUndoManager;
        c.selection = &selection;
        c.document = &current;
        c.prefs = &prefs;
        c.tool = [this] { return tool; };
        c.setBusy = [this](bool busy) { busyCalls.append(busy); };
        c.combine = [this](Shape *a, Shape *b, int mode) -> Shape * {
            combined.append({a, b, mode});
            if (!combineSucceeds)
                return nullptr;
            Shape *r = make(QStringLiteral("R"), 100);
            return r;
        };
        commands = std::make_unique<SelectionCommands>(std::move(c));
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected question " << q.title.toStdString();
        };
    }
    void select(std::initializer_list<Shape *> shapes) { selection.assign(QVector<Shape *>(shapes)); }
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
    QVector<bool> busyCalls;
    DialogScript script;
    std::unique_ptr<SelectionCommands> commands;
};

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
        selection.assign(r.before);
        r.next ? commands->selectNext() : commands->selectPrev();
        EXPECT_EQ(selected(), QString::fromLatin1(r.after)) << r.what;
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Select object")) << r.what;
    }
}

TEST_F(SelectionCommandsTest, SelectNextInAnEmptyDocumentAddsNothing)
{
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
    EXPECT_EQ(order(), QStringLiteral("C"));
    EXPECT_TRUE(script.questions().isEmpty());
    GlobalUndoManager.undo();
    EXPECT_EQ(state(), before);
}

TEST_F(SelectionCommandsTest, DeleteWaitsForABusyTool)
{
    Shape *a = place("A");
    select({a});
    const struct { bool activeEdit, idle; } rows[] = {{true, true}, {false, false}};
    for (const auto &r : rows) {
        EditingTool busy(r.activeEdit, r.idle);
        tool = &busy;
        commands->deleteSelection(false);
        EXPECT_EQ(order(), QStringLiteral("A*"));
    }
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
    GroupShape *g = groupOf({inner, make("B")});
    names.insert(g, QStringLiteral("G"));
    doc.addShape(g, true);
    const std::string before = state();

    commands->selectOpenShapes(false);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Select open shapes"));
    EXPECT_EQ(selected(), QStringLiteral("L M"));
    EXPECT_EQ(inner->parent, nullptr);
    GlobalUndoManager.undo();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(inner->parent, g);
}

TEST_F(SelectionCommandsTest, ScanOnlySkipsShapesOnLineLayers)
{
    Shape *line = openLine("L"); // on a line layer (type 0)
    doc.addShape(line, true);
    commands->selectOpenShapes(true);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
    TestLayer scan(2, 1);
    Shape *engraved = openLine("E");
    engraved->cutSetting = &scan.setting;
    doc.addShape(engraved, true);
    commands->selectOpenShapes(true);
    EXPECT_EQ(selected(), QStringLiteral("E"));
    GlobalUndoManager.clear();
    selection.clear();
    doc.removeShape(engraved, true);
    delete engraved;
}

// The two operands are replaced by the result; every other selected shape stays.
TEST_F(SelectionCommandsTest, BooleanConsumesOnlyItsTwoOperands)
{
    Shape *a = place("A"), *b = place("B"), *c = place("C", 20);
    select({b, a, c});
    const std::string before = state();
    ASSERT_TRUE(commands->applyBoolean(7)); // modes above 3 are a difference
    ASSERT_EQ(combined.size(), 1);
    EXPECT_EQ(combined.at(0).a, b);
    EXPECT_EQ(combined.at(0).b, a);
    EXPECT_EQ(combined.at(0).mode, 0);
    EXPECT_EQ(busyCalls, (QVector<bool>{true, false}));
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Weld shapes"));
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
    select({a});
    EXPECT_FALSE(commands->applyBoolean(2));
    EXPECT_TRUE(combined.isEmpty());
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
    commands->unlockShapes({a, g}, true);
    EXPECT_FALSE(a->testUser(Shape::locked));
    EXPECT_FALSE(inner->testUser(Shape::locked));
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Unlock Shapes"));
    GlobalUndoManager.undo();
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST(ToolReturnTimer, PositionLaserReturnsAfterFifteenSeconds)
{
    qint64 now = 1000;
    ToolReturnTimer timer([&now] { return now; });
    timer.toolChosen(7);
    EXPECT_EQ(timer.timeoutMs(), 15000);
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
    now += 10000;
    EXPECT_FALSE(timer.due());
}
