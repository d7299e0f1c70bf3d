#include "MainWindow.h"

#include "KeyboardModifiers.h"
#include "CameraCap.h"
#include "ArtBrowser.h"
#include "MoveLaserWidget.h"
#include "CutLibrary.h"
#include "CutLibraryWidget.h"

#include "ActionStates.h"
#include "AppFolders.h"
#include "BundleImportDialog.h"
#include "HotKeyManager.h"
#include "BooleanOp.h"
#include "Core_MachineControl.h"
#include "ClipboardCommands.h"
#include "CloseSequence.h"
#include "Connection_Serial.h"
#include "ConsoleWidget.h"
#include "DebugLog.h"
#include "Heartbeat.h"
#include "JobButtons.h"
#include "LaserPanel.h"
#include "WindowPollHost.h"
#include "DefaultDockLayout.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "DisplayUnitsSpinBox.h"
#include "DockVisibility.h"
#include "EditWindow.h"
#include "FontRegistry.h"
#include "GlobalTables.h"
#include "ImportPrefsFromFile.h"
#include "LanguageSwitcher.h"
#include "LaserEvent.h"
#include "LayerCutSettings.h"
#include "MeasureTool.h"
#include "MeasureToolDialog.h"
#include "ShapePropertiesWidget.h"
#include "MessageBoxes.h"
#include "ModelessDialogs.h"
#include "OriginWidget.h"
#include "Prefs.h"
#include "PrefsFile.h"
#include "PrefsFontEntry.h"
#include "PreferencesLook.h"
#include "ProgramPointers.h"
#include "ProjectCommands.h"
#include "ProjectDocument.h"
#include "Protocol.h"
#include "ProtocolMessageQueue.h"
#include "QTextOptions.h"
#include "QNumEdit.h"
#include "QNumEntry.h"
#include "QXYControl.h"
#include "SelectionCommands.h"
#include "SelectionReadouts.h"
#include "SelectionState.h"
#include "Shape.h"
#include "ShapeList.h"
#include "ShxFontList.h"
#include "SidePanels.h"
#include "ToolReturnTimer.h"
#include "UITool.h"
#include "UndoManager.h"
#include "UnitLabels.h"
#include "WindowCanvasHost.h"
#include "ScreenFit.h"
#include "WindowPlacement.h"
#include "WindowTitle.h"
#include "WorkArea.h"
#include "ZTFont.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDateTime>
#include <QDebug>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimerEvent>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

// The window's state, preferences, title, read-outs and selection commands: each forwards to
// the widget-free service that holds the rule.

namespace {

// Stop's soft reset and laser-off go out within half a second; a controller that does not
// answer them does not hold the program open for long.
constexpr int CloseStopWaitMs = 5000;

} // namespace

void MainWindow::buildStateServices()
{
    m_baseStyleSheet = styleSheet();
    m_selection = std::make_unique<ShapeList>(ShapeList::Kind_Selection);
    CurrentSelection = m_selection.get();
    m_messages = std::make_unique<ProtocolMessageQueue>();
    m_title = std::make_unique<WindowTitle>();
    m_sidePanels = std::make_unique<SidePanels>();
    m_toolReturn = std::make_unique<ToolReturnTimer>();

    SelectionReadouts::Context readouts;
    readouts.undo = &GlobalUndoManager;
    readouts.selection = m_selection.get();
    readouts.document = &CurrentDocument;
    m_readouts = std::make_unique<SelectionReadouts>(readouts);

    SelectionCommands::Context commands;
    commands.undo = &GlobalUndoManager;
    commands.selection = m_selection.get();
    commands.document = &CurrentDocument;
    commands.prefs = m_prefs.get();
    commands.tool = [this] { return ui->ewEdit->tool(); };
    commands.setBusy = [this](bool busy) { m_canvasHost->busy = busy; };
    commands.combine = &BooleanOp::combine;
    commands.settleTool = [this] {
        ui->ewEdit->finishToolEdit();
        setTool(1);
    };
    commands.selectedLayer = [this] { return selectedCutSetting(); };
    commands.tell = [](const QString &title, const QString &text) { ShowWarningMessage(title, text); };
    m_selectionCommands = std::make_unique<SelectionCommands>(std::move(commands));
    buildShapeCommands();
    // The canvas asks after its keys and for Delete.
    m_canvasHost->onDeleteSelection = [this](bool cut) { deleteSelection(cut); };
    m_canvasHost->onUpdateSelectionActions = [this] {
        updateSelectionActions();
        updateActionStates();
    };
    buildHeartbeat();
    statusTimerId = startTimer(Heartbeat::StatusTickMs, Qt::CoarseTimer);
}

void MainWindow::buildHeartbeat()
{
    WindowPollHost &h = *m_pollHost;
    h.window = this;
    h.protocol = [] { return CurrentProtocol; };
    h.onStatusText = [this](const QString &text) { messageLabel->setText(text); };
    h.onHighlitMessage = [this](const QString &text, bool strong) { setHighlitMessage(text, strong); };
    h.onClearHighlitMessage = [this] { ClearHighlitMessage_Slot(); };
    h.onSelectTool = [this](int id) { setTool(id); };
    h.onReadCommands = [this] { readCommandData(); };
    h.onProjectModified = [this] { return m_document && m_document->modified; };
    h.onClearModified = [this] {
        if (m_document)
            m_document->modified = false;
    };
    h.onFrame = [this] { on_pbFrame_clicked(); };
    h.onStart = [this] { return m_laser->buttons().start(); };
    h.onAlarm2Help = [this] { ShowAlarm2Help(); };
    h.onConnectionLostHelp = [this] { ShowConnectionLostHelp(); };
    h.onModelessOpen = [this] { return m_modeless && m_modeless->dialog(); };
    h.onOpenProject = [this](const QString &path, bool remember, bool notes, bool silent) {
        return m_projects->openProject(path, remember, notes, silent);
    };

    Heartbeat::Context c;
    c.protocol = [] { return CurrentProtocol; };
    c.messages = m_messages.get();
    c.buttons = &m_laser->buttons();
    c.prefs = m_prefs.get();
    c.host = &h;
    c.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    c.toolReturnDue = [this] { return m_toolReturn->due(); };
    // The framing and galvo run dialogs read the start and frame inputs themselves: a read here
    // would take the latched press from them and drop it under their modal loop.
    c.triggersSuspended = [this] {
        if (m_laser && m_laser->triggersSuspended())
            return true;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && (w->inherits("FrameAdvanced") || w->inherits("GalvoRunDialog")))
                return true;
        return false;
    };
    c.connectionLostText = QCoreApplication::translate("gcode_thread", "Connection lost");
    m_heartbeat = std::make_unique<Heartbeat>(std::move(c));
}

// The galvo trigger poll runs only while a galvo head is the active device.
void MainWindow::updateGalvoPoll()
{
    const bool galvo = CurrentProtocol && CurrentProtocol->IsGalvo();
    if (galvo && !galvoTimerId) {
        galvoTimerId = startTimer(Heartbeat::GalvoPollMs, Qt::CoarseTimer);
    } else if (!galvo && galvoTimerId) {
        killTimer(galvoTimerId);
        galvoTimerId = 0;
    }
}

void MainWindow::timerEvent(QTimerEvent *event)
{
    if (galvoTimerId && event->timerId() == galvoTimerId) {
        m_heartbeat->galvoPoll();
        return;
    }
    if (event->timerId() == statusTimerId) {
        m_heartbeat->statusTick();
        return;
    }
    QMainWindow::timerEvent(event);
}

// ---- Window state and shut-down

QDockWidget *MainWindow::codeDock(const char *name) const
{
    for (QDockWidget *dock : m_docks)
        if (dock->objectName() == QLatin1String(name))
            return dock;
    return nullptr;
}

// Every screen's available area: the stored place may lie across screens.
static QRect desktopRoom()
{
    QList<QRect> screens;
    for (const QScreen *s : QGuiApplication::screens())
        screens.append(s->availableGeometry());
    return WindowPlacement::desktopRoom(screens);
}

static QList<DockVisibility::Entry> dockEntries(const MainWindow *w, QDockWidget *(MainWindow::*find)(const char *) const)
{
    const char *names[8] = {"dwMove",           "dwConsole", "dwLaserFiles", "dwVariableText",
                            "dwShapeProperties", "dwCamera",  "dwArtBrowser", "dwCutLibrary"};
    QList<DockVisibility::Entry> out;
    for (int k = 0; k < 8; ++k)
        out.append({DockVisibility::keys[k], (w->*find)(names[k])});
    return out;
}

void MainWindow::restoreWindowPosition()
{
    DebugLine("main showEvent");
    if (!firstShowPending)
        return;
    const WindowPlacement::Restore r = WindowPlacement::atFirstShow(
        *m_prefs, KeyboardModifiers::shiftHeld(),
        [](QPoint p) { return QGuiApplication::screenAt(p) != nullptr; }, [](QPoint) { return desktopRoom(); });
    if (r.restoreState)
        restoreState(m_prefs->windowState, 0);
    if (r.place) {
        move(r.pos);
        resize(r.size);
    } else if (r.restoreState && DebugLogging()) {
        qDebug() << "WinPos" << m_prefs->windowPosX << m_prefs->windowPosY << "not within known display bounds.";
    }
    if (r.maximize)
        setWindowState(windowState() | Qt::WindowMaximized);
    // The layout fits the screen before the window is fitted to it: the default one, and a stored
    // one whose least size the screen cannot hold (it was stored on a larger screen).
    fitLayoutToScreen();
    if (!r.maximize) {
        // The frame, title bar included, within the screen it opens on, or within the desktop
        // for a stored place (it may lie across two screens).
        const QScreen *s = screen();
        const QRect room = r.place ? desktopRoom() : (s ? s->availableGeometry() : QRect());
        ScreenFit::fit(this, room);
        // The stored place is the frame's corner, and so is pos(); but a window not yet framed
        // is moved by its client area, which the window manager's title bar then sits above.
        if (r.place)
            if (QWindow *handle = windowHandle())
                handle->setFramePosition(pos());
        ScreenFit::fitWhenFramed(this, room);
    }
    restoreDockVisibility();
    firstShowPending = false;
    DebugLine("main showEvent completed");
}

void MainWindow::restoreDockVisibility()
{
    DockVisibility::restore(CurrentDevice, dockEntries(this, &MainWindow::codeDock));
}

void MainWindow::storeDockVisibility()
{
    DockVisibility::store(CurrentDevice, dockEntries(this, &MainWindow::codeDock));
}

void MainWindow::setSidePanelsVisible(bool visible)
{
    QList<QDockWidget *> order;
    for (const char *name : {"dwMove", "dwConsole", "dwLaserFiles", "dwVariableText", "dwShapeProperties",
                             "dwCamera", "dwArtBrowser", "dwCutLibrary"})
        order.append(codeDock(name));
    order << ui->dwLaser << ui->dwCuts;
    m_sidePanels->setVisible(visible, order);
}

bool MainWindow::sidePanelsHidden() const
{
    return m_sidePanels->hidden();
}

bool MainWindow::isWindowTallerThanScreen() const
{
    const QScreen *s = screen();
    return WindowPlacement::tallerThanScreen(s != nullptr, s ? s->geometry().height() : 0, minimumHeight());
}

static DefaultDockLayout::Docks layoutDocks(Ui::MainWindow *ui, const std::function<QDockWidget *(const char *)> &dock)
{
    DefaultDockLayout::Docks d;
    d.cuts = ui->dwCuts;
    d.laser = ui->dwLaser;
    d.move = dock("dwMove");
    d.console = dock("dwConsole");
    d.laserFiles = dock("dwLaserFiles");
    d.variableText = dock("dwVariableText");
    d.shapeProperties = dock("dwShapeProperties");
    d.camera = dock("dwCamera");
    d.artBrowser = dock("dwArtBrowser");
    d.cutLibrary = dock("dwCutLibrary");
    return d;
}

void MainWindow::resetDockLayout(bool lasersWithCuts)
{
    DefaultDockLayout::resetDocks(this, layoutDocks(ui.get(), [this](const char *n) { return codeDock(n); }),
                                  lasersWithCuts);
}

bool MainWindow::isWindowWiderThanScreen() const
{
    const QScreen *s = screen();
    return WindowPlacement::widerThanScreen(s != nullptr, s ? s->availableGeometry().width() : 0,
                                            minimumSizeHint().width());
}

static DefaultDockLayout::Bars toolBars(Ui::MainWindow *ui)
{
    DefaultDockLayout::Bars b;
    b.main = ui->tbMain;
    b.tools = ui->tbTools;
    b.boolTools = ui->tbBoolTools;
    b.arrangement = ui->tbArrangement;
    b.arrangeLong = ui->tbArrangeLong;
    b.numericEdits = ui->tbNumericEdits;
    b.text = ui->tbText;
    b.cutPalette = ui->tbCutPalette;
    b.modes = ui->tbModes;
    b.docking = ui->tbDocking;
    return b;
}

static DefaultDockLayout::Capabilities dockCapabilities()
{
    DefaultDockLayout::Capabilities caps;
    if (Protocol *p = CurrentProtocol) {
        caps.hasProtocol = true;
        caps.console = p->HasConsole();
        caps.controllerFiles = p->HasFileStorage();
        caps.galvo = p->IsGalvo();
    }
    return caps;
}

void MainWindow::resetToDefaultLayout()
{
    // Laid out anew the window may grow for a moment; it keeps the size the user gave it.
    const QSize kept = size();
    DefaultDockLayout::resetAll(this, layoutDocks(ui.get(), [this](const char *n) { return codeDock(n); }),
                                toolBars(ui.get()), isWindowTallerThanScreen(), dockCapabilities());
    // Judged on the window laid out anew: the one before had the small screen's layout.
    fitLayoutToScreen();
    if (!isMaximized() && !isFullScreen() && size() != kept)
        resize(kept);
}

void MainWindow::storeWindowGeometry()
{
    Prefs &prefs = *m_prefs;
    prefs.windowState = saveState(0);
    const WindowPlacement::Stored stored =
        WindowPlacement::atClose(frameGeometry(), geometry(), normalGeometry(), isMaximized(), desktopRoom());
    prefs.windowPosX = float(stored.pos.x());
    prefs.windowPosY = float(stored.pos.y());
    prefs.windowSizeX = float(stored.size.width());
    prefs.windowSizeY = float(stored.size.height());
    prefs.windowIsMaximized = isMaximized();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    CloseSequence::Steps steps;
    // Any kind of machine running a job from here, not only a streamed one: the laser must not
    // go on burning with nobody at the program.
    steps.jobRunning = [this] { return m_laser->buttons().jobRunning(); };
    steps.closeToolDialog = [this] {
        if (QWidget *dialog = m_modeless->dialog()) {
            dialog->close();
            QCoreApplication::processEvents();
        }
    };
    steps.storeWindowState = [this] {
        setSidePanelsVisible(true);
        storeWindowGeometry();
    };
    steps.closeProject = [this] { return m_projects->closeProject(); };
    steps.libraryModified = [] { return LoadedCutLibrary().modified; };
    steps.saveLibrary = [this] { return m_libraryDock && m_libraryDock->saveLibrary(false); };
    steps.stopJob = [this] {
        if (!m_laser->buttons().stopBeforeRelease(CloseStopWaitMs))
            qWarning() << "The machine still reported busy after Stop when the program closed";
    };
    steps.finish = [this] {
        closing = true;
        if (isVisible())
            storeDockVisibility();
    };
    if (!CloseSequence(std::move(steps)).run()) {
        event->ignore();
        return;
    }
    CameraCap::instance().closeCamera();
    event->accept();
}

bool MainWindow::storeUiStateInPrefs()
{
    Prefs &prefs = *m_prefs;
    StoreCutListsInDevice(false);
    storeWindowGeometry();
    prefs.supportHeight = float(ui->sbSupportHeight->value() / double(DistanceScale));
    positionControl->setSuffix(DistanceUnitLabel);
    sizeControl->setSuffix(DistanceUnitLabel);
    prefs.lockAspect = ui->actionLock_Aspect->isChecked();
    prefs.anchorH = m_editAnchorH;
    prefs.anchorV = m_editAnchorV;
    // With the names the exclusion file added.
    if (!m_prefsLoadFailed)
        prefs.serialPortExcludes = Connection_Serial::ExcludedPorts();
    if (!mayOverwritePrefsFile())
        return false;
    return SavePrefsWithBackup();
}

// ---- Preferences

void MainWindow::applyPreferences(bool alreadyLoaded)
{
    if (!alreadyLoaded) {
        m_prefsFileWasMissing = !QFileInfo::exists(CachedPrefsDir() + QStringLiteral("/prefs.ini"));
        QString damagedKeptAs, message;
        m_prefsLoadFailed = !LoadPrefs(&message, &damagedKeptAs);
        m_damagedPrefsKeptAside = !damagedKeptAs.isEmpty();
        // A user who started the program from a menu sees no terminal: the words go to the
        // console. A first start without a file has nothing to say.
        if (!m_prefsFileWasMissing && !message.isEmpty() && m_console) {
            for (const QString &line : message.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                m_console->appendLine(line, true);
            m_prefsWords = message;
        }
    }
    const Prefs &prefs = *m_prefs;
    Connection_Serial::SetPortExclusion(CachedPrefsDir(), prefs.serialPortExcludes);
    ui->ewEdit->zoomToRect(Point2(0.0f, 0.0f), Point2(WorkArea::instance().width, WorkArea::instance().height));
    ui->ewEdit->setShowLaserPosition(prefs.showLaserPosition);
    ui->sbSupportHeight->setValue(double(prefs.supportHeight * DistanceScale));
    ui->pbShowLaserPos->setChecked(prefs.showLaserPosition);
    // The box shows what the job road reads, also after a start or an import.
    ui->pbOptimizationSettings->setEnabled(prefs.optimizeOptimizeCuts);
    ui->cbOptimize->setChecked(prefs.optimizeOptimizeCuts);
    if (m_laser->device().protocol()) {
        setStartFrom(m_prefs->cutOrigin(), false);
    } else if (m_document) {
        // The device was let go before the preferences were replaced (an imported bundle): the
        // project takes their choice, and the device chosen next shows it.
        m_document->options.setCutOrigin(m_prefs->cutOrigin());
    }
    setToolbarIconSize(prefs.toolButtonSize);
    if (m_libraryDock)
        m_libraryDock->updateUnits();
    if (m_moveDock) {
        m_moveDock->updateUnits();
        m_moveDock->loadJogSettings();
        m_moveDock->setJogButtonSize(QSize(m_jogButtonSize, m_jogButtonSize));
    }
    positionControl->setSuffix(DistanceUnitLabel);
    sizeControl->setSuffix(DistanceUnitLabel);
    ui->actionLock_Aspect->setChecked(prefs.lockAspect);
    m_editAnchorH = prefs.anchorH;
    m_editAnchorV = prefs.anchorV;
    // The read-outs act about the stored anchor: the widget shows that one, not its first centre.
    if (editOriginWidget)
        editOriginWidget->setOrigin(prefs.anchorH, prefs.anchorV);
    applyUiFontSize(prefs.displayFontHeight);
    const QString code = PreferencesLook::languageCode(prefs.language, QLocale::system().name());
    m_language->switchLanguage(code, m_prefs.get());
    checkLanguageAction(code);
    if (prefs.saveDragHandleStates) {
        showMoveBox->setChecked(prefs.showMoveHandles);
        showRotateBox->setChecked(prefs.showRotateHandles);
        showSizeBox->setChecked(prefs.showScaleHandles);
        showShearBox->setChecked(prefs.showShearHandles);
    }
    if (auto *art = findChild<ArtBrowser *>(QStringLiteral("dwArtBrowser")))
        art->reloadLibraries();
    DebugLine("Preferences loaded");
}

void MainWindow::setToolbarIconSize(int step)
{
    const int icon = PreferencesLook::toolbarIconSize(step);
    const bool fix = PreferencesLook::fixesButtonSizes(physicalDpiX());
    for (QToolBar *bar : {ui->tbArrangement, ui->tbMain, ui->tbNumericEdits, ui->tbText, ui->tbTools, ui->tbBoolTools,
                          ui->tbArrangeLong, ui->tbCutPalette, ui->tbModes, ui->tbDocking}) {
        bar->setIconSize(QSize(icon, icon));
        if (fix)
            fixToolButtonSizes(bar, icon);
    }
    m_jogButtonSize = PreferencesLook::jogButtonSize(step);
    // The settings dialog's slider comes here alone: the jog pad follows at once too.
    if (m_moveDock)
        m_moveDock->setJogButtonSize(QSize(m_jogButtonSize, m_jogButtonSize));
}

void MainWindow::fixToolButtonSizes(QToolBar *bar, int iconSize)
{
    const QSize size = PreferencesLook::toolButtonSize(iconSize, bar->orientation() == Qt::Vertical);
    for (QToolButton *button : bar->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        button->setFixedSize(size);
}

void MainWindow::applyUiFontSize(float pixels)
{
    setStyleSheet(m_baseStyleSheet + PreferencesLook::extraStyleSheet(pixels));
    QFont font = unitsButton->font();
    if (pixels > 7.0f)
        font.setPointSize(qMax(1, int(m_prefs->displayFontHeight)));
    unitsButton->setFont(font);
    unitsButton->setMaximumWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("mm")) + 10);
}

void MainWindow::importSettingsFile(const QString &path)
{
    // A dropped "SHOP.ZTZIP" is as much a bundle as "shop.ztzip".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("ztzip") || suffix == QLatin1String("ztvendor")) {
        OpenBundle(m_prefs.get(), path, this, bundleImportHost());
        return;
    }
    storeUiStateInPrefs();
    QString message;
    if (!ImportPrefsFromFile(path, &message)) {
        ShowWarningMessage(tr("Import Preferences"), message);
        return;
    }
    // Loading replaces the device profiles: the active device lets go of its profile first, and
    // the imported list's device is chosen afterwards.
    releaseActiveDevice();
    applyPreferences(false);
    postStartSetup();
    updateRecentProjectsMenu();
    updatePaletteIcons();
    refreshPaletteActions();
    refreshDeviceList();
    if (m_laser && !CurrentDevice)
        m_laser->deviceChosen(false);
    // The title names the device chosen just now.
    updateWindowTitle(true);
}

// The protocol reads its profile as long as it lives (its worker threads, its teardown): it goes
// before the profiles are replaced, and a firing laser is stopped first. The panel shows no
// device until the new list's device is chosen (a list left empty chooses none).
void MainWindow::releaseActiveDevice()
{
    if (!m_laser)
        return;
    m_laser->machineControl()->releaseFire();
    m_laser->device().selectDevice(nullptr, QString(), false);
    m_laser->fitControls();
}

BundleImportHost MainWindow::bundleImportHost()
{
    BundleImportHost host;
    host.storeUiState = [this] { storeUiStateInPrefs(); };
    host.reloadHotKeys = [](const QString &path) {
        HotKeyManager::instance().resetAll();
        HotKeyManager::instance().loadFile(path);
    };
    host.materialLibrariesChanged = [this] {
        if (m_libraryDock)
            m_libraryDock->on_cmbLibraryChoice_customContextMenuRequested(QPoint());
    };
    host.artBrowser = findChild<ArtBrowser *>(QStringLiteral("dwArtBrowser"));
    host.releaseActiveDevice = [this] { releaseActiveDevice(); };
    return host;
}

bool MainWindow::reloadShxFonts()
{
    const Prefs &prefs = *m_prefs;
    const auto hidden = [&prefs](const ZTFont &font) {
        for (const PrefsFontEntry &e : prefs.fontsHidden)
            if (e.isShx() == font.isShx() && e.name.compare(font.name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    FontRegistry &fonts = FontRegistry::instance();
    shxFolderMissing = !fonts.reloadShxFonts(prefs.shxPath, ShxFontList::instance(), hidden);
    fonts.sort();
    DebugLine("SHX fonts loaded");
    emit qApp->fontDatabaseChanged();
    return !shxFolderMissing;
}

void MainWindow::postStartSetup()
{
    // The stored SHX folder and favourites, also at the window's start and before the text bar
    // looks for its stored default font.
    reloadShxFonts();
    updateWindowTitle(true);
    // New texts take the stored default font and height; a bound text keeps showing its own.
    if (textOptions && textOptions->selectedTexts().isEmpty()) {
        textOptions->setFontByName(m_prefs->defaultFontName);
        textOptions->height = m_prefs->defaultFontHeight;
        textOptions->refreshControls();
    }
    const bool held = suppressEdits;
    suppressEdits = true;
    dockMoveAsGroupBox->setChecked(m_prefs->dockMoveAsGroup);
    dockLockInnerBox->setChecked(m_prefs->dockLockInner);
    dockPaddingEntry->setUnits(UnitLabels::inchBased(DisplayUnitsIndex) ? QNumEntry::Units_Inches
                                                                        : QNumEntry::Units_Millimetres);
    dockPaddingEntry->setValueInUnits(m_prefs->dockPadding, QNumEntry::Units_Millimetres);
    suppressEdits = held;
    updateUnitLabels();
}

void MainWindow::fitLayoutToScreen()
{
    const QScreen *s = screen();
    if (!s || !(isWindowTallerThanScreen() || isWindowWiderThanScreen()))
        return;
    const QByteArray layoutBefore = saveState(0);
    checkWindowSize();
    const QSize least = minimumSizeHint();
    const QSize room = s->availableGeometry().size();
    if (least.width() > room.width() || WindowPlacement::tallerThanScreen(true, room.height(), least.height())) {
        restoreState(layoutBefore, 0);
        if (layout())
            layout()->activate();
    }
}

// A window taller than its screen keeps the Laser dock in the Cuts tabs.
void MainWindow::checkWindowSize()
{
    if (layout())
        layout()->activate();
    if (isWindowTallerThanScreen() && !tabifiedDockWidgets(ui->dwCuts).contains(ui->dwLaser)) {
        resetDockLayout(true);
        // The reset shows the Console and Laser Files docks: only where the device has them.
        DefaultDockLayout::fitDocks(layoutDocks(ui.get(), [this](const char *n) { return codeDock(n); }),
                                    dockCapabilities());
    }
    // A narrow screen: the second row of top bars loses the two bars that widen it.
    if (isWindowWiderThanScreen())
        DefaultDockLayout::fitBarsToNarrowScreen(this, toolBars(ui.get()));
    // The least size follows at once, so the window can be made to fit now.
    if (layout())
        layout()->activate();
}

// ---- Title, unit labels and action states

void MainWindow::updateWindowTitle(bool force)
{
    WindowTitle::Inputs in;
    if (ProjectDocument *doc = m_document.get()) {
        in.hasDocument = true;
        in.filePath = doc->filePath;
        in.modified = doc->modified;
    }
    if (CurrentDevice)
        in.deviceName = CurrentDevice->DisplayName;
    if (!CurrentProfileIsDefault)
        in.profileName = CurrentProfileName;
    in.beginnerMode = m_prefs->simpleMode;
    QString title;
    if (!m_title->update(force, in, title))
        return;
    if (DebugLogging() && title != windowTitleText)
        qDebug().noquote() << "Window title:" << title;
    windowTitleText = title;
    setWindowTitle(windowTitleText);
}

void MainWindow::updateUnitLabels()
{
    if (m_moveDock)
        m_moveDock->updateUnits();
    unitsButton->setText(DistanceUnitLabel);
    const bool held = updatingUi;
    updatingUi = true;
    // New ranges clamp what the boxes hold; their change handlers must not store that.
    const bool heldEdits = suppressEdits;
    suppressEdits = true;
    SetupSpeedSpinBox(ui->sbSpeed, 0.02f, 15000.0f, 5.0f, 2);
    const int units = DisplayUnitsIndex;
    ui->sbInterval->setUnits(UnitLabels::intervalInInches(units) ? QNumEntry::Units_Inches
                                                                 : QNumEntry::Units_Millimetres);
    ui->lblInterval->setText(UnitLabels::intervalLabel(units, DistanceUnitLabel));
    SetupDistanceSpinBox(ui->sbSupportHeight, 0.0f, 50.0f, 0.1f, 1);
    SetupDistanceSpinBox(ui->sbMaterialHeight, 0.0f, 300.0f, 0.1f, 1);
    const int lengthUnits = UnitLabels::inchBased(units) ? QNumEntry::Units_Inches : QNumEntry::Units_Millimetres;
    radiusEntry->setUnits(lengthUnits);
    dockPaddingEntry->setUnits(lengthUnits);
    sizeControl->setUnits(lengthUnits);
    positionControl->setUnits(lengthUnits);
    positionControl->setSuffix(DistanceUnitLabel);
    sizeControl->setSuffix(DistanceUnitLabel);
    if (textOptions)
        textOptions->updateUnits();
    // The pointer's read-out in the status line speaks the new unit before the pointer moves.
    ui->ewEdit->refreshCursorReadout();
    ui->lblSpeed->setText(tr("Speed (%1)").arg(SpeedUnitLabel));
    // A device that focuses by this height keeps its own name for it.
    Protocol *p = m_laser ? m_laser->device().protocol() : nullptr;
    ui->lblSupportHeight->setText(p && p->SupportHeightIsFocusHeight()
                                          ? tr("Focus Height", "Height used for laser focusing")
                                          : tr("Support (%1)").arg(DistanceUnitLabel));
    ui->lblMaterialHeight->setText(tr("Material (%1)").arg(DistanceUnitLabel));
    syncHeightSpinBoxes();
    suppressEdits = heldEdits;
    updatingUi = held;
    rebuildCutList();
    if (m_libraryDock)
        m_libraryDock->updateUnits();
    // Its length rows show the display unit.
    if (m_shapeProperties)
        m_shapeProperties->rebuild();
}

void MainWindow::syncHeightSpinBoxes()
{
    const double support = double(m_prefs->supportHeight) * double(DistanceScale);
    if (UnitLabels::heightNeedsSync(ui->sbSupportHeight->value(), support))
        ui->sbSupportHeight->setValue(support);
    const double material = m_document ? double(m_document->materialHeight) * double(DistanceScale) : 0.0;
    if (UnitLabels::heightNeedsSync(ui->sbMaterialHeight->value(), material))
        ui->sbMaterialHeight->setValue(material);
}

void MainWindow::updateUndoRedoTexts()
{
    const bool undo = GlobalUndoManager.canUndo();
    const bool redo = GlobalUndoManager.canRedo();
    ui->actionUndo->setText(UnitLabels::undoText(undo, GlobalUndoManager.undoText()));
    ui->actionUndo->setEnabled(undo);
    ui->actionRedo->setText(UnitLabels::redoText(redo, GlobalUndoManager.redoText()));
    ui->actionRedo->setEnabled(redo);
}

void MainWindow::setDocumentActionsEnabled(bool enable)
{
    for (QAction *a : {ui->action_Save, ui->actionExport, ui->actionSelect, ui->actionDraw_Lines, ui->actionRectangle,
                       ui->actionEllipse, ui->actionEditNodes, ui->actionScissors, ui->actionAddTabs,
                       ui->actionStart_Points, ui->actionPan_Drag_View, ui->actionPosition_Laser,
                       ui->actionEditText, ui->actionRound_Corners})
        a->setEnabled(enable);
    radiusLabel->setEnabled(enable);
    UITool *tool = ui->ewEdit->tool();
    ui->actionImport->setEnabled(enable && (!tool || tool->isIdle()));
    radiusEntry->setEnabled(currentToolId == 8);
}

void MainWindow::updateJobButtons()
{
    const bool shapes = m_document && m_document->firstShape();
    for (QWidget *w : {static_cast<QWidget *>(ui->pbStart), static_cast<QWidget *>(ui->pbSendFile),
                       static_cast<QWidget *>(ui->pbSaveToUFile), static_cast<QWidget *>(ui->pbFrame),
                       static_cast<QWidget *>(ui->pbOFrame)})
        w->setEnabled(shapes);
    ui->actionSave_cut_file->setEnabled(shapes);
    ui->actionSelect_layer_vectors->setEnabled(!ui->tvCutSettings->selectedItems().isEmpty());
}

// ---- Protocol messages and the selection read-outs

void MainWindow::onProtocolMessage(const QString &text, int kind)
{
    m_messages->post(text, kind);
}

void MainWindow::PostMessage(const QString &text, int kind)
{
    onProtocolMessage(text, kind);
}

QList<ProtocolMessage> MainWindow::takeProtocolMessages()
{
    return m_messages->takeAll();
}

void MainWindow::numEditChanged(QNumEdit *edit, float value)
{
    if (edit != rotateEdit)
        return;
    m_readouts->setMirror(m_prefs->mirrorX, m_prefs->mirrorY);
    if (m_readouts->rotate(value, m_editAnchorH, m_editAnchorV))
        SendLaserEvent(LE_SelectionGeometryChanged);
}

void MainWindow::xyControlChanged(QXYControl *control, bool isX, float valueMm)
{
    m_readouts->setMirror(m_prefs->mirrorX, m_prefs->mirrorY);
    const bool locked = ui->actionLock_Aspect->isChecked();
    if (control == sizeControl)
        m_readouts->resize(isX, valueMm, locked, m_editAnchorH, m_editAnchorV);
    else if (control == scaleControl)
        m_readouts->scale(isX, valueMm, locked, m_editAnchorH, m_editAnchorV);
    else if (control == positionControl)
        m_readouts->moveTo(isX, valueMm, m_editAnchorH, m_editAnchorV);
}

bool MainWindow::toolIdle() const
{
    UITool *tool = ui->ewEdit->tool();
    return !tool || tool->isIdle();
}

void MainWindow::updateSelectionActions()
{
    const bool idle = toolIdle();
    const bool any = m_selection->count() > 0;
    // The text tool keeps the bar; otherwise it follows the selected texts, or nothing.
    if (currentToolId == 6)
        textOptions->setEnabled(true);
    else
        textOptions->setTextShapes(m_readouts->textsToFollow(idle));
    if (any) {
        m_readouts->setMirror(m_prefs->mirrorX, m_prefs->mirrorY);
        const Point2 size = m_readouts->size();
        const Point2 anchor = m_readouts->anchor(m_editAnchorH, m_editAnchorV);
        sizeControl->setValues(size.x, size.y, QNumEntry::Units_Millimetres);
        scaleControl->setValues(100.0f, 100.0f, QNumEntry::Units_Unitless);
        positionControl->setValues(anchor.x, anchor.y, QNumEntry::Units_Millimetres);
        rotateEdit->setValue(0.0);
    } else {
        // A deleted or deselected shape's numbers must not stay in the boxes.
        clearSelectionReadouts();
    }
    ui->actionLock_Aspect->setEnabled(any && idle);
    editOriginWidget->setEnabled(any && idle);
    ui->actionOptimize_selected_shapes->setEnabled(any && idle);
    if (auto *art = findChild<ArtBrowser *>(QStringLiteral("dwArtBrowser")))
        art->updateAddButton(any);
}

void MainWindow::clearSelectionReadouts()
{
    sizeControl->setValues(0.0f, 0.0f, QNumEntry::Units_Millimetres);
    positionControl->setValues(0.0f, 0.0f, QNumEntry::Units_Millimetres);
    scaleControl->setValues(100.0f, 100.0f, QNumEntry::Units_Unitless);
    rotateEdit->setValue(0.0);
}

void MainWindow::updateActionStates()
{
    ActionStates::Inputs in;
    in.selection = m_selection->updateSelectionState();
    in.idle = toolIdle();
    // Without the system clipboard the copies are the window's own list.
    in.canPaste = ActionStates::clipboardHasContent(m_prefs->useSystemClipboard,
                                                    QGuiApplication::clipboard()->mimeData(),
                                                    !m_clipboard || m_clipboard->privateClipboard().count() == 0);
    in.canApplyCropPath = m_selection->canApplyCropPath();
    in.layerRowSelected = !ui->tvCutSettings->selectedItems().isEmpty();
    if (m_selection->count() == 1) {
        Shape *only = m_selection->shapes.first();
        if (only && only->type() != Shape::Kind_Bitmap && only->type() != Shape::Kind_Group && only->toPath()) {
            QVector<Shape *> pieces;
            only->convertToPaths(pieces, 0.1f);
            in.singleHasSubPaths = pieces.size() > 1;
            qDeleteAll(pieces);
        }
    }
    if (m_actionTargets.isEmpty()) {
        for (QAction *a : findChildren<QAction *>())
            if (!a->objectName().isEmpty())
                m_actionTargets.insert(a->objectName(), a);
    }
    for (const ActionStates::Row &row : ActionStates::compute(in)) {
        const QLatin1String name(row.name);
        if (name == QLatin1String("sizeControl"))
            sizeControl->setEnabled(row.enabled);
        else if (name == QLatin1String("positionControl"))
            positionControl->setEnabled(row.enabled);
        else if (name == QLatin1String("scaleControl"))
            scaleControl->setEnabled(row.enabled);
        else if (name == QLatin1String("rotateEdit"))
            rotateEdit->setEnabled(row.enabled);
        else if (QObject *target = m_actionTargets.value(QString(name)))
            static_cast<QAction *>(target)->setEnabled(row.enabled);
    }
}

// ---- Selection, tool and shape-state commands

void MainWindow::setSelection(const QVector<Shape *> &shapes)
{
    m_selection->assign(shapes);
    SendLaserEvent(LE_SelectionChanged);
}

void MainWindow::deleteSelection(bool cut)
{
    m_selectionCommands->deleteSelection(cut);
}

void MainWindow::selectOpenShapes(bool scanLayersOnly)
{
    m_selectionCommands->selectOpenShapes(scanLayersOnly);
}

bool MainWindow::applyBoolean(int mode)
{
    return m_selectionCommands->applyBoolean(mode);
}

void MainWindow::unlockShapes(const QVector<Shape *> &shapes, bool outermost)
{
    m_selectionCommands->unlockShapes(shapes, outermost);
}

void MainWindow::selectNextShape(bool forward)
{
    forward ? m_selectionCommands->selectNext() : m_selectionCommands->selectPrev();
}

void MainWindow::setHighlitMessage(const QString &text, bool strong)
{
    messageLabel->setText(text);
    QPalette palette = messageLabel->palette();
    if (!m_highlightActive)
        m_normalMessageColour = palette.color(QPalette::Window);
    palette.setBrush(QPalette::Window, strong ? QColor(160, 255, 255) : QColor(192, 255, 192));
    messageLabel->setPalette(palette);
    messageLabel->setAutoFillBackground(true);
    statusBar()->repaint();
    m_highlightActive = true;
}

void MainWindow::ClearHighlitMessage_Slot()
{
    if (!m_highlightActive)
        return;
    messageLabel->setText(QString());
    QPalette palette = messageLabel->palette();
    palette.setBrush(QPalette::Window, m_normalMessageColour);
    messageLabel->setPalette(palette);
    statusBar()->repaint();
    m_highlightActive = false;
}

void MainWindow::setCanvasTextEntry(bool active)
{
    ui->ewEdit->setTextEntryActive(active);
}

float MainWindow::filletRadius() const
{
    return radiusEntry ? radiusEntry->valueInUnits(QNumEntry::Units_Millimetres) : 0.0f;
}

void MainWindow::setFilletRadiusVisible(bool visible)
{
    // A widget a tool bar holds shows and hides through the bar's action for it.
    for (QWidget *w : {static_cast<QWidget *>(radiusLabel), static_cast<QWidget *>(radiusEntry)}) {
        if (!w)
            continue;
        bool viaAction = false;
        if (auto *bar = qobject_cast<QToolBar *>(w->parentWidget()))
            for (QAction *a : bar->actions())
                if (bar->widgetForAction(a) == w) {
                    a->setVisible(visible);
                    viaAction = true;
                }
        if (!viaAction)
            w->setVisible(visible);
    }
}

void MainWindow::setCaptureCameraImageEnabled(bool enabled)
{
    ui->actionCapture_Camera_Image->setEnabled(enabled);
}

// The measure tool's results dialog lives as long as the tool is chosen.
void MainWindow::openMeasureDialog()
{
    if (m_modeless->raiseOpen())
        return;
    auto *dialog = new MeasureToolDialog(this);
    if (auto *measure = dynamic_cast<MeasureTool *>(ui->ewEdit->tool()))
        measure->setDialog(dialog);
    openModeless(dialog, &MainWindow::action_measureToolClosed, centralWidget());
}

void MainWindow::closeMeasureDialog()
{
    if (currentToolId != 20)
        return;
    if (auto *measure = dynamic_cast<MeasureTool *>(ui->ewEdit->tool()))
        measure->setDialog(nullptr);
    if (QWidget *dialog = m_modeless->dialog())
        dialog->close();
}
