// Datagrams on loopback; broadcasts only to lo's own broadcast address.
#include "network/NetTables.h"
#include "network/NetworkHelper.h"
#include "network/UdpSocket.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>
#include <vector>

namespace {

struct BoundPair
{
    UdpSocket receiver;
    UdpSocket sender;
    SocketAddr receiverAddr;

    explicit BoundPair(const char *receiverIp = "127.0.0.1")
    {
        if (receiver.open() != SdkError_Ok || receiver.bind(SocketAddr(receiverIp, 0)) != SdkError_Ok)
            return;
        receiverAddr = receiver.getLocalAddr();
        if (sender.open() != SdkError_Ok || sender.bind(SocketAddr("127.0.0.1", 0)) != SdkError_Ok)
            receiverAddr = SocketAddr();
    }
    bool valid() const { return receiverAddr.port != 0; }
};

} // namespace

TEST(UdpSocketTest, DatagramsArriveWithTheirSender)
{
    BoundPair pair;
    ASSERT_TRUE(pair.valid());
    int length = 5;
    ASSERT_EQ(pair.sender.sendto("hello", length, SocketAddr("127.0.0.1", pair.receiverAddr.port)), SdkError_Ok);
    EXPECT_EQ(length, 5);
    char buffer[32];
    length = sizeof buffer;
    SocketAddr from;
    ASSERT_EQ(pair.receiver.recvfrom(buffer, length, from, 2000), SdkError_Ok);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(length)), "hello");
    EXPECT_EQ(from.toString(), pair.sender.getLocalAddr().toString());
    unsigned long long sent = 0, received = 0;
    pair.sender.getStatistics(sent, received);
    EXPECT_EQ(sent, 5u);
    pair.receiver.getStatistics(sent, received);
    EXPECT_EQ(received, 5u);
}

// Any host may send an empty datagram: the search must read it and go on listening.
TEST(UdpSocketTest, EmptyDatagramKeepsTheSocketOpen)
{
    BoundPair pair;
    ASSERT_TRUE(pair.valid());
    char buffer[16];
    int length = 0;
    SocketAddr from;
    // The library's own sendto of nothing sends nothing.
    ASSERT_EQ(pair.sender.sendto(nullptr, length, pair.receiverAddr), SdkError_Ok);
    EXPECT_EQ(length, 0);
    length = sizeof buffer;
    EXPECT_EQ(pair.receiver.recvfrom(buffer, length, from, 100), SdkError_Timeout);

    // Another host's empty datagram, then a real one.
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(pair.receiverAddr.port);
    const int fd = static_cast<int>(pair.sender.nativeSocket());
    ASSERT_EQ(::sendto(fd, "", 0, 0, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
    ASSERT_EQ(::sendto(fd, "ok", 2, 0, reinterpret_cast<sockaddr *>(&to), sizeof to), 2);

    length = sizeof buffer;
    ASSERT_EQ(pair.receiver.recvfrom(buffer, length, from, 2000), SdkError_Ok);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(from.toString(), pair.sender.getLocalAddr().toString());
    EXPECT_TRUE(pair.receiver.isOpen());
    length = sizeof buffer;
    ASSERT_EQ(pair.receiver.recvfrom(buffer, length, from, 2000), SdkError_Ok);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(length)), "ok");
}

TEST(UdpSocketTest, SendAndReceiveErrors)
{
    BoundPair pair;
    ASSERT_TRUE(pair.valid());
    struct Case
    {
        const char *name;
        SocketAddr to;
        SdkError result;
        int lastError;
    } const cases[] = {
        {"port 0", SocketAddr("127.0.0.1", 0), SdkError_InvalidArgument, 87},
        {"not an address", SocketAddr("abc", 2000), SdkError_InvalidArgument, 87},
        {"broadcast without permission", SocketAddr("127.255.255.255", 9), SdkError_WriteFailed, 10013},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int length = 1;
        EXPECT_EQ(pair.sender.sendto("x", length, c.to), c.result);
        EXPECT_EQ(pair.sender.getLastErr(), utils::formatSystemError(c.lastError));
        EXPECT_TRUE(pair.sender.isOpen());
    }
    char buffer[4];
    int length = sizeof buffer;
    SocketAddr from("1.2.3.4", 5);
    EXPECT_EQ(pair.receiver.recvfrom(buffer, length, from, 50), SdkError_Timeout);
    EXPECT_EQ(pair.receiver.getLastErr(), utils::formatSystemError(1460));
    EXPECT_EQ(from.toString(), "1.2.3.4:5");
    EXPECT_EQ(length, 4);
    EXPECT_TRUE(pair.receiver.isOpen());
}

TEST(UdpSocketTest, BroadcastOptionReadsBack)
{
    UdpSocket socket;
    ASSERT_EQ(socket.open(), SdkError_Ok);
    bool on = true;
    ASSERT_EQ(socket.getBroadcast(on), SdkError_Ok);
    EXPECT_FALSE(on);
    ASSERT_EQ(socket.setBroadcast(true), SdkError_Ok);
    ASSERT_EQ(socket.getBroadcast(on), SdkError_Ok);
    EXPECT_TRUE(on);
}

class UdpBroadcastLoopTest : public CapturedLogTest
{
};

// The per-adapter loop on lo's broadcast address; a failing address is logged and passed.
TEST_F(UdpBroadcastLoopTest, EachAddressInTurnAndFailuresLogged)
{
    BoundPair pair("127.255.255.255");
    ASSERT_TRUE(pair.valid());
    ASSERT_EQ(pair.sender.setBroadcast(true), SdkError_Ok);
    int length = 4;
    EXPECT_EQ(utils::net::sendToEach(pair.sender, "find", length, pair.receiverAddr.port,
                                     {"not-an-address", "127.255.255.255"}),
              SdkError_Ok);
    char buffer[16];
    int got = sizeof buffer;
    SocketAddr from;
    ASSERT_EQ(pair.receiver.recvfrom(buffer, got, from, 2000), SdkError_Ok);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), "find");
    EXPECT_EQ(countMatching(R"(\(NetTables\.cpp:\d+\) broadcast to not-an-address failed: The parameter is incorrect\.)"),
              1);
    // getLastErr took the error while logging it.
    EXPECT_EQ(pair.sender.getLastErr(), utils::formatSystemError(0));
}
