#pragma once

#include "Alignment.h"
#include "FrameCommands.h"
#include "JobButtons.h"
#include "JobRoad.h"
#include "MoveDockView.h"
#include "PatternOutputHost.h"
#include "SerialPortList.h"

#include <QPair>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class Core_MachineControl;
class DeviceProfile;
class DeviceSession;
class Prefs;
class ProjectDocument;
class ProtocolMsgCallback;
class QComboBox;
class QMainWindow;
class QMenu;
class QPoint;
class QWidget;

// The window's Laser panel and Move dock: which device is active and through which port, the
// start-from choice, the job buttons' road and the jog panel. It finds its widgets below the
// window by object name, reads them only when the user acts and hands the values on.
class LaserPanel : public JobRoad::Host,
                   public JobButtons::Host,
                   public FrameCommands::Host,
                   public MoveDockView,
                   public PatternOutputHost
{
public:
    // The entries of the port list's context menu.
    enum PortAction { ExcludePort, IncludePort, ShowExcluded, HideExcluded, EnterPortPath };

    struct Context
    {
        QMainWindow *window = nullptr;
        Prefs *prefs = nullptr;
        ProtocolMsgCallback *callback = nullptr;
        std::function<ProjectDocument *()> document;
        // Lets the canvas's tool finish its edit; zooms the canvas to the bed.
        std::function<void()> finishToolEdit;
        // A value typed into a box of the window and not yet confirmed is committed, as leaving
        // the box would.
        std::function<void()> commitTypedValue;
        std::function<void()> zoomToBed;
        std::function<void(bool)> setBusy;
        std::function<bool()> monitorAsleep;
        std::function<void(const QString &)> setStatusText;
        std::function<void()> showHiddenSidePanels;
        // Before another device is chosen: the old one keeps its layer lists and dock layout.
        std::function<void(DeviceProfile *)> storeDeviceState;
        std::function<void()> contextHelp;
        std::function<void()> deviceSettings;
        // The active device was let go before another is made (the print-and-cut targets were
        // measured on it).
        std::function<void()> deviceReleased;
        // After the active device changed and the controls were fitted to it.
        std::function<void()> deviceChanged;
        // The chosen device keeps other display units: they are in force, the labels follow.
        std::function<void()> unitsChanged;
        // After a job moved the variable text on to its next record or serial number.
        std::function<void()> variableTextAdvanced;
        // Holds the auto-save timer while a job is built (true) and restarts it (false).
        std::function<void(bool)> pauseAutoSave;
        // A job, a frame or a Stop goes to the machine, named for the user.
        std::function<void(const QString &)> otherWorkStarted;
        // The print-and-cut and rotary mirror of the output; identity when null.
        const Transform2 *outputTransform = nullptr;
    };

    explicit LaserPanel(Context context);
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_ctx; }
    ~LaserPanel() override;

    // The device named by "DefaultDevice", at start-up.
    void selectStartupDevice();
    // The device list's choice (item data: index into the preferences' device list); announce
    // tells the window that the device switches.
    void deviceChosen(bool announce = true);
    void portChosen();
    // The port box's own signals: its list opening, its current entry changing, and an entry
    // picked by the user (also the one already current).
    void portListOpening();
    void portIndexChanged();
    void portPicked();
    void refreshSerialPorts();
    // The port list's context menu for the current port, in order; empty for a network device.
    QVector<QPair<PortAction, QString>> portMenu() const;
    void applyPortAction(PortAction action);
    // The port list's context menu with its entries wired to the actions; null when it has
    // none. The caller shows and deletes it.
    QMenu *buildPortMenu();
    // Shows it at pos, in the port list's coordinates.
    void showPortMenu(const QPoint &pos);
    // Asks for a port path and takes it (usePortPath), saying what is wrong with a refused one.
    void enterPortPath();
    // "Enter port path": any path to a character device becomes the device's port, listed,
    // stored and connected. Empty when taken, else what is wrong with the path.
    QString usePortPath(const QString &path);
    // Looks for the legacy exclusion file again and applies the device entry anew.
    void reconnect();
    // The device list's current entry becomes "DefaultDevice"; false when it already was.
    bool makeCurrentDeviceDefault();
    void startFromChosen();
    // Selects a start-from mode; checkController first asks a controller that keeps its own
    // origin mode whether it is set to match, and tells the user when it is not.
    void setStartFrom(int mode, bool checkController);
    // Whether the controller keeps an origin mode of its own that is not "Soft Origin": an
    // older Trocen firmware, asked for it; a failed question counts as not set.
    static bool controllerOriginNeedsSetting(Protocol *p);
    void jobOriginChosen(ALIGN_H h, ALIGN_V v);
    void cutSelectedClicked(bool checked);
    void selectionOriginClicked(bool checked);
    void optimizeClicked(bool checked);
    // A machine file from disk, run or stored on the controller.
    void sendMachineFile(bool upload);
    JobButtons &buttons() { return *m_buttons; }
    FrameCommands &frames() { return *m_frames; }

    JobRoad &road() { return *m_road; }
    DeviceSession &device() { return *m_device; }
    Core_MachineControl *machineControl() const { return m_machineControl.get(); }
    // The laser panel as it is now.
    JobRoad::Panel panelState() const;
    // The tool's edit finished and the value being typed committed. Every start, send, save,
    // preview and frame runs it first: none of them moves the focus, so from a key, a menu
    // command or the command port a typed value would be left out.
    void commitEdits();
    // Where every start, send, save and preview of the job enters: the edits committed, then the
    // panel as it is now.
    JobRoad::Panel panelAtStart();
    int startFromMode() const override;
    bool protocolIsGalvo() const;
    // The Laser dock's Enable Red Light: the active device keeps its pointer on, or not.
    void setRedLightAlways(bool on);
    bool outputBounds(Rect2 *bounds);

    // JobRoad::Host
    void setOutputInProgress(bool on) override;
    void uncheckCutSelected() override;
    void beginOutput() override;
    void endOutput() override;
    JobRoad::PreviewAnswer showPreview(CutBuilder &plan, Point2 origin, QWidget *parent) override;
    bool runGalvoRotary(CutBuilder &plan, const QVector<Shape *> &shapes) override;
    void releaseFire() override;
    void showValidCorrectionArea(const Rect2 &area) override;
    bool advanceVariableText() override;
    void applyRotaryState() override;
    void writeProgress(int value, int maximum, const QString &label) override;

    // PatternOutputHost: the test dialogs' patterns go out with the panel's values as they are now.
    bool outputShapes(const QVector<Shape *> &shapes, const Rect2 &bounds, int mode,
                      QWidget *previewParent = nullptr) override;
    bool frameBounds(const Rect2 &jobBounds, const Rect2 &frameRect, float speed, float powerPct,
                     bool fireAfterwards) override;
    bool setCutSelected(bool on) override;
    bool setOptimizeChecked(bool on) override;
    void frameShapesAdvanced(QWidget *parent, const QVector<Shape *> &shapes, bool *startRequested,
                             Point2 *offset) override;

    // JobButtons::Host
    void frame() override;
    bool startJobChecked() override;
    bool runJob(int mode) override;
    void sendMachineFile() override;
    void setPauseText(const QString &text) override;
    void clearStatusText() override;
    void setStatusText(const QString &text) override;
    void contextHelp() override;
    void deviceSettings() override;
    // JobRoad::Host, JobButtons::Host and FrameCommands::Host alike.
    void workHandedOver(const QString &what) override;

    // FrameCommands::Host: the galvo framing dialog is a stand-in until it arrives.
    AdvancedAnswer showAdvancedFrame(const QVector<Shape *> &shapes, const QSet<Shape *> &instances, int a, int b,
                                     int c, int d) override;
    void queueStart() override;
    void setOutputRendering(bool on) override;

    // MoveDockView without the window's Move dock: the jog values are the preferences' (mm, mm/s).
    void jogParameters(float *distance, float *speed, float *power, bool *fromAbsoluteZero, bool zAxis) override;
    float jogSpeed() override;
    bool isJogContinuous() override;
    bool isFireChecked() override { return false; }
    void setFireChecked(bool) override {}
    bool isFiring() override { return false; }
    float firePower() override { return 0.0f; }
    void moveTarget(float *x, float *y) override;
    void setLaserPosition(float, float, float, float, bool) override {}
    void setLaserPositionXY(float, float, bool) override {}
    void setMarkerPosition(Point2) override {}

    // Fits the panel to the active device and to beginner or full mode.
    void fitControls();
    void fillStartFromList();

    // While the galvo rotary or framing dialog runs it reads the head's start and frame inputs
    // itself: the window's poll leaves them alone.
    bool triggersSuspended() const { return m_triggerSuspensions > 0; }

    bool listUpdating = false;
    // The port list shows excluded ports too.
    bool showExcludedPorts = false;

private:
    // The current entry changed since the port list last opened: the pick that follows has
    // already been acted on.
    bool m_portIndexChanged = false;

    template <typename T>
    T *child(const char *name) const;
    void selectPort(int index);
    static void logConsideredPorts(const QVector<SerialPortList::Considered> &ports,
                                   const QVector<SerialPortInfo> &excluded);
    void showStartFromCue();
    QString currentPortData() const;
    void markJobOptionChanged(bool saveToProject);
    void wireMoveDock();
    // Says so when no device is selected.
    bool deviceSelected() const;

    Context m_ctx;
    std::unique_ptr<DeviceSession> m_device;
    std::unique_ptr<JobRoad> m_road;
    std::unique_ptr<Core_MachineControl> m_machineControl;
    std::unique_ptr<JobButtons> m_buttons;
    std::unique_ptr<FrameCommands> m_frames;
    class QProgressDialog *m_progress = nullptr;
    // Nested runs (a preview's own output) keep the output values until the outer run ends.
    int m_outputDepth = 0;
    int m_triggerSuspensions = 0;
    struct SuspendTriggers
    {
        explicit SuspendTriggers(int &count) : count(count) { ++count; }
        ~SuspendTriggers() { --count; }
        int &count;
    };
};
