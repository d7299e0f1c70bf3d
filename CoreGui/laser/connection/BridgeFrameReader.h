#pragma once

#include "BridgeMessage.h"

#include <QByteArray>
#include <QList>

// Frames on the bridge link: tag, 16-bit big-endian payload length, payload. Reassembles frames
// from stream pieces of any size; a frame of length 0 carries no message.
class BridgeFrameReader
{
public:
    static constexpr int MaxPayload = 2048;

    static QByteArray frame(const BridgeMessage &message);

    // Consumes the bytes and appends every completed message.
    void feed(const char *bytes, int n, QList<BridgeMessage> &out);
    void reset();

private:
    QByteArray collected;
    int expected = 0;
    char tag = 0;
};
