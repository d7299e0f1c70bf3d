/*
 * Gives fixed answers to the protocol calls and drops the connection it is handed, so no device is
 * ever driven. Start alone reports success; moves, homing, position queries and cut generation
 * return false, and a job ends as TransferFailed.
 */
#include "Protocol_Dummy.h"

Protocol_Dummy::Protocol_Dummy() = default;

void Protocol_Dummy::SetConnection(Connection *)
{
}

bool Protocol_Dummy::AllowsComms()
{
    return false;
}

bool Protocol_Dummy::Start()
{
    return true;
}

QString Protocol_Dummy::DeviceTypeName()
{
    return QStringLiteral("No Machine");
}

// The four references stay unwritten, so a caller must not read them after false.
bool Protocol_Dummy::GetPosition(float &, float &, float &, float &)
{
    return false;
}

bool Protocol_Dummy::MoveX(float, float, float, bool)
{
    return false;
}

bool Protocol_Dummy::MoveY(float, float, float, bool)
{
    return false;
}

bool Protocol_Dummy::MoveZ(float, float, float, bool)
{
    return false;
}

bool Protocol_Dummy::CanSaveJobFile()
{
    return false;
}

QString Protocol_Dummy::JobFileType()
{
    return {};
}

QStringList Protocol_Dummy::JobFileFilters()
{
    return {};
}

bool Protocol_Dummy::Home(float)
{
    return false;
}

int Protocol_Dummy::SendJob(const QByteArray &, int, bool)
{
    return TransferFailed;
}

bool Protocol_Dummy::GenerateCuts(CutBuilder *, const JobParameters &, QByteArray &, bool)
{
    return false;
}
