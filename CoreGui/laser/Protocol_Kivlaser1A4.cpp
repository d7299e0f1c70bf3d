#include "Protocol_Kivlaser1A4.h"

Protocol_Kivlaser1A4::Protocol_Kivlaser1A4()
{
    // These boards wake on a bare line feed.
    wakeWithNewline = true;
}

QString Protocol_Kivlaser1A4::DeviceTypeName()
{
    return QStringLiteral("Kivlaser 1 A4");
}
