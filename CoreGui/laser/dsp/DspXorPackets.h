#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QVector>
#include <cstdint>

class Connection;

// Packet helpers of the XOR-keyed Trocen and TopWisdom layers, and the readers of their replies.

// Zeroes bytes 0 and 1, then XORs bytes 0..length-1 with the key.
void dspXorScramblePacket(QByteArray& packet, int length, uint8_t key);
void dspXorBytes(QByteArray& bytes, uint8_t key);

// The command word of a scrambled packet: bytes 2 and 3 (3 missing reads as 0) XOR the key pair.
quint16 dspCommandWord(const QByteArray& packet, int length, uint8_t key);

// True when a reply begins with the UDP acknowledgement of the command word: 00 00, word + 1.
bool dspIsAckFor(const QByteArray& reply, quint16 commandWord);

// Scans a Trocen reply from offset in steps of 4 bytes for D7 01 <register> and reads the
// 35-bit number behind it. Never reads past the end of the reply.
bool trocenScanRegister(const QByteArray& reply, int offset, quint16 reg, qint32& value);

// Origin-mode scan of register 0x0579: bits 1-2 of the fifth value byte give 1 -> mode 1,
// 2 -> mode 0, 0 -> mode 2; 3 fails the query. mode keeps its value when no header is found.
bool trocenScanOriginMode(const QByteArray& reply, int offset, int& mode);

// Scans a reply from offset for answers <command> 0x01 <register> followed by a 35-bit number:
// after a match the scan moves 9 bytes on, otherwise 4. A match cut short ends the scan. Found
// values go into the map under their register.
void dspScanRegisters(const QByteArray& reply, int offset, uint8_t command,
                      QMap<quint16, qint32>& found);

// As dspScanRegisters, but every answer in reply order, as (register, word) pairs.
void dspWalkRegisters(const QByteArray& reply, int offset, uint8_t command,
                      QVector<QPair<quint16, qint32>>& words);

// A register and the length (mm) it holds in micrometres.
using DspLengthRegister = QPair<quint16, float*>;

// Sets each length whose register was found; the others keep their values. True when the last
// register was found.
bool dspTakeLengths(const QMap<quint16, qint32>& found, const QVector<DspLengthRegister>& lengths);

// How one controller family waits on the XOR layer; the packet form and the exchange are the
// same for both.
struct DspXorWaits
{
    int linkReplyBytes = 0;  // reply data awaited on serial and USB links; 0 for none
    int linkWaitMs = 1000;   // their time-out
    int udpAttempts = 1;     // sends of the same packet on UDP
    int udpWaitMs = 1000;    // time-out of each
    bool dropAllPending = true; // read stale datagrams until none is left, or read once
    int replyKey = -1;       // replies are XORed with this key; -1 when they arrive plain
};

// Collects a reply: the first datagram on UDP, else expected bytes or what came before the
// time-out. True on UDP once anything arrived, else when exactly expected bytes came (or
// expected is 4092 and more: whatever arrives).
bool dspXorReadReply(Connection* connection, QByteArray& reply, int expected, int timeoutMs,
                     int replyKey);

// Sends a scrambled packet and waits as the family does: on UDP the whole packet, header
// included, answered by the acknowledgement of its command word and then the reply data
// (udpExpected counts both); on other links the packet without its header.
bool dspXorTransact(Connection* connection, uint8_t key, const QByteArray& packet, int length,
                    QByteArray& reply, int udpExpected, const DspXorWaits& waits);
