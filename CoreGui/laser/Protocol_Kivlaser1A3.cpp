#include "Protocol_Kivlaser1A3.h"

Protocol_Kivlaser1A3::Protocol_Kivlaser1A3() = default;

QString Protocol_Kivlaser1A3::DeviceTypeName()
{
    return QStringLiteral("Kivlaser 1 A3");
}
