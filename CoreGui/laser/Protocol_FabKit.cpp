#include "Protocol_FabKit.h"

#include "Connection_Serial.h"
#include "Protocol_GCode_Thread_Smoothie.h"

Protocol_FabKit::Protocol_FabKit()
{
    // The board takes power as a fraction of 1, so S values need three decimals.
    sScale = 1.0f;
    powerDecimals = 3;
    targetBufferSize = 248;
}

QString Protocol_FabKit::DeviceTypeName()
{
    return QStringLiteral("FabKit");
}

bool Protocol_FabKit::FindsPortItself()
{
    return true;
}

bool Protocol_FabKit::SupportsAutoFocus()
{
    return true;
}

bool Protocol_FabKit::PausesNatively()
{
    return false;
}

Protocol_GCode_Thread *Protocol_FabKit::CreateThread()
{
    return new Protocol_GCode_Thread_Smoothie(this);
}

void Protocol_FabKit::SetConnection(Connection *newConnection)
{
    connection = newConnection;
    if (connection == nullptr)
        return;
    if (auto *serial = qobject_cast<Connection_Serial *>(connection)) {
        serial->UseHardwareFlow = true;
        serial->EnableDTR = true;
        serial->SetTextBased(true);
        // Decimal product and vendor ids of the board's USB serial port.
        serial->SetPortName(QStringLiteral("24597:7504"));
    }
    connection->OpenPort();
}

bool Protocol_FabKit::SendRawCommand(const QByteArray &command, bool waitForReply)
{
    return Protocol_GCode::SendRawCommand(command + '\n', waitForReply);
}

QByteArray Protocol_FabKit::HomeCommand()
{
    return "$X\nG28.2 XY\n";
}

QByteArray Protocol_FabKit::AbortCommand()
{
    return QByteArray(1, '\x18');
}

QByteArray Protocol_FabKit::ToolCommand(bool on, bool)
{
    return on ? "M3\n" : "M5\n";
}

// The board switches one air valve: the layer's air power is not used.
QByteArray Protocol_FabKit::AirAssistCommand(bool on, const CutSetting *)
{
    return on ? "M106\n" : "M107\n";
}

QByteArray Protocol_FabKit::FocusCommand()
{
    return "G28.2Z\nG92 Z0\n";
}
