// Rotary framing: segments round the object, the empty ones dropped, stepping and the waits.
#include "RotaryRunner_Frame.h"

#include "AxisRecordingProtocol.h"
#include "GeometryFixtures.h"
#include "NamedChild.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

namespace {

RotaryFrameSegment segment(int steps, bool withHull)
{
    RotaryFrameSegment s;
    s.steps = steps;
    if (withHull)
        s.hull = {{0, 0}, {1, 0}, {1, 1}};
    return s;
}

} // namespace

TEST(RotaryFrame, SegmentsRoundTheObject)
{
    // r = 5: acos(3.5 / 5) = 0.795, 2π / 1.59 = 3.95 → 4; r = 25: acos(0.94) = 0.348 → 9.02 → 10.
    struct Case
    {
        float diameter;
        float split;
        int perTurn;
        float length;
    } cases[] = {
        {2.0f, 0.1f, 3, 2.0944f},
        {3.0f, 0.1f, 3, 3.1416f},
        {10.0f, 0.1f, 4, 7.854f},
        {50.0f, 5.0f, 10, 15.708f},
        {50.0f, 20.0f, 10, 20.0f},
    };
    for (const Case &c : cases) {
        RotarySlicing s;
        s.settings.diameterMm = c.diameter;
        s.settings.splitSizeMm = c.split;
        s.computeParameters({});
        EXPECT_EQ(RotarySlicing::frameSegmentsPerTurn(c.diameter), c.perTurn) << c.diameter;
        EXPECT_NEAR(s.frameSegmentLength(), c.length, 0.001f) << c.diameter << " " << c.split;
    }
}

TEST(RotaryFrame, SegmentsOverALineCarryShiftedHulls)
{
    // A 40 mm line from x 40 on a 110 mm bed, Ø50: 40.05 / 15.708 → 3 segments.
    RotarySlicing s;
    s.settings.splitSizeMm = 5.0f;
    s.bedWidth = s.bedHeight = 110.0f;
    OwnedShapes shapes;
    shapes.add(newPolyline({{40.0f, 50.0f}, {80.0f, 50.0f}, {80.0f, 52.0f}}));
    s.computeParameters(shapes.list);
    const QVector<RotaryFrameSegment> segments = s.buildFrameSegments(shapes.list, 55.0f);
    ASSERT_EQ(segments.size(), 3);
    for (const RotaryFrameSegment &seg : segments) {
        ASSERT_FALSE(seg.hull.isEmpty());
        // Each hull lies round the output centre, no wider than its segment.
        for (Point2 p : seg.hull)
            EXPECT_LE(std::fabs(p.x - 55.0f), 15.708f / 2 + 0.01f);
    }
}

TEST(RotaryFrame, EmptySegmentsGoUnlessOneIsLeft)
{
    RotaryRunner_Frame frame;
    frame.setSegments({segment(1, false), segment(2, true), segment(3, false), segment(4, true)});
    ASSERT_EQ(frame.segmentList().size(), 2);
    EXPECT_EQ(frame.segmentList()[0].steps, 2);
    EXPECT_EQ(frame.segmentList()[1].steps, 4);

    RotaryRunner_Frame empty;
    empty.setSegments({segment(1, false), segment(2, false)});
    EXPECT_EQ(empty.segmentList().size(), 1);
}

TEST(RotaryFrame, SteppingWrapsAndKeysStep)
{
    AxisRecordingProtocol protocol;
    protocol.busyPollsPerJob = 0;
    RotaryRunner_Frame frame;
    frame.protocol = &protocol;
    frame.pollMs = 1;
    frame.setSegments({segment(10, true), segment(20, true), segment(30, true)});
    frame.show();
    // The first show moves to segment 0 (no position is known yet).
    ASSERT_EQ(protocol.moves.size(), 1);
    EXPECT_EQ(protocol.moves[0].target, 10);
    struct Step
    {
        Qt::Key key;
        int segment;
    } steps[] = {
        {Qt::Key_Left, 2}, {Qt::Key_Down, 1}, {Qt::Key_PageDown, 0}, {Qt::Key_PageUp, 1},
        {Qt::Key_Right, 2}, {Qt::Key_Up, 0},
    };
    for (const Step &s : steps) {
        QTest::keyClick(&frame, s.key);
        EXPECT_EQ(frame.current(), s.segment) << s.key;
        EXPECT_EQ(protocol.moves.last().target, (s.segment + 1) * 10) << s.key;
    }
    namedChild<QPushButton>(&frame, "pbPrevSlice")->click();
    EXPECT_EQ(frame.current(), 2);
    // Every move goes to the segment's own steps, not by them: the axis stands where it was sent.
    for (const auto &m : protocol.moves)
        EXPECT_FALSE(m.relative) << m.target;
    EXPECT_EQ(protocol.position, 30);
    // The light traces the segment shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return protocol.count("SetRedLightShapes") >= 1; }, 10000));
}

TEST(RotaryFrame, WaitsGiveUpAfterFiftyChecks)
{
    AxisRecordingProtocol protocol;
    protocol.stuckBusy = true;
    RotaryRunner_Frame frame;
    frame.protocol = &protocol;
    frame.pollMs = 20;
    frame.setSegments({segment(10, true)});
    QElapsedTimer clock;
    clock.start();
    frame.show();
    // 50 × 20 ms before the move and 50 × 20 ms after it; the move goes out regardless.
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_EQ(protocol.moves.size(), 1);
}
