/*
 * Drives the Kivlaser 2 / Core by giving Protocol_GCode its command texts, fixed limits and
 * capability answers. Texts shared with the Pro come from KivlaserCommon. Files on the card go
 * through the storage member, which sends its commands back through this object, so the connection
 * has to be open before a file is read or written. The firmware update is the one long sequence:
 * it uploads everything, then swaps files, and resets last.
 */
#include "Protocol_Kivlaser2.h"

#include "Connection_Serial.h"
#include "CutSetting.h"
#include "DisplayUnits.h"
#include "MachineDynamics.h"
#include "Protocol_KivlaserCommon.h"
#include "ProtocolMsgCallback.h"
#include "Protocol_GCode_Thread_Smoothie.h"

#include <QCoreApplication>

namespace {

QString kivlaser2Text(const char *text)
{
    return QCoreApplication::translate("Protocol_Kivlaser2", text);
}

} // namespace

// Job power runs from 0 to 1 with three decimals, where Protocol_Kivlaser3 uses 0 to 100 with one;
// both give steps of a thousandth of full power.
Protocol_Kivlaser2::Protocol_Kivlaser2()
{
    sScale = 1.0f;
    powerDecimals = 3;
    targetBufferSize = 248;
    dropLeadingZeros = true;
    userFinishX = 0.0f;
    userFinishY = 300.0f;
}

QString Protocol_Kivlaser2::DeviceTypeName()
{
    return QStringLiteral("Kivlaser 2 / Core");
}

void Protocol_Kivlaser2::SetDeviceProfile(DeviceProfile *newProfile)
{
    Protocol_GCode::SetDeviceProfile(newProfile);
    StoreKivlaserZAxis();
}

bool Protocol_Kivlaser2::GetTCPPort(quint16 &port)
{
    port = 23;
    return true;
}

bool Protocol_Kivlaser2::CanReadMachineDynamics()
{
    return true;
}

bool Protocol_Kivlaser2::ReadMachineDynamics(MachineDynamics &dynamics)
{
    KivlaserCommon::Dynamics(dynamics);
    return true;
}

bool Protocol_Kivlaser2::FindsPortItself()
{
    return true;
}

bool Protocol_Kivlaser2::SupportsClustering()
{
    return true;
}

bool Protocol_Kivlaser2::SupportsAutoFocus()
{
    return false;
}

bool Protocol_Kivlaser2::SupportsSupportHeight()
{
    return true;
}

bool Protocol_Kivlaser2::SupportsAirAssistPower()
{
    return true;
}

bool Protocol_Kivlaser2::PausesNatively()
{
    return false;
}

bool Protocol_Kivlaser2::CanFire()
{
    return true;
}

bool Protocol_Kivlaser2::SupportsRotary()
{
    return false;
}

bool Protocol_Kivlaser2::SupportsRotaryAxis(int axis)
{
    return axis == 1;
}

Protocol_GCode_Thread *Protocol_Kivlaser2::CreateThread()
{
    return new Protocol_GCode_Thread_Smoothie(this);
}

void Protocol_Kivlaser2::SetConnection(Connection *newConnection)
{
    KivlaserCommon::SerialSetUp(*this, newConnection);
}

// Callers pass text without a line end, such as "rm /sd/config", and rely on the one added here.
// An empty command goes out as a bare line feed, which storage uses to close an upload.
bool Protocol_Kivlaser2::SendRawCommand(const QByteArray &command, bool waitForReply)
{
    return Protocol_GCode::SendRawCommand(command + '\n', waitForReply);
}

// Z is raised before X and Y move, with S0 so that the lift carries no power. G28.3 then declares
// the height reached to be Z50, the height JobEnd also goes to.
QByteArray Protocol_Kivlaser2::HomeCommand()
{
    return "G21 G90 ; mm, absolute\n"
           "G1 Z60 F1250 S0 ; Z to top\n"
           "G28.3Z50 ; set Z pos\n"
           "G28.2XY ; Home XY\n"
        + KivlaserCommon::HomeEnd();
}

QByteArray Protocol_Kivlaser2::AbortCommand()
{
    return QByteArray(1, '\x18');
}

QByteArray Protocol_Kivlaser2::ToolCommand(bool on, bool)
{
    return KivlaserCommon::ToolCommand(on);
}

// A layer set to 40 percent asks for 40 * 2.55 = 102, and one at 100 percent for 255.
QByteArray Protocol_Kivlaser2::AirAssistCommand(bool on, const CutSetting *setting)
{
    // The Core's blower takes 0 to 255.
    return KivlaserCommon::AirCommand(*this, on, setting, 2.55f);
}

// Empty unless the profile sets IsKivlaser3. ResumeCommand tests the same setting, and the two
// must agree, or a machine paused with "!" would get no "~".
QByteArray Protocol_Kivlaser2::PauseCommand()
{
    return ProfileBoolSetting("IsKivlaser3") ? "!" : QByteArray();
}

QByteArray Protocol_Kivlaser2::ResumeCommand()
{
    return ProfileBoolSetting("IsKivlaser3") ? "~" : QByteArray();
}

// The beeps come after the shared job end: one of 0.5 s, then two of 0.1 s. The last M912 must
// stay, or the tone would go on.
QByteArray Protocol_Kivlaser2::JobEndCommand(int originMode)
{
    return KivlaserCommon::JobEnd(*this, originMode)
        + "; beeeep-beep-beep\n"
          "M911 G4P0.5\n"
          "M912 G4P0.1\n"
          "M911 G4P0.1\n"
          "M912 G4P0.05\n"
          "M911 G4P0.1\n"
          "M912\n";
}

// The power goes out in percent: 25 stays 25 here, although the same power in a job is 0.25.
QByteArray Protocol_Kivlaser2::FireCommand(float powerPct)
{
    return KivlaserCommon::FireCommand(*this, powerPct);
}

QByteArray Protocol_Kivlaser2::FireOffCommand()
{
    return KivlaserCommon::FireOffCommand();
}

QByteArray Protocol_Kivlaser2::PositionQueryCommand()
{
    return KivlaserCommon::PositionQueryCommand();
}

bool Protocol_Kivlaser2::DwellInMilliseconds()
{
    return true;
}

// With the prefix of storage this is "/sd/focusdata.txt"; WriteFocusOffset must use the same name
// for the value to be found again.
bool Protocol_Kivlaser2::ReadFocusOffset(float &offset)
{
    return storage.ReadFocusOffset("focusdata.txt", offset);
}

bool Protocol_Kivlaser2::WriteFocusOffset(float offset)
{
    return storage.WriteFocusOffset("focusdata.txt", offset);
}

bool Protocol_Kivlaser2::ReadLensData()
{
    return storage.ReadLensData("lensdata.txt");
}

bool Protocol_Kivlaser2::WriteLensData()
{
    return storage.WriteLensData("lensdata.txt");
}

bool Protocol_Kivlaser2::ReadDeviceFile(const QByteArray &name, QByteArray &out)
{
    return storage.ReadDeviceFile(name, out);
}

bool Protocol_Kivlaser2::UploadDeviceFile(const QByteArray &name, const QByteArray &data)
{
    return storage.UploadDeviceFile(name, data);
}

// All payloads are uploaded under temporary names before anything is deleted or renamed, so a
// failed upload leaves the files in use as they were. Steps already done are not undone when a
// later one fails.
bool Protocol_Kivlaser2::UpdateFirmware(const QByteArray &image, const QByteArray &onBoot, const QByteArray &config)
{
    auto alert = [this](const QString &text) { PostMessage(text, ProtocolMsgCallback::MsgError); };
    alert(QStringLiteral("\n\n\n\n-------------------------\nStarting firmware update\n"
                         "Do not power off your K2 or disconnect\n"));
    bool errorReply = false;
    if (!storage.UploadPayload("upbin /sd/firmware.umx\n", image, errorReply))
        return false;
    const bool withOnBoot = !onBoot.isEmpty();
    const bool withConfig = !config.isEmpty();
    if (withOnBoot && !storage.UploadPayload("upbin /sd/on_boot.temp\n", onBoot, errorReply))
        return false;
    if (withConfig && !storage.UploadPayload("upbin /sd/config.temp\n", config, errorReply))
        return false;
    if (withConfig) {
        // A delete that fails is only reported; the move after it decides whether the update goes
        // on.
        if (!SendRawCommand("rm /sd/config", false))
            alert(kivlaser2Text("delete of existing config file failed"));
        if (!SendRawCommand("mv /sd/config.temp /sd/config", false)) {
            alert(kivlaser2Text("Rename/move of config file failed"));
            return false;
        }
    }
    if (withOnBoot) {
        if (!SendRawCommand("rm /sd/on_boot.gcode", false))
            alert(kivlaser2Text("delete of existing calibrate file failed"));
        if (!SendRawCommand("mv /sd/on_boot.temp /sd/on_boot.gcode", false)) {
            alert(kivlaser2Text("Rename/move of calibrate file failed"));
            return false;
        }
    }
    // The image gets its ".bin" name only after the optional files have been moved, so the reset
    // finds the whole set in place.
    if (!SendRawCommand("mv /sd/firmware.umx /sd/firmware.bin", false)) {
        alert(kivlaser2Text("Rename/move of firmware failed"));
        return false;
    }
    if (!SendRawCommand("reset", false)) {
        alert(kivlaser2Text("Reset command failed"));
        return false;
    }
    alert(kivlaser2Text("Firmware update successful"));
    return true;
}

bool Protocol_Kivlaser2::CapturesCameraAlignmentItself()
{
    return true;
}

bool Protocol_Kivlaser2::StoresFocusOffset()
{
    return true;
}

bool Protocol_Kivlaser2::NegatesQueriedZ()
{
    return true;
}

Protocol::MakerHead Protocol_Kivlaser2::MakerHeadCommands()
{
    return MakerHead::Kivlaser2;
}

bool Protocol_Kivlaser2::OffersMakerHelpLinks()
{
    return true;
}

bool Protocol_Kivlaser2::HidesOriginWhenSimple()
{
    return true;
}

bool Protocol_Kivlaser2::FocusesBelowBedZero()
{
    return true;
}
