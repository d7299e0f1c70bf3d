#include "Protocol_Galvo.h"

Protocol_Galvo::Protocol_Galvo() = default;

bool Protocol_Galvo::SupportsUserOrigin()
{
    return true;
}

bool Protocol_Galvo::SupportsGoToOrigin()
{
    return true;
}

bool Protocol_Galvo::IsGalvo()
{
    return true;
}

bool Protocol_Galvo::SupportsOutlineFrame()
{
    return true;
}

bool Protocol_Galvo::SupportsFrequency()
{
    return true;
}

int Protocol_Galvo::RotaryAxisUnits(int)
{
    return 2;
}

bool Protocol_Galvo::SupportsCylinderCorrection()
{
    return true;
}

bool Protocol_Galvo::IsConnected()
{
    // No board driver is attached yet: never claim a link that does not exist.
    return false;
}

bool Protocol_Galvo::NoOutlineFrame()
{
    return true;
}

bool Protocol_Galvo::CanSaveJobFile()
{
    return false;
}

QString Protocol_Galvo::JobFileType()
{
    return {};
}

QStringList Protocol_Galvo::JobFileFilters()
{
    return {};
}

bool Protocol_Galvo::Home(float)
{
    return false;
}

int Protocol_Galvo::SendJob(const QByteArray &, int, bool)
{
    return TransferFailed;
}

bool Protocol_Galvo::GenerateCuts(CutBuilder *, const JobParameters &, QByteArray &, bool)
{
    return false;
}

void Protocol_Galvo::SetConnection(Connection *newConnection)
{
    connection = newConnection;
}

bool Protocol_Galvo::Start()
{
    return false;
}
