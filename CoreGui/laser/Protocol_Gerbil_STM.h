/*
 * Adapts the GRBL protocol to boards with a fixed baud rate: the baud and capability overrides
 * answer constants, while SetConnection configures the link and opens it at once.
 */
#pragma once

#include "Protocol_GRBL.h"

// GRBL on Gerbil STM boards, found by its USB identity.
class Protocol_Gerbil_STM : public Protocol_GRBL
{
    Q_OBJECT

public:
    Protocol_Gerbil_STM();

    QString DeviceTypeName() override;
    void SetConnection(Connection *newConnection) override;
    bool UsesDTR() override;
    bool FindsPortItself() override;
    bool SupportsClustering() override;
    bool SupportsConstantPowerOption() override;
    int GetBaudRate() override;
    void SetBaudRate(int baud) override;
    bool HasBaudRateChoice() override;
    bool DwellInMilliseconds() override;
};
