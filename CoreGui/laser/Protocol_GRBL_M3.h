#pragma once

#include "Protocol_GRBL.h"

// GRBL 1.1e or earlier in constant power mode.
class Protocol_GRBL_M3 : public Protocol_GRBL
{
    Q_OBJECT

public:
    Protocol_GRBL_M3();

    QString DeviceTypeName() override;
    bool CanJogContinuousXY() override;
    bool SupportsClustering() override;
    bool SupportsConstantPowerOption() override;
    bool SupportsJogCommand() override;
};
