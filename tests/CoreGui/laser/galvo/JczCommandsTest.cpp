/*
 * Checks the command layer of the protocol thread without letting the thread run: the tests call
 * its methods directly and read its fields. One fixture collects what the list encoders put into
 * packets, the other opens the port and exchanges immediate commands with the fake board. Encoders
 * keep the last position, power and speeds of a job and leave out repeats, so resetJob has to come
 * before each independent sequence. The last test feeds reply bytes straight to the decoders, with
 * no board at all.
 */
#include "JczRig.h"

#include <gtest/gtest.h>

#include <QtMath>

#include <functional>

namespace {

// List-command encoders on a thread that does not run: what lands in the packets.
class JczList : public testing::Test
{
protected:
    JczList() : thread(rig.idleThread()) { thread.resetJob(); }

    // Full packets come first and the one still being filled last, which is the order in which the
    // commands were added.
    QVector<ListCommand> pending()
    {
        QVector<ListCommand> out;
        for (const JczListPacket &p : thread.packetQueue)
            out += listCommands(p.bytes);
        out += listCommands(thread.currentPacket);
        return out;
    }

    // Declared before the reference, because members are built in this order and thread is taken
    // from rig.
    JczRig rig;
    Protocol_JCZFiber_Thread &thread;
};

struct EncoderCase
{
    const char *name;
    std::function<void(Protocol_JCZFiber_Thread &)> steps;
    QVector<QVector<int>> expected; // opcode then parameters, the tail of the packet
};

TEST_F(JczList, EncodersSendWhatTheBoardTakes)
{
    const QVector<EncoderCase> cases = {
        {"jump to the last point sends nothing",
         [](Protocol_JCZFiber_Thread &t) {
             // Units count from the centre 0x8000, so 100 and 200 become 0x8064 and 0x80C8. The
             // length sqrt(50000) = 223.6 is cut to 223. The second target rounds to the same
             // units, so no jump is sent for it.
             t.listJumpTo({100, 200}, false);
             t.listJumpTo({100.2, 199.8}, false);
         },
         {{0x8001, 0x8064, 0x80C8, 0, 223, 0}}},
        {"a mark after a jump has corner 0",
         [](Protocol_JCZFiber_Thread &t) {
             t.listJumpTo({0, 0}, false);
             t.listMarkTo({1000, 0});
         },
         {{0x8001, 0x8000, 0x8000, 0, 0, 0}, {0x8005, 0x83E8, 0x8000, 0, 1000, 0}}},
        {"a reversal has corner 0x8000",
         [](Protocol_JCZFiber_Thread &t) {
             // The corner word reaches 0x8000 at 90 degrees and stays there for sharper turns, so
             // this turn of 180 degrees gives the same word as a right angle.
             t.listJumpTo({0, 0}, false);
             t.listMarkTo({0, 1000});
             t.listMarkTo({0, 0});
         },
         {{0x8001, 0x8000, 0x8000, 0, 0, 0}, {0x8005, 0x8000, 0x83E8, 0, 1000, 0}, {0x8005, 0x8000, 0x8000, 0x8000, 1000, 0}}},
        // The board's direction of a move along +x is about 180 degrees; a small wobble puts
        // neighbouring moves on both sides of it, which are still nearly straight on.
        {"a straight line along +x has no 90 degree corners",
         [](Protocol_JCZFiber_Thread &t) {
             t.listJumpTo({0, 0}, false);
             // The moves point 0.0573 degrees up, 0.1146 down and 0.1146 up, which makes turns of
             // 0.1719 and 0.2292 degrees. With 32768 for 90 degrees these are 62.6 and 83.4, cut
             // to 62 and 83.
             t.listMarkTo({1000, 1});
             t.listMarkTo({2000, -1});
             t.listMarkTo({3000, 1});
         },
         {{0x8001, 0x8000, 0x8000, 0, 0, 0},
          {0x8005, 0x83E8, 0x8001, 0, 1000, 0},
          {0x8005, 0x87D0, 0x7FFF, 62, 1000, 0},  // 0.1719 degrees
          {0x8005, 0x8BB8, 0x8001, 83, 1000, 0}}}, // 0.2292 degrees
        {"1,300,000 us is two waits of 65000", [](Protocol_JCZFiber_Thread &t) { t.listDelay(1300000); },
         {{0x8004, 65000, 0, 0, 0, 0}, {0x8004, 65000, 0, 0, 0, 0}}},
        {"9 us is nothing", [](Protocol_JCZFiber_Thread &t) { t.listDelay(9); }, {}},
        {"a laser-on delay of -50 us", [](Protocol_JCZFiber_Thread &t) { t.listLaserOnDelay(-50); },
         {{0x8007, 50, 0x8000, 0, 0, 0}}},
        {"fiber power 100 % and 50 %",
         [](Protocol_JCZFiber_Thread &t) {
             t.listPower(100);
             // The same power again sends nothing, so three calls give two commands. 50 % of 4095
             // is 2047.5 and rounds up to 2048.
             t.listPower(100);
             t.listPower(50);
         },
         {{0x8012, 4095, 0, 0, 0, 0}, {0x8012, 2048, 0, 0, 0, 0}}},
        {"speeds through the speed factor of a 100 mm field",
         [](Protocol_JCZFiber_Thread &t) {
             // 4000 x 0.8375373 = 3350.1 gives 3350 and 1000 x 0.8375373 = 837.5 gives 838; the
             // repeated mark speed is left out.
             t.listJumpSpeed(4000);
             t.listMarkSpeed(1000);
             t.listMarkSpeed(1000);
         },
         // 65535 / 100 x 1.278 / 1000 = 0.8375373 per mm/s
         {{0x8006, 3350, 0, 0, 0, 0}, {0x800C, 838, 0, 0, 0, 0}}},
    };
    for (const EncoderCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the commands of the case before, which would otherwise be counted with this one.
        thread.resetJob();
        c.steps(thread);
        const QVector<ListCommand> got = pending();
        ASSERT_EQ(got.size(), c.expected.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].opcode, c.expected[i][0]) << "command " << i;
            // Five parameters are compared for every command, so each expected row needs six
            // numbers; a shorter one would be read past its end.
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(got[i].p[k], c.expected[i][k + 1] & 0xFFFF) << "command " << i << " parameter " << k;
        }
    }
}

TEST_F(JczList, JumpDelayGrowsWithTheJumpUpToTheLimit)
{
    // 100 mm field: 655.35 units per mm; 200..400 us over 10 mm.
    thread.setJumpDelayParams(200, 400, 10.0f);
    // 3276.75 / 655.35 = 5 mm, half of the 10 mm range: 200 + 200 x 0.5 = 300 us. The delay goes
    // out ahead of its jump in steps of 10 us, hence 30.
    thread.listJumpTo({3276.75, 0}, true); // 5 mm: 300 us
    thread.listJumpTo({3276.75 + 6553.5 * 2, 0}, true); // 20 mm: the maximum
    const QVector<ListCommand> got = pending();
    ASSERT_EQ(opcodes(got), (QVector<int>{0x800D, 0x8001, 0x800D, 0x8001}));
    EXPECT_EQ(got[0].p[0], 30);
    EXPECT_EQ(got[2].p[0], 40);
}

TEST_F(JczList, The256thCommandQueuesThePacket)
{
    // 255 commands of 12 bytes are 3060 bytes, one command short of the 3072 of a full packet.
    for (int i = 0; i < 255; ++i)
        thread.addListCommand(0x8004, 1);
    EXPECT_EQ(thread.queuedPackets(), 0);
    thread.addListCommand(0x8004, 1);
    EXPECT_EQ(thread.queuedPackets(), 1);
    EXPECT_EQ(thread.packetQueue.first().bytes.size(), 3072);
    // A packet queued because it is full does not end the job, so it must not carry the mark of
    // the last one.
    EXPECT_FALSE(thread.packetQueue.first().last);
    EXPECT_TRUE(thread.currentPacket.isEmpty());
    thread.addListCommand(0x8004, 2);
    EXPECT_EQ(thread.currentPacket.size(), 12);
    EXPECT_EQ(thread.queuedCount, 1);
}

TEST_F(JczList, AStoppingJobDropsFullPackets)
{
    thread.setRequest(Protocol_JCZFiber_Thread::StopJob);
    // 600 commands would fill two packets and leave 88 over; the full ones are thrown away instead
    // of queued.
    for (int i = 0; i < 600; ++i)
        thread.addListCommand(0x8004, 1);
    EXPECT_EQ(thread.queuedPackets(), 0);
    EXPECT_LT(thread.currentPacket.size(), 3072);
}

TEST_F(JczList, PulseWidthPowerByLaserKind)
{
    JczThreadSettings s = thread.builderSettings();
    s.laserType = 0; // CO2: pulse width from the cached period
    thread.applySettings(s);
    // 50000 ns is the period of 20 kHz. It is set by hand because no frequency command has run
    // here.
    thread.cacheQPeriodNs = 50000;
    thread.listPower(50); // 50000 x 50 / 100 / 50 = 500
    s.laserType = 2;      // UV: the width clamped to 1..20 us and the period, x 20
    s.uvMinPulse = 1;
    s.uvMaxPulse = 20;
    thread.applySettings(s);
    // Full power reaches the upper limit of 20 us, well inside the 50 us period: 20 x 20 = 400
    // steps of 50 ns.
    thread.listPower(100);
    const QVector<ListCommand> got = pending();
    ASSERT_EQ(opcodes(got), (QVector<int>{0x800B, 0x800B}));
    EXPECT_EQ(got[0].p[0], 500);
    EXPECT_EQ(got[1].p[0], 400);
}

// Immediate commands over the real connection.
class JczWire : public testing::Test
{
protected:
    JczWire() : thread(rig.idleThread()) { rig.openPort(); }
    JczRig rig;
    Protocol_JCZFiber_Thread &thread;
};

TEST_F(JczWire, CommandIsTwelveLittleEndianBytes)
{
    // Each 16-bit word goes out low byte first, so 0x1170 reads 7011; parameters not given fill up
    // with zeros to 12 bytes.
    EXPECT_EQ(Protocol_JCZFiber_Thread::command(0x0029, 0x1170, 0x8001).toHex(),
              QByteArray("290070110180000000000000"));
    ASSERT_TRUE(thread.sendQuery(0x001A, 200));
    const auto events = rig.board.events();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].opcode, 0x001A);
    EXPECT_EQ(events[0].p[0], 200);
    EXPECT_TRUE(thread.ready);
    EXPECT_FALSE(thread.errorFlag);
}

TEST_F(JczWire, ShortWritesAndEmptyReadsSetTheErrorFlag)
{
    rig.board.set([](FakeJczBoard &b) { b.shortWrites = 1; });
    thread.sendCommand(0x0012);
    EXPECT_FALSE(thread.errorFlag) << "one short write is written again";
    QByteArray reply;
    // sendCommand only writes, so the reply has to be fetched separately; its 8 bytes show that
    // the repeated write arrived whole.
    thread.readReply(reply, 8);
    EXPECT_EQ(reply.size(), 8);

    rig.board.set([](FakeJczBoard &b) { b.shortWrites = 2; });
    thread.sendCommand(0x0012);
    EXPECT_TRUE(thread.errorFlag);
    rig.board.clear();
    EXPECT_FALSE(thread.sendQuery(0x0007));
    EXPECT_TRUE(rig.board.events().isEmpty()) << "nothing is sent while the flag is set";

    // The flag stays set until it is cleared, and without this the next query would be refused
    // before it could meet the empty read.
    thread.errorFlag = false;
    rig.board.set([](FakeJczBoard &b) { b.emptyReads = 1; });
    EXPECT_FALSE(thread.sendQuery(reply, 0x0007));
    EXPECT_TRUE(thread.errorFlag);
    // The buffer held 8 bytes from the earlier read, so a failed query must not leave old data in
    // it.
    EXPECT_TRUE(reply.isEmpty());
}

TEST_F(JczWire, RepliesFillPositionAxisAndInputs)
{
    rig.board.set([](FakeJczBoard &b) {
        b.positionX = 0x1234;
        b.positionY = 0xFEDC;
        b.axisPosition = -70000;
        b.inputs = 0x0009;
        b.axisMoving = true;
    });
    int x = 0, y = 0;
    ASSERT_TRUE(thread.readPosition(x, y));
    EXPECT_EQ(x, 0x1234);
    // A value above 0x7FFF must come back positive, not extended as a negative 16-bit number.
    EXPECT_EQ(y, 0xFEDC);
    // No status was asked for: the reply to the position query carries the moving bit as well.
    EXPECT_TRUE(thread.axisMoving);
    thread.idleAcknowledged = false;
    int axis = 0;
    ASSERT_TRUE(thread.readAxisPosition(axis));
    // -70000 does not fit one 16-bit word, so both the high word and the sign have to survive the
    // decoding.
    EXPECT_EQ(axis, -70000);
    thread.readInputs();
    EXPECT_EQ(thread.inputWord, 0x0009);
    rig.board.set([](FakeJczBoard &b) { b.axisMoving = false; });
    thread.queryStatus();
    EXPECT_FALSE(thread.axisMoving);
    EXPECT_TRUE(thread.idleAcknowledged) << "the axis stopping acknowledges the move";
}

TEST(JczReplies, ShortRepliesAreNotTaken)
{
    int position = 5;
    EXPECT_FALSE(Protocol_JCZFiber_Thread::decodeAxisPosition(QByteArray(7, '\0'), position));
    EXPECT_EQ(position, 5);
    Protocol_JCZFiber_Thread t(nullptr);
    // The status is the byte at index 6, so a reply of six bytes ends just before it and must
    // change nothing.
    t.parseStatus(QByteArray(6, '\x24'));
    EXPECT_FALSE(t.busy);
    // 0x24 is 0x20 for ready plus 0x04 for busy. The explicit length keeps the zero bytes in
    // front, at which a plain C string would end.
    t.parseStatus(QByteArray("\0\0\0\0\0\0\x24", 7));
    EXPECT_TRUE(t.busy);
    EXPECT_TRUE(t.ready);
    EXPECT_FALSE(t.paused);
}

} // namespace
