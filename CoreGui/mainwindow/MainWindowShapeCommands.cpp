/*
 * Builds the command services that work on the selection and forwards the shape menu's actions to
 * them. buildShapeCommands gives the services pointers and callbacks into the window, so they can
 * read the canvas, device and preferences when a command runs; it has to run before a slot here
 * uses one of those services. Most slots then just pick a service method and its flags. The offset
 * and text dialogs stay open beside the canvas: m_modeless lends the canvas a tool when they open,
 * and the closing slot gives it back and completes the work.
 */
#include "MainWindow.h"

#include "ArrangeCommands.h"
#include "LaserMoves.h"
#include "LaserPanel.h"
#include "AutoSave.h"
#include "CleanupCommands.h"
#include "ConvertCommands.h"
#include "CutBuilder.h"
#include "ConvertToBitmapDialog.h"
#include "DeviceProfile.h"
#include "DialogCommands.h"
#include "DialogCommands_Window.h"
#include "OffsetDialog.h"
#include "EditWindow.h"
#include "DeviceSession.h"
#include "KeyboardModifiers.h"
#include "LaserPanel.h"
#include "LaserEvent.h"
#include "ModelessDialogs.h"
#include "NestHost_Window.h"
#include "OutputModes.h"
#include "Palette.h"
#include "Prefs.h"
#include "PnCDialog.h"
#include "PrintCutCommands.h"
#include "ProjectDocument.h"
#include "ProgramPointers.h"
#include "Protocol.h"
#include "SelectionCommands.h"
#include "ShapeList.h"
#include "UndoManager.h"
#include "WindowCanvasHost.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QTimer>

// The commands that reshape the selection: each slot forwards to its widget-free service.

void MainWindow::buildShapeCommands()
{
    // Ctrl with a move-to command moves the laser there instead of the shapes.
    m_laserMoves = std::make_unique<LaserMoves>(m_laser->machineControl(), m_moveDock);
    // ArrangeCommands gets a bare pointer to m_laserMoves, so the laser moves have to be created
    // first and must stay alive while m_arrange can still use them.
    m_arrange = std::make_unique<ArrangeCommands>(&GlobalUndoManager, m_selection.get(), m_prefs.get(),
                                                  m_laserMoves.get());
    // The callbacks below capture the window and run when a command calls them, not now. The
    // service must therefore not outlive the window, and state such as the current layer is looked
    // up afresh at each call.
    ConvertCommands::Context convert;
    convert.undo = &GlobalUndoManager;
    convert.selection = m_selection.get();
    // The address of the global document pointer is passed, not the document itself, so a project
    // opened later is reached without building the service again.
    convert.document = &CurrentDocument;
    convert.prefs = m_prefs.get();
    // True stops the timer and false restarts it. A command that pauses also has to resume, or
    // autosave stays off until something else restarts it.
    convert.pauseAutoSave = [this](bool pause) { pause ? stopAutoSaveTimer() : restartAutoSaveTimer(); };
    convert.setBusy = [this](bool busy) { m_canvasHost->busy = busy; };
    convert.showStatus = [this](const QString &text) { messageLabel->setText(text); };
    convert.currentLayer = [] { return currentLayerCutSetting(false); };
    convert.paletteEntry = [] { return currentPaletteEntry(); };
    // The rubber band and the converted cut follow the print-and-cut alignment the job uses.
    convert.outputTransform = [this] {
        // Without output modes, or without a transform from them, a default Transform2 is used, so
        // the caller gets a value to work with in either case.
        const Transform2 *t = m_outputModes ? m_outputModes->transformPointer() : nullptr;
        return t ? *t : Transform2();
    };
    // The dialog lives on the stack and borrows the rasterizer, which therefore has to last until
    // exec returns. Cancelling or closing the dialog gives false.
    convert.runBitmapDialog = [this](ShapeRasterizer &rasterizer, const QList<Shape *> &shapes) {
        ConvertToBitmapDialog dialog(this);
        dialog.setSource(&rasterizer, shapes);
        return dialog.exec() == QDialog::Accepted;
    };
    // The job's own bounds of the selection (output extents through the print-and-cut
    // alignment), so that the plan shown starts where a job of the selection would.
    convert.outputBounds = [this](Rect2 &bounds) {
        // A panel made just for this call, with cutSelected set, limits the bounds to the
        // selection whatever the window's own check box says. anyOutside is filled because the
        // call wants it, but it is not passed on.
        JobRoad::Panel selectionOnly;
        selectionOnly.cutSelected = true;
        bool anyOutside = false;
        return m_laser->road().computeOutputBounds(bounds, false, false, anyOutside, selectionOnly);
    };
    // Looked up at each call because CurrentProtocol can change with the device. With no protocol
    // the cast gives null, which the service has to expect.
    convert.planDevice = [] { return static_cast<CutPlanDevice *>(CurrentProtocol); };
    // Takes the transform by the same rule as outputTransform above. If the two differed, the plan
    // and the outline drawn for it would no longer line up.
    convert.build = [this](CutBuilder &plan, const QVector<Shape *> &shapes, Point2 origin) {
        const Transform2 *t = m_outputModes ? m_outputModes->transformPointer() : nullptr;
        plan.build(shapes, origin, static_cast<CutPlanDevice *>(CurrentProtocol), t ? *t : Transform2());
    };
    convert.optimizeChecked = [this] { return ui->cbOptimize->isChecked(); };
    // With no document the answer is false, so overlaps are kept.
    convert.removeOverlaps = [this] { return m_document && m_document->options.removeOverlaps; };
    // True needs a protocol that does not pause natively and a FastPausing setting that is not
    // off. With no current device fast keeps its starting value of true, so the protocol alone
    // decides.
    convert.fastPausing = [] {
        bool fast = true;
        if (CurrentDevice)
            CurrentDevice->GetBool("FastPausing", fast);
        return CurrentProtocol && !CurrentProtocol->PausesNatively() && fast;
    };
    // The context is moved into the service, so convert must not be used after this line.
    m_convert = std::make_unique<ConvertCommands>(std::move(convert));
    CleanupCommands::Context cleanup;
    cleanup.undo = &GlobalUndoManager;
    cleanup.selection = m_selection.get();
    cleanup.document = &CurrentDocument;
    cleanup.pauseAutoSave = [this](bool pause) { pause ? stopAutoSaveTimer() : restartAutoSaveTimer(); };
    // The cleanup context stores a bare pointer to the nest host, so the host is created first and
    // has to live as long as m_cleanup.
    m_nestHost = std::make_unique<NestHost_Window>(this);
    cleanup.nestHost = m_nestHost.get();
    // The URL and the mirror flags are read through callbacks, so a change in the preferences
    // counts for the next command without rebuilding the service.
    cleanup.nestToolUrl = [this] { return m_prefs->nestToolUrl; };
    cleanup.mirrorX = [this] { return m_prefs->mirrorX; };
    cleanup.mirrorY = [this] { return m_prefs->mirrorY; };
    m_cleanup = std::make_unique<CleanupCommands>(std::move(cleanup));
    DialogCommands::Context dialogs;
    // Created before the context is filled, because the context keeps a bare pointer to it;
    // m_dialogWindow has to outlive m_dialogCommands' use of it.
    m_dialogWindow = std::make_unique<DialogCommands_Window>(this);
    dialogs.dialogs = m_dialogWindow.get();
    dialogs.undo = &GlobalUndoManager;
    dialogs.selection = m_selection.get();
    dialogs.pauseAutoSave = [this](bool pause) { pause ? stopAutoSaveTimer() : restartAutoSaveTimer(); };
    dialogs.currentLayer = [] { return currentLayerCutSetting(false); };
    dialogs.refreshQuickSettings = [this] { RedrawQuickCutSettings(); };
    // The distance from Mode_Left is the index into the table: Mode_Left gives 0 and runs Align
    // Left, Mode_Left + 4 runs Align Centers. The mode must lie within the table's seven entries,
    // and the table's order has to change together with the enum's.
    dialogs.align = [this](int mode) {
        // In the order of AlignToolsHelper::Mode, from Mode_Left.
        static void (MainWindow::*const commands[])() = {
            &MainWindow::on_actionAlign_Left_triggered, &MainWindow::on_actionAlign_Right_triggered,
            &MainWindow::on_actionAlign_Top_triggered, &MainWindow::on_actionAlign_Bottom_triggered,
            &MainWindow::on_actionAlign_Centers_triggered, &MainWindow::on_actionAlign_Vertical_Centers_triggered,
            &MainWindow::on_actionAlign_Horizontal_Centers_triggered};
        (this->*commands[mode - AlignToolsHelper::Mode_Left])();
    };
    // Runs modally, so the context moved into the dialog only needs to hold until exec returns.
    dialogs.runAlignTools = [this](AlignToolsHelper::Context c) {
        AlignToolsHelper dialog(std::move(c), this);
        dialog.exec();
    };
    // The camera's background bitmap belongs to the canvas: a trace never deletes it.
    dialogs.cameraCapture = [this]() -> Shape * { return ui->ewEdit->backgroundCapture(); };
    m_dialogCommands = std::make_unique<DialogCommands>(std::move(dialogs));
    PrintCutCommands::Context printCut;
    printCut.selection = m_selection.get();
    // createPrintCutWizard hands the same m_printCutTargets to the wizard, so the menu commands
    // and the wizard work on one pair of targets.
    printCut.targets = m_printCutTargets;
    // Gives false with no protocol, and x and y are then left as the caller set them; they may be
    // used only after a true.
    printCut.readPosition = [](float &x, float &y) { return CurrentProtocol && CurrentProtocol->GetPositionXY(x, y); };
    printCut.device = [this]() -> const DeviceProfile * { return m_laser ? m_laser->device().profile() : nullptr; };
    printCut.firstAction = ui->actionSet_First_Target_Position;
    printCut.secondAction = ui->actionSet_Second_Target_Position;
    printCut.alignAction = ui->actionAlign_Output_to_Targets;
    // This and the next callback use m_outputModes directly, so the output modes have to exist
    // before a target command runs.
    printCut.updateTransform = [this] { m_outputModes->updatePrintAndCutTransform(); };
    printCut.updateIcons = [this] { m_outputModes->updateOutputModeIcons(); };
    printCut.repaint = [] { SendLaserEvent(LE_Repaint); };
    m_printCut = std::make_unique<PrintCutCommands>(std::move(printCut));
}

// Builds the wizard without showing it; the caller opens it. Its target and reset buttons go
// through the window's own menu slots, so a target set in the wizard takes the same path as one
// set from the menu.
PnCDialog *MainWindow::createPrintCutWizard()
{
    PnCDialog::Context c;
    c.setFirstTarget = [this] { on_actionSet_First_Target_Position_triggered(); };
    c.setSecondTarget = [this] { on_actionSet_Second_Target_Position_triggered(); };
    // Triggered rather than checked, so the other alignment is turned off as from the menu.
    const auto align = [this](QAction *action) {
        // Both targets must be valid, and the action must still be off: trigger() toggles a
        // checkable action, so triggering one that is on would switch the alignment off.
        if (m_printCutTargets[0].valid && m_printCutTargets[1].valid && !action->isChecked())
            action->trigger();
    };
    // align is captured by copy. It is a local of this function, and a reference would dangle once
    // the wizard is returned and calls back.
    c.alignScaled = [this, align] { align(ui->actionAlign_Output_to_Targets); };
    c.alignUnscaled = [this, align] { align(ui->actionAlign_Output_to_Targets_no_scaling); };
    c.reset = [this] { on_actionReset_Print_Cut_triggered(); };
    c.repaint = [] { SendLaserEvent(LE_Repaint); };
    c.moveLaserTo = [this](Point2 p) { moveLaserTo(p); };
    c.selection = m_selection.get();
    c.targets = m_printCutTargets;
    return new PnCDialog(this, std::move(c));
}

// Shows the actions in a menu at the mouse pointer and waits until it closes; a null entry becomes
// a separator. The result of exec is not needed, because the chosen action fires its own slot. The
// temporary menu does not own the actions, so they survive it.
void MainWindow::runActionMenu(const QList<QAction *> &actions)
{
    QMenu menu(this);
    for (QAction *a : actions) {
        if (a)
            menu.addAction(a);
        else
            menu.addSeparator();
    }
    menu.exec(QCursor::pos());
}

// The seven align slots are also called through the table in buildShapeCommands, which is how the
// align tools dialog reaches them.
void MainWindow::on_actionAlign_Left_triggered() { m_arrange->alignLefts(); }
void MainWindow::on_actionAlign_Right_triggered() { m_arrange->alignRights(); }
void MainWindow::on_actionAlign_Vertical_Centers_triggered() { m_arrange->alignVerticalCentres(); }
void MainWindow::on_actionAlign_Top_triggered() { m_arrange->alignTops(); }
void MainWindow::on_actionAlign_Bottom_triggered() { m_arrange->alignBottoms(); }
void MainWindow::on_actionAlign_Horizontal_Centers_triggered() { m_arrange->alignHorizontalCentres(); }
void MainWindow::on_actionAlign_Centers_triggered() { m_arrange->AlignShapesCenters(); }

// The first flag picks equal gaps (true) or evenly placed centers (false), the second the
// horizontal (true) or vertical (false) direction. Horizontal centers is thus false, true. The
// text names the command and has to match the flags.
void MainWindow::on_actionDistribute_Horizontal_Centered_triggered()
{
    m_arrange->DistributeShapes(false, true, QStringLiteral("horizontal centers"));
}

void MainWindow::on_actionDistribute_Horizontal_Spaced_triggered()
{
    m_arrange->DistributeShapes(true, true, QStringLiteral("horizontal spaced"));
}

void MainWindow::on_actionDistribute_Vertical_Centered_triggered()
{
    m_arrange->DistributeShapes(false, false, QStringLiteral("vertical centers"));
}

void MainWindow::on_actionDistribute_Vertical_Spaced_triggered()
{
    m_arrange->DistributeShapes(true, false, QStringLiteral("vertical spaced"));
}

// Shapes lined up in a horizontal row share a height on the page, so the choices are top, middle
// and bottom; the vertical menu below offers left, middle and right.
void MainWindow::on_actionAlign_Horizontally_triggered()
{
    runActionMenu({ui->actionAlign_Top, ui->actionAlign_Horizontal_Centers, ui->actionAlign_Bottom});
}

void MainWindow::on_actionAlign_Vertically_triggered()
{
    runActionMenu({ui->actionAlign_Left, ui->actionAlign_Vertical_Centers, ui->actionAlign_Right});
}

void MainWindow::on_actionDistribute_Horizontally_triggered()
{
    runActionMenu({ui->actionDistribute_Horizontal_Spaced, ui->actionDistribute_Horizontal_Centered});
}

void MainWindow::on_actionDistribute_Vertically_triggered()
{
    runActionMenu({ui->actionDistribute_Vertical_Spaced, ui->actionDistribute_Vertical_Centered});
}

// The null entry draws the line between the commands that move the shapes and those that move the
// laser.
void MainWindow::on_actionMove_Selection_triggered()
{
    runActionMenu({ui->actionMove_to_Page_Center, ui->actionMove_to_Upper_Left, ui->actionMove_to_Upper_Right,
                   ui->actionMove_to_Lower_Left, ui->actionMove_to_Lower_Right, ui->actionMove_to_Laser_Position,
                   ui->actionMove_to_Left, ui->actionMove_to_Right, ui->actionMove_to_Top, ui->actionMove_to_Bottom,
                   nullptr, ui->actionMove_Laser_to_Selection_Center, ui->actionMove_Laser_to_Upper_Left_of_Selection,
                   ui->actionMove_Laser_to_Upper_Right_of_Selection, ui->actionMove_Laser_to_Lower_Left_of_Selection,
                   ui->actionMove_Laser_to_Lower_Right_of_Selection, ui->actionMove_Laser_to_Top_of_Selection,
                   ui->actionMove_Laser_to_Bottom_of_Selection, ui->actionMove_Laser_to_Left_of_Selection,
                   ui->actionMove_Laser_to_Right_of_Selection});
}

// The two numbers name a point of the page: -1, 0 and 1 run from left to right and from bottom to
// top, so upper left is -1, 1. The false asks for the shapes to move; moveLaserToSelection passes
// true to move the laser instead.
void MainWindow::on_actionMove_to_Page_Center_triggered() { m_arrange->MoveToAnchor(0, 0, false); }
void MainWindow::on_actionMove_to_Upper_Left_triggered() { m_arrange->MoveToAnchor(-1, 1, false); }
void MainWindow::on_actionMove_to_Upper_Right_triggered() { m_arrange->MoveToAnchor(1, 1, false); }
void MainWindow::on_actionMove_to_Lower_Left_triggered() { m_arrange->MoveToAnchor(-1, -1, false); }
void MainWindow::on_actionMove_to_Lower_Right_triggered() { m_arrange->MoveToAnchor(1, -1, false); }
// The edge variant works along one axis: the non-zero number names the side, and the zero marks
// the axis that is left alone. Left is -1, 0 and Top is 0, 1.
void MainWindow::on_actionMove_to_Left_triggered() { m_arrange->MoveToAnchorEdge(-1, 0, false); }
void MainWindow::on_actionMove_to_Right_triggered() { m_arrange->MoveToAnchorEdge(1, 0, false); }
void MainWindow::on_actionMove_to_Top_triggered() { m_arrange->MoveToAnchorEdge(0, 1, false); }
void MainWindow::on_actionMove_to_Bottom_triggered() { m_arrange->MoveToAnchorEdge(0, -1, false); }

void MainWindow::on_actionMake_same_width_triggered() { m_arrange->SameWidth(); }
void MainWindow::on_actionMake_same_height_triggered() { m_arrange->SameHeight(); }
void MainWindow::on_actionMove_H_Together_triggered() { m_arrange->MoveShapesTogether('h'); }
void MainWindow::on_actionMove_V_Together_triggered() { m_arrange->MoveShapesTogether('v'); }
void MainWindow::on_actionBreak_apart_triggered() { m_arrange->BreakApartShapes(); }

void MainWindow::on_actionFlip_Horizontal_triggered() { m_arrange->flip(true); }
void MainWindow::on_actionFlip_Vertical_triggered() { m_arrange->flip(false); }
// Takes radians, with positive angles turning clockwise, as the two slots below show.
void MainWindow::rotateSelection(float angleRad) { m_arrange->rotateSelection(angleRad); }
// 1.5707964 is half of pi, a quarter turn; the counter-clockwise slot passes the same value
// negated.
void MainWindow::on_actionRotate_90_Clockwise_triggered() { rotateSelection(1.5707964f); }
void MainWindow::on_actionRotate_90_Counter_Clockwise_triggered() { rotateSelection(-1.5707964f); }
void MainWindow::on_actionMirror_Across_Line_triggered() { m_arrange->mirrorAcrossLine(); }
void MainWindow::on_actionGroup_triggered() { m_arrange->groupSelection(); }
void MainWindow::on_actionUngroup_triggered() { m_arrange->ungroupSelection(); }
// The first flag is the direction, true for forward; the second goes the whole way instead of one
// step. Push to back is therefore false, true.
void MainWindow::on_actionPush_backward_in_draw_order_triggered() { m_arrange->changeDrawOrder(false, false); }
void MainWindow::on_actionPush_forward_in_draw_order_triggered() { m_arrange->changeDrawOrder(true, false); }
void MainWindow::on_actionPush_to_back_triggered() { m_arrange->changeDrawOrder(false, true); }
void MainWindow::on_actionPush_to_front_triggered() { m_arrange->changeDrawOrder(true, true); }

// The widget with the keyboard focus is passed along as it stands at the moment of the command; it
// is null when no widget of the application has the focus.
void MainWindow::on_actionSelect_All_triggered() { m_selectionCommands->selectAll(QApplication::focusWidget()); }
void MainWindow::on_actionInvert_Selection_triggered() { m_selectionCommands->invertSelection(); }
void MainWindow::on_actionSelect_layer_vectors_triggered() { m_selectionCommands->selectLayerShapes(); }
void MainWindow::on_actionSelect_Contained_Shapes_triggered() { m_selectionCommands->selectContainedShapes(); }
void MainWindow::on_actionSelect_shapes_smaller_than_selected_triggered() { m_selectionCommands->selectSmallerShapes(); }
void MainWindow::on_actionLock_Selected_Shapes_triggered() { m_selectionCommands->lockSelection(true); }
void MainWindow::on_actionUnlock_Selected_Shapes_triggered() { m_selectionCommands->lockSelection(false); }

void MainWindow::on_actionFrame_Selection_triggered()
{
    // The zoom wants two opposite corners while frameRect gives a corner and a size: a rectangle
    // at 10, 20 that is 30 wide and 40 high becomes 10, 20 and 40, 60.
    const Rect2 r = m_selectionCommands->frameRect();
    ui->ewEdit->zoomToRect(Point2(r.x, r.y), Point2(r.x + r.width, r.y + r.height));
}

void MainWindow::on_actionConvert_to_Path_triggered() { m_convert->convertToPath(); }
void MainWindow::on_actionClose_Path_triggered() { m_convert->closePaths(); }
void MainWindow::on_actionWeld_Shapes_triggered() { m_convert->weld(); }
void MainWindow::on_actionAuto_Join_selected_shapes_triggered() { m_convert->autoJoin(); }
void MainWindow::on_actionAuto_Group_triggered() { m_convert->autoGroup(); }
void MainWindow::on_actionCut_Shapes_triggered() { m_convert->cutShapes(); }
void MainWindow::on_actionRubber_band_outline_from_selection_triggered() { m_convert->hullOutline(); }
void MainWindow::on_actionConvert_to_cut_triggered() { m_convert->convertToCut(); }

void MainWindow::on_actionDelete_Duplicate_Shapes_triggered() { m_cleanup->deleteDuplicates(); }
void MainWindow::on_actionDelete_Overlapping_Lines_triggered() { m_cleanup->deleteOverlappingLines(); }
// on_actionCrop_Image_triggered calls this slot and then the flatten slot inside one undo group,
// so both have to finish their work before they return.
void MainWindow::on_actionApply_Crop_Path_to_Image_triggered() { m_cleanup->applyCropPath(); }
void MainWindow::on_actionRemove_Crop_from_Image_triggered() { m_cleanup->removeCrop(); }
void MainWindow::on_actionFlatten_Image_Crop_triggered() { m_cleanup->flattenCrop(); }
void MainWindow::on_actionApply_Path_to_Text_triggered() { m_cleanup->applyPathToText(); }
void MainWindow::on_actionRemove_Backup_Path_triggered() { m_cleanup->removeBackupPaths(); }
void MainWindow::on_actionFlatten_Array_triggered() { m_cleanup->flattenArray(); }
void MainWindow::on_actionNest_Selected_triggered() { m_cleanup->nestSelected(); }

// Ctrl+Offset applies the stored settings at once; otherwise the dialog previews them first.
void MainWindow::on_actionOffset_triggered()
{
    // This path returns before a tool is lent to the canvas, so there is nothing to give back.
    if (KeyboardModifiers::ctrlHeld()) {
        FinalizeOffset();
        return;
    }
    // Tested before beginTool: a modeless dialog that is already open comes to the front and keeps
    // the tool it was given.
    if (m_modeless->raiseOpen())
        return;
    // The canvas can still be panned and zoomed over the preview.
    m_modeless->beginTool(10, true);
    // The listed widgets stay usable while the dialog is open. If it cannot be opened, the closing
    // slot is not there to give the tool back, so it is done here.
    if (!openModeless(new OffsetDialog(m_prefs.get(), this), &MainWindow::actionOffset_closed,
                      QList<QWidget *>{centralWidget()}))
        m_modeless->endTool();
}

// A value of 0 means the dialog was dismissed: the tool is given back and the document gets no
// offset.
void MainWindow::actionOffset_closed(int value)
{
    auto *dialog = qobject_cast<OffsetDialog *>(m_modeless->dialog());
    m_modeless->endTool();
    if (dialog && value != 0) {
        // The previews leave the document before the offset is built from the stored choices.
        dialog->saveSettings();
        FinalizeOffset();
    }
}

// Both ways to an offset, the Ctrl shortcut and the closed dialog, end here and work from the
// stored settings. That is why the dialog has to save its choices before this call.
void MainWindow::FinalizeOffset()
{
    m_convert->finalizeOffset();
    restartAutoSaveTimer();
}

// The image, path and text dialogs answer through DialogCommands::Dialogs.
void MainWindow::on_actionTrace_Image_triggered() { m_dialogCommands->traceSelectedImage(); }
void MainWindow::on_actionAdjust_Image_triggered() { m_dialogCommands->adjustImage(); }
void MainWindow::on_actionCopy_Along_Path_triggered() { m_dialogCommands->copyAlongPath(); }

void MainWindow::Edit_Text_closed_callback(int value)
{
    // Read before endTool, while the record is as the closing dialog left it. With no dialog
    // recorded the edit is not ended here; ShowEditTextDialog ends it itself with 0 when opening
    // fails.
    const bool recorded = m_modeless->dialog() != nullptr;
    m_modeless->endTool();
    if (recorded)
        m_dialogCommands->endTextEdit(value);
}

// Has to be matched by restartAutoSaveTimer once the work is done.
void MainWindow::stopAutoSaveTimer() { m_autoSave->stop(); }
