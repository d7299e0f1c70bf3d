// The USB transport behind the fake backend: listing, opening with the board's ids and speed,
// closing, exchanges through the four endpoints, and the virtual mode that never reaches it.
#include "TransferTestSupport.h"
#include "UsbTransfer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The caller keeps the concrete SimUsbBackend, so a test can still read dataOutSize() or calls()
// after the code under test has used the same object through the install.
std::shared_ptr<SimUsbBackend> installBackend(std::vector<SimUsbBackend::Entry> entries)
{
    // The order of the entries matters: an entry's position in this vector is the device index
    // that usbTransfer() takes.
    auto backend = std::make_shared<SimUsbBackend>(std::move(entries));
    UsbBackend::install(backend);
    return backend;
}

// The defaults describe a board that openDev() accepts. Tests pass 0x1005 for a product id that
// must be turned down, and change opens, highSpeed, valid or allEndpoints on the returned entry
// before installing it.
SimUsbBackend::Entry entry(SimGalvoBoard *board, std::uint16_t productId = 0x1004, const char *path = "usb:1-2")
{
    SimUsbBackend::Entry e;
    e.board = board;
    e.productId = productId;
    e.path = path;
    return e;
}

// The unique_ptr takes over the raw pointer from Transfer::create, so each test frees its transfer
// on leaving, also after a failed ASSERT. The transfer is not open yet; tests call openDev()
// themselves.
std::unique_ptr<Transfer> usbTransfer(std::int16_t index, BOARD_PROTOCOL protocol)
{
    UsbControlParam param;
    param.devIndex = index;
    return std::unique_ptr<Transfer>(Transfer::create(COMM_USB, &param, protocol));
}

// Two boards are attached, but only product 0x1004 is listed. Its usbIndex is 1, the position
// among all attached devices and not the position in the list, so the value can be used to open
// it.
TEST_F(TransferTest, UsbListHoldsOnlyTheBoardsIds)
{
    auto backend = installBackend({entry(&board, 0x1005, "usb:1-1"), entry(&board, 0x1004, "usb:1-2.4")});
    std::map<std::string, DevPar> list;
    EXPECT_EQ(Transfer::getDeviceList(COMM_USB, list, true, 0), 1);
    ASSERT_EQ(list.count("usb:1-2.4"), 1u);
    EXPECT_EQ(list["usb:1-2.4"].type, COMM_USB);
    EXPECT_EQ(list["usb:1-2.4"].usbIndex, 1);
    EXPECT_EQ(list["usb:1-2.4"].devPath, "usb:1-2.4");
    // The listing logs ids in decimal: 1204 is 0x4B4 and 4101 is 0x1005. The failure line of
    // OpenDev prints the same ids in hexadecimal.
    EXPECT_EQ(countMatching(".*UsbTransfer::GetDevPathMap index=0 vid=1204 pid=4101 open ignore.*"), 1);
    // The count takes in the board with the other product id too, so it can be larger than the
    // number of listed devices.
    EXPECT_EQ(Transfer::getDeviceCount(COMM_USB, 0), 2);
}

// A board with the right ids that refuses to open must not end up in the list, and leaves one log
// line with its index.
TEST_F(TransferTest, UsbBoardThatDoesNotOpenIsLoggedAndSkipped)
{
    SimUsbBackend::Entry refusing = entry(&board);
    refusing.opens = false;
    installBackend({refusing});
    std::map<std::string, DevPar> list;
    EXPECT_EQ(UsbTransfer::getDeviceList(list, true), 0);
    EXPECT_EQ(countMatching(".*UsbTransfer::GetDevPathMap index=0 open fail.*"), 1);
}

struct SpeedCase
{
    const char *name;
    bool highSpeed;
    Transfer::UsbSpped speed;
    int dataOutSize;
};

class UsbSpeed : public TransferTest, public testing::WithParamInterface<SpeedCase>
{
};

// The size of the data endpoint's transfers follows from the speed found while opening: 23040
// bytes at high speed and an eighth of that, 2880, otherwise. The backend records the size, so it
// can only be checked after openDev().
TEST_P(UsbSpeed, SpeedKindSizesTheDataEndpoint)
{
    SimUsbBackend::Entry e = entry(&board);
    e.highSpeed = GetParam().highSpeed;
    auto backend = installBackend({e});
    auto transfer = usbTransfer(0, BOARD_PROTOCOL_0);
    ASSERT_TRUE(transfer->openDev());
    EXPECT_EQ(transfer->getUsbSpeedType(), GetParam().speed);
    EXPECT_EQ(backend->dataOutSize(), GetParam().dataOutSize);
    EXPECT_EQ(transfer->getDevPath(), "usb:1-2");
}

INSTANTIATE_TEST_SUITE_P(Usb, UsbSpeed,
                         testing::Values(SpeedCase{"High", true, Transfer::USB_SPEED_HIGH, 23040},
                                         SpeedCase{"Other", false, Transfer::USB_SPEED_OTHER, 2880}),
                         [](const testing::TestParamInfo<SpeedCase> &info) { return std::string(info.param.name); });

// Each index stands for another reason to fail: 0 has a different product id, 1 lacks an endpoint,
// 2 has a handle that is not valid, and 3 lies past the three installed entries.
TEST_F(TransferTest, UsbOpenFailuresClearTheIndex)
{
    SimUsbBackend::Entry noEndpoint = entry(&board);
    noEndpoint.allEndpoints = false;
    SimUsbBackend::Entry heldElsewhere = entry(&board);
    heldElsewhere.valid = false;
    installBackend({entry(&board, 0x1005), noEndpoint, heldElsewhere});
    auto wrongIds = usbTransfer(0, BOARD_PROTOCOL_0);
    EXPECT_FALSE(wrongIds->openDev());
    EXPECT_EQ(countMatching(".*UsbTransfer::OpenDev fail vid=4B4,pid=1005.*"), 1);
    // The failed open resets the index to -1, so the same transfer cannot be opened again without
    // a new index.
    EXPECT_EQ(static_cast<UsbTransfer &>(*wrongIds).getDevIndex(), -1);
    auto missingEndpoint = usbTransfer(1, BOARD_PROTOCOL_0);
    EXPECT_FALSE(missingEndpoint->openDev());
    EXPECT_FALSE(missingEndpoint->isOpen());
    auto held = usbTransfer(2, BOARD_PROTOCOL_0);
    EXPECT_FALSE(held->openDev());
    EXPECT_FALSE(held->isOpen());
    auto beyond = usbTransfer(3, BOARD_PROTOCOL_0);
    EXPECT_FALSE(beyond->openDev());
}

// closeDev() drops the device index along with the connection. A second openDev() therefore fails
// although the board is still attached, and setDevIndex(0) is needed first.
TEST_F(TransferTest, UsbCloseThenOpenFailsUntilAnIndexIsGiven)
{
    installBackend({entry(&board)});
    auto transfer = usbTransfer(0, BOARD_PROTOCOL_0);
    ASSERT_TRUE(transfer->openDev());
    EXPECT_FALSE(transfer->openDev()); // already open
    transfer->closeDev();
    EXPECT_FALSE(transfer->isOpen());
    EXPECT_FALSE(transfer->openDev());
    static_cast<UsbTransfer &>(*transfer).setDevIndex(0);
    EXPECT_TRUE(transfer->openDev());
}

// With protocol 0 the bytes on the wire are the command itself: the board sees no frame, and the
// reply equals the bytes sent.
TEST_F(TransferTest, UsbProtocol0ExchangesRawBytes)
{
    installBackend({entry(&board)});
    auto transfer = usbTransfer(0, BOARD_PROTOCOL_0);
    ASSERT_TRUE(transfer->openDev());
    Bytes reply;
    ASSERT_TRUE(exchangeCmd(*transfer, 0x0123, reply, false));
    EXPECT_EQ(reply, command(0x0123));
    const auto received = board.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_FALSE(received[0].framed);
    EXPECT_EQ(received[0].wire, command(0x0123));
}

TEST_F(TransferTest, UsbProtocol1FramesCommandsAndData)
{
    // The board has to be switched to protocol 1 to match BOARD_PROTOCOL_1, since both ends must
    // agree on the framing.
    board.configure([](SimGalvoBoard::Knobs &k) { k.protocol = 1; });
    installBackend({entry(&board)});
    auto transfer = usbTransfer(0, BOARD_PROTOCOL_1);
    ASSERT_TRUE(transfer->openDev());
    Bytes reply;
    ASSERT_TRUE(exchangeCmd(*transfer, 0xAA05, reply));
    // This has to be an ASSERT, because the next line reads index 12.
    ASSERT_GE(reply.size(), 13u);
    EXPECT_EQ(reply[12] & 1, 1);
    // The heartbeat with counter 0x1234 comes back as 0x1235, low byte first.
    Bytes heartbeat = command(0xAA01);
    heartbeat[4] = 0x34;
    heartbeat[5] = 0x12;
    std::uint8_t answer[256] = {};
    int answerLen = 256;
    ASSERT_TRUE(transfer->writeAndReadCmd(heartbeat.data(), 12, answer, answerLen, true));
    EXPECT_EQ(answer[4], 0x35);
    EXPECT_EQ(answer[5], 0x12);
    // Two length-prefixed list commands: 4 and 8 bytes.
    ASSERT_TRUE(exchangeData(*transfer, {0x02, 0x05, 4, 0, 0x02, 0x28, 8, 0, 1, 0, 0, 0}));
    EXPECT_EQ(board.executedCount(), 2);
    const auto received = board.received();
    // Three messages arrive, two commands and one data transfer, while executedCount() is 2
    // because the single data transfer carried both list commands.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].channel, SimGalvoBoard::Channel::Cmd);
    EXPECT_EQ(received[1].channel, SimGalvoBoard::Channel::Cmd);
    EXPECT_EQ(received[2].channel, SimGalvoBoard::Channel::Data);
    EXPECT_EQ(received[2].seqByte, 0x01);
}

TEST_F(TransferTest, UsbReadWithoutAnswerAbortsAndFails)
{
    // Ten dropped answers are more than one exchange can use up, so no repeat gets a reply. The
    // board receives the command twice and two read errors are logged, which shows that the
    // exchange makes two attempts before it fails.
    board.configure([](SimGalvoBoard::Knobs &k) { k.dropNext = 10; });
    installBackend({entry(&board)});
    auto transfer = usbTransfer(0, BOARD_PROTOCOL_0);
    ASSERT_TRUE(transfer->openDev());
    Bytes reply;
    EXPECT_FALSE(exchangeCmd(*transfer, 0x0101, reply));
    EXPECT_EQ(board.received().size(), 2u);
    EXPECT_EQ(countMatching(".*USBERROR \\[UsbTransfer::readPort 0 WaitForXfer WaitForSingleObject\\].*"), 2);
}

TEST_F(TransferTest, VirtualUsbTransferNeverTouchesTheBackend)
{
    auto backend = installBackend({entry(&board)});
    auto transfer = usbTransfer(0, BOARD_PROTOCOL_1);
    // The virtual mode is set before openDev(), so that opening already skips the backend. A
    // usable board is installed on purpose: any access would raise calls() above 0.
    transfer->setVirtual(true);
    ASSERT_TRUE(transfer->openDev());
    EXPECT_TRUE(transfer->isOpen());
    EXPECT_EQ(transfer->getUsbSpeedType(), Transfer::USB_SPEED_HIGH);
    Bytes reply;
    EXPECT_TRUE(exchangeCmd(*transfer, 0x0101, reply));
    EXPECT_TRUE(exchangeData(*transfer, command(0x0241)));
    transfer->closeDev();
    EXPECT_EQ(backend->calls(), 0);
    EXPECT_EQ(countMatching(".*UsbTransfer::OpenDev visual index=0.*"), 1);
}

} // namespace
