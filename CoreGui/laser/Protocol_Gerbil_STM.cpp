/*
 * Sets GRBL up for Gerbil STM boards: SetConnection prepares a serial link and opens it, and the
 * remaining methods answer fixed capabilities. The baud rate is set there alone, so GetBaudRate
 * answers 0 and SetBaudRate ignores its value.
 */
#include "Protocol_Gerbil_STM.h"

#include "Connection_Serial.h"

Protocol_Gerbil_STM::Protocol_Gerbil_STM()
{
    targetBufferSize = 250;
}

QString Protocol_Gerbil_STM::DeviceTypeName()
{
    return QStringLiteral("Gerbil-STM");
}

void Protocol_Gerbil_STM::SetConnection(Connection *newConnection)
{
    connection = newConnection;
    if (connection == nullptr)
        return;
    // These settings must be in place before OpenPort below. A port name already chosen is kept;
    // other connection kinds are opened as they are.
    if (auto *serial = qobject_cast<Connection_Serial *>(connection)) {
        serial->EnableDTR = true;
        serial->SetTextBased(true);
        serial->BaudRate = 230400;
        if (serial->PortName.isEmpty())
            serial->SetPortName(QStringLiteral("22336:1155"));
    }
    connection->OpenPort();
}

bool Protocol_Gerbil_STM::UsesDTR()
{
    return false;
}

bool Protocol_Gerbil_STM::FindsPortItself()
{
    return true;
}

bool Protocol_Gerbil_STM::SupportsClustering()
{
    return false;
}

bool Protocol_Gerbil_STM::SupportsConstantPowerOption()
{
    return false;
}

int Protocol_Gerbil_STM::GetBaudRate()
{
    return 0;
}

void Protocol_Gerbil_STM::SetBaudRate(int)
{
}

bool Protocol_Gerbil_STM::HasBaudRateChoice()
{
    return false;
}

bool Protocol_Gerbil_STM::DwellInMilliseconds()
{
    return true;
}
