#pragma once

#include <QByteArray>

class Connection;
class CutSetting;
class Protocol_GCode_Base;
struct MachineDynamics;

// What the Kivlaser 2 / Core and the Kivlaser Pro share, though neither derives from the other.
namespace KivlaserCommon {

// A serial port gets hardware flow control, DTR, text logging, 250000 baud and the USB ids of
// both boards; then the transport is opened.
void SerialSetUp(Protocol_GCode_Base &protocol, Connection *connection);
// The machine's fixed speeds and accelerations; the controller is not asked.
void Dynamics(MachineDynamics &dynamics);
// The end of both home sequences: inch units back on, then a double beep.
QByteArray HomeEnd();
// "M08" with the blower power of the layer (percent times scale), or "M09".
QByteArray AirCommand(Protocol_GCode_Base &protocol, bool on, const CutSetting *setting, float scale);
// "M3" or "M5": the laser switched by the tool command alone.
QByteArray ToolCommand(bool on);
// "fire " and the power in percent (2 decimals), and its off form.
QByteArray FireCommand(Protocol_GCode_Base &protocol, float powerPct);
QByteArray FireOffCommand();
// Millimetres, then the status query.
QByteArray PositionQueryCommand();
// The job end without the beeps: laser off, program end, Z to the top and the finish position.
QByteArray JobEnd(Protocol_GCode_Base &protocol, int originMode);

} // namespace KivlaserCommon
