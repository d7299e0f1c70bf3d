/*
 * Declares a Marlin variant that replaces the capability answers and the commands that set or
 * clear laser power, while motion, job framing and the shared position, feed and power state stay
 * with Protocol_Marlin.
 */
#pragma once

#include "Protocol_Marlin.h"

// LinuxCNC: Marlin-style output written to files only.
class Protocol_LinuxCNC : public Protocol_Marlin
{
    Q_OBJECT

public:
    Protocol_LinuxCNC();

    QString DeviceTypeName() override;
    bool AllowsComms() override;
    bool DwellInMilliseconds() override;
    bool SupportsGoToOrigin() override;
    bool SupportsMarlinToolIndex() override;
    bool SupportsMarlinM3() override;
    bool SupportsMarlinInlinePower() override;
    QByteArray ToolCommand(bool on, bool dynamicAllowed) override;
    QByteArray FireCommand(float powerPct) override;
    QByteArray FireOffCommand() override;
    void WritePowerChange(int kind, QByteArray &out, bool force) override;
};
