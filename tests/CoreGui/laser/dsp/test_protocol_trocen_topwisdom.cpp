#include "ConnectionUse.h"
#include "Connection_Serial_Sync.h"
#include "Connection_UDP.h"
#include "DeviceProfile.h"
#include "DspKeyTable.h"
#include "DspNumbers.h"
#include "DspXorPackets.h"
#include "ProtocolMsgCallback.h"
#include "ProtocolPrompter.h"
#include "Protocol_Topwisdom.h"
#include "Protocol_Trocen.h"
#include "PtyPair.h"
#include "RecordingConnection.h"
#include "ScriptedPeers.h"

#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtCore/QStringList>
#include <QtNetwork/QUdpSocket>

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint8_t kKeyA = 0x21;
constexpr uint8_t kKeyB = 0x42;
constexpr uint8_t kTopKey = 0x17;

class Messages : public ProtocolMsgCallback
{
public:
    void PostMessage(const QString &text, int) override
    {
        QMutexLocker lock(&mutex);
        lines.append(text);
    }
    QStringList all()
    {
        QMutexLocker lock(&mutex);
        return lines;
    }

private:
    QMutex mutex;
    QStringList lines;
};

class NamingPrompter : public ProtocolPrompter
{
public:
    bool ShowMessage(const QString &, const QString &, bool askYesNo, bool) override
    {
        return !askYesNo;
    }
    bool AskTargetFilename(const QString &, const QString &, int maxLength, QByteArray &name,
                           bool &, bool) override
    {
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

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

// A Trocen controller keyed with `key`: acknowledges with the command word plus one and answers
// register reads; packets scrambled with another key are ignored.
struct TrocenController
{
    explicit TrocenController(uint8_t key)
        : key(key), peer([this](const QByteArray &in) { return answer(in); })
    {
    }

    QByteArray answer(const QByteArray &in)
    {
        QByteArray plain = in;
        dspXorBytes(plain, key);
        if (plain.size() < 4 || plain.at(0) != 0 || plain.at(1) != 0)
            return QByteArray();
        const quint16 word = quint16(((uint8_t(plain.at(2)) << 8) | uint8_t(plain.at(3))) + 1);
        QByteArray reply = bytes({0, 0, word >> 8, word & 0xFF});
        if (plain.at(2) == 0 && plain.at(3) == 1) {
            for (int pos = 4; pos + 4 <= plain.size(); pos += 4) {
                if (uint8_t(plain.at(pos)) != 0xD7 || plain.at(pos + 1) != 0)
                    break;
                const quint16 reg = quint16((uint8_t(plain.at(pos + 2)) << 8) | uint8_t(plain.at(pos + 3)));
                reply += bytes({0xD7, 0x01, reg >> 8, reg & 0xFF});
                std::lock_guard<std::mutex> lock(mutex);
                dspAppendNumber35(reply, registers.value(reg, 0));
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
        QVector<QByteArray> out;
        for (QByteArray p : peer.received()) {
            dspXorBytes(p, key);
            out.append(p.mid(2));
        }
        return out;
    }

    uint8_t key;
    std::mutex mutex;
    QMap<quint16, qint32> registers;
    UdpScriptedPeer peer;
};

struct TrocenRig
{
    explicit TrocenRig(uint8_t controllerKey = kKeyA) : controller(controllerKey)
    {
        setTrocenKeyCandidates({kKeyA, kKeyB});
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
    Messages messages;
    std::unique_ptr<Protocol_Trocen> protocol;
};

} // namespace

TEST(ProtocolTrocen, ConstructionAndSettings)
{
    setTrocenKeyCandidates({kKeyA, kKeyB});
    Protocol_Trocen p;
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
    EXPECT_EQ(p.LaserMask(), 3);
    int timeout = 0;
    EXPECT_TRUE(profile.GetInt("NetworkTimeout", timeout));
    EXPECT_EQ(timeout, 6000);
    Connection_UDP udp;
    p.SetConnection(&udp);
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
    EXPECT_TRUE(cmds.contains(bytes({0x00, 0x01, 0xD7, 0x00, 0x06, 0x51})));
    EXPECT_TRUE(cmds.contains(bytes({0x00, 0x01, 0xD8, 0x44})));
    EXPECT_EQ(cmds.last(), bytes({0x00, 0x01, 0xD8, 0x45}));
}

TEST(ProtocolTrocen, OriginModeQuery)
{
    struct Row { int byte4; bool ok; int mode; };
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
    for (int i = 0; i < cmds.size(); ++i) {
        if (cmds[i].startsWith(bytes({0x00, 0x01, 0xE7, 0x02, 0xE8, 0x01})))
            at = i;
    }
    ASSERT_GE(at, 0);
    QByteArray name = bytes({0x00, 0x01, 0xE7, 0x02, 0xE8, 0x01}) + QByteArray("ZENTREL") + bytes({0});
    dspAppendNumber35(name, qint32(0x5A454E54)); // "ZENT"
    dspAppendNumber35(name, qint32(0x52454C00)); // "REL\0"
    dspAppendNumber35(name, 0);
    EXPECT_EQ(cmds[at], name);
    ASSERT_EQ(cmds.size(), at + 5);
    QByteArray data;
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(cmds[at + n].left(2), bytes({0, n})) << n;
        data += cmds[at + n].mid(2);
    }
    EXPECT_EQ(data, job);
    EXPECT_EQ(cmds.last(), bytes({0x00, 0x01, 0xD8, 0x43}));
    EXPECT_EQ(rig.protocol->JobProgress(), -1.0f);
}

TEST(ProtocolTrocen, ControllerThatStopsAnsweringEndsTheSendAfterOneRetry)
{
    TrocenRig rig;
    rig.profile.SetInt("NetworkTimeout", 200);
    rig.protocol->LoadDeviceSettings();
    // Status read and name packet are answered, then the first data packet is not.
    rig.controller.peer.answerLimit = 2;
    QByteArray job(3000, char(0x22));
    EXPECT_EQ(rig.protocol->SendJob(job, 0, false), 2);
    EXPECT_TRUE(rig.messages.all().contains(QStringLiteral("File send failed")));
    const QVector<QByteArray> cmds = rig.controller.commands();
    ASSERT_EQ(cmds.size(), 4);
    EXPECT_EQ(cmds[2], cmds[3]) << "the unanswered packet is sent once more";
    EXPECT_FALSE(rig.protocol->transferMode);
}

namespace {

// A TopWisdom controller on a pseudo-terminal: answers the work-area probe, takes the rest.
struct TopwisdomRig
{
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
        QElapsedTimer timer;
        timer.start();
        QByteArray all = wire();
        while (all.size() < size && timer.elapsed() < 10000) {
            QThread::msleep(2);
            all = wire();
        }
        return all;
    }

    PtyPair pty;
    PtyScriptedPeer peer;
    Connection_Serial_Sync serial;
    Messages messages;
    std::unique_ptr<Protocol_Topwisdom> protocol;
};

} // namespace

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
    EXPECT_EQ(rig.wireOf(3), bytes({0xCE, 0xD1, 0x01}));
}

TEST(ProtocolTopwisdom, JobTakesTheChosenNameAndStarts)
{
    NamingPrompter prompter;
    ProtocolPrompter::Install(&prompter);
    TopwisdomRig rig;
    QByteArray job(2100, char(0x05));
    job[0] = char(0x9A);
    EXPECT_EQ(rig.protocol->SendJob(job, 0, false), 1) << "a declined name sends nothing";
    EXPECT_EQ(prompter.proposed, QByteArray("ZENTRELX"));
    EXPECT_EQ(prompter.asked, 8);
    prompter.answer = "abc";
    ASSERT_EQ(rig.protocol->SendJob(job, 0, false), 0);
    ProtocolPrompter::Install(nullptr);
    QByteArray expected = job;
    expected.replace(8, 8, QByteArray("ABC\0\0\0\0\0", 8));
    expected += bytes({0xE1, 0x04, 0xD1, 0x00});
    EXPECT_EQ(rig.wireOf(expected.size()), expected);
    EXPECT_EQ(rig.protocol->targetName, QByteArray("ABC"));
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
    rig.protocol->projectPath = QStringLiteral("/tmp/a rather long name.ztrl2");
    EXPECT_EQ(rig.protocol->TransferJob(QByteArray(10, char(0x01)), false, true), 1);
    EXPECT_EQ(prompter.proposed, QByteArray("A RATHER LON"));
    EXPECT_EQ(prompter.asked, 12);
    prompter.answer = "cut-job";
    EXPECT_EQ(rig.protocol->TransferJob(QByteArray(10, char(0x01)), false, true), 0);
    ProtocolPrompter::Install(nullptr);
    EXPECT_EQ(rig.protocol->targetName, QByteArray("CUT-JOB"));
    const QVector<QByteArray> cmds = rig.controller.commands();
    bool named = false;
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
    p.connection = &serial;
    ASSERT_TRUE(p.SendShortCommand(0xD845));
    EXPECT_EQ(serial.written, bytes({0x00 ^ kKeyA, 0x01 ^ kKeyA, 0xD8 ^ kKeyA, 0x45 ^ kKeyA}));

    // UDP: a reply whose first two bytes are not zero after descrambling is no acknowledgement.
    RecordingConnection udp;
    udp.kind = 2;
    p.connection = &udp;
    QByteArray packet = bytes({0, 0, 0x00, 0x01, 0xD8, 0x45});
    p.ScramblePacket(packet, packet.size());
    EXPECT_EQ(packet.left(2), bytes({kKeyA, kKeyA})) << "both header bytes read as the key";
    QByteArray reply;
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
    EXPECT_EQ(rig.protocol->SendJob(QByteArray(10, char(0x05)), 0, false), 2);
    ProtocolPrompter::Install(nullptr);
    EXPECT_EQ(prompter.asked, 0) << "refused before the name is asked";
    EXPECT_TRUE(rig.wire().isEmpty());
}
