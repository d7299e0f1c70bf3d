/*
 * Opens the device, lens calibration and test dialogs by name through a launcher and carries their
 * results back to the window through callbacks in the context. Each callback, the launcher and the
 * preferences are tested before use, so a context that fills in only some of them still works. The
 * protocol and device are fetched anew for each command. The small calculations take plain values
 * and touch no dialog, while the galvo test settings are kept in the object between runs.
 */
#include "LaunchCommands.h"

#include "Core_MachineControl.h"
#include "CutSetting.h"
#include "DeviceProfile.h"
#include "LayerLists.h"
#include "LensCalibrationWizard.h"
#include "LaserEvent.h"
#include "MainWindowTr.h"
#include "MessageBoxes.h"
#include "Prefs.h"
#include "Protocol.h"
#include "WorkArea.h"

#include <QCoreApplication>
#include <QDialog>

#include <algorithm>
#include <cmath>
#include <memory>

LaunchCommands::LaunchCommands(Context context) : m_ctx(std::move(context)) {}

LaunchCommands::~LaunchCommands() = default;

void LaunchCommands::send(int event) const
{
    if (m_ctx.sendEvent)
        m_ctx.sendEvent(event);
}

// Without a launcher the result is -1, which differs from QDialog::Accepted, so a caller testing
// for Accepted treats it like a cancelled dialog.
int LaunchCommands::runSimple(const char *name, bool flag) const
{
    if (!m_ctx.dialogs)
        return -1;
    DialogLauncher::Inputs in;
    in.parent = m_ctx.parent;
    in.protocol = protocol();
    in.device = device();
    in.flag = flag;
    return m_ctx.dialogs->run(QLatin1String(name), in);
}

// relativeZOnly counts only when relativeZProtocol is true: with the first three flags true and
// relativeZOnly set, the height is hidden for such a protocol and still shown for another.
bool LaunchCommands::materialHeightShown(bool usesMaterialHeight, bool enableZ, bool supportsZ,
                                         bool relativeZProtocol, bool relativeZOnly)
{
    return usesMaterialHeight && enableZ && supportsZ && (!relativeZProtocol || !relativeZOnly);
}

// Goes through the base unit: 10 shown at factor 1 becomes 5 at factor 0.5. An old factor of zero
// returns the value unchanged instead of dividing by it.
double LaunchCommands::convertShownLength(double shown, double oldFactor, double newFactor)
{
    if (oldFactor == 0)
        return shown;
    return shown / oldFactor * newFactor;
}

void LaunchCommands::applyProfileToWorkArea(const DeviceProfile &profile, Prefs &prefs)
{
    WorkArea::instance().setBedSize(Point2(profile.Width, profile.Height));
    WorkArea::instance().setBedSizeSecondary(Point2(profile.Width, profile.Height));
    prefs.mirrorX = profile.MirrorX;
    prefs.mirrorY = profile.MirrorY;
}

void LaunchCommands::galvoFrequencyRange(float minKHz, float maxKHz, int &low, int &high)
{
    // The whole kHz field stays inside the source's range: the lower bound up, the upper down.
    low = std::isfinite(minKHz) ? int(std::max(1.0f, std::min(std::ceil(minKHz), 1e6f))) : 1;
    // 20.5 to 80.7 gives 21 to 80. Clamping to 1 and 1e6 before the cast keeps the float within
    // what an int can hold, and a maximum that is not finite falls back to low.
    high = std::isfinite(maxKHz) ? int(std::max(1.0f, std::min(std::floor(maxKHz), 1e6f))) : low;
    // A range with no whole kHz inside would come out reversed: 20.2 to 20.8 gives 21 and 20, so
    // high is raised to 21.
    high = std::max(high, low);
}

void LaunchCommands::deviceSettings() const
{
    Protocol *p = protocol();
    DeviceProfile *profile = device();
    if (!p || !profile) {
        ShowWarningMessage(tr("No device selected"), tr("You cannot change device settings without a device selected"),
                           false, true, m_ctx.parent);
        return;
    }
    const bool galvo = p->IsGalvo();
    if (runSimple(galvo ? "DeviceSettingsDialog_Galvo" : "DeviceSettingsDialog") != QDialog::Accepted)
        return;
    // The bed size and mirroring are stored before the events go out, so whoever handles them
    // finds the new values.
    if (m_ctx.prefs)
        applyProfileToWorkArea(*profile, *m_ctx.prefs);
    send(LE_DeviceChanged);
    send(LE_Repaint);
    // The galvo branch returns early: the material height and fire settings below are updated for
    // other devices only.
    if (galvo) {
        float minFreq = 20.0f, maxFreq = 80.0f;
        profile->GetFloat("Laser_MinFreq", minFreq);
        profile->GetFloat("Laser_MaxFreq", maxFreq);
        int low = 1, high = 1;
        galvoFrequencyRange(minFreq, maxFreq, low, high);
        if (m_ctx.setFrequencyRange)
            m_ctx.setFrequencyRange(low, high);
        p->LoadDeviceSettings();
        if (m_ctx.applyPanelMode)
            m_ctx.applyPanelMode();
        return;
    }
    bool enableZ = false, relativeZOnly = false;
    profile->GetBool("EnableZ", enableZ);
    profile->GetBool("RelativeZOnly", relativeZOnly);
    if (m_ctx.showMaterialHeight)
        m_ctx.showMaterialHeight(materialHeightShown(p->SupportsMaterialHeight(), enableZ, p->SupportsZ(),
                                                     p->DefaultRelativeZOnly(), relativeZOnly));
    p->LoadDeviceSettings();
    if (m_ctx.applyFireSettings)
        m_ctx.applyFireSettings();
}

void LaunchCommands::calibrateCameraLens() const
{
    Protocol *p = protocol();
    // The Kivlaser heads park out of the camera's view first.
    if (p && p->MakerHeadCommands() != Protocol::MakerHead::None) {
        UserCommandGiven(tr("the head's park"));
        p->SendRawCommand("G0 X500 Y100 Z50 F3000", false);
    }
    if (!m_ctx.dialogs)
        return;
    DialogLauncher::Inputs in;
    in.parent = m_ctx.parent;
    in.protocol = p;
    in.device = device();
    QString chosenCamera;
    bool alignNext = false;
    // The wizard's choices are copied to locals while the dialog is at hand, and alignment starts
    // only after run has returned. The result code is ignored: alignNext alone decides.
    m_ctx.dialogs->run(QStringLiteral("LensCalibrationWizard"), in, [&](QDialog *dialog, int) {
        if (auto *wizard = qobject_cast<LensCalibrationWizard *>(dialog)) {
            chosenCamera = wizard->chosenCameraId;
            alignNext = wizard->alignNext;
        }
    });
    if (alignNext && m_ctx.startCameraAlignment)
        m_ctx.startCameraAlignment(chosenCamera);
}

void LaunchCommands::intervalTest() const
{
    // Checked before the timer is touched, so a missing dialog does not pause and restart
    // auto-save for nothing.
    if (!m_ctx.dialogs || !m_ctx.dialogs->has(QStringLiteral("IntervalTest")))
        return;
    if (m_ctx.pauseAutoSave)
        m_ctx.pauseAutoSave(true);
    runSimple("IntervalTest");
    if (m_ctx.pauseAutoSave)
        m_ctx.pauseAutoSave(false);
}

const QVector<CutSetting *> &LaunchCommands::galvoTestSettings()
{
    auto &owned = m_testSettings;
    QVector<CutSetting *> &pointers = m_testSettingPointers;
    bool missing = owned.size() != 3;
    for (const auto &setting : owned)
        missing = missing || !setting;
    // One missing entry rebuilds all three, which discards earlier edits. Otherwise the same
    // objects are returned. The raw pointers stay valid while the owning list grows, because each
    // setting has its own heap allocation.
    if (missing) {
        owned.clear();
        pointers.clear();
        for (int slot = 0; slot < 3; ++slot) {
            const CutSetting *source = layerCutSetting(slot, false);
            owned.push_back(source ? std::make_unique<CutSetting>(*source) : std::make_unique<CutSetting>());
            pointers.append(owned.back().get());
        }
        // Set only on building, so a later change to this type lasts into the next run. The third
        // setting must have at least one sublayer, since first() needs a list that is not empty.
        owned[2]->subLayers.first().type = 0;
    }
    return pointers;
}

void LaunchCommands::galvoMaterialTest()
{
    const QVector<CutSetting *> &settings = galvoTestSettings();
    // Each run starts unlinked from the material library, as a fresh setting is.
    const CutSetting fresh;
    // Only the library link is reset; the other values carry over from the previous run.
    for (CutSetting *setting : settings) {
        setting->LinkPath = fresh.LinkPath;
        setting->linkChanged = fresh.linkChanged;
        setting->libraryEntry = fresh.libraryEntry;
    }
    runSimple("MaterialTest_Galvo");
}
