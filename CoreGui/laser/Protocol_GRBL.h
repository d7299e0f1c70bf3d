/*
 * Declares the GRBL variant of the G-code protocol, which is also the base for the LPC, M3 and
 * Tivane devices. Those change behaviour by overriding the capability answers and by setting other
 * values in their constructors, while the command texts and the settings code are shared.
 */
#pragma once

#include "Protocol_GCode.h"

// GRBL 1.1f or later in variable power mode.
class Protocol_GRBL : public Protocol_GCode
{
    Q_OBJECT

public:
    Protocol_GRBL();

    QString DeviceTypeName() override;
    void SetConnection(Connection *newConnection) override;
    bool IsGrbl() override;
    bool HasSettingsTable() override;
    bool CanReadMachineDynamics() override;
    bool SupportsClustering() override;
    bool SupportsAutoFocus() override;
    bool SupportsConstantPowerOption() override;
    bool SupportsCutThrough() override;
    bool CanFire() override;
    bool SupportsAirAssist() override;
    bool CanJogContinuousXY() override;
    bool SupportsAxisCalibration() override;
    bool IsQuietError(const QString &line) override;
    // Only the axes whose flag is set take part. The power value is dropped when the move is sent
    // as a jog.
    bool MoveAxes(bool withX, float x, bool withY, float y, float speed, float powerPct,
                  bool absolute) override;
    bool MoveZ(float z, float speed, float powerPct, bool absolute) override;
    bool MoveU(float u, float speed, float powerPct, bool absolute) override;
    bool ZeroAxis(int axis) override;
    bool OverridesAvailable() override;
    void SettingsTable(QVector<MachineSetting> &rows) override;
    // Waits on the calling thread for the controller's report. The map is keyed by setting number,
    // with extra entries for the single bits of mask settings.
    bool ReadSettings(QMap<int, QVariant> &values) override;
    // Takes the same keys as ReadSettings delivers. Pass a mask together with its changed bits,
    // since missing masks count as 0.
    bool WriteSettings(const QMap<int, QVariant> &values) override;
    bool ReadMachineDynamics(MachineDynamics &dynamics) override;
    // The typed values of the settings a "$$" report gave.
    static void SettingsValues(const QMap<int, float> &reported, QMap<int, QVariant> &values);
    // Steps run from -2 to 2; others return false, as does a call without a streaming thread.
    bool AdjustFeedOverride(int step) override;
    bool AdjustPowerOverride(int step) override;
    QMap<QString, quint16> AxisMap(const QMap<int, QVariant> &machineSettings) override;
    Protocol_GCode_Thread *CreateThread() override;
    int GetBaudRate() override;
    void SetBaudRate(int baud) override;
    bool HasBaudRateChoice() override;
    // The S value that stands for 100 % power, taken from the device profile.
    float PowerScale() override;
    void SetPowerScale(float sValueFor100Pct) override;
    bool UsesSValue() override;
    QByteArray HomeCommand() override;
    QByteArray AbortCommand() override;
    QByteArray ToolCommand(bool on, bool dynamicAllowed) override;
    QByteArray PowerModeCommand() override;
    QByteArray AirAssistCommand(bool on, const CutSetting *setting) override;
    QByteArray PauseCommand() override;
    QByteArray ResumeCommand() override;
    QByteArray FireCommand(float powerPct) override;
    QByteArray FireOffCommand() override;
    bool SupportsJogCommand() override;
    bool DwellInMilliseconds() override;
    // A job waits for the user when the controller's settings, as read, would spoil it.
    int SendJob(const QByteArray &job, int option, bool asCommands) override;

protected:
    // Queues the real-time byte of an override step (-2 to 2) for the streaming thread.
    bool QueueOverride(const char (&bytes)[5], int step);
};
