/*
 * Adapts GRBL to constant power: with powerMode 0 the inherited tool command is M3 when switching
 * on, and the inherited pause and resume commands are empty.
 */
#include "Protocol_GRBL_M3.h"

Protocol_GRBL_M3::Protocol_GRBL_M3()
{
    sScale = 255.0f;
    powerMode = 0;
    skipWhite = false;
    skipWhiteSpeed = 0.0f;
    skipWhiteNoSpeed = false;
}

QString Protocol_GRBL_M3::DeviceTypeName()
{
    return QStringLiteral("GRBL-M3 (1.1e or earlier)");
}

bool Protocol_GRBL_M3::CanJogContinuousXY()
{
    return false;
}

bool Protocol_GRBL_M3::SupportsClustering()
{
    return false;
}

bool Protocol_GRBL_M3::SupportsConstantPowerOption()
{
    return false;
}

bool Protocol_GRBL_M3::SupportsJogCommand()
{
    return false;
}
