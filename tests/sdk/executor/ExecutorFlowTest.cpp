// The executor's frame: creation, the protocol probe, start-up, the queue with its flush and
// cache rules, the bounded waits, the power conversion and relative moves.
#include "CalibFunc.h"
#include "ExecutorFixture.h"
#include "QrxCmd.h"
#include "card/LmcParam.h"
#include "pen/PenParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using Bytes = ScriptedTransfer::Bytes;

TEST(ExecutorCreate, ProtocolPicksTheExecutor)
{
    std::unique_ptr<Executor> zero(Executor::create(BOARD_TYPE_PROTOCOL1, BOARD_PROTOCOL_0));
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->getProtVer(), 5);
    EXPECT_TRUE(zero->isStopRun());
    EXPECT_FALSE(zero->isEnable());
    std::unique_ptr<Executor> one(Executor::create(BOARD_TYPE_PROTOCOL0, BOARD_PROTOCOL_1));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->getProtVer(), 7);
    EXPECT_TRUE(one->isStopRun());
    EXPECT_EQ(Executor::create(BOARD_TYPE_PROTOCOL0, static_cast<BOARD_PROTOCOL>(2)), nullptr);
}

TEST(ExecutorProtocol, ProbeAnswers)
{
    struct Case
    {
        const char *name;
        CommType type;
        bool withhold;
        Bytes answer;
        bool result;
        BOARD_PROTOCOL protocol;
        bool headTail, enlarge;
    };
    const Case cases[] = {
        {"echo over USB", COMM_USB, false, ScriptedTransfer::reply(0x0123, {}), true, BOARD_PROTOCOL_0, false, false},
        {"echo over UDP", COMM_UDP, false, ScriptedTransfer::reply(0x0123, {}), true, BOARD_PROTOCOL_0, true, false},
        {"other answer", COMM_USB, false, ScriptedTransfer::reply(0x7777, {}), true, BOARD_PROTOCOL_1, true, true},
        {"no answer", COMM_USB, true, {}, false, static_cast<BOARD_PROTOCOL>(9), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTransfer t(c.type);
        t.setHeadTail(true, true);
        if (c.withhold)
            t.withhold(0x0123);
        else
            t.answer(0x0123, c.answer);
        BOARD_PROTOCOL protocol = static_cast<BOARD_PROTOCOL>(9);
        EXPECT_EQ(Executor::getProtocol(&t, protocol), c.result);
        EXPECT_EQ(protocol, c.protocol);
        ASSERT_EQ(t.commands().size(), 1u);
        EXPECT_EQ(t.commands()[0], (Bytes{0x01, 0x23, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        if (c.result) {
            EXPECT_EQ(t.isHeadTail(), c.headTail);
            EXPECT_EQ(t.isEnlarge(), c.enlarge);
        } else {
            // The probe runs without framing.
            EXPECT_FALSE(t.isHeadTail());
        }
    }
    BOARD_PROTOCOL protocol = BOARD_PROTOCOL_1;
    EXPECT_FALSE(Executor::getProtocol(nullptr, protocol));
    ScriptedTransfer closed;
    closed.setOpen(false);
    closed.setOpenFails(true);
    EXPECT_FALSE(Executor::getProtocol(&closed, protocol));
    EXPECT_TRUE(closed.commands().empty());
}

TEST_F(ExecutorTest, ChunkSizeFollowsTransportAndVersion)
{
    struct Case
    {
        CommType type;
        Transfer::UsbSpped speed;
        int version;
        std::uint32_t chunk;
    };
    const Case cases[] = {
        {COMM_UDP, Transfer::USB_SPEED_UNKNOWN, 5, 1464}, {COMM_TCP, Transfer::USB_SPEED_UNKNOWN, 5, 23040},
        {COMM_USB, Transfer::USB_SPEED_HIGH, 5, 23040},   {COMM_USB, Transfer::USB_SPEED_OTHER, 5, 2880},
        {COMM_UDP, Transfer::USB_SPEED_UNKNOWN, 7, 1464}, {COMM_TCP, Transfer::USB_SPEED_UNKNOWN, 7, 500},
        {COMM_USB, Transfer::USB_SPEED_HIGH, 7, 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " speed " << c.speed << " version " << c.version);
        ScriptedTransfer t(c.type, c.speed);
        t.answer(0x0140, ScriptedTransfer::reply(0x0140, {0, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0x55}));
        Executor5Peer e;
        e.setProtocolVersion(c.version);
        e.setTransfer(&t);
        DevPar par;
        // A network card bound to this host already.
        par.bound = true;
        par.bindIp = par.hostIp = "127.0.0.1";
        EXPECT_EQ(e.init(par, false, false, false), SdkError_Ok);
        EXPECT_EQ(e.chunkLimit(), c.chunk);
        EXPECT_EQ(e.flushLevel(), c.chunk);
    }
}

TEST_F(ExecutorTest, InitFailures)
{
    Executor5Peer bare;
    EXPECT_EQ(bare.init(DevPar(), false, false, false), 0x500005u);
    EXPECT_EQ(countMatching(".*Executor::init m_transfer null"), 1);

    board->setOpen(false);
    board->setOpenFails(true);
    EXPECT_EQ(exec->init(DevPar(), false, false, false), 0x500006u);
    EXPECT_EQ(countMatching(".*Executor::init openDev fail"), 1);
    EXPECT_FALSE(exec->isEnable());

    ScriptedTransfer udp(COMM_UDP);
    udp.withhold(0xF0FA);
    Executor5Peer unbound;
    unbound.setTransfer(&udp);
    DevPar par;
    par.mac = "00-11-22-33-44-55";
    par.hostIp = "127.0.0.1";
    par.ip = "127.0.0.2";
    EXPECT_EQ(unbound.init(par, false, false, false), 0x500001u);
    EXPECT_EQ(countMatching(".*Executor::init setBind fail"), 1);

    Executor5Peer elsewhere;
    elsewhere.setTransfer(&udp);
    par.bound = true;
    par.bindIp = "127.0.0.9";
    EXPECT_EQ(elsewhere.init(par, false, false, false), 0x500002u);
    EXPECT_EQ(countMatching(".*Executor::init isBindByMe fail"), 1);
}

TEST_F(ExecutorTest, BoardLeftInBootModeGivesOne)
{
    board->answer(0x0140, ScriptedTransfer::reply(0x0140, {0, 0, 0, 0, 0, 0, 0, 0, 0x55, 0xAA}));
    EXPECT_EQ(exec->init(DevPar(), true, true, false), SdkError_Failed);
    EXPECT_EQ(board->count(0x0140), 3);
    EXPECT_EQ(exec->slept, 3000u);
    EXPECT_EQ(countMatching(".*板卡异常,初始化时仍然处于工厂模式 uMode=1"), 1);
    EXPECT_FALSE(exec->isEnable());
    // Nothing is reset or moved on a board in factory mode.
    EXPECT_EQ(board->count(0x0105), 0);
    EXPECT_TRUE(board->chunks().empty());
}

TEST_F(ExecutorTest, InitInApplicationModeResetsAndCentres)
{
    board->answerOnce(0x0140, ScriptedTransfer::reply(0x0140, {}));
    board->answer(0x0140, ScriptedTransfer::reply(0x0140, {0, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0x55}));
    board->answer(0x0101, stateReply(0x28));
    EXPECT_EQ(exec->init(DevPar(), false, true, false), SdkError_Ok);
    EXPECT_EQ(exec->slept, 1000u + 2u);
    // Mode twice, version, reset, counter reset, state; then start, the cache check before the
    // chunk, the finish check after it, and the reset.
    const std::vector<std::uint16_t> expected{0x0140, 0x0140, 0x0110, 0x0105, 0x010D, 0x0101, 0x0104,
                                              0x0101, 0x0101, 0x0105};
    EXPECT_EQ(board->codes(), expected);
    ASSERT_EQ(board->chunks().size(), 1u);
    // To the centre with 10000 steps and a 500 delay.
    EXPECT_EQ(board->chunks()[0], (Bytes{0x02, 0x41, 0x27, 0x10, 0x80, 0x00, 0x80, 0x00, 0, 0, 0x01, 0xF4}));
    EXPECT_TRUE(exec->isStopRun());
}

TEST_F(ExecutorTest, FlushLevelSendsOneCommandEarly)
{
    start();
    exec->setBufferSize(24);
    exec->sendMoveToAbs({1, 1}, 1, 0);
    EXPECT_EQ(board->chunks().size(), 1u);

    board->clearRecord();
    exec->setBufferSize(36);
    exec->sendMoveToAbs({1, 1}, 1, 0);
    EXPECT_TRUE(board->chunks().empty());
    exec->sendMoveToAbs({2, 2}, 1, 0);
    ASSERT_EQ(board->chunks().size(), 1u);
    EXPECT_EQ(board->chunks()[0].size(), 24u);
    EXPECT_EQ(exec->queued().count(), 0);
}

TEST_F(ExecutorTest, StoppedExecutorKeepsItsQueue)
{
    start();
    exec->sendMoveToAbs({1, 1}, 1, 0);
    exec->stopRunFlag() = true;
    EXPECT_TRUE(exec->exeCurCmd(true));
    EXPECT_EQ(exec->queued().count(), 1);
    EXPECT_TRUE(board->chunks().empty());
}

TEST_F(ExecutorTest, CommandLongerThanAChunkIsRefused)
{
    start(500);
    auto *big = new QrxCmd(0x0113, true);
    big->resize(600, false);
    EXPECT_FALSE(exec->addCmd(big));
    EXPECT_EQ(exec->queued().count(), 0);
    EXPECT_EQ(countMatching(".*Executor::addCmd command 0113 of 604 bytes exceeds the chunk size 500"), 1);
    // The queue still drains what follows.
    exec->sendMoveToAbs({1, 1}, 1, 0);
    EXPECT_TRUE(exec->exeCurCmd(false));
    EXPECT_EQ(board->chunks().size(), 1u);

    // One queued before the chunk size was known is reported, not sent as empty chunks.
    exec->setChunkLimit(0);
    auto *early = new QrxCmd(0x0113, true);
    early->resize(600, false);
    EXPECT_TRUE(exec->addCmd(early));
    exec->setChunkLimit(500);
    EXPECT_FALSE(exec->exeCurCmd(false));
    EXPECT_EQ(countMatching(".*Executor::exeCurCmd command longer than the chunk size"), 1);
    EXPECT_EQ(board->chunks().size(), 1u);
}

TEST_F(ExecutorTest, CacheWaitNeedsTwiceTheChunkPlusMargin)
{
    start();
    // 12 KiB free: 12288 = 2288 + 10000.
    board->answer(0x0101, stateReply(0x28, 3));
    EXPECT_TRUE(exec->waitForEnoughCache(2288));
    EXPECT_EQ(exec->slept, 0u);
    board->answerOnce(0x0101, stateReply(0x28, 3));
    board->answer(0x0101, stateReply(0x28, 4));
    EXPECT_TRUE(exec->waitForEnoughCache(2289));
    EXPECT_EQ(exec->slept, 10u);
    EXPECT_EQ(board->count(0x0101), 3);
}

namespace {

// A board whose state read reports a free cache in whole KiB, which protocol 0 itself only
// reports in steps of 4 KiB.
class CacheBoard : public Executor5Peer
{
public:
    bool getDevState(DevBaseState &st, bool) override
    {
        ++reads;
        baseState.freeCacheKiB = freeKiB;
        baseState.stateValid = true;
        st = baseState;
        return true;
    }
    std::uint32_t freeKiB = 0;
    int reads = 0;
};

} // namespace

TEST_F(ExecutorTest, CacheWaitInWholeKiB)
{
    ScriptedTransfer t;
    CacheBoard e;
    e.setTransfer(&t);
    e.stopRunFlag() = false;
    // 11 KiB = 11264 bytes, at least 1000 + 10000.
    e.freeKiB = 11;
    EXPECT_TRUE(e.waitForEnoughCache(1000));
    EXPECT_EQ(e.reads, 1);
    // 10 KiB = 10240 bytes falls short: the wait polls every 10 ms until its limit.
    e.freeKiB = 10;
    EXPECT_FALSE(e.waitForEnoughCache(1000));
    EXPECT_EQ(e.reads, 1 + 1 + static_cast<int>(Executor::kCacheWaitLimitMs / 10));
}

TEST_F(ExecutorTest, CacheWaitIsBounded)
{
    start();
    board->answer(0x0101, stateReply(0x28, 0));
    EXPECT_FALSE(exec->waitForEnoughCache(1000));
    EXPECT_EQ(exec->slept, Executor::kCacheWaitLimitMs);
    EXPECT_EQ(countMatching(".*Executor::waitForEnoughCache no room for 1000 bytes after 60000 ms"), 1);

    board->withhold(0x0101, 1);
    EXPECT_FALSE(exec->waitForEnoughCache(1000));
    EXPECT_EQ(countMatching(".*Executor::waitForEnoughCache getDevState fail"), 1);

    // A stop from another thread ends the wait at once.
    int polls = 0;
    board->onCommand([&](std::uint16_t code) {
        if (code == 0x0101 && ++polls == 3)
            exec->stopRunFlag() = true;
    });
    EXPECT_TRUE(exec->waitForEnoughCache(1000));
    EXPECT_EQ(polls, 3);
}

// A flush that gives up on a chunk it took (no room within three waits, or a failed send) loses
// the run: its queue goes, and nothing further is queued or sent, room or not, until the next
// start or stop mark; the commands after a lost chunk would mark the job with a gap in it.
TEST_F(ExecutorTest, SendFailures)
{
    struct Case
    {
        const char *name;
        bool full, sendFails;
        const char *logged;
        bool stopMark; // else a start mark begins the next run
    } cases[] = {
        {"no room", true, false, ".*Executor::exeCurCmd waitForEnoughCache fail", false},
        {"a failed send", false, true, ".*Executor::exeCurCmd ReadAndWriteData fail", true},
    };
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        board->answer(0x0101, stateReply(0x28, c.full ? 0 : 255));
        if (c.sendFails)
            board->failData(1);
        board->clearRecord();
        exec->slept = 0;
        const int logged = countMatching(c.logged);
        exec->sendMoveToAbs({1, 1}, 1, 0);
        exec->sendMoveToAbs({2, 2}, 1, 0);
        EXPECT_FALSE(exec->sendFailed());
        EXPECT_FALSE(exec->exeCurCmd(false));
        EXPECT_EQ(countMatching(c.logged), logged + 1);
        if (c.full)
            EXPECT_EQ(exec->slept, 3 * Executor::kCacheWaitLimitMs);
        EXPECT_TRUE(exec->sendFailed());
        EXPECT_EQ(exec->queued().count(), 0);

        // Room again: the rest of the run is refused.
        board->answer(0x0101, stateReply(0x28));
        const std::size_t sent = board->chunks().size();
        exec->sendMoveToAbs({3, 3}, 1, 0);
        EXPECT_EQ(exec->queued().count(), 0);
        EXPECT_FALSE(exec->exeCurCmd(true));
        EXPECT_EQ(board->chunks().size(), sent);

        // The next run sends again.
        if (c.stopMark)
            ASSERT_TRUE(exec->setStopMark());
        ASSERT_TRUE(exec->setStartMark());
        EXPECT_FALSE(exec->sendFailed());
        exec->sendMoveToAbs({4, 4}, 1, 0);
        EXPECT_TRUE(exec->exeCurCmd(false));
        ASSERT_EQ(board->chunks().size(), sent + 1);
        EXPECT_EQ(board->chunks().back().size(), 12u);
    }
}

// The bound of the wait for room is the executor's own to set.
TEST_F(ExecutorTest, CacheWaitBoundIsSet)
{
    start();
    board->answer(0x0101, stateReply(0x28, 0));
    exec->setCacheWaitLimit(200);
    EXPECT_FALSE(exec->waitForEnoughCache(1000));
    EXPECT_EQ(exec->slept, 200u);
    EXPECT_EQ(countMatching(".*Executor::waitForEnoughCache no room for 1000 bytes after 200 ms"), 1);
}

TEST_F(ExecutorTest, VirtualCardSendsWithoutWaiting)
{
    board->setVirtual(true);
    ASSERT_EQ(exec->init(DevPar(), false, false, false), SdkError_Ok);
    ASSERT_TRUE(exec->setStartMark());
    board->clearRecord();
    exec->sendMoveToAbs({1, 1}, 1, 0);
    EXPECT_TRUE(exec->exeCurCmd(true));
    EXPECT_EQ(board->chunks().size(), 1u);
    EXPECT_EQ(board->count(0x0101), 0);
}

TEST_F(ExecutorTest, FinishWait)
{
    start();
    board->answerOnce(0x0101, stateReply(0x08));
    board->answerOnce(0x0101, stateReply(0x08));
    board->answer(0x0101, stateReply(0x28));
    EXPECT_TRUE(exec->waitForFinish());
    EXPECT_EQ(exec->slept, 10u);

    // A board stuck busy is given up after the limit.
    exec->slept = 0;
    board->answer(0x0101, stateReply(0x08));
    EXPECT_FALSE(exec->waitForFinish());
    EXPECT_EQ(exec->slept, Executor::kFinishWaitLimitMs);
    EXPECT_EQ(countMatching(".*Executor::waitForFinish board still busy after 3600000 ms"), 1);

    // A board that stops answering ends the wait.
    board->withhold(0x0101, 1);
    EXPECT_TRUE(exec->waitForFinish());

    int polls = 0;
    board->onCommand([&](std::uint16_t code) {
        if (code == 0x0101 && ++polls == 2)
            exec->stopRunFlag() = true;
    });
    EXPECT_TRUE(exec->waitForFinish());
    EXPECT_EQ(polls, 2);
}

TEST_F(ExecutorTest, AxisWaitIsBounded)
{
    start();
    // The base wait reads the extended state; protocol 0 itself waits for the list.
    EXPECT_FALSE(exec->Executor::waitForMoveFinish(4));
    EXPECT_EQ(board->count(0x0103), 0);

    board->withhold(0x0103);
    EXPECT_FALSE(exec->Executor::waitForMoveFinish(1));
    EXPECT_EQ(board->count(0x0103), Executor::kMoveReadFailLimit);
    EXPECT_EQ(countMatching(".*Executor::waitForMoveFinish axis 1: the board stopped answering"), 1);

    board->withhold(0x0103, 0);
    board->clearRecord();
    EXPECT_TRUE(exec->Executor::waitForMoveFinish(2));
    EXPECT_EQ(board->count(0x0103), 1);

    // The extended state of protocol 0 never clears a busy axis: the wait gives up.
    exec->slept = 0;
    exec->ext().axisBusy[3] = 1;
    EXPECT_FALSE(exec->Executor::waitForMoveFinish(3));
    EXPECT_EQ(exec->slept, Executor::kMoveWaitLimitMs);
    EXPECT_EQ(countMatching(".*Executor::waitForMoveFinish axis 3 still moving after 600000 ms"), 1);
}

// A stop under way ends each wait at its next poll, as a stop from another thread does while the
// worker waits on the board; overlapping stops hold until the last ends, and after that the waits
// poll to their limits again.
TEST_F(ExecutorTest, StopUnderWayEndsEveryWait)
{
    start();
    struct Case
    {
        const char *name;
        std::uint16_t polled;
        std::function<void()> stuck;
        std::function<bool()> wait;
        std::uint64_t limit;
    };
    const Case cases[] = {
        {"room on a full board", 0x0101, [&] { board->answer(0x0101, stateReply(0x28, 0)); },
         [&] { return exec->waitForEnoughCache(1000); }, Executor::kCacheWaitLimitMs},
        {"the end of a list on a busy board", 0x0101, [&] { board->answer(0x0101, stateReply(0x08)); },
         [&] { return exec->waitForFinish(); }, Executor::kFinishWaitLimitMs},
        {"an axis that keeps moving", 0x0103, [&] { exec->ext().axisBusy[3] = 1; },
         [&] { return exec->Executor::waitForMoveFinish(3); }, Executor::kMoveWaitLimitMs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.stuck();
        int polls = 0;
        board->onCommand([&](std::uint16_t code) {
            if (code == c.polled && ++polls == 3)
                exec->beginStop();
        });
        exec->slept = 0;
        EXPECT_TRUE(c.wait());
        EXPECT_EQ(polls, 3);
        board->onCommand(nullptr);

        // A second stop overlaps the first: the waits still give up when the first has ended.
        exec->beginStop();
        exec->endStop();
        EXPECT_TRUE(exec->stopUnderWay());
        const int before = board->count(c.polled);
        EXPECT_TRUE(c.wait());
        EXPECT_LE(board->count(c.polled) - before, 1);
        exec->endStop();
        EXPECT_FALSE(exec->stopUnderWay());

        // Nothing of the stops stays behind for the waits that follow.
        exec->slept = 0;
        EXPECT_FALSE(c.wait());
        EXPECT_EQ(exec->slept, c.limit);
    }
}

// A flush during a stop drops what has no room on the board at once and sends what has (a home
// jump on a board the stop has emptied); the flush after the stop waits for room again.
TEST_F(ExecutorTest, FlushDuringAStopSendsOnlyWhatFits)
{
    start();
    board->answer(0x0101, stateReply(0x28, 0));
    exec->beginStop();
    exec->sendMoveToAbs({1, 1}, 1, 0);
    exec->sendMoveToAbs({2, 2}, 1, 0);
    EXPECT_TRUE(exec->exeCurCmd(true));
    EXPECT_TRUE(board->chunks().empty());
    EXPECT_EQ(exec->queued().count(), 0);
    EXPECT_EQ(exec->slept, 0u);

    board->answer(0x0101, stateReply(0x28));
    exec->sendMoveToAbs({3, 3}, 1, 0);
    EXPECT_TRUE(exec->exeCurCmd(true));
    ASSERT_EQ(board->chunks().size(), 1u);
    EXPECT_EQ(board->chunks()[0].size(), 12u) << "the one command queued after the drop";
    exec->endStop();

    board->answer(0x0101, stateReply(0x28, 0));
    exec->sendMoveToAbs({4, 4}, 1, 0);
    EXPECT_FALSE(exec->exeCurCmd(false));
    EXPECT_EQ(exec->slept, 3 * Executor::kCacheWaitLimitMs);
    // That run is lost; the next one sends once the board has room.
    board->answer(0x0101, stateReply(0x28));
    ASSERT_TRUE(exec->setStartMark());
    exec->sendMoveToAbs({5, 5}, 1, 0);
    EXPECT_TRUE(exec->exeCurCmd(false));
    EXPECT_EQ(board->chunks().size(), 2u);
}

// A stop asked while the wait for room pauses between polls ends the wait within a millisecond,
// not at the end of the 10 ms pause: the stop waits for the worker to let go of the board.
TEST_F(ExecutorTest, StopCutsAPauseOfTheWaitForRoomShort)
{
    start();
    board->answer(0x0101, stateReply(0x28, 0));
    exec->onSleep = [&] {
        if (exec->slept == 1)
            exec->beginStop();
    };
    EXPECT_TRUE(exec->waitForEnoughCache(1000));
    EXPECT_EQ(exec->slept, 1u);
    EXPECT_EQ(board->count(0x0101), 1);
    exec->onSleep = nullptr;
    exec->endStop();
}

// A stop that resets the board takes from it whatever it was sent before the reset: under it
// nothing is queued or sent, room or not, and the queue is dropped without asking the board, also
// when the reset begins while the board answers a wait for room with room; a board resumed just
// before its reset marks nothing more of the run. A stop without a reset (the end of a stopped
// run) still sends what fits, and once the stop has ended a flush sends again.
TEST_F(ExecutorTest, FlushDuringAStopThatResetsTheBoardSendsNothing)
{
    start();
    struct Case
    {
        const char *name;
        bool resetFollows;
        bool beginsDuringTheWait;
        std::size_t chunks;
        int polls;
    } cases[] = {
        {"a reset follows", true, false, 0, 0},
        {"the reset begins as the board answers with room", true, true, 0, 1},
        {"no reset follows", false, false, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        board->clearRecord();
        board->answer(0x0101, stateReply(0x28, 0));
        exec->sendMoveToAbs({1, 1}, 1, 0);
        if (c.beginsDuringTheWait) {
            board->onCommand([&](std::uint16_t code) {
                if (code == 0x0101) {
                    exec->beginStop(true);
                    board->answer(0x0101, stateReply(0x28));
                }
            });
        } else {
            board->answer(0x0101, stateReply(0x28));
            exec->beginStop(c.resetFollows);
            exec->sendMoveToAbs({2, 2}, 1, 0);
            EXPECT_EQ(exec->queued().count(), c.resetFollows ? 1 : 2) << "queued under the stop";
        }
        EXPECT_TRUE(exec->exeCurCmd(false));
        board->onCommand(nullptr);
        EXPECT_EQ(board->chunks().size(), c.chunks);
        EXPECT_EQ(board->count(0x0101), c.polls);
        EXPECT_EQ(exec->queued().count(), 0);
        exec->endStop(c.resetFollows);

        board->answer(0x0101, stateReply(0x28));
        exec->sendMoveToAbs({3, 3}, 1, 0);
        EXPECT_TRUE(exec->exeCurCmd(false));
        EXPECT_EQ(board->chunks().size(), c.chunks + 1);
    }
}

TEST_F(ExecutorTest, PowerMap)
{
    const float identity[11] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    for (float p : {0.0f, 5.0f, 10.0f, 33.0f, 55.0f, 99.0f, 100.0f})
        EXPECT_EQ(Executor5Peer::calcPower(identity, p), static_cast<std::uint16_t>(p)) << p;
    const float bent[11] = {0, 10, 20, 30, 35, 40, 60, 70, 80, 90, 100};
    EXPECT_EQ(Executor5Peer::calcPower(bent, 55.0f), 50);
    EXPECT_EQ(Executor5Peer::calcPower(bent, 150.0f), 100);
    EXPECT_EQ(Executor5Peer::calcPower(bent, -5.0f), 0);
    EXPECT_EQ(Executor5Peer::calcPower(identity, std::numeric_limits<float>::quiet_NaN()), 0);
    // Current map for 0 .. 10: 2.5 lies half way between 20 and 30.
    EXPECT_EQ(Executor5Peer::calcCurrentPower(identity, 2.5f), 25);
    EXPECT_EQ(Executor5Peer::calcCurrentPower(identity, 12.0f), 100);
}

TEST_F(ExecutorTest, UvPulseWidthStaysBelowThePeriod)
{
    start();
    LaserParam laser;
    laser.laserType = QRX_UV;
    PenParam pen;
    pen.laserFreq = 20;
    pen.pulseWidth = 60;
    pen.laserPower = 60;
    exec->setPower(laser, pen, -1, 20);
    const std::vector<Bytes> cmds = listCommands();
    ASSERT_EQ(cmds.size(), 2u);
    // Period 48000 / 20 = 2400; width 49 us × 48 = 2352; 60 % of 255 = 153.
    EXPECT_EQ(cmds[0], (Bytes{0x02, 0x10, 0, 0, 0, 0x09, 0x60, 0x09, 0x30, 0x99, 0x00, 0x14}));
    EXPECT_EQ(cmds[1], (Bytes{0x02, 0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ExecutorTest, FrequencyThatGivesNoPeriodIsLimited)
{
    start();
    struct Case
    {
        double freq;
        std::uint8_t hi, lo;
    };
    const Case cases[] = {
        {0.0, 0xFF, 0xFF},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
        {-20.0, 0, 0},
        {std::numeric_limits<double>::infinity(), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.freq);
        exec->clearCmdList();
        exec->sendFiberPower(QRX_FIBER, c.freq, 10, 100, 20);
        const std::vector<Bytes> cmds = listCommands();
        ASSERT_EQ(cmds.size(), 1u);
        EXPECT_EQ(cmds[0][5], c.hi);
        EXPECT_EQ(cmds[0][6], c.lo);
    }
}

TEST_F(ExecutorTest, RelativeGotoSendsTheDeviceDifference)
{
    start();
    LmcParam lmc;
    MarkCtrlData mcd;
    EXPECT_EQ(exec->gotoPositionAbs(lmc, {10, 10}, 3, 4, mcd), 7u);
    EXPECT_EQ(exec->gotoPositionRel(lmc, {1, 0}, 5, 6, mcd), 11u);
    Point2dConcept<int> from, to;
    CalibFunc::LP2DPEX(mcd.markType, {10, 10}, from, lmc.galvoParam, lmc.redParam, false, nullptr);
    CalibFunc::LP2DPEX(mcd.markType, {11, 10}, to, lmc.galvoParam, lmc.redParam, false, nullptr);
    // 1 mm at 546.125 units per mm.
    ASSERT_EQ(to.x - from.x, 546);
    const std::vector<Bytes> cmds = listCommands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0][1], 0x41);
    EXPECT_EQ(cmds[0][4] << 8 | cmds[0][5], from.x);
    EXPECT_EQ(cmds[1], (Bytes{0x02, 0x42, 0x00, 0x05, 0x02, 0x22, 0x00, 0x00, 0, 0, 0x00, 0x06}));

    // Marks take the same road with the laser on; back by 1 mm gives the negative difference.
    exec->clearCmdList();
    EXPECT_EQ(exec->linetoPositionRel(lmc, {-1, 0}, 1, 0, mcd), 1u);
    EXPECT_EQ(exec->linetoPositionAbs(lmc, {10, 10}, 1, 0, mcd), 1u);
    const std::vector<Bytes> marks = listCommands();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(Bytes(marks[0].begin(), marks[0].begin() + 8), (Bytes{0x02, 0x44, 0x00, 0x01, 0xFD, 0xDE, 0x00, 0x00}));
    EXPECT_EQ(marks[1][1], 0x43);
    EXPECT_EQ(marks[1][4] << 8 | marks[1][5], from.x);
}
