#include "Protocol_LinuxCNC.h"

Protocol_LinuxCNC::Protocol_LinuxCNC()
{
    sScale = 1.0f;
}

QString Protocol_LinuxCNC::DeviceTypeName()
{
    return QStringLiteral("LinuxCNC");
}

bool Protocol_LinuxCNC::AllowsComms()
{
    return false;
}

bool Protocol_LinuxCNC::SupportsGoToOrigin()
{
    return false;
}

bool Protocol_LinuxCNC::SupportsMarlinToolIndex()
{
    return false;
}

bool Protocol_LinuxCNC::SupportsMarlinM3()
{
    return false;
}

bool Protocol_LinuxCNC::SupportsMarlinInlinePower()
{
    return false;
}
