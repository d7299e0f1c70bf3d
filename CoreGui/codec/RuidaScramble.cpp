/*
 * Scrambles bytes by swapping their outer bits, applying XOR with a magic and adding 1;
 * descrambling takes the same steps backwards. Buffers and packets run through the byte functions
 * in place, and the magic searches try candidates against the descrambler.
 */
#include "RuidaScramble.h"

#include "RuidaMagicTable.h"

namespace {

uint8_t swapBits7And0(uint8_t b)
{
    return uint8_t((b & 0x7E) | ((b & 0x80) >> 7) | ((b & 0x01) << 7));
}

} // namespace

uint8_t ruidaScrambleByte(uint8_t magic, uint8_t byte)
{
    // With magic 0x88, 0xCC swaps to 0x4D, XOR gives 0xC5 and adding 1 gives 0xC6. The cast wraps
    // 0x100 to 0.
    return uint8_t((swapBits7And0(byte) ^ magic) + 1);
}

uint8_t ruidaDescrambleByte(const uint8_t& magic, uint8_t byte)
{
    return swapBits7And0(uint8_t(uint8_t(byte - 1) ^ magic));
}

uint8_t ruidaFindMagic(uint8_t scrambled, uint8_t plain)
{
    int m = 0;
    // One magic fits each pair of bytes, so 255 needs no test: it is the answer once 0 to 254 have
    // failed.
    for (; m < 255; ++m) {
        if (ruidaDescrambleByte(uint8_t(m), scrambled) == plain)
            break;
    }
    return uint8_t(m);
}

RuidaMagicPair ruidaMagicPair(uint8_t magic)
{
    return RuidaMagicPair{magic, ruidaScrambleByte(magic, 0xCC)};
}

RuidaMagicPair ruidaDefaultMagic()
{
    return ruidaMagicPair(ruidaMagicCandidate(0));
}

void ruidaScrambleBytes(QByteArray& bytes, uint8_t magic)
{
    char* p = bytes.data();
    for (int i = 0; i < bytes.size(); ++i)
        p[i] = char(ruidaScrambleByte(magic, uint8_t(p[i])));
}

void ruidaDescrambleBytes(QByteArray& bytes, uint8_t magic)
{
    char* p = bytes.data();
    for (int i = 0; i < bytes.size(); ++i)
        p[i] = char(ruidaDescrambleByte(magic, uint8_t(p[i])));
}

quint16 ruidaChecksum(const QByteArray& bytes, int from, int length)
{
    quint32 sum = 0;
    const int end = qMin(length, bytes.size());
    for (int i = qMax(from, 0); i < end; ++i)
        sum += uint8_t(bytes.at(i));
    return quint16(sum & 0xFFFF);
}

void ruidaScramblePacket(QByteArray& packet, int length, uint8_t magic)
{
    length = qMin(length, packet.size());
    if (length < 2)
        return;
    char* p = packet.data();
    for (int i = 2; i < length; ++i)
        p[i] = char(ruidaScrambleByte(magic, uint8_t(p[i])));
    // The sum covers the scrambled bytes, so it must follow the loop, and it leaves out its own
    // two bytes.
    const quint16 sum = length > 2 ? ruidaChecksum(packet, 2, length) : 0;
    p[0] = char(sum >> 8);
    p[1] = char(sum & 0xFF);
}

uint8_t ruidaMagicForAck(uint8_t received)
{
    for (int m = 0; m < 256; ++m) {
        if (ruidaDescrambleByte(uint8_t(m), received) == 0xCC)
            return uint8_t(m);
    }
    return ruidaDefaultMagic().magic; // unreachable: the scramble is a bijection in the magic
}
