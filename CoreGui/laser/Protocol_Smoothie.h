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

    float powerThreshold = 0.01f;
};
