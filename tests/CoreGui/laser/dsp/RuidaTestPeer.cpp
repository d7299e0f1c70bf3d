#include "RuidaTestPeer.h"

#include "DspNumbers.h"
#include "RuidaScramble.h"

#include <QtNetwork/QUdpSocket>

#include <chrono>

RuidaTestPeer::RuidaTestPeer(quint16 p, uint8_t m) : port(p), magic(m) {}

RuidaTestPeer::~RuidaTestPeer()
{
    stop();
}

void RuidaTestPeer::start()
{
    thread = std::thread([this] { run(); });
    while (!ready.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void RuidaTestPeer::stop()
{
    stopping = true;
    if (thread.joinable())
        thread.join();
}

void RuidaTestPeer::setMemory(quint16 address, qint32 value)
{
    std::lock_guard<std::mutex> lock(mutex);
    memory[address] = value;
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
    ready = true;
    if (!bound)
        return;
    int answered = 0;
    while (!stopping.load()) {
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(10))
            continue;
        QByteArray datagram(int(socket.pendingDatagramSize()), '\0');
        QHostAddress from;
        quint16 fromPort = 0;
        socket.readDatagram(datagram.data(), datagram.size(), &from, &fromPort);
        if (datagram.size() < 2)
            continue;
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
        const int limit = answerLimit.load();
        if (limit >= 0 && answered >= limit)
            continue;
        ++answered;
        if (wrongAck.load() != 0) {
            const char b = char(wrongAck.load());
            socket.writeDatagram(&b, 1, from, fromPort);
            continue;
        }
        const char ack = char(ruidaScrambleByte(magic, 0xCC));
        socket.writeDatagram(&ack, 1, from, fromPort);
        socket.waitForBytesWritten(100);
        if (payload.size() == 4 && uint8_t(payload.at(0)) == 0xDA && payload.at(1) == 0
            && !withholdReplies.load()) {
            const quint16 address = quint16((uint8_t(payload.at(2)) << 8) | uint8_t(payload.at(3)));
            qint32 value = 0;
            {
                std::lock_guard<std::mutex> lock(mutex);
                value = memory.value(address, 0);
            }
            QByteArray reply;
            reply.append(char(0xDA));
            reply.append(char(0x01));
            dspAppendAddress(reply, address);
            dspAppendNumber35(reply, value);
            ruidaScrambleBytes(reply, magic);
            socket.writeDatagram(reply, from, fromPort);
        }
    }
}
