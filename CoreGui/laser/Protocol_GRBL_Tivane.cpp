#include "Protocol_GRBL_Tivane.h"

#include "Protocol_GCode_Thread.h"

Protocol_GRBL_Tivane::Protocol_GRBL_Tivane()
{
    targetBufferSize = 250;
}

QString Protocol_GRBL_Tivane::DeviceTypeName()
{
    return QStringLiteral("Tivane");
}

bool Protocol_GRBL_Tivane::SupportsAutoFocus()
{
    return true;
}

bool Protocol_GRBL_Tivane::HasZFocusOffset()
{
    return true;
}

float Protocol_GRBL_Tivane::DefaultZFocusOffset()
{
    return 6.0f;
}

int Protocol_GRBL_Tivane::GetBaudRate()
{
    return 0;
}

void Protocol_GRBL_Tivane::SetBaudRate(int)
{
}

bool Protocol_GRBL_Tivane::HasBaudRateChoice()
{
    return false;
}

bool Protocol_GRBL_Tivane::SupportsClustering()
{
    return false;
}

bool Protocol_GRBL_Tivane::SupportsConstantPowerOption()
{
    return false;
}

bool Protocol_GRBL_Tivane::ReadDeviceData()
{
    if (streamThread == nullptr)
        return false;
    streamThread->StartCollecting();
    if (!SendCommand(QByteArray("\xB2\n"), true))
        return false;
    deviceData = streamThread->CollectedReplies();
    return true;
}
