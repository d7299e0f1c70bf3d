/*
 * Checks the xTool G-code dialect from single command texts and reply parsing up to generated jobs
 * and live traffic. The text and parser tests need no transport, and the job tests load the
 * settings afresh before each generated job and compare its lines. The link tests run the
 * protocol's stream thread against a responder on a pseudo-terminal; there the connect probe has
 * to reach stage 2 before commands are compared. Each take() empties the list of received lines,
 * so a command and its check belong together. The last test plays the machine by hand over a
 * loopback TCP connection.
 */
#include "Connection_TCP.h"
#include "CutBuilder.h"
#include "DisplayUnits.h"
#include "GlobalTables.h"
#include "HandMadePlan.h"
#include "JobParameters.h"
#include "MachineLink.h"
#include "Protocol_GCode_Thread_XTool.h"
#include "Protocol_XTool.h"
#include "Rect2.h"
#include "connection/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

// The stream thread's stop open to the test, which ends the thread before its transport goes.
class TestXTool : public Protocol_XTool
{
public:
    using Protocol_XTool::StopThread;
};

// The xTool firmware's first words: its banner, and the model line of the M100 query.
const QByteArray kXToolBanner = "[xTool D1 V40.31]";

TEST(XToolCommands, TextsOfTheDialect)
{
    DeviceProfile profile;
    Protocol_XTool p;
    p.SetDeviceProfile(&profile);
    EXPECT_EQ(p.baudRate, 230400);
    EXPECT_FALSE(p.enableDTR);
    EXPECT_EQ(p.targetBufferSize, 128);
    EXPECT_FLOAT_EQ(p.sScale, 1000.0f);
    EXPECT_TRUE(p.IsXTool());
    EXPECT_TRUE(p.CanFire());
    EXPECT_FALSE(p.CanJogAAxis());
    EXPECT_FALSE(p.SupportsMaterialHeight());

    // Power is a percentage of sScale: 50% of 1000 is S500, and 12.34% is S123.4, with one
    // decimal.
    EXPECT_EQ(p.FireCommand(50.0f), QByteArray("M3\nG1 F100 S500\n"));
    EXPECT_EQ(p.FireCommand(12.34f), QByteArray("M3\nG1 F100 S123.4\n"));
    EXPECT_EQ(p.FireOffCommand(), QByteArray("S0\nG0\nM5\nM9 S0 N0\n"));
    EXPECT_EQ(p.AbortCommand(), QByteArray("M108\n"));
    EXPECT_EQ(p.FocusCommand(), QByteArray("G91\nG21\nG0 X-21.5 Y12.5\nG90\nM368\n"));
    EXPECT_EQ(p.ToolCommand(true, true), QByteArray("M4\n"));
    EXPECT_EQ(p.ToolCommand(true, false), QByteArray("M3\n"));
    EXPECT_EQ(p.ToolCommand(false, true), QByteArray("M5\nM9 S0 N0\n"));
    // The same call gave M4 a few lines above; constant power turns it into the M3 that the second
    // argument false gives.
    p.constantPower = true;
    EXPECT_EQ(p.ToolCommand(true, true), QByteArray("M3\n"));

    EXPECT_EQ(p.AirAssistCommand(true, nullptr), QByteArray("M15 S4\n"));
    EXPECT_EQ(p.AirAssistCommand(false, nullptr), QByteArray("M15 S0\n"));
    // With AirAssistM7 set, switching on gives just an empty line, while switching off still sends
    // M15 S0.
    profile.SetBool("AirAssistM7", true);
    EXPECT_EQ(p.AirAssistCommand(true, nullptr), QByteArray("\n"));
    EXPECT_EQ(p.AirAssistCommand(false, nullptr), QByteArray("M15 S0\n"));

    struct HomeCase
    {
        const char *model;
        const char *command;
    };
    // The model is compared exactly, with its case: "xTool s1" gets the generic M28, as does a
    // model not read yet.
    const HomeCase homes[] = {
        {"", "M28\n"}, {"xTool D1", "M28\n"}, {"xTool S1", "M111 S3\n"}, {"xTool s1", "M28\n"}};
    for (const HomeCase &h : homes) {
        p.firmwareName = QLatin1String(h.model);
        EXPECT_EQ(p.HomeCommand(), QByteArray(h.command)) << h.model;
    }
}

// The firmware takes neither clustered raster lines nor the axis options of other G-code
// devices, whatever the profile says.
TEST(XToolCommands, SettingsIgnoreClusteringAndAxisOptions)
{
    DeviceProfile profile;
    profile.SetBool("GCodeClustering", true);
    profile.SetBool("SmoothieClustering", true);
    profile.SetBool("SwapXYOutput", true);
    profile.SetBool("NegativeWorkspace", true);
    profile.SetFloat("UserOriginX", 12.0f);
    profile.SetBool("EnableUserFinish", false);
    // A skip-white flag that is on together with a speed of 0 is expected to load as
    // skipWhiteNoSpeed.
    profile.Settings.insert(QStringLiteral("SkipWhiteFlag"), true);
    profile.Settings.insert(QStringLiteral("SkipWhiteSpeed"), 0.0);
    Protocol_XTool p;
    p.SetDeviceProfile(&profile);
    // Set by hand so that the check below proves the load switches clustering off, and not merely
    // that it was off from the start.
    p.clustering = true;
    p.LoadDeviceSettings();
    EXPECT_FALSE(p.clustering);
    EXPECT_FALSE(p.swapXY);
    EXPECT_FALSE(p.negativeWorkspace);
    // A negative workspace would flip this sign; it stays 1 because that option is ignored. The
    // user origin and finish settings are still taken from the profile.
    EXPECT_FLOAT_EQ(p.signFactor, 1.0f);
    EXPECT_FLOAT_EQ(p.userOriginX, 12.0f);
    EXPECT_FALSE(p.enableUserFinish);
    EXPECT_TRUE(p.skipWhiteNoSpeed);
    EXPECT_FLOAT_EQ(p.sScale, 1000.0f);
}

TEST(XToolReplies, StatusReportPositions)
{
    struct Case
    {
        const char *line;
        bool read;
        float expected[4];
    };
    // Every case starts from 7, 7, 7, 7.
    const Case cases[] = {
        {"<Idle|MPos:10.000,20.500,0.000|FS:0,0>", true, {10.0f, 20.5f, 0.0f, 7.0f}},
        {"<WPos:1,2>", true, {1.0f, 2.0f, 7.0f, 7.0f}},
        {"<Run|wpos:1,2,3,4,5>", true, {1.0f, 2.0f, 3.0f, 4.0f}},
        {"<Idle|WPos:1,2|MPos:5,6>", true, {1.0f, 2.0f, 7.0f, 7.0f}},
        {"<Idle|MPos:x,2>", true, {7.0f, 2.0f, 7.0f, 7.0f}},
        {"<Idle|MPos:nan,inf,-inf>", true, {7.0f, 7.0f, 7.0f, 7.0f}},
        {"<Idle|FS:0,0>", false, {7.0f, 7.0f, 7.0f, 7.0f}},
        {"<Idle|MPos:5>", false, {7.0f, 7.0f, 7.0f, 7.0f}},
        {"<>", false, {7.0f, 7.0f, 7.0f, 7.0f}},
        {"<Idle MPos:3,4>", true, {3.0f, 4.0f, 7.0f, 7.0f}},
    };
    for (const Case &c : cases) {
        // Filled anew for each case, so an axis the parser did not touch still reads 7.
        float position[4] = {7.0f, 7.0f, 7.0f, 7.0f};
        EXPECT_EQ(Protocol_GCode_Thread_XTool::ParseReply(c.line, position), c.read) << c.line;
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(position[i], c.expected[i]) << c.line << " axis " << i;
    }
}

// Generates jobs without a machine. Tests change the profile, the job and the plan, then call
// generate() and compare its lines.
class XToolJob : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The units and the program name are globals that end up in the job text. They are fixed
        // here so that the expected lines do not depend on tests run earlier.
        SetDisplayUnits(0);
        ProgramDisplayName = QStringLiteral("Zentrel Test 1.0");
        xtool.SetDeviceProfile(&profile);
    }
    // Puts millimetres back for later tests, also after a test that switched to inches failed
    // halfway.
    void TearDown() override { SetDisplayUnits(0); }
    QByteArray generate()
    {
        // Loaded on each call because tests change the profile between two jobs.
        xtool.LoadDeviceSettings();
        CutBuilder builder;
        builder.output = plan.shapes;
        QByteArray out;
        EXPECT_TRUE(xtool.GenerateCuts(&builder, job, out, false));
        // The shapes belong to the plan, which has to offer them again to the next generate() in
        // the same test.
        builder.output.clear();
        return out;
    }

    // Declared before xtool, which is given a pointer to it; members go in reverse order, so the
    // profile outlives the protocol.
    DeviceProfile profile;
    JobParameters job;
    Plan plan;
    Protocol_XTool xtool;
};

TEST_F(XToolJob, AbsoluteSquare)
{
    CutSetting *cut = plan.setting("Cut", 0, 10.0f, 50.0f);
    plan.path(cut, {{10, 10}, {60, 10}, {60, 60}, {10, 60}}, true);
    job.originMode = 2;
    // Moves name only the axis that changes, and S and F appear once on the first burn: 50% is
    // S500, 10 mm/s is F600. The closed path ends with a fourth move back to Y10.
    const QByteArrayList expected = {
        "; Zentrel Test 1.0",
        "; xTool device profile, absolute coords",
        "; Bounds: X10.00 Y10.00 to X60.00 Y60.00",
        "M9 S0 N0",
        "M101",
        "M17 S1",
        "M106 S0",
        "M3 S0",
        "G0 F3000",
        "G21",
        "M28",
        "G90",
        "; Cut @ 10 mm/sec, 50.0% power",
        "M15 S4",
        "G0 X10Y10",
        "; Layer Cut",
        "G1 X60S500F600",
        "G1 Y60",
        "G1 X10",
        "G1 Y10",
        "M15 S0",
        "G1 S0",
        "M5",
        "M9 S0 N0",
        "G90",
        "; return to user-defined finish pos",
        "G0 X0 Y0",
        "M18",
    };
    EXPECT_EQ(linesOf(generate()), expected);
}

TEST_F(XToolJob, CurrentPositionAndUserOriginJobsAreRelative)
{
    CutSetting *cut = plan.setting("Cut", 0, 10.0f, 50.0f);
    plan.path(cut, {{10, 10}, {60, 10}, {60, 60}}, false);
    // The job starts at 5, 5 and the path at 10, 10, so the first travel is X5Y5. The far corner
    // 60, 60 becomes 55, 55 in the bounds.
    job.startX = 5.0f;
    job.startY = 5.0f;
    // The part both modes have in common, in relative steps: only the lines before and after it
    // differ.
    const QByteArrayList body = {"; Cut @ 10 mm/sec, 50.0% power", "M15 S4", "G0 X5Y5", "; Layer Cut",
                                 "G1 X50S500F600", "G1 Y50", "M15 S0", "G1 S0", "M5", "M9 S0 N0"};

    job.originMode = 0;
    QByteArray out = generate();
    EXPECT_TRUE(out.contains("; xTool device profile, current position\n"));
    EXPECT_TRUE(out.contains("; Bounds: X5.00 Y5.00 to X55.00 Y55.00\n"));
    // The return undoes the whole way: 5 of travel plus 50 of cutting on each axis gives X-55Y-55.
    EXPECT_EQ(linesFrom(out, "G0 F3000"),
              QByteArrayList({"G0 F3000", "G21", "G91"}) + body
                  + QByteArrayList({"; return to starting pos", "G0 X-55Y-55", "M18"}));

    // This mode homes, goes to the origin in absolute coordinates and only then turns relative.
    // The finish position is absolute again, so G90 has to come before it.
    job.originMode = 1;
    profile.SetFloat("UserOriginX", 20.0f);
    profile.SetFloat("UserOriginY", 30.5f);
    profile.SetFloat("UserFinishX", 1.0f);
    profile.SetFloat("UserFinishY", 2.0f);
    out = generate();
    EXPECT_TRUE(out.contains("; xTool device profile, user origin\n"));
    EXPECT_EQ(linesFrom(out, "G0 F3000"),
              QByteArrayList({"G0 F3000", "G21", "M28", "G90", "G0 X20 Y30.5", "G91"}) + body
                  + QByteArrayList({"G90", "; return to user-defined finish pos", "G0 X1 Y2", "M18"}));
}

TEST_F(XToolJob, TinyRelativeStepsWriteNothing)
{
    CutSetting *cut = plan.setting("Cut", 0, 10.0f, 50.0f);
    // The steps of 0.003 mm are too small to be written, and no G1 without an axis may appear in
    // their place. The next step still comes out as X10, and the way back as X-20Y0.
    plan.path(cut, {{0, 0}, {10, 0}, {10.003f, 0}, {20, 0}, {20, 0.003f}}, false);
    job.originMode = 0;
    EXPECT_EQ(linesFrom(generate(), "; Layer Cut"),
              (QByteArrayList{"; Layer Cut", "G1 X10S500F600", "G1 X10", "M15 S0", "G1 S0", "M5",
                              "M9 S0 N0", "; return to starting pos", "G0 X-20Y0", "M18"}));
}

TEST_F(XToolJob, PassCommentsAndInchUnits)
{
    CutSetting *cut = plan.setting("Cut", 0, 10.0f, 100.0f, 3);
    plan.path(cut, {{0, 0}, {25.4f, 0}}, false);
    job.originMode = 2;
    profile.SetBool("EnableUserFinish", false);
    QByteArray out = generate();
    // An open path is cut back and forth: pass 2 runs to X0 and pass 3 forward again, with no
    // travel between. Speed and power stay in force from the first pass.
    EXPECT_TRUE(out.contains("; Layer Cut Pass 1 of 3\nG1 X25.4S1000F600\n"
                             "; Layer Cut Pass 2 of 3\nG1 X0\n"
                             "; Layer Cut Pass 3 of 3\nG1 X25.4\n"));
    EXPECT_FALSE(out.contains("finish pos"));

    // Inches: 4 coordinate decimals, feeds in inches per minute with 3.
    SetDisplayUnits(2);
    out = generate();
    // 25.4 mm is X1, and 10 mm/s is 600 mm/min, which divided by 25.4 gives F23.622.
    EXPECT_TRUE(out.contains("\nG20\nM28\nG90\n"));
    EXPECT_TRUE(out.contains("; Layer Cut Pass 1 of 3\nG1 X1S1000F23.622\n"));
}

TEST_F(XToolJob, ScanLinesAreRelativeWithTravelsAtS0)
{
    CutSetting *scan = plan.setting("Scan", 1, 100.0f, 40.0f);
    // A line start marker (equal indices), a burn, then a travel to the next line and a burn.
    plan.raw(scan, {{0, 0}, {10, 0}, {10, 0.1f}, {0, 0.1f}}, {{0, 0}, {0, 1}, {2, 2}, {2, 3}},
             {1.0f, 1.0f, 1.0f, 0.5f});
    job.originMode = 2;
    profile.SetBool("EnableUserFinish", false);
    // 40% is S400, and the last burn at half of that S200. 100 mm/s is F6000. The step to the next
    // line is a G1 at S0, not a G0, and G90 ends the relative stretch.
    EXPECT_EQ(linesFrom(generate(), "; Layer Scan"),
              (QByteArrayList{"; Layer Scan", "G91", "G1 X10F6000S400", "G1 Y0.1S0",
                              "G1 X-10S200", "G90", "M15 S0", "G1 S0", "M5", "M9 S0 N0", "G90",
                              "M18"}));
}

// On a rotary axis other than Y the process offset is travelled before the body and back after
// it; an absolute job stays absolute in between.
TEST_F(XToolJob, RotaryJobOnTheAAxis)
{
    CutSetting *cut = plan.setting("Cut", 0, 10.0f, 50.0f);
    plan.path(cut, {{0, 0}, {10, 0}, {10, 10}}, false);
    job.originMode = 2;
    job.rotaryMode = true;
    job.rotaryAxis = 3;
    job.rotarySteps = 360.0f;
    job.rotaryDiameter = 100.0f;
    profile.ProcessOffsetX = 5.0f;
    profile.ProcessOffsetY = 2.0f;
    profile.SetBool("EnableUserFinish", false);
    const QByteArray text = generate();
    const QByteArrayList out = linesOf(text);
    const QByteArrayList start = linesFrom(text, "M28");
    ASSERT_GE(start.size(), 8);
    // The offset is travelled as a relative move between G91 and G90, before the first cut
    // comment.
    EXPECT_EQ(start.mid(0, 8), (QByteArrayList{"M28", "G90", "", "G91", "G0 X5 Y2", "G90",
                                                "; Cut @ 10 mm/sec, 50.0% power", "M15 S4"}));
    // 10 mm of surface on a 100 mm cylinder of 360 steps a turn: 11.459 steps.
    EXPECT_TRUE(out.contains("G0 X0A0"));
    EXPECT_TRUE(out.contains("G1 X10S500F600"));
    // The first line after the layer comment is the burn along X, the second the turn. Its feed
    // value is left open here.
    const int turn = out.indexOf("; Layer Cut") + 2;
    ASSERT_LT(turn, out.size());
    EXPECT_TRUE(out.at(turn).startsWith("G1 A11.459F")) << out.at(turn).constData();
    // The same offset is travelled back with both signs reversed, before the final laser-off
    // lines.
    EXPECT_EQ(out.mid(out.size() - 10),
              (QByteArrayList{"M15 S0", "", "G91", "G0 X-5 Y-2", "G90", "G1 S0", "M5", "M9 S0 N0",
                              "G90", "M18"}));
}

using XToolLink = MachineLink<TestXTool>;

TEST_F(XToolLink, HandshakeReadsTheModelAndHomesByIt)
{
    // Connected by hand so that the model reply is in place before the responder starts and the
    // probe can ask for it.
    ASSERT_TRUE(pty.valid());
    responder = std::make_unique<GrblResponder>(pty.master, 128);
    responder->banner = kXToolBanner;
    // The model line comes before the "ok" of the M100 query.
    responder->setReply("M100", "M100 \"xTool S1\"\r\n");
    responder->start();
    profile.HomeOnStartup = false;
    profile.Width = 300.0f;
    profile.Height = 300.0f;
    protocol.SetDeviceProfile(&profile);
    serial.SetPortName(pty.path);
    protocol.SetConnection(&serial);
    // SetConnection has already passed on the dialect's own rate, before the port opens.
    EXPECT_EQ(serial.BaudRate, 230400);
    ASSERT_TRUE(protocol.Start());
    // The model is stored by the stream thread from the probe's answer, so Home waits for it;
    // without a model it would send M28.
    ASSERT_TRUE(waitUntil([&] {
        return protocol.IsConnected() && protocol.streamThread->connectProbeStage == 2
            && protocol.firmwareName == QLatin1String("xTool S1") && !protocol.IsBusy();
    }));
    EXPECT_TRUE(protocol.streamThread->xToolDevice);
    responder->resetJob();
    EXPECT_TRUE(protocol.Home(0.0f));
    EXPECT_EQ(take(), lines({"M111 S3"}));
}

// The connect probe is two lines, "M2002" and "M100"; a machine slow to tell its model answers
// the first at once. The probe is done at the model line's "ok": only then does the homing on
// connect go out, with the command of that model.
TEST_F(XToolLink, TheConnectProbeEndsAtTheModelsAnswer)
{
    ASSERT_TRUE(pty.valid());
    responder = std::make_unique<GrblResponder>(pty.master, 128);
    responder->banner = kXToolBanner;
    responder->setLateAnswer("M100", "M100 \"xTool S1\"\r\n", 300);
    responder->resetJob(); // from the wake-up on
    responder->start();
    profile.HomeOnStartup = true;
    protocol.SetDeviceProfile(&profile);
    serial.SetPortName(pty.path);
    protocol.SetConnection(&serial);
    ASSERT_TRUE(protocol.Start());
    ASSERT_TRUE(waitUntil([&] {
        return protocol.streamThread->connectProbeStage == 2 && !protocol.IsBusy()
            && protocol.transferDone;
    }));
    EXPECT_EQ(protocol.firmwareName, QStringLiteral("xTool S1"));
    // Read without take(), because the probe and the homing on connect are both needed here to
    // compare their order.
    const QList<QByteArray> seen = responder->jobLines();
    EXPECT_TRUE(seen.contains("M111 S3"));
    EXPECT_FALSE(seen.contains("M28"));
    EXPECT_LT(seen.indexOf("M100"), seen.indexOf("M111 S3"));
}

TEST_F(XToolLink, MovesInTheDialect)
{
    connectWith({}, kXToolBanner);
    // Speeds are given per second and sent per minute: 20 mm/s is F1200. The two blanks after G1
    // are part of the text.
    EXPECT_TRUE(protocol.MoveTo(10.0f, 5.0f, 20.0f, 50.0f, true));
    EXPECT_EQ(take(), lines({"M17 S1", "M106 S1", "G21", "G90", "G1  X10 Y5 F1200 S500", "G90", "M18"}));
    // With speed 0 the move is a G0, and the 50% power is left out along with the feed.
    EXPECT_TRUE(protocol.MoveTo(-2.5f, 1.0f, 0.0f, 50.0f, false));
    EXPECT_EQ(take(), lines({"M17 S1", "M106 S1", "G21", "G91", "G0  X-2.5 Y1", "G90", "M18"}));
    // X and Y move first at F600, then Z on its own at 5 mm/s, F300. This sequence ends with M2,
    // not M18.
    EXPECT_TRUE(protocol.MoveToXYZ(1.0f, 2.0f, 3.0f, 10.0f, 5.0f, 0.0f, true));
    EXPECT_EQ(take(), lines({"M17 S1", "M106 S1", "G21", "G54", "G90", "G1  X1 Y2 F600 S0",
                             "G1  Z3 F300", "G90", "M2"}));
    EXPECT_TRUE(protocol.MoveU(90.0f, 0.0f, 0.0f, false));
    EXPECT_EQ(take(), lines({"G21", "G54", "G91", "G0  A90", "G90"}));
    EXPECT_TRUE(protocol.FocusZ(0.0f));
    EXPECT_EQ(take(), lines({"G91", "G21", "G0 X-21.5 Y12.5", "G90", "M368"}));
    // A target that is no number is refused; a negative speed is no feed.
    EXPECT_FALSE(protocol.MoveTo(std::nanf(""), 1.0f, 10.0f, 0.0f, true));
    EXPECT_FALSE(protocol.MoveZ(std::numeric_limits<float>::infinity(), 10.0f, 0.0f, true));
    EXPECT_TRUE(protocol.MoveTo(1.0f, 2.0f, -10.0f, 50.0f, true));
    EXPECT_EQ(take(), lines({"M17 S1", "M106 S1", "G21", "G90", "G0  X1 Y2", "G90", "M18"}));
    EXPECT_TRUE(protocol.MoveZ(-2.0f, 5.0f, 0.0f, false));
    EXPECT_EQ(take(), lines({"G21", "G54", "G91", "G1 Z -2F300 S0", "G90"}));
    // A Z axis that counts downwards gets the target negated; with power the laser fires on.
    profile.SetBool("NegativeZ", true);
    // The changed profile shows in this move although the test does not reload the settings.
    EXPECT_TRUE(protocol.MoveZ(3.0f, 0.0f, 20.0f, true));
    EXPECT_EQ(take(), lines({"G21", "G54", "G90", "G0 Z -3", "G90", "M3", "G1 F100 S200"}));
    profile.SetBool("NegativeZ", false);
    // No model yet: the generic homing command.
    EXPECT_TRUE(protocol.Home(0.0f));
    EXPECT_EQ(take(), lines({"M28"}));
}

TEST_F(XToolLink, WorkingStatusMakesItBusy)
{
    connectWith({}, kXToolBanner);
    // A connected machine that is doing nothing has nothing to pause, so the call is refused; the
    // same call succeeds further down.
    EXPECT_FALSE(protocol.Pause()); // idle
    EXPECT_TRUE(protocol.Stop());
    EXPECT_EQ(take(), lines({"M108"}));
    // The homing is answered with the working status in place of a plain ok, which leaves the
    // protocol busy after the line is done.
    responder->setOkText("M28", "ok:WORKING_ONLINE");
    ASSERT_TRUE(protocol.Home(0.0f));
    // The reply is read on the stream thread, so the busy state arrives some time after Home
    // returns.
    ASSERT_TRUE(waitUntil([&] { return protocol.IsBusy(); }));
    EXPECT_FALSE(protocol.MoveTo(1.0f, 1.0f, 0.0f, 0.0f, true));
    EXPECT_TRUE(protocol.Pause());
    EXPECT_TRUE(protocol.streamThread->pauseRequested);
    EXPECT_TRUE(protocol.Resume());
    EXPECT_FALSE(protocol.streamThread->pauseRequested);
    EXPECT_TRUE(protocol.Stop());
    EXPECT_TRUE(protocol.streamThread->abortRequested);
}

TEST(XToolReplies, ModelLine)
{
    struct Case
    {
        const char *line;
        bool read;
        const char *model;
    };
    // "M1000" must not pass as M100 with something behind it. A bare "M100" has no model and
    // changes nothing, while a lone quote counts as read and gives an empty model.
    const Case cases[] = {
        {"M100 \"xTool S1\"", true, "xTool S1"},
        {"M100 xTool D1", true, "xTool D1"},
        {"M100 \"", true, ""},
        {"M1000 \"x\"", false, "kept"},
        {"M100", false, "kept"},
        {"ok", false, "kept"},
    };
    for (const Case &c : cases) {
        // Starts as "kept", which shows that a line not read leaves the caller's model alone.
        QByteArray model = "kept";
        EXPECT_EQ(Protocol_GCode_Thread_XTool::ParseModelLine(c.line, model), c.read) << c.line;
        EXPECT_EQ(model, QByteArray(c.model)) << c.line;
    }
}

TEST(XToolReplies, StatusWordsOfTheOkReplies)
{
    Protocol_XTool p;
    // Never started: lines are handed to HandleLine directly. The device flag is set by hand
    // because no handshake runs.
    Protocol_GCode_Thread_XTool thread(&p);
    thread.xToolDevice = true;
    struct Case
    {
        const char *line;
        bool working;
    };
    // The rows share one thread and depend on their order. "ok" and "ok:SOMETHING" say nothing
    // about the status and stay true only because a WORKING_ONLINE row came just before them.
    // Blanks and a carriage return after IDLE do not matter.
    const Case cases[] = {
        {"ok:WORKING_ONLINE", true}, {"ok", true},          {"ok:IDLE  \r", false},
        {"{\"id\":3}ok:WORKING_ONLINE", true}, {"ok:SOMETHING", true}, {"ok:IDLE", false},
    };
    for (const Case &c : cases) {
        QByteArray line = c.line;
        EXPECT_TRUE(thread.HandleLine(line, false)) << c.line;
        EXPECT_EQ(thread.deviceWorking.load(), c.working) << c.line;
    }
    // An unconnected protocol accepts the pause, unlike a connected one that is idle.
    EXPECT_TRUE(Protocol_XTool().Pause());
}

TEST_F(XToolLink, FinishPositionOutsideTheBedIsAskedFirst)
{
    connectWith({}, kXToolBanner);
    profile.Width = 300.0f;
    profile.Height = 200.0f;
    profile.SetFloat("UserFinishX", 4.0f);
    ScriptedPrompter prompter;
    // X 310 lies beyond the 300 mm width, while Y 20 is inside; one axis outside is enough for the
    // question.
    responder->setPosition(310.0f, 20.0f);
    prompter.answers = {false};
    EXPECT_FALSE(protocol.SetUserFinish());
    ASSERT_EQ(prompter.questions.size(), 1);
    EXPECT_EQ(prompter.questions.first(),
              QStringLiteral("Coordinate out of bounds|The current position (310 x, 20 y) is "
                             "outside the workspace.  Are you sure?"));
    // The preselected answer is no, so a hasty confirmation stores nothing.
    EXPECT_FALSE(prompter.defaults.first());
    float stored = 0.0f;
    ASSERT_TRUE(profile.GetFloat("UserFinishX", stored));
    EXPECT_FLOAT_EQ(stored, 4.0f);
    prompter.answers = {true};
    EXPECT_TRUE(protocol.SetUserFinish());
    ASSERT_TRUE(profile.GetFloat("UserFinishX", stored));
    EXPECT_FLOAT_EQ(stored, 310.0f);
    // Now a point inside the bed, stored as the origin; the protocol's own copy changes at once,
    // without loading the settings again.
    responder->setPosition(12.0f, 34.0f);
    EXPECT_TRUE(protocol.SetUserOrigin());
    EXPECT_FLOAT_EQ(protocol.userOriginX, 12.0f);
    EXPECT_FLOAT_EQ(protocol.userOriginY, 34.0f);
}

TEST_F(XToolLink, FrameTracesTheRectangle)
{
    connectWith({}, kXToolBanner);
    JobParameters params;
    params.originMode = 2;
    // The rectangle is given as corner and size, so it runs from 10, 10 to 30, 20. At power 0 the
    // trace is at S0 and needs neither M3 nor M5.
    ASSERT_TRUE(protocol.ShowFrame(Rect2(10, 10, 20, 10), params, 10.0f, 0.0f, false, false));
    QList<QByteArray> seen = take();
    seen.removeAll(QByteArray());
    EXPECT_EQ(seen, lines({"M17 S1", "M106 S1", "G0", "G21", "G54", "G90", "G0 X10Y10",
                           "G1 X30S0F600", "G1 Y20", "G1 X10", "G1 Y10", "G90", "M18"}));
    params.originMode = 0;
    params.startX = 10.0f;
    params.startY = 10.0f;
    // The start position is the rectangle's own corner, so no travel comes first and the four
    // sides are relative steps. At 10% power, S100, the trace is enclosed by M3 and M5.
    ASSERT_TRUE(protocol.ShowFrame(Rect2(10, 10, 20, 10), params, 10.0f, 10.0f, false, false));
    seen = take();
    seen.removeAll(QByteArray());
    EXPECT_EQ(seen, lines({"M17 S1", "M106 S1", "G0", "G21", "G54", "G91", "M3", "G1 X20Y0S100F600",
                           "G1 Y10", "G1 X-20", "G1 Y-10", "M5", "M9 S0 N0", "G0", "G90", "M18"}));
}

TEST_F(XToolLink, DrawnRectangleIsSentAsTheAbsoluteJob)
{
    connectWith({}, kXToolBanner);
    // The units are global and shape the job text built next.
    SetDisplayUnits(0);
    const QByteArray job = squareJob(protocol, 2);
    ASSERT_FALSE(job.isEmpty());
    ASSERT_EQ(protocol.SendJob(job, 0, false), Protocol::TransferDone);
    ASSERT_TRUE(waitUntil([&] { return !protocol.IsBusy() && protocol.transferDone; }));
    // Comment lines are not sent to the machine, so they are taken out of the expected list as
    // well.
    QList<QByteArray> expected;
    for (const QByteArray &line : linesOf(job))
        if (!line.startsWith(';'))
            expected.append(line);
    QList<QByteArray> seen = take();
    seen.removeAll(QByteArray());
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(seen.contains("M28"));
    EXPECT_EQ(seen.last(), QByteArray("M18"));
}

TEST(XToolTcp, HandshakeOverTheNetworkPort)
{
    LoopbackPeer server;
    ASSERT_TRUE(server.listenTcp());
    DeviceProfile profile;
    profile.HomeOnStartup = false;
    // The peer's port goes into the profile before the protocol is asked for it.
    profile.SetInt("NetworkPort", server.port);
    TestXTool protocol;
    protocol.SetDeviceProfile(&profile);
    quint16 port = 0;
    ASSERT_TRUE(protocol.GetTCPPort(port));
    EXPECT_EQ(port, server.port);
    Connection_TCP tcp;
    tcp.SetPorts(port, port);
    tcp.SetHost(QStringLiteral("127.0.0.1"));
    protocol.SetConnection(&tcp);
    ASSERT_TRUE(protocol.Start());
    ASSERT_TRUE(server.accept(5000));
    // "M116" and its line feed are five bytes. The peer answers this wake-up by hand before the
    // probe is expected.
    QByteArray got = server.receive(5, 5000);
    EXPECT_TRUE(got.startsWith("M116\n")) << got.constData();
    server.send(kXToolBanner + "\r\nok\r\n");
    got.clear();
    QElapsedTimer timer;
    timer.start();
    // TCP may deliver the two probe lines in pieces, so the bytes are gathered until M100 is
    // complete or five seconds have passed.
    while (!got.contains("M100\n") && timer.elapsed() < 5000)
        got += server.receive(1, 50);
    EXPECT_TRUE(got.contains("M2002\nM100\n")) << got.constData();
    server.send("M100 \"xTool D1\"\r\nok\r\n");
    ASSERT_TRUE(waitUntil([&] {
        return protocol.firmwareName == QLatin1String("xTool D1") && protocol.IsConnected()
            && protocol.streamThread->connectProbeStage == 2;
    }));
    EXPECT_EQ(protocol.HomeCommand(), QByteArray("M28\n"));
    // The stream thread is ended before its connection closes. tcp is declared after protocol and
    // would be destroyed first.
    protocol.StopThread();
    tcp.Close();
}

} // namespace
