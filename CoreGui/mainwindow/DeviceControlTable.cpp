/*
 * Turns the abilities of a protocol and the settings of a device into a list of rows, each naming
 * a control and the visibility, enabling, check mark or text it should get. No widget is touched
 * here, so the result depends on the arguments alone. noDevice() is the counterpart of fit() and
 * lasers(): the controls its loop hides get a visibility again from one of those two. Within fit()
 * the order of rows matters, because some texts are set by position from the end of the list.
 */
#include "DeviceControlTable.h"

#include "DeviceProfile.h"
#include "MainWindowTr.h"
#include "Prefs.h"
#include "Protocol.h"

#include <QCoreApplication>

namespace {

// Sets the visibility and leaves the other fields as ControlState starts them, as enabledOnly()
// does for enabling. state() sets both.
ControlState shown(const char *name, bool visible)
{
    ControlState s;
    s.name = QLatin1String(name);
    s.visible = visible ? 1 : 0;
    return s;
}

ControlState state(const char *name, bool visible, bool enabled)
{
    ControlState s = shown(name, visible);
    s.enabled = enabled ? 1 : 0;
    return s;
}

ControlState enabledOnly(const char *name, bool enabled)
{
    ControlState s;
    s.name = QLatin1String(name);
    s.enabled = enabled ? 1 : 0;
    return s;
}

// The value starts as the fallback, which survives when GetBool() finds no such setting and writes
// nothing.
bool setting(const DeviceProfile &profile, const char *key, bool fallback)
{
    bool value = fallback;
    profile.GetBool(key, value);
    return value;
}

// Must stay equal to KindBridge in DeviceSession.cpp, since both are compared with
// DeviceProfile::connectionKind.
constexpr int BridgeConnectionKind = 4;

} // namespace

ControlStates DeviceControlTable::noDevice()
{
    ControlStates rows;
    // A name added here also needs a row in fit() or lasers(), or no row from this table will show
    // the control again once a device is active.
    for (const char *name : {"pbSetOrigin", "pbClearOrigin", "pbFocusZ", "cbJogContinuous", "pbFire", "lblPower",
                             "sbFirePower", "pbFocus", "lblMaterialHeight", "sbMaterialHeight", "lblSupportHeight",
                             "sbSupportHeight", "pbGotoUserOrigin", "lblQPulseWidth", "sbQPulseWidth", "lblFrequency",
                             "sbFrequency", "rbLaser1", "rbLaser2", "cbLaserEnabled", "actionMachine_Settings",
                             "actionRotary_Setup", "actionGet_Controller_Info",
                             "actionVisit_the_Umbrix_Labs_Community", "actionVisit_the_Umbrix_Labs_Help_Center",
                             "menuKivlaser2", "menuTivane", "cbRedLight", "menuCalibrate_Galvo_Lens", "pbRescan"})
        rows << shown(name, false);
    rows << state("dwConsole", false, false) << state("dwLaserFiles", false, false);
    return rows;
}

DeviceControlTable::Options DeviceControlTable::Options::fromPrefs(const Prefs *prefs)
{
    Options o;
    if (prefs) {
        o.simpleMode = prefs->simpleMode;
        o.showRotaryOnMain = prefs->showRotaryOnMain;
        o.showCylinderOnMain = prefs->showCylinderCorrectionOnMain;
        o.jogContinuous = prefs->jogContinuous;
    }
    return o;
}

ControlStates DeviceControlTable::fit(Protocol &p, const DeviceProfile &profile, const Options &o)
{
    const bool simple = o.simpleMode;
    const bool galvo = p.IsGalvo();
    const bool enableZ = setting(profile, "EnableZ", false);
    // A device without its own RelativeZOnly setting follows the protocol's default.
    const bool relativeZOnly = setting(profile, "RelativeZOnly", p.DefaultRelativeZOnly());
    const bool files = p.CanSaveJobFile();
    const bool upload = p.HasFileStorage();
    const bool fire = p.CanFire() && setting(profile, "LaserFire_Enable", false);

    ControlStates rows;
    rows << shown("menuKivlaser2", p.MakerHeadCommands() != Protocol::MakerHead::None)
         << shown("actionVisit_the_Umbrix_Labs_Community", p.OffersMakerHelpLinks())
         << shown("actionVisit_the_Umbrix_Labs_Help_Center", p.OffersMakerHelpLinks())
         << shown("menuTivane", p.HasDeviceInformation())
         << shown("actionMachine_Settings", p.HasSettingsTable())
         << shown("actionRotary_Setup", p.SupportsRotary())
         << shown("cbRotaryEnabled", o.showRotaryOnMain && !simple && p.SupportsRotary())
         << shown("cbCylCorEnabled", o.showCylinderOnMain && !simple && p.SupportsCylinderCorrection())
         << shown("actionFeeder_Setup", p.SupportsFeeder())
         << shown("pbSetOrigin", p.SupportsUserOrigin() && !simple)
         << shown("pbClearOrigin", p.SupportsUserOrigin() && !simple)
         << shown("pbSetFinishPos", p.SupportsFinishPosition() && !simple)
         << state("pbFocusZ", p.SupportsAutoFocus(), p.SupportsAutoFocus());
    if (p.OffersFocusButton())
        rows << state("pbFocus", p.SupportsAutoFocus(), p.SupportsAutoFocus());
    else
        rows << shown("pbFocus", false);
    // Where the protocol defaults to relative Z, the device must have switched RelativeZOnly off.
    // With that default and no stored setting, relativeZOnly is true, both halves of the last test
    // are false and the height fields stay hidden. Where the default is false, the setting has no
    // influence.
    const bool materialHeight = p.SupportsMaterialHeight() && enableZ && p.SupportsZ()
                                && (!p.DefaultRelativeZOnly() || !relativeZOnly);
    rows << enabledOnly("lblMinPower", p.SupportsMinPower()) << enabledOnly("sbMinPower", p.SupportsMinPower())
         << shown("lblMaterialHeight", materialHeight) << shown("sbMaterialHeight", materialHeight)
         << shown("sbSupportHeight", p.SupportsSupportHeight());
    // Built apart from the chain so that its text can be replaced before it joins the list.
    ControlState supportLabel = shown("lblSupportHeight", p.SupportsSupportHeight());
    if (p.SupportHeightIsFocusHeight())
        supportLabel.text = tr("Focus Height", "Height used for laser focusing");
    rows << supportLabel;
    rows << enabledOnly("menuPrint_and_Cut", !galvo) << shown("actionCenter_Finder", !galvo)
         << shown("actionInterval_Test", !galvo) << state("actionRepeat_Marking", galvo, galvo)
         << state("menuCalibrate_Galvo_Lens", galvo, galvo) << shown("actionCylinderProject", galvo)
         << shown("lblFrequency", galvo) << shown("sbFrequency", galvo)
         << shown("lblQPulseWidth", galvo && p.SupportsPulseWidth())
         << shown("sbQPulseWidth", galvo && p.SupportsPulseWidth());
    // The maximum power rows exist for galvo devices alone; for others this list says nothing
    // about those controls.
    if (galvo) {
        rows << enabledOnly("sbMaxPower", p.PowerAdjustable()) << enabledOnly("lblMaxPower", p.PowerAdjustable());
        // Stays at -1 when the device has no such setting, which hides the check box. Bit 0 is a
        // valid port, hence the test for >= 0.
        int redLightBit = -1;
        bool redLightAlways = false;
        profile.GetInt("RedLightPortBit", redLightBit);
        profile.GetBool("RedLightAlways", redLightAlways);
        ControlState red = shown("cbRedLight", redLightBit >= 0);
        red.checked = redLightAlways ? 1 : 0;
        rows << red;
    } else {
        rows << shown("cbRedLight", false);
    }
    // Only a bridge connection has an address that a network scan can find again.
    rows << shown("pbRescan", profile.connectionKind == BridgeConnectionKind);
    rows << shown("pbGotoUserOrigin", p.SupportsUserOrigin() && !simple)
         << shown("actionGet_Controller_Info", p.HasControllerInfo())
         << enabledOnly("pbJogZNeg", p.SupportsZJog()) << enabledOnly("pbJogZPos", p.SupportsZJog())
         << enabledOnly("sbJogZSpeed", p.SupportsZJog()) << enabledOnly("pbJogANeg", p.CanJogAAxis())
         << enabledOnly("pbJogAPos", p.CanJogAAxis()) << state("dwConsole", p.HasConsole(), p.HasConsole())
         << shown("actionFocus_Test", p.SupportsZ()) << shown("pbOFrame", p.SupportsOutlineFrame());
    for (const char *name : {"pbSaveToUFile", "actionSave_cut_file", "pbRunFile"})
        rows << shown(name, files);
    // The loop above has just added three rows, so size - 3 is pbSaveToUFile, size - 2 is
    // actionSave_cut_file and the last is pbRunFile. Nothing may be appended in between.
    if (files) {
        rows[rows.size() - 3].text = tr("Save %1", "Save <laser file format name>").arg(p.JobFileType());
        rows[rows.size() - 2].text = rows[rows.size() - 3].text;
        rows.last().text = tr("Run %1", "Run / execute <laser file format name>").arg(p.JobFileType());
    }
    // Kept out of the list until the queue texts are set, so that rows.last() below is still
    // pbRunFile and "Queue GCode" replaces its "Run" text.
    ControlState send = state("pbSendFile", upload, upload && files);
    if (p.QueuesJobFiles()) {
        send.text = tr("Queue", "Send the file and Queue it for execution");
        rows.last().text = tr("Queue GCode", nullptr);
    }
    // Start gives way only where job files can be saved: a device that cannot save them keeps the
    // button even with DisableStart set.
    rows << send
         << shown("pbStart", !(files && (p.QueuesJobFiles() || setting(profile, "DisableStart", false))))
         << enabledOnly("dwLaserFiles", upload) << shown("pbFire", fire) << shown("lblPower", fire)
         << shown("sbFirePower", fire);
    // The condition of ?: is the whole IsGCodeBased() && IsGrbl() test. Such devices also need
    // EnableGrblJCommand, which counts as off when it is not stored.
    const bool continuous = p.IsGCodeBased() && p.IsGrbl() ? setting(profile, "EnableGrblJCommand", false) && p.CanJogContinuous()
                                                           : p.CanJogContinuous();
    ControlState jog = shown("cbJogContinuous", continuous);
    // The preference counts only where continuous jogging is offered, so a hidden box is not left
    // checked.
    jog.checked = continuous && o.jogContinuous ? 1 : 0;
    rows << jog << enabledOnly("dwMove", !galvo);
    return rows;
}

ControlStates DeviceControlTable::lasers(Protocol &p)
{
    // Both low bits must be set: a count of 2 with mask 1 gives 1 & 3 = 1, so no choice is
    // offered, while mask 7 gives 3 and passes.
    const bool two = p.LaserCount() >= 2 && (p.LaserMask() & 3) == 3;
    ControlStates rows;
    for (const char *name : {"cbLaserEnabled", "rbLaser1", "rbLaser2", "lblLaser12Spacer"})
        rows << shown(name, two);
    // With a single laser the four rows are hidden, yet cbLaserEnabled and rbLaser1 are still
    // reported as checked.
    rows[0].checked = two ? -1 : 1;
    rows[1].checked = 1;
    return rows;
}
