#include "Protocol_FabKit.h"

#include "Connection_Serial.h"
#include "Protocol_GCode_Thread_Smoothie.h"

Protocol_FabKit::Protocol_FabKit() = default;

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
    if (auto *serial = qobject_cast<Connection_Serial *>(connection))
        serial->SetTextBased(true);
    if (connection != nullptr)
        connection->OpenPort();
}
