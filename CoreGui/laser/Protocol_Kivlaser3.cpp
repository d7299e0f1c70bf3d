#include "Protocol_Kivlaser3.h"

#include "Protocol_GCode_Thread_Smoothie.h"

Protocol_Kivlaser3::Protocol_Kivlaser3() = default;

QString Protocol_Kivlaser3::DeviceTypeName()
{
    return QStringLiteral("Kivlaser Pro");
}

void Protocol_Kivlaser3::SetDeviceProfile(DeviceProfile *newProfile)
{
    Protocol_GCode::SetDeviceProfile(newProfile);
    StoreKivlaserZAxis();
}

bool Protocol_Kivlaser3::GetTCPPort(quint16 &port)
{
    port = 23;
    return true;
}

bool Protocol_Kivlaser3::CanReadMachineDynamics()
{
    return true;
}

bool Protocol_Kivlaser3::FindsPortItself()
{
    return true;
}

bool Protocol_Kivlaser3::SupportsClustering()
{
    return true;
}

bool Protocol_Kivlaser3::SupportsAutoFocus()
{
    return false;
}

bool Protocol_Kivlaser3::SupportsSupportHeight()
{
    return true;
}

bool Protocol_Kivlaser3::SupportsAirAssistPower()
{
    return true;
}

bool Protocol_Kivlaser3::CanFire()
{
    return true;
}

bool Protocol_Kivlaser3::SupportsRotary()
{
    return false;
}

bool Protocol_Kivlaser3::SupportsRotaryAxis(int axis)
{
    return axis == 1;
}

bool Protocol_Kivlaser3::HasFileStorage()
{
    return true;
}

Protocol_GCode_Thread *Protocol_Kivlaser3::CreateThread()
{
    return new Protocol_GCode_Thread_Smoothie(this);
}

void Protocol_Kivlaser3::SetConnection(Connection *newConnection)
{
    OpenTransport(newConnection);
}

bool Protocol_Kivlaser3::ReadFocusOffset(float &)
{
    return false;
}

bool Protocol_Kivlaser3::WriteFocusOffset(float)
{
    return false;
}

bool Protocol_Kivlaser3::UpdateFirmware(const QByteArray &, const QByteArray &)
{
    return false;
}

bool Protocol_Kivlaser3::StoresFocusOffset()
{
    return true;
}

bool Protocol_Kivlaser3::NegatesQueriedZ()
{
    return true;
}

bool Protocol_Kivlaser3::QueuesJobFiles()
{
    return true;
}

bool Protocol_Kivlaser3::HasHighPowerMode()
{
    return true;
}

Protocol::MakerHead Protocol_Kivlaser3::MakerHeadCommands()
{
    return MakerHead::KivlaserPro;
}

bool Protocol_Kivlaser3::OffersMakerHelpLinks()
{
    return true;
}

bool Protocol_Kivlaser3::HidesOriginWhenSimple()
{
    return true;
}

bool Protocol_Kivlaser3::FocusesBelowBedZero()
{
    return true;
}
