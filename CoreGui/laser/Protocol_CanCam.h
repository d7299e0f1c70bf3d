#pragma once

#include "Protocol_GCode.h"

// CanCam controllers: GRBL replies, constant power.
class Protocol_CanCam : public Protocol_GCode
{
    Q_OBJECT

public:
    Protocol_CanCam();

    QString DeviceTypeName() override;
    void SetConnection(Connection *newConnection) override;
    bool SupportsAutoFocus() override;
    Protocol_GCode_Thread *CreateThread() override;
    int GetBaudRate() override;
    void SetBaudRate(int baud) override;
    bool HasBaudRateChoice() override;
    float PowerScale() override;
    void SetPowerScale(float sValueFor100Pct) override;
    bool UsesSValue() override;
    QByteArray HomeCommand() override;
    QByteArray ToolCommand(bool on, bool dynamicAllowed) override;
};
