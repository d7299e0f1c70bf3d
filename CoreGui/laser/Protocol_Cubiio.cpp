#include "Protocol_Cubiio.h"

#include "Protocol_GCode_Thread.h"

Protocol_Cubiio::Protocol_Cubiio() = default;

QString Protocol_Cubiio::DeviceTypeName()
{
    return QStringLiteral("Cubiio 2");
}

bool Protocol_Cubiio::GetTCPPort(quint16 &port)
{
    port = 80;
    return true;
}

bool Protocol_Cubiio::SupportsStartFrom()
{
    return false;
}

bool Protocol_Cubiio::SupportsUserOrigin()
{
    return false;
}

bool Protocol_Cubiio::DefaultRelativeZOnly()
{
    return false;
}

bool Protocol_Cubiio::SupportsRotary()
{
    return false;
}

bool Protocol_Cubiio::HasFileStorage()
{
    return true;
}

Protocol_GCode_Thread *Protocol_Cubiio::CreateThread()
{
    return new Protocol_GCode_Thread(this);
}

void Protocol_Cubiio::SetConnection(Connection *newConnection)
{
    connection = newConnection;
}
