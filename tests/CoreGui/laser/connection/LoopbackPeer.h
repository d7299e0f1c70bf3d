/*
 * Plays the far end of a TCP or UDP link with blocking calls bounded by poll(). For TCP,
 * listenTcp() comes first, then accept() fills peer; for UDP, bindUdp() fills peer directly, so
 * receive() and closePeer() serve both kinds.
 */
#pragma once

#include <QByteArray>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// The controller's side of a loopback link, on plain sockets so that it needs no event loop.
// Only 127.0.0.1 is ever used.
class LoopbackPeer
{
public:
    // A TCP listener on a free port, or on the given one.
    bool listenTcp(quint16 wanted = 0)
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // Port 0 lets the kernel choose, which is why the real number is read back after the bind.
        sockaddr_in a = loopback(wanted);
        if (::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(listener, 4) != 0)
            return false;
        port = boundPort(listener);
        return true;
    }
    bool accept(int timeoutMs = 3000)
    {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        // The old link is closed only when a new one is waiting, so a timeout leaves it in place.
        closePeer();
        peer = ::accept(listener, nullptr, nullptr);
        return peer >= 0;
    }
    bool bindUdp(quint16 wanted = 0)
    {
        peer = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a = loopback(wanted);
        if (::bind(peer, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
            return false;
        port = boundPort(peer);
        return true;
    }
    void sendTo(quint16 toPort, const QByteArray &bytes) const
    {
        sockaddr_in a = loopback(toPort);
        ::sendto(peer, bytes.constData(), size_t(bytes.size()), 0, reinterpret_cast<sockaddr *>(&a), sizeof a);
    }
    void send(const QByteArray &bytes) const
    {
        int done = 0;
        while (done < bytes.size()) {
            // MSG_NOSIGNAL turns a write to a closed link into an error; otherwise SIGPIPE would
            // end the test program. A short write goes on from done.
            const ssize_t n = ::send(peer, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += int(n);
        }
    }
    // Returns early once want bytes are there, and may return more, as each read takes what is
    // waiting. On a timeout or a closed link it returns what came so far. UDP datagrams are joined
    // without a mark between them.
    QByteArray receive(int want, int timeoutMs = 3000) const
    {
        QByteArray got;
        QElapsedTimer timer;
        timer.start();
        while (got.size() < want && timer.elapsed() < timeoutMs) {
            pollfd p{peer, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
                char buf[65536];
                const ssize_t n = ::recv(peer, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                got.append(buf, int(n));
            }
        }
        return got;
    }
    void closePeer()
    {
        if (peer >= 0)
            ::close(peer);
        peer = -1;
    }
    void closeListener()
    {
        if (listener >= 0)
            ::close(listener);
        listener = -1;
    }
    ~LoopbackPeer()
    {
        closePeer();
        closeListener();
    }

    // A port on which nothing listens (bound, then released).
    static quint16 unusedPort()
    {
        // The destructor releases the port on return, so connecting to it is refused unless
        // another program takes it meanwhile.
        LoopbackPeer p;
        p.listenTcp();
        return p.port;
    }

    // In host byte order; it keeps its value after the sockets are closed, so a test can reuse the
    // number.
    quint16 port = 0;
    int listener = -1;
    int peer = -1;

private:
    static sockaddr_in loopback(quint16 p)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(p);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    static quint16 boundPort(int fd)
    {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
        return ntohs(a.sin_port);
    }
};
