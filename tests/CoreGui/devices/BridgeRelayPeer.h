/*
 * Stands in for a network bridge by passing messages between a TCP link and a UDP controller on a
 * worker thread of its own, so a test can run its event loop meanwhile. The constructor binds and
 * listens before it returns, so listening can be checked at once; the thread starts only if that
 * worked. The thread serves one link at a time until the destructor stops it.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// An in-test network bridge on one loopback address: it accepts TCP links and relays each framed
// message (tag, 16-bit length, payload) as a datagram to a controller on 127.0.0.1, and the
// controller's datagrams back as frames. Without a controller port it only swallows messages.
class BridgeRelayPeer
{
public:
    BridgeRelayPeer(const char *address, quint16 port, quint16 controllerPort)
        : controllerPort(controllerPort)
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // Lets the port be bound again while closed connections from an earlier test still linger
        // on it.
        int one = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &a.sin_addr);
        listening = ::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(listener, 4) == 0;
        if (listening)
            worker = std::thread([this] { run(); });
    }
    ~BridgeRelayPeer()
    {
        // Order matters: the worker polls the listener, so it is told to stop and joined before
        // the socket is closed.
        stopping = true;
        if (worker.joinable())
            worker.join();
        ::close(listener);
    }
    // A free TCP port on 127.0.0.1.
    static quint16 freePort()
    {
        // The port is left at 0, which makes the kernel pick a free one; getsockname() reads it
        // back. The socket is closed so that a bridge can bind the number.
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
        ::close(s);
        return ntohs(a.sin_port);
    }
    bool listening = false;
    std::atomic<int> links{0};

private:
    void run()
    {
        const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
        // Bound to a port the kernel picks, so the controller's answers return to the socket that
        // sent the message.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(udp, reinterpret_cast<sockaddr *>(&local), sizeof local);
        sockaddr_in controller{};
        controller.sin_family = AF_INET;
        controller.sin_port = htons(controllerPort);
        controller.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int link = -1;
        QByteArray pending;
        while (!stopping) {
            // The link entry comes last so it can be left out of the poll while there is none. The
            // 10 ms timeout bounds how long a stop request goes unnoticed.
            pollfd p[3] = {{listener, POLLIN, 0}, {udp, POLLIN, 0}, {link, POLLIN, 0}};
            if (::poll(p, link >= 0 ? 3 : 2, 10) <= 0)
                continue;
            if (p[0].revents & POLLIN) {
                if (link >= 0)
                    ::close(link);
                link = ::accept(listener, nullptr, nullptr);
                // Half a frame from the old link must not be joined to the first bytes of the new
                // one.
                pending.clear();
                ++links;
            }
            char buf[4096];
            if (p[1].revents & POLLIN) {
                const ssize_t n = ::recv(udp, buf, sizeof buf, 0);
                if (n > 0 && link >= 0) {
                    QByteArray frame;
                    // The length goes high byte first: a datagram of 300 bytes gets 0x01 0x2C.
                    // MSG_NOSIGNAL turns a write to a closed link into an error instead of a
                    // signal that ends the process.
                    frame.append('L').append(char((n >> 8) & 0xFF)).append(char(n & 0xFF)).append(buf, int(n));
                    ::send(link, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL);
                }
            }
            if (link >= 0 && (p[2].revents & (POLLIN | POLLHUP))) {
                const ssize_t n = ::recv(link, buf, sizeof buf, 0);
                if (n <= 0) {
                    ::close(link);
                    link = -1;
                    continue;
                }
                pending.append(buf, int(n));
                // TCP keeps no message borders, so one read may hold part of a frame or several.
                // Complete frames are taken off the front and the rest waits.
                while (pending.size() >= 3) {
                    // The casts matter because char may be signed. Bytes 0x01 0x2C give 300, and
                    // the frame is complete at 303 bytes.
                    const int length = (uchar(pending.at(1)) << 8) | uchar(pending.at(2));
                    if (pending.size() < 3 + length)
                        break;
                    if (controllerPort != 0)
                        ::sendto(udp, pending.constData() + 3, size_t(length), 0,
                                 reinterpret_cast<sockaddr *>(&controller), sizeof controller);
                    // Also done without a controller, so swallowed messages do not pile up.
                    pending.remove(0, 3 + length);
                }
            }
        }
        if (link >= 0)
            ::close(link);
        ::close(udp);
    }

    int listener = -1;
    quint16 controllerPort;
    std::atomic<bool> stopping{false};
    std::thread worker;
};
