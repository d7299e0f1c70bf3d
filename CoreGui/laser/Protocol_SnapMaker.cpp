/*
 * Turns on the Marlin options for M3 tool control and answers the capability questions; of the
 * rotary choices, 1 and 4 are accepted, and 4 alone has unit code 1.
 */
#include "Protocol_SnapMaker.h"

Protocol_SnapMaker::Protocol_SnapMaker()
{
    marlinUseM3 = true;
    snapMakerOutput = true;
}

QString Protocol_SnapMaker::DeviceTypeName()
{
    return QStringLiteral("SnapMaker");
}

bool Protocol_SnapMaker::SupportsSupportHeight()
{
    return true;
}

bool Protocol_SnapMaker::SupportsMarlinToolIndex()
{
    return false;
}

bool Protocol_SnapMaker::SupportsRotaryAxis(int axis)
{
    return axis == 1 || axis == 4;
}

int Protocol_SnapMaker::RotaryAxisUnits(int axisChoice)
{
    return axisChoice == 4 ? 1 : 0;
}

bool Protocol_SnapMaker::SupportHeightIsFocusHeight()
{
    return true;
}
