// The name a job is stored under on the controller, from the project through the job road to the
// real protocols and their in-test controllers, with the program's own name dialog; and the job
// log line that records it.
#include "Connection_HTTP_Sync.h"
#include "Connection_Serial_Sync.h"
#include "Connection_UDP.h"
#include "CreateProtocol.h"
#include "DocumentFixtures.h"
#include "DspKeyTable.h"
#include "DspXorPackets.h"
#include "GetTargetFilenameDialog.h"
#include "JobRoad.h"
#include "KivlaserPtyLink.h"
#include "NextModal.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProtocolPrompter_Dialogs.h"
#include "Protocol_Cubiio.h"
#include "Protocol_Kivlaser3.h"
#include "Protocol_Ruida.h"
#include "Protocol_Topwisdom.h"
#include "Protocol_Trocen.h"
#include "RuidaTestPeer.h"
#include "ScriptedPeers.h"
#include "ShapeList.h"
#include "WaitFor.h"
#include "WorkArea.h"
#include "connection/HttpPeer.h"
#include "connection/PtyPair.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class QuietHost : public JobRoad::Host
{
public:
    void setOutputInProgress(bool) override {}
    void uncheckCutSelected() override {}
    JobRoad::PreviewAnswer showPreview(CutBuilder &, Point2, QWidget *) override { return JobRoad::PreviewAnswer(); }
    bool runGalvoRotary(CutBuilder &, const QVector<Shape *> &) override { return false; }
    bool advanceVariableText() override { return true; }
};

class TestPro : public Protocol_Kivlaser3
{
public:
    using Protocol_Kivlaser3::StopThread;
};

// A design of one rectangle on a 600 x 400 mm bed, sent through the job road the window uses to
// whichever protocol the test connects; names are asked through the program's own dialog.
class JobTargetNameRoad : public testing::Test
{
protected:
    void SetUp() override
    {
        GlobalPrefs = &prefs;
        CurrentSelection = &selection;
        prefs.saveJobLog = true;
        prefs.discardOutOfBoundsShapes = true;
        WorkArea::instance().setBedSize(Point2(600, 400));
        WorkArea::instance().setBedSizeSecondary(Point2(600, 400));
        ProtocolPrompter::Install(&prompter);
        doc.addShape(rectOn(&layer, 20, 20, 40, 30), false);
    }
    void TearDown() override
    {
        ProtocolPrompter::Install(nullptr);
        GlobalPrefs = nullptr;
        CurrentSelection = nullptr;
        CurrentDevice = nullptr;
        CurrentProtocol = nullptr;
    }
    void use(Protocol *p, DeviceProfile *d)
    {
        protocol = p;
        device = d;
        d->DisplayName = QStringLiteral("Bench");
        CurrentDevice = d;
        CurrentProtocol = p;
        JobRoad::Context c;
        c.document = [this] { return &doc; };
        c.selection = [this] { return &selection; };
        c.protocol = [this] { return protocol; };
        c.device = [this] { return device; };
        c.prefs = &prefs;
        c.host = &host;
        c.jobLogPath = dir.filePath(QStringLiteral("jobs.csv"));
        road = std::make_unique<JobRoad>(std::move(c));
    }
    // Answers the next name dialog with answer (empty: as proposed) and keeps what it proposed.
    void answerName(const QString &answer = QString())
    {
        onNextModal<GetTargetFilenameDialog>([this, answer](GetTargetFilenameDialog *d) {
            proposals << d->nameEdit()->text();
            if (!answer.isEmpty())
                d->nameEdit()->setText(answer);
            d->accept();
        });
    }
    // The Sent File field of each job line.
    QStringList sentFiles() const
    {
        QFile f(dir.filePath(QStringLiteral("jobs.csv")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (int i = 1; i < lines.size(); ++i)
            out << lines[i].section(QLatin1Char(','), -1);
        return out;
    }

    TestLayer layer{0};
    ProjectDocument doc;
    ShapeList selection{ShapeList::Kind_Selection};
    Prefs prefs;
    QuietHost host;
    ProtocolPrompter_Dialogs prompter;
    QTemporaryDir dir;
    Protocol *protocol = nullptr;
    DeviceProfile *device = nullptr;
    std::unique_ptr<JobRoad> road;
    QStringList proposals;
};

} // namespace

// The project's upper-cased base name is proposed, remembered, counted up by the auto-increment
// and logged as the file it was stored under.
TEST_F(JobTargetNameRoad, RuidaStoresUnderTheProjectsNameAndCountsItUp)
{
    RuidaTestPeer peer(0, 0x88);
    peer.start();
    peer.setMemory(0x057E, 0x65000000);
    peer.setMemory(0x0026, 600000);
    peer.setMemory(0x0036, 400000);
    peer.setMemory(0x0407, 1 << 20);
    peer.setFiles({"OTHER"});
    Connection_UDP link;
    link.SetPorts(freeUdpPort(), peer.boundPort());
    link.SetHost(QStringLiteral("127.0.0.1"));
    DeviceProfile profile;
    Protocol_Ruida ruida;
    ruida.profile = &profile;
    ruida.SetConnection(&link);
    use(&ruida, &profile);
    doc.filePath = QStringLiteral("/home/u/Panel7 oak.ztrl2");

    answerName();
    ASSERT_TRUE(road->runJob(JobRoad::Mode_Send, JobRoad::Panel()));
    EXPECT_EQ(proposals, QStringList{QStringLiteral("PANEL7 O")}) << "the base name, upper-cased, cut to 8";
    EXPECT_EQ(doc.jobFileName, QByteArray("PANEL7 O"));

    // Remembered: the next Send proposes it again, and the user's choice is kept.
    answerName(QStringLiteral("shelf09"));
    ASSERT_TRUE(road->runJob(JobRoad::Mode_Send, JobRoad::Panel()));
    EXPECT_EQ(proposals.last(), QStringLiteral("PANEL7 O"));
    EXPECT_EQ(doc.jobFileName, QByteArray("SHELF09"));

    profile.SetBool("AutoIncrementFilename", true);
    answerName();
    ASSERT_TRUE(road->runJob(JobRoad::Mode_Send, JobRoad::Panel()));
    EXPECT_EQ(proposals.last(), QStringLiteral("SHELF10"));
    EXPECT_EQ(doc.jobFileName, QByteArray("SHELF10"));

    EXPECT_EQ(peer.files(), (QVector<QByteArray>{"OTHER", "PANEL7 O", "SHELF09", "SHELF10"}));
    EXPECT_EQ(sentFiles(), (QStringList{QStringLiteral("PANEL7 O"), QStringLiteral("SHELF09"),
                                        QStringLiteral("SHELF10")}));
    ruida.SetConnection(nullptr);
    peer.stop();
}

// Trocen keeps twelve characters of the upper-cased project name; the stored name reaches the
// controller in the name packet and the job log.
TEST_F(JobTargetNameRoad, TrocenStoresUnderTwelveCharactersOfTheProjectsName)
{
    constexpr uint8_t key = 0x21;
    setTrocenKeyCandidates({key});
    UdpScriptedPeer controller([](const QByteArray &in) { return trocenControllerAnswer(in, key, {}); });
    Connection_UDP link;
    link.SetPorts(freeUdpPort(), controller.port());
    link.SetHost(QStringLiteral("127.0.0.1"));
    DeviceProfile profile;
    Protocol_Trocen trocen;
    trocen.profile = &profile;
    trocen.networkTimeout = 20000; // an answering controller: a bound no loaded machine reaches
    trocen.SetConnection(&link);
    use(&trocen, &profile);
    doc.filePath = QStringLiteral("/home/u/Garden sign 2.ztrl2");

    answerName();
    const bool sent = road->runJob(JobRoad::Mode_Send, JobRoad::Panel());
    setTrocenKeyCandidates({});
    ASSERT_TRUE(sent);
    EXPECT_EQ(proposals, QStringList{QStringLiteral("GARDEN SIGN ")});
    EXPECT_EQ(doc.jobFileName, QByteArray("GARDEN SIGN "));
    bool named = false;
    for (QByteArray datagram : controller.received()) {
        dspXorBytes(datagram, key);
        named = named || datagram.contains(QByteArray("\x00\x01\xE7\x02\xE8\x01GARDEN SIGN \x00", 19));
    }
    EXPECT_TRUE(named);
    EXPECT_EQ(sentFiles(), QStringList{QStringLiteral("GARDEN SIGN ")});
    trocen.SetConnection(nullptr);
}

// TopWisdom names even a job it runs at once: Start proposes the project's name (its case kept)
// and writes the accepted one into the job; the log line of a started job names no stored file.
TEST_F(JobTargetNameRoad, TopwisdomStartNamesTheJobAfterTheProject)
{
    constexpr uint8_t key = 0x5A;
    setTopwisdomKeyCandidates({key});
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    PtyScriptedPeer peer(pty.master, [](const QByteArray &) { return QByteArray(); });
    Connection_Serial_Sync serial;
    serial.PortName = pty.path;
    DeviceProfile profile;
    Protocol_Topwisdom topwisdom;
    topwisdom.profile = &profile;
    topwisdom.SetConnection(&serial);
    use(&topwisdom, &profile);
    doc.filePath = QStringLiteral("/home/u/Tag.ztrl2");

    answerName();
    const bool started = road->runJob(JobRoad::Mode_Start, JobRoad::Panel());
    setTopwisdomKeyCandidates({});
    ASSERT_TRUE(started);
    EXPECT_EQ(proposals, QStringList{QStringLiteral("Tag")});
    EXPECT_EQ(doc.jobFileName, QByteArray("TAG"));
    ASSERT_TRUE(waitUntil([&] {
        QByteArray all;
        for (const QByteArray &chunk : peer.received())
            all += chunk;
        dspXorBytes(all, key);
        return all.contains(QByteArray("TAG\0\0\0\0\0", 8));
    }));
    EXPECT_EQ(sentFiles(), QStringList{QString()});
    topwisdom.SetConnection(nullptr);
}

// A Send of "Sign.ztrl2" proposes "Sign", not "job1", and stores "/jobs/Sign.gcode".
TEST_F(JobTargetNameRoad, KivlaserProProposesTheProjectsName)
{
    KivlaserPtyLink<TestPro> link;
    ASSERT_TRUE(link.connect());
    link.protocol.storage.settleMs = 200;
    use(&link.protocol, &link.profile);
    doc.filePath = QStringLiteral("/home/u/Sign.ztrl2");

    answerName();
    ASSERT_TRUE(road->runJob(JobRoad::Mode_Send, JobRoad::Panel()));
    EXPECT_EQ(proposals, QStringList{QStringLiteral("Sign")});
    EXPECT_EQ(doc.jobFileName, QByteArray("Sign"));
    EXPECT_TRUE(link.peer->hasFile("/jobs/Sign.gcode"));
    EXPECT_EQ(sentFiles(), QStringList{QStringLiteral("Sign")});
}

// Each project's upload keeps a file of its own instead of replacing "zentrel.txt".
TEST_F(JobTargetNameRoad, CubiioStoresEachProjectUnderItsOwnName)
{
    HttpPeer peer;
    ASSERT_TRUE(peer.ok);
    peer.setReply("status", R"({"success":true,"value":{"isReady":true,"isBusy":false,"isPause":false}})");
    peer.setReply("progress", R"({"success":true,"value":{"isWorking":false}})");
    peer.setReply("upload", R"({"success":true})");
    peer.setReply("g-v", R"({"success":true})");
    Connection_HTTP_Sync http;
    http.SetHost(peer.host());
    DeviceProfile profile;
    profile.Width = 300.0f;
    profile.Height = 220.0f;
    std::unique_ptr<Protocol_Cubiio> cubiio = createAs<Protocol_Cubiio>("Cubiio 2");
    ASSERT_TRUE(cubiio);
    cubiio->SetDeviceProfile(&profile);
    cubiio->SetConnection(&http);
    ASSERT_TRUE(cubiio->Start());
    ASSERT_TRUE(waitUntil([&] { return cubiio->IsConnected(); }));
    use(cubiio.get(), &profile);

    doc.filePath = QStringLiteral("/home/u/Sign.ztrl2");
    ASSERT_TRUE(road->runJob(JobRoad::Mode_Send, JobRoad::Panel()));
    doc.filePath = QStringLiteral("/home/u/Box lid.ztrl2");
    ASSERT_TRUE(road->runJob(JobRoad::Mode_Send, JobRoad::Panel()));
    doc.filePath.clear();
    ASSERT_TRUE(road->runJob(JobRoad::Mode_Send, JobRoad::Panel()));

    const QList<HttpPeer::Request> uploads = peer.receivedFor("upload");
    ASSERT_EQ(uploads.size(), 3);
    EXPECT_TRUE(uploads.at(0).body.contains("filename=\"Sign.txt\""));
    EXPECT_TRUE(uploads.at(1).body.contains("filename=\"Box lid.txt\""));
    EXPECT_TRUE(uploads.at(2).body.contains("filename=\"zentrel.txt\"")) << "an unsaved project";
    EXPECT_TRUE(doc.jobFileName.isEmpty()) << "a name that was never asked for is not remembered";
    EXPECT_EQ(sentFiles(), (QStringList{QStringLiteral("Sign.txt"), QStringLiteral("Box lid.txt"),
                                        QStringLiteral("zentrel.txt")}));
    EXPECT_TRUE(proposals.isEmpty());
}
