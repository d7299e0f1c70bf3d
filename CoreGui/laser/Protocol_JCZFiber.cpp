#include "Protocol_JCZFiber.h"

Protocol_JCZFiber::Protocol_JCZFiber() = default;

QString Protocol_JCZFiber::DeviceTypeName()
{
    return QStringLiteral("JCZFiber");
}

bool Protocol_JCZFiber::GetPosition(float &, float &, float &, float &)
{
    return false;
}

bool Protocol_JCZFiber::MoveX(float, float, float, bool)
{
    return false;
}

bool Protocol_JCZFiber::MoveY(float, float, float, bool)
{
    return false;
}

bool Protocol_JCZFiber::MoveZ(float, float, float, bool)
{
    return false;
}

int Protocol_JCZFiber::BoardType()
{
    return 0;
}
