// A 64-byte request and its 64-byte reply over loopback TCP through TcpClient, against plain
// POSIX sockets with poll, in the same run: every board packet pays this, so the library's
// mean should stay within 1.2 times the plain one. The echo peer is a plain thread.
#include "network/TcpClient.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// Both sides must agree on this size: the peer answers only after a full packet, so a shorter
// request would get no reply.
constexpr std::size_t PacketBytes = 64;

// Echoes whole 64-byte packets on each connection it accepts, until stopped.
class EchoPeer
{
public:
    // The port is left at zero, so the kernel picks a free one and getsockname reads it back for
    // the clients. Listening starts before the thread does, so a client can connect as soon as the
    // constructor returns; the connection waits in the backlog until serve accepts it.
    EchoPeer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 4);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~EchoPeer()
    {
        // The order matters: the flag lets serve leave its loops, join waits for that, and only
        // then is the listener closed, so the thread never polls a closed or reused descriptor.
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }

    unsigned short port = 0;

private:
    // Serves one connection at a time; a second client waits in the backlog until the first one
    // disconnects.
    void serve()
    {
        while (!m_stop) {
            pollfd entry{m_listener, POLLIN, 0};
            // The 50 ms limit brings the loop back to m_stop. A plain blocking accept would keep
            // the destructor's join waiting when no client comes.
            if (::poll(&entry, 1, 50) <= 0)
                continue;
            const int fd = ::accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                continue;
            // Turns off Nagle's algorithm, which could hold back small packets and add its delay
            // to the round trip.
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            char packet[PacketBytes];
            for (;;) {
                pollfd peer{fd, POLLIN, 0};
                // Zero means that nothing arrived in time, the moment to look at m_stop. Data, a
                // hang-up or an error goes on to recv, which tells them apart.
                if (::poll(&peer, 1, 50) == 0) {
                    if (m_stop)
                        break;
                    continue;
                }
                std::size_t got = 0;
                // TCP is a byte stream, so a packet may arrive in pieces, say 40 bytes and then
                // 24. A close or an error leaves got short, and the check below ends the
                // connection.
                while (got < PacketBytes) {
                    const ssize_t n = ::recv(fd, packet + got, PacketBytes - got, 0);
                    if (n <= 0)
                        break;
                    got += static_cast<std::size_t>(n);
                }
                // MSG_NOSIGNAL makes a send to a closed connection return an error instead of
                // raising SIGPIPE, which would end the process.
                if (got < PacketBytes || ::send(fd, packet, PacketBytes, MSG_NOSIGNAL) != PacketBytes)
                    break;
            }
            ::close(fd);
        }
    }

    int m_listener = -1;
    // Atomic because the destructor sets it on one thread while serve reads it on another.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void BM_TcpClientRoundTrip64(benchmark::State &state)
{
    // Declared before the client, so it is destroyed after it.
    EchoPeer peer;
    TcpClient client;
    if (client.open() != SdkError_Ok || client.connect(SocketAddr("127.0.0.1", peer.port), 1000) != SdkError_Ok
        || client.setNoDelay(true) != SdkError_Ok) {
        state.SkipWithError("no loopback connection");
        return;
    }
    char request[PacketBytes] = {1};
    char reply[PacketBytes];
    for (auto _ : state) {
        unsigned length = PacketBytes;
        if (client.send(request, length, 200) != SdkError_Ok) {
            state.SkipWithError("send failed");
            break;
        }
        unsigned got = 0;
        while (got < PacketBytes) {
            // Going in, length is the room left in reply; afterwards it is the number of bytes
            // received, which moves got forward. It must be set again before each call.
            length = PacketBytes - got;
            if (client.recv(reply + got, length, 200) != SdkError_Ok)
                break;
            got += length;
        }
        if (got < PacketBytes) {
            state.SkipWithError("recv failed");
            break;
        }
        benchmark::DoNotOptimize(reply);
    }
}

void BM_PosixPollRoundTrip64(benchmark::State &state)
{
    EchoPeer peer;
    // Non-blocking, so connect returns at once and the poll for POLLOUT below waits up to a second
    // for the connection to be made.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(peer.port);
    ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    pollfd connecting{fd, POLLOUT, 0};
    ::poll(&connecting, 1, 1000);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    char request[PacketBytes] = {1};
    char reply[PacketBytes];
    for (auto _ : state) {
        pollfd writable{fd, POLLOUT, 0};
        // One poll and one call in each direction, with the same 200 ms limit that the TcpClient
        // benchmark passes.
        if (::poll(&writable, 1, 200) <= 0 || ::send(fd, request, PacketBytes, MSG_NOSIGNAL) != PacketBytes) {
            state.SkipWithError("send failed");
            break;
        }
        std::size_t got = 0;
        while (got < PacketBytes) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, 200) <= 0)
                break;
            const ssize_t n = ::recv(fd, reply + got, PacketBytes - got, 0);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        if (got < PacketBytes) {
            state.SkipWithError("recv failed");
            break;
        }
        benchmark::DoNotOptimize(reply);
    }
    ::close(fd);
}

} // namespace

BENCHMARK(BM_TcpClientRoundTrip64)->MinTime(1.0);
BENCHMARK(BM_PosixPollRoundTrip64)->MinTime(1.0);
