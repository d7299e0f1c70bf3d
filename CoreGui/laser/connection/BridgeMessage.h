#pragma once

#include <QByteArray>

// One message on the link to the network bridge: a tag byte and its payload.
struct BridgeMessage
{
    char type = 'L';
    QByteArray payload;
};
