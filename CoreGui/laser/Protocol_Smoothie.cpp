/*
 * Supplies what Smoothieware needs beyond the shared G-code protocol: the port setup, the command
 * words and a pulse made from Z movement. The command methods return bytes and leave the sending
 * to their callers. WritePulse instead appends to a job under construction, so it must leave
 * motionState, lastFeed and lastPower in step with the text it wrote.
 */
#include "Protocol_Smoothie.h"

#include "Connection_Serial.h"
#include "DisplayUnits.h"
#include "Protocol_GCode_Thread_Smoothie.h"

Protocol_Smoothie::Protocol_Smoothie()
{
    sScale = 1.0f;
    targetBufferSize = 248;
    powerDecimals = 3;
}

QString Protocol_Smoothie::DeviceTypeName()
{
    return QStringLiteral("Smoothieware");
}

void Protocol_Smoothie::SetConnection(Connection *newConnection)
{
    connection = newConnection;
    if (connection == nullptr)
        return;
    // The serial options and the port name have to be set before OpenPort; another kind of
    // connection is opened as it is.
    if (auto *serial = qobject_cast<Connection_Serial *>(connection)) {
        serial->UseHardwareFlow = true;
        serial->EnableDTR = true;
        serial->SetTextBased(true);
        serial->SetPortName(QStringLiteral("24597:7504"));
    }
    connection->OpenPort();
}

void Protocol_Smoothie::LoadDeviceSettings()
{
    Protocol_GCode::LoadDeviceSettings();
    // Smoothieware takes power as a fraction: the S value of 100 % is always 1.
    sScale = 1.0f;
}

bool Protocol_Smoothie::UsesDTR()
{
    return false;
}

bool Protocol_Smoothie::FindsPortItself()
{
    return true;
}

bool Protocol_Smoothie::SupportsClustering()
{
    return true;
}

bool Protocol_Smoothie::SupportsCutThrough()
{
    return true;
}

bool Protocol_Smoothie::PausesNatively()
{
    return false;
}

bool Protocol_Smoothie::CanFire()
{
    return true;
}

Protocol_GCode_Thread *Protocol_Smoothie::CreateThread()
{
    return new Protocol_GCode_Thread_Smoothie(this);
}

bool Protocol_Smoothie::SendRawCommand(const QByteArray &command, bool waitForReply)
{
    return Protocol_GCode_Base::SendRawCommand(command + '\n', waitForReply);
}

QByteArray Protocol_Smoothie::HomeCommand()
{
    return "$X\nG28.2 XY\n";
}

QByteArray Protocol_Smoothie::AbortCommand()
{
    return QByteArray(1, '\x18');
}

QByteArray Protocol_Smoothie::ToolCommand(bool on, bool)
{
    return on ? "M3\n" : "M5\n";
}

QByteArray Protocol_Smoothie::AirAssistCommand(bool on, const CutSetting *)
{
    return on ? "M106\n" : "M107\n";
}

QByteArray Protocol_Smoothie::PositionQueryCommand()
{
    return "G21\n?\n";
}

QByteArray Protocol_Smoothie::FireCommand(float powerPct)
{
    // The per cent goes out as it is, not through SWordValue: 5 % is sent as 5, where an S word
    // would carry 0.05.
    return "fire " + Number(powerPct, 2) + '\n';
}

QByteArray Protocol_Smoothie::FireOffCommand()
{
    return "fire 0\n";
}

bool Protocol_Smoothie::DwellInMilliseconds()
{
    return false;
}

// A pulse is a tiny Z lift and return at the pulse power, timed to take the pulse length.
void Protocol_Smoothie::WritePulse(float powerPct, float milliseconds, QByteArray &out)
{
    motionState = 1;
    out += "G91\n";
    const float seconds = qMax(milliseconds, 0.001f) / 1000.0f;
    // Each of the two Z moves takes half the pulse: for 10 ms at a DistanceScale of 1, 0.01 mm in
    // 0.005 s is 2 mm/s, so F is 120. The floor of 0.001 ms keeps a pulse of zero length from
    // dividing by zero.
    const float feed = pulseLift / (seconds * 0.5f) * 60.0f * DistanceScale;
    QByteArray words = " F" + Number(feed, 2) + " S";
    FormatNumber(SWordValue(powerPct), powerDecimals, words);
    const QByteArray lift = Number(pulseLift, 2);
    out += "G1 Z" + lift + words + '\n';
    out += "G1 Z-" + lift + words + '\n';
    lastPower = powerPct;
    out += "G1 S0\nG0\n";
    // The pulse ran at its own feed, so the remembered one is replaced by a value no real feed
    // has.
    lastFeed = -1.0f;
    motionState = 0;
    lastPower = 0.0f;
    if (!relativeMode)
        out += "G90\n";
    if (DisplayUnitsIndex > 1)
        out += "G20 \n";
}
