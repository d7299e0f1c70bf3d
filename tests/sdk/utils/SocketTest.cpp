// The socket layer on loopback: results and last errors as callers see them, against plain
// POSIX peers on 127.0.0.1.
#include "network/NetworkHelper.h"
#include "network/TcpClient.h"
#include "network/TcpServer.h"
#include "network/UdpSocket.h"

#include "../support/LoopbackListener.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds on a clock that does not jump; fractions are cut off, not rounded.
long long elapsedMs(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The kept error, read back as callers read it: getLastErr's text.
template <typename Socket>
void expectLastError(Socket &socket, int code)
{
    // Reading the text also resets the error to 0, so this can be used once for each failure.
    EXPECT_EQ(socket.getLastErr(), utils::formatSystemError(code)) << "expected error " << code;
}

// A port on 127.0.0.1 where nothing listens any more.
unsigned short closedPort()
{
    // The listener is destroyed on return, after its port number has been copied into the result.
    // What is left is a port that refuses connections.
    LoopbackListener listener;
    return listener.port;
}

// A connected pair for one test: the client under test on one side and a plain descriptor on the
// other. A failed setup leaves peer at -1, which is why the tests check it first.
struct Connected
{
    LoopbackListener listener;
    TcpClient client;
    int peer = -1;

    Connected()
    {
        // One thread is enough: the kernel completes the connection while it waits in the
        // listener's queue, so connect returns before acceptOne is called.
        if (client.open() == SdkError_Ok && client.connect(SocketAddr("127.0.0.1", listener.port), 2000) == SdkError_Ok)
            peer = listener.acceptOne();
    }
    ~Connected()
    {
        // A test that closes peer itself must set it to -1. Otherwise the number would be closed a
        // second time, and by then it may belong to another descriptor.
        if (peer >= 0)
            ::close(peer);
    }
};

} // namespace

// Without a colon the whole text is dropped and the default address comes out. Otherwise the part
// before the first colon is taken as it stands, even when empty, and the number stops at the next
// character that is no digit. Ports wrap at 16 bits: 70000 becomes 4464.
TEST(SocketAddrTest, TextForms)
{
    struct Case
    {
        const char *text;
        const char *ip;
        unsigned short port;
    } const cases[] = {
        {"10.0.0.5:2000", "10.0.0.5", 2000},
        {"10.0.0.5", "0.0.0.0", 0},
        {"", "0.0.0.0", 0},
        {"127.0.0.1:", "127.0.0.1", 0},
        {"host:70000", "host", 70000 - 65536},
        {"a:1:2", "a", 1},
        {":80", "", 80},
    };
    for (const Case &c : cases) {
        const SocketAddr address = SocketAddr::fromString(c.text);
        EXPECT_EQ(address.ip, c.ip) << c.text;
        EXPECT_EQ(address.port, c.port) << c.text;
    }
    EXPECT_EQ(SocketAddr().toString(), "0.0.0.0:0");
    EXPECT_EQ(SocketAddr("192.168.100.200", 65535).toString(), "192.168.100.200:65535");
    // A null text is allowed and gives the default address.
    EXPECT_EQ(SocketAddr::fromString(nullptr).toString(), "0.0.0.0:0");
}

TEST(IoStatisticsTest, CopiesMovesAndSwaps)
{
    utils::IoStatistics a;
    a.addSendBytesCount(5);
    a.addRecvBytesCount(7);
    utils::IoStatistics copy(a);
    // Added after the copy was made: the copy must stay at 5 while the original goes to 6.
    a.addSendBytesCount(1);
    unsigned long long sent = 0, received = 0;
    copy.getStatistics(sent, received);
    EXPECT_EQ(sent, 5u);
    EXPECT_EQ(received, 7u);

    utils::IoStatistics b;
    // The counts 6 and 7 go to b, and the zeros of the new object go to a.
    utils::swap(a, b);
    b.getStatistics(sent, received);
    EXPECT_EQ(sent, 6u);
    a.getStatistics(sent, received);
    EXPECT_EQ(sent, 0u);

    utils::IoStatistics moved(std::move(b));
    moved.getStatistics(sent, received);
    EXPECT_EQ(sent, 6u);
    // The source has no pair: it counts nothing and reads zero.
    b.addSendBytesCount(3);
    b.getStatistics(sent, received);
    EXPECT_EQ(sent, 0u);
    // Copying into a moved-from object must give it counters again, so it reads 6 and not 0.
    b = moved;
    b.getStatistics(sent, received);
    EXPECT_EQ(sent, 6u);
    moved.resetStatistics();
    moved.getStatistics(sent, received);
    EXPECT_EQ(sent + received, 0u);
}

// Arguments are examined before the open state, and a closed socket is refused with error 6.
TEST(SocketTest, ClosedSocketsAndBadArguments)
{
    struct Case
    {
        // Shown by SCOPED_TRACE, as the call itself cannot be printed.
        const char *name;
        // Every call gets both sockets and uses one of them, so that TCP and UDP rows fit in one
        // table.
        std::function<SdkError(TcpClient &, UdpSocket &)> call;
        SdkError result;
        int lastError;
    };
    char byte = 0;
    // All sockets here are closed, so a row that expects 87 shows that the argument was looked at
    // before the open state. A host name is such a bad argument, since addresses have to be
    // numeric.
    const std::vector<Case> cases = {
        {"connect to port 0", [](TcpClient &t, UdpSocket &) { return t.connect(SocketAddr("127.0.0.1", 0), 100); },
         SdkError_InvalidArgument, 87},
        {"connect to a name", [](TcpClient &t, UdpSocket &) { return t.connect(SocketAddr("localhost", 80), 100); },
         SdkError_InvalidArgument, 87},
        {"connect closed", [](TcpClient &t, UdpSocket &) { return t.connect(SocketAddr("127.0.0.1", 9), 100); },
         SdkError_NotOpen, 6},
        {"bind abc", [](TcpClient &t, UdpSocket &) { return t.bind(SocketAddr("abc", 1)); }, SdkError_InvalidArgument,
         87},
        {"bind closed", [](TcpClient &t, UdpSocket &) { return t.bind(SocketAddr("127.0.0.1", 0)); }, SdkError_NotOpen,
         6},
        {"send nothing",
         [](TcpClient &t, UdpSocket &) {
             unsigned length = 0;
             char b = 0;
             return t.send(&b, length, 100);
         },
         SdkError_InvalidArgument, 87},
        {"send closed",
         [&byte](TcpClient &t, UdpSocket &) {
             unsigned length = 1;
             return t.send(&byte, length, 100);
         },
         SdkError_NotOpen, 6},
        {"recv into null",
         [](TcpClient &t, UdpSocket &) {
             unsigned length = 4;
             return t.recv(nullptr, length, 100);
         },
         SdkError_InvalidArgument, 87},
        {"recv closed",
         [&byte](TcpClient &t, UdpSocket &) {
             unsigned length = 1;
             return t.recv(&byte, length, 100);
         },
         SdkError_NotOpen, 6},
        {"option closed", [](TcpClient &t, UdpSocket &) { return t.setNoDelay(true); }, SdkError_NotOpen, 6},
        {"linger closed", [](TcpClient &t, UdpSocket &) { return t.setLinger(1, 0); }, SdkError_NotOpen, 6},
        {"non-blocking closed", [](TcpClient &t, UdpSocket &) { return t.setNonBlock(true); }, SdkError_NotOpen, 6},
        {"sendto closed",
         [&byte](TcpClient &, UdpSocket &u) {
             int length = 1;
             return u.sendto(&byte, length, SocketAddr("127.0.0.1", 9));
         },
         SdkError_NotOpen, 6},
        {"recvfrom closed",
         [](TcpClient &, UdpSocket &u) {
             // The buffer is null as well, yet the expected error is that of the closed socket.
             int length = 1;
             SocketAddr from;
             return u.recvfrom(nullptr, length, from, 10);
         },
         SdkError_NotOpen, 6},
        {"broadcast closed",
         [&byte](TcpClient &, UdpSocket &u) {
             int length = 1;
             return UdpSocket::broadcast(u, &byte, length, 2000, false);
         },
         SdkError_NotOpen, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // New sockets for each row, so an error kept from an earlier row cannot pass for this one.
        TcpClient tcp;
        UdpSocket udp;
        EXPECT_EQ(c.call(tcp, udp), c.result);
        // Only the socket the case used keeps an error; the other reads error 0's text.
        const std::string tcpText = tcp.getLastErr();
        // Both texts are stored first, because a second read would give the text of error 0.
        const std::string udpText = udp.getLastErr();
        const std::string expected = utils::formatSystemError(c.lastError);
        EXPECT_TRUE(tcpText == expected || udpText == expected) << tcpText << " / " << udpText;
        EXPECT_FALSE(tcp.isOpen());
        EXPECT_FALSE(udp.isOpen());
    }
}

TEST(SocketTest, RefusedConnectIsReportedAsSuch)
{
    const unsigned short port = closedPort();
    ASSERT_NE(port, 0);
    TcpClient client;
    ASSERT_EQ(client.open(), SdkError_Ok);
    // Nothing listens on the port, so the refusal comes at once and not after the 2000 ms.
    EXPECT_EQ(client.connect(SocketAddr("127.0.0.1", port), 2000), SdkError_SocketNotReady);
    expectLastError(client, 10054);
    // A failed connect leaves the socket open.
    EXPECT_TRUE(client.isOpen());
}

TEST(SocketTest, OpenedClientResetsOnClose)
{
    TcpClient client;
    ASSERT_EQ(client.open(), SdkError_Ok);
    // The start values differ from the expected ones here and below, so a getter that writes
    // nothing is caught.
    unsigned short on = 9, seconds = 9;
    ASSERT_EQ(client.getLinger(on, seconds), SdkError_Ok);
    // Linger switched on with 0 seconds makes close drop the connection with a reset instead of
    // the normal ending.
    EXPECT_EQ(on, 1);
    EXPECT_EQ(seconds, 0);
    bool noDelay = true;
    ASSERT_EQ(client.getNoDelay(noDelay), SdkError_Ok);
    EXPECT_FALSE(noDelay);
    ASSERT_EQ(client.setNoDelay(true), SdkError_Ok);
    ASSERT_EQ(client.getNoDelay(noDelay), SdkError_Ok);
    EXPECT_TRUE(noDelay);
    bool keepalive = true;
    ASSERT_EQ(client.getKeepalive(keepalive), SdkError_Ok);
    EXPECT_FALSE(keepalive);
    int bytes = 0;
    EXPECT_EQ(client.setSendBufSize(65536), SdkError_Ok);
    EXPECT_EQ(client.getSendBufSize(bytes), SdkError_Ok);
    // Linux may report more than was asked for, as it doubles the value for its own bookkeeping,
    // so the check is a lower bound.
    EXPECT_GE(bytes, 65536);
    EXPECT_EQ(client.getRecvBufSize(bytes), SdkError_Ok);
    EXPECT_GT(bytes, 0);
    unsigned long long sent = 9, received = 9;
    client.getStatistics(sent, received);
    EXPECT_EQ(sent + received, 0u);
}

TEST(SocketTest, ExchangeCountsBytes)
{
    Connected link;
    ASSERT_GE(link.peer, 0);
    const std::string request = "ping-request";
    // The length goes both ways: the number of bytes to send on the way in, the number sent on the
    // way out.
    unsigned length = static_cast<unsigned>(request.size());
    ASSERT_EQ(link.client.send(request.data(), length, 1000), SdkError_Ok);
    EXPECT_EQ(length, request.size());
    EXPECT_EQ(peer::receive(link.peer, request.size()), request);

    peer::sendAll(link.peer, "pong");
    char buffer[64];
    // Must be set again: after the send it holds 12, not the size of the buffer.
    length = sizeof buffer;
    // Returns with the four bytes that are there and does not wait until 64 have come.
    ASSERT_EQ(link.client.recv(buffer, length, 1000), SdkError_Ok);
    EXPECT_EQ(std::string(buffer, length), "pong");
    unsigned long long sent = 0, received = 0;
    link.client.getStatistics(sent, received);
    EXPECT_EQ(sent, request.size());
    EXPECT_EQ(received, 4u);
    EXPECT_EQ(link.client.getRemoteAddr().toString(), "127.0.0.1:" + std::to_string(link.listener.port));
    EXPECT_EQ(link.client.getLocalAddr().ip, "127.0.0.1");
}

TEST(SocketTest, PeerClosingEndsTheConnection)
{
    Connected link;
    ASSERT_GE(link.peer, 0);
    ::close(link.peer);
    // Keeps the destructor of Connected from closing the same number again.
    link.peer = -1;
    char buffer[8];
    unsigned length = sizeof buffer;
    // The end of the stream is treated like a lost connection: the call fails, leaves the length
    // alone and closes the socket. The next recv is therefore refused as not open.
    EXPECT_EQ(link.client.recv(buffer, length, 2000), SdkError_SocketNotReady);
    EXPECT_EQ(length, sizeof buffer);
    expectLastError(link.client, 10054);
    EXPECT_FALSE(link.client.isOpen());
    EXPECT_EQ(link.client.recv(buffer, length, 100), SdkError_NotOpen);
}

// Without MSG_NOSIGNAL the second send would raise SIGPIPE and end this program.
TEST(SocketTest, SendToResetPeerFailsWithoutSignal)
{
    Connected link;
    ASSERT_GE(link.peer, 0);
    peer::resetAndClose(link.peer);
    link.peer = -1;
    // The reset makes the socket readable once it has arrived.
    ASSERT_EQ(link.client.waitForRead(2000), SdkError_Ok);
    const char data[16] = {};
    SdkError result = SdkError_Ok;
    // Stops at the first failure, so result and last error belong to the same send. Up to three
    // tries leave room for a send that is still taken.
    for (int attempt = 0; attempt < 3 && result == SdkError_Ok; ++attempt) {
        unsigned length = sizeof data;
        result = link.client.send(data, length, 1000);
    }
    EXPECT_EQ(result, SdkError_WriteFailed);
    expectLastError(link.client, 10054);
    EXPECT_FALSE(link.client.isOpen());
}

// Far more than the kernel takes at once with the small buffers below: one system send only
// cuts off a piece, and the call must go on until every byte is out or say why it stopped.
TEST(SocketTest, ALargeSendGoesOutWholeOrFailsWithTheReason)
{
    // Slow reads everything in small steps, Stops reads nothing but keeps the connection, and
    // Resets breaks it after at least 1 MiB has come in.
    enum Reader { Slow, Stops, Resets };
    const struct
    {
        const char *name;
        Reader reader;
        // The stalled row gets 300 ms, so that it gives up soon. The other two get 10 seconds, so
        // that slow progress is not taken for a stall.
        unsigned waitMs;
        SdkError result;
        int lastError;
    } rows[] = {
        {"slow reader takes it all", Slow, 10000, SdkError_Ok, 0},
        {"reader stops reading", Stops, 300, SdkError_Timeout, 1460},
        {"reader resets part way", Resets, 10000, SdkError_WriteFailed, 10054},
    };
    const unsigned total = 6u << 20;
    std::string data(total, '\0');
    // 251 shares no factor with the powers of two used as buffer sizes. If one block of 16384
    // bytes were lost or repeated, the pattern would shift by 69 and the comparison would notice.
    for (unsigned i = 0; i < total; ++i)
        data[i] = static_cast<char>(i % 251);
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        Connected link;
        ASSERT_GE(link.peer, 0);
        // Small buffers on both sides make the kernel take the 6 MiB in many pieces.
        const int small = 32 * 1024;
        ASSERT_EQ(::setsockopt(link.peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
        ASSERT_EQ(link.client.setSendBufSize(small), SdkError_Ok);

        std::string got;
        // Tells the reader thread that the send has returned. It is atomic because both threads
        // use it without a lock.
        std::atomic<bool> senderDone{false};
        // Until the join below, got and link.peer belong to this thread; the main thread looks at
        // them again afterwards.
        std::thread reader([&] {
            const auto deadline = Clock::now() + std::chrono::seconds(30);
            // Paced reads: the kernel's buffers fill and empty many times over.
            while (r.reader != Stops && got.size() < total && Clock::now() < deadline) {
                if (r.reader == Resets && got.size() >= (1u << 20)) {
                    peer::resetAndClose(link.peer);
                    link.peer = -1;
                    return;
                }
                // The wait of 100 ms at most brings the loop back to its deadline check even when
                // no data comes.
                pollfd entry{link.peer, POLLIN, 0};
                if (::poll(&entry, 1, 100) <= 0)
                    continue;
                char buffer[16 * 1024];
                const ssize_t n = ::recv(link.peer, buffer, sizeof buffer, 0);
                if (n <= 0)
                    return;
                got.append(buffer, static_cast<std::size_t>(n));
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            // A reader that stopped holds the connection until the send has given up.
            while (r.reader == Stops && !senderDone.load() && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        unsigned length = total;
        const auto start = Clock::now();
        const SdkError result = link.client.send(data.data(), length, r.waitMs);
        const long long took = elapsedMs(start);
        // Must come before the join: the reader that stopped waits for this flag and would
        // otherwise hold the test until its deadline of 30 seconds.
        senderDone = true;
        reader.join();
        EXPECT_EQ(result, r.result);
        expectLastError(link.client, r.lastError);
        EXPECT_LT(took, 30000);
        unsigned long long sent = 0, received = 0;
        link.client.getStatistics(sent, received);
        if (r.result == SdkError_Ok) {
            EXPECT_EQ(length, total);
            EXPECT_EQ(sent, total);
            EXPECT_EQ(got.size(), total);
            EXPECT_TRUE(got == data) << "the bytes arrived changed or out of order";
            EXPECT_TRUE(link.client.isOpen());
        } else {
            EXPECT_LT(got.size(), total);
            // A failed send counts nothing, even when part of the data has reached the peer, as in
            // the reset row.
            EXPECT_EQ(sent, 0u);
            // A stalled wait leaves the connection; a lost one is closed.
            EXPECT_EQ(link.client.isOpen(), r.reader == Stops);
        }
    }
}

TEST(SocketTest, WaitsRunTheirTime)
{
    Connected link;
    ASSERT_GE(link.peer, 0);
    const auto start = Clock::now();
    // 1500 ms is one second and a half on purpose: a wait that lost the part below a second would
    // end after 1000 and miss the lower bound.
    EXPECT_EQ(link.client.waitForRead(1500), SdkError_Timeout);
    const long long took = elapsedMs(start);
    EXPECT_GE(took, 1500);
    EXPECT_LT(took, 10000);
    expectLastError(link.client, 1460);
    EXPECT_TRUE(link.client.isOpen());
    // Nothing has been sent yet, so the send buffer has room and this returns without waiting.
    EXPECT_EQ(link.client.waitForWrite(1000), SdkError_Ok);
}

TEST(SocketTest, LastErrorTextIsReadOnce)
{
    TcpClient client;
    EXPECT_EQ(client.connect(SocketAddr("127.0.0.1", 0), 10), SdkError_InvalidArgument);
    EXPECT_EQ(client.getLastErr(), "The parameter is incorrect.");
    // The first read has put the error back to 0, so this and any later read give the text for
    // success.
    EXPECT_EQ(client.getLastErr(), utils::formatSystemError(0));
    EXPECT_EQ(client.getLastErr(), "The operation completed successfully.");
}

TEST(SocketTest, ServerAcceptsIntoAClientAndClosesItsOldConnection)
{
    TcpServer server;
    ASSERT_EQ(server.open(), SdkError_Ok);
    // Port 0 lets the system pick a free port, which is then read back for the caller to connect
    // to.
    ASSERT_EQ(server.listen(SocketAddr("127.0.0.1", 0), 4), SdkError_Ok);
    const SocketAddr local = server.getLocalAddr();
    ASSERT_EQ(local.ip, "127.0.0.1");
    ASSERT_NE(local.port, 0);

    TcpClient accepted;
    // Nobody has connected yet, so the call has to come back after its 100 ms.
    EXPECT_EQ(server.accept(accepted, 100), SdkError_Timeout);
    // The client already holds a socket: accepting must not leave it open and ownerless.
    ASSERT_EQ(accepted.open(), SdkError_Ok);
    const int oldFd = static_cast<int>(accepted.nativeSocket());

    TcpClient caller;
    ASSERT_EQ(caller.open(), SdkError_Ok);
    ASSERT_EQ(caller.connect(local, 2000), SdkError_Ok);
    ASSERT_EQ(server.accept(accepted, 2000), SdkError_Ok);
    // The numbers differ if the old socket is still open while the new connection is taken;
    // closing it first would free its number for reuse.
    EXPECT_NE(static_cast<int>(accepted.nativeSocket()), oldFd);
    // fcntl fails on a number that is no longer open, which proves that the old socket was closed.
    EXPECT_EQ(::fcntl(oldFd, F_GETFD), -1);
    EXPECT_EQ(accepted.getRemoteAddr().toString(), caller.getLocalAddr().toString());

    unsigned length = 3;
    ASSERT_EQ(caller.send("abc", length, 1000), SdkError_Ok);
    char buffer[8];
    length = sizeof buffer;
    ASSERT_EQ(accepted.recv(buffer, length, 1000), SdkError_Ok);
    EXPECT_EQ(std::string(buffer, length), "abc");
}

TEST(SocketTest, BindAndListenKeepTheSystemError)
{
    TcpServer first;
    ASSERT_EQ(first.open(), SdkError_Ok);
    ASSERT_EQ(first.listen(SocketAddr("127.0.0.1", 0), 1), SdkError_Ok);
    TcpServer second;
    ASSERT_EQ(second.open(), SdkError_Ok);
    // The first server already listens on this address and port, so the second cannot have it.
    EXPECT_EQ(second.listen(first.getLocalAddr(), 1), SdkError_Failed);
    EXPECT_EQ(second.getLastErr(), utils::formatSystemError(10048));
    // As with a refused connect, the failure leaves the socket open.
    EXPECT_TRUE(second.isOpen());
    UdpSocket udp;
    ASSERT_EQ(udp.open(), SdkError_Ok);
    // An address that no interface of this machine should have, so the bind fails for another
    // reason than a port in use.
    EXPECT_EQ(udp.bind(SocketAddr("192.0.2.1", 0)), SdkError_Failed);
    EXPECT_EQ(udp.getLastErr(), utils::formatSystemError(10049));
}

TEST(SocketTest, ClearRecvBufferDiscardsEverythingPending)
{
    Connected link;
    ASSERT_GE(link.peer, 0);
    peer::sendAll(link.peer, std::string(3000, 'x'));
    // All of it on our side first, so one call must take more than one chunk.
    int pending = 0;
    // Waits until the kernel holds all 3000 bytes, as they may arrive in several parts. The limit
    // of 500 rounds ends the loop if they do not come.
    for (int i = 0; i < 500 && pending < 3000; ++i) {
        link.client.waitForRead(10);
        ::ioctl(static_cast<int>(link.client.nativeSocket()), FIONREAD, &pending);
    }
    ASSERT_EQ(pending, 3000);
    link.client.clearRecvBuffer();
    unsigned long long sent = 0, received = 0;
    link.client.getStatistics(sent, received);
    // Discarded bytes still count as received.
    EXPECT_EQ(received, 3000u);
    EXPECT_TRUE(link.client.isOpen());
    EXPECT_EQ(link.client.waitForRead(1), SdkError_Timeout);

    ::close(link.peer);
    link.peer = -1;
    // The closed peer makes the socket readable, with the end of the stream as the thing to read.
    ASSERT_EQ(link.client.waitForRead(2000), SdkError_Ok);
    // Clearing reads up to that end and treats it as recv does: the socket is closed and the error
    // kept.
    link.client.clearRecvBuffer();
    EXPECT_FALSE(link.client.isOpen());
    expectLastError(link.client, 10054);
}

TEST(SocketTest, MovedSocketLeavesItsSourceClosed)
{
    Connected link;
    ASSERT_GE(link.peer, 0);
    unsigned length = 2;
    ASSERT_EQ(link.client.send("hi", length, 1000), SdkError_Ok);
    TcpClient moved(std::move(link.client));
    EXPECT_FALSE(link.client.isOpen());
    unsigned long long sent = 0, received = 0;
    link.client.getStatistics(sent, received);
    // The counters go along with the socket, so the source starts again from zero.
    EXPECT_EQ(sent, 0u);
    moved.getStatistics(sent, received);
    EXPECT_EQ(sent, 2u);
    EXPECT_TRUE(moved.isOpen());

    // Assignment closes the target's own socket first.
    TcpClient target;
    ASSERT_EQ(target.open(), SdkError_Ok);
    // Remembered in order to check after the assignment that this descriptor has really been
    // closed.
    const int targetFd = static_cast<int>(target.nativeSocket());
    target = std::move(moved);
    EXPECT_EQ(::fcntl(targetFd, F_GETFD), -1);
    EXPECT_FALSE(moved.isOpen());
    length = 2;
    EXPECT_EQ(target.send("ok", length, 1000), SdkError_Ok);
    // Both texts arrive on one connection and in order, although the first was sent by another
    // object than the second.
    EXPECT_EQ(peer::receive(link.peer, 4), "hiok");
}

// select cannot watch a descriptor past 1024; the waits must still work there.
TEST(SocketTest, WaitsWorkOnHighDescriptors)
{
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max < 1200)
        GTEST_SKIP() << "descriptor limit too low";
    // Kept to put the old limit back at the end, since it holds for the whole process and so for
    // later tests.
    const rlimit saved = limit;
    // Raises the soft limit to 1200 where it is lower; a higher one stays.
    limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, 1200);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    std::vector<int> fillers;
    for (;;) {
        // Each copy takes the lowest free number, so the loop fills every gap up to 1100. Sockets
        // opened afterwards must get numbers above that.
        const int fd = ::fcntl(0, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            break;
        fillers.push_back(fd);
        if (fd >= 1100)
            break;
    }
    {
        Connected link;
        ASSERT_GE(link.peer, 0);
        // Confirms that the setup worked; with a lower number the waits below would prove nothing
        // about high descriptors.
        EXPECT_GT(link.client.nativeSocket(), 1024u);
        EXPECT_EQ(link.client.waitForRead(50), SdkError_Timeout);
        peer::sendAll(link.peer, "z");
        char byte = 0;
        unsigned length = 1;
        EXPECT_EQ(link.client.recv(&byte, length, 2000), SdkError_Ok);
        EXPECT_EQ(byte, 'z');
    }
    // The block above has ended, so its sockets are already closed and just the copies are left.
    for (int fd : fillers)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
}
