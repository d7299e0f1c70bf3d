// The protocol 0 executor through the real UDP and USB transfers to the simulated board: the
// probe, start-up with binding, a list run and shut-down, as the board API drives a card.
#include "Executor5.h"
#include "TransferTestSupport.h"
#include "UsbTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Reduces recorded commands to their codes in arrival order, so a whole run can be compared with
// one expected sequence.
std::vector<std::uint16_t> codesOf(const std::vector<SimGalvoBoard::Command> &commands)
{
    std::vector<std::uint16_t> codes;
    for (const auto &c : commands)
        codes.push_back(c.code);
    return codes;
}

bool contains(const std::vector<std::uint16_t> &codes, std::uint16_t code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Probe, start-up, three list commands and the final flush, then shut-down.
void runList(Transfer &transfer, const DevPar &card)
{
    // Starts at the other protocol, so the check for protocol 0 proves that getProtocol wrote its
    // result.
    BOARD_PROTOCOL protocol = BOARD_PROTOCOL_1;
    ASSERT_TRUE(Executor::getProtocol(&transfer, protocol));
    ASSERT_EQ(protocol, BOARD_PROTOCOL_0);
    std::unique_ptr<Executor> executor(Executor::create(static_cast<BOARD_TYPE>(2000), protocol));
    ASSERT_NE(executor, nullptr);
    executor->setTransfer(&transfer);
    // A failed ASSERT here ends only this helper; the calling test goes on with its own checks.
    ASSERT_EQ(executor->init(card, false, false, false), SdkError_Ok);
    ASSERT_TRUE(executor->setStartMark());
    executor->sendMoveToAbs(Point2dConcept<int>{1000, -2000}, 10, 0);
    executor->sendLineToAbs(Point2dConcept<int>{3000, 4000}, 20, 5);
    executor->sendLineToAbs(Point2dConcept<int>{-5000, 6000}, 30, 0);
    ASSERT_TRUE(executor->exeCurCmd(true));
    EXPECT_TRUE(executor->unInit());
}

TEST_F(TransferTest, ExecutorRunsAListOnTheBoardOverUdp)
{
    startUdpBoard();
    std::map<std::string, DevPar> list;
    ASSERT_EQ(Transfer::getDeviceList(COMM_UDP, list, true, 0), 1);
    const DevPar card = list.begin()->second;
    EXPECT_EQ(card.protocol, BOARD_PROTOCOL_0);
    auto transfer = openUdpTransfer(card.protocol);
    ASSERT_NE(transfer, nullptr);
    // Drops the packets of the search and the opening, so that the probe is the first record the
    // checks below see.
    board.clearRecords();
    runList(*transfer, card);

    const auto immediate = codesOf(board.commands());
    ASSERT_FALSE(immediate.empty());
    EXPECT_EQ(immediate.front(), 0x0123); // the probe, unframed
    // Each of these codes must turn up at least once; their order and any further commands are
    // left open.
    for (std::uint16_t code : {0x0140, 0x0110, 0x0105, 0x010D, 0x0101, 0x0104})
        EXPECT_TRUE(contains(immediate, code)) << std::hex << code;
    const auto listed = board.listCommands();
    // The exact sequence, one move and two lines, also shows that no list command was added or
    // taken twice.
    ASSERT_EQ(codesOf(listed), (std::vector<std::uint16_t>{0x0241, 0x0243, 0x0243}));
    EXPECT_EQ(board.executedCount(), 3);
    // The line to (3000, 4000) in 20 steps after 5: the fields as the board reads them.
    const std::vector<std::uint8_t> line = {0x02, 0x43, 0x00, 0x14, 0x0B, 0xB8, 0x0F, 0xA0, 0x00, 0x00, 0x00, 0x05};
    // Fields are high byte first: 0x0014 is 20, 0x0BB8 is 3000, 0x0FA0 is 4000 and the closing
    // 0x0005 is 5.
    EXPECT_EQ(listed[1].bytes, line);
    EXPECT_EQ(board.countManagement(0xFA), 2); // bound at start-up, released at shut-down
    EXPECT_EQ(board.cards()[0].bindIp, "0.0.0.0");
    const auto received = board.received();
    EXPECT_FALSE(received.front().framed);
    EXPECT_TRUE(received.back().framed);
}

// Repeats the steps of runList by hand, because the loss has to be set up between start-up and the
// flush.
TEST_F(TransferTest, ExecutorListSurvivesALostChunkOverUdp)
{
    startUdpBoard();
    std::map<std::string, DevPar> list;
    ASSERT_EQ(UdpTransfer::getDeviceList(list, 0), 1);
    const DevPar card = list.begin()->second;
    auto transfer = openUdpTransfer(card.protocol);
    ASSERT_NE(transfer, nullptr);
    BOARD_PROTOCOL protocol = BOARD_PROTOCOL_1;
    ASSERT_TRUE(Executor::getProtocol(transfer.get(), protocol));
    std::unique_ptr<Executor> executor(Executor::create(static_cast<BOARD_TYPE>(2000), protocol));
    executor->setTransfer(transfer.get());
    ASSERT_EQ(executor->init(card, false, false, false), SdkError_Ok);
    ASSERT_TRUE(executor->setStartMark());
    executor->sendMoveToAbs(Point2dConcept<int>{1, 2}, 1, 0);
    // The chunk is lost once and sent again; the board takes it once.
    board.clearRecords();
    board.configure([](SimGalvoBoard::Knobs &k) { k.dropDataNext = 1; });
    env->setReplyTimeoutMs(100);
    ASSERT_TRUE(executor->exeCurCmd(false));
    // The dropped copy is discarded before it is decoded, so only the resend counts; 2 would mean
    // the move ran twice.
    EXPECT_EQ(board.executedCount(), 1);
    std::vector<int> dataRetries;
    // The board records a packet before it decides to drop it, so both copies are here: the lost
    // one with retry 0 and its resend with retry 1.
    for (const auto &packet : board.received()) {
        if (packet.channel == SimGalvoBoard::Channel::Data)
            dataRetries.push_back(packet.retry());
    }
    EXPECT_EQ(dataRetries, (std::vector<int>{0, 1}));
    executor->unInit();
}

TEST_F(TransferTest, ExecutorRunsAListOnTheBoardOverUsb)
{
    SimUsbBackend::Entry entry;
    entry.board = &board;
    // The fake backend must be in place before the search, which finds its devices through it.
    UsbBackend::install(std::make_shared<SimUsbBackend>(std::vector<SimUsbBackend::Entry>{entry}));
    std::map<std::string, DevPar> list;
    ASSERT_EQ(Transfer::getDeviceList(COMM_USB, list, true, 0), 1);
    DevPar card = list.begin()->second;
    UsbControlParam param;
    param.devIndex = card.usbIndex;
    std::unique_ptr<Transfer> transfer(Transfer::create(COMM_USB, &param, BOARD_PROTOCOL_0));
    runList(*transfer, card);
    EXPECT_EQ(codesOf(board.listCommands()), (std::vector<std::uint16_t>{0x0241, 0x0243, 0x0243}));
    // USB needs no binding, and protocol 0 over USB goes unframed.
    EXPECT_EQ(board.countManagement(0xFA), 0);
    // The records were not cleared in this test, so the loop also covers what arrived before
    // runList.
    for (const auto &packet : board.received())
        EXPECT_FALSE(packet.framed);
    // Nothing in this test closes the transfer itself, so the shut-down inside runList must have
    // done it.
    EXPECT_FALSE(transfer->isOpen());
}

} // namespace
