/*
 * Answers the main window's menus, buttons, check boxes and shortcuts, passing nearly all the work
 * on to the services the window holds. Slots that change what is drawn first store the new state
 * and then send a laser event or update the canvas. Modeless dialogs follow one pattern: raiseOpen
 * refuses a second one, beginTool lends the canvas a tool, openModeless names the closing slot,
 * and endTool gives the tool back there or when opening fails. Modal dialogs that rework shapes
 * stop autosave and restart it afterwards. Flags such as suppressEdits and rotaryBoxUpdating keep
 * changes made by code from being taken for the user's.
 */
#include "MainWindow.h"
#include "MoveLaserWidget.h"
#include "CutLibraryWidget.h"
#include "ArrangeCommands.h"
#include "ArrayCommands.h"
#include "BitmapCommands.h"
#include "BridgeDiscoveryWizard.h"
#include "DockShapes.h"
#include "ImportCommands.h"
#include "UndoDuplicateShapes.h"
#include "ConvertCommands.h"
#include "LaserMoves.h"
#include "LaserPanel.h"
#include "UndoManager.h"

#include "BarCodeCreation.h"
#include "BarCodeShape.h"
#include "BarCodeWidget.h"
#include "EditTextDialog.h"
#include "TextShape.h"
#include "ToolFactory.h"
#include "GridArrayCommand.h"
#include "AlignToolsHelper.h"
#include "BooleanHelper.h"
#include "CloseShapesWidget.h"
#include "GridArrayDialog.h"
#include "OptimizeShapesDialog.h"
#include "CenterFinderDialog.h"
#include "PnCDialog.h"
#include "PrintCutCommands.h"
#include "RadialArrayCommand.h"
#include "RadialArrayDialog.h"
#include "SlotResizerDialog.h"
#include "TivaneDeviceInfo.h"
#include "SlotResizerTool.h"
#include "Prefs.h"
#include "ZTFont.h"

#include "AppFolders.h"
#include "BackupBrowser.h"
#include "BundleImportDialog.h"
#include "FileDialogs.h"
#include "ChoosePrefsImportFile.h"
#include "Core_MachineControl.h"
#include "FrameCommands.h"
#include "JobButtons.h"
#include "ProgramPointers.h"
#include "Protocol.h"
#include "ExportPrefsFile.h"
#include "MessageBoxes.h"
#include "RepeatMarking_Galvo.h"
#include "PrefsFile.h"
#include "DebugLog.h"
#include "DialogCommands.h"
#include "MeasureTool.h"
#include "FileDialogs.h"
#include "HotKeyEditor.h"
#include "KeyboardModifiers.h"
#include "DisplayUnits.h"
#include "EditCommands.h"
#include "EditWindow.h"
#include "FirstShow.h"
#include "CameraControlWidget.h"
#include "CameraTypeChooser.h"
#include "DeviceProfile.h"
#include "HelpData.h"
#include "LanguageSwitcher.h"
#include "LaserEvent.h"
#include "LaserPanel.h"
#include "MachineSettings.h"
#include "ProjectionSetupDialog.h"
#include "TaperWarpDialog.h"
#include "UndoGroup.h"
#include "ProgramPointers.h"
#include "ModelessDialogs.h"
#include "Prefs.h"
#include "PrefsBackupHandler.h"
#include "ProgramPointers.h"
#include "ProjectCommands.h"
#include "ProjectDocument.h"
#include "QNumEntry.h"
#include "QXYControl.h"
#include "ShapeList.h"
#include "SupportData.h"
#include "UndoChangeBarCodeSettings.h"
#include "UndoManager.h"
#include "Version.h"
#include "ViewCommands.h"
#include "WorkArea.h"
#include "ui_MainWindow.h"

#include "ProfileManager.h"
#include "Profiles.h"
#include "ProfilesMenu.h"

#include "DeviceSession.h"
#include "PreferencesApply.h"
#include "DialogLauncher.h"
#include "KivlaserCommands.h"
#include "LaunchCommands.h"
#include "OutputModes.h"
#include "Protocol.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDebug>
#include <QDesktopServices>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

// The slots: one-line forwards to the services. Those whose work arrives later do nothing yet.

void MainWindow::main_first_shown()
{
    updateProfilesMenu();
    // Read before run(), so that the steps below can tell the first show of the window from a
    // later one.
    const bool firstRun = !m_firstShow->hasRun();
    m_firstShow->run();
    // What went wrong with the preferences file is in front once the start's questions are done:
    // the console's words, or the status line's where the device shows no console.
    if (firstRun && !m_prefsWords.isEmpty()) {
        // The dock can be missing or hidden, and then the status line takes the words. They are
        // flattened to one line in a copy, because replace edits the string it is called on and
        // m_prefsWords has to stay as it is.
        QDockWidget *console = codeDock("dwConsole");
        if (console && console->isVisible())
            console->raise();
        else
            messageLabel->setText(QString(m_prefsWords).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
    // Not tied to firstRun, unlike the offer to restore that follows it.
    if (m_libraryDock)
        m_libraryDock->openDeviceLibrary();
    // Unsaved library edits a forced close kept come back over the library the device opened.
    if (firstRun && m_firstShow->firstInstance())
        m_firstShow->offerLibraryRestore();
}

void MainWindow::SwitchUnits()
{
    // The support height is read from its box and the current DistanceScale is passed before
    // SetDisplayUnits changes the units. The labels and the repaint come last, so that they show
    // the new ones.
    const int units = ViewCommands::switchUnits(*m_prefs, ui->sbSupportHeight->value(), DistanceScale);
    SetDisplayUnits(units);
    updateUnitLabels();
    SendLaserEvent(LE_Repaint);
}

void MainWindow::pbUnits_clicked(bool)
{
    // The switch runs from the event loop about 10 ms later, after the button's click has been
    // dealt with, rather than in the middle of it.
    QTimer::singleShot(10, this, &MainWindow::SwitchUnits);
}

void MainWindow::modeless_closed(int value)
{
    m_modeless->closed(value);
}

void MainWindow::recent_font_timer()
{
    // The timer repeats by itself, so it is stopped here to make one entry per pause in the font
    // choice. A font without a name, as before a first choice, is not recorded.
    recentFontTimer->stop();
    if (!m_usedFont.name.isNull() && m_prefs)
        m_prefs->addRecentFont(m_usedFont);
}

// Starting the timer again resets its 3 seconds, so a font counts as used once no other has
// followed it for that long. With font A at 0 s and font B at 2 s, the timer fires at 5 s and just
// B is added.
void MainWindow::noteFontUsed(const ZTFont &font)
{
    m_usedFont = PrefsFontEntry{font.kind, font.name};
    if (recentFontTimer)
        recentFontTimer->start(3000);
}

void MainWindow::slotLanguageChanged(QAction *action)
{
    if (!action)
        return;
    // The action carries its language in data(). The event is sent after the switch, so its
    // receivers already work with the new language.
    m_language->switchLanguage(action->data().toString(), m_prefs.get());
    SendLaserEvent(LE_DeviceChanged);
}

void MainWindow::on_JobOriginChanged(ALIGN_H h, ALIGN_V v)
{
    // While suppressEdits is set the control is being changed by code, and that must not be passed
    // on as a job origin the user chose.
    if (suppressEdits)
        return;
    m_laser->jobOriginChosen(h, v);
    updateWindowTitle(false);
}

// The read-outs show and edit about the chosen anchor from now on.
void MainWindow::on_EditOriginChanged(ALIGN_H h, ALIGN_V v)
{
    // The anchor is stored before updateSelectionActions, which refreshes what depends on it.
    m_editAnchorH = int(h);
    m_editAnchorV = int(v);
    updateSelectionActions();
}

void MainWindow::f1_action_triggered() { m_laser->buttons().f1(); }

void MainWindow::f2_action_triggered() { m_laser->buttons().f2(); }

void MainWindow::f3_action_triggered() { m_laser->buttons().f3(); }

void MainWindow::f4_action_triggered() { m_laser->buttons().f4(); }

void MainWindow::action_selectNext()
{
    // True walks forward through the shapes, false backward.
    selectNextShape(true);
}

void MainWindow::action_selectPrev()
{
    selectNextShape(false);
}

// Tab walks the shapes and, where the walk would go round to the other end, lets the keys go
// on to the docks: the canvas is no trap for the keyboard.
void MainWindow::canvasTab(bool forward)
{
    if (m_selectionCommands->hasNeighbour(forward)) {
        selectNextShape(forward);
        return;
    }
    // The key came as the canvas's shortcut, not as a Tab the widgets move the focus with: the
    // window is told the focus moves by key, so that the stop it reaches draws its focus.
    setAttribute(Qt::WA_KeyboardFocusChange);
    ui->ewEdit->passFocus(forward);
}

void MainWindow::canvasTabNext() { canvasTab(true); }

void MainWindow::canvasTabPrev() { canvasTab(false); }

// The preference is stored before the event goes out, so that whatever redraws the handles finds
// the new value. The scale, rotate and shear slots below work the same way.
void MainWindow::ShowMove_Clicked(bool checked)
{
    m_prefs->showMoveHandles = checked;
    SendLaserEvent(LE_SelectionGeometryChanged);
}

void MainWindow::ShowScale_Clicked(bool checked)
{
    m_prefs->showScaleHandles = checked;
    SendLaserEvent(LE_SelectionGeometryChanged);
}

void MainWindow::ShowRotate_Clicked(bool checked)
{
    m_prefs->showRotateHandles = checked;
    SendLaserEvent(LE_SelectionGeometryChanged);
}

void MainWindow::ShowShear_Clicked(bool checked)
{
    m_prefs->showShearHandles = checked;
    SendLaserEvent(LE_SelectionGeometryChanged);
}

void MainWindow::DockMoveAsGroup_Clicked(bool checked)
{
    // Needs no event: dockSelection passes the preferences to dockShapes, so the new value counts
    // from the next dock command.
    m_prefs->dockMoveAsGroup = checked;
}

void MainWindow::DockLockInner_Clicked(bool checked)
{
    m_prefs->dockLockInner = checked;
}

void MainWindow::DockPadding_Clicked(const QString &text)
{
    // The text is in whatever units are displayed, so it is ignored and the entry is asked for its
    // value in millimetres instead.
    Q_UNUSED(text);
    if (suppressEdits)
        return;
    const float padding = dockPaddingEntry->valueInUnits(QNumEntry::Units_Millimetres);
    // Differences under 0.001 mm are taken as rounding from the unit conversion and leave the
    // stored value alone: with 2.0 stored, 2.0004 changes nothing, while 2.01 is saved.
    if (qAbs(padding - m_prefs->dockPadding) >= 0.001f)
        m_prefs->dockPadding = padding;
}

// A partly checked box counts as on, since anything but Unchecked does.
void MainWindow::EnableRedLight_StateChanged(int value) { m_laser->setRedLightAlways(value != Qt::Unchecked); }

// The text dialog edits the first selected text live; the canvas pans meanwhile and takes no
// keys but its zoom keys, and the closing callback turns the edit into one step or undoes it.
void MainWindow::ShowEditTextDialog()
{
    // raiseOpen comes last in the test on purpose: with nothing selected the slot returns without
    // bringing another dialog to the front.
    if (!CurrentSelection || CurrentSelection->count() == 0 || m_modeless->raiseOpen())
        return;
    Shape *first = CurrentSelection->shapes.first();
    // The kind is checked before the static_cast below, which would otherwise treat another shape
    // as text.
    if (first->type() != Shape::Kind_Text)
        return;
    auto *text = static_cast<TextShape *>(first);
    m_modeless->beginTool(ToolId_ViewDrag, true);
    auto *dialog = new EditTextDialog(this);
    // The edit begins before the dialog is given the text. The dialog changes the shape live, so
    // the state to go back to has to be taken first.
    m_dialogCommands->beginTextEdit(text);
    dialog->setTextShape(text);
    if (!openModeless(dialog, &MainWindow::Edit_Text_closed_callback, QList<QWidget *>{centralWidget()})) {
        // Opening failed, so the closing callback will not finish the edit: it is ended with 0,
        // which takes it back, and then the tool is returned.
        m_dialogCommands->endTextEdit(0);
        m_modeless->endTool();
        return;
    }
    dialog->show();
}

void MainWindow::on_actionEditText_triggered()
{
    // Chooses the text tool on the canvas. The similarly named on_actionEdit_Text_triggered opens
    // the dialog for the selected text instead.
    setTool(6);
}

void MainWindow::on_actionEdit_BarCode_triggered()
{
    // Works on exactly one selected shape; the first test also covers a missing selection.
    if (!CurrentSelection || CurrentSelection->count() != 1)
        return;
    Shape *shape = CurrentSelection->shapes.first();
    // Another kind of shape returns before raiseOpen is asked, so an open dialog is not brought
    // forward for it. The kind check is also what makes the cast below valid.
    if (shape->type() != Shape::Kind_BarCode || m_modeless->raiseOpen())
        return;
    auto *dialog = new BarCodeWidget(m_prefs.get(), this);
    dialog->loadFromShape(static_cast<BarCodeShape *>(shape));
    // No tool is lent to the canvas here, and so EditBarCode_CallBack has none to give back.
    openModeless(dialog, &MainWindow::EditBarCode_CallBack, centralWidget());
}

void MainWindow::on_pbStart_clicked() { m_laser->buttons().start(); }

void MainWindow::on_pbStop_clicked() { m_laser->buttons().stop(); }

void MainWindow::on_pbFrame_clicked()
{
    // The text names the command for the refusal message, and a true means the command was
    // refused. The outline frame, Home and the origin move ask in the same way.
    if (!m_laser->buttons().refusedWhileBusy(tr("a frame")))
        m_laser->frames().frame();
}

void MainWindow::on_doWindowSizeCheck()
{
    checkWindowSize();
}

void MainWindow::CheckLinuxArch() { }

void MainWindow::on_action_New_triggered()
{
    // A false from closeProject, as when the user wants to keep the open project, stops here and
    // no new one is made.
    if (m_projects->closeProject())
        m_projects->createNewProject();
}

void MainWindow::on_action_Open_triggered()
{
    m_projects->openCommand();
}

void MainWindow::on_actionExit_triggered()
{
    close();
}

// Saving, previewing and starting go through the same runJob and differ in the mode, so a change
// to the job's road reaches them together.
void MainWindow::on_actionSave_cut_file_triggered() { m_laser->runJob(JobRoad::Mode_Save); }

void MainWindow::on_actionPrint_triggered() { ui->ewEdit->print(false); }

void MainWindow::on_actionPrint_Color_triggered() { ui->ewEdit->print(true); }

void MainWindow::on_actionOpen_prefs_folder_triggered()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(CachedPrefsDir()));
}

void MainWindow::on_actionExport_Prefs_triggered()
{
    const QStringList chosen = showFileDialog(this, tr("Export Prefences"),
                                              {tr("%1 Preferences (*.%2)").arg(QStringLiteral("Zentrel"), QStringLiteral("ztprefs"))},
                                              DocumentsDir(), FileDialog_Save, QString(), QStringLiteral("ztprefs"));
    // An empty list, or an empty first name, means the file dialog was cancelled.
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    // The export holds the state of this moment.
    storeUiStateInPrefs();
    QString message;
    // The preferences are written first and exported second. If writing fails, the export is not
    // tried, so an outdated file does not go out; message then holds the words of the step that
    // failed.
    if (!SavePrefsWithBackup(&message) || !ExportPrefsFile(chosen.first(), &message))
        ShowWarningMessage(tr("Export Preferences"), message);
}

void MainWindow::on_actionImport_Prefs_triggered()
{
    const QString chosen = ChoosePrefsImportFile(true, this);
    if (!chosen.isEmpty())
        importSettingsFile(chosen);
}

void MainWindow::on_actionLoad_Prefs_Backup_triggered()
{
    // Refused while a project with content is open. No document, or an empty one, lets the backup
    // be chosen.
    if (CurrentDocument && !CurrentDocument->isEmpty()) {
        ShowCriticalMessage(tr("Load Preferences Backup"), ActiveProjectPrefsRefusal(), false, true, this);
        return;
    }
    // Declared before the browser, which keeps a pointer to it, so it is destroyed after the
    // browser.
    const PrefsBackupHandler backups;
    BackupBrowser browser(&backups, this);
    if (browser.exec() == QDialog::Accepted && !browser.selectedPath().isEmpty())
        importSettingsFile(browser.selectedPath());
}

void MainWindow::on_actionNew_Window_triggered()
{
    LaunchInstance(CachedPrefsDir(), false, QString());
}

void MainWindow::on_actionProfile_Manager_triggered()
{
    // Profiles can be added or removed in the manager, so the menu is filled again once it
    // returns.
    RunProfileManager(false);
    updateProfilesMenu();
}

void MainWindow::updateProfilesMenu()
{
    QVariantMap profiles;
    QString error;
    // A failed read does not stop the fill below: the menu is built from whatever profiles holds,
    // and the error is just logged while debug logging is on.
    if (!ReadProfiles(profiles, error) && DebugLogging())
        qDebug() << "Profile load error:" << error;
    ProfilesMenu::fill(ui->menuProfiles, ui->actionProfile_Manager, profiles,
                       [](const QString &key) { ProfilesMenu::launch(key); });
}

void MainWindow::ProfileSelect_Triggered()
{
    // sender() is null when the slot is called directly and not through a signal; the cast then
    // gives null and nothing is launched.
    if (auto *action = qobject_cast<QAction *>(sender()))
        ProfilesMenu::launch(action->data().toString());
}

void MainWindow::on_actionExport_Vendor_Bundle_triggered()
{
    // The flag is what tells the vendor bundle (true) from the plain one (false); the dialog is
    // the same.
    m_launch->runSimple("BundleExportDialog", true);
}

void MainWindow::on_actionExport_Bundle_triggered()
{
    m_launch->runSimple("BundleExportDialog", false);
}

void MainWindow::on_actionImport_Bundle_triggered()
{
    // RunFileDialog takes the filter index by reference; what it leaves there is not used
    // afterwards.
    int filterIndex = 0;
    const QStringList chosen =
        RunFileDialog(this, tr("Import Bundle"),
                      {tr("%1 Bundle (*.%2 *.%3)").arg(QStringLiteral("Zentrel"), QStringLiteral("ztzip"), QStringLiteral("ztvendor"))},
                      filterIndex, DocumentsDir(), FileDialog_Open);
    if (!chosen.isEmpty() && !chosen.first().isEmpty())
        OpenBundle(m_prefs.get(), chosen.first(), this, bundleImportHost());
}

void MainWindow::on_actionUndo_triggered()
{
    // Two gates: the tool in use has to allow undo, so that a shape is not changed under a tool
    // still working on it, and there has to be a step to undo. Redo follows the same rule.
    if (EditCommands::undoAllowed(ui->ewEdit->tool()) && GlobalUndoManager.canUndo())
        GlobalUndoManager.undo();
}

void MainWindow::on_actionRedo_triggered()
{
    if (EditCommands::undoAllowed(ui->ewEdit->tool()) && GlobalUndoManager.canRedo())
        GlobalUndoManager.redo();
}

void MainWindow::on_actionDelete_triggered()
{
    deleteSelection(false);
}

void MainWindow::on_actionDuplicate_triggered()
{
    // The shapes are not copied here. The new undo step stands for the whole command, so adding it
    // to the manager is what carries the duplication out and records it.
    if (CurrentSelection && CurrentSelection->count() > 0)
        GlobalUndoManager.addUndo(new UndoDuplicateShapes(CurrentSelection->shapes));
}


void MainWindow::on_actionSelect_open_vectors_triggered()
{
    // False takes all layers' open shapes, while the slot below passes true to keep to those set
    // to scan.
    selectOpenShapes(false);
}

void MainWindow::on_actionSelect_open_shapes_set_to_scan_triggered()
{
    selectOpenShapes(true);
}

// The node highlight tool shows the vertices of the selection while the dialog works on them.
void MainWindow::on_actionOptimize_selected_shapes_triggered()
{
    // Although this dialog is modal, it borrows the canvas tool as the modeless ones do, so it has
    // to give way to one that is open.
    if (m_modeless->raiseOpen())
        return;
    m_modeless->beginTool(12);
    {
        // The block ends the dialog's life before endTool puts the former tool back.
        OptimizeShapesDialog dialog(this);
        dialog.exec();
    }
    m_modeless->endTool();
}

void MainWindow::on_actionClose_selected_shapes_with_tolerance_triggered()
{
    // exec runs an event loop in which the autosave timer could still fire, so autosave is stopped
    // for as long as the dialog may have shapes half changed. The block destroys the dialog before
    // the timer starts again.
    stopAutoSaveTimer();
    {
        CloseShapesWidget dialog(this);
        dialog.exec();
    }
    restartAutoSaveTimer();
}

void MainWindow::on_actionConvert_to_Bitmap_triggered() { m_convert->convertToBitmap(); }

void MainWindow::on_actionEdit_Text_triggered() { ShowEditTextDialog(); }

void MainWindow::on_actionCrop_Image_triggered()
{
    // The group makes one undo step, named Crop Image, out of the two commands. The crop has to be
    // applied before it can be flattened, and endGroup has to be reached or later edits would join
    // the group.
    GlobalUndoManager.beginGroup();
    GlobalUndoManager.setGroupName(QStringLiteral("Crop Image"));
    on_actionApply_Crop_Path_to_Image_triggered();
    on_actionFlatten_Image_Crop_triggered();
    GlobalUndoManager.endGroup();
}

void MainWindow::on_actionEdit_Array_triggered()
{
    // Without a selected array the pointer is null and the slot does nothing.
    if (ArrayShape *array = ArrayCommands(&GlobalUndoManager, m_selection.get()).selectedArray())
        editVirtualArray(array);
}

// The array commands are built for the one call and dropped again. They keep nothing between
// calls, so the selection they see is the present one.
void MainWindow::on_actionAdd_To_Array_triggered() { ArrayCommands(&GlobalUndoManager, m_selection.get()).addToArray(); }

void MainWindow::on_actionRemove_From_Array_triggered()
{
    ArrayCommands(&GlobalUndoManager, m_selection.get()).removeFromArray();
}

void MainWindow::on_actionDuplicate_Array_triggered()
{
    ArrayCommands(&GlobalUndoManager, m_selection.get()).duplicateArray();
}

void MainWindow::on_actionExit_Array_triggered() { ArrayCommands(&GlobalUndoManager, m_selection.get()).exitArray(); }

void MainWindow::on_actionSubtract_triggered()
{
    // The number selects the operation: 0 subtracts, 1 intersects and 2 unites. The values must
    // agree with what booleanCommand expects.
    m_selectionCommands->booleanCommand(0);
}

void MainWindow::on_actionIntersection_triggered()
{
    m_selectionCommands->booleanCommand(1);
}

void MainWindow::on_actionUnion_triggered()
{
    m_selectionCommands->booleanCommand(2);
}

// A shortcut reaches these slots even while the menu shows the action unavailable.
void MainWindow::on_actionBoolean_Tools_triggered()
{
    if (!ui->actionBoolean_Tools->isEnabled())
        return;
    BooleanHelper::Context c;
    c.undo = &GlobalUndoManager;
    c.selection = m_selection.get();
    c.prefs = m_prefs.get();
    // The dialog applies its result through the window's own applyBoolean and gets back whether it
    // worked, instead of carrying its own version of the operation.
    c.applyBoolean = [this](int mode) { return applyBoolean(mode); };
    // Autosave rests while the dialog tries out operations on the document, and starts again after
    // the block has destroyed the dialog.
    stopAutoSaveTimer();
    {
        BooleanHelper dialog(std::move(c), this);
        dialog.exec();
    }
    restartAutoSaveTimer();
}

void MainWindow::on_actionAlignment_Tools_triggered()
{
    if (ui->actionAlignment_Tools->isEnabled())
        m_dialogCommands->alignTools();
}

void MainWindow::on_actionGrid_Array_triggered()
{
    // arrayToEdit gives null unless the selection is an array to edit; the same dialog then opens
    // without one.
    editVirtualArray(GridArrayCommand::arrayToEdit(CurrentSelection));
}

// array may be null, for a dialog that starts without an existing array. Both array commands come
// through here, so the tool and the closing slot are the same for them.
void MainWindow::editVirtualArray(ArrayShape *array)
{
    if (m_modeless->raiseOpen())
        return;
    // The canvas can still be panned and zoomed meanwhile.
    m_modeless->beginTool(10, true);
    auto *dialog = new GridArrayDialog(this, true, array, m_prefs.get());
    // The laser dock is listed beside the canvas, so it stays usable while the dialog is open. If
    // opening fails, the closing slot does not run for this dialog and the tool is given back
    // here.
    if (!openModeless(dialog, &MainWindow::actionGrid_Array_closed, QList<QWidget *>{centralWidget(), ui->dwLaser}))
        m_modeless->endTool();
}

void MainWindow::actionGrid_Array_closed(int value)
{
    // The tool goes back before finish works on the dialog with its result. Autosave restarts
    // last, once the document has its final state.
    m_modeless->endTool();
    GridArrayCommand::finish(qobject_cast<GridArrayDialog *>(m_modeless->dialog()), value);
    restartAutoSaveTimer();
}

// A selection of one virtual array edits that array instead.
void MainWindow::on_actionCircularArray_triggered()
{
    if (ArrayShape *array = GridArrayCommand::arrayToEdit(CurrentSelection)) {
        editVirtualArray(array);
        return;
    }
    if (m_modeless->raiseOpen())
        return;
    m_modeless->beginTool(10, true);
    if (!openModeless(new RadialArrayDialog(m_prefs.get(), this), &MainWindow::actionCircularArray_closed,
                      QList<QWidget *>{centralWidget(), ui->dwLaser}))
        m_modeless->endTool();
}

void MainWindow::actionCircularArray_closed(int value)
{
    const bool recorded = m_modeless->dialog() != nullptr;
    m_modeless->endTool();
    RadialArrayCommand::finish(qobject_cast<RadialArrayDialog *>(m_modeless->dialog()), value);
    if (!recorded)
        restartAutoSaveTimer();
}

void MainWindow::on_actionResize_Slots_triggered()
{
    if (m_modeless->raiseOpen())
        return;
    // The slot resizer tool shows what the dialog's resizer finds.
    m_modeless->beginTool(21, true);
    auto *dialog = new SlotResizerDialog(this);
    // With no selection object the dialog gets an empty list rather than a null.
    dialog->setSelection(CurrentSelection ? CurrentSelection->shapes : QVector<Shape *>());
    // The tool borrows the resizer that lives inside the dialog, so the tool must be gone before
    // the dialog is. The cast gives null if the canvas holds another tool, and then there is
    // nothing to link.
    if (auto *tool = dynamic_cast<SlotResizerTool *>(ui->ewEdit->tool()))
        tool->setResizer(&dialog->resizer());
    if (!openModeless(dialog, &MainWindow::actionResize_Slots_closed, QList<QWidget *>{centralWidget()}))
        m_modeless->endTool();
}

void MainWindow::actionResize_Slots_closed(int value)
{
    // Comes first because the resizer tool still points into the dialog. A value of 0 skips
    // finish, so the slots stay as they were.
    m_modeless->endTool();
    auto *dialog = qobject_cast<SlotResizerDialog *>(m_modeless->dialog());
    if (dialog && value != 0)
        dialog->finish();
    restartAutoSaveTimer();
}

void MainWindow::on_actionCenter_Finder_triggered()
{
    if (m_modeless->raiseOpen())
        return;
    auto *dialog = new CenterFinderDialog(this);
    dialog->setProtocol(CurrentProtocol);
    // The dialog moves the head through the window's moveLaserTo and so needs no machine control
    // of its own.
    dialog->moveLaserTo = [this](Point2 p) { moveLaserTo(p); };
    // openWithMoveDock begins the tool itself, which is why none is begun here although the
    // closing slot ends one.
    openWithMoveDock(dialog, &MainWindow::actionCenter_Finder_closed);
}

void MainWindow::actionCenter_Finder_closed(int value)
{
    Q_UNUSED(value);
    m_modeless->endTool();
}

// The user closed the measure dialog while its tool is chosen: the tool lets go of the dialog,
// which is deleted next, and the Selection tool returns once the dialog is forgotten. Choosing
// another tool has let go of it already.
void MainWindow::action_measureToolClosed(int value)
{
    Q_UNUSED(value);
    // The cast gives null when another tool is on the canvas. A measure tool without a dialog has
    // already let go of it, so both cases return.
    auto *measure = dynamic_cast<MeasureTool *>(ui->ewEdit->tool());
    if (!measure || !measure->dialog())
        return;
    measure->setDialog(nullptr);
    // The zero timer lets the closing dialog finish first. The window is the timer's context, so
    // the call is dropped if the window goes away before it.
    QTimer::singleShot(0, this, [this] {
        // Checked again at this later moment, since another tool may have been chosen in the
        // meantime and must not be replaced.
        if (currentToolId == 20)
            setTool(1);
    });
}

// The numbers name a point of the selection: -1, 0 and 1 run from left to right and from bottom to
// top, so 0, 0 is the center and -1, 1 the upper left. The last argument is true for the four
// sides, where a single axis counts.
void MainWindow::on_actionMove_Laser_to_Selection_Center_triggered() { moveLaserToSelection(0, 0, false); }

void MainWindow::on_actionMove_Laser_to_Upper_Left_of_Selection_triggered() { moveLaserToSelection(-1, 1, false); }

void MainWindow::on_actionMove_Laser_to_Upper_Right_of_Selection_triggered() { moveLaserToSelection(1, 1, false); }

void MainWindow::on_actionMove_Laser_to_Lower_Left_of_Selection_triggered() { moveLaserToSelection(-1, -1, false); }

void MainWindow::on_actionMove_Laser_to_Lower_Right_of_Selection_triggered() { moveLaserToSelection(1, -1, false); }

void MainWindow::on_actionMove_Laser_to_Top_of_Selection_triggered() { moveLaserToSelection(0, 1, true); }

void MainWindow::on_actionMove_Laser_to_Bottom_of_Selection_triggered() { moveLaserToSelection(0, -1, true); }

void MainWindow::on_actionMove_Laser_to_Left_of_Selection_triggered() { moveLaserToSelection(-1, 0, true); }

void MainWindow::on_actionMove_Laser_to_Right_of_Selection_triggered() { moveLaserToSelection(1, 0, true); }

// The dock directions are numbered 0 right, 1 left, 2 up and 3 down, as dockDirection expects
// them.
void MainWindow::on_actionDock_Left_triggered() { dockSelection(1); }

void MainWindow::on_actionDock_Right_triggered() { dockSelection(0); }

void MainWindow::on_actionDock_Up_triggered() { dockSelection(2); }

void MainWindow::on_actionDock_Down_triggered() { dockSelection(3); }

// The direction is the screen's; a mirrored axis turns it into the machine's.
void MainWindow::dockSelection(int direction)
{
    // Remembered even when nothing is selected and the docking below is skipped.
    m_lastDockDirection = ViewCommands::dockDirection(direction, m_prefs->mirrorX, m_prefs->mirrorY);
    if (CurrentSelection && CurrentSelection->count() > 0)
        dockShapes(CurrentSelection->shapes, m_lastDockDirection, *m_prefs,
                   [this](const QString &text, int kind) { onProtocolMessage(text, kind); });
}

void MainWindow::on_actionSelect_triggered()
{
    // setTool takes the tool's number. 1 is the Selection tool, which action_measureToolClosed
    // also returns to.
    setTool(1);
}

void MainWindow::on_actionDraw_Lines_triggered()
{
    setTool(2);
}

void MainWindow::on_actionRectangle_triggered()
{
    setTool(3);
}

void MainWindow::on_actionEllipse_triggered()
{
    setTool(4);
}

void MainWindow::on_actionPolygon_triggered()
{
    setTool(5);
}

void MainWindow::on_actionEditNodes_triggered()
{
    setTool(11);
}

void MainWindow::on_actionScissors_triggered()
{
    setTool(18);
}

void MainWindow::on_actionAddTabs_triggered()
{
    setTool(19);
}

void MainWindow::on_actionPan_Drag_View_triggered()
{
    // The same tool number that the offset and array dialogs lend the canvas so it can be panned
    // under their preview.
    setTool(10);
}

void MainWindow::on_actionCreate_BarCode_triggered()
{
    setTool(9);
}

void MainWindow::on_actionPosition_Laser_triggered()
{
    setTool(7);
}

void MainWindow::on_actionStart_Points_triggered()
{
    setTool(13);
}

void MainWindow::on_actionRound_Corners_triggered()
{
    setTool(8);
}

void MainWindow::on_actionPathTree_Debug_triggered()
{
    setTool(22);
}

void MainWindow::on_actionMeasure_triggered()
{
    // action_measureToolClosed compares currentToolId with this number, so the two have to change
    // together.
    setTool(20);
}

void MainWindow::on_actionTwo_Point_Rotate_Scale_triggered()
{
    setTool(14);
}

void MainWindow::on_actionWarp_Selection_triggered()
{
    setTool(15);
}

void MainWindow::on_actionDeform_Selection_triggered()
{
    setTool(16);
}

void MainWindow::on_actionShape_Maker_triggered()
{
    setTool(17);
}

void MainWindow::CreateBarCode_CallBack(int value)
{
    auto *dialog = qobject_cast<BarCodeWidget *>(m_modeless->dialog());
    // The dialog's values are written just when it still shows the bar code that is pending, and
    // before finish, which settles that shape. Testing shape() first keeps a dialog without a
    // shape from matching when nothing is pending.
    if (value != 0 && dialog && dialog->shape() && dialog->shape() == m_barCodes->pending())
        dialog->writeCurrentValues(m_barCodes->pending());
    m_barCodes->finish(value);
}

void MainWindow::EditBarCode_CallBack(int value)
{
    auto *dialog = qobject_cast<BarCodeWidget *>(m_modeless->dialog());
    // A closed dialog with nothing changed adds no step to the history.
    if (value != 1 || !dialog || !dialog->shape() || !dialog->isChanged())
        return;
    // The step receives the dialog's new values, and the shape is not touched directly, so the
    // change and its undo go the same way. The event follows because new content can change the
    // bar code's size.
    GlobalUndoManager.addUndo(new UndoChangeBarCodeSettings(dialog->shape(), dialog->content(), dialog->contentMode(),
                                                            dialog->variableOffset(), dialog->settings()));
    SendLaserEvent(LE_SelectionGeometryChanged);
}

void MainWindow::on_actionSettingsMenu_triggered()
{
    on_actionSettings_triggered();
}

void MainWindow::on_actionSettingsTool_triggered()
{
    on_actionSettings_triggered();
}

void MainWindow::on_actionSettings_triggered() { m_prefsApply->run(); }

void MainWindow::on_ewEdit_customContextMenuRequested(const QPoint &pos)
{
    // The pointer owns the menu, so it is deleted on return. A null means there is nothing to
    // offer at this position.
    std::unique_ptr<QMenu> menu(buildCanvasContextMenu(pos));
    if (!menu)
        return;
    // exec does not return until the menu closes, and a chosen action fires its slot before that.
    // Such a slot therefore sees the flag set and can use the stored position, which is the place
    // of the click and not where the mouse went afterwards.
    m_contextMenuOpen = true;
    m_contextMenuPos = QCursor::pos();
    menu->exec(m_contextMenuPos);
    m_contextMenuOpen = false;
}

void MainWindow::on_actionZoom_to_Page_triggered()
{
    // The page reaches from 0, 0 to the work area's size, read at the time of the command so that
    // a device with another bed is framed correctly.
    ui->ewEdit->zoomToRect(Point2(0.0f, 0.0f), Point2(WorkArea::instance().width, WorkArea::instance().height));
}

void MainWindow::on_actionZoom_In_triggered()
{
    // 1.25 and the 0.8 used for zooming out are reciprocals: 1.25 times 0.8 is 1, so one step in
    // and one step out return to the same scale.
    ui->ewEdit->zoomBy(1.25f);
}

void MainWindow::on_actionZoom_Out_triggered()
{
    ui->ewEdit->zoomBy(0.8f);
}

void MainWindow::on_actionView_Wireframe_Coarse_triggered()
{
    // The first flag is smooth, the second filled, so coarse wireframe is false, false. The event
    // comes after the preference is stored, so the canvas redraws in the new mode.
    ViewCommands::setViewMode(*m_prefs, false, false);
    SendLaserEvent(LE_ViewChanged);
}

void MainWindow::on_actionView_Wireframe_Smooth_triggered()
{
    ViewCommands::setViewMode(*m_prefs, true, false);
    SendLaserEvent(LE_ViewChanged);
}

void MainWindow::on_actionView_Filled_Coarse_triggered()
{
    ViewCommands::setViewMode(*m_prefs, false, true);
    SendLaserEvent(LE_ViewChanged);
}

void MainWindow::on_actionView_Filled_Smooth_triggered()
{
    ViewCommands::setViewMode(*m_prefs, true, true);
    SendLaserEvent(LE_ViewChanged);
}

void MainWindow::on_actionToggle_Wireframe_Filled_triggered()
{
    ViewCommands::toggleFilled(*m_prefs);
    SendLaserEvent(LE_ViewChanged);
}

void MainWindow::on_actionDebug_Drawing_triggered(bool checked)
{
    ui->ewEdit->debugDrawing = checked;
    ui->ewEdit->update();
    // The three overlay actions are shown just while debug drawing is on. Hiding them does not
    // clear their flags, so an overlay chosen before is still chosen when they come back.
    for (QAction *overlay : {ui->actionDebug_BezierPoints, ui->actionDebug_BoundingBox, ui->actionDebug_ClosingPrim})
        overlay->setVisible(checked);
}

void MainWindow::on_actionDebug_BezierPoints_triggered(bool checked)
{
    ui->ewEdit->debugBezierPoints = checked;
    ui->ewEdit->update();
}

void MainWindow::on_actionDebug_BoundingBox_triggered(bool checked)
{
    ui->ewEdit->debugBoundingBox = checked;
    ui->ewEdit->update();
}

void MainWindow::on_actionDebug_ClosingPrim_triggered(bool checked)
{
    ui->ewEdit->debugClosingPrim = checked;
    ui->ewEdit->update();
}

void MainWindow::on_actionShow_Properties_triggered()
{
    // The dock is found by its object name and has to keep that name; if it is not found, nothing
    // happens.
    if (QDockWidget *dock = findChild<QDockWidget *>(QStringLiteral("dwShapeProperties"))) {
        dock->show();
        dock->raise();
    }
}

void MainWindow::on_pbShowLaserPos_clicked(bool checked)
{
    // The canvas changes at once, and the preference keeps the same choice; both have to be set or
    // they would disagree.
    ui->ewEdit->setShowLaserPosition(checked);
    m_prefs->showLaserPosition = checked;
}

void MainWindow::on_actionToggle_Side_Panels_triggered()
{
    // Shows the panels if they are hidden now and hides them otherwise.
    setSidePanelsVisible(sidePanelsHidden());
}

void MainWindow::on_actionReset_to_Default_Layout_triggered()
{
    resetToDefaultLayout();
}

void MainWindow::on_pbSaveToUFile_clicked() { m_laser->buttons().save(); }

void MainWindow::on_pbRunFile_clicked() { m_laser->buttons().run(); }

void MainWindow::on_pbSendFile_clicked() { m_laser->buttons().send(); }


void MainWindow::on_pbDevices_customContextMenuRequested(const QPoint &pos)
{
    Q_UNUSED(pos);
    // A right click on the button reconnects and opens no menu, so the position is not used.
    m_laser->reconnect();
}

void MainWindow::on_pbPause_clicked() { m_laser->buttons().pauseResume(); }

void MainWindow::on_pbHome_clicked()
{
    if (m_laser->buttons().refusedWhileBusy(tr("Home")))
        return;
    // machineControl() can give null, and the command is then dropped.
    if (Core_MachineControl *mc = machineControl())
        mc->HomeXY_clicked();
}

void MainWindow::on_pbHomeAlternate_clicked() { on_pbHome_clicked(); }

void MainWindow::on_pbGotoUserOrigin_clicked()
{
    if (m_laser->buttons().refusedWhileBusy(tr("a move to the origin")))
        return;
    if (Core_MachineControl *mc = machineControl())
        mc->GoToUserOrigin();
}

void MainWindow::on_cbSerialPort_popupShown() { m_laser->portListOpening(); }

void MainWindow::on_cbSerialPort_currentIndexChanged(int value)
{
    Q_UNUSED(value);
    // This signal also comes when code changes or fills the list, while activated, below, comes
    // from the user's choice alone. The panel is told of the two separately so it can tell them
    // apart.
    m_laser->portIndexChanged();
}

void MainWindow::on_cbSerialPort_activated(int value)
{
    Q_UNUSED(value);
    m_laser->portPicked();
}

void MainWindow::on_cbDeviceList_currentIndexChanged(int value)
{
    Q_UNUSED(value);
    // The two notes enclose the device switch, so that the library dock can tell a load the switch
    // causes from one the user asks for. Both have to run even if the laser panel is not there.
    if (m_libraryDock)
        m_libraryDock->noteDeviceSwitched();
    if (m_laser)
        m_laser->deviceChosen();
    // Else every later failed load, the user's own opening of a library too, would go unsaid.
    if (m_libraryDock)
        m_libraryDock->noteDeviceSwitchEnded();
}

void MainWindow::on_cbOptimize_clicked(bool checked) { m_laser->optimizeClicked(checked); }

void MainWindow::on_pbOptimizationSettings_clicked()
{
    runToolDialog("OptimizationSettingsDialog2");
}

void MainWindow::on_actionPreview_triggered() { m_laser->runJob(JobRoad::Mode_Preview); }

void MainWindow::on_cbCutOrigin_currentIndexChanged(int value)
{
    Q_UNUSED(value);
    // The box can change its index before the laser panel exists, so the panel is checked first.
    if (m_laser)
        m_laser->startFromChosen();
}

void MainWindow::on_cbCutSelected_clicked(bool checked) { m_laser->cutSelectedClicked(checked); }

void MainWindow::on_cbSelectionOrigin_clicked(bool checked) { m_laser->selectionOriginClicked(checked); }

void MainWindow::on_pbOFrame_clicked()
{
    if (!m_laser->buttons().refusedWhileBusy(tr("a frame")))
        m_laser->frames().outlineFrame();
}

// The bridge search from its second page; the address it finds becomes the current device's.
void MainWindow::on_pbRescan_clicked()
{
    DeviceProfile *profile = m_laser->device().profile();
    if (!profile)
        return;
    BridgeDiscoveryWizard wizard(this);
    wizard.setStartId(1);
    if (wizard.exec() != QDialog::Accepted || wizard.resultAddress.isEmpty())
        return;
    // The new address is stored in the profile before reconnecting, because the connection is made
    // from the current device's profile. A cancelled search, or one without an address, returns
    // above and leaves the profile alone.
    profile->Info = wizard.resultAddress;
    m_laser->reconnect();
}

void MainWindow::on_cbDeviceList_customContextMenuRequested(const QPoint &pos)
{
    Q_UNUSED(pos);
    // The message appears just when the call reports that the default was changed.
    if (m_laser->makeCurrentDeviceDefault())
        messageLabel->setText(tr("Default device changed"));
}

// The action tells the panel whether the Start button is on show; isVisibleTo judges that relative
// to the window, so a minimised window does not count as a hidden button.
void MainWindow::on_actionStartLaser_triggered() { m_laser->buttons().startAction(ui->pbStart->isVisibleTo(this)); }

void MainWindow::on_actionSend_to_Laser_triggered()
{
    // The menu and shortcut follow the button: what is hidden or disabled for the device cannot be
    // started from here either. The origin, frame and rubber band actions below use the same test.
    if (ui->pbSendFile->isVisibleTo(this) && ui->pbSendFile->isEnabled())
        m_laser->buttons().send();
}

void MainWindow::on_actionPause_Laser_triggered() { m_laser->buttons().pauseResume(); }

void MainWindow::on_actionStop_Laser_triggered() { m_laser->buttons().stop(); }

void MainWindow::on_actionHome_Laser_triggered()
{
    // A galvo has no homing move, so the action is limited to other protocols.
    if (CurrentProtocol && !CurrentProtocol->IsGalvo())
        on_pbHome_clicked();
}

void MainWindow::on_actionGo_to_User_Origin_triggered()
{
    if (ui->pbGotoUserOrigin->isVisibleTo(this) && ui->pbGotoUserOrigin->isEnabled())
        on_pbGotoUserOrigin_clicked();
}

void MainWindow::on_actionFrame_Laser_triggered()
{
    if (ui->pbFrame->isVisibleTo(this) && ui->pbFrame->isEnabled())
        on_pbFrame_clicked();
}

void MainWindow::on_actionRubber_Band_Frame_Laser_triggered()
{
    if (ui->pbOFrame->isVisibleTo(this) && ui->pbOFrame->isEnabled())
        on_pbOFrame_clicked();
}

void MainWindow::on_cbSerialPort_customContextMenuRequested(const QPoint &pos) { m_laser->showPortMenu(pos); }

void MainWindow::on_SerialExcludePort() { m_laser->applyPortAction(LaserPanel::ExcludePort); }

void MainWindow::on_SerialIncludePort() { m_laser->applyPortAction(LaserPanel::IncludePort); }

void MainWindow::on_SerialShowExcluded() { m_laser->applyPortAction(LaserPanel::ShowExcluded); }

void MainWindow::on_SerialHideExcluded() { m_laser->applyPortAction(LaserPanel::HideExcluded); }

// The numbers give the direction, with x growing to the right and y growing upward; the distance
// comes from the Move dock.
void MainWindow::on_actionJog_Laser_Left_triggered() { jogLaser(-1, 0); }

void MainWindow::on_actionJog_Laser_Right_triggered() { jogLaser(1, 0); }

void MainWindow::on_actionJog_Laser_Down_triggered() { jogLaser(0, -1); }

void MainWindow::on_actionJog_Laser_Up_triggered() { jogLaser(0, 1); }

// The shortcuts jog by the Move dock's distance as it stands: no modifier scaling.
void MainWindow::jogLaser(int dx, int dy)
{
    if (Core_MachineControl *mc = machineControl())
        mc->jogStep(float(dx), float(dy), false);
}

void MainWindow::on_actionGet_Controller_Info_triggered()
{
    Protocol *p = CurrentProtocol;
    // Returns without a message when there is no protocol or it has no information to offer; a
    // failed reading, by contrast, is reported in the same box in place of the information.
    if (!p || !p->HasControllerInfo())
        return;
    QString info;
    if (!p->ControllerInfo(info))
        info = tr("There was an error reading the status information from the controller.");
    ShowCriticalMessage(tr("Controller Status Info"), info, false, true, this);
}

void MainWindow::on_cbRotaryEnabled_stateChanged(int value)
{
    if (rotaryBoxUpdating)
        return;
    // switchRotary answers with the state that really holds, and the box is set to it. If the user
    // ticks the box and the switch gives false, the box is unticked again; that setChecked fires
    // this slot once more, and the flag makes the inner call return at once.
    const bool on = m_outputModes->switchRotary(value != 0);
    rotaryBoxUpdating = true;
    ui->cbRotaryEnabled->setChecked(on);
    rotaryBoxUpdating = false;
}

void MainWindow::on_cbCylCorEnabled_stateChanged(int value)
{
    Protocol *p = m_laser->device().protocol();
    bool on = false;
    // Also returns when the protocol already is in the wanted state, so setting the box to match
    // the device does not send the setting again.
    if (!p || !p->SupportsCylinderCorrection() || (p->IsCylinderCorrectionOn(on) && on == (value != 0)))
        return;
    p->SetCylinderCorrectionOn(value != 0 ? 1 : 0);
    // Switching the correction on turns the competing output modes off; switching it off leaves
    // them alone. The icons are updated after both.
    if (value != 0)
        m_outputModes->turnOffOtherOutputModes(OutputModes::Mode_Cylinder);
    m_outputModes->updateOutputModeIcons();
}

void MainWindow::on_actionDevice_Settings_triggered()
{
    m_launch->deviceSettings();
}

void MainWindow::on_actionMachine_Settings_triggered()
{
    runToolDialog("MachineSettings");
}

void MainWindow::on_actionUpload_new_Firmware_triggered()
{
    m_kivlaser->updateFirmware();
}

void MainWindow::on_actionMove_to_Laser_Position_triggered()
{
    // The alignment comes from the document's options, so without a document there is no anchor to
    // place on the laser.
    if (!m_laser || !m_document)
        return;
    LaserMoves moves(m_laser->machineControl(), m_moveDock);
    moves.moveSelectionToLaser(*m_selection, GlobalUndoManager, m_prefs.get(), m_document->options.alignH(),
                               m_document->options.alignV());
}

// The print-and-cut wizard and the center finder call this to move the head; without a laser panel
// it does nothing.
void MainWindow::moveLaserTo(Point2 target)
{
    if (!m_laser)
        return;
    LaserMoves moves(m_laser->machineControl(), m_moveDock);
    moves.moveLaserTo(target);
}

// Reuses the page placement commands with their last flag true, so that the laser goes to the
// point and the shapes stay. Upper left, -1, 1 without edge, becomes MoveToAnchor(-1, 1, true).
void MainWindow::moveLaserToSelection(int fx, int fy, bool edge)
{
    if (!m_laser)
        return;
    // Declared before the commands, which hold a pointer to it, so it is destroyed after them.
    LaserMoves moves(m_laser->machineControl(), m_moveDock);
    ArrangeCommands commands(&GlobalUndoManager, m_selection.get(), m_prefs.get(), &moves);
    if (edge)
        commands.MoveToAnchorEdge(fx, fy, true);
    else
        commands.MoveToAnchor(fx, fy, true);
}

void MainWindow::on_actionEdit_Calibration_Value_triggered()
{
    m_kivlaser->editCalibrationValue();
}

void MainWindow::on_actionRotary_Setup_triggered()
{
    if (!m_laser->device().protocol()) {
        ShowWarningMessage(tr("No device configured"), tr("You have not selected a device from the devices list"));
        return;
    }
    // A galvo has a setup dialog of its own. The rotary state is applied after the dialog, since
    // it may have changed there, and the icons are updated from the result.
    runToolDialog(m_laser->protocolIsGalvo() ? "RotarySetupDialog_Galvo" : "RotarySetupDialog");
    m_outputModes->applyDeviceRotaryState(true);
    m_outputModes->updateOutputModeIcons();
}

void MainWindow::on_actionFeeder_Setup_triggered()
{
    runToolDialog("FeederOptions");
}

void MainWindow::on_actionCylinderProject_triggered()
{
    Protocol *p = m_laser->device().protocol();
    if (!p) {
        ShowWarningMessage(tr("No device configured"), tr("You have not selected a device from the devices list"));
        return;
    }
    // A device that cannot do the correction is passed over silently; the message above is for
    // having no device at all.
    if (!p->SupportsCylinderCorrection())
        return;
    DialogLauncher::Inputs in;
    in.parent = this;
    in.protocol = p;
    in.device = m_laser->device().profile();
    // The values are read out of the dialog, so the launcher has to call this while the dialog
    // still exists. The cast relies on the name given to run below being that of
    // ProjectionSetupDialog.
    const auto store = [p](QDialog *d, int result) {
        auto *dialog = static_cast<ProjectionSetupDialog *>(d);
        if (result == QDialog::Accepted)
            p->SetCylinderCorrection(dialog->enabled, dialog->axis, dialog->diameter, dialog->mirrorDistance,
                                     dialog->convex);
    };
    if (m_dialogs->run(QStringLiteral("ProjectionSetupDialog"), in, store) == QDialog::Accepted) {
        // Accepting the dialog does not mean the correction is on, as it can be switched off
        // there. The protocol is asked, and the other modes are turned off just when it reports
        // the correction as on.
        bool on = false;
        if (p->IsCylinderCorrectionOn(on) && on)
            m_outputModes->turnOffOtherOutputModes(OutputModes::Mode_Cylinder);
    }
    m_outputModes->updateOutputModeIcons();
}

void MainWindow::on_actionPrint_and_Cut_triggered()
{
    on_actionPnCWizard_triggered();
    m_outputModes->updateOutputModeIcons();
}

void MainWindow::on_actionPnCWizard_triggered()
{
    if (m_modeless->raiseOpen())
        return;
    // The wizard is created after the raiseOpen test, so none is built when a dialog is already
    // open.
    openWithMoveDock(createPrintCutWizard(), &MainWindow::actionPnCWizard_closed);
}

void MainWindow::actionPnCWizard_closed(int value)
{
    Q_UNUSED(value);
    m_modeless->endTool();
}

// The head is jogged into place meanwhile: the canvas and the Move dock stay usable.
void MainWindow::openWithMoveDock(QDialog *dialog, void (MainWindow::*onClosed)(int))
{
    // Callers have to ask raiseOpen first, because this replaces the canvas tool with the
    // Selection tool without looking. Their closing slots have to call endTool.
    m_modeless->beginTool(1);
    m_moveDock->show();
    m_moveDock->raise();
    if (!openModeless(dialog, onClosed, QList<QWidget *>{centralWidget(), m_moveDock}))
        m_modeless->endTool();
}

void MainWindow::on_actionSet_First_Target_Position_triggered() { m_printCut->setFirstTarget(); }

void MainWindow::on_actionSet_Second_Target_Position_triggered() { m_printCut->setSecondTarget(); }

void MainWindow::on_actionReset_Print_Cut_triggered() { m_printCut->reset(); }

void MainWindow::on_actionAlign_Output_to_Targets_triggered(bool checked)
{
    // The two alignments exclude each other, though both may be off. setChecked does not emit
    // triggered, so the other action's slot is not run and the update below happens once.
    if (checked)
        ui->actionAlign_Output_to_Targets_no_scaling->setChecked(false);
    alignOutputChanged();
}

void MainWindow::on_actionAlign_Output_to_Targets_no_scaling_triggered(bool checked)
{
    if (checked)
        ui->actionAlign_Output_to_Targets->setChecked(false);
    alignOutputChanged();
}

void MainWindow::alignOutputChanged()
{
    // The transform is renewed first, then an active alignment turns the competing modes off, and
    // the icons and the canvas follow, so that they show the final state.
    m_outputModes->updatePrintAndCutTransform();
    if (m_outputModes->alignmentChecked())
        m_outputModes->turnOffOtherOutputModes(OutputModes::Mode_PrintAndCut);
    m_outputModes->updateOutputModeIcons();
    SendLaserEvent(LE_Repaint);
}

void MainWindow::setFirstTargetChecked(bool checked)
{
    ui->actionSet_First_Target_Position->setChecked(checked);
}

void MainWindow::on_actionCalibrate_Camera_triggered()
{
    // The wizard captures through the same camera object the dock keeps open.
    if (m_cameraDock)
        m_cameraDock->closeCamera();
    m_launch->calibrateCameraLens();
    if (m_cameraDock)
        m_cameraDock->reopenCamera();
}

// Tries the camera the provider names, then the one last used with the current device. The result
// is empty when neither is known, and callers have to allow for that.
QString MainWindow::calibrationCameraId() const
{
    const QString id = m_cameraIdProvider ? m_cameraIdProvider() : QString();
    if (!id.isEmpty())
        return id;
    const DeviceProfile *profile = m_laser ? m_laser->device().profile() : nullptr;
    return profile ? profile->LastCamera : QString();
}

void MainWindow::on_actionCalibrate_Camera_Alignment_triggered()
{
    // Without a camera dock an empty id is passed on.
    startCameraAlignment(m_cameraDock ? m_cameraDock->currentCameraId() : QString());
}

void MainWindow::on_actionCamera_Chooser_triggered()
{
    runToolDialog("CameraChooser");
}

void MainWindow::on_actionCapture_Camera_Image_triggered()
{
    if (m_cameraDock)
        m_cameraDock->on_pbUpdateOverlay_clicked();
}

void MainWindow::on_actionScan_for_WIFI_Kivlaser_2_devices_triggered()
{
    on_actionFind_Wifi_Device_triggered();
}

void MainWindow::on_actionFind_Wifi_Device_triggered()
{
    runToolDialog("KivlaserWirelessWizard");
}

void MainWindow::on_actionCalibrate_Your_Kivlaser2_triggered()
{
    m_kivlaser->calibrate();
}

void MainWindow::on_actionClean_Your_Kivlaser2_Lens_triggered()
{
    m_kivlaser->cleanLens(false);
}

void MainWindow::on_actionClean_Your_Kivlaser2_Lens_2_triggered()
{
    m_kivlaser->cleanLens(true);
}

void MainWindow::on_actionTest_Fire_Kivlaser_triggered()
{
    m_kivlaser->testFire();
}

void MainWindow::on_actionFocus_Test_triggered()
{
    runToolDialog("FocusTest");
}

void MainWindow::on_actionInterval_Test_triggered()
{
    m_launch->intervalTest();
}

void MainWindow::on_actionLens_Correction_Test_triggered()
{
    runToolDialog("GalvoCorrectionTest");
}

void MainWindow::on_actionMaterial_Test_Galvo_triggered()
{
    m_launch->galvoMaterialTest();
}

void MainWindow::on_actionRepeat_Marking_triggered()
{
    Protocol *p = m_laser->device().protocol();
    if (!p)
        return;
    bool rotary = false;
    // The mode must be known to be on: when the protocol cannot tell, the command goes ahead.
    if (p->GetRotaryEnabled(rotary) && rotary) {
        ShowWarningMessage(tr("Rotary mode enabled"),
                           tr("You currently have rotary mode enabled.\nPlease disable rotary mode to use Repeat "
                              "Marking."),
                           false, true, this);
        return;
    }
    RepeatMarking_Galvo dialog(this);
    dialog.protocol = p;
    dialog.deviceProfile = m_laser->device().profile();
    // The dialog starts jobs through the window's laser panel, so a repeated mark runs by the same
    // road as the Start button and reports its result back.
    dialog.runJob = [this] { return m_laser->runJob(JobRoad::Mode_Start); };
    dialog.runAdvancedFrame = [this] {
        bool start = false;
        // The frame reports through start whether a job should follow. It begins as false, so a
        // frame that leaves it alone starts nothing.
        m_laser->frames().runAdvancedFrame(1, 1, 1, 0, &start);
        return start;
    };
    dialog.exec();
}

void MainWindow::on_actionTaper_Warp_triggered()
{
    DialogLauncher::Inputs in;
    in.parent = this;
    // On OK the last warp enters the history as one step; otherwise the dialog takes it back.
    m_dialogs->run(QStringLiteral("TaperWarpDialog"), in, [](QDialog *d, int result) {
        if (result != QDialog::Accepted)
            return;
        // The group is null when there was no warp to keep, and then the history gets no empty
        // step. Taking it out of the dialog hands it to the undo manager, so that it outlives the
        // dialog.
        if (UndoGroup *group = static_cast<TaperWarpDialog *>(d)->takeWarpGroup())
            GlobalUndoManager.addUndo(group);
    });
}

void MainWindow::on_action9_Point_Correction_triggered()
{
    // The calibration marks through a galvo protocol's neutral correction; others have none.
    Protocol *p = m_laser ? m_laser->device().protocol() : nullptr;
    if (!p || !p->IsGalvo())
        return;
    runToolDialog("GalvoCorrectionWizard");
}

void MainWindow::on_actionSave_Processed_Bitmap_triggered() { bitmapCommands().saveProcessedBitmap(); }

void MainWindow::on_actionRefresh_Image_triggered() { bitmapCommands().refreshImage(); }

// Returns a fresh object for a single command. The callback passes no file name along with the
// image; m_imports handles the saving.
BitmapCommands MainWindow::bitmapCommands()
{
    BitmapCommands::Context c;
    c.selection = m_selection.get();
    c.saveImage = [this](const QImage &image) { return m_imports->saveBitmap(image, QString()); };
    return BitmapCommands(std::move(c));
}

// The flag tells a plain replacement (false) from one fitted to the old image's place (true).
void MainWindow::on_actionReplace_Image_triggered() { m_dialogCommands->replaceImage(false); }

void MainWindow::on_actionReplace_Image_To_Fit_triggered() { m_dialogCommands->replaceImage(true); }

void MainWindow::on_actionEdit_Hotkeys_triggered()
{
    runToolDialog("HotKeyEditor");
}

void MainWindow::on_actionEdit_GameControllers_triggered() { }

void MainWindow::on_actionTest_QNumEntry_triggered() { }

void MainWindow::on_actionInspect_Project_Shapes_triggered() { }

void MainWindow::on_actionEnable_Debug_Log_toggled(bool checked)
{
    // updateProfilesMenu, for one, looks at this setting before it logs a failed read.
    SetDebugLogging(checked);
}

void MainWindow::on_actionGenerate_Support_Data_triggered()
{
    // With Ctrl and Shift held the command opens the help data viewer and leaves the clipboard
    // untouched.
    if (KeyboardModifiers::ctrlHeld() && KeyboardModifiers::shiftHeld()) {
        HelpData viewer(this);
        viewer.exec();
        return;
    }
    QGuiApplication::clipboard()->setText(CollectSupportData(QLatin1String(AppVersion), *m_prefs));
    ShowInfoMessage(tr("Support Data"), tr("Support Data has been copied to the clipboard. Please paste into support ticket."),
                    false, true, this);
}

void MainWindow::on_actionTivane_Device_Information_triggered()
{
    TivaneDeviceInfo dialog;
    // tivaneOf gives null when the current protocol is not of this kind, including when there is
    // none; the dialog is then not shown.
    if (auto *tivane = TivaneDeviceInfo::tivaneOf(CurrentProtocol)) {
        dialog.setProtocol(tivane);
        dialog.exec();
    }
}

void MainWindow::on_action_ShowNotes_triggered()
{
    runToolDialog("NotesDialog");
}
