#pragma once

#include <QtCore/QByteArray>
#include <cstdint>

// Byte scramble of Ruida controllers, shared by the packet layer and the RD file reader.

struct RuidaMagicPair
{
    uint8_t magic;
    uint8_t ackByte; // 0xCC scrambled with magic
};

uint8_t ruidaScrambleByte(uint8_t magic, uint8_t byte);
uint8_t ruidaDescrambleByte(const uint8_t& magic, uint8_t byte);
// The first magic (0 to 255) under which the scrambled byte reads as plain; 255 when none does.
uint8_t ruidaFindMagic(uint8_t scrambled, uint8_t plain);
RuidaMagicPair ruidaMagicPair(uint8_t magic);
RuidaMagicPair ruidaDefaultMagic();

void ruidaScrambleBytes(QByteArray& bytes, uint8_t magic);
void ruidaDescrambleBytes(QByteArray& bytes, uint8_t magic);

// Sum modulo 65536 of bytes [from, length) taken as unsigned.
quint16 ruidaChecksum(const QByteArray& bytes, int from, int length);

// Scrambles bytes 2..length-1 in place and writes the checksum into bytes 0 and 1
// (big-endian). A packet of 2 bytes or fewer gets checksum 0.
void ruidaScramblePacket(QByteArray& packet, int length, uint8_t magic);

// The magic under which a received byte reads as the acknowledgement 0xCC.
uint8_t ruidaMagicForAck(uint8_t received);
