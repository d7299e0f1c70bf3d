// The window's own shell driven as the user drives it: the Move dock's buttons down to the
// machine, the Language and Profiles menus, the selection-dependent actions, and what closing
// the window asks and keeps.
#include "DeviceWindowFixture.h"

#include "CutBuilder.h"
#include "CutLibrary.h"
#include "DeviceInWindow.h"
#include "DeviceProfile.h"
#include "DevicesDialog.h"
#include "GlobalTables.h"
#include "InitialDeviceDialog.h"
#include "LaserEvent.h"
#include "MoveDockFakes.h"
#include "NextModal.h"
#include "OriginWidget.h"
#include "Profiles.h"
#include "ProtocolDescriptor.h"
#include "QNumEdit.h"
#include "QNumEntry.h"
#include "QXYControl.h"
#include "UndoImportShape.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTest>

#include <thread>
#include <type_traits>

namespace {

// A controller that records every move the Move dock asks for, with its values.
class ShellMachine : public FakeDockProtocol
{
public:
    bool MoveX(float x, float speed, float power, bool absolute) override
    {
        return move("MoveX", x, speed, power, absolute);
    }
    bool MoveY(float y, float speed, float power, bool absolute) override
    {
        return move("MoveY", y, speed, power, absolute);
    }
    bool MoveZ(float z, float speed, float power, bool absolute) override
    {
        return move("MoveZ", z, speed, power, absolute);
    }
    bool MoveU(float u, float speed, float power, bool absolute) override
    {
        return move("MoveU", u, speed, power, absolute);
    }
    bool Home(float speed) override { return record(QStringLiteral("Home %1").arg(double(speed)), true); }
    bool FocusZ(float speed) override { return record(QStringLiteral("FocusZ %1").arg(double(speed)), true); }
    bool SetUserOrigin() override { return record(QStringLiteral("SetUserOrigin"), true); }
    bool ClearUserOrigin() override { return record(QStringLiteral("ClearUserOrigin"), true); }
    bool SupportsFinishPosition() override { return true; }
    bool SetUserFinish() override { return record(QStringLiteral("SetUserFinish"), true); }
    bool SupportsAutoFocus() override { return true; }
    bool CanJogAAxis() override { return true; }
    bool SupportHeightIsFocusHeight() override { return focusHeight; }
    bool focusHeight = false;
    // The speed of every pass of the plan handed over, mm/s.
    bool GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out, bool raster) override
    {
        for (CutSetting *cs : plan->planSettings)
            for (const SubLayer &pass : cs->subLayers)
                passSpeeds << pass.speed;
        return FakeDockProtocol::GenerateCuts(plan, params, out, raster);
    }

    QVector<float> passSpeeds;

private:
    bool move(const char *axis, float d, float speed, float power, bool absolute)
    {
        return record(QStringLiteral("%1 %2 %3 %4 %5")
                          .arg(QLatin1String(axis))
                          .arg(double(d))
                          .arg(double(speed))
                          .arg(double(power))
                          .arg(absolute ? QStringLiteral("absolute") : QStringLiteral("relative")),
                      true);
    }
};

const ProtocolDescriptor shellMachineType(QStringLiteral("Window Shell Machine"), QString(), 3, 4,
                                          []() -> Protocol * { return new ShellMachine; });

class WindowShellRoad : public DeviceWindowTest
{
protected:
    void TearDown() override
    {
        if (GlobalPrefs)
            GlobalPrefs->setUnits(0);
        SetDisplayUnits(0); // the display units are the program's
        SetInstanceLauncher(nullptr);
        QFile::remove(ProfilesFile());
        LoadedCutLibrary().modified = false; // what a case left unsaved is no other case's
        DeviceWindowTest::TearDown();
        QCoreApplication::removePostedEvents(nullptr);
    }

    ShellMachine *connectMachine()
    {
        return chooseDeviceInWindow<ShellMachine>(*window, QStringLiteral("Window Shell Machine"),
                                                  QStringLiteral("Shell"));
    }
    void showWindow()
    {
        window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    static QStringList labelTexts(QWidget *w)
    {
        QStringList out;
        for (QLabel *l : w->findChildren<QLabel *>())
            out << l->text();
        return out;
    }
};

} // namespace

// Every button of the Move dock reaches the machine through the one jog panel, each with its
// own call and the dock's values: a 10 mm step at 100 mm/s (10 mm/s for Z), the jog speed for
// homing and focusing, the dock's target for Go To. A click is press, release and click; with
// continuous jogging off only the click moves.
TEST_F(WindowShellRoad, MoveDockButtonsReachTheMachineEachWithItsOwnCall)
{
    ShellMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    machine->position = Point2(50, 60);
    showWindow();
    auto *dock = child<QDockWidget>("dwMove");
    ASSERT_TRUE(dock && dock->isEnabled()) << "a device that is not a galvo head moves from the dock";
    dock->show();
    const struct
    {
        const char *button;
        QStringList calls;
    } rows[] = {
        {"pbJogXPos", {"GetPosition", "MoveX 10 100 0 relative"}},
        {"pbJogXNeg", {"GetPosition", "MoveX -10 100 0 relative"}},
        {"pbJogYPos", {"GetPosition", "MoveY 10 100 0 relative"}},
        {"pbJogYNeg", {"GetPosition", "MoveY -10 100 0 relative"}},
        {"pbJogZPos", {"MoveZ 10 10 0 relative"}},
        {"pbJogZNeg", {"MoveZ -10 10 0 relative"}},
        {"pbJogAPos", {"MoveU 10 100 0 relative"}},
        {"pbJogANeg", {"MoveU -10 100 0 relative"}},
        {"pbHomeXY", {"Home 100"}},
        {"pbQueryPos", {"GetPosition"}},
        {"pbSetOrigin", {"SetUserOrigin"}},
        {"pbClearOrigin", {"ClearUserOrigin"}},
        {"pbSetFinishPos", {"SetUserFinish"}},
        {"pbFocusZ", {"FocusZ 100"}},
        {"pbGoToPos", {"MoveTo 0 0 100 0 1"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.button);
        auto *button = dock->findChild<QPushButton *>(QLatin1String(row.button));
        ASSERT_NE(button, nullptr);
        machine->calls.clear();
        // A mouse click with no key held: a modifier an earlier input left in force would scale the step.
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier);
        EXPECT_EQ(machine->calls, row.calls) << machine->calls.join('|').toStdString();
    }
}

// The Language menu offers the translation that lies in the "languages" folder beside the
// program: a code outside the table is named by Qt's English name of its language. Choosing it
// translates the window, also the texts set in code, and stores the language; a preferred
// language applied at the next start checks its entry; a locale change goes back to the
// system's language.
TEST_F(WindowShellRoad, LanguageMenuOffersTheTranslationAndTheWindowFollowsIt)
{
    auto *menu = child<QMenu>("menuLanguage");
    ASSERT_NE(menu, nullptr);
    QAction *entry = nullptr;
    for (QAction *a : menu->actions())
        if (a->data().toString() == QLatin1String("eo"))
            entry = a;
    ASSERT_NE(entry, nullptr) << "languages/Zentrel_eo.qm beside the test program";
    EXPECT_EQ(entry->text(), QStringLiteral("Esperanto"));
    EXPECT_TRUE(entry->isCheckable());
    ASSERT_NE(entry->actionGroup(), nullptr);
    EXPECT_TRUE(entry->actionGroup()->isExclusive());

    QNumEdit *rotate = nullptr;
    for (QNumEdit *e : window->findChildren<QNumEdit *>())
        if (e->parent() == child<QToolBar>("tbNumericEdits"))
            rotate = e;
    ASSERT_NE(rotate, nullptr);
    QCheckBox *moveAsGroup = nullptr;
    for (QCheckBox *box : child<QToolBar>("tbDocking")->findChildren<QCheckBox *>())
        if (box->text() == QLatin1String("Move as group"))
            moveAsGroup = box;
    ASSERT_NE(moveAsGroup, nullptr);
    QAction *help = child<QAction>("actionHelp_and_Notes");
    ASSERT_TRUE(help->text().endsWith(QLatin1String("\tF1")));

    entry->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(entry->isChecked());
    EXPECT_EQ(child<QAction>("actionSelect_All")->text(), QStringLiteral("Elekti &ĉion")) << "the form's texts";
    EXPECT_TRUE(labelTexts(rotate).contains(QStringLiteral("Turni"))) << "a text set in code";
    EXPECT_EQ(moveAsGroup->text(), QStringLiteral("Movi kiel grupo")) << "the docking options follow too";
    EXPECT_TRUE(help->text().endsWith(QLatin1String("\tF1"))) << "the key stays named after the new texts";
    EXPECT_EQ(GlobalPrefs->language, QStringLiteral("eo"));
    ASSERT_TRUE(window->storeUiStateInPrefs());

    // The next start applies the stored language and checks its entry.
    window.reset();
    window = std::make_unique<MainWindow>();
    entry = nullptr;
    for (QAction *a : child<QMenu>("menuLanguage")->actions())
        if (a->data().toString() == QLatin1String("eo"))
            entry = a;
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isChecked());
    QCoreApplication::processEvents(); // the translation's change event is posted
    EXPECT_EQ(child<QAction>("actionSelect_All")->text(), QStringLiteral("Elekti &ĉion"));

    // A locale change switches to the system's language, which has no translation here.
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(window.get(), &change);
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QAction>("actionSelect_All")->text(), QStringLiteral("Select &All"));
    for (QCheckBox *box : child<QToolBar>("tbDocking")->findChildren<QCheckBox *>())
        EXPECT_NE(box->text(), QStringLiteral("Movi kiel grupo"));
}

// The Profiles menu is filled when the window is first shown: the manager, a separator, then
// every profile of the profile file but the start-up switch, in key order. Choosing one starts
// a new instance on that profile's folder; the running one stays as it is.
TEST_F(WindowShellRoad, ProfilesMenuIsFilledAtTheFirstShowAndStartsTheChosenProfile)
{
    QFile file(ProfilesFile());
    QDir().mkpath(QFileInfo(file).absolutePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"**ShowAtStart**": true, "Ab3dEf7h": {"name": "Workshop", "icon": "profile_3"}})");
    file.close();
    QList<QStringList> launches;
    SetInstanceLauncher([&launches](const QString &program, const QStringList &args) {
        launches.append(QStringList{program} + args);
        return true;
    });
    // The window built before the file was written: the first show reads it.
    window.reset();
    window = std::make_unique<MainWindow>();
    auto *menu = child<QMenu>("menuProfiles");
    ASSERT_NE(menu, nullptr);
    showWindow();
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->actions().size() == 4; }, 10000)) << menu->actions().size();
    const QList<QAction *> actions = menu->actions();
    EXPECT_EQ(actions.at(0), child<QAction>("actionProfile_Manager"));
    EXPECT_TRUE(actions.at(1)->isSeparator());
    EXPECT_EQ(actions.at(2)->text(), QStringLiteral("Default"));
    EXPECT_EQ(actions.at(2)->data().toString(), ProfileDefaultKey);
    EXPECT_EQ(actions.at(3)->text(), QStringLiteral("Workshop"));
    EXPECT_EQ(actions.at(3)->data().toString(), QStringLiteral("Ab3dEf7h"));
    EXPECT_FALSE(actions.at(3)->icon().isNull());

    const QString here = CachedPrefsDir();
    actions.at(3)->trigger();
    actions.at(2)->trigger();
    ASSERT_EQ(launches.size(), 2);
    EXPECT_EQ(launches.at(0).mid(1), (QStringList{QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"),
                                                   ProfileDir(QStringLiteral("Ab3dEf7h"))}));
    EXPECT_EQ(launches.at(1).mid(1),
              (QStringList{QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), ProfileDir(QString())}))
        << "the default entry is the core settings folder";
    EXPECT_EQ(CachedPrefsDir(), here) << "this instance keeps its own settings";

    // A profile file that does not parse leaves the manager alone.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{ not json");
    file.close();
    window->updateProfilesMenu();
    EXPECT_EQ(menu->actions(), QList<QAction *>{child<QAction>("actionProfile_Manager")});
}

// The selection-dependent actions follow a selection made with the window's commands: with a
// selection and the select tool idle the aspect lock, the anchor chooser and Optimize are
// enabled and the read-outs show the selection; inverting a whole selection disables them again.
TEST_F(WindowShellRoad, SelectionActionsFollowWhatTheCommandsSelect)
{
    auto *rect = new RectShape(40, 20);
    rect->cutSetting = layerCutSetting(1, false);
    rect->translate(Point2(30, 20)); // 10..50 by 10..30
    GlobalUndoManager.addUndo(new UndoImportShape(rect, QStringLiteral("Create Rectangle")));
    auto *origin = window->findChild<OriginWidget *>();
    for (OriginWidget *w : window->findChildren<OriginWidget *>())
        if (w->parent() == child<QToolBar>("tbNumericEdits"))
            origin = w;
    ASSERT_NE(origin, nullptr);
    QList<QXYControl *> readouts;
    for (QXYControl *c : window->findChildren<QXYControl *>())
        if (c->parent() == child<QToolBar>("tbNumericEdits"))
            readouts.append(c);
    ASSERT_EQ(readouts.size(), 3); // position, size, scale
    const auto states = [&] {
        return QVector<bool>{child<QAction>("actionLock_Aspect")->isEnabled(), origin->isEnabled(),
                             child<QAction>("actionOptimize_selected_shapes")->isEnabled()};
    };
    EXPECT_EQ(states(), QVector<bool>(3, false)) << "nothing selected";

    child<QAction>("actionSelect_All")->trigger();
    ASSERT_EQ(window->selection()->count(), 1);
    EXPECT_EQ(states(), QVector<bool>(3, true));
    EXPECT_EQ(readouts[1]->xEntry()->text(), QStringLiteral("40.000"));
    EXPECT_EQ(readouts[1]->yEntry()->text(), QStringLiteral("20.000"));
    EXPECT_EQ(readouts[0]->xEntry()->text(), QStringLiteral("30.000")) << "the centre, the anchor at the start";
    EXPECT_EQ(readouts[0]->yEntry()->text(), QStringLiteral("20.000"));
    EXPECT_EQ(readouts[2]->xEntry()->text(), QStringLiteral("100.000"));

    // Typing a scale of 50 % leaves the box showing 100 again once the selection is refreshed.
    QNumEntry *scaleX = readouts[2]->xEntry();
    scaleX->setFocus();
    scaleX->editor()->selectAll();
    QTest::keyClicks(scaleX->editor(), QStringLiteral("50"));
    QTest::keyClick(scaleX, Qt::Key_Return);
    EXPECT_NEAR(rect->boundingBox().width, 20.0f, 1e-3f);
    EXPECT_EQ(readouts[2]->xEntry()->text(), QStringLiteral("100.000"));
    EXPECT_EQ(readouts[1]->xEntry()->text(), QStringLiteral("20.000"));
    // The typed scale is an undo step the Edit menu names.
    EXPECT_EQ(child<QAction>("actionUndo")->text(), QStringLiteral("Undo Scale Selection"));
    EXPECT_TRUE(child<QAction>("actionUndo")->isEnabled());
    child<QAction>("actionUndo")->trigger();
    EXPECT_NEAR(rect->boundingBox().width, 40.0f, 1e-3f);
    EXPECT_EQ(child<QAction>("actionRedo")->text(), QStringLiteral("Redo Scale Selection"));
    EXPECT_TRUE(child<QAction>("actionRedo")->isEnabled());

    child<QAction>("actionInvert_Selection")->trigger();
    EXPECT_EQ(window->selection()->count(), 0);
    EXPECT_EQ(states(), QVector<bool>(3, false));
    GlobalUndoManager.clear();
}

// Closing: hidden side panels are shown again before the layout is kept, so the next start
// does not open without them; the window's place and each dock's visibility go to the
// preferences and the device; an unsaved material library is asked about, and Cancel, or a
// save that does not happen, keeps the window open.
TEST_F(WindowShellRoad, ClosingKeepsTheLayoutAndAsksForTheUnsavedLibrary)
{
    ASSERT_NE(connectMachine(), nullptr);
    showWindow();
    auto *console = child<QDockWidget>("dwConsole");
    auto *shapeProperties = child<QDockWidget>("dwShapeProperties");
    ASSERT_TRUE(console && shapeProperties);
    ASSERT_FALSE(shapeProperties->isVisible());
    const bool consoleShown = console->isVisible();
    child<QAction>("actionToggle_Side_Panels")->trigger();
    ASSERT_FALSE(child<QDockWidget>("dwCuts")->isVisible());

    // A material library entry made from the layer row and never saved to a file.
    addRect(1);
    SendLaserEvent(LE_LayersChanged);
    QCoreApplication::processEvents();
    ASSERT_GT(tree()->topLevelItemCount(), 0);
    tree()->setCurrentItem(tree()->topLevelItem(0));
    auto *library = child<QWidget>("dwCutLibrary");
    library->findChild<QPushButton *>(QStringLiteral("pbCreate"))->click();
    library->findChild<QLineEdit *>(QStringLiteral("leMaterial"))->setText(QStringLiteral("Birch"));
    library->findChild<QLineEdit *>(QStringLiteral("leDescription"))->setText(QStringLiteral("Cut"));
    library->findChild<QPushButton *>(QStringLiteral("pbOK"))->click();
    ASSERT_TRUE(LoadedCutLibrary().modified);
    GlobalUndoManager.clear();
    CurrentDocument->modified = false; // the shape is the layer's reason; the project question is another case's

    const struct
    {
        const char *name;
        int answer;
        bool closed;
    } rows[] = {{"Cancel keeps the window", 2, false},
                {"Save that is not given a file keeps the window", 0, false},
                {"Discard closes", 1, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const int from = script.questions().size();
        script.answerChoice(row.answer);
        if (row.answer == 0)
            script.answerFiles({});
        EXPECT_EQ(window->close(), row.closed);
        EXPECT_EQ(window->closing, row.closed);
        ASSERT_GT(script.questions().size(), from);
        const DialogScript::Question &q = script.questions().at(from);
        EXPECT_EQ(q.title, QStringLiteral("Save Library?"));
        EXPECT_EQ(q.text,
                  QStringLiteral("Your cut settings library has been modified\n\nWould you like to save before closing?"));
        EXPECT_TRUE(child<QDockWidget>("dwCuts")->isVisible() || row.closed) << "the panels came back";
    }
    EXPECT_FALSE(GlobalPrefs->windowState.isEmpty());
    // The client size, within the screen: the test screen is smaller than this window.
    const QSize room = window->screen()->availableGeometry().size()
                       - (window->frameGeometry().size() - window->geometry().size());
    EXPECT_FLOAT_EQ(GlobalPrefs->windowSizeX, float(qMin(window->width(), room.width())));
    EXPECT_FLOAT_EQ(GlobalPrefs->windowSizeY, float(qMin(window->height(), room.height())));
    EXPECT_FALSE(GlobalPrefs->windowIsMaximized);
    ASSERT_NE(CurrentDevice, nullptr);
    EXPECT_EQ(CurrentDevice->Settings.value(QStringLiteral("DockState_Console")).toBool(), consoleShown)
        << "kept as it was before the panels were hidden";
    EXPECT_EQ(CurrentDevice->Settings.value(QStringLiteral("DockState_ShapeProperties")).toBool(), false);
    EXPECT_EQ(CurrentDevice->Settings.value(QStringLiteral("DockState_Move")).toBool(), true);
}

// Reset to Default Layout through the window's menu, on a device without a console that keeps
// its jobs on the controller: every tool bar but the long arrange bar comes back, the docks go
// back to the right with Cuts on top, the Art Browser goes hidden to the left, and the Console,
// Laser Files and Move docks follow what the device offers.
TEST_F(WindowShellRoad, ResetToDefaultLayoutPutsBarsAndDocksBackForTheDevice)
{
    ASSERT_NE(connectMachine(), nullptr);
    showWindow();
    auto *cuts = child<QDockWidget>("dwCuts");
    auto *laser = child<QDockWidget>("dwLaser");
    auto *art = child<QDockWidget>("dwArtBrowser");
    auto *console = child<QDockWidget>("dwConsole");
    auto *files = child<QDockWidget>("dwLaserFiles");
    auto *move = child<QDockWidget>("dwMove");
    auto *library = child<QDockWidget>("dwCutLibrary");
    ASSERT_TRUE(cuts && laser && art && console && files && move && library);
    // The user's own arrangement: bars hidden and shown, docks moved and opened.
    child<QToolBar>("tbMain")->hide();
    child<QToolBar>("tbModes")->hide();
    child<QToolBar>("tbArrangeLong")->show();
    window->addDockWidget(Qt::LeftDockWidgetArea, laser);
    art->show();
    console->show();
    child<QDockWidget>("dwVariableText")->show();

    child<QAction>("actionReset_to_Default_Layout")->trigger();
    QCoreApplication::processEvents();

    for (const char *bar : {"tbMain", "tbTools", "tbBoolTools", "tbArrangement", "tbNumericEdits", "tbText",
                            "tbCutPalette", "tbModes", "tbDocking"})
        EXPECT_TRUE(child<QToolBar>(bar)->isVisible()) << bar;
    EXPECT_FALSE(child<QToolBar>("tbArrangeLong")->isVisible());
    EXPECT_EQ(window->toolBarArea(child<QToolBar>("tbTools")), Qt::LeftToolBarArea);
    EXPECT_EQ(window->toolBarArea(child<QToolBar>("tbCutPalette")), Qt::BottomToolBarArea);
    EXPECT_EQ(window->toolBarArea(child<QToolBar>("tbMain")), Qt::TopToolBarArea);

    EXPECT_EQ(window->dockWidgetArea(cuts), Qt::RightDockWidgetArea);
    EXPECT_EQ(window->dockWidgetArea(laser), Qt::RightDockWidgetArea);
    EXPECT_TRUE(window->tabifiedDockWidgets(cuts).contains(move));
    EXPECT_EQ(window->tabifiedDockWidgets(cuts).contains(laser), window->isWindowTallerThanScreen())
        << "the Laser dock joins the Cuts tabs only on a short screen";
    EXPECT_TRUE(window->tabifiedDockWidgets(window->isWindowTallerThanScreen() ? cuts : laser).contains(library));
    EXPECT_FALSE(child<QDockWidget>("dwVariableText")->isVisible());
    EXPECT_FALSE(child<QDockWidget>("dwShapeProperties")->isVisible());
    EXPECT_FALSE(art->isVisible());
    EXPECT_EQ(window->dockWidgetArea(art), Qt::LeftDockWidgetArea);

    EXPECT_FALSE(console->isVisible()) << "this device has no console";
    EXPECT_FALSE(console->isEnabled());
    EXPECT_TRUE(files->isVisibleTo(window.get())) << "it keeps jobs on the controller";
    EXPECT_TRUE(move->isVisibleTo(window.get())) << "not a galvo head";
    EXPECT_TRUE(move->isEnabled());
}

// What the constructor leaves out of the user's way: the debug and unfinished commands are
// hidden, the view-style command is off, the four docking commands carry no key (also after a
// retranslation puts the form's keys back), and the Help entry names its F1 key.
TEST_F(WindowShellRoad, ConstructionHidesWhatIsNotOfferedAndKeepsTheDockingKeysFree)
{
    for (const char *name : {"actionDelete_Overlapping_Lines", "actionTest_QNumEntry", "actionPathTree_Debug",
                             "actionInspect_Project_Shapes", "actionLens_Correction_Test", "actionShape_Maker",
                             "actionDebug_BezierPoints", "actionDebug_BoundingBox", "actionDebug_ClosingPrim"})
        EXPECT_FALSE(child<QAction>(name)->isVisible()) << name;
    for (const char *name : {"actionInspect_Project_Shapes", "actionLens_Correction_Test", "actionShape_Maker"})
        EXPECT_FALSE(child<QAction>(name)->isEnabled()) << name;
    for (const char *name : {"actionDebug_BezierPoints", "actionDebug_BoundingBox", "actionDebug_ClosingPrim"})
        EXPECT_TRUE(child<QAction>(name)->isChecked()) << name << ": shown at once when debug drawing is turned on";
    EXPECT_FALSE(child<QAction>("actionView_Style")->isEnabled());
    EXPECT_FALSE(child<QMenu>("menuProfiles")->menuAction()->isVisible());
    EXPECT_TRUE(child<QAction>("actionHelp_and_Notes")->text().endsWith(QLatin1String("\tF1")));

    const char *docking[] = {"actionDock_Left", "actionDock_Right", "actionDock_Up", "actionDock_Down"};
    for (const char *name : docking)
        EXPECT_TRUE(child<QAction>(name)->shortcut().isEmpty()) << name;
    // A language change runs the form's texts again, keys included.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(window.get(), &change);
    for (const char *name : docking)
        EXPECT_TRUE(child<QAction>(name)->shortcut().isEmpty()) << name << " after a retranslation";
    EXPECT_TRUE(child<QAction>("actionHelp_and_Notes")->text().endsWith(QLatin1String("\tF1")));
    EXPECT_FALSE(child<QAction>("actionHelp_and_Notes")->text().endsWith(QLatin1String("\tF1\tF1")));
}

// A message a protocol reports from its own thread reaches the user through the heartbeat with
// its trailing blanks, carriage return and line feed gone: a device with a console shows every
// line there, an alert raises the console, a status text also goes to the status line; a device
// without a console shows every line in the status line (a G-code device too) and never opens
// a console it does not offer.
TEST_F(WindowShellRoad, AMessageFromTheProtocolsThreadReachesWhereTheDeviceShowsIt)
{
    ShellMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    showWindow();
    auto *label = child<QLabel>("messageLabel");
    auto *dock = child<QDockWidget>("dwConsole");
    ASSERT_TRUE(label && dock);
    auto *console = dock->findChild<QPlainTextEdit *>(QStringLiteral("teConsole"));
    ASSERT_NE(console, nullptr);
    const struct
    {
        const char *name;
        bool hasConsole;
        int kind;
        const char *sent;
        const char *shown; // the trimmed text
        bool inStatusLine, inConsole, consoleShown;
    } rows[] = {
        {"no console: an alert goes to the status line", false, 1, "Door open  \r\n", "Door open", true, false, false},
        {"no console: a plain line too", false, 0, "Job 40%\t\n", "Job 40%", true, false, false},
        {"console: a status text goes to both", true, -1, "Homing \n", "Homing", true, true, false},
        {"console: a plain line only to the console", true, 0, "ok\r\n", "ok", false, true, false},
        {"console: an alert raises it", true, 1, "ALARM:9 \r\n", "ALARM:9", false, true, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        machine->console = row.hasConsole;
        dock->hide();
        label->setText(QStringLiteral("before"));
        console->clear();
        MainWindow *target = window.get();
        const QString sent = QString::fromLatin1(row.sent);
        std::thread reporter([target, sent, &row] { target->onProtocolMessage(sent, row.kind); });
        reporter.join();
        const QString shown = QString::fromLatin1(row.shown);
        // One beat takes the whole message: whichever changes first shows that it was taken.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return label->text() != QLatin1String("before") || !console->toPlainText().isEmpty(); }, 10000));
        EXPECT_EQ(label->text() == shown, row.inStatusLine) << label->text().toStdString();
        EXPECT_EQ(console->toPlainText().trimmed() == shown, row.inConsole) << console->toPlainText().toStdString();
        EXPECT_EQ(dock->isVisible(), row.consoleShown);
    }
}

// The Devices button opens the device manager over the window, in its normal form.
TEST_F(WindowShellRoad, DevicesButtonOpensTheDeviceManager)
{
    bool opened = false;
    QWidget *parent = nullptr;
    onNextModal<DevicesDialog>([&](DevicesDialog *d) {
        opened = true;
        parent = d->parentWidget();
        d->reject();
    });
    child<QPushButton>("pbDevices")->click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(parent, window.get());
}

// Closing with a tool dialog open closes the dialog first, then the window; the dialog's
// preview leaves nothing behind in the project.
TEST_F(WindowShellRoad, ClosingWithAToolDialogOpenClosesTheDialogFirst)
{
    showWindow();
    auto *rect = new RectShape(40, 20);
    rect->cutSetting = layerCutSetting(1, false);
    GlobalUndoManager.addUndo(new UndoImportShape(rect, QStringLiteral("Create Rectangle")));
    child<QAction>("actionSelect_All")->trigger();
    child<QAction>("actionOffset")->trigger();
    QDialog *dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QDialog *d : window->findChildren<QDialog *>())
                if (d->isVisible())
                    dialog = d;
            return dialog != nullptr;
        },
        5000));
    QPointer<QDialog> alive(dialog);
    script.answerChoice(1); // "Save Project?": Discard
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    EXPECT_TRUE(window->closing);
    ASSERT_FALSE(script.questions().isEmpty());
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Save Project?"));
}

// The docks a user had open on a device come back with the device at the next start.
TEST_F(WindowShellRoad, DocksOpenOnADeviceComeBackWithItAtTheNextStart)
{
    ASSERT_NE(connectMachine(), nullptr);
    showWindow();
    auto *variableText = child<QDockWidget>("dwVariableText");
    auto *shapeProperties = child<QDockWidget>("dwShapeProperties");
    // Each turned the other way from how this start showed it.
    const bool textShown = !variableText->isVisible();
    const bool propertiesShown = !shapeProperties->isVisible();
    variableText->toggleViewAction()->trigger();
    shapeProperties->toggleViewAction()->trigger();
    ASSERT_EQ(variableText->isVisible(), textShown);
    ASSERT_EQ(shapeProperties->isVisible(), propertiesShown);
    ASSERT_TRUE(window->close());

    window.reset();
    CurrentDevice = nullptr;
    CurrentProtocol = nullptr;
    window = std::make_unique<MainWindow>();
    ASSERT_NE(dynamic_cast<ShellMachine *>(CurrentProtocol), nullptr) << "the stored device is chosen again";
    showWindow();
    EXPECT_EQ(child<QDockWidget>("dwVariableText")->isVisible(), textShown);
    EXPECT_EQ(child<QDockWidget>("dwShapeProperties")->isVisible(), propertiesShown);
}

// A speed typed into the Laser window under inches per minute reaches the machine as the same
// speed in mm/s: 60 in/min is 60 x 25.4 / 60 = 25.4 mm/s. The speed and length labels name
// the units the boxes take.
TEST_F(WindowShellRoad, SpeedTypedInInchesPerMinuteReachesTheMachineInMillimetresPerSecond)
{
    window.reset();
    QFile prefs(CachedPrefsDir() + QStringLiteral("/prefs.ini"));
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    prefs.write(R"({"units": 3})");
    prefs.close();
    window = std::make_unique<MainWindow>();
    ShellMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    showWindow();
    // The Move dock has a speed label of its own.
    QLabel *speedLabel = nullptr;
    for (QLabel *l : window->findChildren<QLabel *>(QStringLiteral("lblSpeed")))
        if (!child<QDockWidget>("dwMove")->isAncestorOf(l))
            speedLabel = l;
    ASSERT_NE(speedLabel, nullptr);
    EXPECT_EQ(speedLabel->text(), QStringLiteral("Speed (in/min)"));
    EXPECT_EQ(child<QLabel>("lblMaterialHeight")->text(), QStringLiteral("Material (in)"));
    EXPECT_EQ(child<QPushButton>("unitsButton")->text(), QStringLiteral("in"));

    auto *rect = new RectShape(20, 20);
    rect->cutSetting = layerCutSetting(1, false);
    rect->translate(Point2(100, 100));
    GlobalUndoManager.addUndo(new UndoImportShape(rect, QStringLiteral("Create Rectangle")));
    SendLaserEvent(LE_LayersChanged);
    QCoreApplication::processEvents();
    ASSERT_EQ(tree()->topLevelItemCount(), 1);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree()->visualItemRect(tree()->topLevelItem(0)).center());
    ASSERT_TRUE(tree()->topLevelItem(0)->isSelected());
    // The command that selects the row's shapes is usable as soon as the row is chosen (it
    // stayed off until some other refresh).
    EXPECT_TRUE(child<QAction>("actionSelect_layer_vectors")->isEnabled()) << "a layer row is chosen";
    auto *speed = child<QAbstractSpinBox>("sbSpeed");
    ASSERT_TRUE(speed && speed->isEnabled());
    type(speed, QStringLiteral("60"));
    EXPECT_NEAR(rect->cutSetting->subLayers.first().speed, 25.4f, 1e-3f);

    auto *origin = child<QComboBox>("cbCutOrigin");
    origin->setCurrentIndex(origin->findText(QStringLiteral("Absolute Coords")));
    child<QPushButton>("pbStart")->click();
    ASSERT_EQ(machine->calls.filter(QStringLiteral("SendJob")).size(), 1) << machine->calls.join('|').toStdString();
    ASSERT_FALSE(machine->passSpeeds.isEmpty());
    for (float mmPerSec : machine->passSpeeds)
        EXPECT_NEAR(mmPerSec, 25.4f, 1e-3f);
    GlobalUndoManager.clear();
}

// A language change gives the device's own texts back: the job file buttons name the device's
// file type and keep their key, and a device that focuses by the support height keeps calling
// it the focus height.
TEST_F(WindowShellRoad, ALanguageChangeKeepsTheDevicesOwnTexts)
{
    ShellMachine *machine = connectMachine();
    ASSERT_NE(machine, nullptr);
    machine->focusHeight = true;
    auto *save = child<QPushButton>("pbSaveToUFile");
    const QKeySequence key(QStringLiteral("Ctrl+Alt+G"));
    save->setShortcut(key);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(window.get(), &change);
    EXPECT_EQ(save->text(), QStringLiteral("Save GCode"));
    EXPECT_EQ(save->shortcut(), key);
    EXPECT_EQ(child<QAction>("actionSave_cut_file")->text(), QStringLiteral("Save GCode"));
    EXPECT_EQ(child<QPushButton>("pbRunFile")->text(), QStringLiteral("Run GCode"));
    EXPECT_EQ(child<QLabel>("lblSupportHeight")->text(), QStringLiteral("Focus Height"));
}

// The place the window was closed at comes back at the next start, unless Shift is held while
// the window first shows: then it starts with its default place and layout.
TEST_F(WindowShellRoad, HoldingShiftAtTheFirstShowStartsWithTheDefaultPlace)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The user's own layout: the Laser dock moved to the left. (The test screen is smaller than
    // the window, so the stored size and position are the screen's; another case checks those.)
    auto laserOnTheLeft = [this] {
        return window->dockWidgetArea(child<QDockWidget>("dwLaser")) == Qt::LeftDockWidgetArea;
    };
    window->addDockWidget(Qt::LeftDockWidgetArea, child<QDockWidget>("dwLaser"));
    ASSERT_TRUE(window->close());
    const struct
    {
        const char *name;
        bool shift;
        bool placed;
    } rows[] = {{"Shift held: the default place", true, false}, {"no key: the stored place", false, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        window.reset();
        window = std::make_unique<MainWindow>();
        ASSERT_FALSE(GlobalPrefs->windowState.isEmpty()) << "the layout the last close kept";
        ASSERT_FALSE(laserOnTheLeft()) << "the default layout must differ for the check to tell";
        if (row.shift)
            KeyboardModifiers::hold(Qt::ShiftModifier);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        KeyboardModifiers::release();
        EXPECT_EQ(laserOnTheLeft(), row.placed);
        // Closing again keeps the stored layout for the next row.
        window->addDockWidget(Qt::LeftDockWidgetArea, child<QDockWidget>("dwLaser"));
        ASSERT_TRUE(window->close());
    }
}

// A stored device whose type this program no longer knows does not count as a device: the
// first start still asks for one, and choosing "No Machine" adds it beside the old entry.
TEST_F(WindowShellRoad, AStoredDeviceOfAnUnknownTypeStillAsksForADevice)
{
    window.reset();
    QFile prefs(CachedPrefsDir() + QStringLiteral("/prefs.ini"));
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    prefs.write(R"({"DefaultDevice": 0, "DeviceList": [
        {"Name": "Gone Laser", "Type": "Serial", "DisplayName": "Old one", "Width": 300, "Height": 200}]})");
    prefs.close();
    const MainWindow::DevicePrompt quiet = MainWindow::firstStartDevicePrompt;
    MainWindow::firstStartDevicePrompt = &MainWindow::promptNewUserForDevice;
    registerConnectionKinds(); // as the program's start does, before the preferences are read
    window = std::make_unique<MainWindow>();
    ASSERT_FALSE(window->prefsLoadFailed());
    ASSERT_EQ(GlobalPrefs->deviceList.size(), 1);
    const auto shown = [this](auto *none) {
        using D = std::remove_pointer_t<decltype(none)>;
        D *found = nullptr;
        QTest::qWaitFor(
            [&] {
                for (D *d : window->findChildren<D *>())
                    if (d->isVisible())
                        found = d;
                return found != nullptr;
            },
            20000);
        return found;
    };
    DevicesDialog *manager = shown(static_cast<DevicesDialog *>(nullptr));
    ASSERT_NE(manager, nullptr) << "the unknown type is no device";
    manager->reject();
    InitialDeviceDialog *choice = shown(static_cast<InitialDeviceDialog *>(nullptr));
    ASSERT_NE(choice, nullptr);
    choice->done(InitialDeviceDialog::NoDevice);
    MainWindow::firstStartDevicePrompt = quiet;
    ASSERT_TRUE(QTest::qWaitFor([] { return GlobalPrefs->deviceList.size() == 2; }, 10000));
    EXPECT_EQ(GlobalPrefs->deviceList.at(0)->DisplayName, QStringLiteral("Old one")) << "the old entry is kept";
    EXPECT_EQ(GlobalPrefs->deviceList.at(1)->Name, QStringLiteral("No Machine"));
    EXPECT_EQ(CurrentDevice, GlobalPrefs->deviceList.at(1));
}

// A stored device whose connection "Type" this program does not know (a kind of a newer version,
// none at all, not a text) is not offered, but the preferences the closed window saves hold it
// as it was read, unknown keys included; dropping it lost the device for good. "DefaultDevice"
// counts the stored entries: 3 is "Garage", the second device the window can offer.
TEST_F(WindowShellRoad, ADeviceOfAnUnknownConnectionKindSurvivesTheSavedPreferences)
{
    const auto kept = [](const char *json) { return QJsonDocument::fromJson(json).object(); };
    const QVector<QJsonObject> unknownKinds = {
        kept(R"({"Name": "Window Shell Machine", "Type": "Bluetooth", "DisplayName": "Shop Laser",
                 "GUID": "keptGuid01", "Width": 500, "Settings": {"Future": [1, 2]}, "NewKey": "x"})"),
        kept(R"({"Name": "Window Shell Machine", "DisplayName": "Old Box", "GUID": "keptGuid02"})"),
        kept(R"({"Name": "Window Shell Machine", "Type": 7, "DisplayName": "Number Type"})"),
    };
    const auto usable = [](const char *name) {
        return QJsonObject{{"Name", "Window Shell Machine"}, {"Type", "None"}, {"DisplayName", name}};
    };
    const QJsonArray stored = {unknownKinds[0], usable("Bench"), unknownKinds[1], usable("Garage"),
                               unknownKinds[2]};
    const QString path = CachedPrefsDir() + QStringLiteral("/prefs.ini");
    const auto writePrefs = [&](const QJsonObject &root) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(root).toJson());
    };
    const auto readPrefs = [&] {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    };
    window.reset();
    writePrefs(QJsonObject{{"DefaultDevice", 3}, {"DeviceList", stored}});
    registerConnectionKinds(); // as the program's start does, before the preferences are read

    // Two rounds: the file the first close wrote is read and written again.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        CurrentDevice = nullptr;
        CurrentProtocol = nullptr;
        window = std::make_unique<MainWindow>();
        ASSERT_FALSE(window->prefsLoadFailed());
        auto *list = child<QComboBox>("cbDeviceList");
        QStringList offered;
        for (int i = 0; i < list->count(); ++i)
            offered << list->itemText(i);
        EXPECT_EQ(offered, (QStringList{"Bench", "Garage"})) << "only devices that can connect are offered";
        ASSERT_NE(CurrentDevice, nullptr);
        EXPECT_EQ(CurrentDevice->DisplayName, QStringLiteral("Garage")) << "the default follows its device";

        // Closing ends the program: the window goes and saves the preferences.
        ASSERT_TRUE(window->close());
        window.reset();
        const QJsonObject saved = readPrefs();
        const QJsonArray devices = saved.value("DeviceList").toArray();
        ASSERT_EQ(devices.size(), 5);
        EXPECT_EQ(devices.at(0).toObject().value("DisplayName").toString(), QStringLiteral("Bench"));
        EXPECT_EQ(devices.at(1).toObject().value("DisplayName").toString(), QStringLiteral("Garage"));
        for (int k = 0; k < unknownKinds.size(); ++k)
            EXPECT_EQ(devices.at(2 + k).toObject(), unknownKinds[k]) << "kept as stored: " << k;
        EXPECT_EQ(saved.value("DefaultDevice").toInt(-1), 1) << "the written file's index of Garage";
    }
}

// The docking options show what the stored preferences say at the start, and a box the user
// clicks is what the next save keeps.
TEST_F(WindowShellRoad, DockingOptionsShowTheStoredPreferencesAndKeepWhatTheUserClicks)
{
    window.reset();
    const QString path = CachedPrefsDir() + QStringLiteral("/prefs.ini");
    {
        QFile prefs(path);
        ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
        prefs.write(R"({"DockMoveAsGroup": false, "DockLockInner": false, "DockPadding": 2.5})");
    }
    window = std::make_unique<MainWindow>();
    QCheckBox *moveAsGroup = nullptr;
    QCheckBox *lockInner = nullptr;
    for (QCheckBox *box : child<QToolBar>("tbDocking")->findChildren<QCheckBox *>()) {
        if (box->text() == QLatin1String("Move as group"))
            moveAsGroup = box;
        if (box->text() == QLatin1String("Lock inner objects"))
            lockInner = box;
    }
    const QList<QNumEntry *> entries = child<QToolBar>("tbDocking")->findChildren<QNumEntry *>();
    ASSERT_TRUE(moveAsGroup && lockInner);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_FALSE(moveAsGroup->isChecked());
    EXPECT_FALSE(lockInner->isChecked());
    EXPECT_NEAR(entries.first()->valueInUnits(QNumEntry::Units_Millimetres), 2.5f, 1e-4f);

    showWindow();
    QTest::mouseClick(moveAsGroup, Qt::LeftButton);
    ASSERT_TRUE(moveAsGroup->isChecked());
    ASSERT_TRUE(window->close());
    window.reset();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(saved.readAll()).object();
    EXPECT_TRUE(root.value("DockMoveAsGroup").toBool(false)) << "the click is kept";
    EXPECT_FALSE(root.value("DockLockInner").toBool(true));
    EXPECT_NEAR(root.value("DockPadding").toDouble(), 2.5, 1e-4) << "showing the padding does not change it";
}

// A support height stored in millimetres shows in the units the window is set to: 12.7 mm is
// 0.5 in after the units button, 12.7 again after the second click, and the preferences the
// closed window saves still hold 12.7 mm.
TEST_F(WindowShellRoad, TheStoredSupportHeightFollowsTheUnitsButtonAndIsSavedInMillimetres)
{
    window.reset();
    const QString path = CachedPrefsDir() + QStringLiteral("/prefs.ini");
    {
        QFile prefs(path);
        ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
        prefs.write(R"({"units": 0, "SupportHeight": 12.7})");
    }
    window = std::make_unique<MainWindow>();
    auto *support = child<QDoubleSpinBox>("sbSupportHeight");
    auto *units = child<QPushButton>("unitsButton");
    ASSERT_TRUE(support && units);
    EXPECT_NEAR(support->value(), 12.7, 1e-3);
    EXPECT_EQ(child<QLabel>("lblSupportHeight")->text(), QStringLiteral("Support (mm)"));
    showWindow();

    QTest::mouseClick(units, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return GlobalPrefs->units() == 4; }, 30000));
    EXPECT_EQ(child<QLabel>("lblSupportHeight")->text(), QStringLiteral("Support (in)"));
    EXPECT_NEAR(support->value(), 0.5, 1e-3) << "12.7 mm / 25.4";
    ASSERT_TRUE(window->close());
    window.reset();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(saved.readAll()).object();
    EXPECT_NEAR(root.value("SupportHeight").toDouble(), 12.7, 1e-4) << "kept in millimetres";
    EXPECT_EQ(root.value("units").toInt(-1), 4);

    window = std::make_unique<MainWindow>();
    EXPECT_NEAR(child<QDoubleSpinBox>("sbSupportHeight")->value(), 0.5, 1e-3) << "the next start in inches";
    QTest::mouseClick(child<QPushButton>("unitsButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return GlobalPrefs->units() == 0; }, 30000));
    EXPECT_NEAR(child<QDoubleSpinBox>("sbSupportHeight")->value(), 12.7, 1e-3);
}

// The display font height stored in the preferences reaches the window's style sheet at the
// start: the widgets at that size, the menus one pixel larger.
TEST_F(WindowShellRoad, TheStoredFontHeightIsInTheStyleSheetAtTheStart)
{
    window.reset();
    {
        QFile prefs(CachedPrefsDir() + QStringLiteral("/prefs.ini"));
        ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
        prefs.write(R"({"DisplayFontHeight": 7.5})");
    }
    window = std::make_unique<MainWindow>();
    EXPECT_TRUE(window->styleSheet().endsWith(
        QStringLiteral("QWidget, QStatusBar {font-size: 7.5px}\nQMenu {font-size: 8.5px}")))
        << window->styleSheet().right(120).toStdString();
}
