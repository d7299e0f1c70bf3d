/*
 * Drives the Trocen and TopWisdom laser protocols against scripted controllers and compares the
 * bytes they send, the values they read back and the messages they raise. The Trocen controller
 * sits behind a UDP socket and the TopWisdom one behind a pseudo-terminal; both undo the XOR key
 * on what arrives, answer from a register map and keep a record of what they got. A rig installs
 * the key candidates, builds the protocol on a real connection and puts the global candidate list
 * back to empty when it goes. Register words are mostly thousandths, so 900000 reads as 900 mm.
 * Trocen packets are acknowledged, so their effects can be checked at once, while TopWisdom
 * commands that get no reply must be waited for.
 */
#include "ConnectionUse.h"
#include "Connection_Serial_Sync.h"
#include "Connection_UDP.h"
#include "DeviceProfile.h"
#include "DspKeyTable.h"
#include "DspNumbers.h"
#include "DspTestPlans.h"
#include "DspXorPackets.h"
#include "JobParameters.h"
#include "MachineDynamics.h"
#include "MachineSetting.h"
#include "RecordedMessages.h"
#include "Rect2.h"
#include "ProtocolMsgCallback.h"
#include "ProtocolPrompter.h"
#include "Protocol_Ruida.h"
#include "Protocol_Topwisdom.h"
#include "Protocol_Trocen.h"
#include "PtyPair.h"
#include "RecordingConnection.h"
#include "ScriptedPeers.h"

#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtCore/QStringList>
#include <QtNetwork/QUdpSocket>

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>

namespace {

constexpr uint8_t kKeyA = 0x21;
constexpr uint8_t kKeyB = 0x42;
constexpr uint8_t kTopKey = 0x17;

// Stands in for the user in name dialogs: an empty `answer` declines, anything else is given as
// the name. `proposed` and `asked` keep what the protocol offered, so a test can check the
// suggestion even when it is declined.
class NamingPrompter : public ProtocolPrompter
{
public:
    bool ShowMessage(const QString &, const QString &, bool askYesNo, bool) override
    {
        // A plain message counts as acknowledged, while a yes/no question is answered with no, so
        // a protocol that needs consent does not go on by itself.
        return !askYesNo;
    }
    bool AskTargetFilename(const QString &, const QString &, int maxLength, QByteArray &name,
                           bool &, bool) override
    {
        // Both are recorded before the decision to decline. `asked` therefore stays 0 only if the
        // dialog was not reached at all.
        proposed = name;
        asked = maxLength;
        if (answer.isEmpty())
            return false;
        name = answer;
        return true;
    }
    void PlaySound(const QString &) override {}

    QByteArray answer;
    QByteArray proposed;
    int asked = 0;
};

// A Trocen controller keyed with `key`: acknowledges with the command word plus one and answers
// register reads; packets scrambled with another key are ignored.
struct TrocenController
{
    explicit TrocenController(uint8_t key)
        : key(key), peer([this](const QByteArray &in) { return answer(in); })
    {
    }

    // Builds one reply for one datagram. The acknowledgement comes first, then an entry for each
    // request the walk understands, and the whole reply is scrambled with the same key. An empty
    // return means no answer.
    QByteArray answer(const QByteArray &in)
    {
        QByteArray plain = in;
        dspXorBytes(plain, key);
        // The first two bytes are a zero header, so they show whether the key fits. A packet
        // scrambled with 0x21 and undone with 0x42 starts with 0x63 and is dropped here.
        if (plain.size() < 4 || plain.at(0) != 0 || plain.at(1) != 0)
            return QByteArray();
        // The acknowledgement is the big-endian word after the header plus one: command word 00 01
        // gives 00 02, and job data packet 00 03 gives 00 04.
        const quint16 word = quint16(((uint8_t(plain.at(2)) << 8) | uint8_t(plain.at(3))) + 1);
        QByteArray reply = bytes({0, 0, word >> 8, word & 0xFF});
        // Job data packet number 1 carries the same word as a command, so its payload is walked
        // too. The jobs in these tests start with bytes that are no request, which ends the walk
        // at once and leaves the bare acknowledgement.
        if (plain.at(2) == 0 && plain.at(3) == 1) {
            for (int pos = 4; pos + 4 <= plain.size(); pos += 4) {
                if (uint8_t(plain.at(pos)) == 0xE7 && plain.at(pos + 1) == 0x01) {
                    // A name entry: the request again, the name, a zero and padding to 16.
                    const int n = (uint8_t(plain.at(pos + 2)) << 8) | uint8_t(plain.at(pos + 3));
                    std::lock_guard<std::mutex> lock(mutex);
                    // The answer normally repeats the four request bytes. For the garbled entry
                    // they are replaced by bytes that match no request, while the name and the
                    // length stay as they were, so the entries behind it keep their offsets.
                    QByteArray entry = n == garbledEntry ? QByteArray("\x11\x22\x33\x44", 4)
                                                         : plain.mid(pos, 4);
                    entry += names.value(n - 1);
                    // Fills the entry to 20 bytes, four of head and 16 of name. JOB1 gets 12
                    // zeros; a name of 16 characters or more still gets one, so a terminating zero
                    // is there in any case.
                    entry += QByteArray(qMax(1, 20 - entry.size()), '\0');
                    reply += entry;
                    continue;
                }
                if (uint8_t(plain.at(pos)) == 0xD7 && plain.at(pos + 1) == 0x01) {
                    // A parameter write: the address and the word once.
                    const quint16 reg = quint16((uint8_t(plain.at(pos + 2)) << 8) | uint8_t(plain.at(pos + 3)));
                    qint32 value = 0;
                    if (!dspDecodeNumber35(plain, pos + 4, value))
                        break;
                    std::lock_guard<std::mutex> lock(mutex);
                    registers[reg] = value;
                    writes.append({reg, value});
                    // A write takes nine bytes, four of head and five of number. Five are skipped
                    // here and the loop step adds the other four.
                    pos += 5;
                    continue;
                }
                if (uint8_t(plain.at(pos)) != 0xD7 || plain.at(pos + 1) != 0)
                    break;
                const quint16 reg = quint16((uint8_t(plain.at(pos + 2)) << 8) | uint8_t(plain.at(pos + 3)));
                std::lock_guard<std::mutex> lock(mutex);
                // A withheld register leaves no gap: its entry is absent and the next one moves
                // up. The TopWisdom machine below behaves differently and keeps the place filled.
                if (withheld.contains(reg))
                    continue;
                reply += bytes({0xD7, 0x01, reg >> 8, reg & 0xFF});
                // Registers that no test has set read as 0. For status register 0x0651 that means
                // idle, which is why a fresh rig accepts moves and writes.
                qint32 value = registers.value(reg, 0);
                // Queued status words are used up one per read before the stored value counts
                // again, so a test can let the controller turn busy between two reads.
                if (reg == 0x0651 && !statusAnswers.isEmpty())
                    value = statusAnswers.takeFirst();
                dspAppendNumber35(reply, value);
            }
        }
        dspXorBytes(reply, key);
        return reply;
    }

    void set(quint16 reg, qint32 value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        registers[reg] = value;
    }

    // Plain packets received, header and 00 01 stripped.
    QVector<QByteArray> commands() const
    {
        // Undoes the key on each packet and drops just the two header bytes. The entries therefore
        // start with the command word, as in 00 01 D8 45, or with the packet number of job data,
        // and the tests compare them in that form.
        QVector<QByteArray> out;
        for (QByteArray p : peer.received()) {
            dspXorBytes(p, key);
            out.append(p.mid(2));
        }
        return out;
    }

    uint8_t key;
    // Guards the registers, names and write log, which both the peer's callback and the test use.
    // It is not recursive, so a test that holds it must let go before calling set() or written().
    std::mutex mutex;
    QMap<quint16, qint32> registers;
    // Stored names (file n is names[n - 1]); the entry of file garbledEntry comes back unheaded.
    QVector<QByteArray> names;
    int garbledEntry = -1;
    QSet<quint16> withheld; // registers left out of the answers
    QVector<qint32> statusAnswers; // status words answered before the register's own
    QVector<QPair<int, qint32>> writes; // parameter writes, in order
    QVector<QPair<int, qint32>> written()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return writes;
    }
    // Declared last so that it is built after, and destroyed before, the members its callback
    // uses. Moving it up would let answer() run on a mutex or map that does not exist yet or any
    // more.
    UdpScriptedPeer peer;
};

// Joins a Trocen controller and a protocol over local UDP. The protocol is the last member and so
// is destroyed first, while the link, profile and message recorder it points to are still alive.
struct TrocenRig
{
    explicit TrocenRig(uint8_t controllerKey = kKeyA) : controller(controllerKey)
    {
        // The candidates must be set before the protocol is built, because its constructor takes
        // the first one as its key. With another `controllerKey` the protocol starts out on a key
        // this controller ignores.
        setTrocenKeyCandidates({kKeyA, kKeyB});
        // Registers 0x0421 and 0x0431 hold the head position in micrometres, so every rig starts
        // with the head at (1, 2) mm. The relative moves and the frame routes further down are
        // computed from that point.
        controller.set(0x0421, 1000);
        controller.set(0x0431, 2000);
        controller.set(0x076D, 0xAAAA);
        link.SetPorts(freeUdpPort(), controller.peer.port());
        link.SetHost(QStringLiteral("127.0.0.1"));
        protocol.reset(new Protocol_Trocen);
        protocol->msgCallback = &messages;
        protocol->profile = &profile;
        protocol->SetConnection(&link);
    }
    ~TrocenRig() { setTrocenKeyCandidates({}); }

    TrocenController controller;
    Connection_UDP link;
    DeviceProfile profile;
    RecordedMessages messages;
    std::unique_ptr<Protocol_Trocen> protocol;
};

} // namespace

TEST(ProtocolTrocen, ConstructionAndSettings)
{
    setTrocenKeyCandidates({kKeyA, kKeyB});
    Protocol_Trocen p;
    // Before any contact the key is simply the first candidate, and both halves of the pair hold
    // it.
    EXPECT_EQ(p.key, kKeyA);
    EXPECT_EQ(p.keyPair[0], kKeyA);
    EXPECT_EQ(p.keyPair[1], kKeyA);
    quint16 a = 0, b = 0;
    EXPECT_TRUE(p.GetUDPPorts(a, b));
    EXPECT_EQ(a, 2031);
    EXPECT_EQ(b, 2027);
    EXPECT_EQ(p.JobFileType(), QStringLiteral("UD5 file"));
    EXPECT_EQ(p.LaserCount(), 2);
    DeviceProfile profile;
    profile.SetBool("Laser2Enabled", true);
    p.profile = &profile;
    p.LoadDeviceSettings();
    // With the second laser enabled both low bits are set, 1 for the first and 2 for the second,
    // which gives 3.
    EXPECT_EQ(p.LaserMask(), 3);
    int timeout = 0;
    EXPECT_TRUE(profile.GetInt("NetworkTimeout", timeout));
    EXPECT_EQ(timeout, 6000);
    Connection_UDP udp;
    p.SetConnection(&udp);
    // A UDP reply opens with two header bytes and the two-byte acknowledgement, so its entries
    // start at offset 4. On serial neither precedes them and the offset is 0. SetConnection must
    // therefore recompute the value whenever the link type changes.
    EXPECT_EQ(p.replyOffset, 4);
    Connection_Serial_Sync serial;
    p.SetConnection(&serial);
    EXPECT_EQ(p.replyOffset, 0);
    EXPECT_TRUE(serial.UseHardwareFlow);
    EXPECT_TRUE(serial.EnableDTR);
    EXPECT_FALSE(serial.AllowedIds.isEmpty());
    setTrocenKeyCandidates({});
}

TEST(ProtocolTrocen, StartFindsTheKeyAndNamesTheController)
{
    struct Row { uint8_t key; const char *message; };
    // The second row makes the search go on: the controller drops packets under the first
    // candidate, so Start has to try the next one. The key that was answered also decides which
    // device name is announced.
    for (const Row &r : {Row{kKeyA, "Found Trocen/AWC device"},
                         Row{kKeyB, "Found LightObject X7-DSP Device"}}) {
        TrocenRig rig(r.key);
        ASSERT_TRUE(rig.protocol->Start()) << r.message;
        EXPECT_TRUE(rig.protocol->IsDeviceReady());
        EXPECT_EQ(rig.protocol->key, r.key);
        EXPECT_FALSE(rig.protocol->keyUnknown);
        EXPECT_TRUE(rig.protocol->IsNewFirmware());
        EXPECT_EQ(rig.messages.all(), QStringList{QString::fromLatin1(r.message)});
    }
}

TEST(ProtocolTrocen, UnknownKeyFailsQuietlyAndRestoresTheDefault)
{
    TrocenRig rig(0x55);
    EXPECT_FALSE(rig.protocol->Start());
    // After both candidates went unanswered the key must be back at the first one; if the last one
    // tried were kept, the next attempt would begin from a different state.
    EXPECT_EQ(rig.protocol->key, kKeyA);
    EXPECT_FALSE(rig.protocol->IsDeviceReady());
    EXPECT_TRUE(rig.messages.all().isEmpty());
}

TEST(ProtocolTrocen, PauseAndStop)
{
    TrocenRig rig;
    EXPECT_TRUE(rig.protocol->Pause());
    EXPECT_TRUE(rig.protocol->Stop());
    const QVector<QByteArray> cmds = rig.controller.commands();
    // A read of status register 0x0651 appears among the commands next to D8 44 and D8 45. Only
    // the final D8 45 is tied to a position here.
    EXPECT_TRUE(cmds.contains(bytes({0x00, 0x01, 0xD7, 0x00, 0x06, 0x51})));
    EXPECT_TRUE(cmds.contains(bytes({0x00, 0x01, 0xD8, 0x44})));
    EXPECT_EQ(cmds.last(), bytes({0x00, 0x01, 0xD8, 0x45}));
}

TEST(ProtocolTrocen, OriginModeQuery)
{
    struct Row { int byte4; bool ok; int mode; };
    // The mode sits in bits 1 and 2 of register 0x0579. Field value 1 gives mode 1, value 2 gives
    // mode 0 and value 0 gives mode 2. Value 3 is refused, and the caller's variable then keeps
    // its -1.
    for (const Row &r : {Row{1 << 1, true, 1}, Row{2 << 1, true, 0}, Row{0, true, 2},
                         Row{3 << 1, false, -1}}) {
        TrocenRig rig;
        rig.controller.set(0x0579, r.byte4);
        int mode = -1;
        EXPECT_EQ(rig.protocol->QueryState(mode), r.ok) << r.byte4;
        EXPECT_EQ(mode, r.mode) << r.byte4;
    }
}

TEST(ProtocolTrocen, JobOverUdpCarriesPacketNumbersAndStarts)
{
    TrocenRig rig;
    QByteArray job;
    for (int i = 0; i < 2500; ++i)
        job.append(char(i % 2 ? 0x11 : 0xA5));
    ASSERT_EQ(rig.protocol->SendJob(job, 0, false), 0);
    const QVector<QByteArray> cmds = rig.controller.commands();
    int at = -1;
    // Finds the packet that names the job; what comes before it, such as status reads, is not
    // pinned down. Everything after it is checked exactly.
    for (int i = 0; i < cmds.size(); ++i) {
        if (cmds[i].startsWith(bytes({0x00, 0x01, 0xE7, 0x02, 0xE8, 0x01})))
            at = i;
    }
    ASSERT_GE(at, 0);
    // The name travels twice: as text with a closing zero, and as three numbers of four big-endian
    // characters each. ZENTREL fills the first number with ZENT and the second with REL and a
    // zero, which leaves the third at 0.
    QByteArray name = bytes({0x00, 0x01, 0xE7, 0x02, 0xE8, 0x01}) + QByteArray("ZENTREL") + bytes({0});
    dspAppendNumber35(name, qint32(0x5A454E54)); // "ZENT"
    dspAppendNumber35(name, qint32(0x52454C00)); // "REL\0"
    dspAppendNumber35(name, 0);
    EXPECT_EQ(cmds[at], name);
    // From the name packet on there are five entries: the name, three data packets for the 2500
    // bytes and the start command.
    ASSERT_EQ(cmds.size(), at + 5);
    QByteArray data;
    for (int n = 1; n <= 3; ++n) {
        // Data packets carry their number, counted from 1, where commands have 00 01. Taking those
        // two bytes off and joining the rest must give back the job unchanged.
        EXPECT_EQ(cmds[at + n].left(2), bytes({0, n})) << n;
        data += cmds[at + n].mid(2);
    }
    EXPECT_EQ(data, job);
    EXPECT_EQ(cmds.last(), bytes({0x00, 0x01, 0xD8, 0x43}));
    // A progress of -1 means that no transfer is running, so a finished send must not leave its
    // last fraction behind.
    EXPECT_EQ(rig.protocol->JobProgress(), -1.0f);
}

TEST(ProtocolTrocen, ControllerThatStopsAnsweringEndsTheSendAfterOneRetry)
{
    TrocenRig rig;
    rig.profile.SetInt("NetworkTimeout", 200);
    // The shorter timeout takes effect only when the settings are loaded again. It keeps the two
    // waits for the silent controller short.
    rig.protocol->LoadDeviceSettings();
    // Status read and name packet are answered, then the first data packet is not.
    rig.controller.peer.answerLimit = 2;
    QByteArray job(3000, char(0x22));
    // SendJob returns 0 when the job went out, 1 when the user declined the name and 2 when the
    // send failed.
    EXPECT_EQ(rig.protocol->SendJob(job, 0, false), 2);
    EXPECT_TRUE(rig.messages.all().contains(QStringLiteral("File send failed")));
    const QVector<QByteArray> cmds = rig.controller.commands();
    // The four packets are the status read, the name, the first data packet and its one repeat.
    // The repeat has to be identical, packet number included.
    ASSERT_EQ(cmds.size(), 4);
    EXPECT_EQ(cmds[2], cmds[3]) << "the unanswered packet is sent once more";
    EXPECT_FALSE(rig.protocol->transferMode);
}

namespace {

// A TopWisdom controller on a pseudo-terminal: answers the work-area probe, takes the rest.
struct TopwisdomRig
{
    // The controller answers only a chunk that begins with the read of register 0x0026, and that
    // one reply carries both travels, 900 mm and 600 mm. The reply goes back unscrambled, unlike a
    // Trocen reply. `answerProbe` is captured by value because the callback outlives the
    // constructor's parameter.
    TopwisdomRig(bool answerProbe = true)
        : peer(pty.master, [answerProbe](const QByteArray &in) {
              QByteArray plain = in;
              dspXorBytes(plain, kTopKey);
              if (!answerProbe || !plain.startsWith(bytes({0xD4, 0x00, 0x00, 0x26})))
                  return QByteArray();
              QByteArray reply = bytes({0xD4, 0x01, 0x00, 0x26});
              dspAppendNumber35Signed(reply, 900000);
              reply += bytes({0xD4, 0x01, 0x00, 0x36});
              dspAppendNumber35Signed(reply, 600000);
              return reply;
          })
    {
        setTopwisdomKeyCandidates({kTopKey});
        serial.PortName = pty.path;
        protocol.reset(new Protocol_Topwisdom);
        protocol->msgCallback = &messages;
        protocol->SetConnection(&serial);
    }
    ~TopwisdomRig() { setTopwisdomKeyCandidates({}); }

    // Joins the chunks before undoing the key. The key is a single byte, so the result does not
    // depend on where the terminal happened to split the stream.
    QByteArray wire() const
    {
        QByteArray all;
        for (const QByteArray &chunk : peer.received())
            all += chunk;
        dspXorBytes(all, kTopKey);
        return all;
    }
    // The wire once `size` bytes have come, or what came within a generous deadline.
    QByteArray wireOf(int size) const
    {
        // Polls because commands without a reply return before the peer has read them. After ten
        // seconds it hands back what there is, so a failing comparison shows the bytes instead of
        // hanging.
        QElapsedTimer timer;
        timer.start();
        QByteArray all = wire();
        while (all.size() < size && timer.elapsed() < 10000) {
            QThread::msleep(2);
            all = wire();
        }
        return all;
    }

    // The terminal pair must come before the peer, whose constructor takes the master side, and
    // must outlive it.
    PtyPair pty;
    PtyScriptedPeer peer;
    Connection_Serial_Sync serial;
    RecordedMessages messages;
    std::unique_ptr<Protocol_Topwisdom> protocol;
};

} // namespace

// Each request opens the link for its own time, so a bound link takes commands while idle (the
// Move dock's steps were once refused between requests); without a link nothing is sent.
TEST(DspFamily, TakesCommandsWhileItsBoundLinkIsIdle)
{
    struct Row
    {
        const char *name;
        std::function<Protocol *()> make;
    };
    const Row rows[] = {
        {"Ruida", [] { return new Protocol_Ruida; }},
        {"Trocen", [] { return new Protocol_Trocen; }},
        {"TopWisdom", [] { return new Protocol_Topwisdom; }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<Protocol> p(r.make());
        EXPECT_FALSE(p->CanSend()) << "no link";
        Connection_UDP link;
        // Nothing needs to answer on these ports: the test asks only whether the protocol would
        // take a command, not whether one arrives.
        link.SetPorts(freeUdpPort(), freeUdpPort());
        link.SetHost(QStringLiteral("127.0.0.1"));
        p->SetConnection(&link);
        EXPECT_FALSE(p->IsConnected()) << "idle: the link is closed";
        EXPECT_TRUE(p->CanSend());
        {
            // Holds the link for the length of this block. Readiness has to be the same before,
            // during and after it.
            ConnectionUse use(&link, 500, 0);
            EXPECT_TRUE(p->CanSend()) << "during a request";
        }
        EXPECT_TRUE(p->CanSend()) << "after it";
        // The link is declared after the protocol and is therefore destroyed first. Detaching it
        // here keeps the protocol from holding a pointer to a dead connection.
        p->SetConnection(nullptr);
        EXPECT_FALSE(p->CanSend());
    }
}

TEST(ProtocolTopwisdom, ConstructionAndTransportSettings)
{
    Protocol_Topwisdom p;
    EXPECT_EQ(p.DeviceTypeName(), QStringLiteral("TopWisdom"));
    quint16 port = 0;
    EXPECT_TRUE(p.GetTCPPort(port));
    EXPECT_EQ(port, 222);
    EXPECT_EQ(p.JobFileFilters(), QStringList{QStringLiteral("out")});
    Connection_Serial_Sync serial;
    p.SetConnection(&serial);
    // Attaching a serial link sets the baud rate and flow control on the connection itself, so
    // these are checked on `serial` and not on the protocol.
    EXPECT_EQ(serial.BaudRate, 19200);
    EXPECT_TRUE(serial.UseHardwareFlow);
    EXPECT_TRUE(p.keyUnknown);
}

TEST(ProtocolTopwisdom, StartProbesTheWorkAreaOverSerial)
{
    TopwisdomRig rig;
    ASSERT_TRUE(rig.pty.valid());
    ASSERT_TRUE(rig.protocol->Start());
    EXPECT_TRUE(rig.protocol->IsDeviceReady());
    // The ranges are the two register words divided by 1000.
    EXPECT_FLOAT_EQ(rig.protocol->xRange, 900.0f);
    EXPECT_FLOAT_EQ(rig.protocol->yRange, 600.0f);
    EXPECT_EQ(rig.messages.all(), QStringList{QStringLiteral("Found TopWisdom device")});
    EXPECT_EQ(rig.wire(), bytes({0xD4, 0x00, 0x00, 0x26, 0xD4, 0x00, 0x00, 0x36}))
        << "the header bytes are not sent on serial links";
}

TEST(ProtocolTopwisdom, SilentControllerFailsStart)
{
    TopwisdomRig rig(false);
    EXPECT_FALSE(rig.protocol->Start());
    EXPECT_FALSE(rig.protocol->IsDeviceReady());
    EXPECT_TRUE(rig.messages.all().isEmpty());
}

TEST(ProtocolTopwisdom, PauseAndStopBytes)
{
    TopwisdomRig rig;
    EXPECT_TRUE(rig.protocol->Pause());
    EXPECT_TRUE(rig.protocol->Stop());
    // Neither command is answered, so the three bytes are waited for and not read straight away.
    EXPECT_EQ(rig.wireOf(3), bytes({0xCE, 0xD1, 0x01}));
}

TEST(ProtocolTopwisdom, JobTakesTheChosenNameAndStarts)
{
    NamingPrompter prompter;
    ProtocolPrompter::Install(&prompter);
    TopwisdomRig rig;
    QByteArray job(2100, char(0x05));
    // Only the first byte differs from the filler, which shows that the job keeps its beginning
    // when the name is written into it.
    job[0] = char(0x9A);
    // The prompter has no answer yet, so this first call is declined. The wire is compared as a
    // whole at the end, so bytes sent by this call would make that comparison fail.
    EXPECT_EQ(rig.protocol->SendJob(job, 0, false), 1) << "a declined name sends nothing";
    EXPECT_EQ(prompter.proposed, QByteArray("ZENTRELX"));
    EXPECT_EQ(prompter.asked, 8);
    prompter.answer = "abc";
    ASSERT_EQ(rig.protocol->SendJob(job, 0, false), 0);
    ProtocolPrompter::Install(nullptr);
    QByteArray expected = job;
    // The name is turned to upper case and overwrites bytes 8 to 15 of the job, filled up with
    // zeros. The length does not change: ABC takes three bytes and five zeros follow.
    expected.replace(8, 8, QByteArray("ABC\0\0\0\0\0", 8));
    // Four closing bytes follow the job on the wire in addition to its own 2100.
    expected += bytes({0xE1, 0x04, 0xD1, 0x00});
    EXPECT_EQ(rig.wireOf(expected.size()), expected);
    EXPECT_EQ(rig.protocol->JobTargetName(), QByteArray("ABC"));
    EXPECT_TRUE(rig.protocol->StoredJobName().isEmpty()) << "a job run at once is stored under no name";
}

TEST(ProtocolTopwisdom, SavedJobIsSentInItsPlainForm)
{
    NamingPrompter prompter;
    prompter.answer = "abc";
    ProtocolPrompter::Install(&prompter);
    TopwisdomRig rig;
    QByteArray plain(300, char(0x05));
    plain[0] = char(0x9A);
    QByteArray saved = plain;
    // With 1 as the second argument SendJob gets data that is already scrambled, as in a saved
    // file. It must undo that before writing the name; otherwise the name would land in scrambled
    // bytes and the data would be keyed twice.
    dspXorBytes(saved, rig.protocol->key);
    ASSERT_EQ(rig.protocol->SendJob(saved, 1, false), 0);
    ProtocolPrompter::Install(nullptr);
    plain.replace(8, 8, QByteArray("ABC\0\0\0\0\0", 8));
    plain += bytes({0xE1, 0x04, 0xD1, 0x00});
    EXPECT_EQ(rig.wireOf(plain.size()), plain);
}

TEST(ProtocolTrocen, StoringAsksForAnUpperCaseNameOfTwelve)
{
    NamingPrompter prompter;
    ProtocolPrompter::Install(&prompter);
    TrocenRig rig;
    rig.protocol->SetJobTarget(QByteArray(), QStringLiteral("/tmp/a rather long name.ztrl2"));
    // The suggestion is the file's base name in upper case, cut to twelve characters: "a rather
    // long name" becomes "A RATHER LON". The third argument asks for the job to be stored, and
    // declining returns 1.
    EXPECT_EQ(rig.protocol->TransferJob(QByteArray(10, char(0x01)), false, true), 1);
    EXPECT_EQ(prompter.proposed, QByteArray("A RATHER LON"));
    EXPECT_EQ(prompter.asked, 12);
    prompter.answer = "cut-job";
    EXPECT_EQ(rig.protocol->TransferJob(QByteArray(10, char(0x01)), false, true), 0);
    ProtocolPrompter::Install(nullptr);
    EXPECT_EQ(rig.protocol->JobTargetName(), QByteArray("CUT-JOB"));
    const QVector<QByteArray> cmds = rig.controller.commands();
    bool named = false;
    // The packet that carries the name is searched for by its beginning, since the numbers behind
    // the text are checked in the UDP job test.
    for (const QByteArray &c : cmds)
        named = named || c.startsWith(bytes({0x00, 0x01, 0xE7, 0x02, 0xE8, 0x01}) + "CUT-JOB");
    EXPECT_TRUE(named);
    EXPECT_NE(cmds.last(), bytes({0x00, 0x01, 0xD8, 0x43})) << "a stored job is not started";
}

TEST(ProtocolTrocen, PacketLayerOnSerialAndUdp)
{
    setTrocenKeyCandidates({kKeyA, kKeyB});
    // Serial: the header is not sent and an acknowledgement-only command is done once written.
    RecordingConnection serial;
    Protocol_Trocen p;
    // The connection is set directly, without SetConnection, so that the packet layer is tested on
    // its own with a link that only records.
    p.connection = &serial;
    ASSERT_TRUE(p.SendShortCommand(0xD845));
    // Four bytes with no header in front. No input was prepared either, so success also shows that
    // serial does not wait for the acknowledgement.
    EXPECT_EQ(serial.written, bytes({0x00 ^ kKeyA, 0x01 ^ kKeyA, 0xD8 ^ kKeyA, 0x45 ^ kKeyA}));

    // UDP: a reply whose first two bytes are not zero after descrambling is no acknowledgement.
    RecordingConnection udp;
    udp.kind = 2;
    p.connection = &udp;
    QByteArray packet = bytes({0, 0, 0x00, 0x01, 0xD8, 0x45});
    p.ScramblePacket(packet, packet.size());
    // The header is zero before scrambling, and zero XOR the key is the key itself.
    EXPECT_EQ(packet.left(2), bytes({kKeyA, kKeyA})) << "both header bytes read as the key";
    QByteArray reply;
    // The word 00 02 would be the right acknowledgement for 00 01. Only the header, 01 00 instead
    // of zeros, makes this reply invalid, so the test fails if the header check is dropped.
    udp.input = bytes({0x01 ^ kKeyA, 0x00 ^ kKeyA, 0x00 ^ kKeyA, 0x02 ^ kKeyA});
    EXPECT_FALSE(p.Transact(packet, packet.size(), reply, 4));
    setTrocenKeyCandidates({});
}

TEST(ProtocolTrocen, ShortWriteFailsThePacket)
{
    setTrocenKeyCandidates({kKeyA, kKeyB});
    for (int kind : {0, 2}) { // serial, UDP
        RecordingConnection link;
        link.kind = kind;
        // The link takes one byte of the packet and no more. The single recorded byte shows that
        // the rest is neither pushed after it nor sent again.
        link.acceptAtMost = 1;
        Protocol_Trocen p;
        p.connection = &link;
        EXPECT_FALSE(p.SendShortCommand(0xD845)) << "kind " << kind;
        EXPECT_EQ(link.written.size(), 1);
    }
    setTrocenKeyCandidates({});
}

TEST(ProtocolTopwisdom, JobWithoutANameFieldIsRefused)
{
    NamingPrompter prompter;
    prompter.answer = "X";
    ProtocolPrompter::Install(&prompter);
    TopwisdomRig rig;
    // The name occupies bytes 8 to 15, so a job needs at least 16 bytes. Ten are too few, and the
    // call fails with 2 before the prompter is reached.
    EXPECT_EQ(rig.protocol->SendJob(QByteArray(10, char(0x05)), 0, false), 2);
    ProtocolPrompter::Install(nullptr);
    EXPECT_EQ(prompter.asked, 0) << "refused before the name is asked";
    EXPECT_TRUE(rig.wire().isEmpty());
}

// ---- motion, framing, user origin, focus and axis map ----

namespace {

QByteArray signed35(qint32 v)
{
    QByteArray out;
    dspAppendNumber35Signed(out, v);
    return out;
}

QByteArray plain35(qint32 v)
{
    QByteArray out;
    dspAppendNumber35(out, v);
    return out;
}

// A TopWisdom controller on a pseudo-terminal that keeps its registers: answers register reads,
// takes moves (answered with 11 bytes) as its new position and logs every command it parsed.
struct TopwisdomMachine
{
    TopwisdomMachine() : peer(pty.master, [this](const QByteArray &in) { return answer(in); })
    {
        setTopwisdomKeyCandidates({kTopKey});
        serial.PortName = pty.path;
        protocol.reset(new Protocol_Topwisdom);
        protocol->profile = &profile;
        protocol->SetConnection(&serial);
        // Sets the key directly, so tests can send commands without going through Start and its
        // probe first.
        protocol->key = kTopKey;
    }
    ~TopwisdomMachine() { setTopwisdomKeyCandidates({}); }

    QByteArray answer(const QByteArray &in)
    {
        QByteArray plain = in;
        dspXorBytes(plain, kTopKey);
        QByteArray reply;
        bool moved = false;
        std::lock_guard<std::mutex> lock(mutex);
        // One chunk may hold several commands. topwisdomCommandLength splits it, so `log` gets one
        // entry per command however the bytes were packed. The loop has no step of its own; `pos`
        // moves on by the command's length.
        for (int pos = 0; pos < plain.size();) {
            const uint8_t c = uint8_t(plain.at(pos));
            const uint8_t next = pos + 1 < plain.size() ? uint8_t(plain.at(pos + 1)) : 0;
            const int length = topwisdomCommandLength(plain, pos);
            const QByteArray command = plain.mid(pos, length);
            log.append(command);
            pos += length;
            // A parameter write carries its value twice: four bytes of head and two numbers of
            // five make 14.
            if (c == 0xD4 && next == 0x01 && command.size() == 14) {
                const quint16 reg = quint16((uint8_t(command.at(2)) << 8) | uint8_t(command.at(3)));
                qint32 value = 0, again = 0;
                dspDecodeNumber35(command, 4, value);
                dspDecodeNumber35(command, 9, again);
                registers[reg] = value;
                // If the two copies differ, a marker is logged in place of the value, so a test
                // that compares `writes` fails although the register was set.
                writes.append({reg, value == again ? value : qint32(0xDEAD)});
            } else if (c == 0xD4 && command.size() == 4) {
                const quint16 reg = quint16((uint8_t(command.at(2)) << 8) | uint8_t(command.at(3)));
                // A withheld register still takes its place in the answer, under another word.
                if (withheld.contains(reg))
                    reply += bytes({0xAA, 0xBB, 0xCC, 0xDD}) + signed35(0);
                else
                    reply += bytes({0xD4, 0x01, reg >> 8, reg & 0xFF}) + signed35(registers.value(reg));
            } else if (c == 0xE1 && command.size() >= 4) {
                // File indexes are split into two 7-bit halves and count from 0. The bytes 00 02
                // mean index 2, and 01 00 would mean 128.
                const int i = (uint8_t(command.at(2)) << 7) | uint8_t(command.at(3));
                if (next == 0x01) {
                    // The request again, the name (without the dot of .OUT) and a zero.
                    const QByteArray name = endless ? QByteArray("LOOP") : files.value(i).first;
                    reply += command + name + QByteArray(1, '\0');
                } else if (next == 0x06) {
                    reply += command + plain35(files.value(i).second);
                } else if (next == 0x00 && i >= 0 && i < files.size()) {
                    // The files behind the removed one move up by one, so deleting index 0 again
                    // and again empties the list.
                    files.remove(i);
                }
            } else if (c == 0x85 && command.size() == 11) {
                qint32 x = 0, y = 0;
                dspDecodeNumber35(command, 1, x);
                dspDecodeNumber35(command, 6, y);
                // The target becomes the position that the next register read returns. This is
                // what lets relative moves add up over several calls.
                registers[0x0421] = x;
                registers[0x0431] = y;
                moved = true;
            }
        }
        if (moved)
            reply += QByteArray(11, '\0');
        return reply;
    }
    void set(quint16 reg, qint32 value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        registers[reg] = value;
    }
    QVector<QByteArray> commands()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return log;
    }
    // Commands other than register reads.
    QVector<QByteArray> actions()
    {
        // Every command that begins with D4 is left out, which covers parameter writes as well as
        // reads; writes are found through written(). The lock is taken inside commands(), so it
        // must not be taken here as well.
        QVector<QByteArray> out;
        for (const QByteArray &c : commands()) {
            if (!c.startsWith(char(0xD4)))
                out.append(c);
        }
        return out;
    }
    // Commands sent without a reply arrive on their own time.
    QVector<QByteArray> actionsOnceThere(int count)
    {
        QElapsedTimer t;
        t.start();
        // Gives up after 30 seconds and returns what has arrived, so the caller's comparison
        // reports the difference.
        while (actions().size() < count && t.elapsed() < 30000)
            QThread::msleep(2);
        return actions();
    }
    // The targets of the moves, in mm.
    QVector<QPair<float, float>> moves()
    {
        QVector<QPair<float, float>> out;
        for (const QByteArray &c : commands()) {
            if (c.size() == 11 && uint8_t(c.at(0)) == 0x85) {
                qint32 x = 0, y = 0;
                dspDecodeNumber35(c, 1, x);
                dspDecodeNumber35(c, 6, y);
                out.append({float(x) / 1000.0f, float(y) / 1000.0f});
            }
        }
        return out;
    }

    PtyPair pty;
    std::mutex mutex;
    QMap<quint16, qint32> registers;
    // Stored files as the controller keeps them: name and run time in milliseconds.
    QVector<QPair<QByteArray, qint32>> files;
    bool endless = false; // every index has a name
    QSet<quint16> withheld;
    QVector<QByteArray> log;
    QVector<QPair<int, qint32>> writes; // parameter writes, in order
    QVector<QPair<int, qint32>> written()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return writes;
    }
    PtyScriptedPeer peer;
    Connection_Serial_Sync serial;
    DeviceProfile profile;
    std::unique_ptr<Protocol_Topwisdom> protocol;
};

using Targets = QVector<QPair<float, float>>;

// The commands that precede a move: the speed in micrometres per second, then four settings with
// zero operands. A test that compares against this list also shows that no power is set.
QVector<QByteArray> moveSettings(qint32 speedUm)
{
    return {bytes({0xC5, 0x02}) + signed35(speedUm), bytes({0xC0, 0x01, 0, 0}),
            bytes({0xC0, 0x02, 0, 0}), bytes({0xC0, 0x08, 0, 0}), bytes({0xC0, 0x03, 0, 0})};
}

} // namespace

TEST(TopwisdomMotion, PositionAndMoves)
{
    TopwisdomMachine m;
    m.set(0x0421, 100000);
    m.set(0x0431, 50000);
    m.set(0x0441, 3000);
    m.set(0x0451, -1500);
    float x = 0, y = 0, z = 0, u = 0;
    ASSERT_TRUE(m.protocol->GetPosition(x, y, z, u));
    EXPECT_FLOAT_EQ(x, 100.0f);
    EXPECT_FLOAT_EQ(y, 50.0f);
    EXPECT_FLOAT_EQ(z, 3.0f);
    EXPECT_FLOAT_EQ(u, -1.5f);

    struct Row
    {
        const char *name;
        std::function<bool(Protocol_Topwisdom &)> call;
        float x, y;
    };
    // The rows build on one another, each starting where the last one ended. From (100, 50) they
    // go to (105, 50), (105, 40), (5, 40), (6, 42) and (0, 0), so reordering them changes the
    // expected targets.
    const Row rows[] = {
        {"relative X 5", [](Protocol_Topwisdom &p) { return p.MoveX(5, 10, 20, false); }, 105, 50},
        {"relative Y -10", [](Protocol_Topwisdom &p) { return p.MoveY(-10, 10, 0, false); }, 105, 40},
        // An absolute X move leaves Y where it is.
        {"absolute X 5", [](Protocol_Topwisdom &p) { return p.MoveX(5, 10, 0, true); }, 5, 40},
        {"relative move to", [](Protocol_Topwisdom &p) { return p.MoveTo(1, 2, 10, 0, false); }, 6, 42},
        {"home", [](Protocol_Topwisdom &p) { return p.Home(10); }, 0, 0},
    };
    for (const Row &r : rows) {
        const int before = m.actions().size();
        ASSERT_TRUE(r.call(*m.protocol)) << r.name;
        const QVector<QByteArray> sent = m.actions().mid(before);
        // Speed 10 mm/s is 10000 micrometres/s; no power goes with a move.
        EXPECT_EQ(sent, moveSettings(10000) + QVector<QByteArray>{
                            bytes({0x85}) + signed35(qint32(std::lround(r.x * 1000)))
                            + signed35(qint32(std::lround(r.y * 1000)))})
            << r.name;
    }
    const int before = m.commands().size();
    // Z and U behave differently: a Z move reports success without sending anything, a U move
    // reports failure. Callers cannot take the true from MoveZ as a sign that the axis moved.
    EXPECT_TRUE(m.protocol->MoveZ(3, 10, 0, true));
    EXPECT_FALSE(m.protocol->MoveU(3, 10, 0, true));
    EXPECT_EQ(m.commands().size(), before) << "no Z or U on the wire";
}

TEST(TopwisdomMotion, JogCodes)
{
    struct Row { bool mirrorX, mirrorY; char axis; float direction; int press; int release; };
    // The press code depends on axis, direction and mirroring; the release code depends on the
    // axis alone. Mirroring X turns D141 into D140. A direction of 0 on Y gives D142, the opposite
    // of -1.
    const Row rows[] = {
        {false, false, 'X', 1, 0xD141, 0x60}, {true, false, 'X', 1, 0xD140, 0x60},
        {false, false, 'Y', -1, 0xD143, 0x61}, {false, true, 'Y', -1, 0xD142, 0x61},
        {false, false, 'Y', 0, 0xD142, 0x61},  {true, true, 'Z', 1, 0xD145, 0x62},
        {false, false, 'A', -1, 0xD146, 0x63},
    };
    TopwisdomMachine m;
    for (const Row &r : rows) {
        m.profile.MirrorX = r.mirrorX;
        m.profile.MirrorY = r.mirrorY;
        const int before = m.actions().size();
        ASSERT_TRUE(m.protocol->Jog(r.axis, r.direction, 50));
        ASSERT_TRUE(m.protocol->StopJog(r.axis, r.direction));
        const QVector<QByteArray> expected = {bytes({r.press >> 8, r.press & 0xFF, 0}),
                                              bytes({0xD1, r.release})};
        // Jog commands get no reply, so both are waited for before the comparison.
        EXPECT_EQ(m.actionsOnceThere(before + 2).mid(before), expected) << r.axis << r.direction;
    }
    EXPECT_FALSE(m.protocol->Jog('Q', 1, 50));
    EXPECT_FALSE(m.protocol->StopJog('Q', 1));
}

TEST(TopwisdomFraming, RouteFromTheNearestCornerAndBack)
{
    TopwisdomMachine m;
    JobParameters params;
    params.originMode = 2;
    ASSERT_TRUE(m.protocol->ShowFrame(Rect2(5, 5, 10, 20), params, 40, 50, false, false));
    // The registers are unset, so the head is at (0, 0) and (5, 5) is the nearest corner. The
    // route goes round the 10 by 20 outline, closes it and returns to where the head was.
    EXPECT_EQ(m.moves(), Targets({{5, 5}, {15, 5}, {15, 25}, {5, 25}, {5, 5}, {0, 0}}));
    EXPECT_EQ(m.actions().mid(0, 5), moveSettings(40000));
    // Mode 1 moves the outline by the controller's user origin.
    TopwisdomMachine o;
    // The user origin is (100, 200) mm, so the outline point (10, 0) becomes (110, 200). The way
    // back is not shifted: it ends at the head's own starting point, (0, 0).
    o.set(0x0422, 100000);
    o.set(0x0432, 200000);
    params.originMode = 1;
    ASSERT_TRUE(o.protocol->ShowTightFrame({Point2(0, 0), Point2(10, 0)}, params, 40, 0, false,
                                           false));
    EXPECT_EQ(o.moves(), Targets({{100, 200}, {110, 200}, {100, 200}, {0, 0}}));
}

TEST(TopwisdomOrigin, SetClearAndRead)
{
    TopwisdomMachine m;
    // The head's X differs from the origin's X, so reading the position register instead of 0x0422
    // would give 7 and not 12.5.
    m.set(0x0421, 7000);
    m.set(0x0422, 12500);
    m.set(0x0432, 7250);
    float x = 0, y = 0;
    ASSERT_TRUE(m.protocol->GetUserOrigin(x, y));
    EXPECT_FLOAT_EQ(x, 12.5f);
    EXPECT_FLOAT_EQ(y, 7.25f);
    ASSERT_TRUE(m.protocol->SetUserOrigin());
    ASSERT_TRUE(m.protocol->ClearUserOrigin());
    // Setting the origin is a single command that takes the current position. Clearing moves the
    // head to (0, 0) and sends the same command there, with no move back. That makes 1 + 5 + 1 + 1
    // = 8 actions.
    EXPECT_EQ(m.actionsOnceThere(8), QVector<QByteArray>({bytes({0xD1, 0x12})}) + moveSettings(0)
                               + QVector<QByteArray>({bytes({0x85}) + signed35(0) + signed35(0),
                                                      bytes({0xD1, 0x12})}));
    EXPECT_TRUE(m.protocol->SupportsUserOrigin());
    EXPECT_EQ(m.protocol->RotaryAxisUnits(1), 2);
    EXPECT_EQ(m.protocol->RotaryAxisUnits(3), 0);
    EXPECT_FALSE(m.protocol->SupportsRotary());
    EXPECT_TRUE(m.protocol->FocusZ(2.0f));
    const QMap<QString, quint16> all =
        m.protocol->AxisMap({{0x21, 1}, {0x31, 1}, {0x41, 1}, {0x51, 1}, {0x61, 1}});
    // QMap returns its keys sorted, so this order says nothing about the order of the registers.
    EXPECT_EQ(all.keys(), QStringList({"U", "V", "X", "Y", "Z"}));
    EXPECT_EQ(all.value("V"), 0x0061);
}

namespace {

// Moves (D8 72) sent to a Trocen controller, in mm.
QVector<QPair<float, float>> trocenMoves(const TrocenController &c)
{
    QVector<QPair<float, float>> out;
    for (const QByteArray &cmd : c.commands()) {
        // Fourteen bytes are the command word, D8 72 and two numbers of five bytes, which start at
        // offsets 4 and 9.
        if (cmd.size() == 14 && cmd.startsWith(bytes({0x00, 0x01, 0xD8, 0x72}))) {
            qint32 x = 0, y = 0;
            dspDecodeNumber35(cmd, 4, x);
            dspDecodeNumber35(cmd, 9, y);
            out.append({float(x) / 1000.0f, float(y) / 1000.0f});
        }
    }
    return out;
}

// Commands other than register reads.
QVector<QByteArray> trocenActions(const TrocenController &c)
{
    // Everything under D7 is skipped, so parameter writes are left out together with the reads.
    QVector<QByteArray> out;
    for (const QByteArray &cmd : c.commands()) {
        if (!cmd.startsWith(bytes({0x00, 0x01, 0xD7})))
            out.append(cmd);
    }
    return out;
}

} // namespace

TEST(TrocenMotion, MovesNeedAnIdleController)
{
    TrocenRig rig; // head at (1, 2)
    ASSERT_TRUE(rig.protocol->MoveX(5, 10, 30, false));
    ASSERT_TRUE(rig.protocol->MoveX(5, 10, 30, true));
    ASSERT_TRUE(rig.protocol->MoveY(-1, 10, 30, false));
    ASSERT_TRUE(rig.protocol->MoveTo(10, 20, 99, 99, true));
    ASSERT_TRUE(rig.protocol->MoveTo(10, 20, 0, 0, false));
    // An absolute X move keeps Y; speed and power are not sent.
    EXPECT_EQ(trocenMoves(rig.controller), Targets({{6, 2}, {5, 2}, {1, 1}, {10, 20}, {11, 22}}));
    EXPECT_EQ(trocenActions(rig.controller).first(),
              bytes({0x00, 0x01, 0xD8, 0x72}) + plain35(6000) + plain35(2000));
    EXPECT_TRUE(rig.protocol->MoveZ(1, 10, 0, true));

    TrocenRig busy;
    // A status word of 1 counts as busy. The refusal has to come before the move is sent, so the
    // action list stays empty.
    busy.controller.set(0x0651, 1);
    EXPECT_FALSE(busy.protocol->MoveX(5, 10, 0, false));
    EXPECT_FALSE(busy.protocol->MoveY(5, 10, 0, true));
    EXPECT_TRUE(trocenActions(busy.controller).isEmpty());
}

TEST(TrocenMotion, JogAndHomeCommands)
{
    struct Row { char axis; float direction; int code; };
    TrocenRig rig;
    // A direction of 0 on X gives the same code as -1 here, unlike Y on TopWisdom. Releasing sends
    // D8 54 whatever the axis was.
    for (const Row &r : {Row{'X', 1, 0xD847}, Row{'X', -1, 0xD846}, Row{'X', 0, 0xD846},
                         Row{'Y', 1, 0xD849}, Row{'Y', -1, 0xD848}, Row{'Z', 1, 0xD850},
                         Row{'Z', -1, 0xD851}}) {
        const int before = trocenActions(rig.controller).size();
        ASSERT_TRUE(rig.protocol->Jog(r.axis, r.direction, 40));
        ASSERT_TRUE(rig.protocol->StopJog(r.axis, r.direction));
        EXPECT_EQ(trocenActions(rig.controller).mid(before),
                  QVector<QByteArray>({bytes({0x00, 0x01, r.code >> 8, r.code & 0xFF}),
                                       bytes({0x00, 0x01, 0xD8, 0x54})}))
            << r.axis << r.direction;
    }
    const int before = trocenActions(rig.controller).size();
    EXPECT_FALSE(rig.protocol->Jog('A', 1, 40));
    // A speed of 0 is refused without a packet, although the homing command that is sent for a
    // valid speed carries no speed.
    EXPECT_FALSE(rig.protocol->Home(0));
    EXPECT_EQ(trocenActions(rig.controller).size(), before);
    ASSERT_TRUE(rig.protocol->Home(30));
    EXPECT_EQ(trocenActions(rig.controller).last(), bytes({0x00, 0x01, 0xD8, 0x5E}));
}

TEST(TrocenFraming, ControllerStartModeAndPointByPoint)
{
    struct Row { const char *name; int mode; int controllerMode; Targets expected; };
    // A start mode of 3 takes the mode from the controller. Register value 0 reads as mode 2, so
    // the second row gives the absolute route. In the third row the head position is added, and
    // corner (5, 5) becomes (6, 7).
    const Row rows[] = {
        {"absolute", 2, 0, {{5, 5}, {15, 5}, {15, 25}, {5, 25}, {5, 5}, {1, 2}}},
        // "Soft Origin" on the controller: as absolute.
        {"controller setting", 3, 0, {{5, 5}, {15, 5}, {15, 25}, {5, 25}, {5, 5}, {1, 2}}},
        // The head at (1, 2) is the job origin.
        {"current position", 0, 0, {{6, 7}, {16, 7}, {16, 27}, {6, 27}, {6, 7}, {1, 2}}},
    };
    for (const Row &r : rows) {
        TrocenRig rig;
        rig.controller.set(0x0579, r.controllerMode);
        JobParameters params;
        params.originMode = r.mode;
        ASSERT_TRUE(rig.protocol->ShowFrame(Rect2(5, 5, 10, 20), params, 40, 50, false, false))
            << r.name;
        EXPECT_EQ(trocenMoves(rig.controller), r.expected) << r.name;
    }
}

TEST(TrocenOrigin, SetClearAndRead)
{
    TrocenRig rig;
    rig.controller.set(0x0422, 12500);
    rig.controller.set(0x0432, 7250);
    float x = 0, y = 0;
    ASSERT_TRUE(rig.protocol->GetUserOrigin(x, y));
    EXPECT_FLOAT_EQ(x, 12.5f);
    EXPECT_FLOAT_EQ(y, 7.25f);
    ASSERT_TRUE(rig.protocol->SetUserOrigin());
    ASSERT_TRUE(rig.protocol->ClearUserOrigin());
    // As on TopWisdom, clearing means going to (0, 0) and setting the origin there, so the set
    // command appears twice with the move between.
    EXPECT_EQ(trocenActions(rig.controller),
              QVector<QByteArray>({bytes({0x00, 0x01, 0xD8, 0x55}),
                                   bytes({0x00, 0x01, 0xD8, 0x72}) + plain35(0) + plain35(0),
                                   bytes({0x00, 0x01, 0xD8, 0x55})}));
    EXPECT_EQ(rig.protocol->RotaryAxisUnits(3), 0);
    EXPECT_EQ(rig.protocol->RotaryAxisUnits(1), 2);
    EXPECT_TRUE(rig.protocol->FocusZ(1.0f));
    EXPECT_EQ(rig.protocol->AxisMap({{0x21, 1}, {0x61, 1}}).keys(), QStringList{"X"});
}

// ---- controller files ----

namespace {

using Files = QVector<Protocol::FileEntry>;

} // namespace

TEST(TrocenFiles, NamesInBatchesOfForty)
{
    TrocenRig rig;
    QVector<QByteArray> names;
    for (int i = 1; i <= 85; ++i)
        names.append("JOB" + QByteArray::number(i));
    {
        // The block releases the lock before set() below takes the same mutex; holding it across
        // that call would block the test for good.
        std::lock_guard<std::mutex> lock(rig.controller.mutex);
        rig.controller.names = names;
    }
    rig.controller.set(0x0405, 85);
    QVector<int> values;
    QObject::connect(&rig.protocol->progress, &DspTransferProgress::transferProgressChanged,
                     [&values](int v, const QString &) { values.append(v); });
    Files files;
    ASSERT_TRUE(rig.protocol->ListFiles(files, true));
    ASSERT_EQ(files.size(), 85);
    EXPECT_EQ(files.first(), Protocol::FileEntry("JOB1", ""));
    EXPECT_EQ(files.last(), Protocol::FileEntry("JOB85", ""));
    QVector<int> batches;
    for (const QByteArray &c : rig.controller.commands()) {
        // Picks the name requests by their command byte. Behind the two-byte word each name takes
        // four bytes, so a full batch has 2 + 40 * 4 = 162 bytes.
        if (c.size() > 4 && uint8_t(c.at(2)) == 0xE7)
            batches.append((c.size() - 2) / 4);
    }
    EXPECT_EQ(batches, QVector<int>({40, 40, 5}));
    // Progress runs in ten-thousandths of the file count, rounded down: 40 of 85 is 4705 and 80 of
    // 85 is 9411.
    EXPECT_EQ(values.mid(0, 3), QVector<int>({0, 4705, 9411}));
}

TEST(TrocenFiles, AnUnreadableEntryKeepsItsPlace)
{
    TrocenRig rig;
    {
        std::lock_guard<std::mutex> lock(rig.controller.mutex);
        rig.controller.names = {"A", "B", "C"};
        rig.controller.garbledEntry = 2;
    }
    rig.controller.set(0x0405, 3);
    Files files;
    ASSERT_TRUE(rig.protocol->ListFiles(files, false));
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0].first, QByteArray("A"));
    // A row that cannot be read is listed as a question mark. Leaving it out would shift the rows
    // behind it, and a delete by row would then hit another file.
    EXPECT_EQ(files[1].first, QByteArray("?"));
    EXPECT_EQ(files[2].first, QByteArray("C"));
    // The third row is still file 3: deleting it names file 3, not the one after.
    ASSERT_TRUE(rig.protocol->DeleteFileByIndex(2));
    EXPECT_EQ(trocenActions(rig.controller).last(), bytes({0x00, 0x01, 0xE7, 0x00, 0x00, 0x03, 0x00, 0x03}));
}

TEST(TrocenFiles, CommandsAndTheirLimits)
{
    TrocenRig rig;
    ASSERT_TRUE(rig.protocol->RunFileByIndex(0));
    // Rows count from 0 and the controller's files from 1, so row 0 is sent as file 1 and row 126
    // as file 127, the last one allowed.
    EXPECT_EQ(trocenActions(rig.controller).last(), bytes({0x00, 0x01, 0xE7, 0x03, 0x00, 0x01}));
    ASSERT_TRUE(rig.protocol->RunFileByIndex(126));
    EXPECT_EQ(trocenActions(rig.controller).last(), bytes({0x00, 0x01, 0xE7, 0x03, 0x00, 0x7F}));
    ASSERT_TRUE(rig.protocol->DeleteAllFiles());
    EXPECT_EQ(trocenActions(rig.controller).last(),
              bytes({0x00, 0x01, 0xE7, 0x00, 0x00, 0x00, 0x00, 0x00}));
    const int before = trocenActions(rig.controller).size();
    // File 128 and on: the name read and the commands number them differently.
    EXPECT_FALSE(rig.protocol->RunFileByIndex(127));
    EXPECT_FALSE(rig.protocol->DeleteFileByIndex(200));
    EXPECT_TRUE(rig.messages.all().contains(
        QStringLiteral("Files after number 127 cannot be run or deleted from here")));
    // Run and delete by name are refused for this protocol without a packet, so callers have to
    // work with the row.
    EXPECT_FALSE(rig.protocol->RunFileByName("A"));
    EXPECT_FALSE(rig.protocol->DeleteFileByName("A"));
    EXPECT_EQ(trocenActions(rig.controller).size(), before);
    // A count no controller holds is a failed read.
    rig.controller.set(0x0405, 100000);
    Files files;
    // The count is judged before any name is asked for, so a nonsense value does not lead to
    // thousands of name requests.
    EXPECT_FALSE(rig.protocol->ListFiles(files, false));
    EXPECT_EQ(trocenActions(rig.controller).size(), before);
    // No files: no name batch at all.
    rig.controller.set(0x0405, 0);
    EXPECT_TRUE(rig.protocol->ListFiles(files, false));
    EXPECT_TRUE(files.isEmpty());
    EXPECT_EQ(trocenActions(rig.controller).size(), before);
}

TEST(TrocenFiles, UploadWithoutAConnectionSaysSo)
{
    Protocol_Trocen p;
    struct Prompter : NamingPrompter
    {
        bool ShowMessage(const QString &title, const QString &, bool askYesNo, bool) override
        {
            titles.append(title);
            // Answers as the base class does and only adds the titles, so the protocol takes the
            // same path as with NamingPrompter.
            return !askYesNo;
        }
        QStringList titles;
    } prompter;
    ProtocolPrompter::Install(&prompter);
    EXPECT_EQ(p.UploadFile(QByteArray(10, 'x'), false, false), 2);
    ProtocolPrompter::Install(nullptr);
    EXPECT_EQ(prompter.titles, QStringList{QStringLiteral("Transfer failed")});
}

TEST(TopwisdomFiles, NamesAndTimes)
{
    TopwisdomMachine m;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        m.files = {{"JOB1OUT", 1000}, {"OUT", 3723004}, {"CUT", 59999}};
    }
    Files files;
    ASSERT_TRUE(m.protocol->ListFiles(files, false));
    // A name ending in OUT gets its dot back, but a name that is just OUT does not. The closing
    // zero stays in the listed name. 3723004 ms is 1 h, 2 min and 3.004 s; the hours appear only
    // when there are any.
    EXPECT_EQ(files, Files({{QByteArray("JOB1.OUT\0", 9), "0:01.000"},
                            {QByteArray("OUT\0", 4), "1:02:03.004"},
                            {QByteArray("CUT\0", 4), "0:59.999"}}));
    // Index 0 travels as 0; by name, the stored name without its zero.
    int n = m.actions().size();
    ASSERT_TRUE(m.protocol->RunFileByIndex(0));
    EXPECT_EQ(m.actionsOnceThere(n + 1).last(), bytes({0xE1, 0x03, 0x00, 0x00}));
    n = m.actionsOnceThere(n + 1).size();
    // Three name reads find it, then the delete.
    ASSERT_TRUE(m.protocol->DeleteFileByName("CUT"));
    EXPECT_EQ(m.actionsOnceThere(n + 4).last(), bytes({0xE1, 0x00, 0x00, 0x02, 0x00, 0x02}));
    const int before = m.actions().size();
    EXPECT_FALSE(m.protocol->RunFileByName("MISSING"));
    // Gives a run command sent by mistake the time to arrive; checked at once, the loop could pass
    // before it was logged.
    QThread::msleep(50);
    for (const QByteArray &a : m.actions().mid(before))
        EXPECT_FALSE(a.startsWith(bytes({0xE1, 0x03}))) << "a missing name runs nothing";
}

TEST(TopwisdomFiles, DeleteAllAndAnEndlessList)
{
    TopwisdomMachine m;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        m.files = {{"A", 1}, {"B", 2}, {"C", 3}};
    }
    ASSERT_TRUE(m.protocol->DeleteAllFiles());
    int deletes = 0;
    for (const QByteArray &a : m.actions())
        deletes += a == bytes({0xE1, 0x00, 0x00, 0x00, 0x00, 0x00}) ? 1 : 0;
    // Each delete names index 0, since the remaining files move up after it. Counting the index
    // upwards would skip every second file.
    EXPECT_EQ(deletes, 3);
    Files files;
    ASSERT_TRUE(m.protocol->ListFiles(files, false));
    EXPECT_TRUE(files.isEmpty());
    // A controller that has a name for every number ends the list as a failure, not never.
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        m.endless = true;
    }
    EXPECT_FALSE(m.protocol->ListFiles(files, false));
    // The list stops at the limit and reports failure, but the entries read so far stay in
    // `files`, so a caller has to look at the result and not at the size.
    EXPECT_EQ(files.size(), Protocol_Topwisdom::kMaxFiles);
}

TEST(DspProbes, WorkAreaFromWhatTheReplyHolds)
{
    TrocenRig trocen;
    trocen.controller.set(0x0026, 900000);
    trocen.controller.set(0x0036, 600000);
    ASSERT_TRUE(trocen.protocol->Probe());
    EXPECT_FLOAT_EQ(trocen.protocol->xRange, 900.0f);
    EXPECT_FLOAT_EQ(trocen.protocol->yRange, 600.0f);
    // Only the X travel: false, but X is taken.
    trocen.controller.set(0x0026, 700000);
    {
        std::lock_guard<std::mutex> lock(trocen.controller.mutex);
        // The reply now holds only the X entry. The X range must change to 700 while Y keeps the
        // 600 of the first probe.
        trocen.controller.withheld = {0x0036};
    }
    EXPECT_FALSE(trocen.protocol->Probe());
    EXPECT_FLOAT_EQ(trocen.protocol->xRange, 700.0f);
    EXPECT_FLOAT_EQ(trocen.protocol->yRange, 600.0f);

    TopwisdomMachine top;
    top.set(0x0026, 900000);
    top.set(0x0036, 600000);
    ASSERT_TRUE(top.protocol->Probe());
    EXPECT_FLOAT_EQ(top.protocol->xRange, 900.0f);
    // Neither word: the controller answered, so true, and the ranges stay.
    {
        std::lock_guard<std::mutex> lock(top.mutex);
        top.withheld = {0x0026, 0x0036};
    }
    // If the probe took this register in spite of the foreign address word, the range would fall
    // to 0.001 mm, so the 900 below shows that the word is compared.
    top.set(0x0026, 1);
    EXPECT_TRUE(top.protocol->Probe());
    EXPECT_FLOAT_EQ(top.protocol->xRange, 900.0f);
    EXPECT_FLOAT_EQ(top.protocol->yRange, 600.0f);
}

// ---- controller settings ----

namespace {

using Words = QVector<QPair<quint16, qint32>>;
using Writes = QVector<QPair<int, qint32>>;

// Every value row of a table is in the map.
void expectEveryRowShown(const QVector<MachineSetting> &table, const QMap<int, QVariant> &values)
{
    for (const MachineSetting &s : table) {
        if (s.kind != MachineSetting::Group)
            EXPECT_TRUE(values.contains(s.id)) << qPrintable(s.name) << " " << std::hex << s.id;
    }
}

int countOf(const QVector<MachineSetting> &table, bool groups)
{
    return int(std::count_if(table.begin(), table.end(), [groups](const MachineSetting &s) {
        // Comparing the two truth values lets one function count either the group rows or the
        // value rows.
        return (s.kind == MachineSetting::Group) == groups;
    }));
}

// Encodes one map and expects exactly these words.
void expectEncoded(bool (*encode)(const QMap<int, QVariant> &, Words &),
                   const QMap<int, QVariant> &values, const Words &expected, const char *what)
{
    Words words;
    // A failed ASSERT leaves only this helper, not the test that called it, so later rows of the
    // calling loop are still checked.
    ASSERT_TRUE(encode(values, words)) << what;
    EXPECT_EQ(words, expected) << what;
}

} // namespace

TEST(TrocenSettings, TableAndOneReadOfFortyOneAddresses)
{
    TrocenRig rig;
    EXPECT_TRUE(rig.protocol->HasSettingsTable());
    // The table starts with one row in it to show that SettingsTable replaces the content;
    // appending would give 60 rows.
    QVector<MachineSetting> table{MachineSetting()};
    rig.protocol->SettingsTable(table);
    EXPECT_EQ(table.size(), 59);
    EXPECT_EQ(countOf(table, true), 6);
    EXPECT_EQ(table.at(23).name, QStringLiteral("X Homing Direction"));
    EXPECT_EQ(table.at(23).id, 0x00200200);
    EXPECT_EQ(table.at(58).name, QStringLiteral("U Range (mm)"));
    rig.controller.set(0x0212, 25);
    rig.controller.set(0x0021, 6250000);
    // A field's id holds the register in its high half and the bit mask in its low half:
    // 0x00202000 is bit 0x2000 of register 0x0020. In 0x2600 the bits 0x2000, 0x0400 and 0x0200
    // are set and 0x1000 is clear.
    rig.controller.set(0x0020, 0x2600);
    QStringList labels;
    QObject::connect(&rig.protocol->progress, &DspTransferProgress::transferProgressOpened,
                     [&](int maximum, const QString &label, bool) {
                         labels.append(label + QString::number(maximum));
                     });
    // The unrelated entry must be gone after a successful read, which shows that the map is
    // replaced and not added to.
    QMap<int, QVariant> values{{0x7777, 1}};
    ASSERT_TRUE(rig.protocol->ReadSettings(values));
    EXPECT_EQ(labels, QStringList{"Reading controller settings...3"});
    expectEveryRowShown(table, values);
    EXPECT_FALSE(values.contains(0x7777));
    EXPECT_DOUBLE_EQ(values.value(0x0212).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(values.value(0x0021).toDouble(), 6.25);
    EXPECT_EQ(values.value(0x00202000), QVariant(true));
    EXPECT_EQ(values.value(0x00201000), QVariant(false));
    EXPECT_EQ(values.value(0x00200400), QVariant(true));
    EXPECT_EQ(values.value(0x00200200), QVariant(true));
    // One packet of 41 reads, 4 bytes each behind 00 01.
    const QVector<QByteArray> sent = rig.controller.commands();
    ASSERT_EQ(sent.size(), 1);
    // The 53 value rows need only 41 reads, because several bit fields share one register.
    EXPECT_EQ(sent[0].size(), 2 + 41 * 4);
    EXPECT_EQ(sent[0].mid(0, 6), bytes({0x00, 0x01, 0xD7, 0x00, 0x00, 0x05}));
    EXPECT_EQ(Protocol_Trocen::SettingAddresses().size(), 41);

    // A controller that does not answer leaves the map as it was.
    rig.controller.peer.answerLimit = 0;
    EXPECT_FALSE(rig.protocol->ReadSettings(values));
    EXPECT_DOUBLE_EQ(values.value(0x0212).toDouble(), 2.5);
    EXPECT_FALSE(rig.protocol->progress.isOpen());
}

TEST(TrocenSettings, CodecPerAddressClass)
{
    struct Row
    {
        quint16 address;
        qint32 word;
        double read;
        double written;
        qint32 writtenWord;
    };
    // The scale depends on the address: tenths for 0x0212, millionths for 0x0031, thousandths for
    // the other two. Writing 2.55 in tenths gives 25, so the half step is not rounded up. 1.001
    // has no exact binary form, yet it must still become 1001.
    for (const Row &r : {Row{0x0212, 25, 2.5, 2.55, 25}, Row{0x0031, 6250000, 6.25, 6.25, 6250000},
                         Row{0x0005, 1001, 1.001, 1.001, 1001}, Row{0x0055, 2300, 2.3, 2.3, 2300}}) {
        QMap<int, QVariant> values;
        Protocol_Trocen::DecodeSettings({{r.address, r.word}}, values);
        EXPECT_DOUBLE_EQ(values.value(r.address).toDouble(), r.read) << std::hex << r.address;
        expectEncoded(&Protocol_Trocen::EncodeSettings, {{r.address, r.written}},
                      {{r.address, r.writtenWord}}, "scalar");
    }
    QMap<int, QVariant> dropped;
    Protocol_Trocen::DecodeSettings({{0x0022, 5}, {0x0651, 1}}, dropped);
    EXPECT_TRUE(dropped.isEmpty());
    // A field is laid over the register word given in the same map, so the word the controller
    // reported has to be passed along with the change.
    expectEncoded(&Protocol_Trocen::EncodeSettings, {{0x0020, 0}, {0x00200200, 1}},
                  {{0x0020, 0x200}}, "homing direction");
    expectEncoded(&Protocol_Trocen::EncodeSettings,
                  {{0x0050, 0x3601}, {0x00502000, false}, {0x00500001, true}, {0x0005, 10.0}},
                  {{0x0005, 10000}, {0x0050, 0x1601}}, "unknown bit ignored, scalars first");
    Words words;
    // Without the register's own word the other bits are unknown. Starting from 0 would clear them
    // in the controller, so the encoding fails instead.
    EXPECT_FALSE(Protocol_Trocen::EncodeSettings({{0x00200200, 1}}, words))
        << "an axis register is not rebuilt from 0";
    // In millionths 3000.0 would be 3000000000, more than the 2147483647 a signed 32-bit word can
    // hold.
    EXPECT_FALSE(Protocol_Trocen::EncodeSettings({{0x0021, 3000.0}}, words)) << "does not fit";
}

TEST(TrocenSettings, WritesNeedAnIdleControllerAndKeepOperandBytesClear)
{
    TrocenRig rig;
    // A word with bit 31 set still puts no operand byte above 0x7F.
    ASSERT_TRUE(rig.protocol->WriteSettings({{0x0020, -1}, {0x00200200, false}, {0x0202, 100.0}}));
    // Clearing 0x0200 in -1 gives 0xFFFFFDFF. Cut into groups of seven bits from the low end that
    // is 7F, 7B, 7F, 7F and a last 0F, sent with the high group first.
    EXPECT_EQ(rig.controller.written(), (Writes{{0x0202, 100000}, {0x0020, qint32(0xFFFFFDFF)}}));
    const QByteArray last = rig.controller.commands().last();
    EXPECT_EQ(last, bytes({0x00, 0x01, 0xD7, 0x01, 0x02, 0x02}) + plain35(100000)
                        + bytes({0xD7, 0x01, 0x00, 0x20, 0x0F, 0x7F, 0x7F, 0x7B, 0x7F}));

    // The second status read finds it busy: nothing is sent.
    const int before = rig.controller.commands().size();
    // The first status read sees an idle controller and the second a busy one, so the write has to
    // check again right before sending.
    rig.controller.statusAnswers = {0, 1};
    EXPECT_FALSE(rig.protocol->WriteSettings({{0x0005, 10.0}}));
    EXPECT_EQ(rig.controller.commands().size(), before + 2) << "only the two status reads";
    EXPECT_EQ(rig.controller.written().size(), 2);
    // Nor is anything sent for a field without its register word.
    EXPECT_FALSE(rig.protocol->WriteSettings({{0x00300200, true}}));
    // The count has not moved, so the encoding fails before even the status is read.
    EXPECT_EQ(rig.controller.commands().size(), before + 2);
}

TEST(TrocenDynamics, LimitsFromTheControllerSettings)
{
    TrocenRig rig;
    EXPECT_TRUE(rig.protocol->CanReadMachineDynamics());
    for (const auto &w : {qMakePair(0x0023, 450000), qMakePair(0x0033, 350000),
                          qMakePair(0x0005, 300000), qMakePair(0x0202, 4000000),
                          qMakePair(0x0025, 5000000), qMakePair(0x0035, 3000000),
                          qMakePair(0x0225, 4500000)})
        rig.controller.set(quint16(w.first), w.second);
    MachineDynamics d;
    ASSERT_TRUE(rig.protocol->ReadMachineDynamics(d));
    EXPECT_FLOAT_EQ(d.maxSpeedX, 450.0f);
    EXPECT_FLOAT_EQ(d.maxSpeedY, 350.0f);
    EXPECT_FLOAT_EQ(d.rapidSpeed, 300.0f);
    // Accelerations are capped per axis. The cutting value 4000 is below X's 5000 and is used,
    // while Y stays at its own 3000. The engraving value 4500 gives 4500 on X and again 3000 on Y.
    EXPECT_FLOAT_EQ(d.maxAccelX, 4000.0f);
    EXPECT_FLOAT_EQ(d.maxAccelY, 3000.0f);
    EXPECT_FLOAT_EQ(d.scanAccelX, 4500.0f);
    EXPECT_FLOAT_EQ(d.scanAccelY, 3000.0f);
    // The factor becomes 0.8 only with a complete read; the partial read below leaves it at 1.
    EXPECT_FLOAT_EQ(d.globalFactor, 0.8f);
    // Without the engraving acceleration: false, with the speeds and cutting accelerations set.
    rig.controller.withheld.insert(0x0225);
    MachineDynamics partial;
    EXPECT_FALSE(rig.protocol->ReadMachineDynamics(partial));
    EXPECT_FLOAT_EQ(partial.maxSpeedX, 450.0f);
    EXPECT_FLOAT_EQ(partial.maxAccelY, 3000.0f);
    // The fields that depend on the withheld register keep the defaults of a fresh record, while
    // what had already been read stays filled in.
    EXPECT_FLOAT_EQ(partial.scanAccelX, MachineDynamics().scanAccelX);
    EXPECT_FLOAT_EQ(partial.globalFactor, 1.0f);
    // No answer: the record is untouched.
    rig.controller.peer.answerLimit = 0;
    MachineDynamics untouched;
    untouched.maxSpeedX = 123.0f;
    EXPECT_FALSE(rig.protocol->ReadMachineDynamics(untouched));
    EXPECT_FLOAT_EQ(untouched.maxSpeedX, 123.0f);
}

TEST(TopwisdomSettings, TableAndOneReadOfFiftyNineAddresses)
{
    TopwisdomMachine m;
    EXPECT_TRUE(m.protocol->HasSettingsTable());
    QVector<MachineSetting> table;
    m.protocol->SettingsTable(table);
    EXPECT_EQ(table.size(), 80);
    EXPECT_EQ(countOf(table, true), 9);
    EXPECT_EQ(table.at(72).name, QStringLiteral("V Range (mm)"));
    EXPECT_EQ(table.at(79).id, 0x00160001);
    for (const MachineSetting &s : table) {
        // The rows whose address is unsettled stay out.
        EXPECT_NE(s.id, 0x0218);
        EXPECT_NE(s.id, 0x0213);
        // The high half of a field id is its register, so this excludes every bit field of
        // register 0x0004.
        EXPECT_NE(s.id >> 16, 0x0004);
        EXPECT_NE(s.name, QStringLiteral("Pulse time (ms)"));
    }
    m.set(0x0020, 0x6000);
    m.set(0x000B, -1);
    m.set(0x0010, 0x0F);
    QMap<int, QVariant> values;
    ASSERT_TRUE(m.protocol->ReadSettings(values));
    expectEveryRowShown(table, values);
    EXPECT_EQ(values.value(0x00204000), QVariant(true));
    EXPECT_EQ(values.value(0x00202000), QVariant(true));
    EXPECT_EQ(values.value(0x00201000), QVariant(false));
    // This register is taken as unsigned: -1 is 4294967295, and in units of a hundred-millionth
    // that is 42.94967295.
    EXPECT_DOUBLE_EQ(values.value(0x000B).toDouble(), 42.94967295);
    // The value is masked but not shifted: 0x0F with mask 0x18 leaves 0x08, so the setting reads 8
    // and not 1.
    EXPECT_EQ(values.value(0x00100018).toInt(), 8);
    QVector<QByteArray> reads;
    for (const QByteArray &c : m.commands()) {
        if (c.startsWith(bytes({0xD4, 0x00})))
            reads.append(c);
    }
    // The machine logs each read separately, so 59 entries say how many addresses were asked for,
    // not how many packets were sent.
    ASSERT_EQ(reads.size(), 59);
    EXPECT_EQ(reads.at(18), bytes({0xD4, 0x00, 0x04, 0x24}));

    // A reply that holds only the X register and step length shows only those; an entry cut
    // short ends the walk.
    const QByteArray reply = bytes({0xD4, 0x01, 0x00, 0x20}) + signed35(0x6000)
        + bytes({0xD4, 0x01, 0x00, 0x21}) + signed35(100000) + bytes({0xD4, 0x01, 0x00, 0x23, 0x00});
    Words words;
    dspWalkRegisters(reply, 0, 0xD4, words);
    EXPECT_EQ(words, (Words{{0x0020, 0x6000}, {0x0021, 100000}}));
    QMap<int, QVariant> only;
    Protocol_Topwisdom::DecodeSettings(words, only);
    // One bit register gives its raw word and five fields, and the step length one more entry,
    // seven in all. The raw word has to stay in the map because EncodeSettings needs it for a
    // later change.
    EXPECT_EQ(only.keys(), (QList<int>{0x0020, 0x0021, 0x00200200, 0x00200400, 0x00201000,
                                       0x00202000, 0x00204000}));
    // A controller that does not answer leaves the map as it was.
    m.peer.answerLimit = 0;
    EXPECT_FALSE(m.protocol->ReadSettings(only));
    EXPECT_EQ(only.size(), 7);
    EXPECT_FALSE(m.protocol->progress.isOpen());
}

TEST(TopwisdomSettings, CodecPerAddressClass)
{
    struct Row
    {
        quint16 address;
        qint32 word;
        double read;
        double written;
        qint32 writtenWord;
    };
    // The same address can have another scale than on Trocen: 0x0212 is in hundredths here and in
    // tenths there. 0x0206 is a whole number, so 20.4 is written as 20.
    for (const Row &r : {Row{0x020A, -500, -0.5, 1.001, 1001}, Row{0x000B, -1, 42.94967295, 0.00012345, 12345},
                         Row{0x0041, 625000000, 6.25, 6.25, 625000000}, Row{0x0212, 150, 1.5, 1.5, 150},
                         Row{0x0206, 20, 20.0, 20.4, 20}, Row{0x0068, 2300, 2.3, 2.3, 2300}}) {
        QMap<int, QVariant> values;
        Protocol_Topwisdom::DecodeSettings({{r.address, r.word}}, values);
        EXPECT_DOUBLE_EQ(values.value(r.address).toDouble(), r.read) << std::hex << r.address;
        expectEncoded(&Protocol_Topwisdom::EncodeSettings, {{r.address, r.written}},
                      {{r.address, r.writtenWord}}, "scalar");
    }
    QMap<int, QVariant> dropped;
    // 0x0424 is among the addresses that are read, yet it decodes to nothing; being read does not
    // make a register a setting.
    Protocol_Topwisdom::DecodeSettings({{0x0213, 5}, {0x0424, 1}, {0x0200, 9}}, dropped);
    EXPECT_TRUE(dropped.isEmpty());
    struct Fields
    {
        const char *what;
        QMap<int, QVariant> values;
        Words words;
    };
    const Fields rows[] = {
        {"tube type 16 on 0x0F", {{0x0010, 0x0F}, {0x00100018, 16}}, {{0x0010, 0x17}}},
        {"tube type 0x7F held to its bits", {{0x0010, 0x0F}, {0x00100018, 0x7F}}, {{0x0010, 0x1F}}},
        {"machine mode 0x180 held to its bits", {{0x0001, 0}, {0x00010070, 0x1B0}}, {{0x0001, 0x30}}},
        {"polarity", {{0x0016, 0x10}, {0x00160001, 3}}, {{0x0016, 0x11}}},
        {"axis bits", {{0x0060, 0x6000}, {0x00604000, false}, {0x00600200, 1}}, {{0x0060, 0x2200}}},
        {"register order", {{0x0016, 0}, {0x0001, 0}, {0x0060, 0}, {0x0050, 0}, {0x0010, 0},
                            {0x0040, 0}, {0x0030, 0}, {0x0020, 0}, {0x0017, 1.0}},
         {{0x0017, 1000}, {0x0020, 0}, {0x0030, 0}, {0x0040, 0}, {0x0010, 0}, {0x0050, 0},
          {0x0060, 0}, {0x0001, 0}, {0x0016, 0}}},
    };
    for (const Fields &f : rows)
        expectEncoded(&Protocol_Topwisdom::EncodeSettings, f.values, f.words, f.what);
    Words words;
    EXPECT_FALSE(Protocol_Topwisdom::EncodeSettings({{0x00100018, 16}}, words))
        << "a register is not rebuilt from 0";
    // 43.0 in hundred-millionths is 4300000000, just above the 4294967295 that fits in 32 unsigned
    // bits.
    EXPECT_FALSE(Protocol_Topwisdom::EncodeSettings({{0x000B, 43.0}}, words)) << "does not fit";
    EXPECT_FALSE(Protocol_Topwisdom::EncodeSettings({{0x0021, 30.0}}, words)) << "does not fit";
}

TEST(TopwisdomSettings, WritesGoOutInOnePacket)
{
    TopwisdomMachine m;
    ASSERT_TRUE(m.protocol->WriteSettings({}));
    EXPECT_TRUE(m.commands().isEmpty()) << "an empty map sends nothing";
    ASSERT_TRUE(m.protocol->WriteSettings({{0x0010, 0x0F}, {0x00100018, 16}, {0x020A, -0.5}}));
    QElapsedTimer t;
    t.start();
    // The writes are not acknowledged, so the test waits until the machine has logged both before
    // comparing.
    while (m.written().size() < 2 && t.elapsed() < 30000)
        QThread::msleep(2);
    EXPECT_EQ(m.written(), (Writes{{0x020A, -500}, {0x0010, 0x17}}));
    const QVector<QByteArray> sent = m.commands();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], bytes({0xD4, 0x01, 0x02, 0x0A}) + signed35(-500) + signed35(-500));
    for (const QByteArray &c : sent) {
        // Checks from offset 4, behind the command and address bytes. Command bytes such as D4
        // have the top bit set and number bytes must not, even for a negative value like -500.
        for (int i = 4; i < c.size(); ++i)
            EXPECT_EQ(uint8_t(c.at(i)) & 0x80, 0) << "operand byte " << i;
    }
    // Nothing is sent for a value that does not fit or a field without its register word.
    EXPECT_FALSE(m.protocol->WriteSettings({{0x0209, 1.0e9}}));
    EXPECT_FALSE(m.protocol->WriteSettings({{0x00204000, true}}));
    // A packet sent by mistake would get no reply and could arrive late, so it is given a moment
    // before the count is compared.
    QThread::msleep(50);
    EXPECT_EQ(m.commands().size(), 2);
}
