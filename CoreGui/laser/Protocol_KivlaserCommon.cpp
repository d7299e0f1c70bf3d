/*
 * Builds the command texts and port settings that two otherwise unrelated protocol classes use.
 * The functions keep no state: they take the protocol as an argument where they need its number
 * format or finish position, and return text for the caller to send. SerialSetUp is the exception,
 * as it changes the protocol and opens the port.
 */
#include "Protocol_KivlaserCommon.h"

#include "Connection_Serial.h"
#include "CutSetting.h"
#include "DisplayUnits.h"
#include "MachineDynamics.h"
#include "Protocol_GCode_Base.h"

namespace KivlaserCommon {

// The connection is stored before the null test, so null detaches the old one. All serial settings
// are made before OpenPort; other transports are just opened.
void SerialSetUp(Protocol_GCode_Base &protocol, Connection *connection)
{
    protocol.connection = connection;
    if (connection == nullptr)
        return;
    if (auto *serial = qobject_cast<Connection_Serial *>(connection)) {
        serial->UseHardwareFlow = true;
        serial->EnableDTR = true;
        serial->SetTextBased(true);
        serial->BaudRate = 250000;
        serial->SetPortName(QStringLiteral("33241:8137,24597:7504"));
    }
    connection->OpenPort();
}

void Dynamics(MachineDynamics &dynamics)
{
    // Starting from a fresh value clears whatever the caller had in members not set below. Speeds
    // are per second: 10000 / 60 gives 166.67.
    dynamics = MachineDynamics();
    // 10000 mm/min travel, 3500 mm/min rapid.
    dynamics.maxSpeedX = 166.66667f;
    dynamics.maxSpeedY = 166.66667f;
    dynamics.rapidSpeed = 58.333332f;
    dynamics.maxAccelX = 1200.0f;
    dynamics.maxAccelY = 1200.0f;
    dynamics.scanAccelX = 1200.0f;
    dynamics.scanAccelY = 1200.0f;
}

QByteArray HomeEnd()
{
    QByteArray out;
    if (DisplayUnitsIndex > 1)
        out += "G20\n";
    // M911 and M912 switch the beeper on and off; the dwells are seconds here.
    out += "M911 G4P0.1\nM912 G4P0.05\nM911 G4P0.1\nM912\n";
    return out;
}

QByteArray AirCommand(Protocol_GCode_Base &protocol, bool on, const CutSetting *setting, float scale)
{
    if (!on)
        return "M09\n";
    QByteArray out = "M08";
    if (setting != nullptr && !setting->subLayers.isEmpty()) {
        const SubLayer &sub = setting->subLayers.first();
        if (sub.blowerSpeedOverride) {
            // The clamp keeps the scaled value in range: 120 percent counts as 100 and gives 255
            // at a scale of 2.55. Without an override the plain "M08" carries no S value.
            const float percent = qBound(0.0f, sub.blowerSpeedPercent, 100.0f);
            out += " S";
            protocol.FormatNumber(percent * scale, 0, out);
        }
    }
    out += '\n';
    return out;
}

QByteArray ToolCommand(bool on)
{
    return on ? "M3\n" : "M5\n";
}

QByteArray FireCommand(Protocol_GCode_Base &protocol, float powerPct)
{
    return "fire " + protocol.Number(powerPct, 2) + '\n';
}

QByteArray FireOffCommand()
{
    return "fire 0\n";
}

QByteArray PositionQueryCommand()
{
    return "G21\n?\n";
}

// Only origin modes 0 to 2 add the lift and the finish move. G21 precedes them as their numbers
// are millimetres, and G20 follows for users in inches.
QByteArray JobEnd(Protocol_GCode_Base &protocol, int originMode)
{
    QByteArray out = "G1 S0\n" + protocol.ToolCommand(false, true) + "M2\n";
    if (originMode >= 0 && originMode <= 2) {
        out += "G21\nG0 Z50\n";
        if (protocol.enableUserFinish) {
            out += "; return to user-defined finish pos\nG0 X";
            protocol.FormatNumber(protocol.userFinishX, protocol.coordinateDecimals, out);
            out += " Y";
            protocol.FormatNumber(protocol.userFinishY, protocol.coordinateDecimals, out);
            out += '\n';
        }
        if (DisplayUnitsIndex > 1)
            out += "G20\n";
    }
    return out;
}

} // namespace KivlaserCommon
