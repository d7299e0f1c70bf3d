// The exchange rules of every transport, on a transfer whose core sends into a record and
// reads from a script: sends and resends, sequence numbers, reply checks, the mode-switch pause,
// the virtual mode and the factory.
#include "TransferTestSupport.h"
#include "TransferPackage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// A transfer whose sends are recorded and whose reads answer from a script; an empty script
// times out. With answerWith set, each read asks it for the answer to the last send.
class CoreScriptTransfer : public Transfer
{
public:
    CoreScriptTransfer()
    {
        m_eType = COMM_UDP;
        setHeadTail(true, false);
    }

    bool isOpen() const override { return m_bVirtual || open; }
    bool openDev() override { return open = true; }
    void closeDev() override { open = false; }

    bool open = true;
    std::vector<Bytes> sent;
    std::vector<Clock::time_point> sentAt;
    std::vector<Clock::time_point> readAt;
    std::deque<Bytes> script;
    std::function<Bytes(const Bytes &)> answerWith;

protected:
    bool readPortCore(PortType, TransferPackage *package) override
    {
        readAt.push_back(Clock::now());
        Bytes answer;
        if (answerWith && !sent.empty()) {
            answer = answerWith(sent.back());
        } else if (!script.empty()) {
            answer = script.front();
            script.pop_front();
        }
        if (answer.empty())
            return false;
        package->setData(answer.data(), std::uint32_t(answer.size()));
        return true;
    }
    bool writePortCore(PortType, TransferPackage *package) override
    {
        sent.emplace_back(package->getDataPtr(), package->getDataPtr() + package->getPackageLen());
        sentAt.push_back(Clock::now());
        return true;
    }
};

// The acknowledgement a board gives a data send, with enlarge off.
Bytes ackFor(const Bytes &send)
{
    Bytes payload(12, 0);
    const bool resend = (send[4] & 0x70) != 0;
    payload[0] = resend ? 0xFA : 0xFB;
    payload[1] = resend ? 0xFA : 0xFB;
    return frameOf(payload, send[4]);
}

Bytes stateReply(std::uint8_t seqByte = 0x80)
{
    Bytes payload(12, 0);
    payload[0] = 0x01;
    payload[1] = 0x01;
    payload[2] = 0x20;
    return frameOf(payload, seqByte);
}

const Bytes StateCmd = {0x01, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const Bytes Chunk = {0x02, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

TEST_F(TransferTest, DataExchangeThatAlwaysTimesOutMakesSixSendsOfOneNumber)
{
    CoreScriptTransfer transfer;
    Bytes chunk = Chunk;
    std::uint8_t reply[256];
    int replyLen = 256;
    EXPECT_FALSE(transfer.writeAndReadData(chunk.data(), int(chunk.size()), reply, replyLen, false));
    ASSERT_EQ(transfer.sent.size(), 6u);
    EXPECT_EQ(transfer.readAt.size(), 6u); // one read per send: a time-out ends the reads of a send
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(transfer.sent[std::size_t(t)][4], t << 4 | 1) << t;
    EXPECT_EQ(countMatching(".*Transfer WriteAndReadData 0210: final fail send seq=1 trysend=6.*"), 1);

    transfer.sent.clear();
    replyLen = 256;
    EXPECT_FALSE(transfer.writeAndReadData(chunk.data(), int(chunk.size()), reply, replyLen, false));
    ASSERT_FALSE(transfer.sent.empty());
    EXPECT_EQ(transfer.sent[0][4], 0x02);
}

TEST_F(TransferTest, DataSequenceRunsOneToFifteenThenOne)
{
    CoreScriptTransfer transfer;
    transfer.answerWith = ackFor;
    Bytes chunk = Chunk;
    std::vector<int> numbers;
    for (int i = 0; i < 17; ++i) {
        std::uint8_t reply[256];
        int replyLen = 256;
        ASSERT_TRUE(transfer.writeAndReadData(chunk.data(), int(chunk.size()), reply, replyLen, false)) << i;
        numbers.push_back(transfer.sent.back()[4]);
    }
    const std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 2};
    EXPECT_EQ(numbers, expected);
}

TEST_F(TransferTest, ResendsKeepTheNumberAndCountTheirRetry)
{
    CoreScriptTransfer transfer;
    int answered = 0;
    // The first two sends get no answer; the third is acknowledged as a resend.
    transfer.answerWith = [&](const Bytes &send) { return ++answered > 2 ? ackFor(send) : Bytes(); };
    Bytes chunk = Chunk;
    std::uint8_t reply[256];
    int replyLen = 256;
    ASSERT_TRUE(transfer.writeAndReadData(chunk.data(), int(chunk.size()), reply, replyLen, false));
    ASSERT_EQ(transfer.sent.size(), 3u);
    EXPECT_EQ(transfer.sent[0][4], 0x01);
    EXPECT_EQ(transfer.sent[1][4], 0x11);
    EXPECT_EQ(transfer.sent[2][4], 0x21);
    EXPECT_EQ(replyLen, 12);
    EXPECT_EQ(reply[0], 0xFA);
}

TEST_F(TransferTest, CommandGoesAtMostTwiceWithChannelBitAndSequenceZero)
{
    CoreScriptTransfer transfer;
    Bytes cmd = StateCmd;
    std::uint8_t reply[256];
    int replyLen = 256;
    EXPECT_FALSE(transfer.writeAndReadCmd(cmd.data(), int(cmd.size()), reply, replyLen, true));
    ASSERT_EQ(transfer.sent.size(), 2u);
    EXPECT_EQ(transfer.sent[0][4], 0x80);
    EXPECT_EQ(transfer.sent[1][4], 0x90);
    // Enlarge off: the 12 bytes as they are, L = 20.
    EXPECT_EQ(transfer.sent[0].size(), 20u);
    EXPECT_EQ(countMatching(".*Transfer WriteAndReadCmd 0101: final fail send seq=0 trysend=2.*"), 1);
}

struct ReplyCase
{
    const char *name;
    Bytes reply;
    bool checkCode;
    bool accepted;
};

Bytes otherCodeReply()
{
    Bytes payload(12, 0);
    payload[0] = 0x01;
    payload[1] = 0x02;
    return frameOf(payload, 0x80);
}

Bytes withNetErr()
{
    Bytes b = stateReply();
    b[5] = 3 << 1;
    return b;
}

Bytes badCheck()
{
    Bytes b = stateReply();
    ++b.back();
    return b;
}

class CommandReply : public TransferTest, public testing::WithParamInterface<ReplyCase>
{
};

TEST_P(CommandReply, ChecksDecideWhetherTheAnswerIsTaken)
{
    const ReplyCase &c = GetParam();
    CoreScriptTransfer transfer;
    // The same answer to every read of both sends.
    transfer.answerWith = [&](const Bytes &) { return c.reply; };
    Bytes cmd = StateCmd;
    std::uint8_t reply[256];
    int replyLen = 256;
    EXPECT_EQ(transfer.writeAndReadCmd(cmd.data(), int(cmd.size()), reply, replyLen, c.checkCode), c.accepted);
    EXPECT_EQ(transfer.sent.size(), c.accepted ? 1u : 2u);
    EXPECT_EQ(transfer.readAt.size(), c.accepted ? 1u : 6u);
}

INSTANTIATE_TEST_SUITE_P(
    Exchange, CommandReply,
    testing::Values(ReplyCase{"MatchingAnswer", stateReply(), true, true},
                    ReplyCase{"SequenceZeroPassesWhateverWasSent", stateReply(0x00), true, true},
                    ReplyCase{"OtherSequenceIsRefused", stateReply(0x83), true, false},
                    ReplyCase{"OtherCodeWithCheck", otherCodeReply(), true, false},
                    ReplyCase{"OtherCodeWithoutCheck", otherCodeReply(), false, true},
                    ReplyCase{"NetErr", withNetErr(), true, false}, ReplyCase{"BadCheckByte", badCheck(), true, false}),
    [](const testing::TestParamInfo<ReplyCase> &info) { return std::string(info.param.name); });

TEST_F(TransferTest, ModeSwitchCommandWaitsBeforeReading)
{
    CoreScriptTransfer transfer;
    Bytes cmd = {0x01, 0x41, 0x55, 0xD5, 0, 0, 0, 0, 0, 0, 0, 0};
    std::uint8_t reply[256];
    int replyLen = 256;
    transfer.writeAndReadCmd(cmd.data(), int(cmd.size()), reply, replyLen, true);
    ASSERT_EQ(transfer.sentAt.size(), 2u);
    ASSERT_EQ(transfer.readAt.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_GE(transfer.readAt[i] - transfer.sentAt[i], std::chrono::milliseconds(30)) << i;
}

TEST_F(TransferTest, VirtualTransferAnswersTrueAndLeavesTheReply)
{
    CoreScriptTransfer transfer;
    transfer.open = false;
    transfer.setVirtual(true);
    EXPECT_EQ(transfer.getUsbSpeedType(), Transfer::USB_SPEED_HIGH);
    Bytes cmd = StateCmd;
    std::uint8_t reply[4] = {9, 9, 9, 9};
    int replyLen = 4;
    EXPECT_TRUE(transfer.writeAndReadCmd(cmd.data(), int(cmd.size()), reply, replyLen, true));
    EXPECT_TRUE(transfer.writeAndReadData(cmd.data(), int(cmd.size()), reply, replyLen, true));
    EXPECT_EQ(replyLen, 4);
    EXPECT_EQ(reply[0], 9);
    EXPECT_TRUE(transfer.sent.empty());
    EXPECT_TRUE(transfer.readAt.empty());
}

TEST_F(TransferTest, ClosedTransferFailsAtOnceAndSendsNothing)
{
    CoreScriptTransfer transfer;
    transfer.open = false;
    Bytes cmd = StateCmd;
    std::uint8_t reply[256];
    int replyLen = 256;
    EXPECT_FALSE(transfer.writeAndReadCmd(cmd.data(), int(cmd.size()), reply, replyLen, true));
    EXPECT_FALSE(transfer.writeAndReadData(cmd.data(), int(cmd.size()), reply, replyLen, true));
    EXPECT_TRUE(transfer.sent.empty());
    EXPECT_EQ(countMatching(".*WriteAndRead.*error.*"), 0);
}

TEST_F(TransferTest, UnframedSendsCarryTheCallerBytesOnly)
{
    CoreScriptTransfer transfer;
    transfer.setHeadTail(false, false);
    transfer.script.push_back({0x01, 0x23, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Bytes probe = {0x01, 0x23, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::uint8_t reply[256];
    int replyLen = 256;
    ASSERT_TRUE(transfer.writeAndReadCmd(probe.data(), int(probe.size()), reply, replyLen, false));
    ASSERT_EQ(transfer.sent.size(), 1u);
    EXPECT_EQ(transfer.sent[0], probe);
    EXPECT_EQ(replyLen, 12);
    EXPECT_FALSE(transfer.writeCmd(nullptr, 4, 0));
    EXPECT_EQ(countMatching(".*Transfer::writeCmd package.setData error.*"), 1);
}

TEST_F(TransferTest, ReadPortNeverCopiesMoreThanTheCallerHolds)
{
    CoreScriptTransfer transfer;
    Bytes payload(40, 0x33);
    payload[0] = 0xFB;
    payload[1] = 0xFB;
    transfer.script.push_back(frameOf(payload, 0x05));
    std::uint8_t dst[8 + 2] = {};
    int outLen = 0;
    std::uint8_t seq = 0;
    bool ok = false;
    ASSERT_TRUE(transfer.readPort(Transfer::PORT_DATA, dst, 8, outLen, seq, ok, true));
    EXPECT_TRUE(ok);
    EXPECT_EQ(outLen, 8);
    EXPECT_EQ(seq, 5);
    EXPECT_EQ(dst[8], 0);
}

TEST_F(TransferTest, LoggedDataShowsEveryPackageAsRawBytes)
{
    CoreScriptTransfer transfer;
    transfer.setLogData(true);
    transfer.script.push_back(stateReply());
    Bytes cmd = StateCmd;
    std::uint8_t reply[256];
    int replyLen = 256;
    ASSERT_TRUE(transfer.writeAndReadCmd(cmd.data(), int(cmd.size()), reply, replyLen, true));
    EXPECT_EQ(countMatching(".*Transfer::writeCmd:FE FF 00 14 80 00 01 01 00 00 00 00 00 00 00 00 00 00 00 02.*"), 1);
    EXPECT_EQ(countMatching(".*Transfer::readPort:FE FF 00 14 80 00 01 01 20 00 00 00 00 00 00 00 00 00 00 02.*"), 1);
}

struct CreateCase
{
    const char *name;
    CommType type;
    BOARD_PROTOCOL protocol;
    bool headTail;
    bool enlarge;
};

class TransferFactory : public TransferTest, public testing::WithParamInterface<CreateCase>
{
};

TEST_P(TransferFactory, FramingFollowsKindAndProtocol)
{
    const CreateCase &c = GetParam();
    UdpControlParam udp;
    udp.hostAddr = hostOrder("127.0.0.1");
    udp.hostPort = 0;
    udp.cardAddr = hostOrder("127.0.0.1");
    udp.cardPort = 2000;
    UsbControlParam usb;
    usb.devIndex = 0;
    TcpControlParam tcp;
    tcp.blocking = 0;
    tcp.cardAddr = hostOrder("127.0.0.1");
    tcp.cardPort = 2000;
    TransferParamBase *param = c.type == COMM_UDP ? static_cast<TransferParamBase *>(&udp)
        : c.type == COMM_USB                     ? static_cast<TransferParamBase *>(&usb)
                                                 : static_cast<TransferParamBase *>(&tcp);
    std::unique_ptr<Transfer> transfer(Transfer::create(c.type, param, c.protocol));
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(transfer->getTransferType(), c.type);
    EXPECT_EQ(transfer->isHeadTail(), c.headTail);
    EXPECT_EQ(transfer->isEnlarge(), c.enlarge);
    EXPECT_FALSE(transfer->isOpen());
}

INSTANTIATE_TEST_SUITE_P(Factory, TransferFactory,
                         testing::Values(CreateCase{"TcpProtocol0", COMM_TCP, BOARD_PROTOCOL_0, false, false},
                                         CreateCase{"UdpProtocol0", COMM_UDP, BOARD_PROTOCOL_0, true, false},
                                         CreateCase{"UsbProtocol0", COMM_USB, BOARD_PROTOCOL_0, false, false},
                                         CreateCase{"UsbProtocol1", COMM_USB, BOARD_PROTOCOL_1, true, true},
                                         CreateCase{"TcpProtocol1", COMM_TCP, BOARD_PROTOCOL_1, true, true}),
                         [](const testing::TestParamInfo<CreateCase> &info) { return std::string(info.param.name); });

TEST_F(TransferTest, FactoryRefusesUnknownKindsAndMissingRecords)
{
    UsbControlParam usb;
    usb.devIndex = 0;
    EXPECT_EQ(Transfer::create(COMM_VIRTUAL, &usb, BOARD_PROTOCOL_0), nullptr);
    EXPECT_EQ(Transfer::create(COMM_UDP, &usb, BOARD_PROTOCOL_0), nullptr);
    EXPECT_EQ(Transfer::create(COMM_UDP, nullptr, BOARD_PROTOCOL_0), nullptr);
}

TEST_F(TransferTest, VirtualCardJoinsANonEmptyList)
{
    std::map<std::string, DevPar> list;
    list["usb:1-1"] = DevPar();
    EXPECT_EQ(Transfer::getDeviceList(COMM_VIRTUAL, list, true, 0), 1);
    ASSERT_EQ(list.count("Single Virtual Card"), 1u);
    const DevPar &card = list["Single Virtual Card"];
    EXPECT_EQ(card.type, COMM_VIRTUAL);
    EXPECT_TRUE(card.bound);
    EXPECT_EQ(card.protocol, BOARD_PROTOCOL_1);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(Transfer::getDeviceList(static_cast<CommType>(7), list, true, 0), -1);
    EXPECT_EQ(Transfer::getDeviceCount(COMM_TCP, 0), 0);
}

} // namespace
