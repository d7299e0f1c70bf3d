#pragma once

#include "Protocol_GCode.h"
#include "Protocol_KivlaserStorage.h"

#include <QByteArray>

// The Kivlaser 2 / Core over serial or TCP: a Smoothieware-style firmware with a beeper, air
// assist power, a support height and files on an SD card ("/sd/").
class Protocol_Kivlaser2 : public Protocol_GCode
{
    Q_OBJECT

public:
    Protocol_Kivlaser2();

    QString DeviceTypeName() override;
    void SetDeviceProfile(DeviceProfile *newProfile) override;
    bool GetTCPPort(quint16 &port) override;
    bool CanReadMachineDynamics() override;
    bool ReadMachineDynamics(MachineDynamics &dynamics) override;
    bool FindsPortItself() override;
    bool SupportsClustering() override;
    bool SupportsAutoFocus() override;
    bool SupportsSupportHeight() override;
    bool SupportsAirAssistPower() override;
    bool PausesNatively() override;
    bool CanFire() override;
    bool SupportsRotary() override;
    bool SupportsRotaryAxis(int axis) override;
    Protocol_GCode_Thread *CreateThread() override;
    void SetConnection(Connection *newConnection) override;
    // Every command gets one more line feed.
    bool SendRawCommand(const QByteArray &command, bool waitForReply) override;

    QByteArray HomeCommand() override;
    QByteArray AbortCommand() override;
    QByteArray ToolCommand(bool on, bool dynamicAllowed) override;
    QByteArray AirAssistCommand(bool on, const CutSetting *setting) override;
    QByteArray PauseCommand() override;
    QByteArray ResumeCommand() override;
    QByteArray JobEndCommand(int originMode) override;
    QByteArray FireCommand(float powerPct) override;
    QByteArray FireOffCommand() override;
    QByteArray PositionQueryCommand() override;
    bool DwellInMilliseconds() override;

    bool ReadFocusOffset(float &offset) override;
    bool WriteFocusOffset(float offset) override;
    bool ReadLensData() override;
    bool WriteLensData() override;
    // Device files below "/sd/".
    bool ReadDeviceFile(const QByteArray &name, QByteArray &out);
    bool UploadDeviceFile(const QByteArray &name, const QByteArray &data);
    using Protocol::UpdateFirmware;
    // The image always; the start-up G-code and the configuration only when not empty.
    bool UpdateFirmware(const QByteArray &image, const QByteArray &onBoot, const QByteArray &config) override;
    bool StoresFocusOffset() override;
    bool CapturesCameraAlignmentItself() override;
    bool NegatesQueriedZ() override;
    MakerHead MakerHeadCommands() override;
    bool OffersMakerHelpLinks() override;
    bool HidesOriginWhenSimple() override;
    bool FocusesBelowBedZero() override;

    Protocol_KivlaserStorage storage{*this, "/sd/"};
};
