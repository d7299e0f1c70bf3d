/*
 * Builds the main window and joins canvas, docks, device panel, document and dialogs into one
 * program. The constructor publishes global pointers, sets up the form and then builds the parts
 * in a fixed order, because later ones take pointers to earlier ones. The parts reach back through
 * lambdas that look up window members when called, and notifications arrive as events that event()
 * hands to the router's handlers. Those handlers refresh the title, lists, actions and read-outs.
 * The destructor undoes the links while the objects on both ends are still alive.
 */
#include "MainWindow.h"
#include "CanvasLaserMoves.h"
#include "DockTabTexts.h"
#include "FloatingDockEscape.h"
#include "SeenFocusChain.h"
#include "EditGenericNumberDialog.h"
#include "Kivlaser2CalibrateWizard.h"
#include "Kivlaser2TestFire.h"
#include "KivlaserChooserDialog.h"
#include "KivlaserLensCleanWizard.h"
#include "KivlaserLensCleanWizard2.h"
#include "KivlaserWirelessWizard.h"
#include "KivlaserCommands.h"
#include "AppFolders.h"
#include "CutLayerList.h"
#include "HotKeyManager.h"
#include "LocaleNumberSeparators.h"
#include "Protocol.h"
#include "DeviceSession.h"
#include "DeviceSettingsDialog.h"
#include "DeviceSettingsDialog_Galvo.h"
#include "CheckForUpdatesDialog.h"
#include "BundleExportDialog.h"
#include "DialogLauncher.h"
#include "FeederOptions.h"
#include "FocusTest.h"
#include "HelpDialog.h"
#include "ArtBrowser.h"
#include "ArtLibrary.h"
#include "HotKeyEditor.h"
#include "IntervalTest.h"
#include "MaterialTest_Galvo.h"
#include "ScreenFit.h"
#include "WheelFocusGuard.h"
#include "CalibrateSingleAxisDialog.h"
#include "NotesDialog.h"
#include "GalvoCorrectionTest.h"
#include "GalvoCorrectionWizard.h"
#include "LaunchCommands.h"
#include "MachineSettings.h"
#include "RotarySetupDialog.h"
#include "RotarySetupDialog_Galvo.h"
#include "ProjectionSetupDialog.h"
#include "TaperWarpDialog.h"
#include "CylinderCorrectionCheck.h"
#include "SettingsDialog.h"
#include "MoveLaserWidget.h"
#include "LaserStatus.h"
#include "OutputModes.h"

#include "AppFolders.h"
#include "ArrangeCommands.h"
#include "AutoSave.h"
#include "BackupBrowser.h"
#include "BackupHandler.h"
#include "CleanupCommands.h"
#include "ConvertCommands.h"
#include "DialogCommands.h"
#include "DialogCommands_Window.h"
#include "NestHost_Window.h"
#include "CanvasContextMenu.h"
#include "DevicesDialog.h"
#include "ClipboardCommands.h"
#include "CutLayerList.h"
#include "Connection_Serial.h"
#include "ConsoleWidget.h"
#include "CanvasViewState.h"
#include "DebugLog.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "DragPolicy.h"
#include "EditCommands.h"
#include "EditWindow.h"
#include "FirstShow.h"
#include "CameraCap.h"
#include "CameraChooser.h"
#include "LensCalibrationWizard.h"
#include "CameraControlWidget.h"
#include "CameraWizardHost_Window.h"
#include "GlobalTables.h"
#include "ImportCommands.h"
#include "InstanceFlag.h"
#include "LanguageSwitcher.h"
#include "LaserEvent.h"
#include "LaserEvent_Arg.h"
#include "LaserEventRouter.h"
#include "LayerCutSettings.h"
#include "LayerCommands.h"
#include "LaserPanel.h"
#include "LayerLists.h"
#include "LayerPalette.h"
#include "LocalCommandPort.h"
#include "CommandPort.h"
#include "Heartbeat.h"
#include "WindowPollHost.h"
#include "ModelessDialogs.h"
#include "OptimizationSettingsDialog2.h"
#include "ShapePropertiesWidget.h"
#include "MoveLegacyBackups.h"
#include "OriginWidget.h"
#include "Prefs.h"
#include "PreferencesApply.h"
#include "PreferencesLook.h"
#include "PrefsFile.h"
#include "ProgramPointers.h"
#include "ProjectCommands.h"
#include "ProjectDocument.h"
#include "ProtocolMessageQueue.h"
#include "QuickCutSettings.h"
#include "QNumEdit.h"
#include "QNumEntry.h"
#include "QTextOptions.h"
#include "QXYControl.h"
#include "SelectionCommands.h"
#include "SelectionReadouts.h"
#include "ShapeList.h"
#include "TextShape.h"
#include "SidePanels.h"
#include "VariableTextWidget.h"
#include "StatusLabel.h"
#include "MoveLaserWidget.h"
#include "LaserFilesWidget.h"
#include "CutLibraryWidget.h"
#include "ToolReturnTimer.h"
#include "UITool.h"
#include "UndoManager.h"
#include "UndoRotateShapes.h"
#include "Version.h"
#include "ViewCommands.h"
#include "WindowCanvasHost.h"
#include "BarCodeCreation.h"
#include "BarCodeWidget.h"
#include "PrintCutCommands.h"
#include "Core_MachineControl.h"
#include "LaserMoves.h"
#include "UndoChangeTextProperty.h"
#include "ZTFont.h"
#include "WorkArea.h"
#include "WindowTitle.h"
#include "ui_MainWindow.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDialog>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSoundEffect>
#include <QStatusBar>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <QUdpSocket>
#include <QUrl>

namespace {

// Tool ids and the actions that choose them.
const struct { int id; const char *action; } ToolActions[] = {
    {1, "actionSelect"},         {2, "actionDraw_Lines"},    {3, "actionRectangle"}, {4, "actionEllipse"},
    {5, "actionPolygon"},        {6, "actionEditText"},      {7, "actionPosition_Laser"},
    {8, "actionRound_Corners"},  {10, "actionPan_Drag_View"}, {11, "actionEditNodes"},
    {13, "actionStart_Points"},  {18, "actionScissors"},     {19, "actionAddTabs"},  {20, "actionMeasure"},
};

// A text converted to a path keeps its old outline until "Convert to Text" takes it back.
bool textHasBackupPath(Shape *s)
{
    // The kind test comes first and && stops there for other shapes, so the cast is made on text
    // shapes only.
    return s->type() == Shape::Kind_Text && static_cast<TextShape *>(s)->backupOutline;
}

} // namespace

// Runs the whole start-up short of showing the window. Steps here depend on each other: controls
// exist before the services that keep pointers to them, the services before the event router, and
// a device is chosen before the first document is made. What needs a visible window waits for
// main_first_shown.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::MainWindow>()), m_prefs(std::make_unique<Prefs>())
{
    // 1-4: publish the window and the preferences before anything can send to them.
    CurrentProtocol = nullptr;
    CurrentMainWindow = this;
    // Stays true until the last steps of the constructor, so that values put into the controls
    // while building are marked as the program's own and not as a user's edits.
    updatingUi = true;
    // Read by the deviceChanged hook of the laser panel: while it is true a device change leaves
    // the device's material library unopened.
    firstShowPending = true;
    buildWindowIcon();
    // The global points at an object this window owns, so the destructor has to clear it before
    // m_prefs is destroyed.
    GlobalPrefs = m_prefs.get();
    // 5-6
    ui->setupUi(this);
    ui->ewEdit->setPrefs(m_prefs.get());
    ui->cbDeviceList->reload(m_prefs.get(), CurrentDevice);
    DebugLine("UI initialized");
    buildToolBarsAndActions();
    buildLayerServices();
    setupCutListHeader();
    setCurrentPaletteIndex(0);
    // 7-9
    buildLaserDockOptions();
    buildShortcuts();
    // 10
    buildDocks();
    DockTabTexts::install(this);
    FloatingDockEscape::install(this, ui->ewEdit);
    m_tabChain = SeenFocusChain::install(this, ui->ewEdit);
    // Every dialog the window opens keeps its buttons on the screen.
    qApp->installEventFilter(new ScreenFit(this));
    // The wheel over a number or choice box of any of them changes it only with the focus.
    WheelFocusGuard::guardProgram(this);
    // 12-14
    buildSelectionControls();
    buildStatusBar();
    DebugLine("Window setup complete");
    // 16-17
    buildRecentProjects();
    bindCommandSocket();
    buildServices();
    buildStateServices();
    // event() sends nothing to handlers until m_router exists. Several handlers use m_cameraDock,
    // m_selection or m_toolReturn without testing them, so the router comes after the parts it
    // refreshes.
    buildEventRouter();
    // Both dock setters write straight into m_router and can run only once buildEventRouter has
    // made it.
    setMaterialLibraryDock(m_libraryDock);
    setShapePropertiesDock(m_shapeProperties);
    // 18-19
    setTool(currentToolId);
    MoveLegacyBackups();
    applyPreferences(false);
    noteReleaseNotesDue();
    // The camera system the preferences chose; a change takes effect at the next start.
    CameraCap::instance().setUseCaptureLibrary(!m_prefs->useDefaultCameraCapture);
    // The order is choice, shutdown, init, then the dock's camera list, so the list is asked for
    // once the chosen camera system has been brought up.
    CameraCap::instance().shutdown();
    CameraCap::instance().init(this);
    m_cameraDock->on_cbCamera_popupShown();
    // Runs while firstShowPending is still set, and after buildLaserPanel, which creates m_laser
    // and the hooks that follow a device change.
    m_laser->selectStartupDevice();
    // 20: an empty untitled document.
    m_projects->createNewProject();
    postStartSetup();
    updateRecentProjectsMenu();
    updateUndoRedoTexts();
    setDocumentActionsEnabled(true);
    updateJobButtons();
    updateSelectionActions();
    updateActionStates();
    // 21-22
    ui->dwCuts->raise();
    ui->actionView_Style->setEnabled(false);
    updatingUi = false;
    suppressEdits = false;
    // The timer can fire only when the event loop runs, so main_first_shown finds a fully
    // constructed window even though it is requested here.
    QTimer::singleShot(10, this, &MainWindow::main_first_shown);
    SendLaserEvent(LE_ViewChanged);
    // 23-24
    recentFontTimer = new QTimer(this);
    // Single shot: starting it again while it runs begins the 3000 ms anew, so a quick series of
    // starts ends in one call of recent_font_timer.
    recentFontTimer->setSingleShot(true);
    recentFontTimer->setInterval(3000);
    connect(recentFontTimer, &QTimer::timeout, this, &MainWindow::recent_font_timer);
    // The notifier is a plain function without captures. It looks the window up on each call, and
    // the cast gives null once the destructor has cleared CurrentMainWindow, so a late font change
    // is dropped.
    UndoChangeTextProperty::setFontUsedNotifier([](const ZTFont &font) {
        if (auto *window = qobject_cast<MainWindow *>(CurrentMainWindow))
            window->noteFontUsed(font);
    });
    for (QAction *hidden : {ui->actionInspect_Project_Shapes, ui->actionLens_Correction_Test, ui->actionShape_Maker}) {
        hidden->setEnabled(false);
        hidden->setVisible(false);
    }
    clearDockingShortcuts();
    // Connected after the start-up has filled the tabs, so the slot hears moves made from here on.
    connect(ui->tabCuts, &QTabBar::tabMoved, this, &MainWindow::on_quickCutTabMoved);
    ui->menuProfiles->menuAction()->setVisible(false);
}

// Unhooks what could still call into the window. After this body the C++ members are destroyed
// first and the child widgets last, so widgets must not keep pointers to m_prefs, m_canvasHost or
// this window's listener interface.
MainWindow::~MainWindow()
{
    // An open tool dialog holds preview shapes of the document: it goes while the document is
    // still there.
    if (m_modeless)
        delete m_modeless->dialog();
    // A tool bar box still being typed in reports its value when its focus goes, which happens
    // while the widgets are deleted, after this window's own members are gone.
    for (QXYControl *control : {positionControl, sizeControl, scaleControl})
        if (control)
            control->setListener(nullptr);
    // The rotation box reports to the same listener as the three pairs and is detached for the
    // same reason.
    if (rotateEdit)
        rotateEdit->setListener(nullptr);
    if (statusTimerId) {
        killTimer(statusTimerId);
        statusTimerId = 0;
    }
    // Must come while docks, controls and m_prefs are all still there: it reads the first two and
    // stores into the last.
    storeUiStateInPrefs();
    CameraCap::instance().shutdown();
    // The protocol's threads report to the window: the device goes first.
    m_heartbeat.reset();
    m_laser.reset();
    // Globals are cleared only when they still name this window's own objects; a pointer that has
    // since been set to something else is left alone.
    if (CurrentSelection == m_selection.get())
        CurrentSelection = nullptr;
    if (CurrentDocument == m_document.get())
        CurrentDocument = nullptr;
    // The canvas outlives m_canvasHost, since child widgets are destroyed after the members, so it
    // has to let go of the host here.
    ui->ewEdit->setHost(nullptr);
    // The preferences go before the widgets do; the canvas's last cursor reads the defaults.
    ui->ewEdit->setPrefs(nullptr);
    if (CurrentMainWindow == this) {
        PaletteIndexChanged = nullptr;
        CurrentMainWindow = nullptr;
        UndoChangeTextProperty::setFontUsedNotifier(nullptr);
    }
    if (GlobalPrefs == m_prefs.get())
        GlobalPrefs = nullptr;
    // The device profiles go with the preferences: the current one must not outlive them.
    if (m_prefs->deviceList.contains(CurrentDevice))
        CurrentDevice = nullptr;
    Connection_Serial::SetPortExclusion(QString(), QStringList());
}

void MainWindow::buildWindowIcon()
{
    QString icon = QStringLiteral(":/res/icons/zentrel-square-256.png");
    // Both conditions are needed: a profile that is not the default but names no icon keeps the
    // standard one. A profile icon called shop would be loaded from :/res/icons/shop.svg.
    if (!CurrentProfileIsDefault && !CurrentProfileIcon.isEmpty())
        icon = QStringLiteral(":/res/icons/%1.svg").arg(CurrentProfileIcon);
    QApplication::setWindowIcon(QIcon(icon));
}

void MainWindow::buildToolBarsAndActions()
{
    // Taking a bar out and adding it again moves it to the left edge. removeToolBar hides the bar,
    // which is why show() has to follow.
    for (QToolBar *bar : {ui->tbTools, ui->tbBoolTools}) {
        removeToolBar(bar);
        addToolBar(Qt::LeftToolBarArea, bar);
        bar->show();
    }
    ui->ewEdit->setAttribute(Qt::WA_InputMethodEnabled);
    // Their shortcuts work with no menu open.
    addActions({ui->actionTest_Fire_Kivlaser, ui->actionStartLaser, ui->actionSend_to_Laser, ui->actionPause_Laser,
                ui->actionStop_Laser, ui->actionHome_Laser, ui->actionGo_to_User_Origin, ui->actionFrame_Laser,
                ui->actionRubber_Band_Frame_Laser});
    for (QAction *hidden : {ui->actionDelete_Overlapping_Lines, ui->actionTest_QNumEntry, ui->actionPathTree_Debug})
        hidden->setVisible(false);
    // The overlays follow the canvas's flags and show only while debug drawing is on.
    const QPair<QAction *, bool> overlays[] = {{ui->actionDebug_BezierPoints, ui->ewEdit->debugBezierPoints},
                                               {ui->actionDebug_BoundingBox, ui->ewEdit->debugBoundingBox},
                                               {ui->actionDebug_ClosingPrim, ui->ewEdit->debugClosingPrim}};
    // The check mark follows the overlay's own flag, the visibility follows debugDrawing. An
    // overlay can therefore be switched on in the canvas while its action is hidden.
    for (const auto &overlay : overlays) {
        overlay.first->setChecked(overlay.second);
        overlay.first->setVisible(ui->ewEdit->debugDrawing);
    }
    ui->actionDebug_Drawing->setChecked(ui->ewEdit->debugDrawing);
}

// Adds the controls the form does not contain: the red light box in the Laser dock, the corner
// radius in the boolean tool bar and the docking options. They get their parents here, so Qt
// deletes them with the window. The docking texts come from retranslateDockOptions, which a
// language change calls again.
void MainWindow::buildLaserDockOptions()
{
    redLightBox = new QCheckBox(tr("Enable Red Light"), ui->dwLaser->widget());
    // The name the device's control table shows, hides and checks it by.
    redLightBox->setObjectName(QStringLiteral("cbRedLight"));
    // Below the job options: the form's grid has the origin chooser where older layouts had it.
    ui->gridLayout->addWidget(redLightBox, ui->gridLayout->rowCount(), 0, 1, 2);
    // stateChanged also fires when code sets the box, unlike clicked, so the slot runs for a state
    // shown by the device as well as for a click.
    connect(redLightBox, &QCheckBox::stateChanged, this, &MainWindow::EnableRedLight_StateChanged);

    radiusLabel = new QLabel(tr("Radius:"), ui->tbBoolTools);
    radiusLabel->setAlignment(Qt::AlignCenter);
    radiusEntry = new QNumEntry(ui->tbBoolTools);
    radiusEntry->setAlignment(Qt::AlignCenter);
    // The entry keeps one range per unit. 1000 mm is about 39.4 inches, so the inch range ends at
    // a round 40, and its step of 0.125 needs the three decimals.
    radiusEntry->setRange(-1000.0f, 1000.0f, 1.0f, 1, QNumEntry::Units_Millimetres);
    radiusEntry->setRange(-40.0f, 40.0f, 0.125f, 3, QNumEntry::Units_Inches);
    radiusEntry->setValue(10.0f);
    ui->tbBoolTools->addWidget(radiusLabel);
    ui->tbBoolTools->addWidget(radiusEntry);
    // Shown by the round-corner tool only.
    setFilletRadiusVisible(false);

    auto *groupBoxes = new QWidget(ui->tbDocking);
    auto *groupLayout = new QHBoxLayout(groupBoxes);
    groupLayout->setContentsMargins(2, 0, 2, 0);
    dockMoveAsGroupBox = new QCheckBox(groupBoxes);
    dockLockInnerBox = new QCheckBox(groupBoxes);
    // Both options start switched on. The slots below are connected to clicked, which setChecked
    // does not emit, so these starting states reach no slot.
    for (QCheckBox *box : {dockMoveAsGroupBox, dockLockInnerBox}) {
        box->setChecked(true);
        groupLayout->addWidget(box);
    }
    connect(dockMoveAsGroupBox, &QCheckBox::clicked, this, &MainWindow::DockMoveAsGroup_Clicked);
    connect(dockLockInnerBox, &QCheckBox::clicked, this, &MainWindow::DockLockInner_Clicked);
    auto *padding = new QWidget(ui->tbDocking);
    auto *paddingLayout = new QHBoxLayout(padding);
    paddingLayout->setContentsMargins(2, 0, 2, 0);
    dockPaddingLabel = new QLabel(padding);
    dockPaddingLabel->setAlignment(Qt::AlignCenter);
    dockPaddingEntry = new QNumEntry(padding);
    dockPaddingEntry->setAlignment(Qt::AlignCenter);
    // The padding has no negative range: 0 to 100 mm, or 0 to 4 inches, which is 101.6 mm.
    dockPaddingEntry->setRange(0.0f, 100.0f, 1.0f, 1, QNumEntry::Units_Millimetres);
    dockPaddingEntry->setRange(0.0f, 4.0f, 0.125f, 3, QNumEntry::Units_Inches);
    dockPaddingEntry->setValue(0.0f);
    paddingLayout->addWidget(dockPaddingLabel);
    paddingLayout->addWidget(dockPaddingEntry);
    // Connected after the starting 0.0 was put in, so that DockPadding_Clicked is not called for
    // it. Every later change of the text runs the slot, typing included.
    connect(dockPaddingEntry, &QNumEntry::textChanged, this, &MainWindow::DockPadding_Clicked);
    ui->tbDocking->addWidget(groupBoxes);
    ui->tbDocking->addWidget(padding);
    retranslateDockOptions();
}

// The docking commands carry no key of their own: the form's keys are taken off (and again after
// each retranslation, which puts them back); a user's own keys come from the hot-key file.
void MainWindow::clearDockingShortcuts()
{
    for (QWidget *holder : {static_cast<QWidget *>(ui->tbDocking), static_cast<QWidget *>(ui->menuDock)}) {
        const QList<QAction *> actions = holder->actions();
        // The first four actions of the bar and of the menu lose their keys. A holder with fewer
        // actions ends the loop early, and later entries keep what they have.
        for (int k = 0; k < 4 && k < actions.size(); ++k)
            actions.at(k)->setShortcut(QKeySequence());
    }
}

// Made in code, so the form's retranslation does not reach them.
void MainWindow::retranslateDockOptions()
{
    dockMoveAsGroupBox->setText(tr("Move as group"));
    dockMoveAsGroupBox->setToolTip(tr("Move all objects as a single group"));
    dockLockInnerBox->setText(tr("Lock inner objects"));
    dockLockInnerBox->setToolTip(tr("Inner objects move with the object surrounding them"));
    dockPaddingLabel->setText(tr("Padding:"));
    dockPaddingEntry->setToolTip(tr("Space kept between objects when docked"));
}

// Divides the keys into two kinds. F1 to F4 work wherever the focus is in this window; the Tab,
// page and invert keys work only with the focus on the canvas, so the same keys keep their usual
// meaning in boxes and lists.
void MainWindow::buildShortcuts()
{
    // Text after a tab is drawn in the menu's shortcut column without binding a key. The key
    // itself is the QShortcut made below, so giving the action an F1 shortcut too would make the
    // key ambiguous.
    ui->actionHelp_and_Notes->setText(ui->actionHelp_and_Notes->text() + QStringLiteral("\tF1"));
    void (MainWindow::*const functionKeys[])() = {&MainWindow::f1_action_triggered, &MainWindow::f2_action_triggered,
                                                  &MainWindow::f3_action_triggered, &MainWindow::f4_action_triggered};
    for (int k = 0; k < 4; ++k) {
        // The codes of the function keys follow one another, so k = 2 gives F3 and functionKeys[2]
        // belongs to it.
        auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F1 + k), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, functionKeys[k]);
        functionKeyShortcuts.append(shortcut);
    }
    ui->tbArrangeLong->hide();

    // With the widget context an action's key works only while a widget that holds the action has
    // the focus. The rotate actions are handed to the canvas for this, and the other three are
    // reached through the canvas shortcuts further down.
    for (QAction *a : {ui->actionInvert_Selection, ui->actionRotate_90_Counter_Clockwise, ui->actionRotate_90_Clockwise,
                       ui->actionPush_forward_in_draw_order, ui->actionPush_backward_in_draw_order})
        a->setShortcutContext(Qt::WidgetShortcut);
    ui->actionRotate_90_Counter_Clockwise->setParent(ui->ewEdit);
    ui->actionRotate_90_Clockwise->setParent(ui->ewEdit);
    ui->ewEdit->addActions({ui->actionRotate_90_Counter_Clockwise, ui->actionRotate_90_Clockwise});
    const struct { const char *key; void (MainWindow::*slot)(); } canvasKeys[] = {
        {"Tab", &MainWindow::canvasTabNext},
        {"Shift+Tab", &MainWindow::canvasTabPrev},
        {"Ctrl+Shift+I", &MainWindow::on_actionInvert_Selection_triggered},
        {"PgUp", &MainWindow::on_actionPush_forward_in_draw_order_triggered},
        {"PgDown", &MainWindow::on_actionPush_backward_in_draw_order_triggered},
    };
    for (const auto &k : canvasKeys) {
        // Parented to the canvas and limited to it. For Tab this matters most: elsewhere in the
        // window Tab still moves the focus, and here it steps through shapes by canvasTabNext.
        auto *shortcut = new QShortcut(QKeySequence(QLatin1String(k.key)), ui->ewEdit);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, k.slot);
    }
}

// Creates the docks, gives them their links to the window and arranges the starting layout. Object
// names set here are used to find the docks again, for instance dwArtBrowser in onWindowActivated
// and retranslateWindow, so a renamed dock would be missed there without an error. The layout is
// built by tabbing onto dwCuts and dwLaser, after which single docks are hidden and the main ones
// raised.
void MainWindow::buildDocks()
{
    m_moveDock = new MoveLaserWidget(m_prefs.get(), this);
    m_moveDock->setWindowTitle(tr("Move"));
    m_moveDock->markerMoved = [this](Point2 p) { ui->ewEdit->setLaserPosition(p); };
    // messageLabel is made later, in buildStatusBar. The lambda captures the window and not the
    // label, so it reads the member when it runs; no dock may report a status before the status
    // bar is built.
    m_moveDock->showStatus = [this](const QString &text) { messageLabel->setText(text); };
    auto *move = m_moveDock;
    auto *console = new QDockWidget(tr("Console"), this);
    console->setObjectName(QStringLiteral("dwConsole"));
    m_console = new ConsoleWidget(this, console);
    m_console->showStatus = [this](const QString &text) { messageLabel->setText(text); };
    console->setWidget(m_console);
    m_filesDock = new LaserFilesWidget(this);
    m_filesDock->showStatus = [this](const QString &text) { messageLabel->setText(text); };
    // m_laser does not exist yet at this point. The pointer is read at the click, long after
    // buildLaserPanel has filled it.
    m_filesDock->uploadMachineFile = [this] { m_laser->sendMachineFile(true); };
    auto *files = m_filesDock;
    m_variableTextDock = new VariableTextWidget(this);
    m_variableTextDock->refresh();
    auto *variableText = m_variableTextDock;
    // Its object name is the one the window state, the context menu and the help know.
    m_shapeProperties = new ShapePropertiesWidget(this);
    m_shapeProperties->setObjectName(QStringLiteral("dwShapeProperties"));
    auto *properties = m_shapeProperties;
    auto *camera = buildCameraDock();
    for (QDockWidget *dock : QList<QDockWidget *>{move, console, files, camera, variableText, properties})
        tabifyDockWidget(ui->dwCuts, dock);
    properties->hide();
    // Its object name is the one the window state and the dock lists know.
    auto *art = new ArtBrowser(this);
    art->setObjectName(QStringLiteral("dwArtBrowser"));
    {
        ArtBrowser::Context c;
        // The art browser gets copies and empty values instead of pointers to the document: with
        // no selection it sees an empty list, with no document an empty path.
        c.selectedShapes = [this] { return m_selection ? m_selection->shapes : QVector<Shape *>(); };
        c.projectPath = [this] { return m_document ? m_document->filePath : QString(); };
        c.placeDesign = [this](const QByteArray &design) {
            Point2 offset(0, 0);
            if (m_clipboard)
                m_clipboard->shapesFromProjectBytes(design, true, false, offset, Point2());
        };
        c.importFile = [this](const QString &path) -> Shape * {
            // A null shape tells the browser that nothing was imported, which is also the answer
            // while the import service is not there.
            return m_imports ? m_imports->importFile(path, Point2(), false) : nullptr;
        };
        art->setContext(std::move(c));
    }
    addDockWidget(Qt::LeftDockWidgetArea, art);
    art->hide();
    ui->owJobOrigin->setCompactMode();
    connect(ui->owJobOrigin, &OriginWidget::originChanged, this, &MainWindow::on_JobOriginChanged);
    m_libraryDock = new CutLibraryWidget(m_prefs.get(), this);
    // The library asks for the layer at the moment it needs one, so it follows the row selected in
    // the cut list without being told of each change.
    m_libraryDock->selectedLayer = [this] { return selectedCutSetting(); };
    m_libraryDock->showStatus = [this](const QString &text) { setHighlitMessage(text, false); };
    auto *library = m_libraryDock;
    tabifyDockWidget(ui->dwLaser, library);
    // Raised after the tabbing is done, so that Cuts and Laser are the tabs in front of their
    // groups.
    ui->dwCuts->raise();
    ui->dwLaser->raise();
    m_docks = {move, console, files, variableText, properties, camera, art, library};

    // The order of this list is the order of the entries in the Window menu. Each widget is a dock
    // or a tool bar, and the cast decides which toggle action is taken; Qt keeps that action's
    // check mark in step with the widget.
    const QList<QWidget *> toggles = {art, ui->tbArrangement, ui->tbArrangeLong, ui->tbBoolTools, camera,
                                      console, ui->dwCuts, ui->tbCutPalette, ui->tbDocking, files, ui->dwLaser,
                                      library, ui->tbMain, ui->tbModes, move, ui->tbNumericEdits, properties,
                                      ui->tbText, ui->tbTools, variableText};
    for (QWidget *w : toggles) {
        if (auto *dock = qobject_cast<QDockWidget *>(w))
            ui->menuWindow->addAction(dock->toggleViewAction());
        else if (auto *bar = qobject_cast<QToolBar *>(w))
            ui->menuWindow->addAction(bar->toggleViewAction());
    }
}

// Fills the numeric tool bar with position, size, scale, origin, rotation and unit button. The
// value boxes start disabled, since there is no selection to describe yet, and report their edits
// to this window as listener. The destructor has to take that listener away again.
void MainWindow::buildSelectionControls()
{
    positionControl = new QXYControl(ui->tbNumericEdits, this);
    positionControl->setLabels(QStringLiteral("XPos"), QStringLiteral("YPos"));
    // 9000 mm is about 354.3 inches, so both ranges cover the same field. The inch step of 0.0625
    // needs four decimals to be shown exactly.
    positionControl->setRange(-9000.0f, 9000.0f, 1.0f, 3, QNumEntry::Units_Millimetres);
    positionControl->setRange(-354.0f, 354.0f, 0.0625f, 4, QNumEntry::Units_Inches);
    positionControl->setEnabled(false);
    ui->tbNumericEdits->insertWidget(ui->actionLock_Aspect, positionControl);
    sizeControl = new QXYControl(ui->tbNumericEdits, this);
    sizeControl->setLabels(tr("Width"), tr("Height"));
    sizeControl->setRange(0.0f, ImportCommands::MaxShownSizeMm, 1.0f, 3, QNumEntry::Units_Millimetres);
    // The same largest size in inches: a design the import says nothing of shows whole.
    sizeControl->setRange(0.0f, ImportCommands::MaxShownSizeMm / 25.4f, 0.0625f, 4, QNumEntry::Units_Inches);
    sizeControl->setEnabled(false);
    ui->tbNumericEdits->addWidget(sizeControl);
    scaleControl = new QXYControl(ui->tbNumericEdits, this);
    scaleControl->setLabels(QStringLiteral(" "), QStringLiteral(" "));
    scaleControl->setRange(0.0f, 9000.0f, 1.0f, 3, QNumEntry::Units_Unitless);
    // Scale is a percentage and has no length unit; fixing it as unitless keeps the 100 from being
    // converted when the window changes between millimetres and inches.
    scaleControl->setUnits(QNumEntry::Units_Unitless);
    scaleControl->setValues(100.0f, 100.0f, QNumEntry::Units_Unitless);
    scaleControl->setSuffix(QStringLiteral("%"));
    scaleControl->setEnabled(false);
    ui->tbNumericEdits->addWidget(scaleControl);
    // Shift+Tab leaves a pair for the pair before it.
    sizeControl->xEntry()->setBacktabTarget(positionControl->yEntry());
    // Together with the line before it this links the three pairs backwards: from the scale's
    // first box to the height, from the width to the Y position.
    scaleControl->xEntry()->setBacktabTarget(sizeControl->yEntry());
    positionControl->setSuffix(DistanceUnitLabel);
    sizeControl->setSuffix(DistanceUnitLabel);

    editOriginWidget = new OriginWidget(ui->tbNumericEdits);
    editOriginWidget->setCompactMode();
    editOriginWidget->setOrigin(1, 1); // sizes and positions start about the centre
    // Connected after the centre was set as the starting origin, so that on_EditOriginChanged
    // hears only later changes.
    connect(editOriginWidget, &OriginWidget::originChanged, this, &MainWindow::on_EditOriginChanged);
    ui->tbNumericEdits->addWidget(editOriginWidget);
    rotateEdit = new QNumEdit(ui->tbNumericEdits, this);
    rotateEdit->setCaption(tr("Rotate"));
    rotateEdit->setRange(-360.0, 360.0);
    rotateEdit->setDecimals(2);
    rotateEdit->setEnabled(false);
    ui->tbNumericEdits->addWidget(rotateEdit);
    ui->tbNumericEdits->addSeparator();
    unitsButton = new QPushButton(QStringLiteral("mm"), ui->tbNumericEdits);
    unitsButton->setObjectName(QStringLiteral("unitsButton"));
    connect(unitsButton, &QPushButton::clicked, this, &MainWindow::pbUnits_clicked);
    ui->tbNumericEdits->addWidget(unitsButton);

    textOptions = new QTextOptions(ui->tbText);
    ui->tbText->addWidget(textOptions);
}

// Builds the row below the canvas: four switches for the selection handles, then cursor position,
// messages and a spare label that OutputModes later uses for its modes text.
void MainWindow::buildStatusBar()
{
    // At least 300 pixels so that it does not jump with every move, wider when its text is.
    cursorLabel = new StatusLabel(300, this);
    cursorLabel->setObjectName(QStringLiteral("cursorLabel"));
    // A long message (a connect problem) must not widen the window past its screen.
    messageLabel = new ElidingStatusLabel(this);
    messageLabel->setObjectName(QStringLiteral("messageLabel"));
    spareLabel = new QLabel(this);
    spareLabel->setObjectName(QStringLiteral("spareLabel"));
    // Each row holds the address of the member that receives the box, so the loop can both create
    // it and store it. The tip stays a plain literal and is translated in the loop.
    // retranslateWindow has a table with the same texts and padding, which must be changed
    // together with this one.
    const struct { QCheckBox **box; const char *name; QString text; const char *tip; void (MainWindow::*slot)(bool); } switches[] = {
        {&showMoveBox, "showMoveBox", tr("Move", "Status Bar"), "Allow drag-movement of selected objects",
         &MainWindow::ShowMove_Clicked},
        {&showSizeBox, "showSizeBox", tr("Size", "Status Bar"), "Allow drag-scaling of selected objects",
         &MainWindow::ShowScale_Clicked},
        {&showRotateBox, "showRotateBox", tr("Rotate", "Status Bar") + QStringLiteral("  "),
         "Allow drag-rotation of selected objects", &MainWindow::ShowRotate_Clicked},
        {&showShearBox, "showShearBox", tr("Shear", "Status Bar") + QStringLiteral("     "),
         "Allow drag-shearing of selected objects", &MainWindow::ShowShear_Clicked},
    };
    int stretch = 1;
    for (const auto &s : switches) {
        *s.box = new QCheckBox(s.text, this);
        (*s.box)->setObjectName(QLatin1String(s.name));
        (*s.box)->setToolTip(tr(s.tip));
        (*s.box)->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
        (*s.box)->setChecked(true);
        connect(*s.box, &QCheckBox::clicked, this, s.slot);
        // The stretch factors rise from 1 to 4 over the four boxes, and the labels follow with 5,
        // 6 and 2, so the message label gets the largest share. The boxes have a fixed width
        // policy.
        ui->statusBar->addWidget(*s.box, stretch++);
    }
    ui->statusBar->addWidget(cursorLabel, 5);
    ui->statusBar->addWidget(messageLabel, 6);
    ui->statusBar->addWidget(spareLabel, 2);
}

void MainWindow::buildRecentProjects()
{
    recentProjectsMenu = new QMenu(tr("&Recent Projects", "recent project files menu item name"), this);
    recentProjectsMenu->setIcon(QIcon(QStringLiteral(":/res/icons/blank.png")));
    ui->menu_File->insertMenu(ui->action_Open, recentProjectsMenu);
    // The 24 actions are made once and start hidden, which also makes 24 the most entries the menu
    // can show. All share one slot, so OpenRecentProject has to find out which action was
    // triggered.
    for (int k = 0; k < 24; ++k) {
        auto *action = new QAction(this);
        action->setVisible(false);
        connect(action, &QAction::triggered, this, &MainWindow::OpenRecentProject);
        recentProjectsMenu->addAction(action);
        recentProjectActions.append(action);
    }
    DebugLine("Recent projects initialized");
}

// The window's services, each built by its own function, in the order they depend on each other.
void MainWindow::buildServices()
{
    // Two dependencies fix this order. buildLaunchCommands creates m_dialogs, whose plain pointer
    // the Kivlaser commands keep, and buildLaserPanel calls m_outputModes for its transform
    // pointer. The canvas host may come before both, because it looks up m_laser only when one of
    // its lambdas runs.
    buildModelessDialogs();
    buildFileServices();
    buildFirstShow();
    buildLanguageServices();
    buildCanvasHost();
    buildOutputModes();
    buildLaunchCommands();
    buildKivlaserCommands();
    buildLaserPanel();
    buildPreferencesApply();
}

// Gives the keeper of the open tool dialog its access to the window through five small functions:
// stopping and restarting the autosave, reading and setting the tool, and locking the canvas view.
void MainWindow::buildModelessDialogs()
{
    m_modeless = std::make_unique<ModelessDialogs>(this);
    ModelessDialogs::Hooks hooks;
    hooks.stopAutoSave = [this] { stopAutoSaveTimer(); };
    hooks.restartAutoSave = [this] { restartAutoSaveTimer(); };
    hooks.currentTool = [this] { return currentToolId; };
    hooks.setTool = [this](int id) { setTool(id); };
    hooks.lockCanvas = [this](bool locked) { ui->ewEdit->setViewLocked(locked); };
    m_modeless->setHooks(std::move(hooks));
}

// Collects what the start-up steps after the first show need. Arguments, folder and instance flag
// are taken as values now; the rest are lambdas, so device count, preferences and document are
// those of the moment when FirstShow asks.
void MainWindow::buildFirstShow()
{
    FirstShow::Context first;
    first.arguments = QCoreApplication::arguments();
    first.prefsFolder = CachedPrefsDir();
    first.firstInstance = IsFirstInstance();
    first.deviceCount = [this] { return countDeviceProfiles(m_prefs.get()); };
    first.autoCheckForUpdates = [this] { return automaticUpdateChecks && m_prefs->autoCheckForUpdates; };
    // A pointer into m_prefs, so that the date of a check can be written back. The preferences
    // have to live as long as FirstShow may use it.
    first.lastUpdateCheck = &m_prefs->lastUpdateCheck;
    first.dayOfYear = [] { return QDate::currentDate().dayOfYear(); };
    first.startUpdateCheck = [this] { start_auto_update_check(); };
    first.showReleaseNotes = [this] { on_actionHelp_and_Notes_triggered(); };
    first.openProject = [this](const QString &path, bool remember, bool notes, bool silent) {
        return m_projects->openProject(path, remember, notes, silent);
    };
    first.document = [this] { return m_document.get(); };
    first.adoptRestoredCopy = [this](const QString &copy) { m_autoSave->adoptCopy(copy); };
    first.pathNotChosen = [this] { m_projects->treatPathAsDerived(); };
    first.restoreLibrary = [this](const QString &copy, const QString &library) {
        // The && makes a missing library dock count as a failed restore, so the caller gets false
        // and not a crash.
        return m_libraryDock && m_libraryDock->restoreLibrary(copy, library);
    };
    // The prompt comes from a zero timer, which may fire after the window has gone. Devices are
    // counted then, after the preferences were read.
    first.promptForDevice = [window = QPointer<MainWindow>(this)] {
        // The QPointer turns null when the window is destroyed, so the first test guards all the
        // others. The prompt is shown only with no device profile and when firstStartDevicePrompt
        // has been set.
        if (window && countDeviceProfiles(window->m_prefs.get()) == 0 && firstStartDevicePrompt)
            firstStartDevicePrompt(window);
    };
    m_firstShow = std::make_unique<FirstShow>(std::move(first));
}

void MainWindow::noteReleaseNotesDue()
{
    // Due after an update: the preferences remember an earlier version whose notes were shown. A
    // first run records this version without showing them.
    const QString version = QString::fromLatin1(AppVersion);
    // An empty remembered version means a first run and gives false, an equal one gives false, a
    // different one gives true. The comparison has to come before the next line, which overwrites
    // the remembered version and would make the two equal.
    m_firstShow->setShowNotes(!m_prefs->notesShownVersion.isEmpty() && m_prefs->notesShownVersion != version);
    m_prefs->notesShownVersion = version;
}

void MainWindow::buildLanguageServices()
{
    // Both translators are children of the window and passed on as plain pointers, so the same two
    // objects are reloaded at each change of language.
    m_programTranslator = new QTranslator(this);
    m_qtTranslator = new QTranslator(this);
    m_language = std::make_unique<LanguageSwitcher>(m_programTranslator, m_qtTranslator,
                                                    QCoreApplication::applicationDirPath() + QStringLiteral("/languages"));
    buildLanguageMenu();
}

// Fills the interface through which the canvas reaches the rest of the program. The canvas knows
// no window, panel or protocol; it calls these functions, and each looks up its target when
// called. Answers such as the fillet radius, the targets or the output bounds are therefore
// current ones, and a machine control that is not there makes a move or a jog do nothing.
void MainWindow::buildCanvasHost()
{
    m_canvasHost = std::make_unique<WindowCanvasHost>();
    m_canvasHost->window = this;
    m_canvasHost->positionLabel = cursorLabel;
    m_canvasHost->textOptionsBar = textOptions;
    m_canvasHost->onSetTool = [this](int id) { setTool(id); };
    m_canvasHost->onFrameSelection = [this] { on_actionFrame_Selection_triggered(); };
    m_canvasHost->onCommand = [this](int command) { runCanvasCommand(command); };
    m_canvasHost->onHighlitMessage = [this](const QString &text, bool strong) { setHighlitMessage(text, strong); };
    m_canvasHost->onClearHighlitMessage = [this] { ClearHighlitMessage_Slot(); };
    m_canvasHost->onRotateSelection = [](float angle) {
        if (!CurrentSelection || CurrentSelection->count() == 0)
            return;
        // The turn is made through the undo history, so it can be taken back. Only the unlocked
        // shapes turn, while the centre is asked of the whole selection.
        GlobalUndoManager.addUndo(new UndoRotateShapes(CurrentSelection->unlockedShapes(), angle,
                                                       CurrentSelection->bounds().center()));
    };
    // m_laser is created later, by buildLaserPanel, and is used here without a test. The canvas
    // must therefore not ask for galvo, start mode or output bounds before the panel is built.
    m_canvasHost->onIsGalvo = [this] { return m_laser->protocolIsGalvo(); };
    m_canvasHost->onStartFromMode = [this] { return m_laser->startFromMode(); };
    m_canvasHost->onOutputBounds = [this](Rect2 *bounds) { return m_laser->outputBounds(bounds); };
    m_canvasHost->onFilletRadius = [this] { return filletRadius(); };
    m_canvasHost->onSetFilletRadiusVisible = [this](bool visible) { setFilletRadiusVisible(visible); };
    m_canvasHost->onResetLayerUseFlags = [this] { resetLayerUseFlags(); };
    CanvasLaserMoves::Context moves;
    moves.protocol = [] { return CurrentProtocol; };
    moves.moveTo = [this](Point2 target) {
        Core_MachineControl *control = machineControl();
        // False without a machine control, so the caller learns that no move was started.
        return control && control->moveLaserTo(target);
    };
    // The console keeps the words too: the move before reports its own end in the status line.
    moves.setStatusText = [this](const QString &text) {
        messageLabel->setText(text);
        PostMessage(text, ProtocolMsgCallback::MsgNormal);
    };
    m_canvasLaserMoves = std::make_unique<CanvasLaserMoves>(std::move(moves));
    // Moves asked for on the canvas go through m_canvasLaserMoves and not straight to the machine
    // control, so that other commands, reported by machineCommandGiven, and a released device can
    // make it drop a move.
    m_canvasHost->onMoveLaserTo = [this](Point2 target) { return m_canvasLaserMoves->offer(target); };
    m_canvasHost->onCanvasTextEntry = [this](bool active) { setCanvasTextEntry(active); };
    m_canvasHost->onPrintCutTargets = [this] {
        CanvasTargets marks;
        // Copies the two print and cut marks into a value for drawing. The array is the same one
        // OutputModes works on, so the canvas shows what the output will use.
        for (int i = 0; i < 2; ++i) {
            marks.point[i] = m_printCutTargets[i].design;
            marks.size[i] = m_printCutTargets[i].size;
            marks.set[i] = m_printCutTargets[i].valid;
        }
        marks.scaledAlignment = ui->actionAlign_Output_to_Targets->isChecked();
        marks.unscaledAlignment = ui->actionAlign_Output_to_Targets_no_scaling->isChecked();
        return marks;
    };
    // The keypad over the canvas jogs as the Move dock's buttons do.
    m_canvasHost->onJogStep = [this](float dx, float dy, bool fromKeyboard) {
        // Without a machine control the jog is dropped without a word; the same holds for the
        // press and release functions below.
        if (Core_MachineControl *control = machineControl())
            control->jogStep(dx, dy, fromKeyboard);
    };
    m_canvasHost->onContinuousJogActive = [this] {
        Core_MachineControl *control = machineControl();
        return control && control->isContinuousJogActive();
    };
    m_canvasHost->onJogPressed = [this](char axis, int direction) {
        if (Core_MachineControl *control = machineControl())
            control->continuousJogPressed(axis, direction);
    };
    m_canvasHost->onJogReleased = [this](char axis, int direction) {
        if (Core_MachineControl *control = machineControl())
            control->continuousJogReleased(axis, direction);
    };
    m_barCodes = std::make_unique<BarCodeCreation>();
    m_canvasHost->onCreateBarCode = [this](BarCodeShape *code) {
        // Another tool dialog is open: it is raised and the new bar code discarded.
        if (m_modeless->raiseOpen())
            return false;
        auto *dialog = new BarCodeWidget(m_prefs.get(), this);
        dialog->loadFromShape(code);
        // The shape and its document are noted before the dialog opens, so that the closing
        // callback can already find them. The central widget stays enabled, which keeps the canvas
        // usable while the dialog is up.
        m_barCodes->begin(m_document.get(), code);
        return openModeless(dialog, &MainWindow::CreateBarCode_CallBack, QList<QWidget *>{centralWidget()});
    };
    // Set last, when every function above is filled in; from this call on the canvas may use any
    // of them.
    ui->ewEdit->setHost(m_canvasHost.get());
}

// Hands OutputModes the targets, actions, boxes and label it controls. They are plain pointers to
// things the window or its form owns, so nothing here may be replaced while m_outputModes lives.
void MainWindow::buildOutputModes()
{
    OutputModes::Context modes;
    // The test for m_laser is needed: this service is built before the laser panel, and until then
    // there is no device session to ask.
    modes.protocol = [this] { return m_laser ? m_laser->device().protocol() : nullptr; };
    modes.device = [this] { return m_laser ? m_laser->device().profile() : nullptr; };
    modes.bedHeight = [] { return WorkArea::instance().height; };
    modes.sendEvent = [](int event) { SendLaserEvent(LaserEventType(event)); };
    modes.startFromAbsolute = [this] {
        // The entry is looked up by its data value because its position depends on how the list
        // was filled. findData gives -1 when the entry is not offered, and the choice then stays
        // as it is.
        const int index = ui->cbCutOrigin->findData(2);
        if (index >= 0)
            ui->cbCutOrigin->setCurrentIndex(index);
    };
    modes.showRotaryState = [this](bool on) {
        // A box that is not on the screen is left alone.
        if (!ui->cbRotaryEnabled->isVisible())
            return;
        // Raised around setChecked so that a change made here can be told from a click; otherwise
        // showing the state could be taken as a request to switch the rotary again.
        rotaryBoxUpdating = true;
        ui->cbRotaryEnabled->setChecked(on);
        rotaryBoxUpdating = false;
    };
    modes.report = [this](const QString &text, int kind) { onProtocolMessage(text, kind); };
    modes.targets = m_printCutTargets;
    modes.alignScaled = ui->actionAlign_Output_to_Targets;
    modes.alignUnscaled = ui->actionAlign_Output_to_Targets_no_scaling;
    modes.rotaryAction = ui->actionRotary_Setup;
    modes.cylinderAction = ui->actionCylinderProject;
    modes.printAndCutAction = ui->actionPrint_and_Cut;
    modes.cylinderBox = ui->cbCylCorEnabled;
    modes.modesLabel = spareLabel;
    modes.status = findChild<LaserStatus *>(QStringLiteral("lsLaserStatus"));
    m_outputModes = std::make_unique<OutputModes>(std::move(modes));
}

void MainWindow::buildLaunchCommands()
{
    // Comes first because the context below takes the plain pointer m_dialogs.get(), which would
    // be null before the factory is made.
    fillDialogFactory();
    LaunchCommands::Context launch;
    launch.parent = this;
    launch.dialogs = m_dialogs.get();
    launch.prefs = m_prefs.get();
    launch.protocol = [this] { return m_laser ? m_laser->device().protocol() : nullptr; };
    launch.device = [this] { return m_laser ? m_laser->device().profile() : nullptr; };
    launch.sendEvent = [](int event) { SendLaserEvent(LaserEventType(event)); };
    // One function with a flag covers both directions: true stops the autosave timer, false starts
    // it again. Each pause needs its matching call, or the project stays without autosave until
    // the next edit restarts the timer.
    launch.pauseAutoSave = [this](bool pause) {
        if (pause)
            stopAutoSaveTimer();
        else
            restartAutoSaveTimer();
    };
    launch.showMaterialHeight = [this](bool shown) {
        ui->lblMaterialHeight->setVisible(shown);
        ui->sbMaterialHeight->setVisible(shown);
    };
    launch.setFrequencyRange = [this](int low, int high) { ui->sbFrequency->setRange(low, high); };
    launch.applyFireSettings = [this] {
        // The Move dock is asked to read the device again, so that changed fire settings show
        // there without choosing the device anew.
        if (m_moveDock)
            m_moveDock->deviceActivated();
    };
    launch.applyPanelMode = [this] { m_laser->fitControls(); };
    launch.startCameraAlignment = [this](const QString &cameraId) { startCameraAlignment(cameraId); };
    m_launch = std::make_unique<LaunchCommands>(std::move(launch));
}

void MainWindow::buildKivlaserCommands()
{
    KivlaserCommands::Context kivlaser;
    kivlaser.parent = this;
    kivlaser.dialogs = m_dialogs.get();
    kivlaser.protocol = [this] { return m_laser ? m_laser->device().protocol() : nullptr; };
    kivlaser.device = [this] { return m_laser ? m_laser->device().profile() : nullptr; };
    kivlaser.sendEvent = [](int event) { SendLaserEvent(LaserEventType(event)); };
    // Each machine function answers false for a null protocol. A caller can treat a missing device
    // and a refused command alike, with one test.
    kivlaser.machine.readFocusOffset = [](Protocol *p, float &offset) { return p && p->ReadFocusOffset(offset); };
    kivlaser.machine.writeFocusOffset = [](Protocol *p, float offset) { return p && p->WriteFocusOffset(offset); };
    // Two forms of the firmware update share the protocol's UpdateFirmware: this one passes an
    // image with two further byte blocks, the next one an image and a path.
    kivlaser.machine.updateFirmware2 = [](Protocol *p, const QByteArray &image, const QByteArray &onBoot,
                                          const QByteArray &config) {
        return p && p->UpdateFirmware(image, onBoot, config);
    };
    kivlaser.machine.updateFirmwarePro = [](Protocol *p, const QByteArray &image, const QByteArray &path) {
        return p && p->UpdateFirmware(image, path);
    };
    m_kivlaser = std::make_unique<KivlaserCommands>(std::move(kivlaser));
}

// Makes a value that is still being typed count, by taking the focus off its box and giving it
// back. The laser panel calls it through its context. Nothing happens without a focus widget or
// when the canvas has the focus, because then no box of this kind is being edited.
void MainWindow::commitTypedValue()
{
    QWidget *had = QApplication::focusWidget();
    if (!had || had == ui->ewEdit)
        return;
    QWidget *w = had;
    while (w && w != this)
        w = w->parentWidget();
    if (!w)
        return; // a dialog's box is the dialog's
    // A box commits its value when it loses the focus: to the canvas and back, or in a
    // floating dock, whose window the canvas is not in, to the dock itself.
    QWidget *away = had->window() == this ? static_cast<QWidget *>(ui->ewEdit) : had->window();
    away->setFocus(Qt::OtherFocusReason);
    // The focus returns to the box the user was in, so after the commit typing can go on where it
    // stopped.
    had->setFocus(Qt::OtherFocusReason);
}

// Creates the panel that owns device session, job road and machine control, and gives it its way
// back into the window. Most functions in the context are small, but storeDeviceState,
// deviceReleased and deviceChanged form a sequence around a change of device: keep the old one's
// state, drop what belonged to it, then fit the window to the new one.
void MainWindow::buildLaserPanel()
{
    LaserPanel::Context laser;
    laser.window = this;
    // A pointer to state inside m_outputModes, shared with the panel. It requires buildOutputModes
    // to have run, and m_outputModes has to live as long as the panel uses it.
    laser.outputTransform = m_outputModes->transformPointer();
    laser.prefs = m_prefs.get();
    laser.callback = this;
    laser.document = [this] { return m_document.get(); };
    laser.finishToolEdit = [this] { ui->ewEdit->finishToolEdit(); };
    laser.commitTypedValue = [this] { commitTypedValue(); };
    laser.zoomToBed = [this] {
        ui->ewEdit->zoomToRect(Point2(0, 0), Point2(WorkArea::instance().width, WorkArea::instance().height));
    };
    // Sets a flag in the canvas host, where the canvas can see that the panel is at work.
    laser.setBusy = [this](bool on) { m_canvasHost->busy = on; };
    laser.variableTextAdvanced = [this] {
        if (m_variableTextDock)
            m_variableTextDock->refresh();
    };
    laser.pauseAutoSave = [this](bool pause) {
        if (pause)
            stopAutoSaveTimer();
        else
            restartAutoSaveTimer();
    };
    laser.monitorAsleep = [this] { return m_monitorAsleep; };
    laser.setStatusText = [this](const QString &text) { messageLabel->setText(text); };
    laser.otherWorkStarted = [this](const QString &what) { machineCommandGiven(what); };
    laser.showHiddenSidePanels = [this] {
        if (sidePanelsHidden())
            setSidePanelsVisible(true);
    };
    laser.storeDeviceState = [this](DeviceProfile *old) {
        // The layers and docks on the screen belong to CurrentDevice. For any other profile there
        // is nothing here to store, so the hook returns at once.
        if (old != CurrentDevice)
            return;
        StoreCutListsInDevice(false);
        // Widgets inside a hidden window do not count as visible, so before the first show the
        // docks' state says nothing about what the user had open.
        if (isVisible())
            storeDockVisibility();
    };
    laser.contextHelp = [this] { help_action_triggered(); };
    laser.deviceSettings = [this] { on_actionDevice_Settings_triggered(); };
    // Registration marks and an offered move refer to the machine that is going away. Both are
    // dropped, so that neither can be applied to the next device.
    laser.deviceReleased = [this] {
        if (m_printCut)
            m_printCut->reset();
        if (m_canvasLaserMoves)
            m_canvasLaserMoves->forget();
    };
    laser.deviceChanged = [this] {
        // The layer list fits the device now chosen (a galvo has no Air column), not the one
        // the change was announced for.
        fitLayerListToDevice();
        updateGalvoPoll();
        // Before the first show the start-up opens the device's library.
        if (m_libraryDock && !firstShowPending)
            m_libraryDock->openDeviceLibrary();
        // Runs after the new device is in place, since it takes the rotary state from that device;
        // the icons are brought up to date after it.
        m_outputModes->applyDeviceRotaryState(true);
        m_outputModes->updateOutputModeIcons();
        // Each device keeps its own console macros.
        if (m_console)
            m_console->refreshMacroButtons();
        // Each profile remembers its own camera, so the camera dock changes along with the device.
        // Without a current device the dock keeps its choice.
        if (m_cameraDock && CurrentDevice)
            m_cameraDock->setCamera(CurrentDevice->LastCamera);
        // The change was announced before this device was made (Devices › OK): the title names it.
        if (m_title)
            updateWindowTitle(true);
    };
    laser.unitsChanged = [this] { updateUnitLabels(); };
    m_laser = std::make_unique<LaserPanel>(std::move(laser));
    // The Focus Z button's key, also while the Move dock is hidden.
    auto *focus = new QShortcut(QKeySequence(QStringLiteral("Alt+Shift+Z")), this);
    focus->setObjectName(QStringLiteral("focusZShortcut"));
    // The window context lets the key work from any dock or box in this window, without depending
    // on the Move dock's button being visible.
    focus->setContext(Qt::WindowShortcut);
    connect(focus, &QShortcut::activated, m_laser->machineControl(), &Core_MachineControl::Focus_clicked);
    // The Laser window's Focus button, shown where the device focuses, runs the same focus.
    connect(ui->pbFocus, &QPushButton::clicked, m_laser->machineControl(), &Core_MachineControl::Focus_clicked);
    // Every command the machine control reports goes to machineCommandGiven, just like work
    // reported by the panel itself, so that a move offered on the canvas is not carried out after
    // it.
    connect(m_laser->machineControl(), &Core_MachineControl::commandGiven, this, &MainWindow::machineCommandGiven);
}

// The common place for work that overtakes a canvas move. The text names that work, and the call
// does nothing before the canvas moves exist.
void MainWindow::machineCommandGiven(const QString &what)
{
    if (m_canvasLaserMoves)
        m_canvasLaserMoves->otherWorkStarted(what);
}

// Gives the part that applies changed preferences its access to dialog, docks, document and
// controls. Each function reads or sets one thing, so the order of the steps is decided in
// PreferencesApply and not here.
void MainWindow::buildPreferencesApply()
{
    PreferencesApply::Context apply;
    apply.prefs = m_prefs.get();
    apply.parent = this;
    apply.dialogAvailable = [this] { return m_dialogs->has(QStringLiteral("SettingsDialog")); };
    apply.runDialog = [this] {
        DialogLauncher::Inputs in; // no parent: the dialog carries the window's style sheet itself
        m_dialogs->run(QStringLiteral("SettingsDialog"), in, {}, [this](QDialog *d) { d->setStyleSheet(styleSheet()); });
    };
    apply.moveDock = [this]() -> MoveDockView * { return m_moveDock; };
    apply.document = [this] { return m_document.get(); };
    apply.sendEvent = [](int event) { SendLaserEvent(LaserEventType(event)); };
    apply.supportHeightShown = [this] { return ui->sbSupportHeight->value(); };
    apply.showHeights = [this](double support, std::optional<double> material) {
        // Raised while both heights are written, so that the change is not taken for the user's.
        // The material height is optional: without a value its box keeps what it shows.
        updatingUi = true;
        ui->sbSupportHeight->setValue(support);
        if (material)
            ui->sbMaterialHeight->setValue(*material);
        updatingUi = false;
    };
    apply.applyFontSize = [this](float pixels) { applyUiFontSize(pixels); };
    // Stopped before it is restarted, so that no timer from before the new preferences goes on
    // running.
    apply.restartAutoSave = [this] {
        stopAutoSaveTimer();
        restartAutoSaveTimer();
    };
    apply.fillStartFromList = [this] { m_laser->fillStartFromList(); };
    // One tool bar is shown for each mode, the long arrangement bar for the full one and the short
    // bar for the simple one. The other bar is not hidden here.
    apply.modeChanged = [this](bool simple) {
        if (!simple)
            ui->tbArrangeLong->show();
        else
            ui->tbArrangement->show();
        m_laser->fitControls();
    };
    apply.updatePaletteIcons = [this] { updatePaletteIcons(); };
    apply.setToolbarIconSize = [this](int step) { setToolbarIconSize(step); };
    m_prefsApply = std::make_unique<PreferencesApply>(std::move(apply));
}

// Null before buildLaserPanel has run and again after the destructor has released m_laser, so a
// caller has to test the result each time.
Core_MachineControl *MainWindow::machineControl() const
{
    return m_laser ? m_laser->machineControl() : nullptr;
}

// Maps the canvas's command numbers to the slots the menu uses, so a command from the canvas and
// one from the menu do the same thing. An unknown number is ignored.
void MainWindow::runCanvasCommand(int command)
{
    switch (command) {
    case CanvasHost::Command_AlignBottom: on_actionAlign_Bottom_triggered(); break;
    case CanvasHost::Command_AlignVerticalCentres: on_actionAlign_Vertical_Centers_triggered(); break;
    case CanvasHost::Command_AlignHorizontalCentres: on_actionAlign_Horizontal_Centers_triggered(); break;
    case CanvasHost::Command_FlipHorizontal: on_actionFlip_Horizontal_triggered(); break;
    case CanvasHost::Command_AlignLeft: on_actionAlign_Left_triggered(); break;
    case CanvasHost::Command_MoveToPageCentre: on_actionMove_to_Page_Center_triggered(); break;
    case CanvasHost::Command_AlignRight: on_actionAlign_Right_triggered(); break;
    case CanvasHost::Command_AlignTop: on_actionAlign_Top_triggered(); break;
    case CanvasHost::Command_FlipVertical: on_actionFlip_Vertical_triggered(); break;
    case CanvasHost::Command_EditText: on_actionEditText_triggered(); break;
    case CanvasHost::Command_ShowEditTextDialog: ShowEditTextDialog(); break;
    case CanvasHost::Command_EditBarCode: on_actionEdit_BarCode_triggered(); break;
    default: break;
    }
}

// The window's reactions by notification type; each forwards to the part it refreshes.
void MainWindow::buildEventRouter()
{
    m_router = std::make_unique<LaserEventRouter>();
    routeCanvasEvents(*m_router);
    routeDocumentEvents(*m_router);
    routeSelectionEvents(*m_router);
    routeLayerEvents(*m_router);
    routeDeviceEvents(*m_router);
    routeWindowEvents(*m_router);
}

// The canvas: repaints, view changes and the tools.
void MainWindow::routeCanvasEvents(LaserEventRouter &r)
{
    auto repaint = [this](QEvent *) { ui->ewEdit->update(); };
    r.setHandler(LE_Repaint, repaint);
    r.setHandler(LE_ViewChanged, [this](QEvent *) {
        ui->ewEdit->zoomBy(1.0f);
        checkViewAction();
    });
    // A modifier key pressed or let go during a drag changes what the drag means, so it is
    // replayed with the new keys without waiting for the mouse to move.
    r.setHandler(LE_ModifiersChanged, [this](QEvent *) { ui->ewEdit->replayToolDrag(); });
    r.setHandler(LE_SelectionGeometryChanged, [this](QEvent *) { ui->ewEdit->notifySelectionChanged(); });
    r.setHandler(LE_FocusCanvas, [this](QEvent *) { ui->ewEdit->setFocus(); });
    // Tool 1 is actionSelect in ToolActions: a tool that has finished hands back to selecting.
    r.setHandler(LE_ToolDone, [this](QEvent *) { setTool(1); });
}

// The document and its undo history.
void MainWindow::routeDocumentEvents(LaserEventRouter &r)
{
    r.setHandler(LE_UndoAdded, [this](QEvent *) { updateUndoRedoTexts(); });
    r.setHandler(LE_UndoRedone, [this](QEvent *) {
        ui->ewEdit->finishToolEdit();
        updateUndoRedoTexts();
    });
    // Comes with a new or opened document. showProject brings lists, title and controls in line,
    // and the variable text dock follows because its values belong to the project too.
    r.setHandler(LE_ProjectChanged, [this](QEvent *) {
        showProject();
        // The history went with the design it belonged to: Edit offers none of its steps.
        updateUndoRedoTexts();
        if (m_variableTextDock)
            m_variableTextDock->refresh();
    });
    r.setHandler(LE_DocumentModified, [this](QEvent *) {
        documentChanged(false);
        updateJobButtons();
        updateSelectionActions();
        // An edit may have deleted or changed a shape used as a registration mark, so the marks
        // are checked against the document after each change.
        if (m_printCut)
            m_printCut->validate(m_document.get());
    });
    r.setHandler(LE_MaterialHeightChanged, [this](QEvent *) {
        // The old state is kept and put back instead of simply clearing the flag, so the handler
        // may also run while someone else is already suppressing edits.
        const bool held = suppressEdits;
        suppressEdits = true;
        if (m_document) {
            m_document->modified = true;
            // The document's height is multiplied by DistanceScale to get the displayed unit. The
            // small tolerance keeps a float's rounding from counting as a new value, so the box is
            // not rewritten while it already shows the right number.
            const double shown = double(m_document->materialHeight * DistanceScale);
            if (qAbs(ui->sbMaterialHeight->value() - shown) > 0.00001)
                ui->sbMaterialHeight->setValue(shown);
            documentChanged(false);
        } else {
            ui->sbMaterialHeight->setValue(0.0);
        }
        suppressEdits = held;
    });
    r.setHandler(LE_ShapesModified, [this](QEvent *) {
        documentChanged(false);
        updateSelectionActions();
        if (m_printCut)
            m_printCut->validate(m_document.get());
    });
    // Passes true, where the other edits pass false, so the title update gets the document state
    // as well.
    r.setHandler(LE_TabsChanged, [this](QEvent *) { documentChanged(true); });
}

// Brings the whole window in line with m_document, which may be null: the height then shows 0 and
// the document actions are disabled. The cut list is rebuilt before its first row is chosen,
// because the old rows belong to the layers of the project before.
void MainWindow::showProject()
{
    // A new or opened document brings its own use counts; the old one's are gone with it.
    resetLayerUseFlags();
    rebuildCutList();
    selectFirstLayerRow();
    refreshPaletteActions();
    ui->ewEdit->update();
    updateWindowTitle(true);
    setDocumentActionsEnabled(m_document != nullptr);
    updateJobButtons();
    const double shown = m_document ? double(m_document->materialHeight * DistanceScale) : 0.0;
    if (qAbs(ui->sbMaterialHeight->value() - shown) > 0.00001)
        ui->sbMaterialHeight->setValue(shown);
    // The list is made for a document: one that came with New or Open shows its own choice.
    if (m_laser)
        m_laser->fillStartFromList();
    // The job origin chooser shows the project's own anchor.
    if (m_document)
        ui->owJobOrigin->setOrigin(m_document->options.alignH(), m_document->options.alignV());
    // The read-outs follow a selection only; the old project's numbers must not stay.
    if (m_selection->count() == 0)
        clearSelectionReadouts();
}

// The selection and the properties of its shapes.
void MainWindow::routeSelectionEvents(LaserEventRouter &r)
{
    // Changes no data: unlike the property handler below it does not mark the document as
    // modified. The last step moves the layer list to the layer of the selected shapes.
    r.setHandler(LE_SelectionChanged, [this](QEvent *) {
        ui->ewEdit->notifySelectionChanged();
        updateSelectionActions();
        updateActionStates();
        selectLayerOfSelection();
    });
    r.setHandler(LE_ShapePropertiesChanged, [this](QEvent *) {
        // A changed property is an edit, so title and autosave react first; canvas and actions are
        // then refreshed as for a new selection.
        documentChanged(false);
        ui->ewEdit->notifySelectionChanged();
        updateSelectionActions();
        updateActionStates();
    });
    r.setHandler(LE_SelectLayerShapes, [this](QEvent *) { on_actionSelect_layer_vectors_triggered(); });
}

// The layer list.
void MainWindow::routeLayerEvents(LaserEventRouter &r)
{
    r.setHandler(LE_CutSettingChanged, [this](QEvent *e) {
        // While an interval is being edited the layer check is held back, so the edit is not
        // disturbed by its own notifications.
        if (intervalEditing)
            return;
        // The layer travels as an untyped pointer. An event without an argument is ignored, and a
        // sender must put a CutSetting in it, because the static cast cannot check that.
        if (auto *withArg = dynamic_cast<LaserEvent_Arg *>(e))
            checkLayerIndices(static_cast<CutSetting *>(withArg->arg));
    });
    r.setHandler(LE_LayersChanged, [this](QEvent *) { rebuildCutList(); });
    // This event names no layer, so the one selected in the list is checked.
    r.setHandler(LE_LayerIndexChanged, [this](QEvent *) { checkLayerIndices(selectedCutSetting()); });
}

// The device and its jobs.
void MainWindow::routeDeviceEvents(LaserEventRouter &r)
{
    // Refreshes what names or depends on the device: the columns of the layer list, the title and
    // the unit labels. The window's state is stored along the way.
    r.setHandler(LE_DeviceChanged, [this](QEvent *) {
        fitLayerListToDevice();
        storeUiStateInPrefs();
        updateWindowTitle(true);
        updateUnitLabels();
    });
    r.setHandler(LE_DeviceListChanged, [this](QEvent *) { refreshDeviceList(); });
    r.setHandler(LE_JobCompleted, [this](QEvent *) {
        if (completionSoundWanted())
            playCompletionSound();
    });
    r.setHandler(LE_FeederChanged, [this](QEvent *) {
        Protocol *p = m_laser ? m_laser->device().protocol() : nullptr;
        DeviceProfile *device = m_laser ? m_laser->device().profile() : nullptr;
        // Stays false unless there are both a protocol and a profile and the protocol supports a
        // feeder, so the status cannot show a setting left over in a profile for a machine without
        // one.
        bool on = false;
        if (p && device && p->SupportsFeeder())
            device->GetBool("Feeder_Enable", on);
        if (auto *status = findChild<LaserStatus *>(QStringLiteral("lsLaserStatus")))
            status->setAutoFeed(on);
    });
    r.setHandler(LE_LaserMoveStarted, [this](QEvent *) { m_toolReturn->laserMoved(); });
    r.setHandler(LE_LaserPositionChanged, [this](QEvent *) {
        Core_MachineControl *control = machineControl();
        // Needs the Move dock as well as the machine control; without either the marker stays
        // where it was.
        if (m_moveDock && control)
            ui->ewEdit->setLaserPosition(control->laserPosition);
    });
}

// The window's own state and the preferences.
void MainWindow::routeWindowEvents(LaserEventRouter &r)
{
    r.setHandler(LE_StoreWindowState, [this](QEvent *) { storeUiStateInPrefs(); });
    r.setHandler(LE_PreferencesApplied, [this](QEvent *) {
        // The true tells applyPreferences that this is a change in a running program; the
        // constructor calls it with false. Icons and palette are renewed after it, since they
        // depend on the values just applied.
        applyPreferences(true);
        updatePaletteIcons();
        refreshPaletteActions();
        postStartSetup();
        m_cameraDock->on_cbCamera_popupShown();
    });
    r.setHandler(LE_CameraCalibrationChanged, [this](QEvent *) { m_cameraDock->updateCameraStatus(); });
}

void MainWindow::setMaterialLibraryDock(QObject *dock)
{
    m_router->setLibraryDock(dock);
}

void MainWindow::setShapePropertiesDock(QObject *dock)
{
    m_router->setPropertiesDock(dock);
}

bool MainWindow::mayOverwritePrefsFile() const
{
    // A first run has no file yet, and the file it writes is its own; so is the file of a run whose
    // damaged file was kept aside. A file that existed but did not open may still be good.
    return !m_prefsLoadFailed || m_prefsFileWasMissing || m_damagedPrefsKeptAside;
}

// Offers each event to the router first, and one it handles goes no further. Activation is
// different: it triggers the checks below and is still passed on to Qt. The test for m_router is
// needed because events arrive while the constructor is still building.
bool MainWindow::event(QEvent *event)
{
    if (m_router && m_router->dispatch(event))
        return true;
    if (event->type() == QEvent::WindowActivate)
        onWindowActivated();
    return QMainWindow::event(event);
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // The keys that act on the selection need not wait for a click on the canvas.
    if (!ui->ewEdit->takePassedKey(event, QApplication::focusWidget()))
        QMainWindow::keyPressEvent(event);
}

// Catches up with what may have changed while another program was in front: art libraries on disk,
// and the clipboard when the preferences let the window use the system's.
void MainWindow::onWindowActivated()
{
    if (auto *art = findChild<ArtBrowser *>(QStringLiteral("dwArtBrowser"))) {
        statusBar()->showMessage(tr("Checking for modified art libraries..."));
        // The browser is rebuilt only when a library really changed, so an ordinary return to the
        // window costs no more than the check.
        if (ArtLibrary::anyChangedOnDisk())
            art->refreshContent();
        statusBar()->clearMessage();
    }
    // With the system clipboard switched off the paste actions keep the state they have, since its
    // contents then say nothing about what can be pasted.
    if (!m_prefs->useSystemClipboard)
        return;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // data is tested first because the clipboard may give no object at all. One known format among
    // image, own shape list, text, SVG or AI3 is enough to offer pasting.
    const bool canPaste = data
        && (data->hasImage() || data->hasFormat(QStringLiteral("Zentrel/shapeList")) || data->hasText()
            || data->hasFormat(QStringLiteral("image/svg+xml")) || data->hasFormat(QStringLiteral("ADOBE AI3")));
    ui->actionPaste->setEnabled(canPaste);
    ui->actionPaste_in_place->setEnabled(canPaste);
}

// Font changes arrive through QGuiApplication::fontDatabaseChanged; the display power state
// has no notification here, so the monitor is never taken for asleep.
bool MainWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    return QMainWindow::nativeEvent(eventType, message, result);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    restoreWindowPosition();
}

bool MainWindow::focusNextPrevChild(bool next)
{
    // Until the constructor has installed the chain Qt's own focus order is used; afterwards the
    // chain decides the next stop for Tab and Shift+Tab.
    return m_tabChain ? m_tabChain->step(next) : QMainWindow::focusNextPrevChild(next);
}

// Follows two different changes. A new system locale brings new number separators and a switch of
// language; a language change, sent by Qt when a translator is installed, renews the texts. The
// base class still sees both.
void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange) {
        const QLocale system = QLocale::system();
        LocaleNumberSeparators::current().decimalPoint = system.decimalPoint();
        LocaleNumberSeparators::current().groupSeparator = system.groupSeparator();
        const QString name = system.name();
        const int cut = name.lastIndexOf(QLatin1Char('_'));
        // The language is the part before the last underscore: de_DE gives de. A name without one,
        // such as C, is passed whole.
        m_language->switchLanguage(cut < 0 ? name : name.left(cut), m_prefs.get());
    } else if (event->type() == QEvent::LanguageChange && m_laser) {
        // Reached only when m_laser exists. retranslateWindow uses it without a test, and
        // translators can already be installed before the panel is built.
        retranslateWindow();
    }
    QMainWindow::changeEvent(event);
}

// Renews every text after a change of language. The form comes first, because its generated
// function resets texts and shortcuts; all the changes the program makes on top are then repeated.
// The docks translate themselves. Loading the hot-key file comes last, since anything earlier
// would be overwritten by the steps in between.
void MainWindow::retranslateWindow()
{
    ui->retranslateUi(this);
    // The form's text drops the key the constructor named.
    ui->actionHelp_and_Notes->setText(ui->actionHelp_and_Notes->text() + QStringLiteral("\tF1"));
    // retranslateUi has just put the form's docking keys back, so they are taken off again before
    // the user's own are read.
    clearDockingShortcuts();
    ui->tvCutSettings->setHeaderLabels(CutLayerList::columnTitles());
    if (m_console)
        m_console->retranslate();
    m_laser->fillStartFromList();
    if (recentProjectsMenu)
        recentProjectsMenu->setTitle(tr("&Recent Projects", "recent project files menu item name"));

    if (m_moveDock)
        m_moveDock->retranslate();
    if (m_filesDock)
        m_filesDock->retranslate();
    if (m_shapeProperties)
        m_shapeProperties->retranslate();
    if (m_variableTextDock)
        m_variableTextDock->retranslate();
    if (m_cameraDock)
        m_cameraDock->retranslate();
    retranslateDockOptions();
    if (auto *art = findChild<ArtBrowser *>(QStringLiteral("dwArtBrowser")))
        art->retranslate();
    if (textOptions)
        textOptions->retranslate();
    if (auto *status = findChild<LaserStatus *>(QStringLiteral("lsLaserStatus")))
        status->updateStatus();

    positionControl->setLabels(QStringLiteral("XPos"), QStringLiteral("YPos"));
    sizeControl->setLabels(tr("Width"), tr("Height"));
    rotateEdit->setCaption(tr("Rotate"));
    // The same four rows as in buildStatusBar, with the same trailing blanks. A text changed in
    // one place only would change at the first switch of language.
    const struct { QCheckBox *box; QString text; const char *tip; } switches[] = {
        {showMoveBox, tr("Move", "Status Bar"), "Allow drag-movement of selected objects"},
        {showSizeBox, tr("Size", "Status Bar"), "Allow drag-scaling of selected objects"},
        {showRotateBox, tr("Rotate", "Status Bar") + QStringLiteral("  "), "Allow drag-rotation of selected objects"},
        {showShearBox, tr("Shear", "Status Bar") + QStringLiteral("     "), "Allow drag-shearing of selected objects"},
    };
    for (const auto &s : switches) {
        // A box is skipped while the status bar has not been built.
        if (!s.box)
            continue;
        s.box->setText(s.text);
        s.box->setToolTip(tr(s.tip));
    }

    // These labels name the protocol's file type, so without a protocol they keep the form's
    // general wording.
    if (Protocol *p = m_laser->device().protocol()) {
        const QString save = tr("Save %1", "Save <laser file format name>").arg(p->JobFileType());
        // Setting a button's text replaces its shortcut with the one named by an & in the text, or
        // with none. The key is therefore kept before and put back after.
        const QKeySequence shortcut = ui->pbSaveToUFile->shortcut();
        ui->pbSaveToUFile->setText(save);
        ui->pbSaveToUFile->setShortcut(shortcut);
        ui->actionSave_cut_file->setText(save);
        ui->pbRunFile->setText(tr("Run %1", "Run / execute <laser file format name>").arg(p->JobFileType()));
        if (p->SupportHeightIsFocusHeight())
            ui->lblSupportHeight->setText(tr("Focus Height", "Height used for laser focusing"));
    }

    if (editOriginWidget)
        editOriginWidget->retranslate();
    updateUnitLabels();
    updateWindowTitle(true);
    // The generated texts bring the built-in shortcuts back; the user's come from the file.
    HotKeyManager::instance().loadFile(CachedPrefsDir() + QStringLiteral("/hotkeys.json"));
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (DebugLogging())
        for (const QString &format : data->formats())
            qDebug() << format;
    // An event that is not accepted here makes Qt show the forbidden cursor, and no drop follows.
    // The source is passed along so the policy can tell drags that began inside the program.
    if (DragPolicy::accepts(data, event->source()))
        event->acceptProposedAction();
}

// Pastes the dropped data where the pointer is. The event gives a position in the window, which is
// first turned into canvas pixels and then into design coordinates; using the window's position
// directly would shift the shapes by the width of the docks and bars.
void MainWindow::dropEvent(QDropEvent *event)
{
    const QPoint at = ui->ewEdit->mapFrom(this, event->pos());
    const Point2 point = ui->ewEdit->screenToWorld(at);
    Point2 offset(0, 0);
    m_clipboard->pasteMimeData(event->mimeData(), point, true, true, offset);
    event->acceptProposedAction();
}

void MainWindow::checkViewAction()
{
    QAction *const modes[] = {ui->actionView_Wireframe_Coarse, ui->actionView_Wireframe_Smooth,
                              ui->actionView_Filled_Coarse, ui->actionView_Filled_Smooth};
    // The index counts through the array above, so the two orders must agree: 0 coarse wireframe,
    // 1 smooth wireframe, 2 coarse filled, 3 smooth filled.
    const int current = ViewCommands::viewModeIndex(*m_prefs);
    for (int k = 0; k < 4; ++k) {
        modes[k]->setCheckable(true);
        modes[k]->setChecked(k == current);
    }
}

// Looks the id up in ToolActions and then finds the action by its object name. An id without an
// entry, such as 9 or 12, gives null.
QAction *MainWindow::toolAction(int id) const
{
    for (const auto &t : ToolActions)
        if (t.id == id)
            return findChild<QAction *>(QLatin1String(t.action));
    return nullptr;
}

// The one place where the tool changes, so that canvas, check marks, option boxes and the return
// timer agree. The ids are those of ToolActions. A measuring dialog is closed first and opened
// again at the end if the new tool is 20, which also makes choosing that tool twice start a fresh
// one.
void MainWindow::setTool(int id)
{
    closeMeasureDialog();
    currentToolId = id;
    m_toolReturn->toolChosen(id);
    ui->ewEdit->setTool(id);
    for (const auto &t : ToolActions)
        if (QAction *a = findChild<QAction *>(QLatin1String(t.action))) {
            // Made checkable before being checked, since a check mark has no meaning on an action
            // that is not. With an id missing from the table all marks are cleared.
            a->setCheckable(true);
            a->setChecked(t.id == id);
        }
    // Tool 8 rounds corners and is the only one that uses the radius.
    radiusLabel->setEnabled(id == 8);
    radiusEntry->setEnabled(id == 8);
    if (id == 6)
        textOptions->setEnabled(true);
    updateActionStates();
    // Line drawing and node editing take the keyboard at once; the other tools leave the focus
    // where it is.
    if (id == 2 || id == 11)
        ui->ewEdit->setFocus(Qt::OtherFocusReason);
    if (id == 20)
        openMeasureDialog();
}

// A shorter form for a single widget that stays enabled. It drops the answer, so a caller that
// must know whether the dialog opened needs the form with the list.
void MainWindow::openModeless(QWidget *dialog, void (MainWindow::*onClosed)(int), QWidget *keepEnabled)
{
    openModeless(dialog, onClosed, QList<QWidget *>{keepEnabled});
}

// Opens a tool dialog beside the window and remembers what to call when it closes. onClosed may be
// null, when nothing is to be done. The result false means the dialog was not opened, and in that
// case the callback of a dialog already open stays untouched.
bool MainWindow::openModeless(QWidget *dialog, void (MainWindow::*onClosed)(int), const QList<QWidget *> &keepEnabled)
{
    const bool opened = m_modeless->open(dialog, [this, onClosed](int result) {
        if (onClosed)
            (this->*onClosed)(result);
    }, keepEnabled);
    if (!opened)
        return false;
    m_modelessCallback = onClosed;
    // Plain widgets have no finished signal, hence the cast. The unique connection keeps
    // modeless_closed from being called twice when the same dialog is opened again.
    if (auto *d = qobject_cast<QDialog *>(dialog))
        connect(d, &QDialog::finished, this, &MainWindow::modeless_closed, Qt::UniqueConnection);
    return true;
}

QMenu *MainWindow::buildCanvasContextMenu(const QPoint &canvasPos)
{
    // Only the select tool has this menu. The null tells the caller to show none, so the right
    // button is free for the other tools.
    if (currentToolId != 1)
        return nullptr;
    // The press that opened the menu may have begun a drag; it is ended at this point so that no
    // drag stays active behind the menu.
    ui->ewEdit->endToolDragAt(canvasPos);
    // Stands in when there is no selection. It is static because the reference below needs an
    // object to refer to, and an empty list gives the menu the same answers as an empty selection.
    static ShapeList none(ShapeList::Kind_Selection);
    const ShapeList &selection = CurrentSelection ? *CurrentSelection : none;
    return CanvasContextMenu::build(this, CanvasContextMenu::readSelection(selection, &textHasBackupPath));
}

// The wish is stored per device. Without a device, play keeps its false and the job ends silently.
bool MainWindow::completionSoundWanted()
{
    bool play = false;
    if (CurrentDevice)
        CurrentDevice->GetBool("PlayCompletionSound", play);
    return play;
}

void MainWindow::playCompletionSound()
{
    // Owned by the window so it goes before the application object does.
    if (!m_completionSound) {
        m_completionSound = new QSoundEffect(this);
        m_completionSound->setSource(QUrl(QStringLiteral("qrc:/res/audio/JobCompleted.wav")));
    }
    // The effect is kept after its first use, so later jobs play it without loading the file
    // again.
    m_completionSound->play();
}

// The common path of an edit: mark the document, show that in the title and let the autosave wait
// anew. The handlers of the document, shape and tab events all come through here, so a new kind of
// edit has to call it as well or it may be left out of the autosave.
void MainWindow::documentChanged(bool documentState)
{
    if (m_document)
        m_document->modified = true;
    updateWindowTitle(documentState);
    restartAutoSaveTimer();
}

void MainWindow::restartAutoSaveTimer()
{
    m_autoSave->restart();
}

bool MainWindow::isAutoSaveRunning() const
{
    return m_autoSave->isRunning();
}

ToolReturnTimer &MainWindow::toolReturn() const
{
    return *m_toolReturn;
}

void MainWindow::bindCommandSocket()
{
    // The port keeps a plain pointer to the poll host, so the host is made first. Binding comes
    // before publishing, because the record is meant to lead others to a port that is really held.
    m_pollHost = std::make_unique<WindowPollHost>();
    m_commandPort = std::make_unique<CommandPort>(m_pollHost.get());
    m_commandPort->bind(LocalCommandPort());
    // Second starts hand their files only to an instance of their folder that holds the port.
    m_commandPort->publishRecord(CachedPrefsDir());
}

// Gives 0 when no port object exists, a number no socket can be reached at.
quint16 MainWindow::commandPort() const
{
    return m_commandPort ? m_commandPort->port() : quint16(0);
}

void MainWindow::readCommandData()
{
    if (m_commandPort)
        m_commandPort->readPending();
}

// Registers a maker for each dialog under its class name. Nothing is created here: a maker runs
// when a launch command asks, with parent, device and protocol in its inputs. That is why makers
// may use m_laser and m_launch, which are created only later. Launching by name also lets code ask
// has() and leave out a button whose dialog is not registered.
void MainWindow::fillDialogFactory()
{
    m_dialogs = std::make_unique<DialogLauncher>();
    DialogLauncher &d = *m_dialogs;
    d.add(QStringLiteral("DeviceSettingsDialog"), [this](const DialogLauncher::Inputs &in) {
        auto *dialog = new DeviceSettingsDialog(in.parent);
        dialog->profile = in.device;
        dialog->protocol = in.protocol;
        // The flag lives in the window and is passed by address, so its state outlasts the single
        // dialog.
        dialog->setLargeOffsetWarning(&m_largeOffsetWarning);
        dialog->prefs = m_prefs.get();
        return dialog;
    });
    d.add(QStringLiteral("DeviceSettingsDialog_Galvo"), [this](const DialogLauncher::Inputs &in) {
        auto *dialog = new DeviceSettingsDialog_Galvo(in.parent);
        dialog->profile = in.device;
        dialog->protocol = in.protocol;
        // The scale calibration runs only where the window has its dialog.
        if (m_dialogs->has(QStringLiteral("CalibrateSingleAxisDialog"))) {
            // Runs one dialog from within another. The galvo settings get just a function that
            // returns a number, and the factory stays the only place that knows the calibration
            // dialog's type.
            dialog->calibrateScale = [this](QWidget *parent, const QString &heading, double current) {
                DialogLauncher::Inputs calibrate;
                calibrate.parent = parent;
                // Stays 0 when the calibration is cancelled, so the caller must read 0 as no
                // proposal. The lambdas below refer to this local, which is in order because it is
                // still in scope while run calls them.
                double proposed = 0;
                m_dialogs->run(
                    QStringLiteral("CalibrateSingleAxisDialog"), calibrate,
                    [&](QDialog *d, int result) {
                        if (result == QDialog::Accepted)
                            proposed = static_cast<CalibrateSingleAxisDialog *>(d)->adjustedValue();
                    },
                    [&](QDialog *d) {
                        auto *axis = static_cast<CalibrateSingleAxisDialog *>(d);
                        axis->setAxisLabel(heading);
                        axis->setCurrentValue(current);
                    });
                return proposed;
            };
        }
        return dialog;
    });
    d.add(QStringLiteral("CalibrateSingleAxisDialog"),
          [](const DialogLauncher::Inputs &in) { return new CalibrateSingleAxisDialog(in.parent); });
    d.add(QStringLiteral("NotesDialog"), [](const DialogLauncher::Inputs &in) { return new NotesDialog(in.parent); });
    d.add(QStringLiteral("GalvoCorrectionWizard"), [this](const DialogLauncher::Inputs &in) {
        auto *wizard = new GalvoCorrectionWizard(in.protocol, in.device, in.parent);
        // The laser panel is the wizard's host. It is fetched when the wizard is made and has to
        // outlive it.
        wizard->setHost(m_laser.get());
        wizard->setPrefs(m_prefs.get());
        return wizard;
    });
    d.add(QStringLiteral("GalvoCorrectionTest"),
          [](const DialogLauncher::Inputs &in) { return new GalvoCorrectionTest(in.parent); });
    // The galvo settings' scale calibration runs it; unregistered, its two buttons stayed grey.
    d.add(QStringLiteral("CalibrateSingleAxisDialog"),
          [](const DialogLauncher::Inputs &in) { return new CalibrateSingleAxisDialog(in.parent); });
    d.add(QStringLiteral("EditGenericNumberDialog"),
          [](const DialogLauncher::Inputs &in) { return new EditGenericNumberDialog(in.parent); });
    d.add(QStringLiteral("HotKeyEditor"), [](const DialogLauncher::Inputs &in) { return new HotKeyEditor(in.parent); });
    d.add(QStringLiteral("MachineSettings"), [this](const DialogLauncher::Inputs &in) {
        auto *dialog = new MachineSettings(in.parent);
        dialog->setProtocol(in.protocol);
        dialog->setVendorWarningPending(&m_vendorWarningPending);
        dialog->setPrefs(m_prefs.get());
        dialog->setDevice(in.device);
        // The browser blocks until a backup is chosen. An empty path stands for a cancelled
        // choice, so the settings dialog must not load it.
        dialog->setBackupBrowser([](const BackupHandler &handler) {
            BackupBrowser browser(&handler);
            return browser.exec() == QDialog::Accepted ? browser.selectedPath() : QString();
        });
        return dialog;
    });
    d.add(QStringLiteral("RotarySetupDialog"), [this](const DialogLauncher::Inputs &in) {
        // Its test turns the rotary: nothing asked for before it goes after that.
        machineCommandGiven(tr("the rotary set-up"));
        auto *dialog = new RotarySetupDialog(in.parent);
        dialog->protocol = in.protocol;
        dialog->profile = in.device;
        dialog->setRotaryOutputMirror = [this](bool on) { m_outputModes->setRotaryOutputMirror(on); };
        return dialog;
    });
    d.add(QStringLiteral("RotarySetupDialog_Galvo"), [](const DialogLauncher::Inputs &in) {
        auto *dialog = new RotarySetupDialog_Galvo(in.parent);
        dialog->protocol = in.protocol;
        dialog->profile = in.device;
        return dialog;
    });
    d.add(QStringLiteral("ProjectionSetupDialog"), [this](const DialogLauncher::Inputs &in) {
        auto *dialog = new ProjectionSetupDialog(in.protocol, in.parent);
        // The dialog's fields are passed by reference and filled from the protocol. Without a
        // protocol they keep the dialog's own starting values.
        if (in.protocol)
            in.protocol->GetCylinderCorrection(dialog->enabled, dialog->axis, dialog->diameter,
                                               dialog->mirrorDistance, dialog->convex);
        // Collected when the dialog asks for them and with the panel's state at that moment, so
        // the check covers the shapes a job would send and not just the selection.
        dialog->collectOutputShapes = [this](QVector<Shape *> &shapes) {
            return m_laser->road().collectOutputShapes(shapes, m_laser->panelState());
        };
        dialog->checkCylinderCorrection = [this](QVector<Shape *> shapes, Rect2 &valid) {
            return CylinderCorrectionCheck::check(m_laser->device().protocol(), shapes, valid, true,
                                                  WorkArea::instance().width, WorkArea::instance().height);
        };
        dialog->showValidCorrectionArea = [](const Rect2 &area) {
            return CylinderCorrectionCheck::showValidArea(GlobalUndoManager, area);
        };
        return dialog;
    });
    d.add(QStringLiteral("TaperWarpDialog"), [](const DialogLauncher::Inputs &in) {
        auto *dialog = new TaperWarpDialog(in.parent);
        // The selection is read once, as the dialog is made; shapes selected later do not join it.
        dialog->setShapes(CurrentSelectionShapes().toList());
        return dialog;
    });
    d.add(QStringLiteral("FocusTest"), [this](const DialogLauncher::Inputs &in) {
        auto *dialog = new FocusTest(in.parent);
        dialog->setProtocol(in.protocol);
        dialog->setDevice(in.device);
        dialog->setHost(m_laser.get());
        dialog->setPrefs(m_prefs.get());
        return dialog;
    });
    d.add(QStringLiteral("IntervalTest"), [this](const DialogLauncher::Inputs &in) {
        auto *dialog = new IntervalTest(in.parent);
        dialog->setDevice(in.device);
        dialog->setHost(m_laser.get());
        dialog->setPrefs(m_prefs.get());
        return dialog;
    });
    d.add(QStringLiteral("MaterialTest_Galvo"), [this](const DialogLauncher::Inputs &in) {
        auto *dialog = new MaterialTest_Galvo(in.parent);
        dialog->setProtocol(in.protocol);
        dialog->setDevice(in.device);
        dialog->setHost(m_laser.get());
        dialog->setPrefs(m_prefs.get());
        // The list may hold fewer than three settings. value() then gives a null pointer where an
        // index would be out of range, so the dialog must accept null for each of the three.
        const QVector<CutSetting *> &bases = m_launch->galvoTestSettings();
        dialog->setBaseSettings(bases.value(0), bases.value(1), bases.value(2));
        return dialog;
    });
    d.add(QStringLiteral("FeederOptions"), [](const DialogLauncher::Inputs &in) {
        auto *dialog = new FeederOptions(in.parent);
        dialog->setProtocol(in.protocol);
        dialog->setDevice(in.device);
        return dialog;
    });
    d.add(QStringLiteral("HelpDialog"), [](const DialogLauncher::Inputs &in) {
        auto *dialog = new HelpDialog(in.parent);
        // Tab 1 opens the usage page and 2 the about page; with any other number the dialog stays
        // on the page it starts with.
        if (in.tab == 1)
            dialog->showUsagePage();
        else if (in.tab == 2)
            dialog->showAboutPage();
        return dialog;
    });
    d.add(QStringLiteral("BundleExportDialog"), [](const DialogLauncher::Inputs &in) {
        return new BundleExportDialog(in.parent, in.flag);
    });
    d.add(QStringLiteral("CheckForUpdatesDialog"), [this](const DialogLauncher::Inputs &in) {
        auto *dialog = new CheckForUpdatesDialog(in.parent);
        dialog->setAutomatic(in.flag);
        dialog->setUpdateServer(m_prefs->updateServerUrl);
        return dialog;
    });
    d.add(QStringLiteral("LensCalibrationWizard"), [this](const DialogLauncher::Inputs &in) {
        auto *wizard = new LensCalibrationWizard(in.parent);
        wizard->protocol = in.protocol;
        wizard->profile = in.device;
        wizard->initialCameraId = calibrationCameraId();
        return wizard;
    });
    registerCameraWizards(d);
    d.add(QStringLiteral("CameraChooser"), [](const DialogLauncher::Inputs &in) {
        auto *dialog = new CameraChooser(in.parent);
        dialog->device = in.device;
        return dialog;
    });
    d.add(QStringLiteral("OptimizationSettingsDialog2"), [this](const DialogLauncher::Inputs &in) {
        // Works directly on the options inside the document, without a copy. With no document the
        // dialog gets null.
        return new OptimizationSettingsDialog2(m_document ? &m_document->options : nullptr, m_prefs.get(), in.parent);
    });
    d.add(QStringLiteral("SettingsDialog"), [this](const DialogLauncher::Inputs &in) {
        // The settings dialog is given functions instead of the window, so it can change icon
        // size, font size and SHX fonts without knowing the class.
        SettingsDialog::WindowActions window;
        window.setToolbarIconSize = [this](int step) { setToolbarIconSize(step); };
        window.applyUiFontSize = [this](float pixels) { applyUiFontSize(pixels); };
        window.reloadShxFonts = [this] { return reloadShxFonts(); };
        return new SettingsDialog(m_prefs.get(), in.parent, std::move(window));
    });
    // The Kivlaser dialogs.
    d.add(QStringLiteral("Kivlaser2CalibrateWizard"), [this](const DialogLauncher::Inputs &in) {
        auto *wizard = new Kivlaser2CalibrateWizard(in.parent);
        wizard->setDevice(in.device);
        // Both functions go to window methods that look the device up at each call, so the wizard
        // notices a connection lost while it is open.
        wizard->machinePresent = [this] { return activeConnectionOpen(); };
        wizard->sendRawJob = [this](const QByteArray &bytes, int flag, bool upload) { sendRawJob(bytes, flag, upload); };
        return wizard;
    });
    d.add(QStringLiteral("Kivlaser2TestFire"), [](const DialogLauncher::Inputs &in) {
        auto *dialog = new Kivlaser2TestFire(in.parent);
        dialog->setProtocol(in.protocol);
        dialog->setDevice(in.device);
        return dialog;
    });
    d.add(QStringLiteral("KivlaserChooserDialog"),
          [](const DialogLauncher::Inputs &in) { return new KivlaserChooserDialog(in.parent); });
    d.add(QStringLiteral("KivlaserLensCleanWizard"), [this](const DialogLauncher::Inputs &in) {
        auto *wizard = new KivlaserLensCleanWizard(in.parent);
        wizard->machinePresent = [this] { return activeConnectionOpen(); };
        wizard->sendRawJob = [this](const QByteArray &bytes, int flag, bool upload) { sendRawJob(bytes, flag, upload); };
        return wizard;
    });
    d.add(QStringLiteral("KivlaserLensCleanWizard2"),
          [](const DialogLauncher::Inputs &in) { return new KivlaserLensCleanWizard2(in.parent); });
    d.add(QStringLiteral("KivlaserWirelessWizard"),
          [](const DialogLauncher::Inputs &in) { return new KivlaserWirelessWizard(in.parent); });
}

// Sends prepared bytes for the calibration and lens cleaning wizards, outside the usual job road.
// Depending on upload the bytes are stored on the controller or run at once. In the first case
// flag counts only as zero or not zero, in the second it is passed on as a number.
void MainWindow::sendRawJob(const QByteArray &bytes, int flag, bool upload)
{
    Protocol *protocol = m_laser ? m_laser->device().protocol() : nullptr;
    // Nothing to send or no device: the call returns without a message, so a wizard that must know
    // asks machinePresent first.
    if (bytes.isEmpty() || protocol == nullptr)
        return;
    // A refused job is the protocol's to report; nothing more is said here.
    if (upload)
        protocol->UploadFile(bytes, flag != 0, false);
    else
        protocol->SendJob(bytes, flag, false);
}

// No panel, no connection object and a closed connection all give false.
bool MainWindow::activeConnectionOpen() const
{
    Connection *connection = m_laser ? m_laser->device().connection() : nullptr;
    return connection != nullptr && connection->IsOpen();
}

int MainWindow::runToolDialog(const char *name)
{
    return m_launch->runSimple(name);
}

void MainWindow::buildLanguageMenu()
{
    auto *group = new QActionGroup(ui->menuLanguage);
    // One connection on the group serves all languages; the slot gets the chosen action as its
    // argument.
    connect(group, &QActionGroup::triggered, this, &MainWindow::slotLanguageChanged);
    // The returned actions are kept so that checkLanguageAction can move the mark later without
    // searching the menu.
    languageActions = LanguageSwitcher::fillMenu(ui->menuLanguage, group, m_language->folder(),
                                                 PreferencesLook::languageCode(QString(), QLocale::system().name()));
}

void MainWindow::checkLanguageAction(const QString &code)
{
    LanguageSwitcher::checkAction(languageActions, code);
}
