/*
 * Drives the protocol through start-up, loss of the board, shut-down and firmware download against
 * a fake board that records what it is sent. A test sets the fake's answers and the profile on a
 * JczRig, starts the protocol and then compares the recorded commands and the messages. The
 * protocol works on its own thread, so results are awaited with waitUntil before they are checked.
 * In the record a list packet stands as an event with opcode 0 between the immediate commands, and
 * eventsFrom cuts the record at a chosen command. Where a test clears the record, it does so
 * before the action whose traffic it wants to see.
 */
#include "../HandMadePlan.h"
#include "JczRig.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThread>

namespace {

struct SignatureCase
{
    const char *name;
    // The two signature bytes do not always settle the kind: 02 4C is kind 5 with identity byte 0C
    // but kind 4 with 00, while 02 23 stays kind 4 even with 0C.
    quint8 b2, b3, identity4;
    int kind;
    const char *message;
};

TEST(JczStartUp, SignatureGivesTheBoardKind)
{
    const QVector<SignatureCase> cases = {
        {"LMC4 Digital", 0x02, 0x4C, 0x0C, 5, "Found LMC4 Digital - Wrong laser type chosen"},
        {"LMC4", 0x02, 0x4C, 0x00, 4, "Found LMC4"},
        {"LMC4, second signature", 0x02, 0x23, 0x0C, 4, "Found LMC4"},
        {"LMC2-Lite", 0x08, 0x84, 0, 1, "Found LMC2-Lite"},
        {"LMC2-Lite-Digital", 0x20, 0x8C, 0, 2, "Found LMC2-Lite-Digital"},
        {"USB-Lite", 0x21, 0x84, 0, 3, "Found USB-Lite"},
        {"USB-Lite, second signature", 0x02, 0x84, 0, 3, "Found USB-Lite"},
        {"LMC-Dynamic", 0x01, 0x23, 0, 6, "Found LMC-Dynamic"},
        // The reply to 0x0007(1): opcode, signature, zero words, status ready.
        {"unknown", 0xAA, 0xBB, 0, 3, "Unrecognized board signature: 0700aabb00002000"},
    };
    for (const SignatureCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The kind is found during start-up, so every case needs a fresh rig, with the signature
        // in place before it connects.
        JczRig rig;
        rig.board.signature[0] = c.b2;
        rig.board.signature[1] = c.b3;
        rig.board.identityByte4 = c.identity4;
        ASSERT_TRUE(rig.startAndConnect());
        // An unknown signature is not refused: AA BB connects as kind 3, the same as USB-Lite, and
        // differs only in its message.
        EXPECT_EQ(rig.protocol->BoardType(), c.kind);
        // The board's name is told just after the connection counts as made.
        EXPECT_TRUE(waitUntil([&] { return rig.messages.contains(QString::fromLatin1(c.message)); }))
            << rig.messages.all().join('|').toStdString();
        EXPECT_EQ(rig.messages.all().first(), QStringLiteral("Waiting for connection..."));
    }
}

TEST(JczStartUp, WithoutConnectionNothingStarts)
{
    // A bare protocol without the rig: Start must refuse, and kind 0 means that no board has been
    // identified.
    Protocol_JCZFiber p;
    EXPECT_FALSE(p.Start());
    EXPECT_EQ(p.BoardType(), 0);
    EXPECT_FALSE(p.IsBusy());
}

// A device without its board says why, once, instead of waiting silently for ever; the board
// that turns up later is taken as usual and nothing is told again.
TEST(JczStartUp, AMissingBoardIsNamedOnce)
{
    struct Case
    {
        const char *name;
        bool present, opens;
        const char *message;
    } cases[] = {
        {"no board", false, true,
         "No JCZ board found on USB - check that the laser is switched on and that its USB cable is plugged in."},
        {"board held elsewhere", true, false,
         "A JCZ board was found but could not be opened - is another program using it, or is USB access to it "
         "not permitted?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        JczRig rig;
        // Set before the start, so that even the first attempt to connect meets the missing or
        // locked board.
        rig.board.set([&](FakeJczBoard &b) {
            b.present = c.present;
            b.opensOk = c.opens;
        });
        ASSERT_TRUE(rig.start());
        const QString text = QString::fromLatin1(c.message);
        ASSERT_TRUE(waitUntil([&] { return rig.messages.contains(text); })) << rig.messages.all().join('|').toStdString();
        // Two more attempts, 500 ms apart, tell nothing new.
        QThread::msleep(1200);
        EXPECT_FALSE(rig.protocol->IsConnected());
        // Both are set whichever case runs, so the next attempt finds a board that is there and
        // can be opened.
        rig.board.set([](FakeJczBoard &b) {
            b.present = true;
            b.opensOk = true;
        });
        ASSERT_TRUE(waitUntil([&] { return rig.protocol->IsConnected() && !rig.protocol->IsBusy(); }));
        // Told in the console and in the status line, and only then.
        EXPECT_EQ(rig.messages.count(text), 2) << rig.messages.all().join('|').toStdString();
    }
}

TEST(JczStartUp, Lmc4SequenceAndSharedParameters)
{
    JczRig rig;
    ASSERT_TRUE(rig.startAndConnect());
    const auto events = rig.board.events();
    // Up to the rest position, in order (fiber source 0: no 0x0034, oscillator off).
    const QVector<QVector<int>> expected = {
        {0x0009}, {0x0007, 1}, {0x0009}, {0x0009}, {0x0007}, {0x0009}, {0x0009}, {0x0007}, {0x0009}, {0x0003},
        {0x0015, 0}, {0x0004}, {0x0016, 0}, {0x001B, 1}, {0x0017, 1}, {0x001C, 1},
        {0x001D, 2000, 20, 1}, // tickle 5 kHz, 1 us
        {0x001A, 200}, {0x001E, 125}, {0x0006, 125}, // 80 kHz
        {0x0033, 0}, {0x002E, 4091, 1, 409, 100}, {0x0032, 0, 164, 1000, 24},
        {0x003A, 0}, {0x0022, 2047}, {0x003A, 0}, {0x0007}, {0x0021, 0}, {0x0007}, {0x000D, 0x8000, 0x8000},
    };
    // More commands may follow the rest position, so the record may be longer. The assertion also
    // keeps the loop below from reading past its end.
    ASSERT_GE(events.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(events[i].opcode, expected[i][0]) << "command " << i;
        // Only the parameters written in the table are compared, so {0x0009} checks the opcode
        // alone. In {0x001D, 2000, 20, 1} the 5 kHz period of 200 us is 2000 steps of 100 ns, and
        // the 1 us pulse is 20 steps of 50 ns.
        for (int k = 1; k < expected[i].size(); ++k)
            EXPECT_EQ(events[i].p[k - 1], expected[i][k]) << "command " << i;
    }
}

TEST(JczStartUp, CorrectionTableUpload)
{
    JczRig rig;
    // A skew other than 1 makes a correction table necessary; the neutral value further down sends
    // none.
    rig.profile.SetFloat("Galvo_1_Skew", 1.01f);
    ASSERT_TRUE(rig.startAndConnect());
    const auto upload = eventsFrom(rig.board.events(), 0x0015);
    // One 0x0015 to open, 65 x 65 = 4225 table entries and one 0x0004 to close make 4227 commands.
    ASSERT_GE(upload.size(), 4227);
    EXPECT_EQ(upload[0].p[0], 1);
    for (int n = 0; n < 4225; ++n) {
        ASSERT_EQ(upload[1 + n].opcode, 0x0010) << n;
        // The third parameter is 0 on the first entry and 1 on every later one.
        ASSERT_EQ(upload[1 + n].p[2], n == 0 ? 0 : 1) << n;
    }
    EXPECT_EQ(upload[1].p[0], 0x80A4);
    EXPECT_EQ(upload[1].p[1], 0);
    EXPECT_EQ(upload[4226].opcode, 0x0004);

    // A reload uploads again.
    rig.board.clear();
    rig.profile.SetFloat("Galvo_1_Skew", 1.0f);
    rig.protocol->LoadDeviceSettings();
    // 0x0004 closes the upload, so waiting for it keeps the checks from reading a record that is
    // still growing.
    ASSERT_TRUE(waitUntil([&] { return !eventsFrom(rig.board.events(), 0x0004).isEmpty(); }));
    const auto again = eventsFrom(rig.board.events(), 0x0015);
    // Parameter 0 says that no table follows, and the closing command comes straight after it.
    EXPECT_EQ(again[0].p[0], 0);
    EXPECT_EQ(again[1].opcode, 0x0004);
}

TEST(JczStartUp, ALostBoardDuringAJobIsNoCompletedJob)
{
    JczRig rig;
    ASSERT_TRUE(rig.startAndConnect());
    // Over a billion busy polls: the job cannot end by itself while the test runs.
    rig.board.set([](FakeJczBoard &b) { b.busyPollsAfterStart = 1 << 30; });
    CutBuilder builder;
    QByteArray out;
    // A builder without shapes still gives a job, a single packet with set-up commands and a jump
    // to the centre.
    ASSERT_TRUE(rig.protocol->GenerateCuts(&builder, JobParameters(), out, false));
    // The board must be lost during execution, so wait for 0x0016 with parameter 1, which is sent
    // after the packet. Start-up sends the same opcode with 0, hence the filter on the parameter.
    ASSERT_TRUE(waitUntil([&] { return !eventsFrom(rig.board.events(), 0x0016, 1).isEmpty(); }));
    // A single empty read is enough to count as a lost connection; unlike a short write it gets no
    // second try.
    rig.board.set([](FakeJczBoard &b) { b.emptyReads = 1; });
    ASSERT_TRUE(waitUntil([&] { return rig.messages.contains(QStringLiteral("Error encountered - Disconnected")); }));
    // The counters are read only after the reconnect, so a completion wrongly reported on the way
    // back would show as well.
    ASSERT_TRUE(waitUntil([&] { return rig.protocol->IsConnected(); }));
    EXPECT_EQ(rig.jobsCompleted, 0);
    EXPECT_FALSE(rig.messages.hasCompletedJob());
    EXPECT_TRUE(rig.protocol->LastJobFailed()) << "a sequence of jobs ends here";
    rig.protocol->thread()->shutdownWaitMs = 100; // the board stays busy
}

// Lost while the list streams (the board took its first packet, then held its ready line low):
// a failed job too; once the board is back the rest of the list is not sent and the protocol is
// idle. It stayed busy for ever after, so no job could start again.
TEST(JczStartUp, ABoardLostWhileTheListStreamsIsAFailedJob)
{
    JczRig rig;
    ASSERT_TRUE(rig.startAndConnect());
    rig.board.set([](FakeJczBoard &b) { b.readyLowAfterPackets = 1; });
    rig.board.clear();
    Plan plan;
    CutSetting *cut = plan.setting("Cut", 0, 100.0f, 50.0f);
    std::vector<Point2> points;
    // 750 points need more than two packets of 256 commands, so part of the list is still waiting
    // when the board is lost.
    for (int i = 0; i < 750; ++i)
        points.push_back(Point2(40.0f + (i % 2) * 20.0f, 40.0f + float(i % 200) * 0.1f));
    plan.path(cut, points, false);
    CutBuilder builder;
    builder.output = plan.shapes;
    QByteArray out;
    ASSERT_TRUE(rig.protocol->GenerateCuts(&builder, JobParameters(), out, false));
    // The shapes come from the plan, so the builder lets go of them before it is destroyed.
    builder.output.clear();
    ASSERT_TRUE(waitUntil([&] { return packetsOf(rig.board.events()).size() == 1; }));
    rig.board.set([](FakeJczBoard &b) { b.emptyReads = 1; });
    ASSERT_TRUE(waitUntil([&] { return rig.messages.contains(QStringLiteral("Error encountered - Disconnected")); }));
    // The ready line is released only after the loss has been reported; earlier, the stream could
    // simply have gone on.
    rig.board.set([](FakeJczBoard &b) { b.holdReadyLow = false; });
    ASSERT_TRUE(waitUntil([&] { return rig.protocol->IsConnected() && !rig.protocol->IsBusy(); }));
    EXPECT_EQ(rig.jobsCompleted, 0);
    EXPECT_TRUE(rig.protocol->LastJobFailed());
    EXPECT_TRUE(eventsFrom(rig.board.events(), 0x0016, 1).isEmpty()) << "the list was not finished";
}

TEST(JczStartUp, TwoShortWritesDisconnectAndReconnect)
{
    JczRig rig;
    ASSERT_TRUE(rig.startAndConnect());
    const int opens = rig.board.opens();
    // One short write is made good by writing again; the second in a row raises the error.
    rig.board.set([](FakeJczBoard &b) { b.shortWrites = 2; });
    ASSERT_TRUE(waitUntil([&] { return rig.messages.contains(QStringLiteral("Error encountered - Disconnected")); }));
    // IsConnected alone could still be true from the first connection; a higher count of opens
    // proves that the port was opened again.
    ASSERT_TRUE(waitUntil([&] { return rig.board.opens() > opens && rig.protocol->IsConnected(); }));
    EXPECT_EQ(rig.protocol->BoardType(), 4);
}

TEST(JczStartUp, ShutDownPacketOnStop)
{
    JczRig rig;
    ASSERT_TRUE(rig.startAndConnect());
    // Drops the start-up traffic, so that the one packet counted below can only come from the
    // shut-down.
    rig.board.clear();
    rig.protocol.reset(); // joins the thread after its shut-down
    const auto events = rig.board.events();
    const QVector<QByteArray> packets = packetsOf(events);
    ASSERT_EQ(packets.size(), 1);
    const QVector<ListCommand> list = listCommands(packets[0]);
    ASSERT_EQ(opcodes(list), (QVector<int>{0x8051, 0x8004, 0x8006, 0x800D, 0x8001}));
    EXPECT_EQ(list[1].p[0], 800);
    EXPECT_EQ(list[2].p[0], 664);
    EXPECT_EQ(list[3].p[0], 15);
    // The last jump goes to the middle of the field, 0x8000 on both axes.
    EXPECT_EQ((QVector<int>{list[4].p[0], list[4].p[1], list[4].p[3]}), (QVector<int>{0x8000, 0x8000, 1}));
    // Element 0 is the packet itself, so the commands that follow it start at index 1.
    const auto after = eventsFrom(events, 0);
    ASSERT_GE(after.size(), 4);
    EXPECT_EQ(after[1].opcode, 0x0019);
    EXPECT_EQ(after[1].p[0], 1);
    EXPECT_EQ(after[2].opcode, 0x0005);
    EXPECT_EQ(after[3].opcode, 0x0016);
    const QVector<int> tail = opcodes(eventsFrom(events, 0x0021, 0));
    // Only the last four commands are compared, because other commands may come between the 0x0021
    // where the cut starts and these.
    EXPECT_EQ(tail.mid(tail.size() - 4), (QVector<int>{0x0021, 0x001D, 0x0033, 0x0022}));
    // The last command is 0x0022, which start-up sent with 2047; the shut-down leaves it at 409.
    EXPECT_EQ(events.last().p[0], 409);
}

TEST(JczStartUp, ABoardThatStaysBusyDoesNotHoldTheShutDown)
{
    JczRig rig;
    ASSERT_TRUE(rig.startAndConnect());
    // Limits how long the ending thread waits for the board; this fake would otherwise use up the
    // whole default wait.
    rig.protocol->thread()->shutdownWaitMs = 100;
    rig.board.set([](FakeJczBoard &b) { b.busyPollsAfterStart = 1 << 30; });
    CutBuilder builder;
    QByteArray out;
    ASSERT_TRUE(rig.protocol->GenerateCuts(&builder, JobParameters(), out, false));
    ASSERT_TRUE(waitUntil([&] { return !eventsFrom(rig.board.events(), 0x0016, 1).isEmpty(); }));
    rig.protocol.reset(); // joins: the thread gives up waiting and finishes
    EXPECT_FALSE(packetsOf(rig.board.events()).isEmpty());
    EXPECT_EQ(rig.jobsCompleted, 0) << "an interrupted job is not reported done";
    EXPECT_FALSE(rig.messages.hasCompletedJob());
}

// ---- firmware of a blank board ----

TEST(JczFirmware, MissingFileIsReportedOnceAndNothingIsSent)
{
    JczRig rig;
    QTemporaryDir prefs;
    rig.firmwareFolder = prefs.path();
    // Product id 0x9980 is a board still without firmware; it turns into 0x9899 once the image
    // runs.
    rig.board.productId = 0x9980;
    ASSERT_TRUE(rig.start());
    // Three opens mean that the missing file was met more than once, which gives the count of one
    // message below its meaning.
    ASSERT_TRUE(waitUntil([&] { return rig.board.opens() >= 3; }));
    const QString text = QStringLiteral("This board needs its USB firmware file jcz_usb_firmware.hex in %1").arg(prefs.path());
    EXPECT_EQ(rig.messages.count(text), 1);
    EXPECT_TRUE(rig.board.controls().isEmpty());
    EXPECT_TRUE(rig.board.events().isEmpty());
    EXPECT_EQ(rig.protocol->BoardType(), 0);
}

TEST(JczFirmware, TheUsersImageIsDownloadedThenTheBoardReconnects)
{
    JczRig rig;
    QTemporaryDir prefs;
    QFile hex(prefs.filePath(QStringLiteral("jcz_usb_firmware.hex")));
    ASSERT_TRUE(hex.open(QIODevice::WriteOnly));
    // Intel HEX: three bytes for address 0, two bytes for address 3, then the end record. Each
    // line ends in a checksum that brings the sum of its bytes to 0 modulo 256: 03 + 02 + 0A is
    // 0F, so F1.
    hex.write(":0300000002000AF1\n:02000300AABB96\n:00000001FF\n");
    // Closing flushes the text to disk before the protocol looks for the file.
    hex.close();
    rig.firmwareFolder = prefs.path();
    rig.board.productId = 0x9980;
    ASSERT_TRUE(rig.start());
    // Two data records with one write to 0xE600 before and one after them make four transfers.
    ASSERT_TRUE(waitUntil([&] { return rig.board.controls().size() >= 4; }));
    // The board comes back with its firmware.
    rig.board.set([](FakeJczBoard &b) { b.productId = 0x9899; });
    ASSERT_TRUE(waitUntil([&] { return rig.protocol->IsConnected(); }));
    const auto c = rig.board.controls();
    ASSERT_EQ(c.size(), 4);
    for (const auto &t : c) {
        EXPECT_EQ(t.requestType, 0x40);
        EXPECT_EQ(t.request, 0xA0);
        EXPECT_EQ(t.index, 0);
    }
    // Writing 1 to 0xE600 holds the processor in reset while its memory is filled, and the 0 of
    // the last transfer lets it run. The order matters: the data has to lie between the two.
    EXPECT_EQ(c[0].value, 0xE600);
    EXPECT_EQ(c[0].data, QByteArray("\x01", 1));
    EXPECT_EQ(c[1].value, 0x0000);
    EXPECT_EQ(c[1].data.toHex(), QByteArray("02000a"));
    EXPECT_EQ(c[2].value, 0x0003);
    EXPECT_EQ(c[3].value, 0xE600);
    // The length has to be given, as "\x00" without it would make an empty array.
    EXPECT_EQ(c[3].data, QByteArray("\x00", 1));
    EXPECT_TRUE(rig.messages.contains(QStringLiteral("Flashing card driver...")));
}

} // namespace
