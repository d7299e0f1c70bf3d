/*
 * Stores and opens the machine's connection in one call, giving an unnamed serial link a default
 * port first, and answers capability queries with fixed values that need no connection.
 */
#include "Protocol_Kivlaser.h"

#include "Connection_Serial.h"

Protocol_Kivlaser::Protocol_Kivlaser() = default;

void Protocol_Kivlaser::SetConnection(Connection *newConnection)
{
    connection = newConnection;
    if (connection == nullptr)
        return;
    if (auto *serial = qobject_cast<Connection_Serial *>(connection)) {
        // A port name already set is kept, and text mode is then left untouched too.
        if (serial->PortName.isEmpty()) {
            serial->SetPortName(QStringLiteral("9025:67"));
            serial->SetTextBased(true);
        }
    }
    connection->OpenPort();
}

bool Protocol_Kivlaser::SupportsRotaryAxis(int axis)
{
    // Axis 1 alone is accepted; 0 or 2 gives false.
    return axis == 1;
}

bool Protocol_Kivlaser::SupportsAutoFocus()
{
    return false;
}

bool Protocol_Kivlaser::SupportsClustering()
{
    return false;
}

bool Protocol_Kivlaser::SupportsConstantPowerOption()
{
    return false;
}

bool Protocol_Kivlaser::NegatesQueriedZ()
{
    return true;
}

bool Protocol_Kivlaser::OffersMakerHelpLinks()
{
    return true;
}

bool Protocol_Kivlaser::HidesOriginWhenSimple()
{
    return true;
}
