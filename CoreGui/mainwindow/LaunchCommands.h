#pragma once

#include "DialogLauncher.h"

#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class CutSetting;
class DeviceProfile;
class Prefs;
class Protocol;

// The menu commands that open another part's dialog on the active device and bring the window
// up to date after it closes.
class LaunchCommands
{
public:
    struct Context
    {
        QWidget *parent = nullptr;
        const DialogLauncher *dialogs = nullptr;
        Prefs *prefs = nullptr;
        std::function<Protocol *()> protocol;
        std::function<DeviceProfile *()> device;
        std::function<void(int)> sendEvent;
        // true stops the auto-save timer, false starts it again.
        std::function<void(bool)> pauseAutoSave;
        std::function<void(bool)> showMaterialHeight;
        std::function<void(int low, int high)> setFrequencyRange;
        std::function<void()> applyFireSettings;
        std::function<void()> applyPanelMode;
        // Runs the camera alignment with the camera the lens calibration chose.
        std::function<void(const QString &cameraId)> startCameraAlignment;
    };

    explicit LaunchCommands(Context context);
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_ctx; }
    ~LaunchCommands();

    // Runs a dialog that needs nothing but its inputs; -1 when the program has no such dialog.
    int runSimple(const char *name, bool flag = false) const;
    void deviceSettings() const;
    void intervalTest() const;
    // "Calibrate Camera Lens": parks a Kivlaser head out of the camera's view, runs the lens
    // calibration wizard and goes on to the alignment when the wizard asks for it.
    void calibrateCameraLens() const;
    // The galvo material test on the three test settings.
    void galvoMaterialTest();
    // The three settings the galvo material test runs with, kept while these commands live (the
    // window's run): copies of palette slots 0, 1 and 2, made on first use or again when one is
    // missing; the third cuts as lines.
    const QVector<CutSetting *> &galvoTestSettings();

    // The material-height controls matter only where the material height moves the Z axis
    // absolutely.
    static bool materialHeightShown(bool usesMaterialHeight, bool enableZ, bool supportsZ, bool relativeZProtocol,
                                    bool relativeZOnly);
    // A support height shown in one distance unit, shown in another: the same length.
    static double convertShownLength(double shown, double oldFactor, double newFactor);
    // The main window's whole-kHz frequency field for a galvo source of minKHz to maxKHz: the lower
    // bound rounded up (at least 1), the upper rounded down and never below the lower.
    static void galvoFrequencyRange(float minKHz, float maxKHz, int &low, int &high);
    // The bed size and the mirror flags of the profile become the window's.
    static void applyProfileToWorkArea(const DeviceProfile &profile, Prefs &prefs);

private:
    Protocol *protocol() const { return m_ctx.protocol ? m_ctx.protocol() : nullptr; }
    DeviceProfile *device() const { return m_ctx.device ? m_ctx.device() : nullptr; }
    void send(int event) const;

    Context m_ctx;
    std::vector<std::unique_ptr<CutSetting>> m_testSettings;
    QVector<CutSetting *> m_testSettingPointers;
};
