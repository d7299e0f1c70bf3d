#pragma once

#include "Protocol_Marlin.h"

// SnapMaker machines: Marlin with M3 tool control and a fourth rotary choice.
class Protocol_SnapMaker : public Protocol_Marlin
{
    Q_OBJECT

public:
    Protocol_SnapMaker();

    QString DeviceTypeName() override;
    bool SupportHeightIsFocusHeight() override;
    bool SupportsSupportHeight() override;
    bool SupportsMarlinToolIndex() override;
    bool SupportsRotaryAxis(int axis) override;
    int RotaryAxisUnits(int axisChoice) override;

    bool snapMakerOutput = false;
};
