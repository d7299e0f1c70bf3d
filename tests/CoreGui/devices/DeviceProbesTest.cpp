#include "DeviceDiscoveryWizard.h"
#include "DeviceProbes.h"

#include "ConnectionKinds.h"
#include "DspDescriptors.h"
#include "DspNumbers.h"
#include "Protocol_JCZFiber.h"
#include "Protocol_MvkFiber.h"
#include "PtyPair.h"
#include "RuidaMagicTable.h"
#include "RuidaScramble.h"
#include "ScriptedLinePeer.h"
#include "ScriptedPeers.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>

namespace {

// One scripted exchange and the record it must give. The fields from type onwards are compared
// only when found is true, so rows for a silent port fill them with placeholders.
struct Transcript
{
    const char *name;
    ProbeKind kind;
    QByteArray greeting;
    // Maps a line sent by the probe to the board's whole reply. The empty key answers a blank
    // line.
    QMap<QByteArray, QByteArray> script;
    bool found;
    const char *type;
    int baud;
    float width, height;
    int maxPower;
};

const QByteArray okLine = "ok\r\n";

} // namespace

// Whole exchanges over a pseudo-terminal, as a controller of each kind answers them.
TEST(GCodeProbes, Transcripts)
{
    registerConnectionKinds();
    // $30 becomes the maximum power, $130 the width and $131 the height. The $131 line carries a
    // trailing note, so the parser has to read 300 from "300 (y max travel, mm)".
    const QByteArray settings = "$10=1\r\n$30=1000\r\n$110=6000\r\n$111=6000\r\n$130=400\r\n"
                                "$131=300 (y max travel, mm)\r\nok\r\n";
    // Several rows pin what happens when the board leaves values out. A "$$" answered with a bare
    // ok gives a 10 x 10 bed and power 255. The xtool row sends $131 after the ok, and its height
    // must still become 380 while the width, never sent, is 432. Silence counts as a find only
    // when the caller asked for Smoothie. The KPRO row must give 510 x 320 although its config
    // says alpha_max 300.
    const Transcript rows[] = {
        {"grbl 1.1h", ProbeKind::Grbl, "Grbl 1.1h ['$' for help]",
         {{"", okLine}, {"$i", "[VER:1.1h.20190825:]\r\n[OPT:V,15,128]\r\nok\r\n"}, {"$$", settings}},
         true, "GRBL", 115200, 400, 300, 1000},
        {"grbl 0.9", ProbeKind::Generic, "Grbl 0.9j ['$' for help]",
         {{"", okLine}, {"$i", "[0.9j.20160303:]\r\nok\r\n"}, {"$$", "$30=255\r\nok\r\n"}},
         true, "GRBL-M3 (1.1e or earlier)", 115200, 10, 10, 255},
        {"lpc buffer", ProbeKind::Grbl, "Grbl 1.1f ['$' for help]",
         {{"", okLine}, {"$i", "[VER:1.1f.20170131:]\r\n[OPT:VL,31,1024]\r\nok\r\n"}, {"$$", okLine}},
         true, "GRBL-LPC", 0, 10, 10, 255},
        // A greeting too short to hold its version: the version stays unknown, no crash.
        {"short greeting", ProbeKind::Grbl, "Grbl ",
         {{"", okLine}, {"$i", "ok\r\n"}, {"$$", okLine}},
         true, "GRBL-M3 (1.1e or earlier)", 115200, 10, 10, 255},
        {"xtool", ProbeKind::Generic, "ver ok:512",
         {{"M100", "M100 xTool D1Pro\r\nok\r\n"}, {"$$", "$30=1000\r\nok\r\n$131=380\r\n"}},
         true, "GRBL", 230400, 432, 380, 1000},
        {"silent generic", ProbeKind::Generic, "", {}, false, "", 0, 0, 0, 0},
        {"silent smoothie", ProbeKind::Smoothie, "", {}, true, "Smoothieware", 0, 10, 10, 0},
        {"smoothie config", ProbeKind::Generic, "Smoothie",
         {{"?", "<Idle|MPos:0,0,0>\r\n"},
          {"cat sd/config.txt", "# axes\r\nalpha_max\t300 # c\r\nbeta_max 200\r\n"}},
         true, "Smoothieware", 0, 300, 200, 0},
        {"kivlaser", ProbeKind::Smoothie, "",
         {{"?", "<Idle|MTYP:KPRO>\r\n"}, {"cat sd/config.txt", "alpha_max 300\r\n"}},
         true, "Kivlaser Pro", 0, 510, 320, 0},
    };
    for (const Transcript &r : rows) {
        SCOPED_TRACE(r.name);
        PtyPair pty;
        ASSERT_TRUE(pty.valid());
        // Declared after the pty whose master it uses, so it is destroyed first.
        ScriptedLinePeer peer(pty.master, r.greeting, r.script);
        DeviceDiscoveryWizard wizard;
        EXPECT_EQ(ProbeGCodePort(&wizard, pty.path, r.kind, nullptr, 1), r.found);
        // Has to be an ASSERT: first() below may not be called on an empty list.
        ASSERT_EQ(wizard.results.size(), r.found ? 1 : 0);
        if (!r.found)
            continue;
        const DiscoveredDevice &d = wizard.results.first();
        EXPECT_EQ(d.deviceType, QString::fromLatin1(r.type));
        EXPECT_EQ(d.port, pty.path);
        EXPECT_EQ(d.baudRate, r.baud);
        EXPECT_FLOAT_EQ(d.width, r.width);
        EXPECT_FLOAT_EQ(d.height, r.height);
        EXPECT_EQ(d.maxPower, r.maxPower);
        EXPECT_EQ(d.connectionKind, 0);
    }
}

// Smoothieware reads its configuration from the card before the first line comes: a wait longer
// than the gap that ends the listing must not cost the bed size.
TEST(GCodeProbes, ASmoothieBoardSlowToReadItsCardStillGivesItsBed)
{
    registerConnectionKinds();
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    ScriptedLinePeer peer(pty.master, "Smoothie",
                          {{"?", "<Idle|MPos:0,0,0>\r\n"}, {"cat sd/config.txt", "alpha_max 300\r\nbeta_max 200\r\n"}});
    // Only the listing is delayed. The "?" query is still answered at once, so the board is
    // recognised before the slow part begins.
    peer.setAnswerDelay("cat sd/config.txt", 400);
    DeviceDiscoveryWizard wizard;
    EXPECT_TRUE(ProbeGCodePort(&wizard, pty.path, ProbeKind::Generic, nullptr, 1));
    ASSERT_EQ(wizard.results.size(), 1);
    EXPECT_EQ(wizard.results.first().deviceType, QStringLiteral("Smoothieware"));
    EXPECT_FLOAT_EQ(wizard.results.first().width, 300.0f);
    EXPECT_FLOAT_EQ(wizard.results.first().height, 200.0f);
}

TEST(GCodeProbes, XToolRecordCarriesItsProfile)
{
    registerConnectionKinds();
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    ScriptedLinePeer peer(pty.master, QByteArray(),
                          {{"M100", "M100 xTool D1Pro\r\n"}, {"$$", "$30=1000\r\nok\r\n"}});
    DeviceDiscoveryWizard wizard;
    ASSERT_TRUE(ProbeGCodePort(&wizard, pty.path, ProbeKind::XTool, nullptr, 1));
    const DiscoveredDevice &d = wizard.results.first();
    EXPECT_EQ(d.description, QStringLiteral("xTool D1Pro"));
    // The reply to "$$" holds only $30, so this width doesn't come from the board.
    EXPECT_FLOAT_EQ(d.width, 432.0f);
    EXPECT_EQ(d.profileJson.value("ReverseIntervals").toArray().size(), 5);
    EXPECT_TRUE(d.profileJson.value("MirrorY").toBool());
    // The probe asked in the order the machine expects.
    const QList<QByteArray> lines = peer.received();
    // Guards the at() calls below, which need the entries to exist. Only the first two positions
    // are fixed; "$$" may come anywhere in the list.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.at(0), QByteArray("M17"));
    EXPECT_EQ(lines.at(1), QByteArray("M100"));
    EXPECT_TRUE(lines.contains("$$"));
}

TEST(GCodeProbes, AChattyPortCannotHoldTheScan)
{
    registerConnectionKinds();
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    ScriptedLinePeer peer(pty.master, QByteArray(), {{"", "ok\r\n"}});
    peer.setChatter("<Idle|MPos:0,0,0>");
    DeviceDiscoveryWizard wizard;
    QElapsedTimer timer;
    timer.start();
    // The return value is ignored on purpose: with status lines pouring in, either outcome is
    // accepted and only the time taken matters.
    ProbeGCodePort(&wizard, pty.path, ProbeKind::Grbl, nullptr, 1);
    // Listening, the queries and the listing are each bounded; the whole probe ends.
    EXPECT_LT(timer.elapsed(), 30000);
}

TEST(GCodeProbes, MissingPortFindsNothing)
{
    registerConnectionKinds();
    DeviceDiscoveryWizard wizard;
    EXPECT_FALSE(ProbeGCodePort(&wizard, QStringLiteral("/dev/zt-no-such-port"), ProbeKind::Grbl, nullptr, 1));
    EXPECT_TRUE(wizard.results.isEmpty());
}

namespace {

// Ruida memory over serial: every read answers from the table under the controller's magic.
QByteArray ruidaReply(const QByteArray &in, uint8_t magic)
{
    // Works on a copy, since descrambling happens in place.
    QByteArray plain = in;
    ruidaDescrambleBytes(plain, magic);
    QByteArray reply;
    // A read request is four bytes: 0xDA, 0x00, address high, address low. Several may arrive
    // together and are answered in order; the first thing that isn't a read ends the loop, and a
    // tail shorter than four bytes gets no answer.
    for (int pos = 0; pos + 4 <= plain.size(); pos += 4) {
        if (uint8_t(plain.at(pos)) != 0xDA || plain.at(pos + 1) != 0)
            break;
        // The casts to uint8_t keep a signed char from spreading its sign bit. Bytes 0x05 and 0x7E
        // give 0x057E.
        const quint16 address = quint16((uint8_t(plain.at(pos + 2)) << 8) | uint8_t(plain.at(pos + 3)));
        reply += plain.mid(pos, 4);
        // Turns the echoed request into an answer by changing its second byte from 0x00 to 0x01.
        // Counting back from the end finds that byte for any request in the batch, but only before
        // the value is appended.
        reply[reply.size() - 3] = char(0x01);
        // Addresses not listed below answer zero.
        qint32 value = 0;
        if (address == 0x057E)
            value = 0x65000000;
        else if (address == 0x0026)
            value = 500000; // µm
        else if (address == 0x0036)
            value = 300000;
        dspAppendNumber35(reply, value);
    }
    ruidaScrambleBytes(reply, magic);
    return reply;
}

int alive = 0;

// Puts scripted start and connection behaviour over a real protocol class, so the probe still
// receives an object of the type it expects.
template <class Base>
class StandIn : public Base
{
public:
    StandIn() { ++alive; }
    ~StandIn() override { --alive; }
    bool Start() override { return starts; }
    // False until SetConnection has started the clock, then true once connectAfterMs has passed.
    // With 0 it is true at once; with 3500 it stays false for three and a half seconds.
    bool IsConnected() override { return clock.isValid() && clock.elapsed() >= connectAfterMs; }
    void SetConnection(Connection *c) override
    {
        gotConnection = c != nullptr;
        clock.start();
    }
    bool starts = true;
    int connectAfterMs = 0;
    bool gotConnection = false;
    QElapsedTimer clock;
};

class JczStandIn : public StandIn<Protocol_JCZFiber>
{
public:
    // 4 is the index that jczBoardName turns into "LMC4", the name expected in the first galvo
    // row.
    int BoardType() override { return 4; }
};

} // namespace

TEST(DspControllerProbes, RuidaOnASerialPort)
{
    registerConnectionKinds();
    dspDeviceTypeCount();
    const uint8_t magic = ruidaMagicCandidate(0);
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    PtyScriptedPeer peer(pty.master, [magic](const QByteArray &in) { return ruidaReply(in, magic); });
    DeviceDiscoveryWizard wizard;
    ASSERT_TRUE(ProbeRuida(&wizard, pty.path, false));
    ASSERT_EQ(wizard.results.size(), 1);
    const DiscoveredDevice &d = wizard.results.first();
    EXPECT_EQ(d.deviceType, QStringLiteral("Ruida"));
    EXPECT_EQ(d.description, QStringLiteral("Ruida 644XG"));
    // The model stores micrometres: 500000 at address 0x0026 becomes a width of 500 mm, and 300000
    // at 0x0036 a height of 300 mm.
    EXPECT_FLOAT_EQ(d.width, 500.0f);
    EXPECT_FLOAT_EQ(d.height, 300.0f);
    EXPECT_EQ(d.port, pty.path);
    EXPECT_EQ(d.connectionKind, 0);
    EXPECT_EQ(d.baudRate, 0);
    EXPECT_TRUE(d.isDsp);
}

TEST(DspControllerProbes, SilentPortsGiveNoDspRecord)
{
    registerConnectionKinds();
    dspDeviceTypeCount();
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    // No peer is attached to the master side, so the port opens but nothing ever answers.
    DeviceDiscoveryWizard wizard;
    EXPECT_FALSE(ProbeRuida(&wizard, pty.path, false));
    EXPECT_FALSE(ProbeTopWisdom(&wizard, pty.path, QString(), false));
    EXPECT_TRUE(wizard.results.isEmpty());
}

TEST(GalvoProbes, StandInBoards)
{
    registerConnectionKinds();
    // The factory is global and the replacement refers to the current row, so the saved one is put
    // back after the loop.
    const auto saved = createProbeProtocol;
    struct Row { const char *type; bool starts; int connectAfterMs; bool found; const char *description; int kind; };
    const Row rows[] = {
        {"JCZFiber", true, 0, true, "JCZFiber (LMC4)", 5},
        // Connected only after the wait: still a record, but the board is not asked.
        {"JCZFiber", true, 3500, true, "JCZFiber (Unknown)", 5},
        {"JCZFiber", false, 0, false, "", 5},
        {"MvkFiber", true, 0, true, "MvkFiber", 10},
        {"MvkFiber", false, 0, false, "", 10},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.type) + " " + r.description);
        createProbeProtocol = [&](const QString &type) -> Protocol * {
            EXPECT_EQ(type, QString::fromLatin1(r.type));
            if (type == QLatin1String("JCZFiber")) {
                auto *p = new JczStandIn;
                p->starts = r.starts;
                p->connectAfterMs = r.connectAfterMs;
                return p;
            }
            auto *p = new StandIn<Protocol_MvkFiber>;
            p->starts = r.starts;
            return p;
        };
        DeviceDiscoveryWizard wizard;
        const bool found = QByteArray(r.type) == "JCZFiber" ? ProbeJCZFiber(&wizard, QStringLiteral("<0|1>"))
                                                            : ProbeMvkFiber(&wizard);
        EXPECT_EQ(found, r.found);
        // Checked before the early continue, so rows whose Start fails are covered too.
        EXPECT_EQ(alive, 0); // every path deletes its protocol
        ASSERT_EQ(wizard.results.size(), r.found ? 1 : 0);
        if (!r.found)
            continue;
        const DiscoveredDevice &d = wizard.results.first();
        EXPECT_EQ(d.deviceType, QString::fromLatin1(r.type));
        EXPECT_EQ(d.description, QString::fromLatin1(r.description));
        EXPECT_EQ(d.connectionKind, r.kind);
        EXPECT_FLOAT_EQ(d.width, 110.0f);
        EXPECT_FLOAT_EQ(d.height, 110.0f);
        EXPECT_TRUE(d.isGalvo);
        // Stays empty even for the JCZ rows, whose probe was given "<0|1>".
        EXPECT_TRUE(d.port.isEmpty());
        EXPECT_EQ(d.baudRate, 0);
    }
    createProbeProtocol = saved;
}

TEST(GalvoProbes, BoardNames)
{
    // Indexed by board type. Entry 7 lies just past the last named board and, like -1 below, must
    // fall back to "Unknown".
    const char *names[] = {"Unknown", "LMC2-Lite", "LMC2-Lite-Digital", "USB-Lite", "LMC4", "LMC4-Digital",
                           "LMC-Dynamic", "Unknown"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(jczBoardName(i), QString::fromLatin1(names[i]));
    EXPECT_EQ(jczBoardName(-1), QStringLiteral("Unknown"));
}
