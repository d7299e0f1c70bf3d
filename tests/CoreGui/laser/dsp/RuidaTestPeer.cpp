/*
 * Plays the controller's side of a UDP conversation on a thread of its own. run() checks the
 * checksum of each datagram, descrambles and logs it, then acknowledges it, and only after that
 * sends file or memory data. The test thread and the peer thread share the memory, text and file
 * tables under one mutex, while the switches that make the peer misbehave are atomics read anew
 * for each packet. start() has to return before the bound port is known, and stop() ends the
 * thread for good, as the stopping flag is never cleared.
 */
#include "RuidaTestPeer.h"

#include "DspNumbers.h"
#include "RuidaScramble.h"

#include <QtNetwork/QUdpSocket>

#include <chrono>

RuidaTestPeer::RuidaTestPeer(quint16 p, uint8_t m) : port(p), magic(m) {}

RuidaTestPeer::~RuidaTestPeer()
{
    // Destroying a std::thread that is still joinable terminates the program, so the thread is
    // joined first.
    stop();
}

void RuidaTestPeer::start()
{
    thread = std::thread([this] { run(); });
    // Waits until run() has published the real port, so a client can be pointed at it as soon as
    // start() returns.
    while (!ready.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void RuidaTestPeer::stop()
{
    stopping = true;
    // The check lets stop() be called twice, or on a peer that was never started.
    if (thread.joinable())
        thread.join();
}

void RuidaTestPeer::setMemory(quint16 address, qint32 value)
{
    std::lock_guard<std::mutex> lock(mutex);
    memory[address] = value;
}

void RuidaTestPeer::setText(quint16 address, const QByteArray &text)
{
    std::lock_guard<std::mutex> lock(mutex);
    texts[address] = text;
}

void RuidaTestPeer::setFiles(const QVector<QByteArray> &names)
{
    std::lock_guard<std::mutex> lock(mutex);
    stored = names;
}

QVector<QByteArray> RuidaTestPeer::files() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return stored;
}

// Keeps the file table; answers a name read with the command bytes, the name and a zero.
QByteArray RuidaTestPeer::fileCommand(const QByteArray &payload)
{
    // Takes the mutex itself, and the mutex is not recursive, so the caller must not hold it.
    std::lock_guard<std::mutex> lock(mutex);
    // Bytes past the end read as 0, so the command tests below need no length check of their own.
    const auto b = [&payload](int i) { return i < payload.size() ? uint8_t(payload.at(i)) : 0; };
    if (b(0) == 0xE8 && b(1) == 0x01 && payload.size() == 4) {
        // Numbers travel as two groups of 7 bits: 01 02 is 1 * 128 + 2 = 130. Files count from 1,
        // so that reads entry 129; a number outside the table yields an empty name.
        const int n = (b(2) << 7) | b(3);
        return payload + stored.value(n - 1) + QByteArray(1, '\0');
    }
    if (b(0) == 0xE8 && b(1) == 0x00 && payload.size() == 6) {
        const int n = (b(2) << 7) | b(3);
        const int last = (b(4) << 7) | b(5);
        // Zero for both numbers clears the whole table; otherwise only the first number selects a
        // file.
        if (n == 0 && last == 0)
            stored.clear();
        else if (n >= 1 && n <= stored.size())
            stored.remove(n - 1);
        busyReads = busyReadsAfterDelete.load();
    } else if (b(0) == 0xDA && b(1) == 0x01 && payload.size() == 14) {
        // A memory write: the value travels twice.
        qint32 value = 0;
        // Decodes the copy that starts at byte 4; the second one, from byte 9, is not read.
        if (dspDecodeNumber35(payload, 4, value))
            memory[quint16((b(2) << 8) | b(3))] = value;
    } else if (b(0) == 0xE8 && b(1) == 0x02 && b(2) == 0xE7 && b(3) == 0x01) {
        // The name lies between the four command bytes and one closing byte, hence size - 5: a
        // payload of 9 bytes carries a name of 4.
        pendingName = payload.mid(4, payload.size() - 5);
    } else if (payload == QByteArray("\xE7\x00\xD7", 3) && !pendingName.isEmpty()) {
        // A file enters the table only when the end command arrives as a payload of its own after
        // a name, so an upload that breaks off leaves no entry.
        stored.append(pendingName);
        pendingName.clear();
    }
    return QByteArray();
}

QVector<QByteArray> RuidaTestPeer::payloads() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return received;
}

void RuidaTestPeer::run()
{
    QUdpSocket socket;
    const bool bound = socket.bind(QHostAddress(QHostAddress::LocalHost), port.load());
    port = socket.localPort();
    // Set even when binding failed, or start() would wait forever.
    ready = true;
    if (!bound)
        return;
    int answered = 0;
    while (!stopping.load()) {
        // Datagrams already queued are taken without waiting; otherwise the wait is at most 10 ms,
        // so stop() is noticed soon.
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(10))
            continue;
        QByteArray datagram(int(socket.pendingDatagramSize()), '\0');
        QHostAddress from;
        quint16 fromPort = 0;
        socket.readDatagram(datagram.data(), datagram.size(), &from, &fromPort);
        if (datagram.size() < 2)
            continue;
        // The checksum, high byte first, covers the bytes as sent, so it is compared before
        // descrambling. A packet that fails is counted but neither logged nor answered.
        if (ruidaChecksum(datagram, 2, datagram.size())
            != ((uint8_t(datagram.at(0)) << 8) | uint8_t(datagram.at(1)))) {
            ++checksumErrors;
            continue;
        }
        QByteArray payload = datagram.mid(2);
        ruidaDescrambleBytes(payload, magic);
        {
            std::lock_guard<std::mutex> lock(mutex);
            received.append(payload);
        }
        // Called without the mutex held, so the callback may use setMemory and the other locking
        // methods.
        if (onPayload)
            onPayload(payload);
        const int limit = answerLimit.load();
        // Packets beyond the limit are still logged, but get no acknowledgement and do not change
        // the tables.
        if (limit >= 0 && answered >= limit)
            continue;
        ++answered;
        if (wrongAck.load() != 0) {
            // This byte goes out as given, without scrambling, and the packet's command is not
            // carried out.
            const char b = char(wrongAck.load());
            socket.writeDatagram(&b, 1, from, fromPort);
            continue;
        }
        if (refuseWrites.load() && payload.size() == 14 && uint8_t(payload.at(0)) == 0xDA
            && payload.at(1) == 0x01) {
            const char refusal = char(ruidaScrambleByte(magic, 0xCF));
            socket.writeDatagram(&refusal, 1, from, fromPort);
            // Skips fileCommand, which is where the write would reach the memory table.
            continue;
        }
        const char ack = char(ruidaScrambleByte(magic, 0xCC));
        socket.writeDatagram(&ack, 1, from, fromPort);
        socket.waitForBytesWritten(100);
        QByteArray fileReply = fileCommand(payload);
        if (!fileReply.isEmpty()) {
            ruidaScrambleBytes(fileReply, magic);
            socket.writeDatagram(fileReply, from, fromPort);
        }
        if (payload.size() == 4 && uint8_t(payload.at(0)) == 0xDA && payload.at(1) == 0
            && !withholdReplies.load()) {
            const quint16 address = quint16((uint8_t(payload.at(2)) << 8) | uint8_t(payload.at(3)));
            qint32 value = 0;
            QByteArray text;
            bool hasText = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // A busy read has already been acknowledged and lacks only its data. A count of 3
                // drops three replies and ends at 0; a negative count never changes, so it drops
                // them all.
                if (address == 0x057E && busyReads != 0) {
                    if (busyReads > 0)
                        --busyReads;
                    continue;
                }
                // The file count is taken from the table itself, so a value set for 0x0405 through
                // setMemory has no effect.
                value = address == 0x0405 ? qint32(stored.size()) : memory.value(address, 0);
                hasText = texts.contains(address);
                text = texts.value(address);
            }
            QByteArray reply;
            reply.append(char(0xDA));
            reply.append(char(0x01));
            dspAppendAddress(reply, address);
            if (hasText)
                reply += text + QByteArray(1, '\0');
            else
                dspAppendNumber35(reply, value);
            ruidaScrambleBytes(reply, magic);
            socket.writeDatagram(reply, from, fromPort);
        }
    }
}
