#pragma once

#include "Protocol_GCode.h"
#include "Protocol_KivlaserStorage.h"

#include <QByteArray>

// The Kivlaser Pro: the Kivlaser 2's kind of firmware with its own pause and abort, job files
// under "/jobs" and system files under "/system/".
class Protocol_Kivlaser3 : public Protocol_GCode
{
    Q_OBJECT

public:
    Protocol_Kivlaser3();

    QString DeviceTypeName() override;
    void SetDeviceProfile(DeviceProfile *newProfile) override;
    bool GetTCPPort(quint16 &port) override;
    bool CanReadMachineDynamics() override;
    bool ReadMachineDynamics(MachineDynamics &dynamics) override;
    void LoadDeviceSettings() override;
    bool FindsPortItself() override;
    bool SupportsClustering() override;
    bool SupportsAutoFocus() override;
    bool SupportsSupportHeight() override;
    bool SupportsAirAssistPower() override;
    bool CanFire() override;
    bool SupportsRotary() override;
    bool SupportsRotaryAxis(int axis) override;
    bool HasFileStorage() override;
    Protocol_GCode_Thread *CreateThread() override;
    void SetConnection(Connection *newConnection) override;
    // Every command gets one more line feed.
    bool SendRawCommand(const QByteArray &command, bool waitForReply) override;
    // Pause and resume are commands the machine answers.
    bool Pause() override;
    bool Resume() override;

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
    // Device files below "/" ("system/..." names).
    bool ReadDeviceFile(const QByteArray &name, QByteArray &out);
    bool UploadDeviceFile(const QByteArray &name, const QByteArray &data);
    using Protocol::UpdateFirmware;
    // path: the chosen file; the machine stores the image under its base name.
    bool UpdateFirmware(const QByteArray &image, const QByteArray &path) override;
    // The file is listed in "/system" on the machine.
    bool FirmwareStored(const QByteArray &fileName);
    // The machine's folder listing names the file (a line of its own, maybe with a size after it).
    static bool ListingHas(const QByteArray &listing, const QByteArray &fileName);

    // Job files under "/jobs".
    bool ListFiles(QVector<FileEntry> &files, bool withTimes) override;
    bool RunFileByIndex(int index) override;
    bool RunFileByName(const QByteArray &name) override;
    bool DeleteFileByIndex(int index) override;
    bool DeleteFileByName(const QByteArray &name) override;
    bool DeleteAllFiles() override;
    int UploadFile(const QByteArray &data, bool scrambled, bool runAfter) override;
    // The name proposed for an upload: the one remembered, else the project's base name, else
    // "job1"; at most 32 characters.
    static QByteArray ProposedJobName(const QByteArray &remembered, const QString &projectPath);
    bool StoresFocusOffset() override;
    bool NegatesQueriedZ() override;
    MakerHead MakerHeadCommands() override;
    bool OffersMakerHelpLinks() override;
    bool HidesOriginWhenSimple() override;
    bool FocusesBelowBedZero() override;
    bool QueuesJobFiles() override;
    bool HasHighPowerMode() override;

    Protocol_KivlaserStorage storage{*this, "/"};
};
