#pragma once

#include "Protocol_GRBL.h"

// Tivane machines: GRBL with a Z focus offset.
class Protocol_GRBL_Tivane : public Protocol_GRBL
{
    Q_OBJECT

public:
    Protocol_GRBL_Tivane();

    QString DeviceTypeName() override;
    bool SupportsAutoFocus() override;
    bool HasZFocusOffset() override;
    float DefaultZFocusOffset() override;
    int GetBaudRate() override;
    void SetBaudRate(int baud) override;
    bool HasBaudRateChoice() override;
    bool SupportsClustering() override;
    bool SupportsConstantPowerOption() override;

    // Asks the machine for its device data (byte 0xB2) and keeps the reply lines.
    bool ReadDeviceData();
    QByteArray deviceData;
};
