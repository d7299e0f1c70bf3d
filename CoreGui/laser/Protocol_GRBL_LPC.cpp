/*
 * Adapts GRBL to LPC boards by replacing the base constructor's buffer size and number format.
 */
#include "Protocol_GRBL_LPC.h"

Protocol_GRBL_LPC::Protocol_GRBL_LPC()
{
    targetBufferSize = 512;
    dropLeadingZeros = true;
    modalMotion = true;
}

QString Protocol_GRBL_LPC::DeviceTypeName()
{
    return QStringLiteral("GRBL-LPC");
}

bool Protocol_GRBL_LPC::FindsPortItself()
{
    return true;
}

bool Protocol_GRBL_LPC::SupportsClustering()
{
    return false;
}

bool Protocol_GRBL_LPC::SupportsConstantPowerOption()
{
    return false;
}

// The baud rate is fixed at 0 here: the setter ignores its argument and no choice is offered.
int Protocol_GRBL_LPC::GetBaudRate()
{
    return 0;
}

void Protocol_GRBL_LPC::SetBaudRate(int)
{
}

bool Protocol_GRBL_LPC::HasBaudRateChoice()
{
    return false;
}
