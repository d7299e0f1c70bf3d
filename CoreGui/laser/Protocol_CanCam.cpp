#include "Protocol_CanCam.h"

#include "Protocol_GCode_Thread_Grbl.h"

Protocol_CanCam::Protocol_CanCam()
{
    sScale = 1.0f;
    targetBufferSize = 127;
    powerMode = 0;
    compactMoves = true;
}

QString Protocol_CanCam::DeviceTypeName()
{
    return QStringLiteral("CanCam");
}

void Protocol_CanCam::SetConnection(Connection *newConnection)
{
    AttachTextTransport(newConnection, false);
}

bool Protocol_CanCam::SupportsAutoFocus()
{
    return false;
}

Protocol_GCode_Thread *Protocol_CanCam::CreateThread()
{
    return new Protocol_GCode_Thread_Grbl(this);
}

int Protocol_CanCam::GetBaudRate()
{
    return ProfileBaudRate();
}

void Protocol_CanCam::SetBaudRate(int baud)
{
    StoreProfileBaudRate(baud);
}

bool Protocol_CanCam::HasBaudRateChoice()
{
    return true;
}

float Protocol_CanCam::PowerScale()
{
    return ProfilePowerScale();
}

void Protocol_CanCam::SetPowerScale(float sValueFor100Pct)
{
    StoreProfilePowerScale(sValueFor100Pct);
}

bool Protocol_CanCam::UsesSValue()
{
    return true;
}

QByteArray Protocol_CanCam::HomeCommand()
{
    return {};
}

QByteArray Protocol_CanCam::ToolCommand(bool on, bool)
{
    return on ? "M03\n" : "M05\n";
}
