#pragma once

#include "Protocol_GRBL.h"

// GRBL on LPC boards: a larger receive buffer, leading zeros dropped, modal motion words.
class Protocol_GRBL_LPC : public Protocol_GRBL
{
    Q_OBJECT

public:
    Protocol_GRBL_LPC();

    QString DeviceTypeName() override;
    bool FindsPortItself() override;
    bool SupportsClustering() override;
    bool SupportsConstantPowerOption() override;
    int GetBaudRate() override;
    void SetBaudRate(int baud) override;
    bool HasBaudRateChoice() override;
};
