/*
 * Runs scripted controllers over UDP and over a pseudo-terminal, and builds the answers two kinds
 * of controller would give. Each peer's thread passes what it receives to handle(), which logs it
 * and asks the responder for a reply; an empty reply sends nothing. The two controller answer
 * functions keep no state between calls, so a test can wrap them in a responder together with a
 * key and a register table.
 */
#include "ScriptedPeers.h"

#include "DspNumbers.h"
#include "DspXorPackets.h"

#include <QtNetwork/QUdpSocket>

#include <chrono>
#include <poll.h>
#include <unistd.h>

QByteArray ScriptedPeer::handle(const QByteArray &chunk)
{
    {
        // The lock covers only the logging, so the responder runs without it and may call
        // received(). Both lists grow under the same lock and keep matching indexes.
        std::lock_guard<std::mutex> lock(mutex);
        log.append(chunk);
        times.append(std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count());
    }
    const int limit = answerLimit.load();
    // The peers here call handle() only from their own thread, so answered needs no lock. Chunks
    // beyond the limit are still logged.
    if (limit >= 0 && answered >= limit)
        return QByteArray();
    ++answered;
    return respond(chunk);
}

UdpScriptedPeer::UdpScriptedPeer(Responder responder) : ScriptedPeer(std::move(responder))
{
    thread = std::thread([this] {
        QUdpSocket socket;
        socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
        boundPort = socket.localPort();
        ready = true;
        while (!stopping.load()) {
            if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(10))
                continue;
            QByteArray datagram(int(socket.pendingDatagramSize()), '\0');
            QHostAddress from;
            quint16 fromPort = 0;
            socket.readDatagram(datagram.data(), datagram.size(), &from, &fromPort);
            const QByteArray reply = handle(datagram);
            if (!reply.isEmpty())
                socket.writeDatagram(reply, from, fromPort);
        }
    });
    // The thread stores the port before it sets ready, so port() is valid once the constructor
    // returns.
    while (!ready.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

UdpScriptedPeer::~UdpScriptedPeer()
{
    stopping = true;
    // Joined here and not in the base class, because the thread uses members of this class, which
    // are gone by the time the base destructor runs.
    thread.join();
}

PtyScriptedPeer::PtyScriptedPeer(int master, Responder responder)
    : ScriptedPeer(std::move(responder))
{
    thread = std::thread([this, master] {
        while (!stopping.load()) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN))
                continue;
            // A terminal keeps no packet borders: one read may return part of a packet or several
            // together, and the responder gets the chunk as it came.
            char buf[4096];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0)
                continue;
            const QByteArray reply = handle(QByteArray(buf, int(n)));
            int done = 0;
            while (done < reply.size()) {
                // A write may take only part of the reply, so the rest is offered again, after a
                // pause of 1 ms when nothing was taken.
                const ssize_t w = ::write(master, reply.constData() + done, size_t(reply.size() - done));
                if (w > 0)
                    done += int(w);
                else
                    usleep(1000);
            }
        }
    });
}

PtyScriptedPeer::~PtyScriptedPeer()
{
    // The descriptor stays open, as the peer only borrows it.
    stopping = true;
    thread.join();
}

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    // The port is released when probe goes out of scope, so it is free but not reserved.
    return probe.localPort();
}

QByteArray trocenControllerAnswer(QByteArray plain, uint8_t key, const QMap<quint16, qint32> &registers, bool mute)
{
    // XOR with the same key both encodes and decodes, and plain is a copy, so the caller's packet
    // stays as it was.
    dspXorBytes(plain, key);
    if (mute || plain.size() < 4 || plain.at(0) != 0 || plain.at(1) != 0)
        return QByteArray();
    // Packet number 00 01 is acknowledged with 00 02; FF FF wraps round to 00 00.
    const quint16 word = quint16(((uint8_t(plain.at(2)) << 8) | uint8_t(plain.at(3))) + 1);
    QByteArray reply;
    reply.append('\0').append('\0').append(char(word >> 8)).append(char(word & 0xFF));
    // Only packet number 1 is searched for register reads, four bytes each, up to the first group
    // that is something else. A packet of 12 bytes holds at most two.
    if (plain.at(2) == 0 && plain.at(3) == 1) {
        for (int pos = 4; pos + 4 <= plain.size(); pos += 4) {
            if (uint8_t(plain.at(pos)) != 0xD7 || plain.at(pos + 1) != 0)
                break;
            const quint16 reg = quint16((uint8_t(plain.at(pos + 2)) << 8) | uint8_t(plain.at(pos + 3)));
            reply.append(char(0xD7)).append(char(0x01)).append(char(reg >> 8)).append(char(reg & 0xFF));
            dspAppendNumber35(reply, registers.value(reg, 0));
        }
    }
    dspXorBytes(reply, key);
    return reply;
}

int topwisdomCommandLength(const QByteArray &plain, int pos)
{
    const uint8_t c = uint8_t(plain.at(pos));
    // A missing second byte counts as 0, so E1 at the very end gives 6. The length can therefore
    // exceed what is left of the packet.
    const uint8_t next = pos + 1 < plain.size() ? uint8_t(plain.at(pos + 1)) : 0;
    switch (c) {
    case 0xD4: return next == 0x01 ? 14 : 4;
    case 0xC0: return 4;
    case 0xC5: return 7;
    case 0x85: return 11;
    case 0xD1: return (next & 0xF0) == 0x40 ? 3 : 2;
    case 0xE1: return next == 0x00 ? 6 : next == 0x04 ? 2 : 4;
    default: return 1;
    }
}

QByteArray topwisdomControllerAnswer(QByteArray plain, uint8_t key, const QMap<quint16, qint32> &registers, bool mute)
{
    if (mute)
        return QByteArray();
    dspXorBytes(plain, key);
    QByteArray reply;
    bool moved = false;
    for (int pos = 0; pos < plain.size();) {
        // mid() shortens a command cut off by the end of the packet, so pos stops exactly at the
        // end, and a truncated register read fails the size check below. Each length is at least
        // 1, so the loop always advances.
        const QByteArray command = plain.mid(pos, topwisdomCommandLength(plain, pos));
        pos += command.size();
        if (command.size() == 4 && uint8_t(command.at(0)) == 0xD4 && command.at(1) == 0x00) {
            const quint16 reg = quint16((uint8_t(command.at(2)) << 8) | uint8_t(command.at(3)));
            reply.append(char(0xD4)).append(char(0x01)).append(command.mid(2, 2));
            dspAppendNumber35Signed(reply, registers.value(reg, 0));
        } else if (command.size() == 11 && uint8_t(command.at(0)) == 0x85) {
            moved = true;
        }
    }
    // However many moves the packet holds, one block of 11 zero bytes follows, after all the
    // register answers.
    if (moved)
        reply += QByteArray(11, '\0');
    // Unlike the Trocen answer, this one is returned without being XORed.
    return reply;
}
