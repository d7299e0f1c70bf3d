#include "DspXorPackets.h"

#include "Connection.h"
#include "DspLink.h"
#include "DspLog.h"
#include "DspNumbers.h"

namespace {

bool headerAt(const QByteArray& reply, int pos, quint16 reg)
{
    return pos >= 0 && pos + 4 <= reply.size() && uint8_t(reply.at(pos)) == 0xD7
           && uint8_t(reply.at(pos + 1)) == 0x01 && uint8_t(reply.at(pos + 2)) == (reg >> 8)
           && uint8_t(reply.at(pos + 3)) == (reg & 0xFF);
}

} // namespace

void dspXorScramblePacket(QByteArray& packet, int length, uint8_t key)
{
    length = qMin(length, packet.size());
    char* p = packet.data();
    if (length > 0)
        p[0] = 0;
    if (length > 1)
        p[1] = 0;
    for (int i = 0; i < length; ++i)
        p[i] = char(uint8_t(p[i]) ^ key);
}

void dspXorBytes(QByteArray& bytes, uint8_t key)
{
    char* p = bytes.data();
    for (int i = 0; i < bytes.size(); ++i)
        p[i] = char(uint8_t(p[i]) ^ key);
}

quint16 dspCommandWord(const QByteArray& packet, int length, uint8_t key)
{
    length = qMin(length, packet.size());
    const uint8_t hi = length > 2 ? uint8_t(packet.at(2)) : 0;
    const uint8_t lo = length > 3 ? uint8_t(packet.at(3)) : 0;
    const quint16 keyPair = quint16((key << 8) | key);
    return quint16(((hi << 8) | lo) ^ keyPair);
}

bool dspIsAckFor(const QByteArray& reply, quint16 commandWord)
{
    const quint16 expected = quint16(commandWord + 1);
    return reply.size() >= 4 && reply.at(0) == 0 && reply.at(1) == 0
           && uint8_t(reply.at(2)) == (expected >> 8) && uint8_t(reply.at(3)) == (expected & 0xFF);
}

bool trocenScanRegister(const QByteArray& reply, int offset, quint16 reg, qint32& value)
{
    for (int pos = qMax(offset, 0); pos + 4 <= reply.size(); pos += 4) {
        if (headerAt(reply, pos, reg))
            return dspDecodeNumber35(reply, pos + 4, value);
    }
    return false;
}

bool trocenScanOriginMode(const QByteArray& reply, int offset, int& mode)
{
    int pos = qMax(offset, 0);
    while (pos + 4 <= reply.size()) {
        if (!headerAt(reply, pos, 0x0579)) {
            pos += 4;
            continue;
        }
        // An answer cut short before its fifth value byte is not read.
        if (pos + 8 >= reply.size())
            break;
        switch ((uint8_t(reply.at(pos + 8)) >> 1) & 0x03) {
        case 1: mode = 1; break;
        case 2: mode = 0; break;
        case 0: mode = 2; break;
        default: return false;
        }
        pos += 9;
    }
    return true;
}

void dspScanRegisters(const QByteArray& reply, int offset, uint8_t command,
                      QMap<quint16, qint32>& found)
{
    int pos = qMax(offset, 0);
    while (pos + 4 <= reply.size()) {
        if (uint8_t(reply.at(pos)) != command || uint8_t(reply.at(pos + 1)) != 0x01) {
            pos += 4;
            continue;
        }
        const quint16 reg = quint16((uint8_t(reply.at(pos + 2)) << 8) | uint8_t(reply.at(pos + 3)));
        qint32 value = 0;
        if (!dspDecodeNumber35(reply, pos + 4, value))
            return;
        found.insert(reg, value);
        pos += 9;
    }
}

void dspWalkRegisters(const QByteArray& reply, int offset, uint8_t command,
                      QVector<QPair<quint16, qint32>>& words)
{
    int pos = qMax(offset, 0);
    while (pos + 4 <= reply.size()) {
        if (uint8_t(reply.at(pos)) != command || uint8_t(reply.at(pos + 1)) != 0x01) {
            pos += 4;
            continue;
        }
        const quint16 reg = quint16((uint8_t(reply.at(pos + 2)) << 8) | uint8_t(reply.at(pos + 3)));
        qint32 value = 0;
        if (!dspDecodeNumber35(reply, pos + 4, value))
            return;
        words.append({reg, value});
        pos += 9;
    }
}

bool dspXorReadReply(Connection* connection, QByteArray& reply, int expected, int timeoutMs,
                     int replyKey)
{
    if (!connection)
        return false;
    const bool udp = dspIsUdp(connection);
    if (!dspCollectReply(connection, reply, timeoutMs, udp,
                         [expected](const QByteArray& r) { return r.size() >= expected; }))
        return false;
    if (replyKey >= 0)
        dspXorBytes(reply, uint8_t(replyKey));
    return udp || expected >= 4092 || reply.size() == expected;
}

bool dspXorTransact(Connection* connection, uint8_t key, const QByteArray& packet, int length,
                    QByteArray& reply, int udpExpected, const DspXorWaits& waits)
{
    if (!connection)
        return false;
    length = qMin(length, packet.size());
    if (!dspIsUdp(connection)) {
        connection->Wait(length - 2);
        const int written = connection->Write(packet.constData() + 2, length - 2);
        if (written != length - 2) {
            qCWarning(lcDsp) << "write failed:" << written << "of" << length - 2 << "bytes sent";
            return false;
        }
        if (waits.linkReplyBytes > 0)
            return dspXorReadReply(connection, reply, waits.linkReplyBytes, waits.linkWaitMs,
                                   waits.replyKey);
        return true;
    }
    const quint16 word = dspCommandWord(packet, length, key);
    // A flooding peer must not keep us reading stale datagrams for ever.
    QByteArray stale;
    for (int i = 0; i < (waits.dropAllPending ? 256 : 1) && connection->Read(stale); ++i)
        stale.clear();
    reply.clear();
    for (int a = 0; a < waits.udpAttempts; ++a) {
        const int written = connection->Write(packet.constData(), length);
        if (written != length) {
            qCWarning(lcDsp) << "write failed:" << written << "of" << length << "bytes sent";
            return false;
        }
        if (!dspXorReadReply(connection, reply, udpExpected, waits.udpWaitMs, waits.replyKey))
            continue;
        if (dspIsAckFor(reply, word))
            return true;
        qCDebug(lcDsp) << "Comm received a non-ack - bad";
    }
    return false;
}

bool dspTakeLengths(const QMap<quint16, qint32>& found, const QVector<DspLengthRegister>& lengths)
{
    for (const DspLengthRegister& l : lengths) {
        auto it = found.constFind(l.first);
        if (it != found.constEnd())
            *l.second = float(it.value()) / 1000.0f;
    }
    return !lengths.isEmpty() && found.contains(lengths.last().first);
}
