/*
 * Checks the commands sent when the laser head traces the outline of a job. MachineLink connects a
 * test protocol to a simulated responder; a test sets the head position, calls ShowFrame or
 * ShowTightFrame and compares the lines that arrived. Besides exact sequences, the tests cover
 * refusal, stopping halfway and a sweep which checks that no frame uses more power than requested.
 */
#include "MachineLink.h"

#include "JobParameters.h"
#include "Point2.h"
#include "Protocol_GRBL.h"
#include "Protocol_Marlin.h"
#include "Rect2.h"
#include "StoppableProtocols.h"

#include <QJsonObject>

namespace {

using GrblFrame = MachineLink<TestGrbl>;
using MarlinFrame = MachineLink<TestMarlin>;

// Drops empty lines so the expected lists need to hold only commands.
template <class Link>
QList<QByteArray> frameLines(Link &link)
{
    QList<QByteArray> out;
    for (const QByteArray &l : link.take()) {
        if (!l.isEmpty())
            out.append(l);
    }
    return out;
}

// Origin mode 2 traces in absolute coordinates (G90); mode 0 starts from the head and runs
// relative (G91).
JobParameters absolute()
{
    JobParameters p;
    p.originMode = 2;
    return p;
}

} // namespace

TEST_F(GrblFrame, AtTheCornerInAbsoluteModeNoRapidAndTheFirstSideForced)
{
    connectWith(QJsonObject{{"S_Scale", 1000}});
    // The head is 0.05 mm off the corner on both axes, close enough to skip the rapid. The first
    // side then names both axes, which takes up that small offset. The feed is 10 mm/s x 60 = 600.
    responder->setPosition(10.05f, 9.95f);
    ASSERT_TRUE(protocol.ShowFrame(Rect2(10, 10, 20, 5), absolute(), 10.0f, 0.0f, false, false));
    EXPECT_EQ(frameLines(*this), lines({"G00 G17 G40 G21 G54", "G90", "G1 X30Y10S0F600",
                                         "G1 Y15", "G1 X10", "G1 Y10", "G90"}));
}

TEST_F(GrblFrame, CurrentPositionModeRunsRelativeAndComesBack)
{
    connectWith(QJsonObject{{"S_Scale", 1000}});
    responder->setPosition(123.0f, 45.0f); // anywhere: the head is the output's 0, 0
    JobParameters p;
    p.originMode = 0;
    p.startX = 5.0f;
    p.startY = 5.0f;
    ASSERT_TRUE(protocol.ShowFrame(Rect2(10, 10, 20, 5), p, 10.0f, 20.0f, false, false));
    // The rectangle's own corner at 10, 10 does not appear; only its size and the start offset
    // matter. S200 is 20 percent of 1000, and M5 comes before the way back so that it runs dark.
    EXPECT_EQ(frameLines(*this),
              lines({"G00 G17 G40 G21 G54", "G91", "G0 X5Y5", "M3", "G1 X20S200F600", "G1 Y5",
                     "G1 X-20", "G1 Y-5", "M5", "G0 X-5Y-5", "G0", "G90"}));
}

TEST_F(GrblFrame, KeepLaserOnLeavesTheToolOn)
{
    connectWith(QJsonObject{{"S_Scale", 1000}});
    // The last two arguments are keep the laser on and wait for the end.
    ASSERT_TRUE(protocol.ShowFrame(Rect2(0, 0, 10, 10), absolute(), 10.0f, 20.0f, true, false));
    const QList<QByteArray> seen = frameLines(*this);
    EXPECT_TRUE(seen.contains("M3"));
    EXPECT_FALSE(seen.contains("M5"));
    EXPECT_FALSE(seen.contains("G0"));
}

TEST_F(GrblFrame, RotaryScalesTheSecondAxisOnlyDuringTheTrace)
{
    connectWith();
    JobParameters p = absolute();
    p.rotaryMode = true;
    p.rotaryAxis = 1;
    p.rotarySteps = 360.0f;
    p.rotaryDiameter = 50.0f;
    ASSERT_TRUE(protocol.ShowFrame(Rect2(0, 0, 10, 10), p, 10.0f, 0.0f, false, false));
    // 10 mm x 360 / (3.1415927 x 50) = 22.918
    const QList<QByteArray> seen = frameLines(*this);
    ASSERT_GE(seen.size(), 4);
    // The setup line, G90 and the first side come before it, so the second side has index 3.
    EXPECT_EQ(seen.at(3), QByteArray("G1 Y22.918"));
    // A scale left behind would distort the next ordinary move.
    EXPECT_FALSE(protocol.rotaryOn);
    EXPECT_EQ(protocol.rotaryScale, 1.0f);
}

TEST_F(GrblFrame, OutlineOfThreePointsIsClosed)
{
    connectWith();
    responder->setPosition(50.0f, 50.0f);
    // The closing move back to 0, 0 is added by the protocol, not listed here.
    const QVector<Point2> outline = {Point2(0, 0), Point2(10, 0), Point2(10, 10)};
    ASSERT_TRUE(protocol.ShowTightFrame(outline, absolute(), 10.0f, 0.0f, false, false));
    EXPECT_EQ(frameLines(*this), lines({"G00 G17 G40 G21 G54", "G90", "G0 X0Y0", "G1 X10S0F600",
                                         "G1 Y10", "G1 X0Y0", "G90"}));
}

TEST_F(GrblFrame, RefusedWhenTooShortOrNotConnected)
{
    connectWith();
    EXPECT_FALSE(protocol.ShowTightFrame({Point2(1, 1)}, absolute(), 10.0f, 0.0f, false, false));
    protocol.StopThread();
    EXPECT_FALSE(protocol.ShowFrame(Rect2(0, 0, 1, 1), absolute(), 10.0f, 0.0f, false, false));
}

TEST_F(GrblFrame, WaitingEndsTheTraceWithProgramEnd)
{
    connectWith();
    ASSERT_TRUE(protocol.ShowFrame(Rect2(0, 0, 1, 1), absolute(), 10.0f, 0.0f, false, true));
    EXPECT_EQ(frameLines(*this).last(), QByteArray("M2"));
}

TEST_F(GrblFrame, StopDuringAFrameResetsAndSwitchesTheLaserOff)
{
    connectWith(QJsonObject{{"S_Scale", 1000}});
    responder->lineMicros = 300000; // a slow machine: the trace is still running
    ASSERT_TRUE(protocol.ShowFrame(Rect2(0, 0, 100, 100), absolute(), 10.0f, 20.0f, false, false));
    // Waits until the trace has begun, so Stop meets a frame in progress.
    ASSERT_TRUE(waitUntil([&] { return responder->jobLines().size() >= 2; }));
    EXPECT_TRUE(protocol.Stop());
    // 0x18 is Grbl's soft reset. The responder is sped up afterwards so that M5 arrives within the
    // wait.
    EXPECT_TRUE(waitUntil([&] { return responder->realtimeBytes().contains('\x18'); }));
    responder->lineMicros = 30;
    EXPECT_TRUE(waitUntil([&] { return responder->jobLines().contains("M5"); }));
    // The second side of the square was still to come and must be dropped.
    EXPECT_FALSE(responder->jobLines().contains("G1 Y100"));
}

namespace {

// Runs both frame kinds through 3 origin modes, 5 powers and 2 keep settings, 60 frames in all.
// Taking the lines after every frame holds each one to its own limit; a request for 400 percent is
// held to 100.
template <class Link>
void checkFramePowers(Link &link, float sScale, const char *dialect)
{
    for (const int mode : {0, 1, 2}) {
        for (const float power : {0.0f, 20.0f, 100.0f, -1.0f, 400.0f}) {
            JobParameters p;
            p.originMode = mode;
            for (const bool keep : {false, true}) {
                link.protocol.ShowFrame(Rect2(1, 2, 30, 20), p, 20.0f, power, keep, false);
                expectFiresAtMost(link.take(), qMin(power, 100.0f), sScale, dialect);
                link.protocol.ShowTightFrame({Point2(0, 0), Point2(5, 1), Point2(2, 7)}, p, 20.0f,
                                             power, keep, false);
                expectFiresAtMost(link.take(), qMin(power, 100.0f), sScale, dialect);
            }
        }
    }
}

} // namespace

TEST_F(GrblFrame, NoFrameFiresAbovePower)
{
    connectWith(QJsonObject{{"S_Scale", 1000}});
    checkFramePowers(*this, 1000.0f, "GRBL frame");
}

TEST_F(MarlinFrame, NoFrameFiresAbovePower)
{
    // The scale in the profile and the one given to the check must agree, or the percentages would
    // be wrong.
    connectWith(QJsonObject{{"S_Scale", 255}}, "start");
    checkFramePowers(*this, 255.0f, "Marlin frame");
}
