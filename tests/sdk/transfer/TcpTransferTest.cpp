// The TCP transport: exchanges with the simulated board's listener, a card that never accepts,
// and the card-management statics that do nothing.
#include "LoopbackListener.h"
#include "TcpTransfer.h"
#include "TransferTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::unique_ptr<Transfer> tcpTransfer(std::uint16_t port, BOARD_PROTOCOL protocol, std::uint8_t blocking = 1)
{
    TcpControlParam param;
    param.blocking = blocking;
    param.cardAddr = hostOrder("127.0.0.1");
    param.cardPort = port;
    return std::unique_ptr<Transfer>(Transfer::create(COMM_TCP, &param, protocol));
}

TEST_F(TransferTest, TcpExchangesFramedPackagesWithTheBoard)
{
    board.configure([](SimGalvoBoard::Knobs &k) { k.protocol = 1; });
    ASSERT_TRUE(board.startTcp());
    auto transfer = tcpTransfer(board.tcpPort(), BOARD_PROTOCOL_1);
    ASSERT_TRUE(transfer->openDev());
    EXPECT_EQ(transfer->getDevPath(), "127.0.0.1");
    Bytes reply;
    ASSERT_TRUE(exchangeCmd(*transfer, 0xAA05, reply));
    EXPECT_EQ(reply[0], 0xAA);
    ASSERT_TRUE(exchangeData(*transfer, {0x02, 0x05, 4, 0}));
    EXPECT_EQ(board.executedCount(), 1);
    // Reopening drops the earlier connection and makes a new one.
    ASSERT_TRUE(transfer->openDev());
    EXPECT_TRUE(exchangeCmd(*transfer, 0xAA05, reply));
    transfer->closeDev();
    EXPECT_FALSE(transfer->isOpen());
}

TEST_F(TransferTest, TcpCardThatNeverAcceptsFailsOpenAfterASecond)
{
    // A backlog of one, filled: the next connection is never taken up.
    LoopbackListener listener;
    ASSERT_TRUE(listener.valid());
    ::listen(listener.fd, 0);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(listener.port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        fillers.push_back(fd);
    }
    auto transfer = tcpTransfer(listener.port, BOARD_PROTOCOL_0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(transfer->openDev());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(950));
    EXPECT_FALSE(transfer->isOpen());
    EXPECT_EQ(countMatching(".*TcpTransfer::OpenDev connect fail err=.*"), 1);
    for (int fd : fillers)
        ::close(fd);
}

TEST_F(TransferTest, TcpPortWithoutListenerFails)
{
    LoopbackListener listener;
    const std::uint16_t port = listener.port;
    listener.stop();
    auto transfer = tcpTransfer(port, BOARD_PROTOCOL_0, 0);
    EXPECT_FALSE(transfer->openDev());
    Bytes reply;
    EXPECT_FALSE(exchangeCmd(*transfer, 0x0101, reply));
}

TEST_F(TransferTest, TcpManagementStaticsDoNothing)
{
    std::map<std::string, DevPar> list = {{"a", DevPar()}, {"b", DevPar()}, {"c", DevPar()}};
    EXPECT_EQ(TcpTransfer::getDeviceList(list, 0), 3);
    EXPECT_EQ(TcpTransfer::getDeviceList("127.0.0.1", "127.0.0.1", list, 0), 3);
    EXPECT_EQ(TcpTransfer::getDeviceListByIP({"127.0.0.1"}, list, 0), 3);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(TcpTransfer::getDeviceCount(0), 0);
    DevPar card;
    EXPECT_FALSE(TcpTransfer::setBindByBroadcast(card, true, 0));
    EXPECT_TRUE(TcpTransfer::setBind(card, "127.0.0.1", true, 0));
    EXPECT_TRUE(TcpTransfer::setIPAddrAllByBroadcast(card, "127.0.0.3", "255.0.0.0", "0.0.0.0", 0));
}

TEST_F(TransferTest, VirtualTcpTransferOpensWithoutConnecting)
{
    auto transfer = tcpTransfer(9, BOARD_PROTOCOL_0);
    transfer->setVirtual(true);
    EXPECT_TRUE(transfer->openDev());
    EXPECT_EQ(countMatching(".*TcpTransfer::OpenDev visual path=127\\.0\\.0\\.1.*"), 1);
}

} // namespace
