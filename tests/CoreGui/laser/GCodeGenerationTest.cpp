/*
 * Generates whole jobs from small hand-made plans and compares the G-code text for each dialect. A
 * test adds cut settings and paths to the fixture's plan, fills the profile, builds a protocol
 * with configured and passes the shapes to GenerateJob. The plan, profile and job parameters
 * belong to the fixture and so outlive the protocols that use them. Number formatting and raster
 * clustering are also tested directly, without a plan. Display units are global and change the
 * output, so the fixture resets them before and after each test.
 */
#include "CutBuilder.h"
#include "CutSetting.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "GlobalTables.h"
#include "HandMadePlan.h"
#include "JobParameters.h"
#include "PathShape.h"
#include "ProtocolDescriptor.h"
#include "Protocol_CanCam.h"
#include "ProtocolMsgCallback.h"
#include "Protocol_GCode_Thread_Grbl.h"
#include "Protocol_GRBL.h"
#include "Protocol_GRBL_LPC.h"
#include "Protocol_GRBL_M3.h"
#include "Protocol_LinuxCNC.h"
#include "Protocol_Marlin.h"
#include "Protocol_Smoothie.h"
#include "Protocol_SnapMaker.h"
#include "SubLayer.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Collects the texts shown to the user so a test can count how often a warning appeared. The
// second argument is ignored.
struct Messages : ProtocolMsgCallback
{
    void PostMessage(const QString &text, int) override { texts.append(text); }
    QStringList texts;
};

// Builds a protocol and loads the profile into it. The profile is held by pointer and must outlive
// the result. A key changed later takes effect after another LoadDeviceSettings, as the Z test
// does.
template <class P>
std::unique_ptr<P> configured(DeviceProfile &profile)
{
    auto p = std::make_unique<P>();
    p->SetDeviceProfile(&profile);
    p->LoadDeviceSettings();
    return p;
}

class Generation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDisplayUnits(0);
        // Fixed here because the name is written as the first line of the job, which the square
        // test compares exactly.
        ProgramDisplayName = QStringLiteral("Zentrel Test 1.0");
    }
    void TearDown() override { SetDisplayUnits(0); }

    DeviceProfile profile;
    JobParameters job;
    Plan plan;
};

} // namespace

TEST_F(Generation, GrblSquareInAbsoluteCoordinates)
{
    // The arguments are name, mode, speed in mm/s, power in percent and, optionally, the number of
    // passes.
    CutSetting *cut = plan.setting("Cut", 0, 10.0f, 50.0f);
    plan.path(cut, {{10, 10}, {60, 10}, {60, 60}, {10, 60}}, true);
    auto grbl = configured<Protocol_GRBL>(profile);
    QByteArray out;
    ASSERT_TRUE(grbl->GenerateJob(plan.shapes, job, out));
    // Half of the default scale of 1000 gives S500, and 10 mm/s x 60 gives F600. Axis, power and
    // feed words are written only when they change, so the later sides carry a single axis. The
    // fourth side comes from the closed flag, not from a listed point.
    const QByteArrayList expected = {
        "; Zentrel Test 1.0",
        "; GRBL device profile, absolute coords",
        "; Bounds: X10.00 Y10.00 to X60.00 Y60.00",
        "G00 G17 G40 G21 G54",
        "G90",
        "M4",
        "; Cut @ 10 mm/sec, 50.0% power",
        "M8",
        "G0 X10Y10",
        "; Layer Cut",
        "G1 X60S500F600",
        "G1 Y60",
        "G1 X10",
        "G1 Y10",
        "M9",
        "G1 S0",
        "M5",
        "G90",
        "; return to user-defined finish pos",
        "G0 X0Y0",
        "M2",
    };
    EXPECT_EQ(linesOf(out), expected);
}

TEST_F(Generation, CurrentPositionJobsAreRelativeAndReturnToTheStart)
{
    CutSetting *cut = plan.setting("Cut", 0, 10.0f, 50.0f);
    plan.path(cut, {{10, 10}, {60, 10}, {60, 60}}, false);
    // Mode 0 moves the plan so that its lower left corner lies at the start offset: X10 becomes 5
    // and X60 becomes 55.
    job.originMode = 0;
    job.startX = 5.0f;
    job.startY = 5.0f;
    auto grbl = configured<Protocol_GRBL>(profile);
    QByteArray out;
    grbl->GenerateJob(plan.shapes, job, out);
    EXPECT_TRUE(out.contains("; GRBL device profile, current position\n"));
    EXPECT_TRUE(out.contains("; Bounds: X5.00 Y5.00 to X55.00 Y55.00\n"));
    // The moves are relative, so the last rapid must undo the sum of the earlier ones: 5 + 50 = 55
    // on both axes. The closing G90 of an absolute job is missing here.
    EXPECT_EQ(linesFrom(out, "G91"),
              (QByteArrayList{"G91", "M4", "; Cut @ 10 mm/sec, 50.0% power", "M8", "G0 X5Y5",
                              "; Layer Cut", "G1 X50S500F600", "G1 Y50", "M9", "G1 S0", "M5",
                              "; return to starting pos", "G0 X-55Y-55", "M2"}));
}

TEST_F(Generation, ForcedSValuesAndFeedsOnlyOnChange)
{
    CutSetting *slow = plan.setting("Slow", 0, 10.0f, 50.0f);
    CutSetting *fast = plan.setting("Fast", 0, 20.0f, 50.0f);
    plan.path(slow, {{0, 0}, {10, 0}, {10, 10}}, false);
    plan.path(fast, {{20, 0}, {30, 0}}, false);
    // Forces the S word onto every cutting move, while the feed still appears only on change: the
    // second move has S500 but no F. The faster layer then needs 20 x 60 = 1200.
    profile.SetBool("ForceSValueOutput", true);
    auto grbl = configured<Protocol_GRBL>(profile);
    QByteArray out;
    grbl->GenerateJob(plan.shapes, job, out);
    EXPECT_TRUE(out.contains("G0 X0Y0\n; Layer Slow\nG1 X10S500F600\nG1 Y10S500\n"));
    // The first rapid of a shape is forced even where the head already is.
    EXPECT_TRUE(out.contains("G0 X20Y0\n; Layer Fast\nG1 X30S500F1200\n"));
}

// The second pass starts where the first one ended and walks the pieces backwards, which saves a
// rapid. Power and feed are unchanged and are not written again.
TEST_F(Generation, OpenPathsAlternateDirectionPassByPass)
{
    CutSetting *cut = plan.setting("Twice", 0, 10.0f, 100.0f, 2);
    plan.path(cut, {{0, 0}, {10, 0}, {10, 10}}, false);
    auto grbl = configured<Protocol_GRBL>(profile);
    QByteArray out;
    grbl->GenerateJob(plan.shapes, job, out);
    EXPECT_TRUE(out.contains("; Layer Twice Pass 1 of 2\nG1 X10S1000F600\nG1 Y10\n"
                             "; Layer Twice Pass 2 of 2\nG1 Y0\nG1 X0\n"));
}

TEST_F(Generation, NoPassesWritesOnlyTheSettingAndTheRapid)
{
    // Zero passes still switch the air on and off and move to the start, but no layer comment or
    // cutting move may follow.
    CutSetting *cut = plan.setting("None", 0, 10.0f, 100.0f, 0);
    plan.path(cut, {{0, 0}, {10, 0}}, false);
    auto grbl = configured<Protocol_GRBL>(profile);
    QByteArray out;
    grbl->GenerateJob(plan.shapes, job, out);
    EXPECT_TRUE(out.contains("; Cut @ 10 mm/sec, 100.0% power\nM8\nG0 X0Y0\nM9\n"));
    EXPECT_FALSE(out.contains("; Layer"));
    EXPECT_FALSE(out.contains("G1 X"));
}

// M3 keeps the beam on whatever the head does, so every rapid must be preceded by M5 and every cut
// by M3. The GRBL jobs above get by with a single M4 for the whole job. S127.5 is half of this
// dialect's scale of 255, and it is not repeated after the second M3.
TEST_F(Generation, ConstantPowerLaserIsSwitchedAroundEveryCut)
{
    CutSetting *cut = plan.setting("Cut", 0, 10.0f, 50.0f);
    plan.path(cut, {{0, 0}, {10, 0}}, false);
    plan.path(cut, {{20, 0}, {30, 0}}, false);
    auto m3 = configured<Protocol_GRBL_M3>(profile);
    QByteArray out;
    m3->GenerateJob(plan.shapes, job, out);
    EXPECT_EQ(linesFrom(out, "G90"),
              (QByteArrayList{"G90", "; Cut @ 10 mm/sec, 50.0% power", "M8", "M5", "G0 X0Y0",
                              "; Layer Cut", "M3", "G1 X10S127.5F600", "M5", "G0 X20Y0",
                              "M3", "G1 X30", "M5", "M9", "G1 S0", "G90",
                              "; return to user-defined finish pos", "G0 X0Y0", "M2"}));
}

TEST_F(Generation, OvercutFollowsTheClosedPath)
{
    CutSetting *cut = plan.setting("Over", 0, 10.0f, 100.0f);
    // The overcut is longer than the first side: 10 mm run along X, and the remaining 2 mm turn
    // the corner to Y2.
    cut->subLayers.first().overcut = 12.0f;
    plan.path(cut, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    auto grbl = configured<Protocol_GRBL>(profile);
    QByteArray out;
    grbl->GenerateJob(plan.shapes, job, out);
    EXPECT_TRUE(out.contains("G1 X10S1000F600\nG1 Y10\nG1 X0\nG1 Y0\nG1 X10\nG1 Y2\nM9\n"));
}

TEST_F(Generation, DelaysBecomeDwellsInTheDialectsUnit)
{
    CutSetting *cut = plan.setting("Wait", 0, 10.0f, 100.0f);
    cut->subLayers.first().startDelay = 250.0f; // ms
    plan.path(cut, {{0, 0}, {10, 0}}, false);
    // A second profile, so that each protocol loads its settings from its own object.
    DeviceProfile other;
    auto grbl = configured<Protocol_GRBL>(profile);
    auto marlin = configured<Protocol_Marlin>(other);
    QByteArray g;
    QByteArray m;
    grbl->GenerateJob(plan.shapes, job, g);
    marlin->GenerateJob(plan.shapes, job, m);
    // Grbl reads the dwell in seconds and Marlin reads P in milliseconds, so the same 250 ms
    // becomes 0.25 or 250. Mixing them up would stretch or shrink the pause a thousandfold.
    EXPECT_TRUE(g.contains("G4 P0.25\n"));
    EXPECT_TRUE(m.contains("G4 P250\n"));
}

TEST_F(Generation, TivaneJobsCarryTheirLineCount)
{
    CutSetting *cut = plan.setting("Cut", 0, 10.0f, 50.0f);
    plan.path(cut, {{0, 0}, {10, 0}}, false);
    // The factory returns the general Protocol type, and the cast reaches GenerateJob. The
    // unique_ptr above still owns the object.
    std::unique_ptr<Protocol> p(ProtocolDescriptor::CreateProtocol(QStringLiteral("Tivane")));
    auto *tivane = qobject_cast<Protocol_GCode *>(p.get());
    ASSERT_NE(tivane, nullptr);
    QByteArray out;
    tivane->GenerateJob(plan.shapes, job, out);
    const int lines = out.count('\n');
    // The number covers the whole output, including the M101 line itself, so it has to fit the
    // finished text.
    EXPECT_TRUE(out.contains("\nM101 P" + QByteArray::number(lines) + "\n"));
}

TEST_F(Generation, MarlinMovesCarryTheirPowerCommands)
{
    CutSetting *cut = plan.setting("Cut", 0, 10.0f, 50.0f);
    plan.path(cut, {{10, 10}, {60, 10}, {60, 60}}, false);
    // This speed sets the feed of the rapids here: 100 mm/s x 60 = F6000.
    profile.SetFloat("SkipWhiteSpeed", 100);
    auto marlin = configured<Protocol_Marlin>(profile);
    QByteArray out;
    marlin->GenerateJob(plan.shapes, job, out);
    // Power is a separate M106 command and not a word on the move. It therefore has to be set to 0
    // before the rapid and raised again before the first cut. S127.5 is half of 255.
    EXPECT_EQ(linesFrom(out, "G21"),
              (QByteArrayList{"G21", "G90", "; Cut @ 10 mm/sec, 50.0% power", "M8",
                              "M106 S0 ", "G0 X10 Y10 F6000", "; Layer Cut", "M106 S127.5",
                              "G1 X60F600", "G1 Y60", "M9", "M106 S0", "G90",
                              "; return to user-defined finish pos", "G0 X0 Y0 F6000"}));
    // Unlike the GRBL jobs, this one ends with the move to the finish position and no program end.
    EXPECT_FALSE(out.contains("M2\n"));
}

TEST_F(Generation, LinuxCncPowerIsAnAnalogOutput)
{
    CutSetting *cut = plan.setting("Cut", 0, 10.0f, 50.0f);
    plan.path(cut, {{0, 0}, {10, 0}}, false);
    auto cnc = configured<Protocol_LinuxCNC>(profile);
    QByteArray out;
    cnc->GenerateJob(plan.shapes, job, out);
    // The scale is 1, so 50 percent becomes Q0.5. The output is set on its own line before the
    // move and returned to 0 at the end of the job.
    EXPECT_TRUE(out.contains("; Layer Cut\nM67 E0 Q0.5\nG1 X10F600\n"));
    EXPECT_TRUE(out.contains("M67 E0 Q0\nG90\n"));
}

TEST_F(Generation, CanCamWritesCompactMovesWithoutPowerWords)
{
    CutSetting *cut = plan.setting("Cut", 0, 10.0f, 50.0f);
    plan.path(cut, {{0, 0}, {10, 0}, {10, 10}}, false);
    auto cancam = configured<Protocol_CanCam>(profile);
    QByteArray out;
    cancam->GenerateJob(plan.shapes, job, out);
    // Words are written without spaces, and the laser is only switched on and off around the cut,
    // with M03 and M05.
    EXPECT_TRUE(out.contains("M05\nG0X0Y0\n; Layer Cut\nM03\nG1X10F600\nG1Y10\nM05\n"));
    EXPECT_FALSE(out.contains("S5"));
}

TEST_F(Generation, InchUnitsScaleCoordinatesAndFeeds)
{
    // Units 3 writes inches: 50.8 mm becomes X2, and 25.4 mm/s becomes 1 x 60 = F60. The setup
    // line must then say G20, or the controller would read the numbers as millimetres. TearDown
    // puts the units back.
    SetDisplayUnits(3);
    CutSetting *cut = plan.setting("Cut", 0, 25.4f, 50.0f);
    plan.path(cut, {{25.4f, 0}, {50.8f, 0}}, false);
    auto grbl = configured<Protocol_GRBL>(profile);
    QByteArray out;
    grbl->GenerateJob(plan.shapes, job, out);
    EXPECT_TRUE(out.contains("G00 G17 G40 G20 G54\n"));
    EXPECT_TRUE(out.contains("G0 X1Y0\n; Layer Cut\nG1 X2S500F60\n"));
}

TEST_F(Generation, ZFollowsTheLayerOffsetAndReturns)
{
    CutSetting *cut = plan.setting("Cut", 0, 10.0f, 50.0f);
    // The offset is subtracted from the start height: 5 - 2 = 3.
    cut->subLayers.first().zOffset = 2.0f;
    plan.path(cut, {{0, 0}, {10, 0}}, false);
    plan.path(cut, {{20, 0}, {30, 0}}, false);
    profile.SetBool("EnableZ", true);
    job.zStart = 5.0f;
    auto grbl = configured<Protocol_GRBL>(profile);
    QByteArray out;
    grbl->GenerateJob(plan.shapes, job, out);
    // By default Z goes down and back up for each of the two shapes.
    EXPECT_EQ(out.count("G0 Z3\n"), 2);
    EXPECT_EQ(out.count("G0 Z5\n"), 2);

    // With OptimizeZ on, the head stays down between shapes of equal height, so one move each way
    // is left. The settings must be loaded again for the change to count.
    profile.SetBool("OptimizeZ", true);
    grbl->LoadDeviceSettings();
    out.clear();
    grbl->GenerateJob(plan.shapes, job, out);
    EXPECT_EQ(out.count("G0 Z3\n"), 1);
    EXPECT_EQ(out.count("G0 Z5\n"), 1);
}

// The counts match GRBL's without OptimizeZ, so both dialects have to keep the same Z order.
TEST_F(Generation, MarlinZFollowsTheLayerOffsetAndReturns)
{
    CutSetting *cut = plan.setting("Cut", 0, 10.0f, 50.0f);
    cut->subLayers.first().zOffset = 2.0f;
    plan.path(cut, {{0, 0}, {10, 0}}, false);
    plan.path(cut, {{20, 0}, {30, 0}}, false);
    profile.SetBool("EnableZ", true);
    job.zStart = 5.0f;
    auto marlin = configured<Protocol_Marlin>(profile);
    QByteArray out;
    marlin->GenerateJob(plan.shapes, job, out);
    EXPECT_EQ(out.count("G0 Z3\n"), 2);
    EXPECT_EQ(out.count("G0 Z5\n"), 2);
}

// One number with its expected text and the value the formatter reports back. That value follows
// the rounded text and not the input, so 12.34567 with 3 decimals returns 12.346.
struct FormatCase
{
    float value;
    int decimals;
    // Picks the GRBL-LPC formatter, which leaves out the zero before the decimal point.
    bool dropZero;
    const char *text;
    float written;
};

TEST(GCodeNumbers, FormatNumberDropsTrailingZeros)
{
    // Rounding may carry into the whole part (1.9996 becomes 2), and halves such as 2.5 go away
    // from zero. A tiny negative number keeps its sign in the text as -0. With 9 decimals the text
    // shows what the float really holds, so 1234.5678 appears as 1234.567749023.
    const FormatCase cases[] = {
        {0.5f, 3, false, "0.5", 0.5f},
        {0.5f, 3, true, ".5", 0.5f},
        {-0.5f, 3, true, "-.5", -0.5f},
        {-0.0001f, 3, false, "-0", 0.0f},
        {1.9996f, 3, false, "2", 2.0f},
        {12.34567f, 3, false, "12.346", 12.346f},
        {100.0f, 3, false, "100", 100.0f},
        {2.5f, 0, false, "3", 3.0f},
        {0.05f, 1, false, "0.1", 0.1f},
        {-3.0f, 2, false, "-3", -3.0f},
        {-0.25f, 1, false, "-0.3", -0.3f},
        {1234.5678f, 9, false, "1234.567749023", 1234.5677f},
    };
    Protocol_GRBL grbl;
    Protocol_GRBL_LPC lpc;
    for (const FormatCase &c : cases) {
        // Starts with a letter to prove that the number is appended and the buffer is not cleared.
        QByteArray out("X");
        // Both branches are cast to the common base because the conditional needs one type.
        const float written = (c.dropZero ? static_cast<Protocol_GCode_Base &>(lpc)
                                          : static_cast<Protocol_GCode_Base &>(grbl))
                                  .FormatNumber(c.value, c.decimals, out);
        EXPECT_EQ(out, QByteArray("X") + c.text) << c.value;
        // The tolerance grows with the number, since a float near 1234 is coarser than one near 1.
        EXPECT_NEAR(written, c.written, 1e-4 * std::max(1.0f, std::fabs(c.written))) << c.value;
    }
    // The largest floats still come out whole, without overrunning anything.
    QByteArray huge;
    // Close to the largest float, this needs 39 digits before the decimal point.
    grbl.FormatNumber(-3e38f, 9, huge);
    EXPECT_EQ(huge, QByteArray::number(double(-3e38f), 'f', 0));
}

TEST_F(Generation, ModalDialectsWriteTheMotionWordOnlyWhenItChanges)
{
    CutSetting *cut = plan.setting("Cut", 0, 10.0f, 50.0f);
    plan.path(cut, {{0, 0}, {10, 0}, {10, 10}}, false);
    plan.path(cut, {{20, 0}, {30, 0}}, false);
    auto lpc = configured<Protocol_GRBL_LPC>(profile);
    QByteArray out;
    lpc->GenerateJob(plan.shapes, job, out);
    QByteArrayList lines = linesFrom(out, "; Layer Cut");
    // Cuts the list off at the air command so that just the moves are compared.
    lines = lines.mid(0, lines.indexOf("M9"));
    // Y10 follows a G1 and needs no motion word. The rapid changes the mode to G0, so the next cut
    // has to write G1 again, while S500 and F600 still hold.
    EXPECT_EQ(lines, (QByteArrayList{"; Layer Cut", "G1 X10S500F600", "Y10", "G0 X20Y0",
                                     "G1 X30"}))
        << out.constData();
}

TEST_F(Generation, RasterLinesAreClusteredInGroupsOfTheClusterSize)
{
    CutSetting *image = plan.setting("Photo", 4, 100.0f, 100.0f);
    // A scan line start marker, then sixteen 0.1 mm segments of rising power.
    std::vector<Point2> points{{0, 0}};
    std::vector<float> factors{0.0f};
    // Each pair names the start and end point of one segment. A pair with two equal indices marks
    // the start of a scan line and draws nothing.
    std::vector<std::pair<int, int>> pairs{{0, 0}};
    for (int i = 1; i <= 16; ++i) {
        points.push_back(Point2(0.1f * float(i), 0.0f));
        // Powers rise by one sixteenth, so at scale 1000 the segments carry S62.5, 125, 187.5 and
        // so on up to 1000. Every value differs, which makes a lost or swapped one visible.
        factors.push_back(float(i) / 16.0f);
        pairs.push_back({i - 1, i});
    }
    plan.raw(image, points, pairs, factors);
    profile.SetBool("GCodeClustering", true);
    auto grbl = configured<Protocol_GRBL>(profile);
    Messages messages;
    grbl->msgCallback = &messages;
    // The thread is not started; the test only sets its cluster fields as if a controller had
    // answered.
    grbl->streamThread = new Protocol_GCode_Thread_Grbl(grbl.get());
    const QString refused = QStringLiteral(
        "G-code clustering is on, but the controller has not announced it; raster lines are "
        "sent unclustered");

    // Announced: groups of the announced size.
    grbl->streamThread->clusterAnnounced = true;
    grbl->streamThread->clusterSize = 8;
    QByteArray out;
    grbl->GenerateJob(plan.shapes, job, out);
    EXPECT_TRUE(out.contains("; GCode clustering enabled (max 8)\nG4 P1\n"));
    // Eight segments of 0.1 mm become one move of 0.8 mm with eight power values, so sixteen
    // segments need two moves. The feed is 100 x 60 = 6000 and is written once.
    EXPECT_TRUE(out.contains("; Layer Photo\nG91\nG1 X0.8F6000S62.5:125:187.5:250:312.5:375:437.5:500\n"
                             "G1 X0.8S562.5:625:687.5:750:812.5:875:937.5:1000\nG90\n"));
    EXPECT_FALSE(messages.texts.contains(refused));

    // The size is read again for every job, so the same plan now gives groups of four, 0.4 mm
    // long.
    grbl->streamThread->clusterSize = 4;
    out.clear();
    grbl->GenerateJob(plan.shapes, job, out);
    EXPECT_TRUE(out.contains("G1 X0.4F6000S62.5:125:187.5:250\nG1 X0.4S312.5:375:437.5:500\n"))
        << out.constData();

    // Not announced (stock firmware): the plain form, and the user is told.
    grbl->streamThread->clusterAnnounced = false;
    out.clear();
    grbl->GenerateJob(plan.shapes, job, out);
    EXPECT_FALSE(out.contains("clustering")) << out.constData();
    EXPECT_FALSE(out.contains("S62.5:")) << out.constData();
    // Without clustering each segment is a move of its own: X0.1 at S62.5, then X0.1 at S125.
    EXPECT_TRUE(out.contains("; Layer Photo\nG91\nG1 X0.1F6000S62.5\nG1 X0.1S125\n"))
        << out.constData();
    EXPECT_EQ(messages.texts.count(refused), 1);

    // A file follows the device setting whatever the connected controller said: at the size it
    // announced, else 8, and without the warning.
    job.toFile = true;
    // A size without an announcement must not count: the file is still grouped by 8, not by 4.
    grbl->streamThread->clusterSize = 4;
    out.clear();
    grbl->GenerateJob(plan.shapes, job, out);
    EXPECT_TRUE(out.contains("; GCode clustering enabled (max 8)\nG4 P1\n")) << out.constData();
    EXPECT_TRUE(out.contains("G1 X0.8F6000S62.5:125:187.5:250:312.5:375:437.5:500\n")) << out.constData();
    grbl->streamThread->clusterAnnounced = true;
    out.clear();
    grbl->GenerateJob(plan.shapes, job, out);
    EXPECT_TRUE(out.contains("G1 X0.4F6000S62.5:125:187.5:250\nG1 X0.4S312.5:375:437.5:500\n"))
        << out.constData();
    // The count stays at one, so writing the two files added no warning.
    EXPECT_EQ(messages.texts.count(refused), 1);

    // No controller at all: a file is clustered at 8, a stream (there is none to take it) is not.
    delete grbl->streamThread;
    // Cleared after the delete so that the generator finds no controller instead of a dead
    // pointer.
    grbl->streamThread = nullptr;
    out.clear();
    grbl->GenerateJob(plan.shapes, job, out);
    EXPECT_TRUE(out.contains("G1 X0.8F6000S62.5:125:187.5:250:312.5:375:437.5:500\n")) << out.constData();
    EXPECT_EQ(messages.texts.count(refused), 1);
    job.toFile = false;
    out.clear();
    grbl->GenerateJob(plan.shapes, job, out);
    EXPECT_FALSE(out.contains("S62.5:")) << out.constData();
    // The job is a stream again, which brings the plain form back and adds the second warning.
    EXPECT_EQ(messages.texts.count(refused), 2);
}

TEST_F(Generation, RasterWithoutClusteringWritesOneMovePerSegment)
{
    CutSetting *scan = plan.setting("Fill", 1, 50.0f, 40.0f);
    // Two scan lines: markers at their starts, blank travel in between.
    plan.raw(scan, {{0, 0}, {1, 0}, {2, 0}, {2, 5}, {1, 5}},
             {{0, 0}, {0, 1}, {1, 2}, {3, 3}, {3, 4}}, {0, 1, 0.5f, 0, 1});
    auto grbl = configured<Protocol_GRBL>(profile);
    QByteArray out;
    grbl->GenerateJob(plan.shapes, job, out);
    // The gap between the scan lines, from 2, 0 to 2, 5, is crossed at cutting feed with S0,
    // because blank skipping is off. The moves are relative, hence X-1 on the way back.
    EXPECT_TRUE(out.contains("; Layer Fill\nG91\nG1 X1F3000S400\nG1 X1S200\nG1 Y5S0\n"
                             "G1 X-1S400\nG90\n"))
        << out.constData();
}

TEST_F(Generation, SkipWhiteWithoutSpeedMakesBlanksRapid)
{
    CutSetting *scan = plan.setting("Fill", 1, 50.0f, 40.0f);
    // The middle pair is the marker of the second line, so the blank stretch runs from point 1 to
    // point 2.
    plan.raw(scan, {{0, 0}, {1, 0}, {1, 5}, {0, 5}}, {{0, 1}, {2, 2}, {2, 3}}, {1, 1, 0, 1});
    profile.SetBool("SkipWhiteFlag", true);
    // With skipping on and no speed set, the blank becomes a plain G0. It changes neither S nor F,
    // so the next cut repeats neither.
    profile.SetFloat("SkipWhiteSpeed", 0);
    auto grbl = configured<Protocol_GRBL>(profile);
    QByteArray out;
    grbl->GenerateJob(plan.shapes, job, out);
    EXPECT_TRUE(out.contains("G91\nG1 X1F3000S400\nG0 Y5\nG1 X-1\nG90\n")) << out.constData();
}

struct ClusterCase
{
    const char *name;
    float segment; // length of the offered segment in units of the 0.1 mm step
    bool accepted;
    // The number of power values in the cluster after the third segment was offered; a refusal
    // leaves it at 2.
    int count;
};

// A cluster spreads its values evenly over one move, so its segments must fit a common step. Two
// equal segments of 0.1 mm set that step, and each case then offers a third of a different length.
TEST(GCodeClusters, SegmentsOfWholeStepRatiosJoinTheCluster)
{
    // A double step fills two places with the same value, which gives 4 entries. A half step
    // halves the common step and doubles the entries already there: 2 x 2 + 1 = 5. One and a half
    // steps fits neither way, and five steps is refused although it is a whole multiple.
    const ClusterCase cases[] = {
        {"same step", 1.0f, true, 3},
        {"double step", 2.0f, true, 4},
        {"half step refines", 0.5f, true, 5},
        {"step and a half", 1.5f, false, 2},
        {"five steps", 5.0f, false, 2},
    };
    Protocol_GRBL grbl;
    for (const ClusterCase &c : cases) {
        int count = 0;
        float values[16] = {};
        float step[2] = {0, 0};
        float last[2] = {0, 0};
        float target[2] = {0.1f, 0};
        ASSERT_TRUE(grbl.AddToCluster(count, values, step, target, last, 10));
        // The caller moves the last position forward after each accepted segment; AddToCluster
        // takes the segment length from the two points.
        last[0] = 0.1f;
        target[0] = 0.2f;
        ASSERT_TRUE(grbl.AddToCluster(count, values, step, target, last, 20));
        last[0] = 0.2f;
        target[0] = 0.2f + 0.1f * c.segment;
        EXPECT_EQ(grbl.AddToCluster(count, values, step, target, last, 30), c.accepted) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
        if (QByteArray(c.name) == "half step refines") {
            // The old values 10 and 20 now stand twice, because each covers two steps of 0.05 mm.
            const float expected[] = {10, 10, 20, 20, 30};
            for (int i = 0; i < 5; ++i)
                EXPECT_FLOAT_EQ(values[i], expected[i]) << i;
            EXPECT_NEAR(step[0], 0.05f, 1e-6);
        }
    }
}

// The ninth segment has the same step as the others, so only the limit of 8 can refuse it. The
// refusal must leave the count alone, as the caller still has to write out those eight.
TEST(GCodeClusters, AFullClusterRefusesMore)
{
    Protocol_GRBL grbl;
    int count = 0;
    float values[16] = {};
    float step[2] = {0, 0};
    for (int i = 0; i < 8; ++i) {
        const float last[2] = {0.1f * float(i), 0};
        const float target[2] = {0.1f * float(i + 1), 0};
        ASSERT_TRUE(grbl.AddToCluster(count, values, step, target, last, float(i)));
    }
    const float last[2] = {0.8f, 0};
    const float target[2] = {0.9f, 0};
    EXPECT_FALSE(grbl.AddToCluster(count, values, step, target, last, 9));
    EXPECT_EQ(count, 8);
}

TEST_F(Generation, CutPlanOutputIsWrittenInItsOrder)
{
    CutBuilder builder;
    auto *setting = new CutSetting();
    setting->name = QStringLiteral("Cut");
    setting->subLayers.first().speed = 10.0f;
    setting->subLayers.first().maxPower = 50.0f;
    builder.planSettings.append(setting);
    auto *first = new PathShape();
    first->verts = QVector<PathVertex>{PathVertex(Point2(10, 10)), PathVertex(Point2(60, 10))};
    first->prims = QVector<PathPrim>{PathPrim{PathPrim::Line, 0, 1}};
    first->cutSetting = setting;
    // The copied primitive joins vertex 0 to vertex 1 and also fits the new points, so replacing
    // the vertices is enough.
    auto *second = static_cast<PathShape *>(first->clone());
    second->verts = QVector<PathVertex>{PathVertex(Point2(0, 20)), PathVertex(Point2(5, 20))};
    second->cutSetting = setting;
    // A caller may take a shape out and leave its slot empty.
    builder.output = {first, nullptr, second};
    auto grbl = configured<Protocol_GRBL>(profile);
    QByteArray out;
    ASSERT_TRUE(grbl->GenerateCuts(&builder, job, out, false));
    // The bounds span both shapes: X from the second one's 0 to the first one's 60, Y from 10 to
    // 20.
    EXPECT_TRUE(out.contains("; Bounds: X0.00 Y10.00 to X60.00 Y20.00\n"));
    EXPECT_TRUE(out.contains("G0 X10Y10\n; Layer Cut\nG1 X60S500F600\nG0 X0Y20\nG1 X5\n"));
    EXPECT_FALSE(grbl->GenerateCuts(nullptr, job, out, false));
}

TEST_F(Generation, SnapMakerFilesStartWithTheirHeaderAndThumbnail)
{
    CutSetting *cut = plan.setting("Cut", 0, 10.0f, 50.0f);
    plan.path(cut, {{10, 10}, {60, 10}, {60, 40}}, false);
    profile.Width = 120;
    profile.Height = 80;
    auto snap = configured<Protocol_SnapMaker>(profile);
    QByteArray out;
    snap->GenerateJob(plan.shapes, job, out);
    const QByteArrayList lines = linesOf(out);
    // Guards the fixed indices used below, the highest of which is 10.
    ASSERT_GT(lines.size(), 12);
    EXPECT_EQ(lines.mid(0, 2), (QByteArrayList{";Header Start", ";header_type: laser"}));
    // The count includes the header itself, so it must match the finished file and not just the
    // moves.
    EXPECT_EQ(lines.at(2), ";file_total_lines:" + QByteArray::number(out.count('\n') - 0));
    EXPECT_EQ(lines.mid(3, 6), (QByteArrayList{";max_x(mm): 60.00", ";max_y(mm): 40.00",
                                               ";max_z(mm): 0", ";min_x(mm): 10.00",
                                               ";min_y(mm): 10.00", ";min_z(mm): 0"}));
    ASSERT_TRUE(lines.at(9).startsWith(";thumbnail: data:image/png;base64,"));
    // Removes the data prefix and decodes the rest, which proves that the text is a readable PNG.
    // Its size matches the profile's width and height.
    const QImage thumbnail = QImage::fromData(
        QByteArray::fromBase64(lines.at(9).mid(int(strlen(";thumbnail: data:image/png;base64,")))),
        "PNG");
    EXPECT_EQ(thumbnail.size(), QSize(120, 80));
    EXPECT_EQ(lines.at(10), ";Header End");
    // P holds the power in percent and S the same power on the 0 to 255 scale: 0.5 x 255 = 127.5.
    EXPECT_TRUE(out.contains("M03 P50 S127.5\n"));
}

TEST_F(Generation, ResumeSkipsWhatWasAlreadyCut)
{
    CutSetting *cut = plan.setting("Cut", 0, 10.0f, 50.0f);
    plan.path(cut, {{0, 0}, {10, 0}}, false);
    plan.path(cut, {{0, 5}, {10, 5}, {10, 15}, {0, 15}}, false);
    job.resume = true;
    // The indices count from 0: shape 0 is skipped whole, and in shape 1 the pieces 0 and 1 are
    // skipped, which leaves the side from 10, 15 to 0, 15.
    job.resumeShape = 1;
    job.resumePass = 0;
    job.resumePrim = 2;
    auto grbl = configured<Protocol_GRBL>(profile);
    QByteArray out;
    grbl->GenerateJob(plan.shapes, job, out);
    EXPECT_FALSE(out.contains("G1 X10S500F600\nG1 Y5"));
    // The head first goes to the start of the shape and then makes a rapid to the start of the
    // remaining piece. Power and feed have to be written on that piece, since the moves that would
    // have carried them were skipped.
    EXPECT_TRUE(out.contains("G0 X0Y5\n; Layer Cut\nG0 X10Y15\nG1 X0S500F600\n"));
}

TEST_F(Generation, OpenPathsGoBackOnEverySecondPass)
{
    struct Case
    {
        const char *name;
        bool resume;
        int resumePass;
        int resumePrim;
        QByteArrayList moves; // the moves from the first pass comment to the air off
    };
    const Case cases[] = {
        {"both passes", false, 0, 0,
         {"; Layer Cut Pass 1 of 2", "G1 X10S500F600", "G1 Y10", "; Layer Cut Pass 2 of 2",
          "G1 Y0", "G1 X0"}},
        // The back pass walks from the last piece down to the resume index.
        {"resumed back pass", true, 1, 1, {"; Layer Cut Pass 2 of 2", "G0 X10Y10", "G1 Y0S500F600"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A plan per case, so that shapes from an earlier row do not end up in the next job.
        Plan local;
        CutSetting *cut = local.setting("Cut", 0, 10.0f, 50.0f, 2);
        local.path(cut, {{0, 0}, {10, 0}, {10, 10}}, false);
        JobParameters params;
        params.resume = c.resume;
        params.resumeShape = 0;
        params.resumePass = c.resumePass;
        params.resumePrim = c.resumePrim;
        auto grbl = configured<Protocol_GRBL>(profile);
        QByteArray out;
        grbl->GenerateJob(local.shapes, params, out);
        QByteArrayList lines = linesFrom(out, c.moves.first());
        // The lines after the air off are the same in both cases and are not compared.
        lines = lines.mid(0, lines.indexOf("M9"));
        EXPECT_EQ(lines, c.moves) << out.constData();
    }
}

// Axis 3 is the A axis, which turns in degrees, so the second coordinate has to be converted from
// millimetres on the surface. One turn is 360 steps, and a quarter of the circumference becomes
// A90.
TEST_F(Generation, RotaryAAxisMovesInDegreesAtTheSurfaceSpeed)
{
    const float circumference = 100.0f * 3.1415927f;
    struct Row
    {
        const char *name;
        float endX;
        const char *expected;
    } rows[] = {
        // A quarter turn; the feed in degrees per minute keeps the surface at 10 mm/s.
        {"turn only", 0.0f, "G0 X0A0\n; Layer Cut\nG1 A90S500F687.55\n"},
        // u = 10.00 (the target rounded to a hundredth, not the written 10.004) beside
        // s = 78.54 mm along the surface: F = u / t x 60.
        {"turn and move", 10.004f, "G1 X10.004A90S500F75.78\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Empties the fixture's plan, because otherwise the second row would still contain the
        // path of the first.
        plan = {};
        CutSetting *cut = plan.setting("Cut", 0, 10.0f, 50.0f);
        plan.path(cut, {{0, 0}, {row.endX, circumference / 4.0f}}, false);
        job.rotaryMode = true;
        job.rotaryAxis = 3;
        job.rotarySteps = 360.0f;
        job.rotaryDiameter = 100.0f;
        auto grbl = configured<Protocol_GRBL>(profile);
        QByteArray out;
        grbl->GenerateJob(plan.shapes, job, out);
        EXPECT_TRUE(out.contains(row.expected)) << out.constData();
    }
}
