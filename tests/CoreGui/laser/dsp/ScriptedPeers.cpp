#include "ScriptedPeers.h"

#include <QtNetwork/QUdpSocket>

#include <chrono>
#include <poll.h>
#include <unistd.h>

QByteArray ScriptedPeer::handle(const QByteArray &chunk)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        log.append(chunk);
    }
    const int limit = answerLimit.load();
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
    while (!ready.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

UdpScriptedPeer::~UdpScriptedPeer()
{
    stopping = true;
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
            char buf[4096];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0)
                continue;
            const QByteArray reply = handle(QByteArray(buf, int(n)));
            int done = 0;
            while (done < reply.size()) {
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
    stopping = true;
    thread.join();
}

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}
