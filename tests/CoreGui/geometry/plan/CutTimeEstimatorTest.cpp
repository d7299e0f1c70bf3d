#include "CutTimeEstimator.h"
#include "DeviceProfile.h"
#include "PlanFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A line layer at the given speed and pass count.
struct LineLayer : PlanLayer
{
    explicit LineLayer(float speed, int passes = 1) : PlanLayer(0)
    {
        setting.subLayers[0].type = 0;
        setting.subLayers[0].speed = speed;
        setting.subLayers[0].numPasses = passes;
    }
};

float junctionSq(float degreesBetween)
{
    // Corner speed limit of the default limits for a turn of the given angle.
    const float c = -std::cos(degreesBetween * 3.14159265f / 180.0f);
    const float s = std::sqrt((1.0f - std::max(c, -0.999999f)) * 0.5f);
    return 3000.0f * 0.01f * s / (1.0f - s);
}

} // namespace

TEST(CutTimeEstimator, SingleMoveAccelerationAndCruise)
{
    LineLayer layer(500.0f);
    std::unique_ptr<PathShape> line(makePolyline({{0, 0}, {100, 0}}));
    CutTimeEstimator est;
    est.items.append({line.get(), &layer.setting});
    // 100 / 500 + 500 / 3000: accelerate and brake over 83.3 mm, cruise the rest.
    EXPECT_NEAR(est.estimate(), 0.36667f, 1e-4f);
    EXPECT_EQ(est.segmentCount, 1);
    EXPECT_FLOAT_EQ(est.cutDistance, 100.0f);
    EXPECT_FLOAT_EQ(est.travelDistance, 0.0f);
}

TEST(CutTimeEstimator, SquareByHand)
{
    // 10 mm sides at 100 mm/s from the square's first corner. The first side starts from rest
    // and ends at the 90 degree corner speed sqrt(72.43) = 8.51 mm/s; the middle sides run
    // corner to corner; the last brakes to rest. With a = 3000 each side reaches 100 mm/s:
    // side 1 and 4: 0.130617 s, sides 2 and 3: 0.127901 s.
    LineLayer layer(100.0f);
    std::unique_ptr<PathShape> square(makeSquare(0, 0, 10));
    CutTimeEstimator est;
    est.items.append({square.get(), &layer.setting});
    EXPECT_NEAR(est.estimate(), 0.517037f, 1e-4f);
    EXPECT_EQ(est.segmentCount, 4);
    EXPECT_FLOAT_EQ(est.cutDistance, 40.0f);
    EXPECT_NEAR(est.averageSpeed, 40.0f / 0.517037f, 0.05f);
}

TEST(CutTimeEstimator, RapidToStartIsTravel)
{
    LineLayer layer(100.0f);
    std::unique_ptr<PathShape> line(makePolyline({{30, 40}, {130, 40}}));
    CutTimeEstimator est;
    est.items.append({line.get(), &layer.setting});
    est.estimate();
    EXPECT_EQ(est.segmentCount, 2);
    EXPECT_FLOAT_EQ(est.travelDistance, 50.0f);
    EXPECT_FLOAT_EQ(est.cutDistance, 100.0f);
    EXPECT_GT(est.travelTime, 50.0f / 400.0f);
}

TEST(CutTimeEstimator, CornerLimits)
{
    struct Row
    {
        const char *name;
        Point2 a, b, c;
        float expectedEntrySq;
    } rows[] = {
        {"right angle", {0, 0}, {10, 0}, {10, 10}, junctionSq(90.0f)},
        {"reversal", {0, 0}, {10, 0}, {0, 0}, 1.0f},
        {"straight on", {0, 0}, {10, 0}, {20, 0}, 100.0f * 100.0f},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        LineLayer layer(100.0f);
        std::unique_ptr<PathShape> path(makePolyline({row.a, row.b, row.c}));
        CutTimeEstimator est;
        est.items.append({path.get(), &layer.setting});
        est.restart(true);
        ASSERT_NE(est.readIndex, est.writeIndex);
        EXPECT_NEAR(est.moves[1].maxEntrySpeedSq, row.expectedEntrySq,
                    row.expectedEntrySq * 1e-3f);
    }
    EXPECT_NEAR(junctionSq(90.0f), 72.43f, 0.01f);
}

TEST(CutTimeEstimator, DiagonalTakesTighterAxis)
{
    LineLayer layer(1000.0f);
    std::unique_ptr<PathShape> path(makePolyline({{0, 0}, {100, 100}}));
    CutTimeEstimator est;
    est.items.append({path.get(), &layer.setting});
    est.restart(true);
    EXPECT_NEAR(std::sqrt(est.moves[0].nominalSpeedSq), 400.0f / 0.70710678f, 0.1f);
}

TEST(CutTimeEstimator, SwapXYOnGCodeDevice)
{
    DeviceProfile profile;
    profile.isGCode = true;
    profile.SetBool("SwapXYOutput", true);
    profile.SetFloat("Sim_MaxSpeedX", 600.0f);
    CutTimeEstimator est;
    est.loadSettings(&profile);
    EXPECT_FLOAT_EQ(est.settings.maxSpeedY, 600.0f);
    EXPECT_FLOAT_EQ(est.settings.maxSpeedX, 400.0f);
    EXPECT_TRUE(est.gcodeDevice);
    EXPECT_FALSE(est.dspDevice);

    DeviceProfile galvo;
    galvo.isGalvo = true;
    CutTimeEstimator g;
    g.loadSettings(&galvo);
    EXPECT_TRUE(g.galvoDevice);
    EXPECT_TRUE(g.settings.fastWhiteScan);
    EXPECT_EQ(g.settings.fastWhiteScanSpeed, 0.0f);

    CutTimeEstimator none;
    none.loadSettings(nullptr);
    EXPECT_FALSE(none.gcodeDevice || none.dspDevice || none.galvoDevice);
}

TEST(CutTimeEstimator, OddPassesRunBackwardsOnOpenGCodePaths)
{
    DeviceProfile profile;
    profile.isGCode = true;
    LineLayer layer(100.0f, 2);
    std::unique_ptr<PathShape> open(makePolyline({{0, 0}, {10, 0}}));
    CutTimeEstimator est;
    est.loadSettings(&profile);
    est.items.append({open.get(), &layer.setting});
    est.estimate();
    // Forwards, then straight back: no travel between the passes.
    EXPECT_EQ(est.segmentCount, 2);
    EXPECT_FLOAT_EQ(est.travelDistance, 0.0f);

    // Without the G-code kind the second pass travels back to the start first.
    CutTimeEstimator dsp;
    dsp.items.append({open.get(), &layer.setting});
    dsp.estimate();
    EXPECT_EQ(dsp.segmentCount, 3);
    EXPECT_FLOAT_EQ(dsp.travelDistance, 10.0f);
}

TEST(CutTimeEstimator, EmptyPlanAndTimeText)
{
    CutTimeEstimator est;
    EXPECT_EQ(est.estimate(), 0.0f);
    EXPECT_EQ(est.segmentCount, 0);
    EXPECT_EQ(CutTimeEstimator::formatTime(125.456f), QStringLiteral("2:05.45"));
    EXPECT_EQ(CutTimeEstimator::formatTime(0.0f), QStringLiteral("0:00.00"));
    EXPECT_EQ(CutTimeEstimator::formatTime(std::numeric_limits<float>::infinity()),
              QStringLiteral("--:--.--"));
}

TEST(CutTimeEstimator, SteppingReplaysTheEstimate)
{
    LineLayer layer(100.0f);
    std::unique_ptr<PathShape> square(makeSquare(0, 0, 10));
    CutTimeEstimator est;
    est.items.append({square.get(), &layer.setting});
    const float total = est.estimate();

    est.restart(false);
    EXPECT_EQ(est.elapsed, 0.0f);
    EXPECT_EQ(est.segmentCount, 4);
    Point2 a, b;
    float power = 0.0f;
    float fraction = 0.0f;
    // Half way into the first side's time the head has covered less than half of it.
    est.targetTime = 0.065f;
    EXPECT_FALSE(est.stepTo(a, b, power, fraction));
    EXPECT_EQ(a, Point2(0, 0));
    EXPECT_EQ(b, Point2(10, 0));
    EXPECT_FLOAT_EQ(power, 1.0f);
    EXPECT_GT(fraction, 0.2f);
    EXPECT_LT(fraction, 0.5f);
    int item = -1, pass = -1, prim = -1;
    ASSERT_TRUE(est.currentSegmentInfo(item, pass, prim));
    EXPECT_EQ(item, 0);
    EXPECT_EQ(prim, 0);

    est.targetTime = total + 1.0f;
    int completed = 0;
    while (est.stepTo(a, b, power, fraction))
        ++completed;
    EXPECT_EQ(completed, 4);
    EXPECT_NEAR(est.elapsed, total, 1e-5f);
    EXPECT_FALSE(est.currentSegmentInfo(item, pass, prim));
    EXPECT_EQ(fraction, 0.0f);
    EXPECT_EQ(power, -1.0f);
}

namespace {

// What one replay step reports.
struct Step
{
    bool whole;
    Point2 start, end;
    float power, fraction, elapsed;
    bool hasSegment;
    int item, pass, primitive;
};

// Replays the estimate to each target time in turn, from the start, without rewinding between.
std::vector<Step> replaySteps(CutTimeEstimator &est, const std::vector<float> &targets)
{
    std::vector<Step> steps;
    est.restart(false);
    for (float target : targets) {
        est.targetTime = target;
        for (;;) {
            Step s{};
            s.whole = est.stepTo(s.start, s.end, s.power, s.fraction);
            s.elapsed = est.elapsed;
            s.hasSegment = est.currentSegmentInfo(s.item, s.pass, s.primitive);
            steps.push_back(s);
            if (!s.whole)
                break;
        }
    }
    return steps;
}

} // namespace

TEST(CutTimeEstimator, RecordedReplayMatchesPlanningAgain)
{
    // Two passes over an open path, a square and a slow line: corners, ramps that never reach
    // cruise, travel between items, a reversed pass on the G-code kind.
    DeviceProfile gcode;
    gcode.isGCode = true;
    LineLayer twoPasses(100.0f, 2);
    LineLayer fast(2000.0f);
    std::unique_ptr<PathShape> open(makePolyline({{0, 0}, {3, 0}, {3, 2}}));
    std::unique_ptr<PathShape> square(makeSquare(10, 10, 20));
    std::unique_ptr<PathShape> line(makePolyline({{50, 0}, {50, 0.5f}}));
    auto fill = [&](CutTimeEstimator &est) {
        est.loadSettings(&gcode);
        est.items.append({open.get(), &twoPasses.setting});
        est.items.append({square.get(), &fast.setting});
        est.items.append({line.get(), &twoPasses.setting});
    };
    CutTimeEstimator planned;
    fill(planned);
    const float total = planned.estimate();
    CutTimeEstimator recorded;
    recorded.recordMoves = true;
    fill(recorded);
    ASSERT_EQ(recorded.estimate(), total);

    // Inside moves, on the start, past the end; and once more after a rewind.
    const std::vector<float> targets{0.0f, 0.013f, 0.05f, total * 0.5f, total * 0.77f, total + 1.0f};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::vector<Step> a = replaySteps(planned, targets);
        const std::vector<Step> b = replaySteps(recorded, targets);
        ASSERT_EQ(a.size(), b.size());
        ASSERT_GT(a.size(), size_t(10));
        for (size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(a[i].whole, b[i].whole);
            EXPECT_EQ(a[i].start, b[i].start);
            EXPECT_EQ(a[i].end, b[i].end);
            EXPECT_EQ(a[i].power, b[i].power);
            EXPECT_EQ(a[i].fraction, b[i].fraction);
            EXPECT_EQ(a[i].elapsed, b[i].elapsed);
            EXPECT_EQ(a[i].hasSegment, b[i].hasSegment);
            if (a[i].hasSegment && b[i].hasSegment) {
                EXPECT_EQ(a[i].item, b[i].item);
                EXPECT_EQ(a[i].pass, b[i].pass);
                EXPECT_EQ(a[i].primitive, b[i].primitive);
            }
        }
        EXPECT_EQ(planned.completedMoves, recorded.completedMoves);
    }

    // A new estimate replaces the record: the replay shows the line alone.
    recorded.items.clear();
    recorded.items.append({line.get(), &twoPasses.setting});
    recorded.estimate();
    recorded.restart(false);
    recorded.targetTime = 1e6f;
    Point2 a, b;
    float power = 0.0f, fraction = 0.0f;
    ASSERT_TRUE(recorded.stepTo(a, b, power, fraction));
    EXPECT_EQ(b, Point2(50, 0));
}

TEST(CutTimeEstimator, DspScanLinesGetOverscan)
{
    PlanLayer layer(1);
    layer.setting.subLayers[0].type = 1;
    layer.setting.subLayers[0].speed = 300.0f;
    // Two scan spans on two lines, as a raster output writes them.
    std::unique_ptr<PathShape> scan(
        makePolyline({{0, 0}, {10, 0}}));
    QVector<PathVertex> &v = scan->verts.edit();
    v << PathVertex({10, 1}) << PathVertex({0, 1});
    scan->prims.edit() = QVector<PathPrim>{{PathPrim::Line, 0, 1}, {PathPrim::Line, 2, 3}};
    DeviceProfile dsp;
    CutTimeEstimator est;
    est.loadSettings(&dsp);
    ASSERT_TRUE(est.dspDevice);
    est.items.append({scan.get(), &layer.setting});
    est.estimate();
    // Each line runs 10 mm lit plus 15 mm (300² / 6000) of overscan at both ends.
    EXPECT_FLOAT_EQ(est.cutDistance, 20.0f);
    EXPECT_NEAR(est.totalDistance, 15.0f + 20.0f + 4 * 15.0f + 1.0f, 1e-3f);
}

TEST(CutTimeEstimator, GalvoWobbleCircles)
{
    DeviceProfile galvo;
    galvo.isGalvo = true;
    LineLayer layer(100.0f);
    SubLayer &s = layer.setting.subLayers[0];
    s.wobbleEnable = true;
    s.wobbleSize = 0.1f;    // radius 0.05: 8 points a circle, 9 with the closing one
    s.wobbleStep = 0.5f;
    std::unique_ptr<PathShape> line(makePolyline({{0, 0}, {1, 0}}));
    CutTimeEstimator est;
    est.loadSettings(&galvo);
    est.items.append({line.get(), &layer.setting});
    est.estimate();
    // Circles at 0 and 0.5 mm; the step onto the end leaves the path.
    EXPECT_EQ(est.segmentCount, 18);
    EXPECT_FLOAT_EQ(est.travelDistance, 0.0f);
}
