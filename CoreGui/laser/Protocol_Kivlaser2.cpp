#include "Protocol_Kivlaser2.h"

#include "Protocol_GCode_Thread_Smoothie.h"

Protocol_Kivlaser2::Protocol_Kivlaser2() = default;

QString Protocol_Kivlaser2::DeviceTypeName()
{
    return QStringLiteral("Kivlaser 2 / Core");
}

void Protocol_Kivlaser2::SetDeviceProfile(DeviceProfile *newProfile)
{
    Protocol_GCode::SetDeviceProfile(newProfile);
    StoreKivlaserZAxis();
}

bool Protocol_Kivlaser2::GetTCPPort(quint16 &port)
{
    port = 23;
    return true;
}

bool Protocol_Kivlaser2::CanReadMachineDynamics()
{
    return true;
}

bool Protocol_Kivlaser2::FindsPortItself()
{
    return true;
}

bool Protocol_Kivlaser2::SupportsClustering()
{
    return true;
}

bool Protocol_Kivlaser2::SupportsAutoFocus()
{
    return false;
}

bool Protocol_Kivlaser2::SupportsSupportHeight()
{
    return true;
}

bool Protocol_Kivlaser2::SupportsAirAssistPower()
{
    return true;
}

bool Protocol_Kivlaser2::PausesNatively()
{
    return false;
}

bool Protocol_Kivlaser2::CanFire()
{
    return true;
}

bool Protocol_Kivlaser2::SupportsRotary()
{
    return false;
}

bool Protocol_Kivlaser2::SupportsRotaryAxis(int axis)
{
    return axis == 1;
}

Protocol_GCode_Thread *Protocol_Kivlaser2::CreateThread()
{
    return new Protocol_GCode_Thread_Smoothie(this);
}

void Protocol_Kivlaser2::SetConnection(Connection *newConnection)
{
    OpenTransport(newConnection);
}

bool Protocol_Kivlaser2::ReadFocusOffset(float &)
{
    return false;
}

bool Protocol_Kivlaser2::WriteFocusOffset(float)
{
    return false;
}

bool Protocol_Kivlaser2::UpdateFirmware(const QByteArray &, const QByteArray &, const QByteArray &)
{
    return false;
}

bool Protocol_Kivlaser2::StoresFocusOffset()
{
    return true;
}

bool Protocol_Kivlaser2::NegatesQueriedZ()
{
    return true;
}

Protocol::MakerHead Protocol_Kivlaser2::MakerHeadCommands()
{
    return MakerHead::Kivlaser2;
}

bool Protocol_Kivlaser2::OffersMakerHelpLinks()
{
    return true;
}

bool Protocol_Kivlaser2::HidesOriginWhenSimple()
{
    return true;
}

bool Protocol_Kivlaser2::FocusesBelowBedZero()
{
    return true;
}
