#include "Protocol_Kivlaser1A4.h"

Protocol_Kivlaser1A4::Protocol_Kivlaser1A4() = default;

QString Protocol_Kivlaser1A4::DeviceTypeName()
{
    return QStringLiteral("Kivlaser 1 A4");
}
