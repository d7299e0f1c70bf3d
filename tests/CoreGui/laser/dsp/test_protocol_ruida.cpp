/*
 * Runs Protocol_Ruida against controllers that live inside the test process and checks both its
 * results and the bytes it sent. A RuidaRig joins the protocol to a peer over loopback UDP; tests
 * set the peer's registers, call one operation and then read the peer's log of descrambled
 * payloads, often through filters that drop memory reads or keep only moves or writes. Where
 * timing or link type matters, a recording connection or a pseudo-terminal takes the place of the
 * UDP link. User dialogs go through a prompter installed for the whole process, so tests that
 * install one remove it again before it goes out of scope.
 */
#include "DeviceProfile.h"
#include "DspTestPlans.h"
#include "FirePowerCheck.h"
#include "JobParameters.h"
#include "MachineDynamics.h"
#include "MachineSetting.h"
#include "RecordedMessages.h"
#include "Rect2.h"
#include "DspDescriptors.h"
#include "ProtocolDescriptor.h"
#include "DspNumbers.h"
#include "Protocol_Ruida.h"
#include "ProtocolMsgCallback.h"
#include "ProtocolPrompter.h"
#include "RuidaMagicTable.h"
#include "RuidaScramble.h"
#include "PtyPair.h"
#include "RuidaTestPeer.h"
#include "ScriptedPeers.h"
#include "ConnectionUse.h"
#include "Connection_Serial_Sync.h"
#include "Connection_UDP.h"
#include "RecordingConnection.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtNetwork/QUdpSocket>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <memory>

namespace {

// Plays the user: it records what was shown and answers from preset fields. With the defaults it
// says no to questions and cancels the file name dialog.
class AnsweringPrompter : public ProtocolPrompter
{
public:
    bool ShowMessage(const QString &title, const QString &text, bool askYesNo, bool) override
    {
        titles.append(title);
        texts.append(text);
        // Plain messages report true whatever the preset is; only yes/no questions use it.
        return askYesNo ? answer : true;
    }
    bool AskTargetFilename(const QString &, const QString &, int maxLength, QByteArray &name,
                           bool &overwrite, bool) override
    {
        // The name comes in holding the protocol's proposal and goes out holding the user's
        // choice, so it has to be recorded before it is overwritten below.
        proposed = name;
        asked = maxLength;
        // An empty preset stands for a cancelled dialog: name and overwrite flag are left as they
        // came.
        if (nameAnswer.isEmpty())
            return false;
        name = nameAnswer;
        overwrite = overwriteAnswer;
        return true;
    }
    void PlaySound(const QString &) override {}

    bool answer = false;
    QByteArray nameAnswer;
    bool overwriteAnswer = true;
    QByteArray proposed;
    int asked = 0;
    QStringList titles;
    QStringList texts;
};

// A protocol on a loopback UDP link to its own in-test controller.
struct RuidaRig
{
    // The default rig is an idle controller with the default magic and a board word that
    // identifies as type 5, the 644XG.
    explicit RuidaRig(uint8_t controllerMagic = 0x88, qint32 boardWord = 0x65000000)
        : peer(0, controllerMagic)
    {
        peer.start();
        local = freeUdpPort();
        // The peer is built with port 0, so its real port is known only once it has been started;
        // reading it earlier would give the link nothing to send to.
        remote = peer.boundPort();
        link.SetPorts(local, remote);
        link.SetHost(QStringLiteral("127.0.0.1"));
        peer.setMemory(0x057E, boardWord);
        // The work area is held in micrometres: 600000 and 400000 become 600 x 400 mm. Register
        // 0x0407 below is the memory figure a job's size is compared with, here 1 MB, so ordinary
        // test jobs raise no question.
        peer.setMemory(0x0026, 600000);
        peer.setMemory(0x0036, 400000);
        peer.setMemory(0x0407, 1 << 20);
        protocol.msgCallback = &messages;
        protocol.profile = &profile;
        protocol.SetConnection(&link);
    }

    // Descrambled payloads of the given command (first two bytes).
    int count(int b0, int b1)
    {
        int n = 0;
        for (const QByteArray &p : peer.payloads()) {
            // A payload of a single byte has no second byte to compare and is not counted.
            if (p.size() >= 2 && uint8_t(p.at(0)) == b0 && uint8_t(p.at(1)) == b1)
                ++n;
        }
        return n;
    }

    // The order of these members matters. The protocol holds plain pointers to the link, the
    // profile and the messages, and members are destroyed in reverse order, so being last it goes
    // away before what it points to.
    RuidaTestPeer peer;
    quint16 local = 0;
    quint16 remote = 0;
    Connection_UDP link;
    DeviceProfile profile;
    RecordedMessages messages;
    Protocol_Ruida protocol;
};

} // namespace

TEST(ProtocolRuida, ConstructionDefaults)
{
    Protocol_Ruida p;
    EXPECT_EQ(p.DeviceTypeName(), QStringLiteral("Ruida"));
    quint16 a = 0, b = 0;
    // The first port is the local one the protocol listens on, the second the controller's.
    EXPECT_TRUE(p.GetUDPPorts(a, b));
    EXPECT_EQ(a, 40200);
    EXPECT_EQ(b, 50200);
    EXPECT_EQ(p.magic, ruidaDefaultMagic().magic);
    EXPECT_EQ(p.ackByte, ruidaDefaultMagic().ackByte);
    EXPECT_TRUE(p.magicUnknown);
    EXPECT_EQ(p.boardType, 5);
    EXPECT_EQ(p.JobProgress(), -1.0f);
    EXPECT_EQ(p.JobFileType(), QStringLiteral("RD file"));
    EXPECT_EQ(p.JobFileFilters(), QStringList{QStringLiteral("rd")});
    QVector<int> ids;
    EXPECT_TRUE(p.GetUSBIds(ids));
    // A USB id is packed with the vendor in the upper 16 bits and the product in the lower 16.
    EXPECT_EQ(ids, QVector<int>{(0x0403 << 16) | 0x6001});
    EXPECT_EQ(p.ControllerModels().size(), 19);
    // Asking twice gives equal lists, so a call does not add to an earlier result.
    EXPECT_EQ(p.ControllerModels(), p.ControllerModels());
}

// Without a connection the calls must fail before any reply wait begins, which the elapsed time
// shows.
TEST(ProtocolRuida, NoConnectionFailsAtOnce)
{
    Protocol_Ruida p;
    p.SetConnection(nullptr);
    EXPECT_EQ(p.connection, nullptr);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(p.Identify());
    EXPECT_FALSE(p.SendShortCommand(0xD801));
    QByteArray reply;
    EXPECT_FALSE(p.ReadReply(reply, 9));
    EXPECT_FALSE(p.Stop());
    // Four calls that each waited for a reply (800 ms) would take more than three seconds.
    EXPECT_LT(t.elapsed(), 2000);
}

TEST(ProtocolRuida, DeviceSettings)
{
    DeviceProfile profile;
    profile.SetBool("EnableZ", true);
    profile.SetBool("Laser2Enabled", true);
    profile.SetFloat("JobEndDelay", 2.5f);
    Protocol_Ruida p;
    p.profile = &profile;
    // The board type is set by hand because it decides whether the second laser's setting is read
    // at all. It has to be in place before LoadDeviceSettings.
    p.boardType = 12; // RDC5121: one laser
    p.LoadDeviceSettings();
    EXPECT_TRUE(p.EnableZ);
    EXPECT_FALSE(p.Laser2Enabled) << "a one-laser board does not read the second laser";
    // The mask has one bit per usable laser: bit 0 for the first and bit 1 for the second, so one
    // laser gives 1 and both give 3.
    EXPECT_EQ(p.LaserMask(), 1);
    EXPECT_FLOAT_EQ(p.JobEndDelay, 2.5f);
    int timeout = 0;
    EXPECT_TRUE(profile.GetInt("NetworkTimeout", timeout));
    EXPECT_EQ(timeout, 5000) << "a missing time-out is written into the profile";
    // The profile still says the second laser is enabled: the load for the one-laser board ignored
    // the entry and did not change it.
    p.boardType = 5;
    p.LoadDeviceSettings();
    EXPECT_TRUE(p.Laser2Enabled);
    EXPECT_EQ(p.LaserMask(), 3);
}

TEST(ProtocolRuida, SerialLinkCarriesThePayloadWithoutChecksum)
{
    RecordingConnection serial;
    Protocol_Ruida p;
    p.magicUnknown = false;
    // The connection is assigned directly. SetConnection marks the magic as unknown again on a
    // serial link, which would undo the line above.
    p.connection = &serial;
    ASSERT_TRUE(p.SendShortCommand(0xD801));
    // Two bytes for a two-byte command: the two checksum bytes that lead a network packet are
    // absent here, and each byte is scrambled on its own.
    EXPECT_EQ(serial.written, bytes({ruidaScrambleByte(0x88, 0xD8), ruidaScrambleByte(0x88, 0x01)}));

    // A reply shorter than expected gives false on serial links after the wait.
    serial.input = bytes({ruidaScrambleByte(0x88, 0xDA), ruidaScrambleByte(0x88, 0x01)});
    QByteArray reply;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(p.ReadReply(reply, 9));
    // The reply wait is about 800 ms; the lower bound leaves room for timer slack. The two bytes
    // that did arrive are still handed over, descrambled, although the call fails.
    EXPECT_GE(t.elapsed(), 700);
    EXPECT_EQ(reply, bytes({0xDA, 0x01}));
}

TEST(ProtocolRuida, ShortOrFailedWriteFailsThePacket)
{
    for (int kind : {0, 2}) { // serial, UDP
        SCOPED_TRACE(kind);
        // -1 sets no limit on the bytes taken. 0 is a write that fails outright and 1 a write that
        // stops short of the packet.
        for (int accepted : {-1, 0, 1}) {
            RecordingConnection link;
            link.kind = kind;
            link.acceptAtMost = accepted;
            Protocol_Ruida p;
            p.magicUnknown = false;
            p.connection = &link;
            // The link acknowledges whatever is written, so a false result must come from the
            // short write and not from a missing acknowledgement.
            link.replyOnWrite = QByteArray(1, char(p.ackByte));
            EXPECT_EQ(p.SendShortCommand(0xD801), accepted < 0) << accepted << " bytes taken";
        }
    }
}

// The full start: the default magic is confirmed by an acknowledgement, the board word gives the
// model, and the work area registers are turned from micrometres into millimetres.
TEST(ProtocolRuida, StartIdentifiesTheBoardAndReadsTheWorkArea)
{
    RuidaRig rig;
    ASSERT_TRUE(rig.protocol.Start());
    EXPECT_TRUE(rig.protocol.IsDeviceReady());
    EXPECT_FALSE(rig.protocol.magicUnknown);
    EXPECT_EQ(rig.protocol.boardType, 5);
    EXPECT_EQ(rig.protocol.modelName, QStringLiteral("644XG"));
    EXPECT_FLOAT_EQ(rig.protocol.xRange, 600.0f);
    EXPECT_FLOAT_EQ(rig.protocol.yRange, 400.0f);
    EXPECT_TRUE(rig.messages.all().contains(QStringLiteral("Found RDC644XG")));
    EXPECT_EQ(rig.peer.badChecksums(), 0);
    EXPECT_EQ(rig.link.useCount, 0) << "every operation closes its scope";
}

TEST(ProtocolRuida, BoardCodes)
{
    struct Row { qint32 word; int board; const char *model; int lasers; bool searchAgain; };
    // The upper half of the board word is the code. 0x1234 is not a known code: the protocol falls
    // back to board 5 but keeps the magic marked as unknown, so the next exchange searches again.
    // 0x0DC6 is known, so it does not search again even though its model name says "unrecognized".
    const Row rows[] = {
        {0x0DC60000, 2, "unrecognized", 1, false},
        {0x12340000, 5, "644XG", 2, true},
        {0x67100000, 11, "658XG", 6, false},
    };
    for (const Row &r : rows) {
        RuidaRig rig(0x88, r.word);
        ASSERT_TRUE(rig.protocol.Start()) << r.model;
        EXPECT_EQ(rig.protocol.boardType, r.board);
        EXPECT_EQ(rig.protocol.modelName, QString::fromLatin1(r.model));
        EXPECT_EQ(rig.protocol.LaserCount(), r.lasers);
        EXPECT_EQ(rig.protocol.magicUnknown, r.searchAgain);
        if (r.board == 2)
            EXPECT_TRUE(rig.messages.all().contains(QString())) << "an empty message for 0x0DC6";
    }
}

TEST(ProtocolRuida, DiscoversTheMagicFromTheAcknowledgement)
{
    // The magic is taken from the table at index 7, so the search has to move off the default to
    // reach this controller.
    const uint8_t controllerMagic = ruidaMagicCandidate(7);
    RuidaRig rig(controllerMagic);
    ASSERT_TRUE(rig.protocol.Start());
    EXPECT_EQ(rig.protocol.magic, controllerMagic);
    // The acknowledgement is 0xCC scrambled with the controller's own magic. That is why the byte
    // received tells the protocol which magic is in use.
    EXPECT_EQ(rig.protocol.ackByte, ruidaScrambleByte(controllerMagic, 0xCC));
    EXPECT_EQ(rig.protocol.magicIndex, 7);
    EXPECT_TRUE(rig.messages.all().contains(QStringLiteral("Found RDC644XG")));
    // Found once, it is used directly by the next exchange.
    const int before = rig.peer.payloads().size();
    EXPECT_TRUE(rig.protocol.Identify());
    EXPECT_EQ(rig.peer.payloads().size() - before, 3) << "one test read and two board reads";
}

TEST(ProtocolRuida, MagicOutsideTheTableFailsAndRestoresTheDefault)
{
    RuidaRig rig(0x01);
    // The test stands on this magic being outside the table; should it ever be added, this line
    // fails first and says why.
    ASSERT_EQ(ruidaMagicIndex(0x01), -1);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(rig.protocol.Start());
    EXPECT_LT(t.elapsed(), 3000) << "wrong answers end each attempt at once";
    EXPECT_EQ(rig.peer.payloads().size(), 4) << "the initial test read and three attempts";
    // The default comes back after a failed search, so a later attempt starts from the same state
    // as a new protocol.
    EXPECT_EQ(rig.protocol.magic, ruidaDefaultMagic().magic);
    EXPECT_FALSE(rig.protocol.IsDeviceReady());
    EXPECT_TRUE(rig.messages.all().contains(QStringLiteral("No device found")));
}

TEST(ProtocolRuida, SilentControllerFailsAfterFourTries)
{
    RuidaRig rig;
    // No packet is answered. The four tries each wait up to a second for the acknowledgement,
    // which keeps the whole call under the six seconds allowed.
    rig.peer.answerLimit = 0;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(rig.protocol.Identify());
    EXPECT_LT(t.elapsed(), 6000);
    EXPECT_EQ(rig.peer.payloads().size(), 4);
}

TEST(ProtocolRuida, AcknowledgedReadWithoutReplyDoesNotHang)
{
    RuidaRig rig;
    // SendReadMemory and ReadReply are called directly here, so the test holds the link in use
    // itself for the length of the exchange.
    ConnectionUse use(&rig.link, 1000, 0);
    ASSERT_TRUE(rig.protocol.Identify());
    rig.peer.withholdReplies = true;
    QByteArray reply;
    QElapsedTimer t;
    t.start();
    // The acknowledgement still comes, so the send succeeds. Only the data behind it is withheld,
    // and ReadReply has to give up after its own wait.
    EXPECT_TRUE(rig.protocol.SendReadMemory(0x0026));
    EXPECT_FALSE(rig.protocol.ReadReply(reply, 9));
    EXPECT_LT(t.elapsed(), 2000);
}

TEST(ProtocolRuida, PauseResumeStopFollowTheStatusWord)
{
    struct Row { qint32 status; bool state; bool pause; bool resume; bool stop; };
    // Bit 0 of the status word says a job is running and bit 1 that it is paused. Pausing needs a
    // running, unpaused job, resuming a paused one, and stopping any running job; MachineState is
    // true in the paused row only.
    const Row rows[] = {
        {0x0, false, false, false, false},
        {0x1, false, true, false, true},
        {0x3, true, false, true, true},
    };
    for (const Row &r : rows) {
        RuidaRig rig;
        // The peer keeps this word as set whatever commands it gets, so the four calls of a row
        // are judged against the same state.
        rig.peer.setMemory(0x0400, r.status);
        EXPECT_EQ(rig.protocol.MachineState(), r.state) << r.status;
        EXPECT_EQ(rig.protocol.Pause(), r.pause) << r.status;
        EXPECT_EQ(rig.protocol.Resume(), r.resume) << r.status;
        EXPECT_EQ(rig.protocol.Stop(), r.stop) << r.status;
        // A refused command must not reach the wire, so the count has to be 0 and not merely the
        // result false.
        EXPECT_EQ(rig.count(0xD8, 0x02), r.pause ? 1 : 0);
        EXPECT_EQ(rig.count(0xD8, 0x03), r.resume ? 1 : 0);
        EXPECT_EQ(rig.count(0xD8, 0x01), r.stop ? 1 : 0);
    }
}

TEST(ProtocolRuida, SendJobStreamsWholeCommandsInPackets)
{
    RuidaRig rig;
    QByteArray job;
    for (int i = 0; i < 400; ++i) {
        // One command is 11 bytes: the code and two 5-byte numbers. 400 of them and the closing
        // byte make 4401 bytes, which is the 4.30 Kb of the label (4401 / 1024).
        job.append(char(0x88));
        dspAppendNumber35(job, i * 10);
        dspAppendNumber35(job, i * 20);
    }
    job.append(char(0xD7));
    int opened = 0, closed = 0, lastValue = -1;
    QObject::connect(&rig.protocol.progress, &DspTransferProgress::transferProgressOpened,
                     [&](int maximum, const QString &label, bool) {
                         ++opened;
                         EXPECT_EQ(maximum, 10000);
                         EXPECT_EQ(label, QStringLiteral("Sending 4.30 Kb"));
                     });
    QObject::connect(&rig.protocol.progress, &DspTransferProgress::transferProgressChanged,
                     [&](int value, const QString &) { lastValue = value; });
    QObject::connect(&rig.protocol.progress, &DspTransferProgress::transferProgressClosed, [&] { ++closed; });
    // The second argument says whether the job is already scrambled. The result is 0 for sent, 1
    // for declined or refused by choice and 2 for a failure, as the tests below show.
    ASSERT_EQ(rig.protocol.SendJob(job, 0, false), 0);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(lastValue, 10000) << "the dialog ends at its maximum";
    QByteArray streamed;
    int dataPackets = 0;
    for (const QByteArray &p : rig.peer.payloads()) {
        // Packets begin with a whole command, so the first byte is enough to tell job data from
        // the protocol's own status and memory traffic.
        if (uint8_t(p.at(0)) != 0x88 && uint8_t(p.at(0)) != 0xD7)
            continue;
        ++dataPackets;
        // The log holds payloads without their two checksum bytes, so 2 is added to get the size
        // on the wire. That leaves at most 1000 bytes of job per packet.
        EXPECT_LE(p.size() + 2, 1002);
        EXPECT_TRUE(uint8_t(p.at(0)) & 0x80);
        streamed += p;
    }
    EXPECT_EQ(streamed, job);
    // 90 whole commands of 11 bytes fill 990 of the 1000 bytes, so 4401 bytes need five packets.
    EXPECT_GE(dataPackets, 5);
    EXPECT_EQ(rig.protocol.JobProgress(), -1.0f);
    EXPECT_FALSE(rig.protocol.transferMode);
    EXPECT_TRUE(rig.messages.all().filter(QStringLiteral("File send successful")).size() == 1);

    // A saved (scrambled) job is descrambled before it is sent.
    RuidaRig again;
    QByteArray saved = job;
    // The saved form must be scrambled with the magic of the protocol that will send it, because
    // SendJob undoes it with that same value.
    ruidaScrambleBytes(saved, again.protocol.magic);
    ASSERT_EQ(again.protocol.SendJob(saved, 1, false), 0);
    QByteArray streamedAgain;
    for (const QByteArray &p : again.peer.payloads()) {
        if (uint8_t(p.at(0)) == 0x88 || uint8_t(p.at(0)) == 0xD7)
            streamedAgain += p;
    }
    EXPECT_EQ(streamedAgain, job);
}

TEST(ProtocolRuida, ControllerThatStopsAnsweringEndsTheSend)
{
    RuidaRig rig;
    rig.profile.SetInt("NetworkTimeout", 300);
    // The rig has not read the profile yet; without this call the shorter time-out would not be in
    // force and the test would wait for the default.
    rig.protocol.LoadDeviceSettings();
    QByteArray job;
    for (int i = 0; i < 2000; ++i) {
        // Each command is 5 bytes, so the job is 10000 bytes, or ten packets. The four answers
        // left for data run out well before the end.
        job.append(char(0xA9));
        dspAppendNumber14(job, 5);
        dspAppendNumber14(job, 5);
    }
    // Identify, status and memory reads take 16 answers; a few data packets follow.
    rig.peer.answerLimit = 20;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(rig.protocol.SendJob(job, 0, false), 2);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(rig.messages.all().contains(QStringLiteral("File send failed")));
    EXPECT_FALSE(rig.protocol.transferMode);
    EXPECT_EQ(rig.protocol.JobProgress(), -1.0f);
    const QVector<QByteArray> p = rig.peer.payloads();
    // The closing packet goes out although nobody answers any more, so a controller that only lost
    // its replies is not left waiting for the rest of the file.
    EXPECT_EQ(p.last(), bytes({0xE7, 0x00, 0xD7})) << "the controller is told the file ended";
}

TEST(ProtocolRuida, LowMemoryQuestionCanDeclineTheSend)
{
    AnsweringPrompter prompter;
    ProtocolPrompter::Install(&prompter);
    RuidaRig rig;
    // The controller reports 2048 bytes, the 2.0 Kb of the question, against a job of 3000 bytes
    // or 2.9 Kb.
    rig.peer.setMemory(0x0407, 2048);
    QByteArray job(3000, char(0x01));
    job[0] = char(0xE7);
    // The prompter says no by default, which gives 1 and not 2: the user chose, nothing failed.
    // The job is also one command too long for a packet, so the memory question has to come before
    // that check for this result.
    EXPECT_EQ(rig.protocol.SendJob(job, 0, false), 1);
    // Removed before the assertions, since a failing ASSERT leaves the test and the installed
    // pointer would outlive the local prompter.
    ProtocolPrompter::Install(nullptr);
    ASSERT_EQ(prompter.titles.size(), 1);
    EXPECT_EQ(prompter.titles[0], QStringLiteral("Possible low controller memory"));
    EXPECT_TRUE(prompter.texts[0].contains(QStringLiteral("2.9 Kb")));
    EXPECT_TRUE(prompter.texts[0].contains(QStringLiteral("2.0 Kb")));
    EXPECT_EQ(rig.count(0xE7, 0x01), 0) << "nothing of the job was sent";
}

TEST(ProtocolRuida, BusyControllerRefusesTheJob)
{
    RuidaRig rig;
    // Bit 0 of the status word set: the controller is running a job.
    rig.peer.setMemory(0x0400, 1);
    EXPECT_EQ(rig.protocol.SendJob(bytes({0xD7}), 0, false), 2);
    EXPECT_EQ(rig.count(0xD7, -1), 0);
}

TEST(DspDeviceTypes, RegisteredWithTheirKindsAndFlags)
{
    EXPECT_EQ(dspDeviceTypeCount(), 3);
    struct Row { const char *name; QVector<int> kinds; const char *type; };
    const Row rows[] = {
        {"Ruida", {2, 0, 1, 4}, "Ruida"},
        {"Trocen-AWC", {2, 5, 0}, "Trocen-AWC"},
        {"TopWisdom", {0, 5}, "TopWisdom"},
    };
    for (const Row &r : rows) {
        const ProtocolDescriptor *d = ProtocolDescriptor::Find(QString::fromLatin1(r.name));
        ASSERT_NE(d, nullptr) << r.name;
        // The lists are compared in order, so a changed order of connection kinds fails the test
        // as much as a missing one.
        EXPECT_EQ(d->connectionKinds, r.kinds) << r.name;
        EXPECT_EQ(d->Category(), QStringLiteral("DSP"));
        EXPECT_TRUE(d->defaultMirrorX && d->defaultMirrorY && d->originPreset && d->originChangeable);
        // CreateProtocol hands over ownership, so the result goes straight into a smart pointer.
        std::unique_ptr<Protocol> p(ProtocolDescriptor::CreateProtocol(QString::fromLatin1(r.name)));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->DeviceTypeName(), QString::fromLatin1(r.type));
    }
    EXPECT_EQ(ProtocolDescriptor::Find(QStringLiteral("Ruida"))->description.isEmpty(), false);
    EXPECT_TRUE(ProtocolDescriptor::Find(QStringLiteral("TopWisdom"))->description.isEmpty());
}

TEST(ProtocolRuida, ControllerOnItsOwnPorts)
{
    // The controller listens on 50200 and answers to 40200, as on a real network.
    Protocol_Ruida probe;
    quint16 local = 0, remote = 0;
    probe.GetUDPPorts(local, remote);
    RuidaTestPeer peer(remote, 0x88);
    peer.setMemory(0x057E, 0x65000000);
    peer.start();
    // The ports are fixed here, so another program may hold them. A peer that could not bind the
    // port is a property of the machine and skips the test.
    if (peer.boundPort() != remote)
        GTEST_SKIP() << "port 50200 is in use on this machine";
    Connection_UDP link;
    link.SetPorts(local, remote);
    link.SetHost(QStringLiteral("127.0.0.1"));
    RecordedMessages messages;
    Protocol_Ruida protocol;
    protocol.msgCallback = &messages;
    protocol.SetConnection(&link);
    // A failed start skips the test only if the link cannot be opened either. If the link opens,
    // the start failed for another reason and the checks below report it.
    if (!protocol.Start() && !link.Open(100))
        GTEST_SKIP() << "port 40200 is in use on this machine";
    EXPECT_TRUE(protocol.IsDeviceReady());
    EXPECT_TRUE(messages.all().contains(QStringLiteral("Found RDC644XG")));
}

TEST(ProtocolRuida, TransportSettingsBySerialKind)
{
    Protocol_Ruida p;
    Connection_Serial_Sync fresh;
    // With no port chosen, the serial link is limited to the known USB id, 1027 and 24577 being
    // 0x0403 and 0x6001 in decimal. The magic is marked unknown.
    p.SetConnection(&fresh);
    EXPECT_EQ(fresh.BaudRate, 115200);
    EXPECT_TRUE(fresh.UseHardwareFlow);
    EXPECT_TRUE(fresh.EnableDTR);
    EXPECT_EQ(fresh.AllowedIds, QVector<quint32>{(1027u << 16) | 24577u});
    EXPECT_TRUE(p.magicUnknown);

    Connection_Serial_Sync named;
    named.PortName = QStringLiteral("/dev/ttyUSB3");
    named.BaudRate = 9600;
    p.magicUnknown = false;
    // A port the user named is kept and not filtered by USB id, but the speed is still forced:
    // 9600 becomes 115200.
    p.SetConnection(&named);
    EXPECT_EQ(named.PortName, QStringLiteral("/dev/ttyUSB3")) << "a chosen port is kept";
    EXPECT_TRUE(named.AllowedIds.isEmpty());
    EXPECT_EQ(named.BaudRate, 115200);
    EXPECT_TRUE(p.magicUnknown);

    Connection_UDP udp;
    p.magicUnknown = false;
    p.SetConnection(&udp);
    EXPECT_FALSE(p.magicUnknown) << "a network link keeps the magic found";
}

TEST(ProtocolRuida, JobDelayFromTheProfileIsHeldAndTheUserTold)
{
    Protocol_Ruida offline;
    RecordedMessages messages;
    offline.msgCallback = &messages;
    // The delay is set on the protocol itself, with no profile to load it from and no controller
    // to ask, so the limit is tested in job generation alone.
    offline.JobStartDelay = 1e9f; // s
    DspCutPlan plan;
    DspCutLayer layer;
    layer.hasCutSubLayer = true;
    plan.layers = {layer};
    DspCutPath path;
    path.layer = 0;
    path.vertices = {{0, 0, 1}, {5, 0, 1}};
    path.prims = {{0, 1}};
    // The bounds are stored apart from the vertices, so they have to be refreshed after the
    // vertices are set.
    path.updateBounds();
    plan.paths = {path};
    QByteArray job;
    ASSERT_TRUE(offline.GenerateJob(plan, JobParameters(), job, false));
    // An hour of 10 s records (7 bytes each) instead of a hundred million of them.
    EXPECT_LT(job.size(), 360 * 7 + 4096);
    EXPECT_TRUE(messages.all().contains(
        QStringLiteral("Job delay of 1e+09 s is outside 0 to 3600 s; using 3600 s")))
        << messages.all().join(QLatin1Char('\n')).toStdString();
}

TEST(ProtocolRuida, GenerateJobReadsTheControllerFrequencyForOverrides)
{
    RuidaRig rig;
    // The controller's own frequency in hertz. Layer 0 sets none, but since layer 1 does, layer 0
    // needs a record too and takes this value.
    rig.peer.setMemory(0x0011, 30000);
    DspCutPlan plan;
    DspCutLayer a;
    a.hasCutSubLayer = true;
    a.main.overrideFrequency = false;
    DspCutLayer b = a;
    b.priority = 1;
    b.main.overrideFrequency = true;
    b.main.frequencyHz = 5000;
    plan.layers = {a, b};
    DspCutPath path;
    // Only layer 0 has a path, yet a frequency record is expected for both layers.
    path.layer = 0;
    path.vertices = {{0, 0, 1}, {5, 0, 1}};
    path.prims = {{0, 1}};
    path.updateBounds();
    plan.paths = {path};
    QByteArray job;
    ASSERT_TRUE(rig.protocol.GenerateJob(plan, JobParameters(), job, false));
    // The record is the code C6 60, a zero, the layer number and the frequency as a 35-bit number.
    QByteArray f0 = bytes({0xC6, 0x60, 0x00, 0x00});
    dspAppendNumber35(f0, 30000);
    QByteArray f1 = bytes({0xC6, 0x60, 0x00, 0x01});
    dspAppendNumber35(f1, 5000);
    EXPECT_TRUE(job.contains(f0)) << "layer 0 takes the controller's frequency";
    EXPECT_TRUE(job.contains(f1)) << "layer 1 its own";

    // Unreachable controller: the job is still made, with 20 kHz.
    Protocol_Ruida offline;
    QByteArray job2;
    ASSERT_TRUE(offline.GenerateJob(plan, JobParameters(), job2, false));
    QByteArray f20 = bytes({0xC6, 0x60, 0x00, 0x00});
    dspAppendNumber35(f20, 20000);
    EXPECT_TRUE(job2.contains(f20));
}

TEST(ProtocolRuida, SerialControllerFoundByTryingTheCandidates)
{
    // Over serial there is no acknowledgement to learn the magic from: candidates are tried in
    // turn until one gets a memory reply.
    const uint8_t controllerMagic = ruidaMagicCandidate(3);
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    // The peer descrambles with its own magic. A read scrambled with another candidate does not
    // come out as a read command, so it gets no answer, and that silence moves the protocol on to
    // the next candidate.
    PtyScriptedPeer peer(pty.master, [controllerMagic](const QByteArray &in) {
        QByteArray plain = in;
        ruidaDescrambleBytes(plain, controllerMagic);
        QByteArray reply;
        // A read is four bytes: DA 00 and the address, high byte first. Several may arrive in one
        // chunk, hence the loop; a partial one at the end is dropped.
        for (int pos = 0; pos + 4 <= plain.size(); pos += 4) {
            if (uint8_t(plain.at(pos)) != 0xDA || plain.at(pos + 1) != 0)
                break;
            const quint16 address = quint16((uint8_t(plain.at(pos + 2)) << 8) | uint8_t(plain.at(pos + 3)));
            reply += plain.mid(pos, 4);
            // The reply repeats the request with its second byte changed to 01. The four bytes
            // were just appended, so that byte is three from the end; the 5-byte value after it
            // makes the reply nine bytes long.
            reply[reply.size() - 3] = char(0x01);
            // The board word and an X range of 500 mm are answered; any other register reads as 0,
            // which also means an idle status.
            dspAppendNumber35(reply, address == 0x057E ? 0x65000000 : address == 0x0026 ? 500000 : 0);
        }
        ruidaScrambleBytes(reply, controllerMagic);
        return reply;
    });
    Connection_Serial_Sync serial;
    serial.PortName = pty.path;
    RecordedMessages messages;
    Protocol_Ruida protocol;
    protocol.msgCallback = &messages;
    protocol.SetConnection(&serial);
    serial.PortName = pty.path; // the protocol only fills in a port when none is chosen
    ASSERT_TRUE(protocol.Start());
    EXPECT_EQ(protocol.magic, controllerMagic);
    EXPECT_EQ(protocol.magicIndex, 3);
    EXPECT_FLOAT_EQ(protocol.xRange, 500.0f);
    EXPECT_TRUE(messages.all().contains(QStringLiteral("Found RDC644XG")));
    // The wire carries scrambled payloads only: the first bytes are the first test read.
    QByteArray first = peer.received().value(0);
    // The search starts at candidate 0, so the first bytes on the wire only make sense with that
    // magic, not with the controller's.
    ruidaDescrambleBytes(first, ruidaMagicCandidate(0));
    EXPECT_TRUE(first.startsWith(QByteArray("\xDA\x00\x05\x7E", 4)));
}

TEST(ProtocolRuida, BridgeSkipsTheAcknowledgementOfLargePackets)
{
    struct Row { int length; bool ok; };
    // The two lengths are on either side of the limit: a packet above 500 bytes counts as sent
    // without an acknowledgement, one of exactly 500 waits for it and fails, as this bridge does
    // not answer.
    for (const Row &r : {Row{501, true}, Row{500, false}}) {
        RecordingConnection bridge;
        bridge.kind = 4;
        Protocol_Ruida p;
        p.connection = &bridge;
        QByteArray packet(r.length, char(0x11));
        // Scrambling works in place and puts the checksum into the first two bytes, so the length
        // passed in already includes them and the packet does not grow.
        p.ScramblePacket(packet, packet.size());
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(p.SendPacket(packet, packet.size()), r.ok) << r.length;
        EXPECT_EQ(bridge.written, packet) << "network links carry the checksum";
        // Well under the second an acknowledgement wait takes.
        if (r.ok)
            EXPECT_LT(t.elapsed(), 800);
        else
            EXPECT_GE(t.elapsed(), 900) << "waited for the acknowledgement";
    }
}

TEST(ProtocolRuida, ShortDatagramIsAWholeReply)
{
    RecordingConnection udp;
    udp.kind = 2;
    Protocol_Ruida p;
    p.connection = &udp;
    udp.input = bytes({ruidaScrambleByte(p.magic, 0xDA), ruidaScrambleByte(p.magic, 0x01)});
    QByteArray reply;
    // Nine bytes were asked for and two came. A datagram cannot continue later, so on UDP this is
    // a whole reply, where the serial link would wait and then fail.
    EXPECT_TRUE(p.ReadReply(reply, 9));
    EXPECT_EQ(reply, bytes({0xDA, 0x01}));
    // A wrong single byte where the acknowledgement was expected ends SendPacketGetAck at once
    // and is reported; silence leaves the reported byte as it was.
    QByteArray packet = bytes({0, 0, 0xDA, 0x00, 0x05, 0x7E});
    p.ScramblePacket(packet, packet.size());
    udp.replyOnWrite = bytes({0x42});
    uint8_t ack = 7;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(p.SendPacketGetAck(packet, packet.size(), ack));
    // The wrong byte is handed back because it tells more than silence does:
    // DiscoversTheMagicFromTheAcknowledgement relies on such an answer to find the magic.
    EXPECT_EQ(ack, 0x42);
    EXPECT_LT(t.elapsed(), 800); // the acknowledgement wait is a second
    udp.replyOnWrite.clear();
    // A value no answer could have put there shows that silence leaves the variable alone.
    ack = 7;
    EXPECT_FALSE(p.SendPacketGetAck(packet, packet.size(), ack));
    EXPECT_EQ(ack, 7);
    udp.replyOnWrite = QByteArray(1, char(p.ackByte));
    EXPECT_TRUE(p.SendPacketGetAck(packet, packet.size(), ack));
    EXPECT_EQ(ack, p.ackByte);
}


TEST(ProtocolRuida, ControllerGoingQuietKeepsItsBoard)
{
    RuidaRig rig(0x88, 0x70000000); // RDC5121
    ASSERT_TRUE(rig.protocol.Start());
    ASSERT_EQ(rig.protocol.boardType, 12);
    // This board has no combined X/Y move, which the motion and framing tests below see as two
    // single-axis moves.
    EXPECT_FALSE(rig.protocol.combinedMove);
    // The peer counts answers from its start: it stays silent from here on.
    rig.peer.answerLimit = int(rig.peer.payloads().size());
    EXPECT_FALSE(rig.protocol.Identify());
    EXPECT_EQ(rig.protocol.boardType, 12) << "no board code read, no board change";
    EXPECT_EQ(rig.protocol.LaserCount(), 1);
    EXPECT_TRUE(rig.protocol.magicUnknown) << "searched again at the next exchange";
}

TEST(ProtocolRuida, SecondHeadOffsetFromTheProfile)
{
    DspCutPlan plan;
    DspCutLayer layer;
    layer.hasCutSubLayer = true;
    // Only the second laser cuts on this layer, so its offset from the first head applies to the
    // whole layer.
    layer.main.enableLaser1 = false;
    layer.main.enableLaser2 = true;
    plan.layers = {layer};
    DspCutPath path;
    path.layer = 0;
    path.vertices = {{10, 10, 1}, {12, 10, 1}};
    path.prims = {{0, 1}};
    path.updateBounds();
    plan.paths = {path};
    // The bounds record should hold the path's corner (10, 10) less the offset (3, 4), that is (7,
    // 6) mm in micrometres.
    QByteArray expected = bytes({0xE7, 0x03});
    dspAppendNumber35(expected, 7000);
    dspAppendNumber35(expected, 6000);

    // The keyed entry, when present, overrides the profile's own field: "off" beats a field that
    // is on and "on" a field that is off. A null entry means the key is absent and the field
    // decides.
    struct Row { bool recordOn; const char *keyed; bool moved; };
    for (const Row &r : {Row{true, nullptr, true}, Row{false, nullptr, false},
                         Row{true, "off", false}, Row{false, "on", true}}) {
        DeviceProfile profile;
        profile.SetBool("Laser2Enabled", true);
        profile.EnableLaser2Offset = r.recordOn;
        profile.Laser2OffsetX = 3.0f;
        profile.Laser2OffsetY = 4.0f;
        if (r.keyed)
            profile.SetBool("Laser2OffsetEnabled", QByteArray(r.keyed) == "on");
        Protocol_Ruida p;
        p.profile = &profile;
        QByteArray job;
        ASSERT_TRUE(p.GenerateJob(plan, JobParameters(), job, false));
        EXPECT_EQ(job.contains(expected), r.moved) << r.recordOn << (r.keyed ? r.keyed : "-");
    }
}

namespace {

// Builds a job of the given size from 11-byte commands: a byte with the top bit set, then filler
// below 0x80. The command starts give the sender places to cut packets, and the last byte is
// overwritten with the end code 0xD7, whatever stood there.
QByteArray storedJob(int size)
{
    QByteArray job(size, char(0x11));
    for (int i = 0; i < size; i += 11)
        job[i] = char(0x88);
    job[size - 1] = char(0xD7);
    return job;
}

} // namespace

TEST(ProtocolRuida, UploadStoresANamedFile)
{
    AnsweringPrompter prompter;
    // Lower case on purpose: the stored and remembered name must come out as "JOB ONE".
    prompter.nameAnswer = "job one";
    ProtocolPrompter::Install(&prompter);
    RuidaRig rig;
    rig.peer.setFiles({"OTHER"});
    const QByteArray job = storedJob(3000);
    const int result = rig.protocol.UploadFile(job, false, false);
    // Taken down before the first ASSERT, which could leave the test with the local prompter still
    // installed.
    ProtocolPrompter::Install(nullptr);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(prompter.proposed, QByteArray("ZENTRELX")) << "an untitled project";
    EXPECT_EQ(prompter.asked, 8);
    EXPECT_EQ(rig.peer.files(), (QVector<QByteArray>{"OTHER", "JOB ONE"}));
    EXPECT_EQ(rig.protocol.JobTargetName(), QByteArray("JOB ONE"));
    QByteArray data;
    bool naming = false;
    for (const QByteArray &p : rig.peer.payloads()) {
        // E8 02 E7 01 followed by the name opens the file. Packets after it are the content, up to
        // the three-byte closing packet, which is not part of the job and is left out.
        if (p.startsWith(QByteArray("\xE8\x02\xE7\x01", 4))) {
            naming = true;
            continue;
        }
        if (naming && p != QByteArray("\xE7\x00\xD7", 3)) {
            // Uploads use larger packets than direct sends: 1400 bytes with the checksum instead
            // of 1002.
            EXPECT_LE(p.size() + 2, 1400);
            data += p;
        }
    }
    EXPECT_EQ(data, job) << "the stored file is the job, cut into packets of up to 1400 bytes";
}

TEST(ProtocolRuida, UploadOverAnExistingFileDeletesItFirst)
{
    AnsweringPrompter prompter;
    prompter.nameAnswer = "KEEP";
    // The name dialog does not agree to overwriting, so the protocol has to ask a second question
    // of its own, and that one is answered with yes.
    prompter.overwriteAnswer = false;
    prompter.answer = true; // yes, overwrite
    ProtocolPrompter::Install(&prompter);
    RuidaRig rig;
    rig.peer.setFiles({"A", "KEEP", "B"});
    const int result = rig.protocol.UploadFile(storedJob(500), false, false);
    ProtocolPrompter::Install(nullptr);
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(prompter.titles.contains(QStringLiteral("Overwrite?")));
    int deleteAt = -1, nameAt = -1;
    const QVector<QByteArray> p = rig.peer.payloads();
    for (int i = 0; i < p.size(); ++i) {
        // Files are numbered from 1 on the wire, so KEEP, the second in the list, is file 2; the
        // number appears twice in the command.
        if (p[i] == QByteArray("\xE8\x00\x00\x02\x00\x02", 6))
            deleteAt = i;
        if (p[i].startsWith(QByteArray("\xE8\x02\xE7\x01KEEP", 8)))
            nameAt = i;
    }
    ASSERT_GE(deleteAt, 0) << "file 2 deleted";
    // The old file must go before the new name is sent, otherwise the controller would hold two
    // files called KEEP. The new one ends up last in the list.
    EXPECT_GT(nameAt, deleteAt);
    EXPECT_EQ(rig.peer.files(), (QVector<QByteArray>{"A", "B", "KEEP"}));
}

TEST(ProtocolRuida, NinetyNineFilesRefuseANewOne)
{
    AnsweringPrompter prompter;
    prompter.nameAnswer = "NEW";
    ProtocolPrompter::Install(&prompter);
    RuidaRig rig;
    QVector<QByteArray> many;
    // 99 files is the most a controller holds here, so a name not among them has no place to go.
    // The refusal counts as 1, like a cancelled dialog.
    for (int i = 0; i < 99; ++i)
        many.append(QByteArray("F") + QByteArray::number(i));
    rig.peer.setFiles(many);
    const int result = rig.protocol.UploadFile(storedJob(100), false, false);
    ProtocolPrompter::Install(nullptr);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(prompter.titles.contains(QStringLiteral("Too many files")));
    EXPECT_EQ(rig.count(0xE8, 0x02), 0) << "no file was named";
    EXPECT_TRUE(rig.messages.all().contains(QStringLiteral("File upload failed")));
}

TEST(ProtocolRuida, UploadAndRunStartsTheStoredFile)
{
    AnsweringPrompter prompter;
    prompter.nameAnswer = "RUNME";
    ProtocolPrompter::Install(&prompter);
    RuidaRig rig;
    rig.peer.setFiles({"X"});
    const int result = rig.protocol.UploadFile(storedJob(200), false, true);
    ProtocolPrompter::Install(nullptr);
    ASSERT_EQ(result, 0);
    // The new file is stored behind "X", so it is number 2 and the run command must name it by
    // that number. It must also be the last thing sent, after the file is complete.
    EXPECT_EQ(rig.peer.payloads().last(), QByteArray("\xE8\x03\x00\x02", 4)) << "file 2 runs";
}

TEST(ProtocolRuida, CancelledNameStoresNothing)
{
    AnsweringPrompter prompter; // no name: the dialog is cancelled
    ProtocolPrompter::Install(&prompter);
    RuidaRig rig;
    // Cancelling gives 1, so callers can tell it from a failure, which gives 2.
    EXPECT_EQ(rig.protocol.UploadFile(storedJob(200), false, false), 1);
    ProtocolPrompter::Install(nullptr);
    EXPECT_EQ(rig.count(0xE8, 0x02), 0);
    EXPECT_TRUE(rig.peer.files().isEmpty());
}

TEST(ProtocolRuida, CommandLongerThanAPacketRefusesTheJobUnsent)
{
    RuidaRig rig;
    // The top bit is clear in all bytes after the first, so they belong to one command of 1100
    // bytes. It cannot fit into 1000 and cannot be split, and this has to be found before the
    // first packet goes out.
    QByteArray job(1100, char(0x01));
    job[0] = char(0xE7);
    job.append(char(0xD7));
    EXPECT_EQ(rig.protocol.SendJob(job, 0, false), 2);
    EXPECT_EQ(rig.count(0xE7, 0x01), 0);
    EXPECT_TRUE(rig.messages.all().contains(QStringLiteral("File send failed")));
}

// ---- motion, framing, origin, rotary, focus, controller information ----

namespace {

// A number as it stands in a command: five groups of 7 bits, highest first. 20000 is 1 x 16384 +
// 28 x 128 + 32 and becomes 00 00 01 1C 20.
QByteArray number35(qint32 v)
{
    QByteArray out;
    dspAppendNumber35(out, v);
    return out;
}

// Two groups of 7 bits, used for powers: 3277 is 25 x 128 + 77 and becomes 19 4D.
QByteArray number14(int v)
{
    QByteArray out;
    dspAppendNumber14(out, v);
    return out;
}

// What reached the controller besides the memory reads of the checks.
QVector<QByteArray> commandsOf(const RuidaTestPeer &peer)
{
    QVector<QByteArray> out;
    for (const QByteArray &p : peer.payloads()) {
        // Only reads (DA 00 and an address) are dropped. Memory writes start with DA 01 and stay
        // in, so a test that expects an empty list also rules out writes.
        if (!(p.size() == 4 && uint8_t(p.at(0)) == 0xDA && p.at(1) == 0))
            out.append(p);
    }
    return out;
}

// The absolute X/Y targets (mm) of the combined moves sent.
QVector<QPair<float, float>> visits(const RuidaTestPeer &peer)
{
    QVector<QPair<float, float>> out;
    for (const QByteArray &p : peer.payloads()) {
        // Three bytes of command and two 5-byte numbers make 13. Single-axis moves have another
        // second byte and are not seen here, so boards without the combined move need their own
        // check.
        if (p.size() >= 13 && p.startsWith(bytes({0xD9, 0x10, 0x00}))) {
            qint32 x = 0, y = 0;
            dspDecodeNumber35(p, 3, x);
            dspDecodeNumber35(p, 8, y);
            out.append({float(x) / 1000.0f, float(y) / 1000.0f});
        }
    }
    return out;
}

// Board words as the controller returns them from 0x057E. A rig built with one of them makes the
// protocol take on that board's differences in axes, lasers and rotary.
constexpr qint32 kKT332N = 0x77100000;
constexpr qint32 kRDC5121 = 0x70000000;
constexpr qint32 kRDC644XGLY = 0x65170000;
constexpr qint32 kRDLC320 = 0x32000000;

} // namespace

TEST(RuidaMotion, MovesAreByteExact)
{
    using Call = std::function<bool(Protocol_Ruida &)>;
    // A row holds a call, its expected result and every command it should send, in order. An empty
    // list means the call was refused before even the speed went out.
    struct Row
    {
        const char *name;
        qint32 board;
        Call call;
        bool result;
        QVector<QByteArray> sent;
    };
    // Speeds travel in micrometres per second, so 20 mm/s is 20000.
    const QByteArray speed20 = bytes({0xC9, 0x02}) + number35(20000);
    // Power off is sent for both lasers before a move, even on the one-laser RDC5121, so a power
    // left over from an earlier command cannot fire during it.
    const QByteArray off1 = bytes({0xC6, 0x01, 0x00, 0x00});
    const QByteArray off2 = bytes({0xC6, 0x21, 0x00, 0x00});
    // 50 % is round(50 x 163.83) = 8192; 20 % is 3277.
    const QByteArray half1 = bytes({0xC6, 0x01}) + number14(8192);
    const QByteArray half2 = bytes({0xC6, 0x21}) + number14(8192);
    // In a move the second byte names the axis (0 X, 1 Y, 2 Z, 3 U, 0x10 X and Y together) and the
    // third is 0 for absolute and 2 for relative.
    const Row rows[] = {
        {"relative X", 0x65000000, [](Protocol_Ruida &p) { return p.MoveX(10, 20, 0, false); }, true,
         {speed20, off1, off2, bytes({0xD9, 0x00, 0x02}) + number35(10000)}},
        {"absolute Y at half power", 0x65000000,
         [](Protocol_Ruida &p) { return p.MoveY(7.5f, 100, 50, true); }, true,
         {bytes({0xC9, 0x02}) + number35(100000), half1, half2,
          bytes({0xD9, 0x01, 0x00}) + number35(7500)}},
        {"relative negative X", 0x65000000,
         [](Protocol_Ruida &p) { return p.MoveX(-2.5f, 20, 0, false); }, true,
         {speed20, off1, off2, bytes({0xD9, 0x00, 0x02}) + number35(-2500)}},
        {"Z", 0x65000000, [](Protocol_Ruida &p) { return p.MoveZ(2, 20, 0, true); }, true,
         {speed20, off1, off2, bytes({0xD9, 0x02, 0x00}) + number35(2000)}},
        {"Z on the KT332N is its U output", kKT332N,
         [](Protocol_Ruida &p) { return p.MoveZ(2, 20, 0, true); }, true,
         {speed20, off1, off2, bytes({0xD9, 0x03, 0x00}) + number35(2000)}},
        {"relative U", 0x65000000, [](Protocol_Ruida &p) { return p.MoveU(90, 20, 0, false); }, true,
         {speed20, off1, off2, bytes({0xD9, 0x03, 0x02}) + number35(90000)}},
        {"move to", 0x65000000, [](Protocol_Ruida &p) { return p.MoveTo(100, 50, 20, 20, true); },
         true,
         {speed20, bytes({0xC6, 0x01}) + number14(3277), bytes({0xC6, 0x21}) + number14(3277),
          bytes({0xD9, 0x10, 0x00}) + number35(100000) + number35(50000)}},
        {"move to on the RDC5121 is two moves", kRDC5121,
         [](Protocol_Ruida &p) { return p.MoveTo(100, 50, 20, 0, true); }, true,
         {speed20, off1, off2, bytes({0xD9, 0x00, 0x00}) + number35(100000),
          bytes({0xD9, 0x01, 0x00}) + number35(50000)}},
        {"relative move to is refused", 0x65000000,
         [](Protocol_Ruida &p) { return p.MoveTo(1, 1, 20, 0, false); }, false, {}},
        {"three axes", 0x65000000,
         [](Protocol_Ruida &p) { return p.MoveToXYZ(10, 20, 3, 20, 5, 0, true); }, true,
         {speed20, off1, off2,
          bytes({0xD9, 0x10, 0x00}) + number35(10000) + number35(20000) + bytes({0xC9, 0x02})
              + number35(5000),
          bytes({0xD9, 0x02, 0x00}) + number35(3000)}},
        {"relative three axes are refused", 0x65000000,
         [](Protocol_Ruida &p) { return p.MoveToXYZ(1, 2, 3, 20, 5, 0, false); }, false, {}},
        {"home", 0x65000000, [](Protocol_Ruida &p) { return p.Home(20); }, true,
         {speed20, off1, off2, bytes({0xD9, 0x10, 0x00}) + number35(0) + number35(0)}},
        {"home at speed 0", 0x65000000, [](Protocol_Ruida &p) { return p.Home(0); }, false, {}},
        // -1 is the callers' "no laser": it must not wrap to 16220 (99 %).
        {"power -1 is off", 0x65000000, [](Protocol_Ruida &p) { return p.MoveX(1, 20, -1, true); },
         true, {speed20, off1, off2, bytes({0xD9, 0x00, 0x00}) + number35(1000)}},
        {"power above 100 is 100", 0x65000000,
         [](Protocol_Ruida &p) { return p.MoveX(1, 20, 300, true); }, true,
         {speed20, bytes({0xC6, 0x01, 0x7F, 0x7F}), bytes({0xC6, 0x21, 0x7F, 0x7F}),
          bytes({0xD9, 0x00, 0x00}) + number35(1000)}},
        {"a position that is not a number", 0x65000000,
         [](Protocol_Ruida &p) { return p.MoveX(std::nanf(""), 20, 0, true); }, false, {}},
    };
    for (const Row &r : rows) {
        // A new rig per row keeps the log to that row's commands and lets the board differ.
        RuidaRig rig(0x88, r.board);
        EXPECT_EQ(r.call(rig.protocol), r.result) << r.name;
        EXPECT_EQ(commandsOf(rig.peer), r.sent) << r.name;
    }
}

TEST(RuidaMotion, NothingMovesWhileAJobRuns)
{
    RuidaRig rig;
    // Status bit 0 set: a job is running. Not even the speed may go out, as it could change the
    // job under way.
    rig.peer.setMemory(0x0400, 1);
    EXPECT_FALSE(rig.protocol.MoveX(10, 20, 0, true));
    EXPECT_FALSE(rig.protocol.MoveTo(10, 20, 20, 0, true));
    EXPECT_FALSE(rig.protocol.Home(20));
    EXPECT_TRUE(commandsOf(rig.peer).isEmpty());
}

TEST(RuidaMotion, JogPressAndReleaseCodes)
{
    struct Row
    {
        qint32 board;
        bool mirrorX, mirrorY;
        char axis;
        float direction;
        // The two bytes that follow 0xD9 for starting and for stopping the axis, packed into one
        // number.
        int press, release;
    };
    const Row rows[] = {
        {0x65000000, false, false, 'X', 1, 0xD821, 0xD831},
        {0x65000000, true, false, 'X', 1, 0xD820, 0xD831}, // only the press is mirrored
        {0x65000000, false, false, 'X', -1, 0xD820, 0xD830},
        {0x65000000, false, false, 'Y', 0, 0xD822, 0xD832}, // 0 counts as positive
        {0x65000000, false, true, 'Y', 1, 0xD823, 0xD832},
        {0x65000000, true, true, 'Z', -1, 0xD825, 0xD835},
        {kKT332N, false, false, 'Z', 1, 0xD826, 0xD836},
        {0x65000000, false, false, 'A', -1, 0xD827, 0xD837},
    };
    for (const Row &r : rows) {
        RuidaRig rig(0x88, r.board);
        // Mirroring is read from the profile and swaps the press direction of X and Y; the Z row
        // has both flags set and is not affected.
        rig.profile.MirrorX = r.mirrorX;
        rig.profile.MirrorY = r.mirrorY;
        ASSERT_TRUE(rig.protocol.Jog(r.axis, r.direction, 25));
        ASSERT_TRUE(rig.protocol.StopJog(r.axis, r.direction));
        // 0xD821 goes out as D9 D8 21. The speed comes first, 25 mm/s as 25000, so the axis starts
        // at the requested speed; the release carries no speed.
        const QVector<QByteArray> sent = {bytes({0xC9, 0x02}) + number35(25000),
                                          bytes({0xD9, r.press >> 8, r.press & 0xFF}),
                                          bytes({0xD9, r.release >> 8, r.release & 0xFF})};
        EXPECT_EQ(commandsOf(rig.peer), sent) << r.axis << " " << r.direction;
    }
    RuidaRig rig;
    // An unknown axis: the speed is already out, nothing else follows.
    EXPECT_FALSE(rig.protocol.Jog('Q', 1, 25));
    EXPECT_FALSE(rig.protocol.StopJog('Q', 1));
    EXPECT_EQ(commandsOf(rig.peer), QVector<QByteArray>{bytes({0xC9, 0x02}) + number35(25000)});
}

TEST(RuidaMotion, ReleaseGetsThroughWhenTheStatusIsLost)
{
    RuidaRig rig;
    ASSERT_TRUE(rig.protocol.Jog('X', 1, 25));
    // Memory reads now go unanswered: a check before the release would keep the head moving.
    rig.peer.withholdReplies = true;
    EXPECT_TRUE(rig.protocol.StopJog('X', 1));
    EXPECT_EQ(commandsOf(rig.peer).last(), bytes({0xD9, 0xD8, 0x31}));
}

TEST(RuidaMotion, PositionRegisters)
{
    for (const qint32 board : {qint32(0x65000000), kKT332N}) {
        RuidaRig rig(0x88, board);
        // Positions are signed micrometres, one register per axis: -2000 reads as -2 mm.
        rig.peer.setMemory(0x0421, 12345);
        rig.peer.setMemory(0x0431, -2000);
        rig.peer.setMemory(0x0441, 3000);
        rig.peer.setMemory(0x0451, 4500);
        float x = 0, y = 0, z = 0, u = 0;
        ASSERT_TRUE(rig.protocol.GetPosition(x, y, z, u));
        EXPECT_FLOAT_EQ(x, 12.345f);
        EXPECT_FLOAT_EQ(y, -2.0f);
        // The KT332N reports its Z on the U register.
        EXPECT_FLOAT_EQ(z, board == kKT332N ? 4.5f : 3.0f);
        EXPECT_FLOAT_EQ(u, board == kKT332N ? 0.0f : 4.5f);
        x = y = 0;
        ASSERT_TRUE(rig.protocol.GetPositionXY(x, y));
        EXPECT_FLOAT_EQ(x, 12.345f);
        EXPECT_FLOAT_EQ(y, -2.0f);
        // On the KT332N the U output drives Z, so there is no separate axis left to jog or to
        // report.
        EXPECT_EQ(rig.protocol.CanJogAAxis(), board != kKT332N);
        EXPECT_EQ(rig.protocol.SupportsUAxis(), board != kKT332N);
    }
    RuidaRig rig;
    rig.peer.answerLimit = 0;
    // Values that no register holds, to show that a failed read does not write to the caller's
    // variables.
    float x = 7, y = 7, z = 7, u = 7;
    EXPECT_FALSE(rig.protocol.GetPosition(x, y, z, u));
    EXPECT_EQ(x, 7.0f);
}

namespace {

// A Ruida rig on a 600 x 400 mm bed with the head at (hx, hy).
struct FrameRig : RuidaRig
{
    // The head position goes into the position registers because a frame begins and ends there.
    // The float is rounded and not cut, so a value just below a whole micrometre does not lose
    // one.
    explicit FrameRig(qint32 board = 0x65000000, float hx = 0, float hy = 0) : RuidaRig(0x88, board)
    {
        // The bed size in the profile is what the bounds check compares a frame with.
        profile.Width = 600.0f;
        profile.Height = 400.0f;
        peer.setMemory(0x0421, qint32(std::lround(hx * 1000)));
        peer.setMemory(0x0431, qint32(std::lround(hy * 1000)));
    }
};

using Visits = QVector<QPair<float, float>>;

} // namespace

TEST(RuidaFraming, RectangleFromTheNearestCornerRoundAndBack)
{
    FrameRig rig;
    JobParameters params;
    // Mode 2 takes the coordinates as they are; modes 0 and 1 shift them, as the next test shows.
    params.originMode = 2;
    ASSERT_TRUE(rig.protocol.ShowFrame(Rect2(5, 5, 10, 20), params, 50, 0, false, false));
    // The rectangle is given as corner and size, so it spans (5, 5) to (15, 25). From the head at
    // (0, 0) the nearest corner is (5, 5); the frame goes round from there, closes, and returns to
    // the head.
    EXPECT_EQ(visits(rig.peer), Visits({{5, 5}, {15, 5}, {15, 25}, {5, 25}, {5, 5}, {0, 0}}));
    // Speed 0 for the way to the start, the tracing speed after it, 0 again for the way back.
    QVector<QByteArray> speeds;
    for (const QByteArray &c : commandsOf(rig.peer)) {
        if (c.startsWith(bytes({0xC9, 0x02})))
            speeds.append(c);
    }
    EXPECT_EQ(speeds, QVector<QByteArray>({bytes({0xC9, 0x02}) + number35(0),
                                           bytes({0xC9, 0x02}) + number35(50000),
                                           bytes({0xC9, 0x02}) + number35(0)}));
}

TEST(RuidaFraming, StartModesAndRepeatedPoints)
{
    struct Row
    {
        const char *name;
        int mode;
        float startX, startY;
        QVector<Point2> outline;
        Visits expected;
    };
    const Row rows[] = {
        // The head at (100, 50) is the job origin: the outline moves there, and its first
        // point, where the head already is, needs no move.
        {"current position", 0, 0, 0, {Point2(0, 0), Point2(10, 0), Point2(10, 10)},
         {{110, 50}, {110, 60}, {100, 50}}},
        // The user origin (200, 100) minus the origin point (5, 5).
        {"user origin", 1, 5, 5, {Point2(5, 5), Point2(15, 5)},
         {{200, 100}, {210, 100}, {200, 100}, {100, 50}}},
        // A closing point equal to the first is visited twice in a row but moved to once.
        {"repeated point", 2, 0, 0, {Point2(100, 50), Point2(110, 50), Point2(100, 50)},
         {{110, 50}, {100, 50}}},
    };
    for (const Row &r : rows) {
        FrameRig rig(0x65000000, 100, 50);
        // The user origin in micrometres, (200, 100) mm. It matters for the second row, where the
        // shift is (200, 100) - (5, 5) = (195, 95) and the point (15, 5) lands on (210, 100).
        rig.peer.setMemory(0x0424, 200000);
        rig.peer.setMemory(0x0434, 100000);
        JobParameters params;
        params.originMode = r.mode;
        params.startX = r.startX;
        params.startY = r.startY;
        ASSERT_TRUE(rig.protocol.ShowTightFrame(r.outline, params, 50, 0, false, false)) << r.name;
        // Points that equal the current position are left out. In the first row the closing point
        // is also the head's starting place, so the way back adds no move.
        EXPECT_EQ(visits(rig.peer), r.expected) << r.name;
    }
}

TEST(RuidaFraming, SingleAxisBoardMovesOnlyTheAxisThatChanges)
{
    FrameRig rig(kRDC5121);
    JobParameters params;
    ASSERT_TRUE(rig.protocol.ShowFrame(Rect2(5, 5, 10, 20), params, 50, 0, false, false));
    QVector<QByteArray> moves;
    for (const QByteArray &c : commandsOf(rig.peer)) {
        if (c.startsWith(char(0xD9)))
            moves.append(c);
    }
    auto x = [](int um) { return bytes({0xD9, 0x00, 0x00}) + number35(um); };
    auto y = [](int um) { return bytes({0xD9, 0x01, 0x00}) + number35(um); };
    // Going from (0, 0) to (5, 5) changes both axes and takes two moves, but each side of the
    // rectangle changes one and takes one. The way back takes two again, eight in all.
    EXPECT_EQ(moves, QVector<QByteArray>({x(5000), y(5000), x(15000), y(25000), x(5000),
                                          y(5000), x(0), y(0)}));
}

TEST(RuidaFraming, OutOfBoundsAsksFirst)
{
    struct Row { bool check; bool answer; bool asked; bool moved; };
    for (const Row &r : {Row{true, false, true, false}, Row{true, true, true, true},
                         Row{false, false, false, true}}) {
        FrameRig rig;
        rig.protocol.FrameBoundsCheck = r.check;
        AnsweringPrompter prompter;
        prompter.answer = r.answer;
        ProtocolPrompter::Install(&prompter);
        JobParameters params;
        // The first point is 0.1 mm left of the bed, enough to count as out of bounds.
        const bool ok = rig.protocol.ShowTightFrame({Point2(-0.1f, 0), Point2(10, 0)}, params, 50,
                                                    0, false, false);
        ProtocolPrompter::Install(nullptr);
        // Declining is no failure: the frame just does not run.
        EXPECT_TRUE(ok);
        EXPECT_EQ(!prompter.titles.isEmpty(), r.asked);
        if (r.asked) {
            EXPECT_EQ(prompter.titles, QStringList{QStringLiteral("Out of bounds")});
            EXPECT_EQ(prompter.texts, QStringList{QStringLiteral(
                                          "Running this frame might exceed the bounds of your "
                                          "machine - are you sure?")});
        }
        // The frame runs when the user agrees or when the check is switched off, in which case
        // nothing is asked.
        EXPECT_EQ(!visits(rig.peer).isEmpty(), r.moved);
    }
}

TEST(RuidaFraming, ARunningJobIsNotFramed)
{
    FrameRig rig;
    rig.peer.setMemory(0x0400, 1);
    JobParameters params;
    // Unlike a declined question, a busy controller is a failure, and no power or speed may reach
    // it.
    EXPECT_FALSE(rig.protocol.ShowFrame(Rect2(5, 5, 10, 20), params, 50, 10, false, false));
    EXPECT_TRUE(commandsOf(rig.peer).isEmpty());
}

TEST(RuidaFraming, FramePowerIsHeldToItsPercentage)
{
    // The last two values are out of range: -1 must count as off and 300 as 100 %.
    for (const float power : {0.0f, 20.0f, 100.0f, -1.0f, 300.0f}) {
        FrameRig rig;
        JobParameters params;
        ASSERT_TRUE(rig.protocol.ShowFrame(Rect2(5, 5, 10, 20), params, 50, power, false, false));
        ASSERT_TRUE(rig.protocol.MoveTo(1, 2, 20, power, true));
        ASSERT_TRUE(rig.protocol.MoveX(3, 20, power, true));
        const QVector<QByteArray> sent = commandsOf(rig.peer);
        expectRuidaFiresAtMost(sent, power, "Ruida frame and moves");
        // All four frame powers are sent, each the same word.
        int powers = 0;
        for (const QByteArray &c : sent)
            powers += c.startsWith(char(0xC6)) ? 1 : 0;
        // The frame sends four power records, a minimum and a maximum for each laser. Each of the
        // two moves sends two, so eight are expected.
        EXPECT_EQ(powers, 4 + 2 + 2) << power;
    }
    // 20 % is exactly round(20 x 163.83) = 3277 in every frame power.
    FrameRig rig;
    JobParameters params;
    ASSERT_TRUE(rig.protocol.ShowFrame(Rect2(5, 5, 10, 20), params, 50, 20, false, false));
    for (const int kind : {0x01, 0x02, 0x21, 0x22})
        EXPECT_TRUE(commandsOf(rig.peer).contains(bytes({0xC6, kind}) + number14(3277))) << kind;
}

TEST(RuidaFraming, WaitFollowsTheRunningAndFramingBits)
{
    FrameRig rig;
    // Bit 17 marks a frame in progress. Unlike bit 0 it does not stop a new frame from being sent,
    // but the wait at the end has to see it cleared.
    rig.peer.setMemory(0x0400, 1 << 17);
    // The bit is cleared from a second thread because ShowFrame, asked to wait by its last
    // argument, does not return until then.
    std::thread clear([&rig] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        rig.peer.setMemory(0x0400, 0);
    });
    JobParameters params;
    const bool ok = rig.protocol.ShowFrame(Rect2(5, 5, 10, 20), params, 50, 0, false, true);
    // Joined before the assertion: a failing ASSERT leaves the test, and destroying a thread that
    // is still joinable ends the whole process.
    clear.join();
    ASSERT_TRUE(ok);
    // The frame itself ran, then at least one status poll came after the bit was cleared.
    EXPECT_EQ(visits(rig.peer).size(), 6);
    // A controller that never reports the end is given up after the bound, with no failure.
    FrameRig stuck;
    stuck.peer.setMemory(0x0400, 1 << 17);
    // A short bound, as this status bit is not cleared and the wait would otherwise run to its
    // normal limit.
    stuck.protocol.frameWaitMs = 400;
    EXPECT_TRUE(stuck.protocol.ShowFrame(Rect2(5, 5, 10, 20), params, 50, 0, false, true));
    // A status read that fails during the wait is a failure.
    FrameRig lost;
    lost.peer.setMemory(0x0400, 1 << 17);
    // The replies stop only after 1.5 s, so the checks before the frame still pass and the failure
    // falls into the wait.
    std::thread silence([&lost] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        lost.peer.withholdReplies = true;
    });
    EXPECT_FALSE(lost.protocol.ShowFrame(Rect2(5, 5, 10, 20), params, 50, 0, false, true));
    silence.join();
}

namespace {

// The memory writes that reached the controller, as address and value.
QVector<QPair<int, qint32>> writesOf(const RuidaTestPeer &peer)
{
    QVector<QPair<int, qint32>> out;
    for (const QByteArray &p : peer.payloads()) {
        // A write is DA 01, the address and the value twice over: 4 + 5 + 5 = 14 bytes. One copy
        // is enough to read the value.
        if (p.size() == 14 && uint8_t(p.at(0)) == 0xDA && p.at(1) == 0x01) {
            qint32 v = 0;
            dspDecodeNumber35(p, 4, v);
            out.append({(uint8_t(p.at(2)) << 8) | uint8_t(p.at(3)), v});
        }
    }
    return out;
}

} // namespace

TEST(RuidaOrigin, UserOriginIsReadButNotSet)
{
    RuidaRig rig;
    rig.peer.setMemory(0x0424, 12500);
    rig.peer.setMemory(0x0434, 7250);
    float x = 0, y = 0;
    ASSERT_TRUE(rig.protocol.GetUserOrigin(x, y));
    EXPECT_FLOAT_EQ(x, 12.5f);
    EXPECT_FLOAT_EQ(y, 7.25f);
    // Setting and clearing the origin are refused on this protocol, without a command being sent.
    // Reads are filtered out of the list below, so the read above does not disturb it.
    EXPECT_FALSE(rig.protocol.SetUserOrigin());
    EXPECT_FALSE(rig.protocol.ClearUserOrigin());
    EXPECT_TRUE(commandsOf(rig.peer).isEmpty());
}

TEST(RuidaRotary, WritesChangeOnlyTheEnableBitAndEndWithTheResets)
{
    struct Row
    {
        qint32 board;
        int axis;
        bool accepted;
        bool readsResets;
    };
    // Which axis can carry the rotary depends on the board: axis 1 on the usual one, axis 3 on the
    // RDC644XG-LY. Each is tried with the other's axis too.
    for (const Row &r : {Row{0x65000000, 1, true, false}, Row{0x65000000, 3, false, false},
                         Row{kRDC644XGLY, 3, true, true}, Row{kRDC644XGLY, 1, false, false}}) {
        RuidaRig rig(0x88, r.board);
        // A mixed bit pattern with bit 0 clear. Enabling must give 0x5B and disabling 0x5A again,
        // so a write that dropped the other bits would show.
        rig.peer.setMemory(0x0226, 0x5A);
        // The board must be known before the axis questions, which are answered from the board
        // type and not from the controller.
        ASSERT_TRUE(rig.protocol.Identify());
        EXPECT_TRUE(rig.protocol.SupportsRotaryAxis(r.axis) == r.accepted);
        EXPECT_EQ(rig.protocol.RotaryAxisUnits(r.axis), r.accepted ? 2 : 0);
        // 32.01 mm is 32010 micrometres: rounded, not cut to 32009.
        EXPECT_EQ(rig.protocol.SetRotarySettings(true, r.axis, 200.0f, 32.01f), r.accepted);
        if (!r.accepted) {
            EXPECT_TRUE(writesOf(rig.peer).isEmpty()) << r.board << " axis " << r.axis;
            continue;
        }
        // The order counts: the enable word, then steps (200 as 200000) and diameter (32.01 as
        // 32010), and the two resets last.
        EXPECT_EQ(writesOf(rig.peer), (QVector<QPair<int, qint32>>{
                                          {0x0226, 0x5B}, {0x021F, 200000}, {0x0221, 32010},
                                          {0x0207, 0}, {0x020B, 0}}));
        int resetReads = 0;
        // The LY board has its two reset registers read as well as written, the other board only
        // written.
        for (const QByteArray &p : rig.peer.payloads())
            resetReads += (p == bytes({0xDA, 0x00, 0x02, 0x07}) || p == bytes({0xDA, 0x00, 0x02, 0x0B}));
        EXPECT_EQ(resetReads, r.readsResets ? 2 : 0);
        bool enabled = false;
        int axis = 0;
        float steps = 0, diameter = 0;
        ASSERT_TRUE(rig.protocol.GetRotarySettings(enabled, axis, steps, diameter));
        EXPECT_TRUE(enabled);
        EXPECT_EQ(axis, r.axis);
        EXPECT_FLOAT_EQ(steps, 200.0f);
        EXPECT_FLOAT_EQ(diameter, 32.01f);
        ASSERT_TRUE(rig.protocol.SetRotaryEnabled(false));
        ASSERT_TRUE(rig.protocol.GetRotaryEnabled(enabled));
        EXPECT_FALSE(enabled);
        // The five writes of the first call come first, so index 5 is the enable word written by
        // SetRotaryEnabled.
        EXPECT_EQ(writesOf(rig.peer).mid(5, 1), (QVector<QPair<int, qint32>>{{0x0226, 0x5A}}));
    }
}

TEST(RuidaRotary, RDLC320HasNoRotary)
{
    RuidaRig rig(0x88, kRDLC320);
    ASSERT_TRUE(rig.protocol.Identify());
    const int before = rig.peer.payloads().size();
    EXPECT_FALSE(rig.protocol.SupportsRotary());
    bool enabled = true;
    int axis = 0;
    float steps = 5, diameter = 5;
    // For a board without a rotary this still succeeds and reports "off" on axis 1, so callers
    // need no special case. The payload count shows that the answer does not come from the
    // controller.
    ASSERT_TRUE(rig.protocol.GetRotarySettings(enabled, axis, steps, diameter));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(axis, 1);
    EXPECT_EQ(rig.peer.payloads().size(), before) << "answered without asking the controller";
}

TEST(RuidaFocus, FocusCommandAndAxisMap)
{
    struct Row { float value; bool sent; };
    for (const Row &r : {Row{0.0f, false}, Row{2.5f, true}, Row{-1.0f, true}}) {
        RuidaRig rig;
        // Any value but 0 starts the focus run, and the command carries no distance: 2.5 and -1
        // send the same two bytes. 0 is refused before the status is read.
        EXPECT_EQ(rig.protocol.FocusZ(r.value), r.sent) << r.value;
        EXPECT_EQ(commandsOf(rig.peer), r.sent ? QVector<QByteArray>{bytes({0xD8, 0x2E})}
                                               : QVector<QByteArray>{});
        if (!r.sent)
            EXPECT_TRUE(rig.peer.payloads().isEmpty());
    }
    Protocol_Ruida ruida;
    // The map is built from the settings at hand: an axis appears only if its address is among
    // them, and 0x0061 stands for none.
    const QMap<QString, quint16> map = ruida.AxisMap({{0x0021, 1.0}, {0x0041, 2.0}, {0x0061, 3.0}});
    EXPECT_EQ(map, (QMap<QString, quint16>{{"X", 0x0021}, {"Z", 0x0041}}));
    EXPECT_TRUE(ruida.AxisMap({}).isEmpty());
}

TEST(RuidaInfo, CountersAndFirmwareText)
{
    RuidaRig rig;
    // The counters are whole seconds, except 0x0408, which is in milliseconds. 3725 s is 1:02:05,
    // and 90061 s is 25:01:01 because hours run on past a day.
    rig.peer.setMemory(0x0401, 3725);
    rig.peer.setMemory(0x0402, 90061);
    rig.peer.setMemory(0x0408, 65042);
    rig.peer.setMemory(0x0411, 60);
    rig.peer.setMemory(0x0403, 42);
    rig.peer.setMemory(0x0423, 1234);
    rig.peer.setMemory(0x0433, -5);
    rig.peer.setText(0x057F, "RDC6442G-V1.2");
    // The report is appended to what the caller already has, on a new line of its own.
    QString info = QStringLiteral("Before\n");
    ASSERT_TRUE(rig.protocol.ControllerInfo(info));
    EXPECT_EQ(info, QStringLiteral("Before\n"
                                   "Total 'on' time (HH:MM:SS): 1:02:05\n"
                                   "Total job processing time (HH:MM:SS): 25:01:01\n"
                                   "Previous job processing time (HH:MM:SS.msec): 0:01:05.042\n"
                                   "Total job 'laser on' time (HH:MM:SS): 0:01:00\n"
                                   "Total job count: 42\n"
                                   "X Total travel (M): 1234\n"
                                   "Y Total travel (M): -5\n"
                                   "Mainboard firmware version: RDC6442G-V1.2"));
    // A text far longer than any version is cut.
    rig.peer.setText(0x057F, QByteArray(300, 'V'));
    // The cut is needed because the text comes from the controller with a length of its own.
    QString longer;
    ASSERT_TRUE(rig.protocol.ControllerInfo(longer));
    EXPECT_TRUE(longer.endsWith(QStringLiteral(": ") + QString(Protocol_Ruida::kMaxFirmwareText, 'V')));

    // The milliseconds are padded with zeros: with blanks 42 ms would read "0:01:05. 42".
    struct Row { qint64 ms; const char *text; };
    for (const Row &r : {Row{3723456, "1:02:03.456"}, Row{65042, "0:01:05.042"}, Row{0, "0:00:00.000"},
                         Row{59999, "0:00:59.999"}})
        EXPECT_EQ(Protocol_Ruida::JobTimeText(r.ms), QString::fromLatin1(r.text)) << r.ms;
}

TEST(RuidaInfo, NothingIsAppendedWhenAReadFails)
{
    RuidaRig rig;
    // Stopping the peer fails the reads. The text is put together only after they have all
    // succeeded, so the caller does not get half a report.
    rig.peer.stop();
    QString info = QStringLiteral("kept");
    EXPECT_FALSE(rig.protocol.ControllerInfo(info));
    EXPECT_EQ(info, QStringLiteral("kept"));
}

TEST(RuidaDynamics, LimitsFromTheControllerSettings)
{
    // Accel factor 50 %, cut acceleration 8000 and X axis 5000: 2500, Z 1000 x 0.5.
    QMap<int, QVariant> settings{{0x0023, 450.0}, {0x0033, 350.0}, {0x0005, 300.0},
                                 {0x0202, 8000.0}, {0x0025, 5000.0}, {0x0035, 9000.0},
                                 {0x021A, 50.0},   {0x0225, 20000.0}, {0x0235, 1000.0}};
    // The settings are keyed by register address and are already in mm, mm/s and mm/s2, as
    // ReadSettings returns them.
    MachineDynamics d;
    ASSERT_TRUE(Protocol_Ruida::DynamicsFromSettings(settings, d));
    EXPECT_FLOAT_EQ(d.maxSpeedX, 450.0f);
    EXPECT_FLOAT_EQ(d.maxSpeedY, 350.0f);
    EXPECT_FLOAT_EQ(d.rapidSpeed, 300.0f);
    EXPECT_FLOAT_EQ(d.maxAccelX, 2500.0f);
    // The cut acceleration caps each axis before the factor is applied: min(8000, 9000) x 0.5 =
    // 4000 for Y.
    EXPECT_FLOAT_EQ(d.maxAccelY, 4000.0f);
    // The value at 0x0235 is used for the Z limit here and again for the Y scan acceleration
    // below.
    EXPECT_FLOAT_EQ(d.maxAccelZ, 500.0f);
    // The scan accelerations take no factor: min(20000, 5000) x 0.925, min(1000, 9000) x 0.925.
    EXPECT_FLOAT_EQ(d.scanAccelX, 4625.0f);
    EXPECT_FLOAT_EQ(d.scanAccelY, 925.0f);
    // Engraving X 20000 and X axis 10000 give 9250.
    settings[0x0025] = 10000.0;
    // The factor is optional, so removing it does not fail the call, unlike the scan value removed
    // further down.
    settings.remove(0x021A);
    ASSERT_TRUE(Protocol_Ruida::DynamicsFromSettings(settings, d));
    EXPECT_FLOAT_EQ(d.scanAccelX, 9250.0f);
    EXPECT_FLOAT_EQ(d.maxAccelX, 8000.0f) << "no factor, no scaling";
    // A missing value fails; what came before it is kept, the rest is the defaults.
    settings.remove(0x0235);
    ASSERT_FALSE(Protocol_Ruida::DynamicsFromSettings(settings, d));
    EXPECT_FLOAT_EQ(d.maxSpeedX, 450.0f);
    EXPECT_FLOAT_EQ(d.scanAccelX, MachineDynamics().scanAccelX);
}

// ---- controller files ----

namespace {

using Files = QVector<Protocol::FileEntry>;

QByteArray zeroEnded(const char *name)
{
    // The zero is appended separately because a QByteArray made from a C string stops before it.
    // The protocol keeps the zero in the names it lists.
    return QByteArray(name) + QByteArray(1, '\0');
}

int countOf(const RuidaTestPeer &peer, const QByteArray &prefix)
{
    int n = 0;
    for (const QByteArray &p : peer.payloads())
        n += p.startsWith(prefix) ? 1 : 0;
    return n;
}

} // namespace

TEST(RuidaFiles, ListWithAndWithoutTimes)
{
    RuidaRig rig;
    rig.peer.setFiles({"A.RD", "JOB2"});
    // Run times are in milliseconds, one register per file starting at 0x0711. 3723004 is
    // 1:02:03.004, and a time below an hour drops the hours: 59999 is 0:59.999.
    rig.peer.setMemory(0x0711, 3723004);
    rig.peer.setMemory(0x0712, 59999);
    Files files;
    ASSERT_TRUE(rig.protocol.ListFiles(files, true));
    EXPECT_EQ(files, Files({{zeroEnded("A.RD"), "1:02:03.004"}, {zeroEnded("JOB2"), "0:59.999"}}));
    files.clear();
    ASSERT_TRUE(rig.protocol.ListFiles(files, false));
    EXPECT_EQ(files, Files({{zeroEnded("A.RD"), ""}, {zeroEnded("JOB2"), ""}}));
    EXPECT_FALSE(rig.protocol.progress.isOpen());

    RuidaRig empty;
    files.clear();
    ASSERT_TRUE(empty.protocol.ListFiles(files, true));
    EXPECT_TRUE(files.isEmpty());

    // More files than a controller holds is a garbled count: no name is asked for.
    RuidaRig garbled;
    // A controller holds up to 99 files, so 150 has to be refused before 150 names are read.
    garbled.peer.setFiles(QVector<QByteArray>(150, "X"));
    EXPECT_FALSE(garbled.protocol.ListFiles(files, true));
    EXPECT_EQ(countOf(garbled.peer, bytes({0xE8, 0x01})), 0);
}

TEST(RuidaFiles, FileNumbersOnTheWire)
{
    struct Row
    {
        const char *name;
        std::function<bool(Protocol_Ruida &)> call;
        QByteArray sent;
    };
    // Callers count from 0 and the controller from 1, and the number is split into two 7-bit
    // bytes: index 200 is file 201 = 1 x 128 + 73, or 01 49. File 0 stands for all files, used by
    // the last row.
    const Row rows[] = {
        {"run index 0", [](Protocol_Ruida &p) { return p.RunFileByIndex(0); },
         bytes({0xE8, 0x03, 0x00, 0x01})},
        {"run index 200", [](Protocol_Ruida &p) { return p.RunFileByIndex(200); },
         bytes({0xE8, 0x03, 0x01, 0x49})},
        {"run time of index 1", [](Protocol_Ruida &p) { return p.CalcFileTimeByIndex(1); },
         bytes({0xE8, 0x04, 0x00, 0x02})},
        {"run by name", [](Protocol_Ruida &p) { return p.RunFileByName("JOB2"); },
         bytes({0xE8, 0x03, 0x00, 0x02})},
        {"run time by name", [](Protocol_Ruida &p) { return p.CalcFileTimeByName("A.RD"); },
         bytes({0xE8, 0x04, 0x00, 0x01})},
        {"delete all", [](Protocol_Ruida &p) { return p.DeleteAllFiles(); },
         bytes({0xE8, 0x00, 0x00, 0x00, 0x00, 0x00})},
    };
    for (const Row &r : rows) {
        RuidaRig rig;
        rig.peer.setFiles({"A.RD", "JOB2"});
        ASSERT_TRUE(r.call(rig.protocol)) << r.name;
        // Looking a name up sends list requests first, so only the last command is compared.
        EXPECT_EQ(commandsOf(rig.peer).last(), r.sent) << r.name;
        EXPECT_FALSE(rig.protocol.progress.isOpen()) << r.name;
    }
}

TEST(RuidaFiles, RefusedWithoutSendingTheCommand)
{
    RuidaRig rig;
    rig.peer.setFiles({"A.RD"});
    EXPECT_FALSE(rig.protocol.RunFileByName("MISSING"));
    EXPECT_FALSE(rig.protocol.DeleteFileByName("MISSING"));
    // A partial name is no match: "A.R" must not run or time "A.RD".
    EXPECT_FALSE(rig.protocol.CalcFileTimeByName("A.R"));
    EXPECT_FALSE(rig.protocol.RunFileByIndex(-1));
    QByteArray data;
    EXPECT_FALSE(rig.protocol.DownloadFileByName("A.RD", data));
    // Set only now. With a job running from the start, the refusals above would pass for the wrong
    // reason.
    rig.peer.setMemory(0x0400, 1); // a job runs
    EXPECT_FALSE(rig.protocol.RunFileByIndex(0));
    EXPECT_FALSE(rig.protocol.DeleteAllFiles());
    for (const int b1 : {0x00, 0x03, 0x04})
        EXPECT_EQ(countOf(rig.peer, bytes({0xE8, b1})), 0) << b1;
    EXPECT_EQ(rig.peer.files().size(), 1);
}

TEST(RuidaFiles, DeletionWaitsForTheController)
{
    // busyReads is how many status reads still show the controller busy after a delete; -1 keeps
    // it busy for good. waitMs bounds the wait, so only the last row runs into it.
    struct Row { const char *name; int busyReads; bool cancel; int waitMs; bool result; };
    const Row rows[] = {
        {"answers at once", 0, false, 60000, true},
        {"busy for two reads", 2, false, 60000, true},
        {"cancelled", -1, true, 60000, false},
        {"never answers", -1, false, 1500, false},
    };
    for (const Row &r : rows) {
        RuidaRig rig;
        rig.peer.setFiles({"A", "B", "C"});
        rig.peer.busyReadsAfterDelete = r.busyReads;
        rig.protocol.deleteWaitMs = r.waitMs;
        // The connection is tied to this object, which is declared after the rig and so goes away
        // first and takes the lambda with it.
        QObject context;
        if (r.cancel) {
            // The cancel is raised from inside the progress signal, so it arrives while the
            // protocol is waiting and not before the command has been sent.
            QObject::connect(&rig.protocol.progress, &DspTransferProgress::transferProgressChanged,
                             &context, [&rig](int value, const QString &) {
                                 if (value == 501)
                                     rig.protocol.progress.Cancel();
                             });
        }
        EXPECT_EQ(rig.protocol.DeleteFileByIndex(1), r.result) << r.name;
        // The controller took the command in every case.
        EXPECT_EQ(rig.peer.files(), (QVector<QByteArray>{"A", "C"})) << r.name;
        EXPECT_FALSE(rig.protocol.progress.isOpen()) << r.name;
        // The user is told only when the wait ran out; someone who cancelled knows already.
        const bool told = rig.messages.all().contains(
            QStringLiteral("The controller did not confirm the file deletion"));
        EXPECT_EQ(told, !r.result && !r.cancel) << r.name;
    }
}

TEST(RuidaFiles, UploadWithoutAConnectionShowsNothing)
{
    Protocol_Ruida p;
    AnsweringPrompter prompter;
    ProtocolPrompter::Install(&prompter);
    // The missing connection has to be noticed before the name dialog, or the user would type a
    // name for nothing.
    EXPECT_EQ(p.UploadFile(QByteArray(10, 'x'), false, false), 2);
    ProtocolPrompter::Install(nullptr);
    EXPECT_TRUE(prompter.titles.isEmpty());
    EXPECT_TRUE(p.CanSendFile());
    EXPECT_TRUE(p.CanCalcFileTime());
    EXPECT_FALSE(p.CanDownloadFiles());
    EXPECT_TRUE(p.FilesByIndex());
}

// ---- controller settings ----

namespace {

// Two more board words. These boards have longer settings tables, and the second one also has a
// second tube type.
constexpr qint32 kRDC6445S = 0x79100000;
constexpr qint32 kRDC6445GAEON = 0x72050000;

using Words = QVector<QPair<quint16, qint32>>;

// The addresses of the last n memory reads the controller received.
QVector<quint16> lastReads(const RuidaTestPeer &peer, int n)
{
    QVector<quint16> reads;
    for (const QByteArray &p : peer.payloads()) {
        if (p.size() == 4 && uint8_t(p.at(0)) == 0xDA && p.at(1) == 0)
            reads.append(quint16((uint8_t(p.at(2)) << 8) | uint8_t(p.at(3))));
    }
    // Identification and status reads come first in the log, so the settings reads are taken from
    // the end. The lower bound of 0 covers a log with fewer than n reads.
    return reads.mid(qMax(0, reads.size() - n));
}

// The two zero writes that end a successful WriteSettings or WriteScanOffsets. Their absence shows
// that a write stopped early.
QVector<QPair<int, qint32>> closingPair() { return {{0x0207, 0}, {0x020B, 0}}; }

} // namespace

TEST(RuidaSettings, TableAndDecoderAgreePerBoard)
{
    // rows is the size of the table shown to the user and addresses the number of registers read
    // for it. They differ because one register can feed several rows.
    struct Row
    {
        qint32 board;
        int rows;
        int returnChoices;
        int addresses;
        bool tube2;
    };
    for (const Row &r : {Row{0x65000000, 118, 3, 78, false}, Row{kRDC6445S, 132, 4, 90, false},
                         Row{kRDC6445GAEON, 133, 4, 90, true}}) {
        RuidaRig rig(0x88, r.board);
        QVector<int> opened;
        QStringList labels;
        QObject::connect(&rig.protocol.progress, &DspTransferProgress::transferProgressOpened,
                         [&](int maximum, const QString &label, bool) {
                             opened.append(maximum);
                             labels.append(label);
                         });
        ASSERT_TRUE(rig.protocol.Identify());
        EXPECT_TRUE(rig.protocol.HasSettingsTable());
        QVector<MachineSetting> table{MachineSetting()};
        rig.protocol.SettingsTable(table);
        EXPECT_EQ(table.size(), r.rows) << r.board;
        // An entry with an address no board uses, to show below that old content does not survive
        // a read.
        QMap<int, QVariant> values{{0x7777, 1}};
        ASSERT_TRUE(rig.protocol.ReadSettings(values)) << r.board;
        EXPECT_FALSE(values.contains(0x7777)) << "the map is refilled, not added to";
        // The progress maximum is the number of registers, one step for each read.
        EXPECT_EQ(opened, QVector<int>{r.addresses});
        EXPECT_EQ(labels, QStringList{"Reading controller settings..."});
        EXPECT_FALSE(rig.protocol.progress.isOpen());
        const QVector<quint16> expected = Protocol_Ruida::SettingAddresses(rig.protocol.boardType);
        ASSERT_EQ(expected.size(), r.addresses);
        // The read order is compared as well as the set, since the log is matched against the list
        // entry by entry.
        EXPECT_EQ(lastReads(rig.peer, r.addresses), expected);
        EXPECT_EQ(expected.mid(0, 3), (QVector<quint16>{0x0005, 0x020A, 0x0203}));
        EXPECT_EQ(expected.mid(32, 9),
                  (QVector<quint16>{0x0021, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028,
                                    0x0029, 0x002A}));
        EXPECT_EQ(expected.at(77), 0x001D);

        QSet<int> rowIds;
        for (const MachineSetting &s : table) {
            if (s.kind == MachineSetting::Group) {
                // Group headings carry ids of 0 or below, so they cannot be taken for a register
                // address.
                EXPECT_LE(s.id, 0) << qPrintable(s.name);
                continue;
            }
            rowIds.insert(s.id);
            // A row without a decoded value would be shown with nothing behind it, so the table
            // and the decoder have to cover the same ids.
            EXPECT_TRUE(values.contains(s.id)) << qPrintable(s.name) << " " << r.board;
            if (s.name == "Return Position")
                EXPECT_EQ(s.choices.size(), r.returnChoices);
        }
        // Ids no row names: the register words and axis bits 8 and 14.
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (rowIds.contains(it.key()))
                continue;
            // A field's id holds the register in its upper 16 bits and a selector for the bits in
            // the lower 16: 0x00300008 is selector 8 of register 0x0030.
            const int reg = it.key() >> 16, sel = it.key() & 0xFFFF;
            const bool registerWord = QList<int>{0x0004, 0x0010, 0x0020, 0x0030, 0x0040, 0x0050,
                                                 0x0226, 0x030F}.contains(it.key());
            // On the four axis registers the selector is not a mask: selector n stands for bit n +
            // 7, so 1 and 7 are the bits 8 and 14.
            const bool axisBit = (reg == 0x20 || reg == 0x30 || reg == 0x40 || reg == 0x50)
                && (sel == 1 || sel == 7);
            EXPECT_TRUE(registerWord || axisBit) << std::hex << it.key() << " " << r.board;
        }
        // The second tube type must be decoded for the one board that has it, or it would appear
        // for boards where the bits mean nothing to the user.
        EXPECT_EQ(values.contains(0x0010000C), r.tube2);
    }
}

TEST(RuidaSettings, CodecPerAddressClass)
{
    // One row per class of address: the word read, its value, a value written and its word.
    struct Row
    {
        quint16 address;
        qint32 word;
        QVariant read;
        QVariant written;
        qint32 writtenWord;
    };
    // Each row goes both ways, and the value written may differ from the one read, so that
    // rounding is tested too. The address alone decides the scale.
    const Row rows[] = {
        // Thousandths: -500 is -0.5; 1.001 and a 2.3 mm/s speed round to their own thousandths.
        {0x002B, -500, -0.5, -0.5, -500},
        {0x0202, 8000000, 8000.0, 1.001, 1001},
        {0x0224, 2300, 2.3, 2.3, 2300},
        {0x0352, 1, 0.001, 100.0009, 100001},
        // Tenths: 2.55 x 10 is just below 25.5 in binary, so it stays 25.
        {0x000B, 25, 2.5, 2.55, 25},
        // Millionths: a step length of 6.25 um.
        {0x0031, 6250000, 6.25, 6.25, 6250000},
        // Integers.
        {0x0011, 20000, 20000, 20000, 20000},
        // The return position sits above bit 13; the low bits are not kept.
        {0x0200, 0x8000 | 0x1234, 2, 2, 0x8000},
        {0x0200, -0x4000, -1, 3, 0xC000},
    };
    for (const Row &r : rows) {
        QMap<int, QVariant> values;
        // One word in and one key out: these addresses have no bit fields, so a single entry is
        // expected.
        Protocol_Ruida::DecodeSettings({{r.address, r.word}}, 5, values);
        ASSERT_EQ(values.keys(), QList<int>{r.address}) << std::hex << r.address;
        if (r.read.type() == QVariant::Double)
            EXPECT_DOUBLE_EQ(values.value(r.address).toDouble(), r.read.toDouble()) << std::hex << r.address;
        else
            EXPECT_EQ(values.value(r.address).toInt(), r.read.toInt()) << std::hex << r.address;
        Words words;
        ASSERT_TRUE(Protocol_Ruida::EncodeSettings({{r.address, r.written}}, words));
        EXPECT_EQ(words, (Words{{r.address, r.writtenWord}})) << std::hex << r.address;
    }
    // Values that do not fit a word are refused, never wrapped.
    Words words{{1, 1}};
    // The limit is that of a signed 32-bit word after scaling: 3.0e6 x 1000, 2200 x 1000000 and
    // 200000 shifted up by 14 bits are all above 2147483647. A value that is not a number and a
    // text fail as well.
    for (const QMap<int, QVariant> &bad :
         {QMap<int, QVariant>{{0x0005, 3.0e6}}, QMap<int, QVariant>{{0x0021, 2200.0}},
          QMap<int, QVariant>{{0x0011, 1.0e10}}, QMap<int, QVariant>{{0x0005, std::nan("")}},
          QMap<int, QVariant>{{0x0200, 200000}}, QMap<int, QVariant>{{0x0005, QStringLiteral("x")}}}) {
        EXPECT_FALSE(Protocol_Ruida::EncodeSettings(bad, words)) << bad.firstKey();
    }
    // Addresses outside the codec are not written.
    ASSERT_TRUE(Protocol_Ruida::EncodeSettings({{0x0300, 5}, {-1, 2}, {0x0001, 7}}, words));
    // The entry the list started with is gone too, so the result is filled afresh and not added
    // to.
    EXPECT_TRUE(words.isEmpty());
}

TEST(RuidaSettings, RegisterFields)
{
    // Reading: one-bit fields are bools, the multi-bit fields integers.
    QMap<int, QVariant> v;
    Protocol_Ruida::DecodeSettings({{0x0010, 0xA406}, {0x0030, 0x8200}, {0x030F, 0x0409},
                                    {0x0004, 0x0221}, {0x0226, 0x0005}},
                                   5, v);
    EXPECT_EQ(v.value(0x0010).toInt(), 0xA406);
    // The selector of this register is the mask itself. 0xA406 ends in binary 0110; mask 3 gives
    // 2, and mask 0x0400 picks bit 10 and is shifted down to 1.
    EXPECT_EQ(v.value(0x00100003).toInt(), 2);
    EXPECT_EQ(v.value(0x00100400).toInt(), 1);
    EXPECT_EQ(v.value(0x00108000), QVariant(true));
    EXPECT_EQ(v.value(0x00104000), QVariant(false));
    EXPECT_EQ(v.value(0x00102000), QVariant(true));
    EXPECT_FALSE(v.contains(0x0010000C)) << "only the AEON board has a second tube type";
    // Here the selector counts from bit 8: 0x8200 has bits 15 and 9 set, which are selectors 8 and
    // 2, while selector 3 is bit 10 and clear.
    EXPECT_EQ(v.value(0x00300008), QVariant(true));
    EXPECT_EQ(v.value(0x00300002), QVariant(true));
    EXPECT_EQ(v.value(0x00300003), QVariant(false));
    // Mask 0x0600 covers bits 9 and 10. Of 0x0409 it leaves 0x0400, which is 2 after the shift.
    EXPECT_EQ(v.value(0x030F0600).toInt(), 2);
    EXPECT_EQ(v.value(0x030F0001), QVariant(true));
    EXPECT_EQ(v.value(0x030F0008), QVariant(true));
    EXPECT_EQ(v.value(0x00040200), QVariant(true));
    EXPECT_EQ(v.value(0x00040020), QVariant(true));
    EXPECT_EQ(v.value(0x00040002), QVariant(false));
    EXPECT_EQ(v.value(0x02260004), QVariant(true));
    QMap<int, QVariant> aeon;
    // Board type 18 has the second tube field at mask 0x000C, so 0x0008 is read as 2.
    Protocol_Ruida::DecodeSettings({{0x0010, 0x0008}}, 18, aeon);
    EXPECT_EQ(aeon.value(0x0010000C).toInt(), 2);

    // Writing: each field starts from the register word and is held to its own bits.
    struct Row
    {
        const char *what;
        QMap<int, QVariant> values;
        Words words;
    };
    // Values too wide for their field are masked and must not spill into the neighbour: tube type
    // 5 is binary 101 and its two bits take 01. Air assist 7 fills bits 9 and 10 only, and the
    // other bits of the register word stay.
    const Row rows[] = {
        {"tube type 5 keeps bit 2", {{0x0010, 0x0000}, {0x00100003, 5}}, {{0x0010, 0x0001}}},
        {"tube 2 type 7 keeps bit 4", {{0x0010, 0x0000}, {0x0010000C, 7}}, {{0x0010, 0x000C}}},
        {"engraving mode 2 keeps bit 11", {{0x0010, 0x0400}, {0x00100400, 2}}, {{0x0010, 0x0000}}},
        {"air assist 7 keeps bit 11", {{0x030F, 0x0001}, {0x030F0600, 7}}, {{0x030F, 0x0601}}},
        {"bits set and cleared", {{0x0004, 0x0001}, {0x00040001, false}, {0x00040400, 1}},
         {{0x0004, 0x0400}}},
        {"axis bit 15", {{0x0050, 0x0103}, {0x00500008, true}}, {{0x0050, 0x8103}}},
        {"unknown selector leaves the word", {{0x0050, 0x0103}, {0x00500009, true}, {0x00500000, true}},
         {{0x0050, 0x0103}}},
        {"scalars first, registers in their order",
         {{0x030F, 0}, {0x030F0001, true}, {0x0020, 0}, {0x00200008, true}, {0x0226, 0},
          {0x02260001, true}, {0x0005, 200.0}, {0x0021, 1.0}},
         {{0x0005, 200000}, {0x0021, 1000000}, {0x0020, 0x8000}, {0x0226, 1}, {0x030F, 1}}},
    };
    for (const Row &r : rows) {
        Words words;
        ASSERT_TRUE(Protocol_Ruida::EncodeSettings(r.values, words)) << r.what;
        EXPECT_EQ(words, r.words) << r.what;
    }
    // A field without its register word would rebuild the register from 0.
    Words words;
    // Writing from 0 would clear the register's other settings, so the encoder refuses and
    // RegistersWithoutWord names the words to fetch first. 0x0040 brings its word and 0x0099 is no
    // register of the codec, so only 0x0030 is listed.
    EXPECT_FALSE(Protocol_Ruida::EncodeSettings({{0x00300008, true}}, words));
    EXPECT_EQ(Protocol_Ruida::RegistersWithoutWord({{0x00300008, true}, {0x00400008, true},
                                                    {0x0040, 0}, {0x00990001, true}}),
              QVector<quint16>{0x0030});
}

TEST(RuidaSettings, WritesReachTheController)
{
    {
        // Changing only Y "Enable Homing" writes that word alone, then the closing pair.
        RuidaRig rig;
        rig.peer.setMemory(0x0030, 0x2A00);
        QMap<int, QVariant> read;
        ASSERT_TRUE(rig.protocol.ReadSettings(read));
        // The word read before goes in together with the changed field. Selector 8 is bit 15, so
        // 0x2A00 becomes 0xAA00 and the other bits are returned as they were.
        ASSERT_TRUE(rig.protocol.WriteSettings({{0x0030, read.value(0x0030)}, {0x00300008, true}}));
        EXPECT_EQ(writesOf(rig.peer),
                  (QVector<QPair<int, qint32>>{{0x0030, 0xAA00}} + closingPair()));
    }
    {
        // -0.5 mm of backlash on the wire: the 35-bit number of -500.
        RuidaRig rig;
        QStringList labels;
        QObject::connect(&rig.protocol.progress, &DspTransferProgress::transferProgressOpened,
                         [&](int, const QString &label, bool) { labels.append(label); });
        ASSERT_TRUE(rig.protocol.WriteSettings({{0x002B, -0.5}, {0x0200, 2}}));
        EXPECT_EQ(labels, QStringList{"Writing controller settings..."});
        QVector<QByteArray> writes;
        for (const QByteArray &p : rig.peer.payloads()) {
            if (p.startsWith(bytes({0xDA, 0x01})))
                writes.append(p);
        }
        ASSERT_EQ(writes.size(), 4);
        // The value is sent twice in a row. -500 is 0xFFFFFE0C in 32 bits, which leaves four ones
        // for the top group.
        EXPECT_EQ(writes[0], bytes({0xDA, 0x01, 0x00, 0x2B, 0x0F, 0x7F, 0x7F, 0x7C, 0x0C, 0x0F, 0x7F,
                                    0x7F, 0x7C, 0x0C}));
        EXPECT_EQ(writesOf(rig.peer),
                  (QVector<QPair<int, qint32>>{{0x002B, -500}, {0x0200, 0x8000}} + closingPair()));
    }
    {
        // An empty map writes only the closing pair.
        RuidaRig rig;
        ASSERT_TRUE(rig.protocol.WriteSettings({}));
        EXPECT_EQ(writesOf(rig.peer), closingPair());
    }
    {
        // A field whose register word the map lacks: the word is read from the controller first.
        RuidaRig rig;
        rig.peer.setMemory(0x0040, 0x1300);
        // The peer holds 0x1300, so setting bit 15 must give 0x9300. A result of 0x8000 would mean
        // the word had not been fetched.
        ASSERT_TRUE(rig.protocol.WriteSettings({{0x00400008, true}}));
        EXPECT_EQ(writesOf(rig.peer), (QVector<QPair<int, qint32>>{{0x0040, 0x9300}} + closingPair()));
    }
    {
        // A value that does not fit sends nothing.
        RuidaRig rig;
        // The first value would fit, but the whole map is encoded before the link is used, so a
        // bad value cannot leave the settings half written.
        EXPECT_FALSE(rig.protocol.WriteSettings({{0x0005, 1.0}, {0x0011, 1.0e12}}));
        EXPECT_TRUE(rig.peer.payloads().isEmpty());
    }
}

TEST(RuidaSettings, FailuresStopWhereTheyHappen)
{
    // How many packets the identification before a write takes.
    int before = 0;
    {
        RuidaRig rig;
        ASSERT_TRUE(rig.protocol.WriteSettings({}));
        // An empty write sends just the two closing words, so the rest of the log is what comes
        // before them. The limits below are counted from here.
        before = rig.peer.payloads().size() - 2;
    }
    {
        // The second write goes unacknowledged: no closing pair.
        RuidaRig rig;
        // One answer beyond the preparation: the first write is acknowledged and the second is
        // not. Both are in the log because the peer records what it receives, answered or not.
        rig.peer.answerLimit = before + 1;
        EXPECT_FALSE(rig.protocol.WriteSettings({{0x0005, 100.0}, {0x0201, 10.0}}));
        EXPECT_EQ(writesOf(rig.peer), (QVector<QPair<int, qint32>>{{0x0005, 100000}, {0x0201, 10000}}));
        EXPECT_FALSE(rig.protocol.progress.isOpen());
    }
    {
        // A read that fails part way leaves the map as it was.
        RuidaRig rig;
        // Far enough in that some of the 78 registers have been read, and short of the last.
        // Values are gathered aside until all are there.
        rig.peer.answerLimit = before + 40;
        QMap<int, QVariant> values{{0x0005, 12.0}};
        EXPECT_FALSE(rig.protocol.ReadSettings(values));
        EXPECT_EQ(values, (QMap<int, QVariant>{{0x0005, 12.0}}));
        EXPECT_FALSE(rig.protocol.progress.isOpen());
    }
    {
        // A running job: nothing is read or written, no progress shown.
        RuidaRig rig;
        rig.peer.setMemory(0x0400, 1);
        int opened = 0;
        QObject::connect(&rig.protocol.progress, &DspTransferProgress::transferProgressOpened,
                         [&](int, const QString &, bool) { ++opened; });
        // The map starts empty and the progress must not open: the running job is noticed before
        // the dialog is shown.
        QMap<int, QVariant> values;
        EXPECT_FALSE(rig.protocol.ReadSettings(values));
        EXPECT_FALSE(rig.protocol.WriteSettings({{0x0005, 100.0}}));
        EXPECT_TRUE(writesOf(rig.peer).isEmpty());
        EXPECT_EQ(opened, 0);
    }
}

TEST(RuidaDynamics, ReadThroughTheControllerSettings)
{
    RuidaRig rig;
    // The same values as in the test above, but as raw register words: speeds and accelerations in
    // thousandths, the factor as a plain percentage.
    for (const auto &w : {qMakePair(0x0023, 450000), qMakePair(0x0033, 350000),
                          qMakePair(0x0005, 300000), qMakePair(0x0202, 8000000),
                          qMakePair(0x0025, 5000000), qMakePair(0x0035, 9000000),
                          qMakePair(0x021A, 50), qMakePair(0x0225, 20000000),
                          qMakePair(0x0235, 1000000)})
        rig.peer.setMemory(quint16(w.first), w.second);
    MachineDynamics d;
    ASSERT_TRUE(rig.protocol.ReadMachineDynamics(d));
    EXPECT_FLOAT_EQ(d.maxSpeedX, 450.0f);
    EXPECT_FLOAT_EQ(d.rapidSpeed, 300.0f);
    EXPECT_FLOAT_EQ(d.maxAccelX, 2500.0f);
    EXPECT_FLOAT_EQ(d.maxAccelZ, 500.0f);
    rig.peer.setMemory(0x0025, 10000000);
    ASSERT_TRUE(rig.protocol.ReadMachineDynamics(d));
    // The X axis now allows 10000, below the engraving limit of 20000, and 10000 x 0.925 = 9250.
    EXPECT_FLOAT_EQ(d.scanAccelX, 9250.0f);
    // A failed read leaves the record untouched.
    rig.peer.stop();
    MachineDynamics untouched;
    untouched.maxSpeedX = 123.0f;
    // The peer is gone, so the settings cannot be read and the record keeps what the caller put
    // there.
    EXPECT_FALSE(rig.protocol.ReadMachineDynamics(untouched));
    EXPECT_FLOAT_EQ(untouched.maxSpeedX, 123.0f);
}

// ---- scanning offsets ----

TEST(RuidaScanOffsets, HeaderAndShiftWords)
{
    // A table header is the marker 0x778855 with the number of entries in the low byte, 0 to 16.
    // 0x11 is one too many, and the last rows have another marker.
    struct Row { qint32 header; bool table; };
    for (const Row &r : {Row{0x77885510, true}, Row{0x77885500, true}, Row{0x77885511, false},
                         Row{0x77885603, false}, Row{0x12345603, false}, Row{qint32(0xF7885503), false}})
        EXPECT_EQ(Protocol_Ruida::IsScanOffsetHeader(r.header), r.table) << std::hex << r.header;
    // -50 um in bits 16-31, 124 um in bits 0-15.
    EXPECT_EQ(quint32(Protocol_Ruida::ScanShiftWord(-50, 124)), 0xFFCE007Cu);
    // The ends of the 16-bit range: a negative lower half must not borrow from or set bits in the
    // upper half.
    EXPECT_EQ(quint32(Protocol_Ruida::ScanShiftWord(32767, -32768)), 0x7FFF8000u);
    float shift = 0, start = 0;
    Protocol_Ruida::ScanShiftsOf(qint32(0xFFCE007C), shift, start);
    EXPECT_FLOAT_EQ(shift, -0.05f);
    EXPECT_FLOAT_EQ(start, 0.124f);
    Protocol_Ruida::ScanShiftsOf(qint32(0x7FFF8000), shift, start);
    // Each half is taken back with its own sign: 0x7FFF is 32767 um and 0x8000 is -32768 um.
    EXPECT_FLOAT_EQ(shift, 32.767f);
    EXPECT_FLOAT_EQ(start, -32.768f);
}

TEST(RuidaScanOffsets, WriteAndReadBack)
{
    AnsweringPrompter prompter;
    ProtocolPrompter::Install(&prompter);
    {
        RuidaRig rig;
        ASSERT_TRUE(rig.protocol.WriteScanOffsets({}));
        // An empty list still writes a header, with a count of 0. That is a valid table with no
        // entries, so the read below succeeds and empties the list.
        EXPECT_EQ(writesOf(rig.peer), (QVector<QPair<int, qint32>>{{0x0544, 0x77885500}} + closingPair()));
        EXPECT_TRUE(rig.protocol.HasScanOffsetTable());
        QVector<ScanOffsetEntry> list{{1, 2, 3}};
        ASSERT_TRUE(rig.protocol.ReadScanOffsets(list));
        EXPECT_TRUE(list.isEmpty());
    }
    {
        RuidaRig rig;
        ASSERT_TRUE(rig.protocol.WriteScanOffsets({{100.0009f, -0.05f, 0.124f}, {300.0f, 0.2f, -0.3f}}));
        // Entries alternate between a speed from 0x0545 on and a shift word from 0x0555 on.
        // 100.0009 mm/s rounds to 100001, and -0.3 mm is -300 um, 0xFED4 in the lower half beside
        // 200 in the upper.
        EXPECT_EQ(writesOf(rig.peer),
                  (QVector<QPair<int, qint32>>{{0x0544, 0x77885502},
                                               {0x0545, 100001}, {0x0555, qint32(0xFFCE007C)},
                                               {0x0546, 300000}, {0x0556, (200 << 16) | 0xFED4}}
                   + closingPair()));
        QVector<ScanOffsetEntry> list;
        ASSERT_TRUE(rig.protocol.ReadScanOffsets(list));
        ASSERT_EQ(list.size(), 2);
        EXPECT_FLOAT_EQ(list[0].Speed, 100.001f);
        EXPECT_FLOAT_EQ(list[0].LineShift, -0.05f);
        EXPECT_FLOAT_EQ(list[0].StartAdjust, 0.124f);
        EXPECT_FLOAT_EQ(list[1].StartAdjust, -0.3f);
        // A running job refuses the check and the read.
        rig.peer.setMemory(0x0400, 1);
        EXPECT_FALSE(rig.protocol.HasScanOffsetTable());
        EXPECT_FALSE(rig.protocol.ReadScanOffsets(list));
        // The earlier list survives the refused read, so a caller does not lose its entries to a
        // busy controller.
        EXPECT_EQ(list.size(), 2);
    }
    {
        // No table: another marker, or a count above 16.
        RuidaRig rig;
        // The marker is right but the count is 17, one above the limit, so the whole header is
        // taken as no table.
        rig.peer.setMemory(0x0544, 0x77885511);
        EXPECT_FALSE(rig.protocol.HasScanOffsetTable());
        QVector<ScanOffsetEntry> list{{1, 2, 3}};
        EXPECT_FALSE(rig.protocol.ReadScanOffsets(list));
        EXPECT_EQ(list.size(), 1);
    }
    {
        // A shift beyond 32.767 mm would wrap into the other half-word: refused, nothing sent.
        RuidaRig rig;
        prompter.texts.clear();
        // 32.768 mm is 32768 um, one more than a signed 16-bit half holds. The entry before it is
        // fine but must not be sent either, and the message names the speed at fault, 200.
        EXPECT_FALSE(rig.protocol.WriteScanOffsets({{100.0f, 0.1f, 0.0f}, {200.0f, 0.0f, 32.768f}}));
        EXPECT_TRUE(rig.peer.payloads().isEmpty());
        ASSERT_EQ(prompter.texts.size(), 1);
        EXPECT_TRUE(prompter.texts[0].contains("200")) << qPrintable(prompter.texts[0]);
        EXPECT_FALSE(rig.protocol.WriteScanOffsets({{100.0f, -40.0f, 0.0f}}));
        EXPECT_TRUE(rig.peer.payloads().isEmpty());
    }
    {
        // Twenty entries: sixteen are written, and the user is told of the other four.
        RuidaRig rig;
        prompter.texts.clear();
        QVector<ScanOffsetEntry> many;
        // Speeds of 100 to 2000 mm/s with shifts of 0 to 19 um, so each entry can be told apart in
        // the writes.
        for (int k = 0; k < 20; ++k)
            many.append({float(100 * (k + 1)), 0.001f * k, 0.0f});
        ASSERT_TRUE(rig.protocol.WriteScanOffsets(many));
        const auto writes = writesOf(rig.peer);
        // One header, sixteen pairs and the two closing words. Sixteen is also where the speeds,
        // 0x0545 to 0x0554, reach the first shift address 0x0555.
        ASSERT_EQ(writes.size(), 1 + 32 + 2);
        EXPECT_EQ(writes[0], (QPair<int, qint32>{0x0544, 0x77885510}));
        // The sixteenth pair starts at 1 + 2 x 15 = 31: speed 1600 mm/s at 0x0554, then its shift
        // of 15 um in the upper half at 0x0564.
        EXPECT_EQ(writes[31], (QPair<int, qint32>{0x0554, 1600000}));
        EXPECT_EQ(writes[32], (QPair<int, qint32>{0x0564, 15 << 16}));
        ASSERT_EQ(prompter.texts.size(), 1);
        EXPECT_TRUE(prompter.texts[0].contains("4 were not written")) << qPrintable(prompter.texts[0]);
    }
    ProtocolPrompter::Install(nullptr);
}
