/*
 * Declares the Smoothieware variant of the G-code protocol, which replaces command words,
 * capability answers and the way a pulse is written.
 */
#pragma once

#include "Protocol_GCode.h"

// Smoothieware boards, found by their USB identity.
class Protocol_Smoothie : public Protocol_GCode
{
    Q_OBJECT

public:
    Protocol_Smoothie();

    QString DeviceTypeName() override;
    void SetConnection(Connection *newConnection) override;
    void LoadDeviceSettings() override;
    bool UsesDTR() override;
    bool FindsPortItself() override;
    bool SupportsClustering() override;
    bool SupportsCutThrough() override;
    bool PausesNatively() override;
    bool CanFire() override;
    Protocol_GCode_Thread *CreateThread() override;
    bool SendRawCommand(const QByteArray &command, bool waitForReply) override;
    QByteArray HomeCommand() override;
    QByteArray AbortCommand() override;
    QByteArray ToolCommand(bool on, bool dynamicAllowed) override;
    QByteArray AirAssistCommand(bool on, const CutSetting *setting) override;
    QByteArray PositionQueryCommand() override;
    QByteArray FireCommand(float powerPct) override;
    QByteArray FireOffCommand() override;
    bool DwellInMilliseconds() override;
    void WritePulse(float powerPct, float milliseconds, QByteArray &out) override;

    // WritePulse divides this height by half the pulse time, so doubling it doubles the Z feed. It
    // is written with two decimals: a height below 0.005 would come out as 0 and the pulse would
    // have no movement to time it.
    float pulseLift = 0.01f; // mm

    float powerThreshold = 0.01f;
};
