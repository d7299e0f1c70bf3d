#include "Protocol_Kivlaser1A3.h"

Protocol_Kivlaser1A3::Protocol_Kivlaser1A3()
{
    // These boards wake on a bare line feed.
    wakeWithNewline = true;
}

QString Protocol_Kivlaser1A3::DeviceTypeName()
{
    return QStringLiteral("Kivlaser 1 A3");
}
