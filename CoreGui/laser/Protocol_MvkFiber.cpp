#include "Protocol_MvkFiber.h"

Protocol_MvkFiber::Protocol_MvkFiber() = default;

QString Protocol_MvkFiber::DeviceTypeName()
{
    return QStringLiteral("MvkFiber");
}

bool Protocol_MvkFiber::GetPosition(float &, float &, float &, float &)
{
    return false;
}

bool Protocol_MvkFiber::MoveX(float, float, float, bool)
{
    return false;
}

bool Protocol_MvkFiber::MoveY(float, float, float, bool)
{
    return false;
}

bool Protocol_MvkFiber::MoveZ(float, float, float, bool)
{
    return false;
}

bool Protocol_MvkFiber::SupportsSecondLaserOption()
{
    return true;
}
