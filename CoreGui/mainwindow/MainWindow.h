#pragma once

#include "Alignment.h"
#include "Point2.h"
#include "LayerPanelState.h"
#include "PrintCutTarget.h"
#include "PrefsFontEntry.h"
#include "ProtocolMessage.h"
#include "ProtocolMsgCallback.h"
#include "QNumEditChange.h"
#include "QXYControlChange.h"

#include <QColor>
#include <QHash>
#include <QMap>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class ArrangeCommands;
struct BundleImportHost;
class ArrayShape;
class AutoSave;
class BarCodeCreation;
class CanvasContextMenu;
class CanvasLaserMoves;
class CleanupCommands;
class ClipboardCommands;
class CommandPort;
class ConsoleWidget;
class ConvertCommands;
class DeviceProfile;
class DialogCommands;
class Heartbeat;
class WindowPollHost;
class CutLayerList;
class CutSetting;
class LayerCommands;
class LayerPalette;
class QuickCutSettings;
class EditCommands;
class FirstShow;
class ImportCommands;
class LanguageSwitcher;
class Core_MachineControl;
class LaserEventRouter;
class LaserMoves;
class LaserPanel;
class QDialog;
class OutputModes;
class ModelessDialogs;
class NestHost_Window;
class DialogCommands_Window;
class ShapePropertiesWidget;
class Prefs;
class PrintCutCommands;
class ProjectCommands;
class ProjectDocument;
class ProtocolMessageQueue;
class SelectionCommands;
class SelectionReadouts;
class Shape;
class ShapeList;
class SidePanels;
class ToolReturnTimer;
class WindowTitle;
class QAction;
class QCheckBox;
class QDockWidget;
class QLabel;
class QMenu;
class QModelIndex;
class QNumEdit;
class QNumEntry;
class QPushButton;
class QShortcut;
class SeenFocusChain;
class QSoundEffect;
class QTimer;
class QToolBar;
class QTranslator;
class QTreeWidgetItem;
class QUdpSocket;
class QXYControl;
class QTextOptions;
class OriginWidget;
class WindowCanvasHost;
class ZTFont;

namespace Ui {
class MainWindow;
}

// The program's main window: the composition root of the user interface. It builds the widgets,
// publishes itself as CurrentMainWindow and forwards every slot to the service that does the work.
class MainWindow : public QMainWindow, public QNumEditChange, public QXYControlChange, public ProtocolMsgCallback
{
    Q_OBJECT
    // Reads the services the window built, to check what it handed them.
    friend struct WindowWiringProbe;
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The docks that see every LaserEvent the window handles.
    void setMaterialLibraryDock(QObject *dock);
    void setShapePropertiesDock(QObject *dock);

    // Loads the preferences first unless alreadyLoaded; a failed load applies the defaults.
    void applyPreferences(bool alreadyLoaded);
    // Checks the Language menu's entry of the code; nothing when it has none.
    void checkLanguageAction(const QString &code);
    void applyUiFontSize(float pixels);
    void setToolbarIconSize(int step);
    void fixToolButtonSizes(QToolBar *bar, int iconSize);
    // A preferences file replaces the current one only when it reads as preferences; a settings
    // or vendor bundle opens the bundle import.
    void importSettingsFile(const QString &path);
    // The devices dialog's import: the file chosen without the overwrite question.
    void importPrefsFromDevicesDialog();
    // Lets the active device go before the profiles it was made from are replaced.
    void releaseActiveDevice();
    // What the bundle import reaches of this window.
    BundleImportHost bundleImportHost();
    // The refreshes that follow loading the preferences: title, docking options, unit labels.
    void postStartSetup();
    // The SHX fonts of the preferences' folder; false, with the fonts kept, when it is missing.
    bool reloadShxFonts();
    bool shxFolderMissing = false;
    // Stores the window state into the preferences and saves them; the result of the save.
    bool storeUiStateInPrefs();
    bool prefsLoadFailed() const { return m_prefsLoadFailed; }
    int jogButtonSize() const { return m_jogButtonSize; }

    // Window state: the stored place at the first show, dock visibility per device.
    void restoreWindowPosition();
    void restoreDockVisibility();
    void storeDockVisibility();
    void setSidePanelsVisible(bool visible);
    bool sidePanelsHidden() const;
    void resetDockLayout(bool lasersWithCuts);
    bool isWindowTallerThanScreen() const;
    // The window's least width is more than its screen's available width.
    bool isWindowWiderThanScreen() const;

    void updateWindowTitle(bool force);
    QString windowTitleText;
    void updateUnitLabels();
    void syncHeightSpinBoxes();
    void updateUndoRedoTexts();
    void setDocumentActionsEnabled(bool enable);
    void updateJobButtons();

    // Any thread: queued for the heartbeat.
    void onProtocolMessage(const QString &text, int kind);
    QList<ProtocolMessage> takeProtocolMessages();
    void updateSelectionActions();
    // The size, position, scale and rotation boxes as they read without a selection.
    void clearSelectionReadouts();
    void updateActionStates();

    ShapeList *selection() const { return m_selection.get(); }
    void setSelection(const QVector<Shape *> &shapes);
    void deleteSelection(bool cut);
    void selectOpenShapes(bool scanLayersOnly);
    bool applyBoolean(int mode);
    void unlockShapes(const QVector<Shape *> &shapes, bool outermost);
    void setHighlitMessage(const QString &text, bool strong);
    void setCanvasTextEntry(bool active);
    // A font given to texts: recorded as recent once it stays in use for 3 seconds.
    void noteFontUsed(const ZTFont &font);
    // The round-corners radius in millimetres; 0 without the entry.
    float filletRadius() const;
    void setFilletRadiusVisible(bool visible);
    void setCaptureCameraImageEnabled(bool enabled);
    // Selects a start-from mode of the origin box (2: absolute coordinates); nothing when current.
    void setStartFrom(int mode, bool ask);
    class CameraControlWidget *cameraDock() const { return m_cameraDock; }
    bool closing = false;
    void stopAutoSaveTimer();
    void restartAutoSaveTimer();
    bool isAutoSaveRunning() const;
    // The position-laser tool's return to the selection tool, which laser moves hold off.
    ToolReturnTimer &toolReturn() const;
    // The port of the local command socket on 127.0.0.1; 0 when it could not be bound.
    quint16 commandPort() const;
    // The command port's handlers, which the status tick feeds with the datagrams it reads.
    CommandPort *commandHandlers() const { return m_commandPort.get(); }
    Heartbeat *heartbeatService() const { return m_heartbeat.get(); }

    // Turns the unlocked selection about the whole selection's centre (radians).
    void rotateSelection(float angleRad);
    void setTool(int id);
    int currentTool() const { return currentToolId; }
    // The two print-and-cut targets, as the commands and the wizard set them.
    const PrintCutTarget *printCutTargets() const { return m_printCutTargets; }
    ProjectCommands *projectCommands() const { return m_projects.get(); }
    ImportCommands *importCommands() const { return m_imports.get(); }
    ClipboardCommands *clipboardCommands() const { return m_clipboard.get(); }
    AutoSave *autoSave() const { return m_autoSave; }
    void updateRecentProjectsMenu();
    // The cursor in world units when it is over the canvas (the context menu's point while it runs).
    bool cursorWorldPoint(bool useMenuPosition, Point2 *point) const;
    ModelessDialogs *modelessDialogs() const { return m_modeless.get(); }
    Core_MachineControl *machineControl() const;
    LaserPanel *laserPanel() const { return m_laser.get(); }
    // The factory of the menu commands' dialogs (tests put fakes in it).
    class DialogLauncher &dialogLauncher() const { return *m_dialogs; }
    // Who answers which camera the calibration commands start with (the camera dock); without
    // one, or when it answers empty, the device's last camera.
    void setCameraIdProvider(std::function<QString()> provider);
    // The camera alignment (mounting choice, then the matching wizard) with that camera; also
    // after the lens calibration, with the camera chosen there.
    void startCameraAlignment(const QString &cameraId);
    // The running update check's dialog, until it finishes.
    QDialog *currentUpdateDialog() const;
    // Opens a modeless tool dialog; the window's other children are disabled until it closes.
    void openModeless(QWidget *dialog, void (MainWindow::*onClosed)(int), QWidget *keepEnabled);
    // The same with several widgets kept enabled; false, with the open dialog raised and the
    // new one deleted, while another is recorded.
    bool openModeless(QWidget *dialog, void (MainWindow::*onClosed)(int), const QList<QWidget *> &keepEnabled);
    // Opens the grid array dialog for the virtual array, or for a new array when null.
    void editVirtualArray(ArrayShape *array);
    // The context menu of the canvas as it would open; the caller owns it.
    QMenu *buildCanvasContextMenu(const QPoint &canvasPos);
    bool contextMenuOpen() const { return m_contextMenuOpen; }
    bool monitorAsleep() const { return m_monitorAsleep; }
    // The machine direction of the last docking command (1 left, 0 right, 2 up, 3 down); the
    // docking of shapes itself arrives with the shape operations.
    int lastDockDirection() const { return m_lastDockDirection; }
    bool intervalEditing = false;
    bool suppressEdits = true;

    // The layer palette, the cut-layer list and the quick settings (MainWindowLayers.cpp).
    void setupCutListHeader();
    void buildLayerLists();
    void setCurrentPaletteIndex(int slot);
    void updatePaletteIcons();
    void refreshPaletteActionTip(int slot);
    void refreshPaletteActions();
    void resetLayerUseFlags();
    void checkLayerRefCounts();
    void clearLayerLists();
    void rebuildCutList();
    void checkLayerIndices(CutSetting *setting);
    CutSetting *selectedCutSetting() const;
    void selectFirstLayerRow();
    void selectLayerOfSelection();
    void fitLayerListToDevice();
    void assignLayer(int slot);
    LayerPanelState &layerPanelState() { return m_layerState; }
    CutLayerList *cutLayerList() const { return m_cutList.get(); }

    // The callback bases.
    void numEditChanged(QNumEdit *edit, float value) override;
    void xyControlChanged(QXYControl *control, bool isX, float valueMm) override;
    void PostMessage(const QString &text, int kind) override;

    // Run after the first show when no usable device exists; a plain pointer, so that a program
    // that drives the window itself (the window tests) can switch the prompt off before any
    // window is made.
    using DevicePrompt = void (*)(MainWindow *);
    static DevicePrompt firstStartDevicePrompt;
    // The once-a-day update check at the first show; tests that drive the window turn it off.
    static bool automaticUpdateChecks;
    // The prompt a new user gets: the device manager, then the first-run choice.
    static void promptNewUserForDevice(MainWindow *window);

public slots:
    bool event(QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // Every slot other code binds to by name; those of later work do nothing yet.
    void main_first_shown();
    void start_auto_update_check();
    void promptForDeviceCreate();
    // Starts bytes on the active protocol as a job, or uploads them; empty bytes do nothing.
    void sendRawJob(const QByteArray &bytes, int flag, bool upload);
    // Rebuilds the Profiles menu from the profile file.
    void updateProfilesMenu();
    // Runs another part's dialog on the active device; -1 when the program has none of that name.
    int runToolDialog(const char *name);
    void alignOutputChanged();
    void setFirstTargetChecked(bool checked);
    // After the device list changed: refills the device selector and activates its choice.
    void refreshDeviceList();
    // Imports a device profile file, then activates and announces it; a bad file is reported.
    void importDeviceProfile(const QString &path);
    void announceImportedDevice(DeviceProfile *device);
    // The first-run dialog's answer: 0 asks again, 1 adds a dummy machine, others quit.
    void deviceChoiceMade(int result);
    // A canvas tool's window command (CanvasHost::Command).
    void runCanvasCommand(int command);
    void ClearHighlitMessage_Slot();
    void ShowAlarm2Help();
    void ShowConnectionLostHelp();
    void SwitchUnits();
    void pbUnits_clicked(bool checked);
    void OpenRecentProject();
    void modeless_closed(int value);
    void recent_font_timer();
    void slotLanguageChanged(QAction *action);
    void on_JobOriginChanged(ALIGN_H h, ALIGN_V v);
    void on_EditOriginChanged(ALIGN_H h, ALIGN_V v);
    void f1_action_triggered();
    void f2_action_triggered();
    void f3_action_triggered();
    void f4_action_triggered();
    void action_selectNext();
    void action_selectPrev();
    void ShowMove_Clicked(bool checked);
    void ShowScale_Clicked(bool checked);
    void ShowRotate_Clicked(bool checked);
    void ShowShear_Clicked(bool checked);
    void DockMoveAsGroup_Clicked(bool checked);
    void DockLockInner_Clicked(bool checked);
    void DockPadding_Clicked(const QString &text);
    void EnableRedLight_StateChanged(int value);
    void IncLayerPriority();
    void DecLayerPriority();
    void cutSettingsHeader_customContextMenuRequested(const QPoint &pos);
    void ShowEditTextDialog();
    void on_actionEditText_triggered();
    void on_actionEdit_BarCode_triggered();
    void on_actionInvert_Selection_triggered();
    void on_actionPush_forward_in_draw_order_triggered();
    void on_actionPush_backward_in_draw_order_triggered();
    void on_pbStart_clicked();
    void on_pbStop_clicked();
    void on_pbFrame_clicked();
    void on_doWindowSizeCheck();
    void CheckLinuxArch();
    void readCommandData();
    void update_dialog_closed(int value);
    void on_action_New_triggered();
    void on_action_Open_triggered();
    void on_action_Save_triggered();
    void on_actionSave_As_triggered();
    void on_actionExit_triggered();
    void on_actionImport_triggered();
    void on_actionExport_triggered();
    void on_actionSave_cut_file_triggered();
    void on_actionPrint_triggered();
    void on_actionPrint_Color_triggered();
    void on_actionOpen_prefs_folder_triggered();
    void on_actionExport_Prefs_triggered();
    void on_actionImport_Prefs_triggered();
    void on_actionLoad_Prefs_Backup_triggered();
    void on_actionNew_Window_triggered();
    void on_actionProfile_Manager_triggered();
    void ProfileSelect_Triggered();
    void on_actionExport_Vendor_Bundle_triggered();
    void on_actionExport_Bundle_triggered();
    void on_actionImport_Bundle_triggered();
    void on_actionUndo_triggered();
    void on_actionRedo_triggered();
    void on_actionDelete_triggered();
    void on_actionCut_triggered();
    void on_actionCopy_triggered();
    void on_actionDuplicate_triggered();
    void on_actionPaste_triggered();
    void on_actionPaste_in_place_triggered();
    void on_actionSelect_All_triggered();
    void on_actionSelect_open_vectors_triggered();
    void on_actionSelect_open_shapes_set_to_scan_triggered();
    void on_actionSelect_layer_vectors_triggered();
    void on_actionSelect_Contained_Shapes_triggered();
    void on_actionSelect_shapes_smaller_than_selected_triggered();
    void on_actionLock_Selected_Shapes_triggered();
    void on_actionUnlock_Selected_Shapes_triggered();
    void on_actionDelete_Duplicate_Shapes_triggered();
    void on_actionDelete_Overlapping_Lines_triggered();
    void on_actionAuto_Join_selected_shapes_triggered();
    void on_actionOptimize_selected_shapes_triggered();
    void on_actionClose_Path_triggered();
    void on_actionClose_selected_shapes_with_tolerance_triggered();
    void on_actionAuto_Group_triggered();
    void on_actionGroup_triggered();
    void on_actionUngroup_triggered();
    void on_actionWeld_Shapes_triggered();
    void on_actionBreak_apart_triggered();
    void on_actionConvert_to_Path_triggered();
    void on_actionConvert_to_Bitmap_triggered();
    void on_actionConvert_to_cut_triggered();
    void on_actionCut_Shapes_triggered();
    void on_actionRemove_Backup_Path_triggered();
    void on_actionRubber_band_outline_from_selection_triggered();
    void on_actionApply_Path_to_Text_triggered();
    void on_actionEdit_Text_triggered();
    void Edit_Text_closed_callback(int value);
    void on_actionApply_Crop_Path_to_Image_triggered();
    void on_actionRemove_Crop_from_Image_triggered();
    void on_actionFlatten_Image_Crop_triggered();
    void on_actionCrop_Image_triggered();
    void on_actionCopy_Along_Path_triggered();
    void on_actionEdit_Array_triggered();
    void on_actionAdd_To_Array_triggered();
    void on_actionRemove_From_Array_triggered();
    void on_actionDuplicate_Array_triggered();
    void on_actionFlatten_Array_triggered();
    void on_actionExit_Array_triggered();
    void on_actionSubtract_triggered();
    void on_actionIntersection_triggered();
    void on_actionUnion_triggered();
    void on_actionBoolean_Tools_triggered();
    void on_actionAlignment_Tools_triggered();
    void on_actionOffset_triggered();
    void actionOffset_closed(int value);
    void FinalizeOffset();
    void on_actionGrid_Array_triggered();
    void actionGrid_Array_closed(int value);
    void on_actionCircularArray_triggered();
    void actionCircularArray_closed(int value);
    void on_actionResize_Slots_triggered();
    void actionResize_Slots_closed(int value);
    void on_actionNest_Selected_triggered();
    void on_actionSort_Cuts_Last_triggered();
    void on_actionPush_to_front_triggered();
    void on_actionPush_to_back_triggered();
    void on_actionCenter_Finder_triggered();
    void actionCenter_Finder_closed(int value);
    void action_measureToolClosed(int value);
    void on_actionMake_same_width_triggered();
    void on_actionMake_same_height_triggered();
    void on_actionMirror_Across_Line_triggered();
    void on_actionRotate_90_Clockwise_triggered();
    void on_actionRotate_90_Counter_Clockwise_triggered();
    void on_actionFlip_Vertical_triggered();
    void on_actionFlip_Horizontal_triggered();
    void on_actionAlign_Vertically_triggered();
    void on_actionAlign_Left_triggered();
    void on_actionAlign_Right_triggered();
    void on_actionAlign_Vertical_Centers_triggered();
    void on_actionMove_to_Page_Center_triggered();
    void on_actionAlign_Horizontally_triggered();
    void on_actionAlign_Top_triggered();
    void on_actionAlign_Bottom_triggered();
    void on_actionAlign_Horizontal_Centers_triggered();
    void on_actionAlign_Centers_triggered();
    void on_actionDistribute_Horizontally_triggered();
    void on_actionDistribute_Horizontal_Centered_triggered();
    void on_actionDistribute_Horizontal_Spaced_triggered();
    void on_actionDistribute_Vertically_triggered();
    void on_actionDistribute_Vertical_Centered_triggered();
    void on_actionDistribute_Vertical_Spaced_triggered();
    void on_actionMove_H_Together_triggered();
    void on_actionMove_V_Together_triggered();
    void on_actionMove_Selection_triggered();
    void on_actionMove_to_Upper_Left_triggered();
    void on_actionMove_to_Upper_Right_triggered();
    void on_actionMove_to_Lower_Left_triggered();
    void on_actionMove_to_Lower_Right_triggered();
    void on_actionMove_Laser_to_Selection_Center_triggered();
    void on_actionMove_Laser_to_Upper_Left_of_Selection_triggered();
    void on_actionMove_Laser_to_Upper_Right_of_Selection_triggered();
    void on_actionMove_Laser_to_Lower_Left_of_Selection_triggered();
    void on_actionMove_Laser_to_Lower_Right_of_Selection_triggered();
    void on_actionMove_to_Left_triggered();
    void on_actionMove_to_Right_triggered();
    void on_actionMove_to_Top_triggered();
    void on_actionMove_to_Bottom_triggered();
    void on_actionMove_Laser_to_Top_of_Selection_triggered();
    void on_actionMove_Laser_to_Bottom_of_Selection_triggered();
    void on_actionMove_Laser_to_Left_of_Selection_triggered();
    void on_actionMove_Laser_to_Right_of_Selection_triggered();
    void on_actionDock_Left_triggered();
    void on_actionDock_Right_triggered();
    void on_actionDock_Up_triggered();
    void on_actionDock_Down_triggered();
    void on_actionSelect_triggered();
    void on_actionDraw_Lines_triggered();
    void on_actionRectangle_triggered();
    void on_actionEllipse_triggered();
    void on_actionPolygon_triggered();
    void on_actionEditNodes_triggered();
    void on_actionScissors_triggered();
    void on_actionAddTabs_triggered();
    void on_actionPan_Drag_View_triggered();
    void on_actionCreate_BarCode_triggered();
    void on_actionPosition_Laser_triggered();
    void on_actionStart_Points_triggered();
    void on_actionRound_Corners_triggered();
    void on_actionPathTree_Debug_triggered();
    void on_actionMeasure_triggered();
    void on_actionTwo_Point_Rotate_Scale_triggered();
    void on_actionWarp_Selection_triggered();
    void on_actionDeform_Selection_triggered();
    void on_actionShape_Maker_triggered();
    void CreateBarCode_CallBack(int value);
    void EditBarCode_CallBack(int value);
    void on_actionFrame_Selection_triggered();
    void on_actionSettingsMenu_triggered();
    void on_actionSettingsTool_triggered();
    void on_actionSettings_triggered();
    void on_ewEdit_customContextMenuRequested(const QPoint &pos);
    void on_actionZoom_to_Page_triggered();
    void on_actionZoom_In_triggered();
    void on_actionZoom_Out_triggered();
    void on_actionView_Wireframe_Coarse_triggered();
    void on_actionView_Wireframe_Smooth_triggered();
    void on_actionView_Filled_Coarse_triggered();
    void on_actionView_Filled_Smooth_triggered();
    void on_actionToggle_Wireframe_Filled_triggered();
    void on_actionDebug_Drawing_triggered(bool checked);
    void on_actionDebug_BezierPoints_triggered(bool checked);
    void on_actionDebug_BoundingBox_triggered(bool checked);
    void on_actionDebug_ClosingPrim_triggered(bool checked);
    void on_actionShow_Properties_triggered();
    void on_pbShowLaserPos_clicked(bool checked);
    void on_actionToggle_Side_Panels_triggered();
    void on_actionReset_to_Default_Layout_triggered();
    void on_actionCut_0_triggered();
    void on_actionCut_1_triggered();
    void on_actionCut_2_triggered();
    void on_actionCut_3_triggered();
    void on_actionCut_4_triggered();
    void on_actionCut_5_triggered();
    void on_actionCut_6_triggered();
    void on_actionCut_7_triggered();
    void on_actionCut_8_triggered();
    void on_actionCut_9_triggered();
    void on_actionCut_10_triggered();
    void on_actionCut_11_triggered();
    void on_actionCut_12_triggered();
    void on_actionCut_13_triggered();
    void on_actionCut_14_triggered();
    void on_actionCut_15_triggered();
    void on_actionCut_16_triggered();
    void on_actionCut_17_triggered();
    void on_actionCut_18_triggered();
    void on_actionCut_19_triggered();
    void on_actionCut_20_triggered();
    void on_actionCut_21_triggered();
    void on_actionCut_22_triggered();
    void on_actionCut_23_triggered();
    void on_actionCut_24_triggered();
    void on_actionCut_25_triggered();
    void on_actionCut_26_triggered();
    void on_actionCut_27_triggered();
    void on_actionCut_28_triggered();
    void on_actionCut_29_triggered();
    void on_actionToolCut_1_triggered();
    void on_actionToolCut_2_triggered();
    void on_tvCutSettings_itemSelectionChanged();
    void RedrawQuickCutSettings();
    void ReloadQuickCutTabs(CutSetting *setting);
    void on_sbMinPower_editingFinished();
    void on_sbMinPower_valueChanged(double value);
    void on_sbMaxPower_editingFinished();
    void on_sbMaxPower_valueChanged(double value);
    void on_sbNumberOfPasses_editingFinished();
    void on_sbNumberOfPasses_valueChanged(int value);
    void on_pbDecPriority_clicked();
    void on_pbIncPriority_clicked();
    void on_pbDeleteLayer_clicked();
    void on_sbSpeed_editingFinished();
    void on_sbSpeed_valueChanged(double value);
    void on_tvCutSettings_doubleClicked(const QModelIndex &index);
    void on_sbFrequency_editingFinished();
    void on_sbFrequency_valueChanged(double value);
    void on_sbQPulseWidth_editingFinished();
    void on_sbQPulseWidth_valueChanged(double value);
    void on_sbInterval_editingFinished();
    void on_sbMaterialHeight_editingFinished();
    void on_sbMaterialHeight_valueChanged(double value);
    void on_sbSupportHeight_editingFinished();
    void on_sbSupportHeight_valueChanged(double value);
    void on_tvCutSettings_itemClicked(QTreeWidgetItem *item, int column);
    void on_tvCutSettings_itemMoved(int from, int to);
    void on_pbCopyCut_clicked();
    void on_pbPasteCut_clicked();
    void on_pbUnlinkLayer_clicked();
    void on_tvCutSettings_customContextMenuRequested(const QPoint &pos);
    void on_actionEnable_all_cut_layers_triggered();
    void on_actionDisable_all_cut_layers_triggered();
    void on_actionInvert_enabled_cut_layers_triggered();
    void on_actionShow_all_cut_layers_triggered();
    void on_actionHide_all_cut_layers_triggered();
    void on_actionInvert_visible_cut_layers_triggered();
    void on_actionEnable_all_air_triggered();
    void on_actionDisable_all_air_triggered();
    void on_actionInvert_all_air_triggered();
    void on_tabCuts_currentChanged(int value);
    void on_quickCutTabMoved(int from, int to);
    void on_cbLaserEnabled_stateChanged(int value);
    void on_rbLaser1_clicked(bool checked);
    void on_rbLaser2_clicked(bool checked);
    void on_pbSaveToUFile_clicked();
    void on_pbRunFile_clicked();
    void on_pbSendFile_clicked();
    void on_pbDevices_clicked();
    void on_pbDevices_customContextMenuRequested(const QPoint &pos);
    void on_pbPause_clicked();
    void on_pbHome_clicked();
    void on_pbHomeAlternate_clicked();
    void on_pbGotoUserOrigin_clicked();
    void on_cbSerialPort_popupShown();
    void on_cbSerialPort_currentIndexChanged(int value);
    void on_cbSerialPort_activated(int value);
    void on_cbDeviceList_currentIndexChanged(int value);
    void on_cbOptimize_clicked(bool checked);
    void on_pbOptimizationSettings_clicked();
    void on_actionPreview_triggered();
    void help_action_triggered();
    void on_cbCutOrigin_currentIndexChanged(int value);
    void on_cbCutSelected_clicked(bool checked);
    void on_cbSelectionOrigin_clicked(bool checked);
    void on_pbOFrame_clicked();
    void on_pbRescan_clicked();
    void on_cbDeviceList_customContextMenuRequested(const QPoint &pos);
    void on_actionStartLaser_triggered();
    void on_actionSend_to_Laser_triggered();
    void on_actionPause_Laser_triggered();
    void on_actionStop_Laser_triggered();
    void on_actionHome_Laser_triggered();
    void on_actionGo_to_User_Origin_triggered();
    void on_actionFrame_Laser_triggered();
    void on_actionRubber_Band_Frame_Laser_triggered();
    void on_cbSerialPort_customContextMenuRequested(const QPoint &pos);
    void on_SerialExcludePort();
    void on_SerialIncludePort();
    void on_SerialShowExcluded();
    void on_SerialHideExcluded();
    void on_actionJog_Laser_Left_triggered();
    void on_actionJog_Laser_Right_triggered();
    void on_actionJog_Laser_Down_triggered();
    void on_actionJog_Laser_Up_triggered();
    void on_actionGet_Controller_Info_triggered();
    void on_cbRotaryEnabled_stateChanged(int value);
    void on_cbCylCorEnabled_stateChanged(int value);
    void on_actionDevice_Settings_triggered();
    void on_actionMachine_Settings_triggered();
    void on_actionUpload_new_Firmware_triggered();
    void on_actionMove_to_Laser_Position_triggered();
    void on_actionEdit_Calibration_Value_triggered();
    void on_actionRotary_Setup_triggered();
    void on_actionFeeder_Setup_triggered();
    void on_actionCylinderProject_triggered();
    void on_actionPrint_and_Cut_triggered();
    void on_actionPnCWizard_triggered();
    void actionPnCWizard_closed(int value);
    void on_actionSet_First_Target_Position_triggered();
    void on_actionSet_Second_Target_Position_triggered();
    void on_actionReset_Print_Cut_triggered();
    void on_actionAlign_Output_to_Targets_triggered(bool checked);
    void on_actionAlign_Output_to_Targets_no_scaling_triggered(bool checked);
    void on_actionCalibrate_Camera_triggered();
    void on_actionCalibrate_Camera_Alignment_triggered();
    void on_actionCamera_Chooser_triggered();
    void on_actionCapture_Camera_Image_triggered();
    void on_actionSave_Background_Capture_triggered();
    void on_actionScan_for_WIFI_Kivlaser_2_devices_triggered();
    void on_actionFind_Wifi_Device_triggered();
    void on_actionCalibrate_Your_Kivlaser2_triggered();
    void on_actionClean_Your_Kivlaser2_Lens_triggered();
    void on_actionClean_Your_Kivlaser2_Lens_2_triggered();
    void on_actionTest_Fire_Kivlaser_triggered();
    void on_actionFocus_Test_triggered();
    void on_actionInterval_Test_triggered();
    void on_actionLens_Correction_Test_triggered();
    void on_actionMaterial_Test_Galvo_triggered();
    void on_actionRepeat_Marking_triggered();
    void on_actionTaper_Warp_triggered();
    void on_action9_Point_Correction_triggered();
    void on_actionTrace_Image_triggered();
    void on_actionAdjust_Image_triggered();
    void on_actionSave_Processed_Bitmap_triggered();
    void on_actionRefresh_Image_triggered();
    void on_actionReplace_Image_triggered();
    void on_actionReplace_Image_To_Fit_triggered();
    void on_actionEdit_Hotkeys_triggered();
    void on_actionEdit_GameControllers_triggered();
    void on_actionTest_QNumEntry_triggered();
    void on_actionInspect_Project_Shapes_triggered();
    void on_actionEnable_Debug_Log_toggled(bool checked);
    void on_actionHelp_and_Notes_triggered();
    void on_actionAbout_Zentrel_triggered();
    void on_actionGenerate_Support_Data_triggered();
    void on_actionCheck_for_Updates_triggered();
    void on_actionOnline_Documentation_triggered();
    void on_actionPDF_Documentation_Link_triggered();
    void on_actionOnline_Video_Tutorials_triggered();
    void on_actionVisit_the_Umbrix_Labs_Community_triggered();
    void on_actionVisit_the_Umbrix_Labs_Help_Center_triggered();
    void on_actionUmbrix_Labs_Help_Center_triggered();
    void on_actionUmbrixCommunity_triggered();
    void on_actionTivane_Help_Center_triggered();
    void on_actionTivane_Device_Information_triggered();
    void on_actionCorelDraw_macro_setup_help_triggered();
    void on_actionSupport_Forum_triggered();
    void on_actionContact_VantrelLaser_Support_triggered();
    void on_actionContact_OndrellLaser_Support_triggered();
    void on_action_ShowNotes_triggered();

protected:
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Tab and Shift+Tab pass only over what the user sees (SeenFocusChain).
    bool focusNextPrevChild(bool next) override;

private:
    QString calibrationCameraId() const;
    // The construction groups, in their order.
    void buildWindowIcon();
    void buildToolBarsAndActions();
    void buildLaserDockOptions();
    void retranslateDockOptions();
    void clearDockingShortcuts();
    void buildShortcuts();
    void buildDocks();
    class CameraControlWidget *buildCameraDock();
    void registerCameraWizards(class DialogLauncher &d);
    // The nine Move Laser to ... of Selection commands; edge keeps the head's other coordinate.
    void moveLaserToSelection(int fx, int fy, bool edge);
    void dockSelection(int direction);
    void jogLaser(int dx, int dy);
    // Every command of the user's that reaches the machine (the Move dock, the jog keys, Home,
    // the console, a job, a frame, Stop) comes here first: a Position Laser target still waiting
    // for the tool's move before is dropped, never sent after the command.
    void machineCommandGiven(const QString &what);
    class BitmapCommands bitmapCommands();
    // Through the jog panel: clamped to the bed, at the Move dock's speed.
    void moveLaserTo(Point2 target);
    // The print-and-cut wizard and the centre finder: modeless, with the Move dock shown.
    void openWithMoveDock(QDialog *dialog, void (MainWindow::*onClosed)(int));
    class PnCDialog *createPrintCutWizard();
    void buildSelectionControls();
    void buildStatusBar();
    void buildRecentProjects();
    void buildEventRouter();
    void routeCanvasEvents(LaserEventRouter &r);
    void routeDocumentEvents(LaserEventRouter &r);
    void routeSelectionEvents(LaserEventRouter &r);
    void routeLayerEvents(LaserEventRouter &r);
    void routeDeviceEvents(LaserEventRouter &r);
    void routeWindowEvents(LaserEventRouter &r);
    // The window refreshed for the document that New or Open brought.
    void showProject();
    void buildServices();
    void buildModelessDialogs();
    void buildFirstShow();
    void noteReleaseNotesDue();
    void buildLanguageServices();
    void buildCanvasHost();
    void buildOutputModes();
    void buildLaunchCommands();
    void buildKivlaserCommands();
    void buildLaserPanel();
    // A value typed into a box of the window and not yet confirmed is committed, as leaving the
    // box would; the focus stays where it was. Before every start, frame, save and close.
    void commitTypedValue();
    void buildPreferencesApply();
    void buildFileServices();
    void buildStateServices();
    void buildShapeCommands();
    void buildLanguageMenu();

    void buildHeartbeat();
    void updateGalvoPoll();
    void fillDialogFactory();
    bool activeConnectionOpen() const;
    // The first-run Kivlaser choice: a profile of the chosen model, the only and selected one.
    void kivlaserQuickSetup();
    void openHelpPage(const QString &page);
    void runHelpDialog(int tab);
    // The update check's dialog, kept until it finishes.
    void startUpdateCheck(bool automatic);
    // Every text the window set in code, again in the new language.
    void retranslateWindow();
    void storeWindowGeometry();
    void resetToDefaultLayout();
    void checkWindowSize();
    // The small screen's layout where it makes the window fit its screen; elsewhere (a screen
    // too small even for that) the layout stays as it is.
    void fitLayoutToScreen();
    void openMeasureDialog();
    void closeMeasureDialog();
    void selectNextShape(bool forward);
    void canvasTab(bool forward);
    void canvasTabNext();
    void canvasTabPrev();
    bool toolIdle() const;
    QDockWidget *codeDock(const char *name) const;
    void buildLayerServices();
    // A menu of existing actions at the pointer; a null entry is a separator.
    void runActionMenu(const QList<QAction *> &actions);

    void bindCommandSocket();
    // The current device asks for a sound when a job completes.
    static bool completionSoundWanted();
    void documentChanged(bool documentState);
    void playCompletionSound();
    void checkViewAction();
    void onWindowActivated();
    bool mayOverwritePrefsFile() const;
    QAction *toolAction(int id) const;

    std::unique_ptr<Ui::MainWindow> ui;
    std::unique_ptr<Prefs> m_prefs;
    std::unique_ptr<ProjectDocument> m_document;
    std::unique_ptr<LaserEventRouter> m_router;
    std::unique_ptr<ModelessDialogs> m_modeless;
    std::unique_ptr<ProjectCommands> m_projects;
    std::unique_ptr<ImportCommands> m_imports;
    std::unique_ptr<ClipboardCommands> m_clipboard;
    AutoSave *m_autoSave = nullptr;
    std::unique_ptr<FirstShow> m_firstShow;
    std::unique_ptr<LanguageSwitcher> m_language;
    QMap<QString, QAction *> languageActions; // code to its Language menu entry
    std::unique_ptr<WindowCanvasHost> m_canvasHost;
    // The Position Laser tool's targets: one refused behind the tool's own move waits for it.
    std::unique_ptr<CanvasLaserMoves> m_canvasLaserMoves;
    LayerPanelState m_layerState;
    std::unique_ptr<LayerPalette> m_palette;
    std::unique_ptr<CutLayerList> m_cutList;
    std::unique_ptr<QuickCutSettings> m_quick;
    std::unique_ptr<LayerCommands> m_layerCommands;
    std::unique_ptr<LaserPanel> m_laser;
    std::unique_ptr<OutputModes> m_outputModes;
    std::unique_ptr<class DialogLauncher> m_dialogs;
    std::function<QString()> m_cameraIdProvider;
    std::unique_ptr<class LaunchCommands> m_launch;
    std::unique_ptr<class KivlaserCommands> m_kivlaser;
    std::unique_ptr<class PreferencesApply> m_prefsApply;
    QPointer<QDialog> updateDialog;
    bool rotaryBoxUpdating = false; // the rotary box follows the device; its slot stays out
    bool m_prefsLoadFailed = false;
    bool m_prefsFileWasMissing = false;
    bool m_damagedPrefsKeptAside = false;
    // What the start's load said went wrong with the preferences file, shown in the console.
    QString m_prefsWords;
    QSoundEffect *m_completionSound = nullptr;
    std::unique_ptr<WindowPollHost> m_pollHost;
    std::unique_ptr<CommandPort> m_commandPort;
    std::unique_ptr<Heartbeat> m_heartbeat;
    int galvoTimerId = 0;
    QTranslator *m_programTranslator = nullptr;
    QTranslator *m_qtTranslator = nullptr;
    bool m_contextMenuOpen = false;
    QPoint m_contextMenuPos;
    bool m_monitorAsleep = false;
    int m_lastDockDirection = -1;
    void (MainWindow::*m_modelessCallback)(int) = nullptr;

    int currentToolId = 1;
    int statusTimerId = 0;
    bool updatingUi = true;
    bool firstShowPending = true;
    QLabel *cursorLabel = nullptr;
    QLabel *messageLabel = nullptr;
    QLabel *spareLabel = nullptr;
    QCheckBox *showMoveBox = nullptr;
    QCheckBox *showSizeBox = nullptr;
    QCheckBox *showRotateBox = nullptr;
    QCheckBox *showShearBox = nullptr;
    QXYControl *sizeControl = nullptr;
    QXYControl *scaleControl = nullptr;
    QXYControl *positionControl = nullptr;
    OriginWidget *editOriginWidget = nullptr;
    QPushButton *unitsButton = nullptr;
    QNumEdit *rotateEdit = nullptr;
    QTextOptions *textOptions = nullptr; // on tbText; the text tool and selected texts use it
    QMenu *recentProjectsMenu = nullptr;
    QList<QAction *> recentProjectActions;
    QCheckBox *redLightBox = nullptr;
    QLabel *radiusLabel = nullptr;
    QNumEntry *radiusEntry = nullptr;
    QCheckBox *dockMoveAsGroupBox = nullptr;
    QCheckBox *dockLockInnerBox = nullptr;
    QLabel *dockPaddingLabel = nullptr;
    QNumEntry *dockPaddingEntry = nullptr;
    QList<QShortcut *> functionKeyShortcuts;
    SeenFocusChain *m_tabChain = nullptr;
    QTimer *recentFontTimer = nullptr;
    PrefsFontEntry m_usedFont;
    std::unique_ptr<BarCodeCreation> m_barCodes;
    QList<QDockWidget *> m_docks;
    class MoveLaserWidget *m_moveDock = nullptr;
    class LaserFilesWidget *m_filesDock = nullptr;
    class VariableTextWidget *m_variableTextDock = nullptr;
    class CutLibraryWidget *m_libraryDock = nullptr;
    class CameraControlWidget *m_cameraDock = nullptr;
    std::unique_ptr<class CameraWizardHost_Window> m_cameraWizardHost;
    ConsoleWidget *m_console = nullptr; // the console dock's contents

    std::unique_ptr<ShapeList> m_selection;
    std::unique_ptr<ProtocolMessageQueue> m_messages;
    std::unique_ptr<SelectionReadouts> m_readouts;
    std::unique_ptr<SelectionCommands> m_selectionCommands;
    std::unique_ptr<LaserMoves> m_laserMoves; // the arrange commands' laser
    std::unique_ptr<ArrangeCommands> m_arrange;
    std::unique_ptr<ConvertCommands> m_convert;
    std::unique_ptr<CleanupCommands> m_cleanup;
    std::unique_ptr<DialogCommands_Window> m_dialogWindow;
    ShapePropertiesWidget *m_shapeProperties = nullptr;
    std::unique_ptr<DialogCommands> m_dialogCommands;
    std::unique_ptr<PrintCutCommands> m_printCut;
    PrintCutTarget m_printCutTargets[2];
    // Warnings answered once for the whole run, handed to each dialog that asks them.
    bool m_largeOffsetWarning = true;
    // A device profile just imported, activated and announced by the next device-list refresh.
    DeviceProfile *pendingImportedDevice = nullptr;
    // The device in use before Devices › OK replaced the profiles, chosen again by that refresh.
    QString pendingKeptDeviceGuid;
    bool m_vendorWarningPending = true;
    std::unique_ptr<NestHost_Window> m_nestHost;
    std::unique_ptr<ToolReturnTimer> m_toolReturn;
    std::unique_ptr<WindowTitle> m_title;
    std::unique_ptr<SidePanels> m_sidePanels;
    QHash<QString, QObject *> m_actionTargets;
    QString m_baseStyleSheet;
    int m_editAnchorH = 1;
    int m_editAnchorV = 1;
    int m_jogButtonSize = 18;
    bool m_highlightActive = false;
    QColor m_normalMessageColour;
};
