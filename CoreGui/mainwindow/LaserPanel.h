#pragma once

#include "JobRoad.h"
#include "MoveDockView.h"

#include <functional>
#include <memory>

class Core_MachineControl;
class DeviceSession;
class Prefs;
class ProjectDocument;
class ProtocolMsgCallback;
class QComboBox;
class QMainWindow;
class QWidget;

// The window's Laser panel and Move dock: which device is active and through which port, the
// start-from choice, the job buttons' road and the jog panel. It finds its widgets below the
// window by object name, reads them only when the user acts and hands the values on.
class LaserPanel : public JobRoad::Host, public MoveDockView
{
public:
    struct Context
    {
        QMainWindow *window = nullptr;
        Prefs *prefs = nullptr;
        ProtocolMsgCallback *callback = nullptr;
        std::function<ProjectDocument *()> document;
        // Lets the canvas's tool finish its edit; zooms the canvas to the bed.
        std::function<void()> finishToolEdit;
        std::function<void()> zoomToBed;
        std::function<void(bool)> setBusy;
    };

    explicit LaserPanel(Context context);
    ~LaserPanel() override;

    // The device named by "DefaultDevice", at start-up.
    void selectStartupDevice();
    // The device list's choice (item data: index into the preferences' device list); announce
    // tells the window that the device switches.
    void deviceChosen(bool announce = true);
    void portChosen();
    void refreshSerialPorts();
    void startFromChosen();
    // The job buttons.
    void startJob();
    void runJob(int mode);
    // A machine file from disk, run or stored on the controller.
    void sendMachineFile(bool upload);

    JobRoad &road() { return *m_road; }
    DeviceSession &device() { return *m_device; }
    Core_MachineControl *machineControl() const { return m_machineControl.get(); }
    // The laser panel as it is now.
    JobRoad::Panel panelState() const;
    int startFromMode() const;
    bool protocolIsGalvo() const;
    bool outputBounds(Rect2 *bounds);

    // JobRoad::Host
    void setOutputInProgress(bool on) override;
    void uncheckCutSelected() override;
    void beginOutput() override;
    JobRoad::PreviewAnswer showPreview(CutBuilder &plan, Point2 origin) override;
    bool runGalvoRotary(CutBuilder &plan, const QVector<Shape *> &shapes) override;
    void releaseFire() override;
    bool advanceVariableText() override;
    void writeProgress(int value, int maximum, const QString &label) override;

    // MoveDockView: the stand-in Move dock has buttons only, so the jog values come from the
    // preferences until its boxes arrive.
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

    bool listUpdating = false;

private:
    template <typename T>
    T *child(const char *name) const;
    void fitControls();
    void fillStartFromList();
    void selectPort(int index);
    void wireMoveDock();

    Context m_ctx;
    std::unique_ptr<DeviceSession> m_device;
    std::unique_ptr<JobRoad> m_road;
    std::unique_ptr<Core_MachineControl> m_machineControl;
    class QProgressDialog *m_progress = nullptr;
};
