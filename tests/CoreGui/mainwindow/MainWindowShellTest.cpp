/*
 * Runs a real MainWindow and several of its helper classes under GoogleTest. The window cases
 * share a fixture that builds a new window and a dialog script per test. They trigger actions,
 * click buttons, call slots or send events, then read the outcome from widgets, from recording
 * fakes or from process-wide state such as GlobalPrefs, CurrentDocument and CurrentProtocol.
 * Helpers that need no main window are called directly, often over tables of inputs and expected
 * results. Where a case expects a dialog, its answer has to be queued before the call that asks,
 * because the strict script turns an unanswered question into a failure.
 */
#include "MainWindow.h"

#include "CanvasContextMenu.h"
#include "CanvasViewState.h"
#include "NamedChild.h"
#include "UITool.h"
#include "DialogScript.h"
#include "DragPolicy.h"
#include "EditCommands.h"
#include "EditWindow.h"
#include "FirstShow.h"
#include "LanguageSwitcher.h"
#include "LaserEvent.h"
#include "LaserEvent_Arg.h"
#include "Core_MachineControl.h"
#include "FakeJobProtocol.h"
#include "ProgramPointers.h"
#include "ModelessDialogs.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectCommands.h"
#include "ProjectDocument.h"
#include "QNumEntry.h"
#include "QXYControl.h"
#include "RectShape.h"
#include "ShapeList.h"
#include "StartupFiles.h"
#include "TestHome.h"
#include "ViewCommands.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Fails the test on any question nobody queued an answer for.
struct StrictScript : DialogScript
{
    // ADD_FAILURE records a failure without leaving the function, so the code under test runs on
    // after the surprise question and the later expectations still report.
    StrictScript()
    {
        onUnexpected = [](const Question &q) {
            ADD_FAILURE() << "unexpected " << q.kind.toStdString() << ": " << q.title.toStdString();
        };
    }
};

// Returns the Qt messages logged while run executes, in order. A Qt message handler is a plain
// function pointer, so the lambda can't capture the local list and reaches it through the static
// pointer instead. Calls must not nest or overlap, as they share that one pointer. The messages
// are collected only and not passed on to the previous handler.
QStringList messagesDuring(const std::function<void()> &run)
{
    static QStringList *sink = nullptr;
    QStringList lines;
    sink = &lines;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        sink->append(m);
    });
    run();
    // The old handler goes back in before the pointer is cleared; in the other order a message
    // logged in between would be appended through null.
    qInstallMessageHandler(previous);
    sink = nullptr;
    return lines;
}

// Each line that is neither blank nor starts with '#' is one slot signature. The '#' is looked for
// before trimming, so it has to stand in the first column. If the file can't be opened, the
// failure is recorded and the table comes back empty, which the size check of the test then
// catches.
QStringList slotTable()
{
    QFile file(QStringLiteral(ZT_MAINWINDOW_SOURCE_DIR "/form/slots.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList table;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty() && !line.startsWith('#'))
            table.append(QString::fromLatin1(line.trimmed()));
    return table;
}

template <typename T>
T *child(QObject *parent, const char *name)
{
    return namedChild<T>(parent, name);
}

} // namespace

TEST(MainWindowSlots, EverySlotOfTheTableIsRegistered)
{
    const QStringList table = slotTable();
    // With an empty or cut-off table the loop below would pass after checking little or nothing,
    // so the size is checked first.
    ASSERT_GT(table.size(), 300);
    const QMetaObject &mo = MainWindow::staticMetaObject;
    for (const QString &signature : table) {
        // indexOfMethod compares text exactly, and the meta-object stores normalized signatures.
        // Normalizing the table's spelling first keeps a stray space or a const reference from
        // looking like a missing slot.
        const QByteArray normal = QMetaObject::normalizedSignature(signature.toLatin1().constData());
        const int index = mo.indexOfMethod(normal.constData());
        // Methods declared by MainWindow itself start at methodOffset. A missing method gives -1
        // and an inherited one gives a lower index, so this one comparison rejects both.
        EXPECT_GE(index, mo.methodOffset()) << normal.constData();
        if (index >= 0)
            EXPECT_EQ(mo.method(index).methodType(), QMetaMethod::Slot) << normal.constData();
    }
    // Starting at methodOffset leaves out the signals inherited from Qt's classes; MainWindow must
    // declare none of its own.
    for (int k = mo.methodOffset(); k < mo.methodCount(); ++k)
        EXPECT_NE(mo.method(k).methodType(), QMetaMethod::Signal) << mo.method(k).methodSignature().constData();
    QCoreApplication::removePostedEvents(nullptr);
}

// Qt's connection by name logs "No matching signal" when a slot named on_object_signal finds no
// child object with that name and signal. Renaming a widget or action without its slot therefore
// shows up here, although it still compiles. The window is built and destroyed inside the lambda,
// so messages from both are collected.
TEST(MainWindowSlots, ConstructionConnectsEveryNamedSlot)
{
    const QStringList lines = messagesDuring([] { MainWindow window; });
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(QLatin1String("No matching signal"))) << line.toStdString();
}

class MainWindowShell : public testing::Test
{
protected:
    // A null receiver drops the events posted to every object, so nothing queued by one test runs
    // in the next. GoogleTest calls this before the fixture is destroyed, while the window still
    // exists.
    void TearDown() override { QCoreApplication::removePostedEvents(nullptr); }
    // Declared before the window, so it is constructed first and destroyed last: a question asked
    // while the window is being built or torn down still meets the script.
    StrictScript script;
    MainWindow window;
};

TEST_F(MainWindowShell, StatusBarHoldsTheSwitchesAndLabelsInOrderWithTheirStretch)
{
    QStatusBar *bar = window.statusBar();
    const struct { const char *text; int stretch; } expected[] = {
        {"Move", 1}, {"Size", 2}, {"Rotate  ", 3}, {"Shear     ", 4}, {"cursorLabel", 5}, {"messageLabel", 6},
        {"spareLabel", 2}};
    // The status bar keeps its widgets in a box layout of its own, in their order.
    QBoxLayout *box = nullptr;
    // A status bar can hold nested layouts, and findChildren returns inner and outer ones alike.
    // indexOf gives -1 unless the layout holds the label directly, which singles out the one with
    // the widgets.
    for (QBoxLayout *l : bar->findChildren<QBoxLayout *>())
        if (l->indexOf(bar->findChild<QLabel *>(QStringLiteral("cursorLabel"))) >= 0)
            box = l;
    ASSERT_NE(box, nullptr);
    QList<QWidget *> widgets;
    QList<int> stretches;
    // Items without a widget, such as spacers, are skipped, so k isn't the widget's position in
    // the lists. Widget and stretch are appended together to keep both lists in step for the loop
    // below.
    for (int k = 0; k < box->count(); ++k)
        if (QWidget *w = box->itemAt(k)->widget()) {
            widgets.append(w);
            stretches.append(box->stretch(k));
        }
    ASSERT_GE(widgets.size(), 7);
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        QWidget *w = widgets.at(k);
        // The switches are recognised by their text, trailing spaces included, and the labels by
        // object name. The same text column of the table serves both.
        if (auto *check = qobject_cast<QCheckBox *>(w)) {
            EXPECT_EQ(check->text(), QLatin1String(expected[k].text));
            EXPECT_TRUE(check->isChecked());
        } else {
            EXPECT_EQ(w->objectName(), QLatin1String(expected[k].text));
        }
        EXPECT_EQ(stretches.at(k), expected[k].stretch);
    }
}

TEST_F(MainWindowShell, ConstructionSetsUpBarsRecentProjectsAndShortcuts)
{
    EXPECT_TRUE(child<QToolBar>(&window, "tbArrangeLong")->isHidden());
    const QList<QAction *> own = window.actions();
    EXPECT_TRUE(own.contains(child<QAction>(&window, "actionStartLaser"))) << "Alt+S works with no menu open";
    EXPECT_TRUE(own.contains(child<QAction>(&window, "actionFrame_Laser")));

    // The entries exist from the start and stay hidden while there is no recent project to show.
    // They are summed over every menu with this title, so a missing menu and a doubled one both
    // miss 24.
    int recent = 0;
    for (QMenu *menu : window.findChildren<QMenu *>())
        if (menu->title() == QLatin1String("&Recent Projects")) {
            for (QAction *a : menu->actions()) {
                ++recent;
                EXPECT_FALSE(a->isVisible());
            }
        }
    EXPECT_EQ(recent, 24);

    QStringList windowKeys, canvasKeys;
    // Parent and context together decide where a key works. A window shortcut fires wherever the
    // focus is in the window, a widget shortcut only while the canvas itself has it, which leaves
    // Tab free to move between the entry boxes elsewhere.
    for (QShortcut *s : window.findChildren<QShortcut *>()) {
        if (s->parent() == &window && s->context() == Qt::WindowShortcut)
            windowKeys << s->key().toString();
        if (s->parent() == window.findChild<EditWindow *>(QStringLiteral("ewEdit")) && s->context() == Qt::WidgetShortcut)
            canvasKeys << s->key().toString();
    }
    for (const char *key : {"F1", "F2", "F3", "F4"})
        EXPECT_TRUE(windowKeys.contains(QLatin1String(key))) << key;
    // The names pass through QKeySequence so that both sides of the comparison are spelled the way
    // toString spells them.
    for (const char *key : {"Tab", "Shift+Tab", "Ctrl+Shift+I", "PgUp", "PgDown"})
        EXPECT_TRUE(canvasKeys.contains(QKeySequence(QLatin1String(key)).toString())) << key;
}

TEST_F(MainWindowShell, RadiusEntryFollowsTheRoundCornersTool)
{
    auto *radius = window.findChild<QNumEntry *>();
    // The window can hold several QNumEntry widgets, so the one wanted is picked by its parent
    // tool bar.
    for (QNumEntry *e : window.findChildren<QNumEntry *>())
        if (e->parent() == child<QToolBar>(&window, "tbBoolTools"))
            radius = e;
    ASSERT_NE(radius, nullptr);
    // Each tool chosen with its own command, as the user picks it from the tool bar.
    const struct { const char *action; int tool; bool enabled; } rows[] = {
        {"actionSelect", 1, false}, {"actionRound_Corners", 8, true}, {"actionRectangle", 3, false},
        {"actionEditNodes", 11, false}, {"actionRound_Corners", 8, true}};
    // Round Corners comes twice, the second time after tools that disable the entry, to show that
    // it is enabled again and not just left in its first state.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.action);
        child<QAction>(&window, row.action)->trigger();
        EXPECT_EQ(radius->isEnabled(), row.enabled);
        EXPECT_EQ(window.currentTool(), row.tool);
    }
    // Choosing one tool must also uncheck the others, so a tool left checked from before fails
    // here.
    child<QAction>(&window, "actionRectangle")->trigger();
    EXPECT_TRUE(child<QAction>(&window, "actionRectangle")->isChecked());
    EXPECT_FALSE(child<QAction>(&window, "actionSelect")->isChecked());
}

TEST_F(MainWindowShell, ShiftTabInTheWidthBoxGoesToTheYPositionBox)
{
    QList<QXYControl *> pairs;
    for (QXYControl *c : window.findChildren<QXYControl *>())
        if (c->parent() == child<QToolBar>(&window, "tbNumericEdits"))
            pairs.append(c);
    ASSERT_EQ(pairs.size(), 3); // position, size, scale in creation order
    window.show();
    // Both pairs are enabled by hand because a disabled widget can't take the keyboard focus,
    // whatever the window made of them at start.
    pairs[0]->setEnabled(true);
    pairs[1]->setEnabled(true);
    pairs[1]->xEntry()->setFocus();
    QApplication::processEvents();
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab. The key goes to
    // whichever widget really has the focus, which may be an editor inside the entry; the last
    // check accepts such an inner widget for the same reason.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::processEvents();
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus == pairs[0]->yEntry() || focus->parentWidget() == pairs[0]->yEntry());
}

TEST_F(MainWindowShell, TheEightDocksAreMadeAndTheMoveDockIsWired)
{
    for (const char *name : {"dwMove", "dwConsole", "dwLaserFiles", "dwVariableText", "dwShapeProperties", "dwCamera",
                             "dwArtBrowser", "dwCutLibrary"})
        EXPECT_NE(window.findChild<QDockWidget *>(QLatin1String(name)), nullptr) << name;
    auto *move = child<QDockWidget>(&window, "dwMove");
    // tabifiedDockWidgets lists the other docks that share a tab group with the given one, so the
    // dock asked about isn't in its own list.
    const QList<QDockWidget *> withCuts = window.tabifiedDockWidgets(child<QDockWidget>(&window, "dwCuts"));
    EXPECT_TRUE(withCuts.contains(move));
    EXPECT_TRUE(window.tabifiedDockWidgets(child<QDockWidget>(&window, "dwLaser"))
                    .contains(child<QDockWidget>(&window, "dwCutLibrary")));
    EXPECT_TRUE(child<QDockWidget>(&window, "dwShapeProperties")->isHidden());

    // The Move dock's buttons reach the machine through the program's one jog panel.
    ASSERT_NE(window.machineControl(), nullptr);
    EXPECT_EQ(window.machineControl(), CurrentMachineControl);
    EXPECT_FALSE(move->isEnabled()) << "no device: nothing to move";
    FakeJobProtocol machine;
    // The fake lives on this function's stack, so the global pointer has to be cleared before the
    // test returns; otherwise it would be left pointing at a dead object.
    CurrentProtocol = &machine;
    // A disabled dock disables its buttons, and click() does nothing on a disabled button. Without
    // this line no call would reach the fake.
    move->setEnabled(true);
    child<QPushButton>(move, "pbHomeXY")->click();
    child<QPushButton>(move, "pbFocusZ")->click(); // no focusing on this machine
    CurrentProtocol = nullptr;
    // The whole list is compared, so this also proves that the focus button sent nothing.
    EXPECT_EQ(machine.calls, QStringList{"Home"});
}

// Switching isn't its own inverse for every unit. 0 and 4 swap, as do 1 and 5, but 3 goes to 1 and
// from there to 5, so switching twice from 3 doesn't come back to 3.
TEST(ViewCommands, UnitsSwitchBetweenMillimetresAndInches)
{
    const int rows[][2] = {{0, 4}, {1, 5}, {3, 1}, {5, 1}, {2, 0}, {4, 0}, {6, 0}};
    for (const auto &row : rows)
        EXPECT_EQ(ViewCommands::switchedUnits(row[0]), row[1]) << row[0];
}

// Mirroring X exchanges directions 0 and 1, mirroring Y exchanges 2 and 3, and each flag leaves
// the other pair alone. With both set, 3 becomes 2 through Y only.
TEST(ViewCommands, MirroredAxesExchangeDockingDirections)
{
    const struct { int dir; bool mx, my; int machine; } rows[] = {
        {1, false, false, 1}, {1, true, false, 0}, {0, true, false, 1}, {2, true, false, 2},
        {2, false, true, 3},  {3, false, true, 2}, {1, false, true, 1}, {3, true, true, 2}};
    for (const auto &r : rows)
        EXPECT_EQ(ViewCommands::dockDirection(r.dir, r.mx, r.my), r.machine) << r.dir << r.mx << r.my;
}

TEST_F(MainWindowShell, SlotBodiesOfTheViewAndEditGroups)
{
    Prefs &prefs = *GlobalPrefs;
    const struct { void (MainWindow::*slot)(); bool aa, filled; const char *checked; } modes[] = {
        {&MainWindow::on_actionView_Wireframe_Coarse_triggered, false, false, "actionView_Wireframe_Coarse"},
        {&MainWindow::on_actionView_Wireframe_Smooth_triggered, true, false, "actionView_Wireframe_Smooth"},
        {&MainWindow::on_actionView_Filled_Coarse_triggered, false, true, "actionView_Filled_Coarse"},
        {&MainWindow::on_actionView_Filled_Smooth_triggered, true, true, "actionView_Filled_Smooth"},
    };
    const char *views[] = {"actionView_Wireframe_Coarse", "actionView_Wireframe_Smooth", "actionView_Filled_Coarse",
                           "actionView_Filled_Smooth"};
    for (const auto &m : modes) {
        SCOPED_TRACE(m.checked);
        (window.*m.slot)();
        EXPECT_EQ(prefs.antialiasing, m.aa);
        EXPECT_EQ(prefs.filledView, m.filled);
        // Counting the checked entries and then testing the expected one proves that it is checked
        // and that the other three are not.
        int checkedCount = 0;
        for (const char *v : views)
            checkedCount += child<QAction>(&window, v)->isChecked() ? 1 : 0;
        EXPECT_EQ(checkedCount, 1);
        EXPECT_TRUE(child<QAction>(&window, m.checked)->isChecked());
    }
    // The last row left the view filled and smooth. The toggle changes only the filled flag and
    // keeps antialiasing, so the result is the smooth wireframe and not the coarse one.
    window.on_actionToggle_Wireframe_Filled_triggered();
    EXPECT_FALSE(prefs.filledView);
    EXPECT_TRUE(child<QAction>(&window, "actionView_Wireframe_Smooth")->isChecked());

    EditWindow *canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
    ASSERT_NE(canvas, nullptr);
    const float zoom = canvas->zoom();
    window.on_actionZoom_In_triggered();
    // The starting zoom isn't fixed by the test, so the tolerance scales with it. Zooming in
    // multiplies by 1.25 and zooming out divides by it: from 2.0 to 2.5 and back to 2.0.
    EXPECT_NEAR(canvas->zoom(), zoom * 1.25f, zoom * 1e-4f);
    window.on_actionZoom_Out_triggered();
    EXPECT_NEAR(canvas->zoom(), zoom, zoom * 1e-4f);

    // The slot has to pass the screen direction through the mirror setting: left is 1, and 0 once
    // X is mirrored. The flag is switched off again so that the second call shows the plain
    // mapping.
    prefs.mirrorX = true;
    window.on_actionDock_Left_triggered();
    EXPECT_EQ(window.lastDockDirection(), 0) << "left on the screen is right on the machine";
    prefs.mirrorX = false;
    window.on_actionDock_Left_triggered();
    EXPECT_EQ(window.lastDockDirection(), 1);

    window.ShowMove_Clicked(false);
    EXPECT_FALSE(prefs.showMoveHandles);
    window.ShowShear_Clicked(false);
    EXPECT_FALSE(prefs.showShearHandles);
}

TEST(EditCommands, CutCopyPasteTakeOnlyTheThreeNumberFieldClasses)
{
    QWidget host;
    auto *entry = new QNumEntry(&host);
    auto *spin = new QSpinBox(&host);
    auto *dspin = new QDoubleSpinBox(&host);
    auto *plain = new QLineEdit(&host);
    struct Sub : QSpinBox { using QSpinBox::QSpinBox; };
    auto *sub = new Sub(&host);
    // Two line edits are compared here. The one inside the spin box counts because of its owner,
    // while a free-standing one is refused, so the widget's own class isn't enough to decide. A
    // null focus widget is valid input and finds no field.
    const struct { QWidget *w; bool taken; const char *name; } rows[] = {
        {entry, true, "QNumEntry"}, {spin, true, "QSpinBox"}, {dspin, true, "QDoubleSpinBox"},
        {spin->findChild<QLineEdit *>(), true, "a spin box's own line edit"},
        {plain, false, "a plain line edit"}, {nullptr, false, "no focus"}};
    for (const auto &r : rows)
        EXPECT_EQ(EditCommands::focusedNumberField(r.w) != nullptr, r.taken) << r.name;
    // Sub is no Q_OBJECT class: it reports QSpinBox and counts as one; a class of its own would not.
    EXPECT_NE(EditCommands::focusedNumberField(sub), nullptr);

    spin->setValue(42);
    QLineEdit *edit = spin->findChild<QLineEdit *>();
    edit->selectAll();
    EXPECT_TRUE(EditCommands::copyText(spin));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("42"));
    // The return value tells whether a number field took the command; for a plain line edit it is
    // false.
    EXPECT_FALSE(EditCommands::copyText(plain));
}

namespace {

// A tool whose two answers are set straight from the test. They are separate fields so that an
// active edit and a tool that isn't idle can each be tried alone.
class BusyTool : public UITool
{
public:
    explicit BusyTool(EditWindow *c) : UITool(c) {}
    void mouseDown(Point2) override {}
    void refresh() override {}
    void mouseMove(Point2) override {}
    void mouseUp(Point2) override { active = false; ++released; }
    bool hasActiveEdit() override { return active; }
    bool isIdle() override { return idle; }
    void paint(QPainter *) override {}
    const char *name() const override { return "busy"; }
    bool active = false;
    bool idle = true;
    int released = 0;
};

} // namespace

TEST(EditCommands, UndoWaitsForTheTool)
{
    EditWindow canvas;
    BusyTool tool(&canvas);
    // No tool at all allows undo. With a tool, both conditions must hold: no active edit, and
    // idle. The last step clears the edit again, so the refusal there comes from the idle state
    // alone.
    EXPECT_TRUE(EditCommands::undoAllowed(nullptr));
    EXPECT_TRUE(EditCommands::undoAllowed(&tool));
    tool.active = true;
    EXPECT_FALSE(EditCommands::undoAllowed(&tool)) << "a drag in progress";
    tool.active = false;
    tool.idle = false;
    EXPECT_FALSE(EditCommands::undoAllowed(&tool));
}

TEST_F(MainWindowShell, ProjectEventsSetTheMaterialHeight)
{
    auto *height = child<QDoubleSpinBox>(&window, "sbMaterialHeight");
    // Only the box: a typed height would be an edit of the document.
    window.suppressEdits = true;
    // The value 12 is planted so that the 0 read after the event must have been written by the
    // handler and can't be a starting value.
    height->setValue(12.0);
    window.suppressEdits = false;
    window.projectCommands()->closeProject();
    EXPECT_EQ(CurrentDocument, nullptr);
    SendLaserEvent(LE_ProjectChanged);
    EXPECT_EQ(height->value(), 0.0) << "no project: 0";
    window.projectCommands()->createNewProject();
    // Writing the field changes only the document. The box follows when the project event is sent,
    // which is the path under test.
    CurrentDocument->materialHeight = 5.0f;
    SendLaserEvent(LE_ProjectChanged);
    EXPECT_DOUBLE_EQ(height->value(), 5.0);
}

TEST_F(MainWindowShell, ActivationReadsTheClipboardOnlyWhenAsked)
{
    QApplication::clipboard()->setText(QStringLiteral("some text"));
    QAction *paste = child<QAction>(&window, "actionPaste");
    // With the system clipboard switched off, activation must leave Paste disabled although text
    // is waiting. With it on, the same text enables Paste.
    const struct { bool useSystem; bool before; bool after; } rows[] = {{false, false, false}, {true, false, true}};
    for (const auto &r : rows) {
        GlobalPrefs->useSystemClipboard = r.useSystem;
        paste->setEnabled(r.before);
        // The event is handed straight to the window's event(), so the test doesn't depend on a
        // window system really activating the window.
        QEvent activate(QEvent::WindowActivate);
        window.event(&activate);
        EXPECT_EQ(paste->isEnabled(), r.after) << r.useSystem;
    }
}

TEST(DragPolicy, TakesFileListsAndArtLibraryRowsOnly)
{
    QListWidget art;
    // Item views put their dragged rows under one common format whatever list they come from, so
    // the rows alone don't tell their origin. Only the source's object name separates the accepted
    // list from the other. The right source isn't enough either: plain text from it is refused.
    art.setObjectName(QStringLiteral("lwContent"));
    QListWidget other;
    other.setObjectName(QStringLiteral("lwOther"));
    QMimeData urls;
    urls.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.svg"))});
    QMimeData rows;
    rows.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray("x"));
    QMimeData text;
    text.setText(QStringLiteral("words"));
    const struct { const QMimeData *data; QObject *source; bool accepted; const char *name; } cases[] = {
        {&urls, nullptr, true, "files from the desktop"},
        {&rows, &art, true, "art library rows"},
        {&rows, &other, false, "rows of another list"},
        {&rows, nullptr, false, "rows from outside"},
        {&text, &art, false, "plain text"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DragPolicy::accepts(c.data, c.source), c.accepted) << c.name;
}

TEST_F(MainWindowShell, ClosingTheModelessDialogReenablesOnlyWhatItDisabled)
{
    auto *cuts = child<QDockWidget>(&window, "dwCuts");
    auto *laser = child<QDockWidget>(&window, "dwLaser");
    // Disabled before the dialog opens, as the trap: enabling every dock on closing would wrongly
    // wake this one too.
    laser->setEnabled(false);
    auto *dialog = new QDialog(&window);
    QPointer<QDialog> alive(dialog);
    // The last argument names the widget that stays usable while the dialog is open; the check on
    // the central widget below relies on it.
    window.openModeless(dialog, &MainWindow::EditBarCode_CallBack, window.centralWidget());
    EXPECT_FALSE(cuts->isEnabled());
    EXPECT_TRUE(window.centralWidget()->isEnabled());
    window.modeless_closed(1);
    EXPECT_TRUE(cuts->isEnabled());
    EXPECT_FALSE(laser->isEnabled()) << "a dock disabled before the dialog stays disabled";
    EXPECT_EQ(window.modelessDialogs()->dialog(), nullptr);
    // Objects handed to deleteLater are deleted by a DeferredDelete event, which no running event
    // loop delivers here. Sending it by hand lets the QPointer turn null, which proves that the
    // closed dialog is freed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    window.modeless_closed(1); // nothing open: nothing happens
}

TEST(ModelessDialogs, CallbackGetsTheResult)
{
    QWidget window;
    auto *a = new QWidget(&window);
    auto *dialog = new QDialog(&window);
    // Starts at a value different from the result sent, so a callback that never ran can't pass
    // for one that got 7.
    int got = -1;
    ModelessDialogs modeless(&window);
    // With null as the last argument no widget is spared, so the plain child of the window is
    // disabled as well.
    modeless.open(dialog, [&](int r) { got = r; }, nullptr);
    EXPECT_FALSE(a->isEnabled());
    modeless.closed(7);
    EXPECT_EQ(got, 7);
    EXPECT_TRUE(a->isEnabled());
}

TEST(StartupFiles, CommandLineFileSkipsSwitchesAndThePrefsFolder)
{
    // The first argument is the program itself and is skipped. --prefsdir swallows the argument
    // after it, even one that looks like a project, while -d, --forcenew and -p take none, so
    // "-p", "c.svg" yields c.svg. When several files are given the last one wins: a.ztrl2, -d,
    // b.ztrl gives b.ztrl. No file gives an empty string.
    const struct { QStringList args; const char *file; } rows[] = {
        {{"zentrel"}, ""},
        {{"zentrel", "-d", "--prefsdir", "/x"}, ""},
        {{"zentrel", "--prefsdir", "/x/job.ztrl2"}, ""},
        {{"zentrel", "a.ztrl2"}, "a.ztrl2"},
        {{"zentrel", "a.ztrl2", "-d", "b.ztrl"}, "b.ztrl"},
        {{"zentrel", "--forcenew", "/home/me/~old/job.ztrl2", "-l"}, "/home/me/~old/job.ztrl2"},
        {{"zentrel", "--prefsdir", "/p", "-p", "c.svg"}, "c.svg"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(StartupFiles::commandLineFile(r.args), QLatin1String(r.file)) << r.args.join(' ').toStdString();
}

namespace {

// ASSERT_TRUE needs a function returning void and leaves only this helper, not the calling test.
// Opening for writing empties an existing file, so a path can be reused from row to row, and the
// file is flushed and closed when f goes out of scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(StartupFiles, RestoreRecordIsTwoBoundedLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("restore.zt"));
    // 5000 bytes without a line feed, well past the limit of 4096, so the record is refused
    // although a good second line follows.
    const QByteArray longLine(5000, 'a');
    // The first line is the project and the second its backup; both are needed, and the first must
    // not be empty. Paths are read as UTF-8: the bytes c3 a9 in the last row must come back as one
    // character, not two.
    const struct { QByteArray bytes; bool ok; const char *project; const char *backup; const char *name; } rows[] = {
        {"/p/job.ztrl2\n/b/auto.ztrl2\n", true, "/p/job.ztrl2", "/b/auto.ztrl2", "two lines"},
        {"<untitled>\n/b/auto.ztrl2", true, "<untitled>", "/b/auto.ztrl2", "no final line feed"},
        {"/p/job.ztrl2\n", false, "", "", "one line"},
        {"\n/b/auto.ztrl2\n", false, "", "", "empty first line"},
        {longLine + "\n/b/auto.ztrl2\n", false, "", "", "a line over 4096 bytes"},
        {"/p/j\xc3\xa9.ztrl2\n/b/x\n/c/third\n", true, "/p/j\xc3\xa9.ztrl2", "/b/x", "a third line is ignored"},
    };
    for (const auto &r : rows) {
        writeFile(path, r.bytes);
        QString project, backup;
        EXPECT_EQ(StartupFiles::readRestoreFile(path, &project, &backup), r.ok) << r.name;
        // The outputs are compared only after success; on failure the test relies on the return
        // value alone.
        if (r.ok) {
            EXPECT_EQ(project, QString::fromUtf8(r.project)) << r.name;
            EXPECT_EQ(backup, QString::fromUtf8(r.backup)) << r.name;
        }
    }
    QString p, b;
    EXPECT_FALSE(StartupFiles::readRestoreFile(dir.filePath(QStringLiteral("missing")), &p, &b));
}

namespace {

// A first show over a temporary preferences folder with a recording project opener.
struct FirstShowRig
{
    QTemporaryDir dir;
    QStringList opened;
    int prompts = 0;
    ProjectDocument doc;

    // Builds a FirstShow whose callbacks write into this rig, so the rig must outlive the returned
    // object and any prompt it has scheduled. The device count is captured by value because the
    // parameter is gone after the return. The fake opener records the path and reports success
    // without touching doc, so changes to doc come from FirstShow.
    FirstShow make(int devices, bool firstInstance, QStringList args = {"zentrel"})
    {
        FirstShow::Context c;
        c.arguments = args;
        c.prefsFolder = dir.path();
        c.deviceCount = [devices] { return devices; };
        c.firstInstance = firstInstance;
        c.openProject = [this](const QString &path, bool, bool, bool) {
            opened << path;
            return true;
        };
        c.document = [this] { return &doc; };
        c.promptForDevice = [this] { ++prompts; };
        return FirstShow(std::move(c));
    }
    // The two paths lie in the folder passed as prefsFolder. The record must carry this exact name
    // to be found, while the backup is found through the path written in the record.
    QString record() const { return dir.filePath(QStringLiteral("restore.zt")); }
    QString backup() const { return dir.filePath(QStringLiteral("auto.ztrl2")); }
};

} // namespace

TEST(FirstShow, RestoreOfferAnswersAndTheRecordAlwaysGoes)
{
    const struct { int devices; bool first; bool queue; bool yes; bool asked; bool opened; bool recordGone; const char *name; } rows[] = {
        {1, true, true, true, true, true, true, "yes opens the backup"},
        {1, true, true, false, true, false, true, "no still removes the record"},
        {0, true, true, true, true, true, true, "a new user without a device is asked too"},
        {1, false, false, false, false, false, false, "a second instance is not asked"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        FirstShowRig rig;
        // The backup has to exist on disk, because a record that points to a missing one brings up
        // no question.
        writeFile(rig.backup(), "x");
        writeFile(rig.record(), "/work/job.ztrl2\n" + rig.backup().toUtf8() + "\n");
        StrictScript script;
        // An answer is queued only in the rows that expect a question. In the second-instance row
        // an unwanted question would find none and fail through the strict script.
        if (r.queue)
            script.answerMessage(r.yes);
        FirstShow show = rig.make(r.devices, r.first);
        show.run();
        EXPECT_EQ(!script.questions().isEmpty(), r.asked);
        if (r.asked)
            EXPECT_EQ(script.questions().first().title, QStringLiteral("Restore File Found"));
        // What gets opened is the backup file, not the project named in the record. The document
        // is then given the project's path and marked modified, so that a save goes to the
        // original place and the restored work counts as unsaved.
        EXPECT_EQ(rig.opened, r.opened ? QStringList{rig.backup()} : QStringList{});
        if (r.opened) {
            EXPECT_EQ(rig.doc.filePath, QStringLiteral("/work/job.ztrl2"));
            EXPECT_TRUE(rig.doc.modified);
        }
        // The record goes after either answer, so the same offer isn't made at the next start. A
        // second instance leaves it in place.
        EXPECT_EQ(!QFile::exists(rig.record()), r.recordGone);
    }
}

TEST(FirstShow, UntitledBackupStaysUntitledAndAMissingBackupIsNotOffered)
{
    {
        FirstShowRig rig;
        writeFile(rig.backup(), "x");
        writeFile(rig.record(), "<untitled>\n" + rig.backup().toUtf8() + "\n");
        StrictScript script;
        script.answerMessage(true);
        rig.make(1, true).run();
        EXPECT_TRUE(rig.doc.filePath.isEmpty()) << "Save must ask for a name, not write \"<untitled>\"";
        EXPECT_TRUE(rig.doc.modified);
    }
    {
        FirstShowRig rig;
        // No backup is written this time and no answer is queued. The question must be left out,
        // yet the useless record is still removed.
        writeFile(rig.record(), "/work/job.ztrl2\n/nowhere/auto.ztrl2\n");
        StrictScript script;
        rig.make(1, true).run();
        EXPECT_TRUE(script.questions().isEmpty());
        EXPECT_FALSE(QFile::exists(rig.record()));
    }
}

TEST(FirstShow, CommandLineFileAndDevicePromptRunOnce)
{
    FirstShowRig rig;
    StrictScript script;
    FirstShow show = rig.make(0, true, {"zentrel", "-d", "/x/job.ztrl2"});
    show.run();
    // The second run must change nothing: the file is opened once, and a single prompt comes out
    // of the event queue below.
    show.run();
    EXPECT_EQ(rig.opened, QStringList{"/x/job.ztrl2"});
    EXPECT_EQ(rig.prompts, 0) << "the prompt is scheduled, not run inside the first show";
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.prompts, 1);

    FirstShowRig withDevice;
    withDevice.make(2, true).run();
    // Events are processed here too, since a prompt scheduled by mistake would show up only then.
    QCoreApplication::processEvents();
    EXPECT_EQ(withDevice.prompts, 0);
}

TEST_F(MainWindowShell, OpenAsksForTheFileWithTheProjectFilterFirst)
{
    GlobalPrefs->lastProjectPath = QStringLiteral("/projects/last");
    // An empty list stands for a cancelled file dialog, so the test can look at how the dialog was
    // set up without opening a project.
    script.answerFiles({});
    window.on_action_Open_triggered();
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Open Project"));
    ASSERT_FALSE(script.lastFilters.isEmpty());
    // Compared character by character, including the blank before the closing bracket.
    EXPECT_EQ(script.lastFilters.first(), QStringLiteral("Zentrel Files (*.ztrl2 *.ztrl *.qmon )"));
    EXPECT_EQ(script.lastFolder, QStringLiteral("/projects/last"));
}

TEST_F(MainWindowShell, OpeningAMissingFileLeavesAnEmptyProjectAndSaysSo)
{
    script.answerFiles({QStringLiteral("/nowhere/job.ztrl2")});
    window.on_action_Open_triggered();
    // The file dialog itself is question 0, so the message about the missing file is question 1.
    ASSERT_EQ(script.questions().size(), 2);
    EXPECT_EQ(script.questions().at(1).title, QStringLiteral("Project not found"));
    EXPECT_EQ(script.questions().at(1).text, QStringLiteral("The file '/nowhere/job.ztrl2' could not be found"));
    // The failed open must leave a usable, empty document without a path, so the name that
    // couldn't be found isn't kept as the place to save to.
    ASSERT_NE(CurrentDocument, nullptr);
    EXPECT_TRUE(CurrentDocument->isEmpty());
    EXPECT_TRUE(CurrentDocument->filePath.isEmpty());
}

TEST_F(MainWindowShell, AModifiedProjectAsksBeforeItCloses)
{
    // The answers are button positions: 0 saves, 1 discards, 2 cancels. Saving a project without a
    // path leads on to a file dialog, and cancelling that one has to keep the project open just as
    // Cancel does.
    const struct { int answer; bool closed; const char *name; } rows[] = {
        {2, false, "Cancel keeps the project"}, {1, true, "Discard closes"}, {0, false, "Save asks for a name; cancelled, the project is kept"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        window.projectCommands()->createNewProject();
        ProjectDocument *doc = CurrentDocument;
        doc->addShape(new RectShape, false);
        doc->modified = true;
        script.answerChoice(r.answer);
        if (r.answer == 0)
            script.answerFiles({});
        // The script keeps its questions over all rows, so the count taken before closing is the
        // index of the first question that this row asks.
        const int asked = script.questions().size();
        EXPECT_EQ(window.projectCommands()->closeProject(), r.closed);
        EXPECT_EQ(CurrentDocument == nullptr, r.closed);
        ASSERT_GT(script.questions().size(), asked);
        EXPECT_EQ(script.questions().at(asked).title, QStringLiteral("Save Project?"));
    }
}

TEST_F(MainWindowShell, ContextMenuOnlyForTheSelectToolWithTwentyWindowToggles)
{
    window.setTool(3);
    EXPECT_EQ(window.buildCanvasContextMenu(QPoint(10, 10)), nullptr);
    window.setTool(1);
    // The caller owns the returned menu, hence the unique_ptr. Null is a regular result, meaning
    // that the current tool has no context menu.
    std::unique_ptr<QMenu> menu(window.buildCanvasContextMenu(QPoint(10, 10)));
    ASSERT_NE(menu, nullptr);
    QMenu *windows = menu->actions().first()->menu();
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Windows"));
    EXPECT_EQ(windows->actions().size(), 20);
    for (QAction *a : windows->actions())
        EXPECT_TRUE(a->isCheckable());
}

TEST(CanvasContextMenu, ActionsFollowTheSelection)
{
    // The builder finds its actions by object name in the window it is given, so a plain
    // QMainWindow with actions of the right names is enough here.
    QMainWindow window;
    QStringList names = {"actionCut", "actionCopy", "actionPaste", "actionDuplicate", "actionDelete",
                         "actionSelect_All", "actionGroup", "actionUngroup", "actionLock_Selected_Shapes",
                         "actionUnlock_Selected_Shapes", "actionConvert_to_Path", "actionConvert_to_Bitmap",
                         "actionApply_Path_to_Text", "actionEdit_BarCode", "actionEdit_Text",
                         "actionRemove_Backup_Path", "actionPreview", "actionTrace_Image", "actionShow_Properties"};
    for (const QString &n : names) {
        auto *a = new QAction(n, &window);
        a->setObjectName(n);
    }
    // Lists the menu's own entries in order, without separators and submenus, and marks disabled
    // ones with "(off)". QStringList::contains compares whole strings, so looking for a bare name
    // also requires that the entry is enabled.
    auto present = [&](const CanvasContextMenu::SelectionFacts &f) {
        std::unique_ptr<QMenu> menu(CanvasContextMenu::build(&window, f));
        QStringList shown;
        for (QAction *a : menu->actions())
            if (!a->isSeparator() && !a->menu())
                shown << a->objectName() + (a->isEnabled() ? QString() : QStringLiteral("(off)"));
        return shown;
    };
    CanvasContextMenu::SelectionFacts both;
    both.count = 2;
    // A mixed selection offers both Lock and Unlock, as each has something to act on.
    both.anyLocked = both.anyUnlocked = true;
    QStringList shown = present(both);
    EXPECT_TRUE(shown.contains("actionLock_Selected_Shapes"));
    EXPECT_TRUE(shown.contains("actionUnlock_Selected_Shapes"));

    CanvasContextMenu::SelectionFacts text;
    text.count = 1;
    text.anyUnlocked = true;
    text.singleText = true;
    text.textCount = 1;
    // A text that has a backup path can't be edited directly: Edit Text is still listed but
    // disabled, and the entry that removes the path appears. With no locked shape selected, Unlock
    // is left out.
    text.anyTextWithBackupPath = text.singleTextHasBackupPath = true;
    shown = present(text);
    EXPECT_TRUE(shown.contains("actionEdit_Text(off)"));
    EXPECT_TRUE(shown.contains("actionRemove_Backup_Path"));
    EXPECT_FALSE(shown.contains("actionUnlock_Selected_Shapes"));
    EXPECT_EQ(shown.first(), QStringLiteral("actionCut"));
    EXPECT_EQ(shown.last(), QStringLiteral("actionShow_Properties"));
}

TEST(CanvasContextMenu, SelectionFactsOfLockedAndUnlockedShapes)
{
    // The shapes live on the stack and are declared before the list that refers to them, so they
    // outlive it.
    RectShape locked(10, 10), unlocked(20, 5);
    locked.userFlags |= Shape::locked;
    ShapeList selection(ShapeList::Kind_Selection);
    selection.add(&locked);
    selection.add(&unlocked);
    const CanvasContextMenu::SelectionFacts f = CanvasContextMenu::readSelection(selection, nullptr);
    EXPECT_EQ(f.count, 2);
    EXPECT_TRUE(f.anyLocked);
    EXPECT_TRUE(f.anyUnlocked);
    EXPECT_FALSE(f.textAndPath) << "no text among them";
    EXPECT_FALSE(f.anyBitmap);
    EXPECT_FALSE(f.oneArray);
}

TEST(LanguageSwitcher, MissingTranslationFallsBackAndIsNotPreferred)
{
    QTemporaryDir folder;
    QTranslator program, qt;
    LanguageSwitcher switcher(&program, &qt, folder.path());
    Prefs prefs;
    prefs.language = QStringLiteral("en");
    // True means that the current language changed, even though the folder is empty and nothing
    // could be loaded. The stored preference moves only when a translation file exists, so it
    // stays at "en" while the current language is now "xx"; that is why asking for "xx" again
    // returns false.
    EXPECT_TRUE(switcher.switchLanguage(QStringLiteral("xx"), &prefs));
    EXPECT_EQ(prefs.language, QStringLiteral("en")) << "no file: not the preferred language";
    EXPECT_TRUE(program.isEmpty());
    EXPECT_FALSE(switcher.switchLanguage(QStringLiteral("xx"), &prefs)) << "the current language again does nothing";
    EXPECT_TRUE(switcher.switchLanguage(QStringLiteral("en"), &prefs));
    EXPECT_EQ(prefs.language, QStringLiteral("en"));
    // A default-constructed QLocale is the program's default locale, so this checks that switching
    // languages leaves the point as decimal separator.
    EXPECT_EQ(QLocale().decimalPoint(), QLatin1Char('.'));
}

// The Language menu offers the folder's translation files by name and keeps one entry checked.
TEST(LanguageSwitcher, MenuOffersTheTranslationFilesAndChecksOne)
{
    QTemporaryDir folder;
    // The files stay empty, since the menu goes by their names alone. qt_de.qm lacks the program's
    // prefix and Zentrel_fr.txt the right suffix, which leaves three languages.
    for (const char *name : {"Zentrel_pt-br.qm", "Zentrel_sw.qm", "Zentrel_de.qm", "qt_de.qm", "Zentrel_fr.txt"}) {
        QFile file(folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QMenu menu;
    QActionGroup group(&menu);
    const QMap<QString, QAction *> actions = LanguageSwitcher::fillMenu(&menu, &group, folder.path(), QStringLiteral("de"));
    // QMap keeps its keys sorted, so the order de, pt-br, sw doesn't depend on how the folder is
    // read.
    ASSERT_EQ(actions.keys(), (QStringList{QStringLiteral("de"), QStringLiteral("pt-br"), QStringLiteral("sw")}));
    EXPECT_EQ(menu.actions().size(), 3);
    const struct { const char *code; const char *name; } rows[] = {
        {"pt-br", "Português Brasileiro (Brazilian Portuguese)"},
        {"de", "Deutsch (German)"},
        {"sw", "Swahili"}, // not in the table: Qt's English name
    };
    for (const auto &r : rows) {
        QAction *a = actions.value(QLatin1String(r.code));
        ASSERT_TRUE(a) << r.code;
        EXPECT_EQ(a->text(), QString::fromUtf8(r.name));
        // The visible text is a language name, so the code needed for switching travels in the
        // action's data.
        EXPECT_EQ(a->data().toString(), QLatin1String(r.code));
        EXPECT_TRUE(a->isCheckable());
    }
    EXPECT_TRUE(actions.value(QStringLiteral("de"))->isChecked()) << "the system language";
    LanguageSwitcher::checkAction(actions, QStringLiteral("pt-br"));
    EXPECT_TRUE(actions.value(QStringLiteral("pt-br"))->isChecked());
    EXPECT_FALSE(actions.value(QStringLiteral("de"))->isChecked()) << "one entry checked at a time";
    LanguageSwitcher::checkAction(actions, QStringLiteral("ja"));
    EXPECT_TRUE(actions.value(QStringLiteral("pt-br"))->isChecked()) << "a code without an entry changes nothing";

    // A folder that doesn't exist is no error: it gives an empty map and leaves the menu without
    // entries.
    QMenu empty;
    QActionGroup none(&empty);
    EXPECT_TRUE(LanguageSwitcher::fillMenu(&empty, &none, folder.filePath(QStringLiteral("missing")), QStringLiteral("de")).isEmpty());
    EXPECT_TRUE(empty.actions().isEmpty());
}
