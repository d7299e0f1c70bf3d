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

QByteArray Protocol_LinuxCNC::ToolCommand(bool on, bool)
{
    return on ? QByteArray() : QByteArray("M67 E0 Q0\n");
}

QByteArray Protocol_LinuxCNC::FireCommand(float powerPct)
{
    return "M67 E0 Q" + QByteArray::number(double(powerPct * PowerScale() / 100.0f), 'f', 1) + '\n';
}

QByteArray Protocol_LinuxCNC::FireOffCommand()
{
    return "M67 E0 Q0\n";
}
