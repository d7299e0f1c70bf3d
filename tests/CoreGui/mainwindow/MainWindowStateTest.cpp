// The window applies its services: the refreshed texts and enabled states, the preferences'
// look, the protocol queue, Toggle Side Panels and the close questions.
#include "MainWindow.h"

#include "AppFolders.h"
#include "CanvasDrag.h"
#include "BundleImportDialog.h"
#include "DeviceProfile.h"
#include "CanvasHost.h"
#include "DisplayUnits.h"
#include "EditWindow.h"
#include "DialogScript.h"
#include "LaserEvent.h"
#include "MeasureToolDialog.h"
#include "NamedChild.h"
#include "NextModal.h"
#include "PanelMode.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Protocol_Dummy.h"
#include "QNumEntry.h"
#include "OriginWidget.h"
#include "QTextOptions.h"
#include "QXYControl.h"
#include "TextShape.h"
#include "RectShape.h"
#include "Rect2.h"
#include "ShapeList.h"
#include "UndoImportShape.h"
#include "UndoManager.h"
#include "UndoMoveShapes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Each test gets its own dialog script and main window, but the preferences, the undo history and
// the current device are globals that outlast the fixture. Tests therefore put back what they
// change there, or leave it to the destructor, so that one test's state does not leak into the
// next. The window is built but not shown; tests that need real visibility, layout or keyboard
// focus call show() themselves.
class MainWindowState : public testing::Test
{
protected:
    MainWindowState()
    {
        // ADD_FAILURE does not stop the test: a question reported here is recorded with its kind
        // and title, and the remaining checks still run.
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected " << q.kind.toStdString() << ": " << q.title.toStdString();
        };
    }
    ~MainWindowState() override
    {
        // Runs before the window member is destroyed. A test may have pointed CurrentDevice at a
        // profile on its own stack, which is already gone by now, so the pointer is dropped before
        // the window's destructor could look at it.
        CurrentDevice = nullptr;
        // With a null receiver this drops the posted events of all objects, so none queued by this
        // test is delivered during the next one.
        QCoreApplication::removePostedEvents(nullptr);
    }
    template <typename T>
    T *child(const char *name)
    {
        return namedChild<T>(&window, name);
    }
    // Collects the names of the job controls that are on, in a fixed order: five buttons and one
    // menu action. A size of 6 therefore means all of them, and an empty list means that no job
    // can be started, framed or saved.
    QStringList enabledJobControls()
    {
        QStringList out;
        for (const char *name : {"pbStart", "pbSendFile", "pbSaveToUFile", "pbFrame", "pbOFrame"})
            if (child<QPushButton>(name)->isEnabled())
                out << QLatin1String(name);
        if (child<QAction>("actionSave_cut_file")->isEnabled())
            out << QStringLiteral("actionSave_cut_file");
        return out;
    }
    // QWidget::isVisible is false for every dock while the window itself is hidden, so callers
    // must show the window first. Sorting makes two results comparable whatever order findChildren
    // returns.
    QStringList visibleDocks()
    {
        QStringList out;
        for (QDockWidget *d : window.findChildren<QDockWidget *>())
            if (d->isVisible())
                out << d->objectName();
        out.sort();
        return out;
    }

    // Declared before the window, so it is constructed first and destroyed last: the script exists
    // for the whole life of the window, its constructor and destructor included.
    DialogScript script;
    MainWindow window;
};

} // namespace

// Walks one step through add, undo and clear. The undo and redo texts follow the history, while
// the job controls follow whether the document holds a shape.
TEST_F(MainWindowState, UndoTextsAndJobButtonsFollowTheDocument)
{
    QAction *undo = child<QAction>("actionUndo");
    QAction *redo = child<QAction>("actionRedo");
    EXPECT_EQ(undo->text(), QStringLiteral("Undo"));
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(redo->text(), QStringLiteral("Redo"));
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_TRUE(enabledJobControls().isEmpty());

    ASSERT_NE(CurrentDocument, nullptr);
    // Adding the step is also what puts the rectangle into the document: nothing else here inserts
    // it, yet the job controls come on afterwards.
    GlobalUndoManager.addUndo(new UndoImportShape(new RectShape(10, 10), QStringLiteral("Create Rectangle")));
    SendLaserEvent(LE_DocumentModified);
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Create Rectangle"));
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(enabledJobControls().size(), 6);

    // Undoing the import takes the only shape out again, so the step moves to the redo side and
    // the job controls go off together.
    GlobalUndoManager.undo();
    SendLaserEvent(LE_DocumentModified);
    EXPECT_EQ(redo->text(), QStringLiteral("Redo Create Rectangle"));
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(enabledJobControls().isEmpty()) << "every shape deleted";
    GlobalUndoManager.clear();
}

// The title is put together from parts: the project name, " *" once modified, " - " with the
// device name, and the mode in brackets. The test adds them one after another.
TEST_F(MainWindowState, TitleNamesProjectDeviceAndMode)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("<untitled>"));
    SendLaserEvent(LE_DocumentModified);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("<untitled> *"));
    DeviceProfile device;
    device.DisplayName = QStringLiteral("Shop K40");
    // The global now points at a local variable. It stays valid to the end of the test body, and
    // the fixture's destructor clears it afterwards.
    CurrentDevice = &device;
    GlobalPrefs->simpleMode = true;
    window.updateWindowTitle(true);
    // The preference is global, so it is put back right after the title has been built; the checks
    // below read the finished text and do not need it any more.
    GlobalPrefs->simpleMode = false;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("<untitled> * - Shop K40 (Beginner Mode)"));
    EXPECT_EQ(window.windowTitleText, window.windowTitle());
}

// The window's own tool bars and Arrange menu carry the commands simple mode folds.
TEST_F(MainWindowState, SimpleModeFoldsTheWindowsToolBars)
{
    QAction *booleans = child<QAction>("actionBoolean_Tools");
    QAction *alignment = child<QAction>("actionAlignment_Tools");
    QAction *unite = child<QAction>("actionUnion");
    QAction *centers = child<QAction>("actionAlign_Centers");
    QMenu *align = child<QMenu>("menuAlign");
    auto *laser = child<QDockWidget>("dwLaser");
    ASSERT_TRUE(booleans && alignment && unite && centers && align && laser);
    // Two tool bars and a menu, fetched as plain QWidget because QWidget::actions() is all the
    // loops need from them.
    const char *alignBars[] = {"tbArrangement", "tbArrangeLong", "menuAlignArrange"};
    // Folding puts one collecting action on each bar and hides the single commands it stands for.
    // The second call, with false, has to take back both halves.
    PanelMode::foldToolBars(&window, true);
    EXPECT_TRUE(child<QToolBar>("tbBoolTools")->actions().contains(booleans));
    for (const char *bar : alignBars)
        EXPECT_TRUE(child<QWidget>(bar)->actions().contains(alignment)) << bar;
    // QAction::isVisible is the action's own setting and does not depend on the window being on
    // screen, so this works without show().
    EXPECT_FALSE(unite->isVisible());
    EXPECT_FALSE(centers->isVisible());
    // A menu widget is visible only while it is popped up, so whether the entry is offered is read
    // from its menuAction.
    EXPECT_FALSE(align->menuAction()->isVisible());
    // The laser dock may shrink to 120 pixels while folded; unfolding must bring back the 270
    // checked at the end.
    EXPECT_EQ(laser->minimumHeight(), 120);
    PanelMode::foldToolBars(&window, false);
    EXPECT_FALSE(child<QToolBar>("tbBoolTools")->actions().contains(booleans));
    for (const char *bar : alignBars)
        EXPECT_FALSE(child<QWidget>(bar)->actions().contains(alignment)) << bar;
    EXPECT_TRUE(unite->isVisible());
    EXPECT_TRUE(align->menuAction()->isVisible());
    EXPECT_EQ(laser->minimumHeight(), 270);
}

TEST_F(MainWindowState, PreferencesSetIconSizesAndFontSize)
{
    QToolBar *bar = child<QToolBar>("tbMain");
    // The stored value is a step, not a pixel count, and values far out must still give usable
    // sizes: 9 ends at 64 pixel icons and 40 pixel jog buttons, -3 at 12 for both. Step 2 gives 24
    // and 18, so the jog buttons have a scale of their own.
    const struct { int stored, icon, jog; } rows[] = {{9, 64, 40}, {-3, 12, 12}, {2, 24, 18}};
    for (const auto &r : rows) {
        GlobalPrefs->toolButtonSize = r.stored;
        window.applyPreferences(true);
        EXPECT_EQ(bar->iconSize(), QSize(r.icon, r.icon)) << r.stored;
        EXPECT_EQ(window.jogButtonSize(), r.jog) << r.stored;
    }
    const QString base = window.styleSheet();
    // The font rules are appended to the end of the style sheet, with menus one pixel larger than
    // the rest: 7.5 gives 7.5px and 8.5px.
    window.applyUiFontSize(7.5f);
    EXPECT_TRUE(window.styleSheet().endsWith(QStringLiteral("QWidget, QStatusBar {font-size: 7.5px}\nQMenu {font-size: 8.5px}")));
    // At 7.0 no menu rule may be left, so the rules from the call before must be taken out and not
    // just added to.
    window.applyUiFontSize(7.0f);
    EXPECT_FALSE(window.styleSheet().contains(QStringLiteral("QMenu {font-size")));
}

// Both entry points feed the same queue in call order. Trailing blanks and line ends are cut, so
// "abc \r\n" is taken out as "abc", and the kind, here -1, travels with its text.
TEST_F(MainWindowState, ProtocolMessagesAreQueuedTrimmed)
{
    window.onProtocolMessage(QStringLiteral("abc \r\n"), 0);
    window.PostMessage(QStringLiteral("status\n"), -1);
    const QList<ProtocolMessage> taken = window.takeProtocolMessages();
    ASSERT_EQ(taken.size(), 2);
    EXPECT_EQ(taken.at(0).text, QStringLiteral("abc"));
    EXPECT_EQ(taken.at(1).text, QStringLiteral("status"));
    EXPECT_EQ(taken.at(1).kind, -1);
}

TEST_F(MainWindowState, ToggleSidePanelsTwiceRestoresTheDocks)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QStringList before = visibleDocks();
    // Without a visible dock at the start, both comparisons below would hold even if the action
    // did nothing.
    ASSERT_FALSE(before.isEmpty());
    QAction *toggle = child<QAction>("actionToggle_Side_Panels");
    toggle->trigger();
    EXPECT_TRUE(visibleDocks().isEmpty());
    toggle->trigger();
    // The same docks must return, not every dock: one that was hidden before the first toggle has
    // to stay hidden.
    EXPECT_EQ(visibleDocks(), before);
}

TEST_F(MainWindowState, CloseAsksToSaveAModifiedProject)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    GlobalUndoManager.addUndo(new UndoImportShape(new RectShape(10, 10), QStringLiteral("Create Rectangle")));
    SendLaserEvent(LE_DocumentModified);
    // The answer is queued before close() because the question is asked inside that call, which
    // returns only once it has been answered.
    script.answerChoice(2); // Cancel
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    // A cancelled close must leave the flag unset, since the window stays in use afterwards.
    EXPECT_FALSE(window.closing);
    script.answerChoice(1); // Discard
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(window.closing);
    // One question for each attempt: the cancelled close does not keep the second one from asking
    // again.
    ASSERT_EQ(script.questions().size(), 2);
    EXPECT_EQ(script.questions().at(0).title, QStringLiteral("Save Project?"));
}

TEST_F(MainWindowState, DockingOptionsFollowThePreferences)
{
    QCheckBox *group = nullptr;
    // The box is looked up by the text the user sees, so changing that text makes the assertion
    // below fail.
    for (QCheckBox *box : window.findChildren<QCheckBox *>())
        if (box->text() == QStringLiteral("Move as group"))
            group = box;
    ASSERT_NE(group, nullptr);
    GlobalPrefs->dockMoveAsGroup = false;
    GlobalPrefs->dockPadding = 2.5f;
    // Carries the preferences into the docking controls. Setting a control's value can fire its
    // change signal, which is why the padding is checked again afterwards.
    window.postStartSetup();
    EXPECT_FALSE(group->isChecked());
    EXPECT_FLOAT_EQ(GlobalPrefs->dockPadding, 2.5f) << "showing the padding does not write it back";
}

// A file that is not preferences never replaces the current ones.
TEST_F(MainWindowState, ImportRefusesAFileThatIsNotPreferences)
{
    QTemporaryDir dir;
    // The name has the ending of a preferences file, so only the content can give it away.
    const QString chosen = dir.filePath(QStringLiteral("photo.ztprefs"));
    QFile bad(chosen);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("\x89PNG not settings");
    // Closing flushes the bytes to disk; the import opens the file by its path and would otherwise
    // possibly read it empty.
    bad.close();
    window.importSettingsFile(chosen);
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().at(0).title, QStringLiteral("Import Preferences"));
    QFile current(CachedPrefsDir() + QStringLiteral("/prefs.ini"));
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    // The preferences file on disk still begins with a brace, so the bytes of the refused file
    // were not copied over it.
    EXPECT_TRUE(current.readAll().startsWith('{'));
}

// Import Bundle and a bundle handed to the settings import both open the bundle import dialog.
TEST_F(MainWindowState, BundlesOpenTheBundleImport)
{
    QTemporaryDir dir;
    QStringList opened;
    // Arms a handler for one dialog and has to be called before each step that opens one: the
    // dialog is modal, so the handler must reject it before the triggering call can return. It
    // notes the title and whether the main window is the parent.
    const auto record = [&] {
        onNextModal<BundleImportDialog>([&](BundleImportDialog *d) {
            opened << d->windowTitle() + (d->parentWidget() == &window ? " of the window" : " elsewhere");
            d->reject();
        });
    };
    const QString chosen = dir.filePath(QStringLiteral("chosen.ztvendor"));
    script.answerFiles({chosen});
    record();
    window.findChild<QAction *>(QStringLiteral("actionImport_Bundle"))->trigger();
    EXPECT_EQ(script.lastFilters, QStringList{QStringLiteral("Zentrel Bundle (*.ztzip *.ztvendor)")});
    record();
    // Neither bundle exists in the temporary folder. The dialog opens all the same, so the path's
    // ending is enough to send it there and not to the settings import.
    window.importSettingsFile(dir.filePath(QStringLiteral("handed.ztzip")));
    EXPECT_EQ(opened, QStringList({QStringLiteral("Bundle Import of the window"), QStringLiteral("Bundle Import of the window")}));
    // Cancelling the file dialog opens nothing.
    script.answerFiles({});
    window.findChild<QAction *>(QStringLiteral("actionImport_Bundle"))->trigger();
    EXPECT_EQ(opened.size(), 2);
    QCoreApplication::processEvents();
}

TEST_F(MainWindowState, TheMeasureDialogLivesWithItsTool)
{
    window.setTool(20);
    // A QPointer turns null when its object is deleted, which lets the test see the deletion; a
    // plain pointer would be left dangling.
    QPointer<MeasureToolDialog> first = window.findChild<MeasureToolDialog *>();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());
    window.setTool(1);
    EXPECT_FALSE(first->isVisible());
    // The dialog is deleted through a posted event. No event loop runs in the test body, so the
    // deferred deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    window.setTool(20);
    // The first dialog is gone, so choosing the tool again has to make a new one and not reuse a
    // stale pointer.
    EXPECT_NE(window.findChild<MeasureToolDialog *>(), nullptr);
    window.setTool(1);
}

// The round-corner tool's Radius entry is on its tool bar only while that tool is chosen.
TEST_F(MainWindowState, TheRadiusEntryShowsWithTheRoundCornerTool)
{
    auto *bar = window.findChild<QToolBar *>(QStringLiteral("tbBoolTools"));
    ASSERT_NE(bar, nullptr);
    // The bar is expected to hold the radius box as a child; the loop below then finds the action
    // that carries it, because a tool bar shows and hides an inserted widget through that action.
    QNumEntry *entry = bar->findChild<QNumEntry *>();
    ASSERT_NE(entry, nullptr);
    // The bar shows a widget through its action (or in its overflow menu when narrow).
    QAction *action = nullptr;
    for (QAction *a : bar->actions())
        if (bar->widgetForAction(a) == entry)
            action = a;
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(action->isVisible());
    window.setTool(8);
    EXPECT_TRUE(action->isVisible());
    // The radius before anyone has typed one.
    EXPECT_EQ(window.filletRadius(), 10.0f);
    window.setTool(1);
    EXPECT_FALSE(action->isVisible());
}

// The window's text options bar: the canvas's text tool gets it, the text tool keeps it
// enabled, and otherwise it follows the selected texts.
TEST_F(MainWindowState, TextOptionsBarFollowsTheToolAndTheSelectedTexts)
{
    auto *bar = child<QTextOptions>("QTextOptions");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->parentWidget(), child<QToolBar>("tbText"));
    EXPECT_EQ(child<EditWindow>("ewEdit")->host()->textOptions(), bar);
    // Turned off by hand first, so that the enabled state checked next can only come from choosing
    // the text tool.
    bar->setEnabled(false);
    child<QAction>("actionEditText")->trigger();
    EXPECT_TRUE(bar->isEnabled());
    // Leaves the text tool, so that the rest of the test depends on the selection alone.
    child<QAction>("actionSelect")->trigger();

    auto *text = new TextShape;
    GlobalUndoManager.addUndo(new UndoImportShape(text, QStringLiteral("Create Text")));
    window.setSelection({text});
    EXPECT_EQ(bar->selectedTexts(), QVector<TextShape *>{text});
    auto *rect = new RectShape(20, 10);
    GlobalUndoManager.addUndo(new UndoImportShape(rect, QStringLiteral("Create Rectangle")));
    window.setSelection({text, rect});
    // One shape of another kind is enough to empty the list: the bar works on a selection made of
    // texts only, not on the texts within a mixed one.
    EXPECT_TRUE(bar->selectedTexts().isEmpty());
    // The selection is emptied before the history goes, so that the window no longer refers to the
    // shapes when their steps are dropped.
    window.setSelection({});
    GlobalUndoManager.clear();
}

// A choice in the edit origin chooser moves the position read-out to that anchor.
TEST_F(MainWindowState, EditOriginChoiceMovesThePositionReadout)
{
    auto *rect = new RectShape(20, 10);
    GlobalUndoManager.addUndo(new UndoImportShape(rect, QStringLiteral("Create Rectangle")));
    window.setSelection({rect});
    const Rect2 bb = rect->boundingBox();
    // findChildren returns the position control first, then size, then scale; the tests that use
    // all three rely on the same order.
    QXYControl *position = window.findChildren<QXYControl *>().at(0);
    auto *origin = window.findChild<OriginWidget *>();
    ASSERT_TRUE(origin);
    // The y axis points up here: the top edge is bb.y plus the height and the bottom edge is bb.y.
    // For the 20 x 10 rectangle the centre row expects bb.x + 10 and bb.y + 5.
    const struct { ALIGN_H h; ALIGN_V v; float x, y; } rows[] = {
        {ALIGN_Left, ALIGN_Top, bb.x, bb.y + bb.height},
        {ALIGN_Right, ALIGN_Bottom, bb.x + bb.width, bb.y},
        {ALIGN_HCenter, ALIGN_VCenter, bb.x + bb.width / 2, bb.y + bb.height / 2},
    };
    for (const auto &r : rows) {
        // Sends the chooser's signal directly instead of clicking, so the test covers the window's
        // reaction and not the widget's drawing.
        emit origin->originChanged(r.h, r.v);
        EXPECT_NEAR(position->xValue(), r.x, 1e-3f) << r.h << " " << r.v;
        EXPECT_NEAR(position->yValue(), r.y, 1e-3f) << r.h << " " << r.v;
    }
    window.setSelection({});
    GlobalUndoManager.clear();
}

// Numbers typed into the read-outs of the numeric tool bar change the selection about its
// centre, each as one step that undoes: a width with the aspect locked scales both sides, a
// height without it one side, a percentage, a position and an angle of 90 degrees.
TEST_F(MainWindowState, TypedReadoutsSizeScaleMoveAndTurnTheSelection)
{
    // One typed entry and the box expected after it. Each row starts from the same rectangle, 20 x
    // 10 about (100, 100), because the loop undoes its step. Typing 40 with the aspect locked is a
    // factor of 2, giving 40 x 20; a scale of 50 on x alone gives 10 x 10; a quarter turn swaps
    // the sides to 10 x 20.
    struct Row
    {
        const char *name;
        int control; // 0 position, 1 size, 2 scale, 3 rotate
        bool xBox;
        bool locked;
        const char *typed;
        float cx, cy, width, height;
    } rows[] = {
        {"width locked", 1, true, true, "40", 100, 100, 40, 20},
        {"height", 1, false, false, "30", 100, 100, 20, 30},
        {"scale x", 2, true, false, "50", 100, 100, 10, 10},
        {"position x", 0, true, false, "150", 150, 100, 20, 10},
        {"position y", 0, false, false, "80", 100, 80, 20, 10},
        {"rotate", 3, true, false, "90", 100, 100, 10, 20},
    };
    window.resize(1200, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *rect = new RectShape(20, 10);
    GlobalUndoManager.addUndo(new UndoImportShape(rect, QStringLiteral("Create Rectangle")));
    const Rect2 made = rect->boundingBox();
    // Moves by the distance from the present centre to (100, 100), so the expected numbers do not
    // depend on where a new rectangle is placed. The box then runs from 90 to 110 and from 95 to
    // 105.
    GlobalUndoManager.addUndo(
        new UndoMoveShapes(rect, Point2(100.0f - (made.x + made.width / 2), 100.0f - (made.y + made.height / 2))));
    auto *canvas = child<EditWindow>("ewEdit");
    canvas->zoomToRect({0.0f, 0.0f}, {200.0f, 200.0f}); // no device: no work area to fit
    // The drag from (80, 80) to (120, 120) encloses the whole rectangle, so it is selected the way
    // a user would do it.
    dragOnCanvas(canvas, {80.0f, 80.0f}, {120.0f, 120.0f});
    ASSERT_EQ(window.selection()->count(), 1);
    const QList<QXYControl *> controls = window.findChildren<QXYControl *>();
    ASSERT_EQ(controls.size(), 3); // position, size, scale
    auto *rotate = child<QWidget>("tbNumericEdits")->findChild<QDoubleSpinBox *>(QStringLiteral("sbValue"));
    ASSERT_NE(rotate, nullptr);
    auto *lock = child<QAction>("actionLock_Aspect");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        lock->setChecked(row.locked);
        // Remembers the newest step. A different one after typing shows that something was
        // recorded, and finding this one again after a single undo shows that it was exactly one
        // step.
        const UndoNode *before = GlobalUndoManager.newestUndo();
        // The rotation box is no QXYControl and has no x or y side, so index 3 is handled apart;
        // the cast gives both branches a common base type.
        QAbstractSpinBox *box = row.control == 3 ? static_cast<QAbstractSpinBox *>(rotate)
                                                 : (row.xBox ? controls.at(row.control)->xEntry()
                                                             : controls.at(row.control)->yEntry());
        ASSERT_TRUE(box->isEnabled());
        box->setFocus();
        // Selects the old number so that the typed one replaces it; otherwise the digits would be
        // inserted into what the box already shows.
        box->selectAll();
        QTest::keyClicks(box, QLatin1String(row.typed));
        QTest::keyClick(box, Qt::Key_Return);
        const Rect2 b = rect->boundingBox();
        EXPECT_NEAR(b.x + b.width / 2, row.cx, 1e-3f);
        EXPECT_NEAR(b.y + b.height / 2, row.cy, 1e-3f);
        EXPECT_NEAR(b.width, row.width, 1e-3f);
        EXPECT_NEAR(b.height, row.height, 1e-3f);
        ASSERT_NE(GlobalUndoManager.newestUndo(), before) << "one step";
        child<QAction>("actionUndo")->trigger();
        const Rect2 back = rect->boundingBox();
        // The start position again: 100 less half the width is 90, and 100 less half the height is
        // 95.
        EXPECT_NEAR(back.x, 90.0f, 1e-3f);
        EXPECT_NEAR(back.y, 95.0f, 1e-3f);
        EXPECT_NEAR(back.width, 20.0f, 1e-3f);
        EXPECT_NEAR(back.height, 10.0f, 1e-3f);
        EXPECT_EQ(GlobalUndoManager.newestUndo(), before);
    }
    window.setSelection({});
    GlobalUndoManager.clear();
}

// The read-outs round the selection to three decimals; Enter on what they show is no edit.
TEST_F(MainWindowState, EnterOnAnUnchangedReadoutChangesNothing)
{
    auto *rect = new RectShape(20, 10);
    GlobalUndoManager.addUndo(new UndoImportShape(rect, QStringLiteral("Create Rectangle")));
    // The offsets have more than three decimals on purpose. Writing a rounded read-out back would
    // shift the shape slightly, and the exact comparisons below would catch it.
    GlobalUndoManager.addUndo(new UndoMoveShapes(rect, Point2(10.12345f, 5.00049f)));
    window.setSelection({rect});
    const Rect2 before = rect->boundingBox();
    const UndoNode *newest = GlobalUndoManager.newestUndo();
    const QList<QXYControl *> controls = window.findChildren<QXYControl *>();
    ASSERT_EQ(controls.size(), 3); // position, size, scale
    for (QXYControl *control : controls) {
        for (QNumEntry *entry : {control->xEntry(), control->yEntry()}) {
            SCOPED_TRACE(entry->text().toStdString());
            entry->editor()->setText(entry->editor()->text());
            // Stands for Enter or leaving the box: the signal comes although the text is still
            // what the window put there.
            emit entry->editingFinished();
            EXPECT_EQ(GlobalUndoManager.newestUndo(), newest);
            const Rect2 now = rect->boundingBox();
            // Exact equality is meant here; a tolerance would hide the very rounding this test
            // looks for.
            EXPECT_EQ(now.x, before.x);
            EXPECT_EQ(now.y, before.y);
            EXPECT_EQ(now.width, before.width);
            EXPECT_EQ(now.height, before.height);
        }
    }
    // A changed value still moves.
    QNumEntry *x = controls.at(0)->xEntry();
    // One unit more, written with three decimals as the box shows it, so the difference is far
    // above the rounding and must count as an edit.
    x->editor()->setText(QString::number(double(controls.at(0)->xValue()) + 1.0, 'f', 3));
    emit x->editingFinished();
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Move selection"));
    window.setSelection({});
    GlobalUndoManager.clear();
}

// The cursor read-out keeps its floor of 300 pixels but grows with a longer text: the status
// bar never cuts it ("3 ob"). A message that has the room is shown whole too (a longer one gives
// way, so that it never widens the window).
TEST_F(MainWindowState, StatusTextsAreNeverCut)
{
    window.show();
    // Wider than the first show's fit to the test screen.
    window.resize(1400, 900);
    auto *cursor = child<QLabel>("cursorLabel");
    auto *message = child<QLabel>("messageLabel");
    // The short text checks the floor of 300 pixels, the long one the growth beyond it. The empty
    // message in the first row needs no width, so its check matters only in the second row.
    const struct
    {
        QString cursorText, messageText;
    } rows[] = {
        {QStringLiteral("x: 1.00, y: 2.00 mm"), QString()},
        {QStringLiteral("x: 142.00, y: 172.00 mm  Min (60.0x, 50.0y) to Max (295.4x, 185.4y)  3 objects"),
         QStringLiteral("Stream completed in 0:04")},
    };
    for (const auto &r : rows) {
        cursor->setText(r.cursorText);
        message->setText(r.messageText);
        // A new text only marks the layout as outdated. Activating it and running the pending
        // events makes the widths measured below the final ones.
        window.statusBar()->layout()->activate();
        QApplication::processEvents();
        EXPECT_GE(cursor->width(), 300);
        // Compares with the contents rectangle, without frame and margins, because that is the
        // room the text really has.
        EXPECT_GE(cursor->contentsRect().width(), cursor->fontMetrics().horizontalAdvance(r.cursorText))
            << r.cursorText.toStdString();
        EXPECT_GE(message->contentsRect().width(), message->fontMetrics().horizontalAdvance(r.messageText));
    }
}

// A new or opened project shows its own numbers: the read-outs of the old selection go, and the
// start-from list shows the document's choice.
TEST_F(MainWindowState, ANewProjectClearsTheReadoutsAndShowsItsStartChoice)
{
    auto *rect = new RectShape(20, 10);
    GlobalUndoManager.addUndo(new UndoImportShape(rect, QStringLiteral("Create Rectangle")));
    GlobalUndoManager.addUndo(new UndoMoveShapes(rect, Point2(30.0f, 40.0f)));
    window.setSelection({rect});
    const QList<QXYControl *> controls = window.findChildren<QXYControl *>();
    ASSERT_EQ(controls.size(), 3);
    // The read-outs must hold something first, or the zeros checked after the new project would
    // prove nothing.
    EXPECT_GT(controls.at(0)->xValue(), 1.0f);
    EXPECT_GT(controls.at(1)->xValue(), 1.0f);
    auto *startFrom = child<QComboBox>("cbCutOrigin");
    // Emptied by hand, so the text found at the end can only have been put there by starting the
    // new project.
    startFrom->clear();
    window.setSelection({});
    GlobalUndoManager.clear();
    window.projectCommands()->createNewProject();
    // Only position and size fall to zero. The third control is the scale, whose resting value is
    // 100 percent.
    for (QXYControl *c : controls.mid(0, 2)) {
        EXPECT_EQ(c->xValue(), 0.0f);
        EXPECT_EQ(c->yValue(), 0.0f);
        EXPECT_EQ(c->xEntry()->text(), QStringLiteral("0.000"));
    }
    EXPECT_EQ(controls.at(2)->xValue(), 100.0f);
    EXPECT_EQ(startFrom->currentText(), QStringLiteral("Absolute Coords"));
}

// The window applies the action states and the read-outs to a real selection.
TEST_F(MainWindowState, LockedSelectionThenUnlockedThroughTheMenu)
{
    auto *rect = new RectShape(20, 10);
    GlobalUndoManager.addUndo(new UndoImportShape(rect, QStringLiteral("Create Rectangle")));
    // The lock is set on the shape before it is selected, so that the action states are worked out
    // for a locked shape.
    rect->setUser(Shape::locked, true);
    window.setSelection({rect});
    QAction *remove = child<QAction>("actionDelete");
    QAction *flip = child<QAction>("actionFlip_Horizontal");
    QAction *unlock = child<QAction>("actionUnlock_Selected_Shapes");
    const QList<QXYControl *> controls = window.findChildren<QXYControl *>();
    ASSERT_EQ(controls.size(), 3); // position, size, scale
    QXYControl *size = controls.at(1);
    // A locked shape can still be deleted and unlocked, but not flipped or resized.
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_TRUE(unlock->isEnabled());
    EXPECT_FALSE(flip->isEnabled());
    EXPECT_FALSE(size->isEnabled());

    unlock->trigger();
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Unlock Shapes"));
    EXPECT_FALSE(rect->testUser(Shape::locked));
    // The selection has not changed since, so unlocking itself has to refresh the actions and the
    // read-outs.
    EXPECT_TRUE(flip->isEnabled());
    EXPECT_TRUE(size->isEnabled());
    EXPECT_FALSE(unlock->isEnabled());

    window.xyControlChanged(size, true, 40.0f);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Scale Selection"));
    EXPECT_NEAR(rect->boundingBox().width, 40.0f, 1e-3f);
    window.xyControlChanged(size, true, 0.0f);
    EXPECT_NEAR(rect->boundingBox().width, 40.0f, 1e-3f) << "a width of 0 makes no step";
    // A single undo goes from 40 back to 20, which also shows that the width of 0 left no step of
    // its own on the history.
    GlobalUndoManager.undo();
    EXPECT_NEAR(rect->boundingBox().width, 20.0f, 1e-3f);
    window.setSelection({});
    GlobalUndoManager.clear();
}

TEST_F(MainWindowState, MixedUnitsKeepTheIntervalInMillimetres)
{
    // With setting 5 lengths are in inches but the scan interval stays in millimetres; with 2 the
    // interval is in inches as well. Both the box's unit and its label are checked, since they
    // have to change together.
    SetDisplayUnits(5);
    window.updateUnitLabels();
    EXPECT_EQ(child<QNumEntry>("sbInterval")->units(), int(QNumEntry::Units_Millimetres));
    EXPECT_EQ(child<QLabel>("lblInterval")->text(), QStringLiteral("Interval (mm)"));
    EXPECT_EQ(child<QLabel>("lblSupportHeight")->text(), QStringLiteral("Support (in)"));
    SetDisplayUnits(2);
    window.updateUnitLabels();
    EXPECT_EQ(child<QNumEntry>("sbInterval")->units(), int(QNumEntry::Units_Inches));
    EXPECT_EQ(child<QLabel>("lblInterval")->text(), QStringLiteral("Interval (in)"));
    // The display unit is shared by all tests, so it goes back to millimetres.
    SetDisplayUnits(0);
    window.updateUnitLabels();
}

// The units button converts what the boxes hold, not only their labels: a value typed after the
// switch is read in the unit the box shows.
TEST_F(MainWindowState, TheUnitsButtonConvertsEveryUnitBox)
{
    ASSERT_EQ(GlobalPrefs->units(), 0);
    const float savedSupport = GlobalPrefs->supportHeight; // the window stores its preferences
    // The support box is off without a device: the height comes as a stored preference would.
    GlobalPrefs->supportHeight = 12.7f;
    window.updateUnitLabels();
    // Chosen to give round numbers in inches: 25.4 x 50.8 mm is 1 x 2 inches, and the support
    // height of 12.7 mm is half an inch.
    auto *rect = new RectShape(25.4f, 50.8f);
    GlobalUndoManager.addUndo(new UndoImportShape(rect, QStringLiteral("Create Rectangle")));
    child<QAction>("actionSelect_All")->trigger();
    ASSERT_EQ(window.selection()->count(), 1);
    const QList<QXYControl *> controls = window.findChildren<QXYControl *>();
    ASSERT_EQ(controls.size(), 3); // position, size, scale
    QXYControl *size = controls.at(1);
    auto *units = child<QPushButton>("unitsButton");
    auto *support = child<QDoubleSpinBox>("sbSupportHeight");
    auto *interval = child<QNumEntry>("sbInterval");
    interval->setValue(0.1f);
    EXPECT_EQ(size->xEntry()->text(), QStringLiteral("25.400"));
    EXPECT_NEAR(support->value(), 12.7, 1e-4);

    QTest::mouseClick(units, Qt::LeftButton);
    // The switch need not be complete when the click returns, so the test runs events until the
    // preference changes, for at most 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([] { return GlobalPrefs->units() == 4; }, 30000));
    // Inches with millimetre speeds: lengths in inches, the scan interval stays in millimetres.
    EXPECT_EQ(units->text(), QStringLiteral("in"));
    EXPECT_EQ(size->xEntry()->units(), int(QNumEntry::Units_Inches));
    EXPECT_EQ(size->xEntry()->text(), QStringLiteral("1.0000"));
    EXPECT_EQ(size->yEntry()->text(), QStringLiteral("2.0000"));
    EXPECT_EQ(controls.at(0)->xEntry()->units(), int(QNumEntry::Units_Inches));
    EXPECT_EQ(child<QLabel>("lblSupportHeight")->text(), QStringLiteral("Support (in)"));
    EXPECT_NEAR(support->value(), 0.5, 1e-3) << "12.7 mm of support";
    // The stored height stays in millimetres; only the number in the box is converted, 12.7 / 25.4
    // = 0.5.
    EXPECT_NEAR(GlobalPrefs->supportHeight, 12.7f, 1e-3f);
    EXPECT_EQ(child<QLabel>("lblMaterialHeight")->text(), QStringLiteral("Material (in)"));
    EXPECT_EQ(interval->units(), int(QNumEntry::Units_Millimetres));
    EXPECT_EQ(child<QLabel>("lblInterval")->text(), QStringLiteral("Interval (mm)"));
    EXPECT_NEAR(interval->valueInUnits(QNumEntry::Units_Millimetres), 0.1f, 1e-5f);

    // 2 typed into the box that says inches makes the rectangle 50.8 mm wide.
    QNumEntry *width = size->xEntry();
    width->setFocus();
    width->editor()->selectAll();
    QTest::keyClicks(width->editor(), QStringLiteral("2"));
    QTest::keyClick(width, Qt::Key_Return);
    EXPECT_NEAR(rect->boundingBox().width, 50.8f, 1e-3f);

    // And back: millimetres, the support height still 12.7 mm.
    QTest::mouseClick(units, Qt::LeftButton);
    // The second click returns to 0, so from here the button goes back and forth between the two
    // settings. The width typed as 2 inches now reads 50.800.
    ASSERT_TRUE(QTest::qWaitFor([] { return GlobalPrefs->units() == 0; }, 30000));
    EXPECT_EQ(size->xEntry()->text(), QStringLiteral("50.800"));
    EXPECT_EQ(child<QLabel>("lblSupportHeight")->text(), QStringLiteral("Support (mm)"));
    EXPECT_NEAR(support->value(), 12.7, 1e-3);
    GlobalPrefs->supportHeight = savedSupport;
    window.setSelection({});
    GlobalUndoManager.clear();
}

// A second highlight keeps the colour the first one remembered, so clearing restores it.
TEST_F(MainWindowState, HighlightedMessagesRestoreTheNormalColour)
{
    QLabel *label = child<QLabel>("messageLabel");
    // Read before the first highlight, as the colour that clearing must bring back.
    const QColor normal = label->palette().color(QPalette::Window);
    window.setHighlitMessage(QStringLiteral("first"), false);
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(192, 255, 192));
    // Set without clearing the first. If the colour were remembered anew at this point, it would
    // be the first highlight's green, and clearing would leave the label green.
    window.setHighlitMessage(QStringLiteral("second"), true);
    EXPECT_EQ(label->text(), QStringLiteral("second"));
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(160, 255, 255));
    window.ClearHighlitMessage_Slot();
    EXPECT_EQ(label->text(), QString());
    EXPECT_EQ(label->palette().color(QPalette::Window), normal);
}

TEST_F(MainWindowState, MissingShxFolderIsReported)
{
    GlobalPrefs->shxPath = QStringLiteral("/nonexistent/shx fonts");
    EXPECT_FALSE(window.reloadShxFonts());
    EXPECT_TRUE(window.shxFolderMissing);
    // With no path set there is no folder to miss: the reload succeeds and must also reset the
    // flag left by the failure before.
    GlobalPrefs->shxPath.clear();
    EXPECT_TRUE(window.reloadShxFonts());
    EXPECT_FALSE(window.shxFolderMissing);
}

// Every dock of the side area on, the side area as narrow as it goes, at the default size and at a
// laptop's 1280 x 800: each tab of the window's dock tab bars is as wide as its whole title (the
// bar scrolls instead of cutting "Move" to "Mo…").
TEST_F(MainWindowState, DockTabsShowTheirWholeTitles)
{
    // The list is built before the loop starts, so its first entry is the window's default size,
    // not one set by an earlier round.
    for (const QSize size : {window.size(), QSize(1280, 800)}) {
        window.resize(size);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        for (QDockWidget *d : window.findChildren<QDockWidget *>())
            if (d->objectName() != QLatin1String("dwArtBrowser"))
                d->show();
        // The width a user drags the side area to.
        window.resizeDocks({child<QDockWidget>("dwCuts")}, {420}, Qt::Horizontal);
        QCoreApplication::processEvents();
        int tabs = 0;
        // QMainWindow makes the tab bars for its tabbed docks as its own direct children.
        // Searching only those leaves out tab bars that belong to the contents of a dock.
        for (QTabBar *bar : window.findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
            // Bars that are not on screen have no meaningful tab widths, so only visible ones are
            // measured.
            if (!bar->isVisible())
                continue;
            EXPECT_EQ(bar->elideMode(), Qt::ElideNone);
            for (int i = 0; i < bar->count(); ++i, ++tabs)
                EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
                    << bar->tabText(i).toStdString() << " at " << size.width();
        }
        // Keeps the loop from passing with nothing to measure, as it would if the docks were not
        // tabbed at all.
        EXPECT_GE(tabs, 5) << "the docks are tabbed";
    }
}
