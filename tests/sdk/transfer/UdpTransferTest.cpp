// The UDP transport against the simulated board on loopback: exchanges and what the board's
// misbehaviour does to them, and the card search, bind and address requests.
#include "TransferTestSupport.h"
#include "TransferPackage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Three protocol 0 list commands back to back, as the executor sends a chunk.
Bytes listChunk()
{
    // Gives 3 * 12 = 36 bytes, the commands in ascending order of code.
    Bytes chunk;
    for (std::uint16_t code : {0x0201, 0x0202, 0x0203}) {
        const Bytes one = command(code);
        chunk.insert(chunk.end(), one.begin(), one.end());
    }
    return chunk;
}

TEST_F(TransferTest, UdpStateQueryReachesTheBoardAndComesBack)
{
    startUdpBoard();
    // Set before the query, because the free space comes back in the reply: 100 / 4 = 25 at byte
    // 6.
    board.configure([](SimGalvoBoard::Knobs &k) { k.cacheKiB = 100; });
    auto transfer = openUdpTransfer();
    ASSERT_NE(transfer, nullptr);
    EXPECT_EQ(transfer->getDevPath(), "127.0.0.1");
    Bytes reply;
    ASSERT_TRUE(exchangeCmd(*transfer, 0x0101, reply));
    // Must stop the test when it fails, since byte 6 is read below.
    ASSERT_GE(reply.size(), 7u);
    EXPECT_EQ(reply[0], 0x01);
    EXPECT_EQ(reply[1], 0x01);
    EXPECT_EQ(reply[2] & 0x20, 0x20); // ready
    EXPECT_EQ(reply[6], 25);          // 100 KiB free, in units of 4 KiB
    const auto received = board.received();
    // One packet means that the first answer was accepted and nothing was sent again.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].framed);
    EXPECT_EQ(received[0].seqByte, 0x80);
}

TEST_F(TransferTest, UdpListDataIsAcknowledgedDecodedAndCounted)
{
    startUdpBoard();
    auto transfer = openUdpTransfer();
    ASSERT_NE(transfer, nullptr);
    ASSERT_TRUE(exchangeData(*transfer, listChunk()));
    ASSERT_TRUE(exchangeData(*transfer, listChunk()));
    // Two chunks of three commands each. The count is of commands, not packets, so the board has
    // to split the chunks.
    EXPECT_EQ(board.executedCount(), 6);
    const auto commands = board.listCommands();
    ASSERT_EQ(commands.size(), 6u);
    // Index 2 is the last command of the first chunk, which shows that order is kept within it.
    EXPECT_EQ(commands[2].code, 0x0203);
}

// One misbehaviour of the board and its outcome. packets counts the sends that reach the board,
// resends included, and also selects the reply timeout in the test body. checkCode says whether
// the exchange compares the reply's command code with the one sent.
struct KnobCase
{
    const char *name;
    std::function<void(SimGalvoBoard::Knobs &)> knob;
    bool checkCode;
    bool succeeds;
    std::size_t packets;
};

class UdpBoardKnob : public TransferTest, public testing::WithParamInterface<KnobCase>
{
};

TEST_P(UdpBoardKnob, CommandExchangeMeetsTheMisbehaviour)
{
    const KnobCase &c = GetParam();
    startUdpBoard();
    // A row answered at the first send gets a bound no load reaches (a late answer would be sent
    // again and counted); a row that loses or refuses an answer waits out the short one.
    env->setReplyTimeoutMs(c.packets == 1 ? 20000 : 60);
    board.configure(c.knob);
    auto transfer = openUdpTransfer();
    ASSERT_NE(transfer, nullptr);
    Bytes reply;
    EXPECT_EQ(exchangeCmd(*transfer, 0x0110, reply, c.checkCode), c.succeeds);
    EXPECT_EQ(board.received().size(), c.packets);
}

// A command is sent at most twice here, so one lost packet is recovered and the five drops of
// "AllLost" outlast both sends. A bad check byte, a wrong sequence or a wrong code leads to one
// resend and then failure, as silence does. The two "WrongCode" rows differ in checkCode alone:
// unchecked, the same reply is accepted at the first send.
INSTANTIATE_TEST_SUITE_P(
    Udp, UdpBoardKnob,
    testing::Values(KnobCase{"Answers", [](SimGalvoBoard::Knobs &) {}, true, true, 1},
                    KnobCase{"FirstPacketLost", [](SimGalvoBoard::Knobs &k) { k.dropNext = 1; }, true, true, 2},
                    KnobCase{"AllLost", [](SimGalvoBoard::Knobs &k) { k.dropNext = 5; }, true, false, 2},
                    KnobCase{"BadCheckByte", [](SimGalvoBoard::Knobs &k) { k.badCheckByte = true; }, true, false, 2},
                    KnobCase{"WrongSequence", [](SimGalvoBoard::Knobs &k) { k.wrongSequence = true; }, true, false, 2},
                    KnobCase{"WrongCodeChecked", [](SimGalvoBoard::Knobs &k) { k.wrongCode = true; }, true, false, 2},
                    KnobCase{"WrongCodeUnchecked", [](SimGalvoBoard::Knobs &k) { k.wrongCode = true; }, false, true, 1},
                    KnobCase{"NetErr", [](SimGalvoBoard::Knobs &k) { k.netErr = 2; }, true, false, 2}),
    [](const testing::TestParamInfo<KnobCase> &info) { return std::string(info.param.name); });

TEST_F(TransferTest, FailingExchangeSendsNothingButItsOwnResends)
{
    startUdpBoard();
    // The last listing found one card; the failure reports that count without listing again.
    std::map<std::string, DevPar> list;
    // Fills the device count that both failure messages below report as devCount=1.
    ASSERT_EQ(Transfer::getDeviceList(COMM_UDP, list, true, 0), 1);
    // Drops the search requests from the records, so the total below covers the two exchanges
    // alone.
    board.clearRecords();
    // Far more drops than the two exchanges can send, so no answer ever comes.
    board.configure([](SimGalvoBoard::Knobs &k) { k.dropNext = 100; });
    env->setReplyTimeoutMs(50);
    auto transfer = openUdpTransfer();
    ASSERT_NE(transfer, nullptr);
    Bytes reply;
    EXPECT_FALSE(exchangeCmd(*transfer, 0x0101, reply));
    EXPECT_FALSE(exchangeData(*transfer, listChunk()));
    // Both exchanges together: the command accounts for two sends, as in the "AllLost" row, and
    // the list data for the other six.
    EXPECT_EQ(board.received().size(), 8u);
    // 0x13 is the code of the search request; a count of zero proves that the failures did not
    // start a new search.
    EXPECT_EQ(board.countManagement(0x13), 0);
    EXPECT_EQ(countMatching(".*Transfer WriteAndReadCmd error 0101: send seq=0 devCount=1 errCount=0.*"), 1);
    // The second failure shows the state that the first one left behind: the sequence number has
    // moved from 0 to 1 and one error is already counted.
    EXPECT_EQ(countMatching(".*Transfer::WriteAndReadData error 0201: send seq=1 devCount=1 errCount=1.*"), 1);
}

TEST_F(TransferTest, ResendRequestOnAResendIsNotTakenAsDelivery)
{
    startUdpBoard();
    env->setReplyTimeoutMs(60);
    // The board asks for the first two sends again; only the third is acknowledged.
    board.configure([](SimGalvoBoard::Knobs &k) { k.askResend = 2; });
    auto transfer = openUdpTransfer();
    ASSERT_NE(transfer, nullptr);
    ASSERT_TRUE(exchangeData(*transfer, listChunk()));
    const auto received = board.received();
    // Both resend requests lead to another send. Were the request on the first resend taken as an
    // acknowledgement, the exchange would end after two packets.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[1].retry(), 1);
    EXPECT_EQ(received[2].retry(), 2);
    // The chunk went out three times, yet its three commands ran once: 3, not 9.
    EXPECT_EQ(board.executedCount(), 3);
}

TEST_F(TransferTest, AnswerFromAnotherSenderIsDroppedAndTheCardsIsTaken)
{
    startUdpBoard();
    board.configure([](SimGalvoBoard::Knobs &k) {
        k.impostor = true;
        k.cacheKiB = 40;
    });
    auto transfer = openUdpTransfer();
    ASSERT_NE(transfer, nullptr);
    Bytes reply;
    ASSERT_TRUE(exchangeCmd(*transfer, 0x0101, reply));
    // 40 KiB in units of 4 KiB is 10, so the reply that was kept is the card's own.
    EXPECT_EQ(reply[6], 10);
    // The foreign answer was skipped within the same wait; it neither ended the exchange nor
    // caused a resend.
    EXPECT_EQ(board.received().size(), 1u);
    EXPECT_GE(countMatching(".*UdpTransfer::readPortCore drop reply from 127\\.0\\.0\\.2:.*"), 1);
}

TEST_F(TransferTest, UdpTransferReopensAndClosedOneFails)
{
    startUdpBoard();
    auto transfer = openUdpTransfer();
    ASSERT_NE(transfer, nullptr);
    // Opening an open transfer is allowed: it closes the previous socket first, logs that and
    // succeeds.
    ASSERT_TRUE(transfer->openDev());
    EXPECT_EQ(countMatching(".*UdpTransfer::OpenDev close prev path=127\\.0\\.0\\.1.*"), 1);
    transfer->closeDev();
    EXPECT_FALSE(transfer->isOpen());
    Bytes reply;
    EXPECT_FALSE(exchangeCmd(*transfer, 0x0101, reply));
    // The exchange on the closed transfer failed before anything was sent, and neither opening nor
    // closing sends a packet of its own.
    EXPECT_TRUE(board.received().empty());
    // Closing is not final; the same object can be opened again and used.
    ASSERT_TRUE(transfer->openDev());
    EXPECT_TRUE(exchangeCmd(*transfer, 0x0101, reply));
}

// Discovery

SimGalvoBoard::Card cardWith(const char *ip, std::uint8_t state, std::uint8_t lastMacByte = 1)
{
    SimGalvoBoard::Card card;
    card.ip = ip;
    card.state = state;
    // The other five bytes keep the simulator's defaults, so 0x22 shows up as 02-00-00-00-00-22.
    card.mac[5] = lastMacByte;
    return card;
}

struct StateCase
{
    const char *name;
    std::uint8_t state;
    bool bound;
    BOARD_PROTOCOL protocol;
};

class SearchState : public TransferTest, public testing::WithParamInterface<StateCase>
{
};

TEST_P(SearchState, CardStateGivesBoundAndProtocol)
{
    startUdpBoard();
    board.setCards({cardWith("127.0.0.9", GetParam().state)});
    std::map<std::string, DevPar> list;
    // The first address is the local one to search from, the second the one to send to; the result
    // is the number of cards.
    ASSERT_EQ(UdpTransfer::getDeviceList("127.0.0.1", "127.0.0.1", list, 0), 1);
    const DevPar &card = list.at("127.0.0.9");
    EXPECT_EQ(card.bound, GetParam().bound);
    EXPECT_EQ(card.protocol, GetParam().protocol);
}

// The low bit of the state says bound, the next bit selects the protocol: set for protocol 0,
// clear for protocol 1. State 3 is therefore bound with protocol 0, and state 0 unbound with
// protocol 1.
INSTANTIATE_TEST_SUITE_P(Discovery, SearchState,
                         testing::Values(StateCase{"State2", 2, false, BOARD_PROTOCOL_0},
                                         StateCase{"State3", 3, true, BOARD_PROTOCOL_0},
                                         StateCase{"State0", 0, false, BOARD_PROTOCOL_1},
                                         StateCase{"State1", 1, true, BOARD_PROTOCOL_1}),
                         [](const testing::TestParamInfo<StateCase> &info) { return std::string(info.param.name); });

TEST_F(TransferTest, SearchOnEveryInterfaceListsEachCardOnceWithItsFirstInterface)
{
    startUdpBoard();
    // Has its own mask, gateway and bind address, so the checks below can tell values read from
    // the reply from defaults.
    SimGalvoBoard::Card second = cardWith("127.0.0.8", 3, 0x22);
    second.mask = "255.255.0.0";
    second.gateway = "127.0.0.254";
    second.bindIp = "127.0.0.5";
    board.setCards({cardWith("127.0.0.9", 2), second});
    std::map<std::string, DevPar> list;
    // The board gets two requests, but the list is keyed by card address, so the result is two
    // cards and not one per request and card.
    ASSERT_EQ(Transfer::getDeviceList(COMM_UDP, list, true, 0), 2);
    EXPECT_EQ(board.countManagement(0x13), 2); // one request per interface
    const DevPar &card = list.at("127.0.0.8");
    // The card keeps the interface that found it first; the later one does not overwrite it.
    EXPECT_EQ(card.hostIp, "127.0.0.1");
    EXPECT_EQ(card.type, COMM_UDP);
    EXPECT_EQ(card.mask, "255.255.0.0");
    EXPECT_EQ(card.gateway, "127.0.0.254");
    EXPECT_EQ(card.mac, "02-00-00-00-00-22");
    EXPECT_EQ(card.bindIp, "127.0.0.5");
    EXPECT_EQ(card.port, 2000);
    EXPECT_EQ(list.at("127.0.0.9").hostIp, "127.0.0.1");
}

TEST_F(TransferTest, EarlierEntryKeepsItsValues)
{
    startUdpBoard();
    board.setCards({cardWith("127.0.0.9", 2)});
    std::map<std::string, DevPar> list;
    ASSERT_EQ(UdpTransfer::getDeviceList("127.0.0.2", "127.0.0.1", list, 0), 1);
    // The same address now answers as bound and with another MAC, so an overwritten entry would
    // show in each of the values checked below.
    board.setCards({cardWith("127.0.0.9", 3, 0x44)});
    // Still 1 although the card was listed before: a repeated find adds no entry.
    ASSERT_EQ(UdpTransfer::getDeviceList(list, 0), 1);
    EXPECT_EQ(list.at("127.0.0.9").hostIp, "127.0.0.2");
    EXPECT_FALSE(list.at("127.0.0.9").bound);
    EXPECT_EQ(list.at("127.0.0.9").mac, "02-00-00-00-00-01");
}

TEST_F(TransferTest, SearchFailuresAreReported)
{
    // Makes the interface listing itself fail, which is reported as -1 by both searches that
    // depend on it.
    env->setInterfaces({}, true);
    std::map<std::string, DevPar> list;
    EXPECT_EQ(UdpTransfer::getDeviceList(list, 0), -1);
    EXPECT_EQ(UdpTransfer::getDeviceListByIP({"127.0.0.1"}, list, 0), -1);
    EXPECT_EQ(countMatching(".*UdpTransfer::getDeviceList getNetworkInterfaces fail.*"), 2);
    // 192.0.2.1 is no local address, so the socket cannot be bound there.
    EXPECT_EQ(UdpTransfer::getDeviceList("192.0.2.1", "127.0.0.1", list, 0), 0);
    EXPECT_EQ(countMatching(".*UdpTransfer::getDeviceList bind fail, ip=192\\.0\\.2\\.1.*"), 1);
}

TEST_F(TransferTest, SearchByAddressAsksEachAddressWithoutTheBroadcastFlag)
{
    startUdpBoard();
    // With a single interface the one address is asked once, which the count of one packet below
    // relies on.
    env->setInterfaces({"127.0.0.1"});
    board.setCards({cardWith("127.0.0.9", 2)});
    std::map<std::string, DevPar> list;
    EXPECT_EQ(UdpTransfer::getDeviceListByIP({"127.0.0.1"}, list, 0), 1);
    const auto received = board.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].flagByte, 0);
    EXPECT_EQ(received[0].seqByte, 0x80);
    // 12 bytes of payload and 8 of framing, the same size as the broadcast request; the flag byte
    // is 0 here instead of 0x10.
    EXPECT_EQ(received[0].wire.size(), 20u);
}

// A search reply as a card sends it, 36 bytes, with hand-set fields.
Bytes searchReply()
{
    // By payload offset: code at 0, card address at 4, mask at 8, gateway at 12, MAC at 16, state
    // 2 in the bytes before 24, and bind address at 24. These 28 bytes and 8 of framing make the
    // 36.
    Bytes payload = {0xF0, 0x13, 0, 0, 127, 0, 0, 7, 255, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0x77, 0, 2, 127, 0, 0, 1};
    return frameOf(payload);
}

// reply is a function, so the frame is built when the test runs and each row can spoil a fresh
// copy.
struct ReplyShapeCase
{
    const char *name;
    std::function<Bytes()> reply;
    bool taken;
};

class SearchReplyShape : public TransferTest, public testing::WithParamInterface<ReplyShapeCase>
{
};

TEST_P(SearchReplyShape, OnlyAWholeCardAnswerIsTaken)
{
    const Bytes reply = GetParam().reply();
    DevPar card;
    EXPECT_EQ(UdpTransfer::readSearchReply(reply.data(), int(reply.size()), "127.0.0.1", card), GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(
    Discovery, SearchReplyShape,
    testing::Values(ReplyShapeCase{"WholeReply", searchReply, true},
                    ReplyShapeCase{"LengthField256", [] {
                                       Bytes b = searchReply();
                                       // The field now reads 0x0124 = 292 while 36 bytes arrive.
                                       // Its low byte still matches the size, so a reader that
                                       // looked at that byte alone would accept the frame.
                                       b[2] = 0x01;
                                       return b;
                                   },
                                   false},
                    // A valid frame of 30 bytes: too short to hold the card's addresses.
                    ReplyShapeCase{"ShortFrame", [] {
                                       Bytes b = searchReply();
                                       // Keeps the 6 leading bytes and 22 of payload. Tail and
                                       // check byte bring it to 30, and the check is summed anew
                                       // over offsets 6, 7, 26 and 27, so the frame itself is
                                       // valid.
                                       b.resize(28);
                                       b[3] = 30;
                                       b.push_back(0);
                                       b.push_back(std::uint8_t(b[6] + b[7] + b[26] + b[27]));
                                       return b;
                                   },
                                   false},
                    ReplyShapeCase{"OtherCode", [] {
                                       Bytes b = searchReply();
                                       b[7] = 0x14;
                                       // The code byte rose by one and is part of the check sum,
                                       // so the check byte rises with it; the code is then all
                                       // that is wrong.
                                       b.back() = std::uint8_t(b.back() + 1);
                                       return b;
                                   },
                                   false},
                    ReplyShapeCase{"BadCheck", [] {
                                       Bytes b = searchReply();
                                       ++b.back();
                                       return b;
                                   },
                                   false}),
    [](const testing::TestParamInfo<ReplyShapeCase> &info) { return std::string(info.param.name); });

TEST_F(TransferTest, SearchReplyFieldsAreReadAtTheirOffsets)
{
    const Bytes reply = searchReply();
    DevPar card;
    // The host address is passed in and is not part of the reply. It differs from the bind address
    // in the frame, so a mix-up of the two would show.
    ASSERT_TRUE(UdpTransfer::readSearchReply(reply.data(), int(reply.size()), "127.0.0.2", card));
    EXPECT_EQ(card.ip, "127.0.0.7");
    EXPECT_EQ(card.mask, "255.0.0.0");
    EXPECT_EQ(card.gateway, "0.0.0.0");
    EXPECT_EQ(card.mac, "02-00-00-00-00-77");
    EXPECT_FALSE(card.bound);
    EXPECT_EQ(card.protocol, BOARD_PROTOCOL_0);
    EXPECT_EQ(card.bindIp, "127.0.0.1");
    EXPECT_EQ(card.hostIp, "127.0.0.2");
}

// A card record as a search would leave it, without a bind address. The tests below treat it as
// unbound until they set bound themselves.
DevPar foundCard(BOARD_PROTOCOL protocol)
{
    DevPar card;
    card.ip = "127.0.0.1";
    card.hostIp = "127.0.0.1";
    card.mac = "02-00-00-00-00-01";
    card.protocol = protocol;
    return card;
}

TEST_F(TransferTest, BindRequestLengthFollowsTheProtocol)
{
    startUdpBoard();
    for (BOARD_PROTOCOL protocol : {BOARD_PROTOCOL_1, BOARD_PROTOCOL_0}) {
        // Starts each round at zero, so the counts of one and two packets hold for both protocols.
        board.clearRecords();
        DevPar card = foundCard(protocol);
        // On success the call also updates the record: bound is set and bindIp becomes the host's
        // address. The release further down depends on this, because a card bound to another
        // address is refused.
        ASSERT_TRUE(UdpTransfer::setBindByBroadcast(card, true, 0));
        EXPECT_TRUE(card.bound);
        EXPECT_EQ(card.bindIp, "127.0.0.1");
        const auto received = board.received();
        ASSERT_EQ(received.size(), 1u);
        // Protocol 1 sends 14 bytes of payload, protocol 0 sends 18; framing adds 8 to either.
        EXPECT_EQ(received[0].wire.size(), protocol == BOARD_PROTOCOL_1 ? 22u : 26u);
        EXPECT_EQ(received[0].flagByte, 0x10);
        // Payload byte 2 tells the requests apart: 1 binds, 0 releases.
        EXPECT_EQ(received[0].payload[2], 1);
        EXPECT_EQ(board.cards()[0].bindIp, "127.0.0.1");
        // Unbinding now sends the release.
        ASSERT_TRUE(UdpTransfer::setBindByBroadcast(card, false, 0));
        EXPECT_EQ(board.received().size(), 2u);
        EXPECT_EQ(board.received()[1].payload[2], 0);
        EXPECT_FALSE(card.bound);
    }
    // Two protocols with one bind and one release each; a release logs the same success text as a
    // bind.
    EXPECT_EQ(countMatching(".*bind板卡:127\\.0\\.0\\.1成功!.*"), 4);
}

TEST_F(TransferTest, BindRequestsThatNeedNoSendingSendNothing)
{
    startUdpBoard();
    DevPar elsewhere = foundCard(BOARD_PROTOCOL_0);
    elsewhere.bound = true;
    // Not the card's hostIp, so the card belongs to another host and this one may not release it,
    // by broadcast or directly.
    elsewhere.bindIp = "127.0.0.5";
    EXPECT_FALSE(UdpTransfer::setBindByBroadcast(elsewhere, false, 0));
    EXPECT_FALSE(UdpTransfer::setBind(elsewhere, "127.0.0.1", false, 0));
    DevPar mine = foundCard(BOARD_PROTOCOL_0);
    mine.bound = true;
    mine.bindIp = mine.hostIp;
    // Already bound to this host, so the wanted state exists: the call reports success without
    // sending.
    EXPECT_TRUE(UdpTransfer::setBindByBroadcast(mine, true, 0));
    DevPar unbound = foundCard(BOARD_PROTOCOL_0);
    // An address change requires a bound card; both calls refuse before anything goes out.
    EXPECT_FALSE(UdpTransfer::setIPAddrAllByBroadcast(unbound, "127.0.0.3", "255.0.0.0", "0.0.0.0", 0));
    EXPECT_FALSE(UdpTransfer::setIPAddr(unbound, "127.0.0.1", "127.0.0.3", 0));
    EXPECT_TRUE(board.received().empty());
    EXPECT_EQ(countMatching(".*UdpTransfer::setBindByBroadcast unbind fail not BindByMe.*"), 1);
    EXPECT_EQ(countMatching(".*UdpTransfer::setBind unbind fail not BindByMe.*"), 1);
    EXPECT_EQ(countMatching(".*UdpTransfer::setBindByBroadcast repeat bind.*"), 1);
}

TEST_F(TransferTest, BindWithoutSuccessAnswerFails)
{
    startUdpBoard();
    // No success answer will come, so the wait is cut from the fixture's 2000 ms.
    UdpTransfer::setSearchCardTimeout(60);
    board.configure([](SimGalvoBoard::Knobs &k) { k.bindResult = 1; });
    DevPar card = foundCard(BOARD_PROTOCOL_0);
    EXPECT_FALSE(UdpTransfer::setBindByBroadcast(card, true, 0));
    // The record changes on a confirmed success alone, so a refused bind leaves it unbound.
    EXPECT_FALSE(card.bound);
}

TEST_F(TransferTest, DirectBindSendsOnceAndWaitsForNothing)
{
    startUdpBoard();
    DevPar card = foundCard(BOARD_PROTOCOL_1);
    EXPECT_TRUE(UdpTransfer::setBind(card, "127.0.0.1", true, 0));
    // Without an answer the outcome is unknown, so the record stays unbound even though the call
    // returned true.
    EXPECT_FALSE(card.bound);
    // The call returns without waiting for the board, so the packet may still be on its way.
    ASSERT_TRUE(waitUntil([&] { return board.received().size() == 1; }));
    EXPECT_EQ(board.received()[0].wire.size(), 22u);
}

// send wraps one of the four address calls, so one test body can check them all against the same
// packet layout.
struct AddressCase
{
    const char *name;
    std::function<bool(DevPar &)> send;
    Bytes addresses; // new address, mask and gateway as sent
};

class AddressRequest : public TransferTest, public testing::WithParamInterface<AddressCase>
{
};

TEST_P(AddressRequest, CarriesTheCardsMacAndTheAddresses)
{
    startUdpBoard();
    DevPar card = foundCard(BOARD_PROTOCOL_0);
    // Address requests are refused for an unbound card, so this has to be set first.
    card.bound = true;
    // Mask and gateway matter for the calls that take just a new address: they send the record's
    // values along.
    card.mask = "255.255.255.0";
    card.gateway = "127.0.0.254";
    ASSERT_TRUE(GetParam().send(card));
    ASSERT_TRUE(waitUntil([&] { return board.received().size() == 1; }));
    // Code F0 10, two fixed bytes, then the card's MAC 02-00-00-00-00-01. The 12 address bytes
    // follow, which makes 22 of payload and 30 on the wire.
    Bytes expected = {0xF0, 0x10, 0x01, 0x00, 0x02, 0, 0, 0, 0, 0x01};
    expected.insert(expected.end(), GetParam().addresses.begin(), GetParam().addresses.end());
    const auto received = board.received();
    EXPECT_EQ(received[0].payload, expected);
    EXPECT_EQ(received[0].wire.size(), 30u);
    // The broadcast flag is set even when the request goes to a given target, unlike in the search
    // by address.
    EXPECT_EQ(received[0].flagByte, 0x10);
    EXPECT_EQ(card.ip, "127.0.0.1"); // the record is not changed
}

INSTANTIATE_TEST_SUITE_P(
    Discovery, AddressRequest,
    testing::Values(
        AddressCase{"ToTarget",
                    [](DevPar &c) { return UdpTransfer::setIPAddr(c, "127.0.0.1", "127.0.0.3", 0); },
                    {127, 0, 0, 3, 255, 255, 255, 0, 127, 0, 0, 254}},
        AddressCase{"ByBroadcast", [](DevPar &c) { return UdpTransfer::setIPAddrByBroadcast(c, "127.0.0.3", 0); },
                    {127, 0, 0, 3, 255, 255, 255, 0, 127, 0, 0, 254}},
        AddressCase{"AllToTarget",
                    [](DevPar &c) {
                        return UdpTransfer::setIPAddrAll(c, "127.0.0.1", "127.0.0.4", "255.0.0.0", "127.0.0.9", 0);
                    },
                    {127, 0, 0, 4, 255, 0, 0, 0, 127, 0, 0, 9}},
        AddressCase{"AllByBroadcast",
                    [](DevPar &c) {
                        return UdpTransfer::setIPAddrAllByBroadcast(c, "127.0.0.4", "255.0.0.0", "127.0.0.9", 0);
                    },
                    {127, 0, 0, 4, 255, 0, 0, 0, 127, 0, 0, 9}}),
    [](const testing::TestParamInfo<AddressCase> &info) { return std::string(info.param.name); });

} // namespace
