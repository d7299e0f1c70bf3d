#pragma once

#include "Protocol_GCode.h"

// Marlin firmware driving a laser.
class Protocol_Marlin : public Protocol_GCode
{
    Q_OBJECT

public:
    Protocol_Marlin();

    QString DeviceTypeName() override;
    void SetConnection(Connection *newConnection) override;
    void LoadDeviceSettings() override;
    bool HasSettingsTable() override;
    bool SupportsG0Overscan() override;
    bool SupportsMarlinToolIndex() override;
    bool SupportsMarlinM3() override;
    bool SupportsMarlinInlinePower() override;
    bool CanFire() override;
    bool SupportsAirAssist() override;
    Protocol_GCode_Thread *CreateThread() override;
    int GetBaudRate() override;
    void SetBaudRate(int baud) override;
    bool HasBaudRateChoice() override;
    float PowerScale() override;
    void SetPowerScale(float sValueFor100Pct) override;
    bool UsesSValue() override;

    bool marlinUseM3 = false;
    bool marlinUseInlinePower = false;
    int marlinToolIndex = 0;
};
