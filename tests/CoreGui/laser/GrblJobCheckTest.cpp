// A job for a GRBL controller whose own settings would spoil it: without laser mode the beam
// burns along every rapid, and a maximum S value other than the device's scales every power.

#include "Connection_Serial_Async.h"
#include "DeviceProfile.h"
#include "GrblResponder.h"
#include "ProtocolMsgCallback.h"
#include "ProtocolPrompter.h"
#include "Protocol_GCode_Thread.h"
#include "Protocol_GRBL.h"
#include "connection/PtyPair.h"
#include "RecordedMessages.h"
#include "StoppableProtocols.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>

#include <memory>

namespace {

// Stands in for the user: it records the text of every message shown and replies with a preset
// answer, so a test can count the questions and choose their outcome.
class Prompter : public ProtocolPrompter
{
public:
    bool ShowMessage(const QString &, const QString &text, bool askYesNo, bool) override
    {
        asked.append(text);
        // A plain notice returns true whatever the preset; only a yes/no question returns answer.
        // Both kinds are recorded, so asked.size() counts notices as well.
        return !askYesNo || answer;
    }
    bool AskTargetFilename(const QString &, const QString &, int, QByteArray &, bool &,
                           bool) override
    {
        return false;
    }
    void PlaySound(const QString &) override {}

    // False by default, so a test that expects a job to go out despite a question must set this to
    // true first.
    bool answer = false;
    QStringList asked;
};

class GrblJobCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.valid());
        // The responder reports this buffer size in its "$I" reply. It has to be running before
        // the protocol starts, because its worker thread answers the connect probe.
        responder = std::make_unique<GrblResponder>(pty.master, 128);
        responder->start();
        profile.HomeOnStartup = false;
        protocol.msgCallback = &console;
        protocol.SetDeviceProfile(&profile);
        serial.SetPortName(pty.path);
        protocol.SetConnection(&serial);
        ProtocolPrompter::Install(&prompter);
    }
    void TearDown() override
    {
        // The installed prompter is a member of this fixture, so the pointer is cleared before the
        // member is destroyed. The stream thread is then stopped while the responder can still
        // answer it, and the port is closed last.
        ProtocolPrompter::Install(nullptr);
        protocol.StopThread();
        responder->stop();
        serial.Close();
    }
    // Brings the protocol to an idle, connected state against a controller with these settings.
    // With readSettings the "$$" is sent here, ahead of the job; without it SendJob meets a
    // connection whose settings are still unread.
    void connect(const QList<QByteArray> &settings, bool readSettings = true)
    {
        responder->setSettings(settings);
        ASSERT_TRUE(protocol.Start());
        // Being connected is not enough: the probe must have reached stage 2 and the stream thread
        // must be Ready, or lines of the connect phase could mix with those of the job.
        ASSERT_TRUE(waitUntil([&] {
            return protocol.IsConnected() && !protocol.IsBusy()
                && protocol.streamThread->connectProbeStage == 2
                && protocol.streamThread->state == Protocol_GCode_Thread::Ready;
        }));
        if (readSettings)
            ASSERT_TRUE(protocol.SendCommand("$$\n", true));
        // The responder records lines only after its first resetJob, so what it took before this
        // call is missing from jobLines.
        responder->resetJob();
        // Drops errors from the connect phase, so later checks see only those the job causes.
        console.take(ProtocolMsgCallback::MsgError);
    }
    bool jobArrives()
    {
        // This rapid is the third of the job's four lines, so seeing it does not prove the end was
        // reached; the second wait covers the rest.
        return waitUntil([&] { return responder->jobLines().contains("G0 X12Y0"); }) &&
            waitUntil([&] { return protocol.transferDone && !protocol.IsBusy(); });
    }

    // A connection that has read no settings; askedAbout empty: the job goes out unasked.
    void expectReadBeforeJob(const QList<QByteArray> &settings, const char *askedAbout)
    {
        connect(settings, false);
        // An empty string starts with its terminating zero, so "" gives false and "$32=0" gives
        // true.
        const bool asks = *askedAbout != 0;
        // The prompter's answer is still false here, so a question always ends in a declined
        // transfer.
        EXPECT_EQ(protocol.SendJob(job, 0, false), asks ? Protocol::TransferDeclined : Protocol::TransferDone);
        // Fatal on a mismatch, because first() below needs a non-empty list.
        ASSERT_EQ(prompter.asked.size(), asks ? 1 : 0);
        if (asks) {
            EXPECT_TRUE(prompter.asked.first().contains(QLatin1String(askedAbout)))
                << prompter.asked.first().toStdString();
            // That nothing arrives cannot be waited for, so stray job lines get 100 ms to show up
            // before the list is compared.
            QThread::msleep(100);
            EXPECT_EQ(responder->jobLines(), QList<QByteArray>{"$$"}) << "nothing of the job was sent";
        } else {
            ASSERT_TRUE(jobArrives());
            EXPECT_EQ(responder->jobLines().first(), QByteArray("$$"));
        }
    }

    // S500 is half of the 1000 scale, and the G0 is the rapid that would burn without laser mode.
    const QByteArray job = "G90\nG1 X1Y0S500F600\nG0 X12Y0\nG1 X13Y0\n";
    // Members are destroyed in reverse order, so the pseudo-terminal outlives the responder
    // working on its master side.
    PtyPair pty;
    std::unique_ptr<GrblResponder> responder;
    DeviceProfile profile;
    TestGrbl protocol;
    Connection_Serial_Async serial;
    RecordedMessages console;
    Prompter prompter;
};

} // namespace

TEST_F(GrblJobCheckTest, LaserModeControllerGetsTheJobUnasked)
{
    connect({"$30=1000", "$32=1"});
    EXPECT_EQ(protocol.SendJob(job, 0, false), Protocol::TransferDone);
    ASSERT_TRUE(jobArrives());
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_TRUE(console.take(ProtocolMsgCallback::MsgError).isEmpty());
    // The whole list is compared, so this also proves that no second "$$" was sent: connect had
    // already read the settings.
    EXPECT_EQ(responder->jobLines(),
              (QList<QByteArray>{"G90", "G1 X1Y0S500F600", "G0 X12Y0", "G1 X13Y0"}));
}

TEST_F(GrblJobCheckTest, FactoryLaserModeOffIsRefusedUnlessTheUserGoesOn)
{
    connect({"$30=1000", "$32=0"});
    EXPECT_EQ(protocol.SendJob(job, 0, false), Protocol::TransferDeclined);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_TRUE(prompter.asked.first().contains(QStringLiteral("$32=0")));
    EXPECT_TRUE(prompter.asked.first().contains(QStringLiteral("Set $32=1")));
    const QStringList errors = console.take(ProtocolMsgCallback::MsgError);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Laser mode is off")));
    QThread::msleep(100);
    EXPECT_TRUE(responder->jobLines().isEmpty()) << "nothing of the job was sent";

    // The same job is sent again with the user now agreeing. The refusal left no lines behind, so
    // jobArrives can only see those of this second try.
    prompter.answer = true;
    EXPECT_EQ(protocol.SendJob(job, 0, false), Protocol::TransferDone);
    EXPECT_TRUE(jobArrives());
}

TEST_F(GrblJobCheckTest, MaximumSValueOtherThanTheDeviceScaleIsNamed)
{
    // The device writes S1000 for 100 %; the controller takes S255 as full power, so
    // S500 (50 %) would fire at 100 %.
    connect({"$30=255", "$32=1"});
    EXPECT_EQ(protocol.SendJob(job, 0, false), Protocol::TransferDeclined);
    ASSERT_EQ(prompter.asked.size(), 1);
    const QString text = prompter.asked.first();
    EXPECT_TRUE(text.contains(QStringLiteral("$30=255"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("(1000)"))) << text.toStdString();
    // 1000 / 255 = 3.92, the ratio between the two scales.
    EXPECT_TRUE(text.contains(QStringLiteral("factor of 3.92"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Set $30=1000"))) << text.toStdString();
    // Laser mode is on here, so the question must not mention it.
    EXPECT_FALSE(text.contains(QStringLiteral("$32")));
}

TEST_F(GrblJobCheckTest, BothProblemsAreListedTogether)
{
    connect({"$30=255", "$32=0"});
    EXPECT_EQ(protocol.SendJob(job, 0, false), Protocol::TransferDeclined);
    // Each problem gives its own error message, though both come from one refused job.
    EXPECT_EQ(console.take(ProtocolMsgCallback::MsgError).size(), 2);
}

// The connect probe reads no settings, so a plain connect-and-Start reads them before the job:
// a factory $32=0 is caught, and a controller that never names its laser mode is asked about.
TEST_F(GrblJobCheckTest, UnreadLaserModeOffIsReadAndAskedAbout)
{
    expectReadBeforeJob({"$30=1000", "$32=0"}, "$32=0");
}

TEST_F(GrblJobCheckTest, LaserModeNeverReportedIsAskedAbout)
{
    expectReadBeforeJob({"$30=1000"}, "did not report its laser mode");
}

TEST_F(GrblJobCheckTest, UnreadLaserModeOnSendsTheJobUnasked)
{
    expectReadBeforeJob({"$30=1000", "$32=1"}, "");
}

// A Start refused because the machine is busy says only that: a sender that retried after a
// Stop got the laser-mode warning (and a "$$" to the busy controller) at every try.
TEST_F(GrblJobCheckTest, AJobRefusedAsBusyIsNotCheckedFirst)
{
    // With no $32 line reported, a check of the job would raise a question, so a check made during
    // the busy tries would show up.
    connect({"$30=1000"}, false);
    prompter.answer = true;
    // At 0.2 s a line, the four job lines take about 0.8 s, which keeps the machine busy during
    // the three tries below.
    responder->lineMicros = 200000;
    ASSERT_EQ(protocol.SendJob(job, 0, false), Protocol::TransferDone);
    ASSERT_TRUE(waitUntil([&] { return protocol.IsBusy(); }));
    // The first job was asked about; its messages are dropped so that the empty lists below speak
    // for the refused tries alone.
    console.take(ProtocolMsgCallback::MsgError);
    prompter.asked.clear();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(protocol.SendJob(job, 0, false), Protocol::TransferFailed);
    EXPECT_TRUE(console.take(ProtocolMsgCallback::MsgError).isEmpty());
    EXPECT_TRUE(prompter.asked.isEmpty());
    ASSERT_TRUE(jobArrives());
    EXPECT_EQ(responder->jobLines().count("$$"), 1) << "the settings are read before the first job only";
}

TEST_F(GrblJobCheckTest, SettingsAreReadOncePerConnection)
{
    connect({"$30=1000", "$32=1"}, false);
    ASSERT_EQ(protocol.SendJob(job, 0, false), Protocol::TransferDone);
    ASSERT_TRUE(jobArrives());
    // Without this reset the first job's "$$" would still be listed, and jobArrives would find the
    // first job's rapid at once.
    responder->resetJob();
    ASSERT_EQ(protocol.SendJob(job, 0, false), Protocol::TransferDone);
    ASSERT_TRUE(jobArrives());
    EXPECT_FALSE(responder->jobLines().contains("$$"));
    EXPECT_TRUE(prompter.asked.isEmpty());
}

TEST_F(GrblJobCheckTest, CommandsAreNotJobs)
{
    connect({"$30=1000", "$32=0"});
    // The third argument marks this as a command. Laser mode is known to be off, so a job would
    // raise the question, yet the very line that turns it on must pass.
    EXPECT_EQ(protocol.SendJob("$32=1\n", 0, true), Protocol::TransferDone);
    EXPECT_TRUE(prompter.asked.isEmpty());
}

namespace {

// A custom G-code device of a GRBL flavour talks to the same controllers as the GRBL device.
struct FlavourRow
{
    const char *flavour;
    QList<QByteArray> settings;
    const char *askedAbout; // empty: the job goes out unasked
};

// The same wiring as the fixture above, but with the generic G-code protocol and the flavour of
// the current row written to the device profile.
class GenericGrblJobCheckTest : public ::testing::TestWithParam<FlavourRow>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.valid());
        responder = std::make_unique<GrblResponder>(pty.master, 128);
        responder->start();
        profile.HomeOnStartup = false;
        profile.SetString("GCodeFlavor", QLatin1String(GetParam().flavour));
        protocol.msgCallback = &console;
        protocol.SetDeviceProfile(&profile);
        serial.SetPortName(pty.path);
        protocol.SetConnection(&serial);
        ProtocolPrompter::Install(&prompter);
    }
    void TearDown() override
    {
        ProtocolPrompter::Install(nullptr);
        protocol.StopThread();
        responder->stop();
        serial.Close();
    }

    PtyPair pty;
    std::unique_ptr<GrblResponder> responder;
    DeviceProfile profile;
    TestGeneric protocol;
    Connection_Serial_Async serial;
    RecordedMessages console;
    Prompter prompter;
};

} // namespace

// The connection has read no settings: "$$" goes out first, then the job or the question. The
// GRBL-M3 flavour writes S255 for 100 %, so against $30=1000 a 50 % layer would fire at 12.75 %.
TEST_P(GenericGrblJobCheckTest, LaserModeAndMaximumSAreCheckedBeforeTheJob)
{
    const FlavourRow &row = GetParam();
    const QByteArray job = "G90\nG1 X1Y0S500F600\nG0 X12Y0\nG1 X13Y0\n";
    responder->setSettings(row.settings);
    ASSERT_TRUE(protocol.Start());
    ASSERT_TRUE(waitUntil([&] {
        // streamThread is tested before it is dereferenced, as the condition may be polled before
        // the thread exists.
        return protocol.IsConnected() && !protocol.IsBusy() && protocol.streamThread
            && protocol.streamThread->connectProbeStage == 2
            && protocol.streamThread->state == Protocol_GCode_Thread::Ready;
    }));
    responder->resetJob();
    const bool asks = *row.askedAbout != 0;
    EXPECT_EQ(protocol.SendJob(job, 0, false), asks ? Protocol::TransferDeclined : Protocol::TransferDone);
    ASSERT_EQ(prompter.asked.size(), asks ? 1 : 0);
    if (asks) {
        EXPECT_TRUE(prompter.asked.first().contains(QLatin1String(row.askedAbout)))
            << prompter.asked.first().toStdString();
        QThread::msleep(100);
        EXPECT_EQ(responder->jobLines(), QList<QByteArray>{"$$"}) << "nothing of the job was sent";
    } else {
        ASSERT_TRUE(waitUntil([&] { return responder->jobLines().contains("G0 X12Y0"); }));
        EXPECT_EQ(responder->jobLines().first(), QByteArray("$$"));
    }
}

// Of the two grbl_m3 rows with laser mode on, $30=1000 is asked about because it differs from the
// flavour's 255, while $30=255 matches and the job goes out unasked.
INSTANTIATE_TEST_SUITE_P(
    Flavours, GenericGrblJobCheckTest,
    ::testing::Values(FlavourRow{"grbl", {"$30=1000", "$32=0"}, "$32=0"},
                      FlavourRow{"grbl", {"$30=1000"}, "did not report its laser mode"},
                      FlavourRow{"grbl", {"$30=1000", "$32=1"}, ""},
                      FlavourRow{"grbl_m3", {"$30=1000", "$32=0"}, "$32=0"},
                      FlavourRow{"grbl_m3", {"$30=1000", "$32=1"}, "$30=1000"},
                      FlavourRow{"grbl_m3", {"$30=255", "$32=1"}, ""}),
    [](const ::testing::TestParamInfo<FlavourRow> &info) {
        // Flavours repeat and test names must be unique, so the zero-based row index is appended:
        // the fifth row becomes grbl_m3_4.
        return std::string(info.param.flavour) + "_" + std::to_string(info.index);
    });
