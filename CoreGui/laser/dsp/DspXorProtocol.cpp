/*
 * Supplies the position reads, single-axis moves and settings reads that controllers with
 * XOR-keyed packets have in common, leaving the exchange itself to Transact and the other virtual
 * methods of a derived class. The reads claim the connection first, then query the controller and
 * hand its values on. The key and keyPair change together in setKey, and ScramblePacket uses
 * whatever key is current at the time of the call.
 */
#include "DspXorProtocol.h"

#include "Connection.h"
#include "ConnectionUse.h"
#include "DspNumbers.h"
#include "DspXorPackets.h"

DspXorProtocol::DspXorProtocol(uint8_t firstKey, int timeoutMs) : networkTimeout(timeoutMs)
{
    setKey(firstKey);
}

void DspXorProtocol::setKey(uint8_t newKey)
{
    key = newKey;
    keyPair[0] = keyPair[1] = newKey;
}

void DspXorProtocol::ScramblePacket(QByteArray &packet, int length)
{
    dspXorScramblePacket(packet, length, key);
}

bool DspXorProtocol::IsConnected()
{
    return connection && connection->IsOpen();
}

bool DspXorProtocol::CanSend()
{
    return ConnectionAvailable();
}

int DspXorProtocol::RotaryAxisUnits(int axisChoice)
{
    return axisChoice == 1 ? 2 : 0;
}

bool DspXorProtocol::GetPosition(float &x, float &y, float &z, float &u)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    return readLengths({{0x0421, &x}, {0x0431, &y}, {0x0441, &z}, {0x0451, &u}});
}

bool DspXorProtocol::GetPositionXY(float &x, float &y)
{
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    return readLengths({{0x0421, &x}, {0x0431, &y}});
}

bool DspXorProtocol::MoveX(float x, float speed, float powerPct, bool absolute)
{
    return moveAxis(true, x, speed, powerPct, absolute);
}

bool DspXorProtocol::MoveY(float y, float speed, float powerPct, bool absolute)
{
    return moveAxis(false, y, speed, powerPct, absolute);
}

bool DspXorProtocol::MoveZ(float, float, float, bool)
{
    return true;
}

// A relative move becomes absolute here: with the head at x 100 and a distance of 5 the target is
// 105, while y is sent back as read. MoveTo therefore gets absolute as true in both cases.
bool DspXorProtocol::moveAxis(bool isX, float distance, float speed, float powerPct,
                              bool absolute)
{
    float x = 0.0f, y = 0.0f;
    if (!GetPositionXY(x, y))
        return false;
    float &axis = isX ? x : y;
    axis = absolute ? distance : axis + distance;
    return MoveTo(x, y, speed, powerPct, true);
}

bool DspXorProtocol::readDecodedSettings(QMap<int, QVariant> &values, SettingsDecoder decode)
{
    if (!connection)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    QVector<QPair<quint16, qint32>> words;
    if (!ReadSettingValues(words))
        return false;
    // Decoding into a fresh map and swapping it in also drops settings left over from an earlier
    // read.
    QMap<int, QVariant> decoded;
    decode(words, decoded);
    values.swap(decoded);
    return true;
}

bool DspXorProtocol::readRegisterWords(QByteArray packet, uint8_t command, int ackBytes,
                                       const QVector<quint16> &addresses,
                                       const QString &progressText,
                                       QVector<QPair<quint16, qint32>> &words)
{
    words.clear();
    if (!connection)
        return false;
    ConnectionUse use(connection, networkTimeout, kSettleMs);
    progress.OpenProgress(3, progressText);
    for (quint16 a : addresses) {
        packet.append(char(command));
        packet.append(char(0x00));
        dspAppendAddress(packet, a);
    }
    progress.SetProgress(1, QString());
    progress.SetProgress(2, QString());
    // Scrambling has to follow the last append, since bytes added later would go out unkeyed. The
    // packet is a copy, so the caller's header stays plain.
    ScramblePacket(packet, packet.size());
    QByteArray reply;
    // Three addresses with two acknowledgement bytes make 2 + 9 * 3 = 29 bytes to wait for.
    if (!Transact(packet, packet.size(), reply, ackBytes + 9 * addresses.size())) {
        progress.CloseProgress();
        return false;
    }
    dspWalkRegisters(reply, replyOffset, command, words);
    progress.SetProgress(2, QString());
    progress.CloseProgress();
    return true;
}
