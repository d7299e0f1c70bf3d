#include "LocalCommandPort.h"

#include <QByteArray>

quint16 LocalCommandPort()
{
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("ZT_COMMAND_PORT", &ok);
    return ok && port > 0 && port < 65536 ? static_cast<quint16>(port) : quint16(19840);
}
