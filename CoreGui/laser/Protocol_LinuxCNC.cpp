/*
 * Adapts the Marlin dialect for LinuxCNC by sending laser power as M67 E0 Q words and answering no
 * to device communication and the Marlin-only options. Moves, job start and job end are inherited
 * from Protocol_Marlin, whose move writers reach the WritePowerChange override here before they
 * write their own line.
 */
#include "Protocol_LinuxCNC.h"

#include <cmath>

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

bool Protocol_LinuxCNC::DwellInMilliseconds()
{
    // LinuxCNC's "G4 P" counts seconds, unlike the Marlin dialect this one grows from.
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
    // Switching on writes nothing because the power arrives with the M67 of the first powered
    // move.
    return on ? QByteArray() : QByteArray("M67 E0 Q0\n");
}

QByteArray Protocol_LinuxCNC::FireCommand(float powerPct)
{
    return "M67 E0 Q" + Number(PowerWordValue(powerPct, PowerScale()), 1) + '\n';
}

QByteArray Protocol_LinuxCNC::FireOffCommand()
{
    return "M67 E0 Q0\n";
}

void Protocol_LinuxCNC::WritePowerChange(int kind, QByteArray &out, bool force)
{
    if (kind == 1) {
        if (std::fabs(currentPower - lastPower) < 0.0025f && !force)
            return;
        out += "M67 E0 Q" + Number(SWordValue(currentPower), 1) + '\n';
        lastPower = currentPower;
        return;
    }
    // lastPower is 0 once an off has been written, so consecutive travel moves add no further line
    // unless forced.
    if (lastPower == 0.0f && !force)
        return;
    out += "M67 E0 Q0\n";
    lastPower = 0.0f;
}
