#include "Protocol_Smoothie.h"

#include "Connection_Serial.h"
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
