#include "Protocol_XTool.h"

#include "Protocol_GCode_Thread_Grbl.h"

Protocol_XTool::Protocol_XTool()
{
    sScale = 1000.0f;
    targetBufferSize = 127;
}

QString Protocol_XTool::DeviceTypeName()
{
    return QStringLiteral("xTool");
}

bool Protocol_XTool::IsXTool()
{
    return true;
}

bool Protocol_XTool::SupportsContinuousFrame()
{
    return false;
}

bool Protocol_XTool::CanFire()
{
    return true;
}

Protocol_GCode_Thread *Protocol_XTool::CreateThread()
{
    return new Protocol_GCode_Thread_Grbl(this);
}

void Protocol_XTool::SetConnection(Connection *newConnection)
{
    AttachTextTransport(newConnection, false);
}
