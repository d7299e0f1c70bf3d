/*
 * Scans squares, holes and groups with RasterScanner and compares the written spans with
 * positions, flags and powers worked out by hand. Most tests add shapes to the fixture, call
 * scanOnce and read the path back through spansOf or piecesOf. The scanner lives for a whole test,
 * so values set on it, such as snake or lineShift, stay in force for later scans of that test. The
 * tests at the end skip scan: they call setUp, which lays out the lines, and then add crossings by
 * hand.
 */
#include "RasterScanner.h"

#include "GroupShape.h"
#include "LineHelpers.h"
#include "PlanFlags.h"
#include "ProgressReporter.h"
#include "RasterFixtures.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cmath>

namespace {

constexpr float scanTol = 1e-4f;

struct ScannerTest : testing::Test
{
    // The returned path belongs to result and is deleted by the next call, so a test must finish
    // with one output before it asks for another.
    PathShape *scanOnce(float angle, float interval, float overscan = 0.0f, bool bidir = false)
    {
        // A fatal assertion cannot be used in a function that returns a value. After a failed scan
        // the function therefore goes on and may return null.
        EXPECT_TRUE(scanner.scan(shapes.list, angle, interval, overscan, bidir, false, 0.0f))
                << qPrintable(scanner.lastError);
        result.reset(scanner.takeOutput());
        return result.get();
    }

    // Declared first and so destroyed last: the shapes point at its setting.
    ScanLayer layer;
    ScanShapes shapes;
    RasterScanner scanner;
    std::unique_ptr<PathShape> result;
};

TEST_F(ScannerTest, SquareGivesOneSpanPerLineThroughTheCellMiddles)
{
    shapes.rect(&layer.setting, 0, 0, 10, 10);
    PathShape *out = scanOnce(0, 1);
    ASSERT_NE(out, nullptr);
    const auto spans = spansOf(out);
    ASSERT_EQ(spans.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(spans[size_t(k)].from.x, 0.0f, scanTol);
        EXPECT_NEAR(spans[size_t(k)].to.x, 10.0f, scanTol);
        // Line k runs through the middle of its 1 mm cell, at k + 0.5, so no line falls on the top
        // or bottom edge of the square.
        EXPECT_FLOAT_EQ(spans[size_t(k)].from.y, float(k) + 0.5f);
        EXPECT_FLOAT_EQ(spans[size_t(k)].to.y, float(k) + 0.5f);
        // The flag marks the first vertex of a line; with a single span per line, every span
        // carries it.
        EXPECT_EQ(spans[size_t(k)].startFlags, 1);
        EXPECT_FLOAT_EQ(spans[size_t(k)].power, 1.0f);
    }
    EXPECT_EQ(out->cutSetting, &layer.setting);
    EXPECT_TRUE(out->planFlags & PlanFlag_Filled);
    EXPECT_FLOAT_EQ(out->powerScale, 1.0f);
    // Line data is released after the scan.
    EXPECT_TRUE(scanner.lines.empty());
    EXPECT_TRUE(scanner.lineY.empty());
    // Ten lines cross the square and two more stay empty. The count outlives the line data, and
    // the progress test below relies on that.
    EXPECT_EQ(scanner.lineCount, 12);
}

TEST_F(ScannerTest, OutputRecordsTheScanAngleInDegrees)
{
    shapes.rect(&layer.setting, 0, 0, 10, 10);
    struct Case
    {
        const char *name;
        float angle;
        bool floodFill;
        bool snake;
    };
    // Angles are recorded as given: -135 is not turned into 225. The flood cases take another
    // route to the output and have to record the angle too.
    for (const Case &c : {Case{"lines at 30", 30, false, false},
                          Case{"lines turned for a mirrored Y axis", -135, false, false},
                          Case{"lines at a quarter turn", 90, false, false},
                          Case{"flood regions", 30, true, false},
                          Case{"flood snake", 30, true, true}}) {
        SCOPED_TRACE(c.name);
        // Set in every case because the scanner would otherwise keep the value of the case before.
        scanner.snake = c.snake;
        ASSERT_TRUE(scanner.scan(shapes.list, c.angle, 1, 0, true, c.floodFill, 0.5f));
        result.reset(scanner.takeOutput());
        ASSERT_NE(result, nullptr);
        // Keeps an empty path that merely holds the right angle from passing.
        EXPECT_FALSE(result->prims.isEmpty());
        EXPECT_FLOAT_EQ(result->scanAngle, c.angle);
    }
}

TEST_F(ScannerTest, EveryIntervalThatCannotAdvanceIsRefused)
{
    shapes.rect(&layer.setting, 0, 0, 10, 10);
    // NaN compares false with everything, so a plain test for "zero or less" would let it through;
    // it needs its own case, as infinity does.
    for (float interval : {0.0f, -1.0f, std::nanf(""), INFINITY}) {
        SCOPED_TRACE(interval);
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(scanner.scan(shapes.list, 0, interval, 0, false, false, 0));
        // Accepted, such an interval would never end the scan; the bound leaves a loaded machine room.
        EXPECT_LT(timer.elapsed(), 5000);
        // No scan has succeeded yet in this test, so a refused one must leave the output null.
        EXPECT_EQ(scanner.output, nullptr);
        EXPECT_FALSE(scanner.lastError.isEmpty());
        EXPECT_TRUE(scanner.lines.empty());
    }
    // The next good scan clears the error.
    EXPECT_TRUE(scanner.scan(shapes.list, 0, 1, 0, false, false, 0));
    EXPECT_TRUE(scanner.lastError.isEmpty());
    EXPECT_NE(scanner.output, nullptr);
}

TEST_F(ScannerTest, AnIntervalFarTooFineForTheShapesIsRefusedBeforeAllocating)
{
    // The cases come to 1e9 lines, then 1e8 steps along each of about 100 lines, then 50000 of
    // each, which is moderate alone but 2.5e9 together.
    struct Case
    {
        Rect2 rect;
        float interval;
    };
    // Too many lines; too many steps along a line; too many of both together.
    for (const Case &c : {Case{{0, 0, 1000, 1000}, 1e-6f}, Case{{0, 0, 1e6f, 1}, 0.01f},
                          Case{{0, 0, 10000, 10000}, 0.2f}}) {
        SCOPED_TRACE(c.rect.width);
        // A list of its own per case, so the rectangles of earlier cases are not scanned again.
        ScanShapes list;
        list.rect(&layer.setting, c.rect.x, c.rect.y, c.rect.width, c.rect.height);
        EXPECT_FALSE(scanner.scan(list.list, 0, c.interval, 0, false, false, 0));
        EXPECT_EQ(scanner.output, nullptr);
        EXPECT_FALSE(scanner.lastError.isEmpty());
    }
}

TEST_F(ScannerTest, EmptyListLeavesThePreviousOutput)
{
    shapes.rect(&layer.setting, 0, 0, 10, 10);
    ASSERT_TRUE(scanner.scan(shapes.list, 0, 1, 0, false, false, 0));
    // Read without takeOutput, so the scanner still holds the path when the empty scan runs.
    PathShape *kept = scanner.output;
    ASSERT_NE(kept, nullptr);
    // An empty list counts as success, not as an error, and touches nothing. A caller cannot tell
    // from the return value that the output is an old one.
    EXPECT_TRUE(scanner.scan({}, 0, 1, 0, false, false, 0));
    EXPECT_EQ(scanner.output, kept);
}

TEST_F(ScannerTest, AVertexLyingOnALineCountsOnce)
{
    // The left side is dented to a vertex at (2, 5.5), exactly on the line y = 5.5.
    PathShape *p = shapes.add(&layer.setting);
    // Two edges meet at (2, 5.5). Counted once for each edge, the line would have crossings at 2,
    // 2 and 10; pairing them would give an empty span and leave 10 without a partner.
    appendPolygon(p, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {2, 5.5f}});
    const auto spans = spansOf(scanOnce(0, 1));
    ASSERT_EQ(spans.size(), 10u);
    EXPECT_NEAR(spans[5].from.y, 5.5f, scanTol);
    EXPECT_NEAR(spans[5].from.x, 2.0f, scanTol);
    EXPECT_NEAR(spans[5].to.x, 10.0f, scanTol);
}

TEST_F(ScannerTest, EvenOddLeavesOverlapsAndInnerShapesUnfilled)
{
    struct Case
    {
        const char *name;
        std::vector<Rect2> rects;
        std::vector<std::pair<float, float>> spans;     // on the line y = 5.5
    };
    // Sorted crossings are taken in pairs. The overlapping squares cross the line at 0, 5, 10 and
    // 15, which gives 0-5 and 10-15 and leaves the overlap 5-10 open.
    const Case cases[] = {
        {"overlapping squares", {{0, 0, 10, 10}, {5, 0, 10, 10}}, {{0, 5}, {10, 15}}},
        {"square inside a square", {{0, 0, 10, 10}, {3, 3, 4, 4}}, {{0, 3}, {7, 10}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScanShapes list;
        for (const Rect2 &r : c.rects)
            list.rect(&layer.setting, r.x, r.y, r.width, r.height);
        ASSERT_TRUE(scanner.scan(list.list, 0, 1, 0, false, false, 0));
        std::unique_ptr<PathShape> out(scanner.takeOutput());
        std::vector<std::pair<float, float>> got;
        for (const ScanPiece &s : spansOf(out.get()))
            if (std::fabs(s.from.y - 5.5f) < scanTol)
                got.push_back({s.from.x, s.to.x});
        ASSERT_EQ(got.size(), c.spans.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.spans[i].first, scanTol);
            EXPECT_NEAR(got[i].second, c.spans[i].second, scanTol);
        }
    }
}

TEST_F(ScannerTest, NarrowSpansAndSpansEatenByTheDotWidthAreDropped)
{
    shapes.rect(&layer.setting, 0, 0, 10, 10);
    shapes.rect(&layer.setting, 20, 0, 0.005f, 10);   // narrower than 0.01
    shapes.rect(&layer.setting, 30, 0, 1, 10);        // not longer than the dot width
    // Half the dot width comes off both ends: 0-10 becomes 0.5-9.5, while 30-31 shrinks to nothing
    // at 30.5. Only the ten spans of the first square remain.
    scanner.dotHalfWidth = 0.5f;
    const auto spans = spansOf(scanOnce(0, 1));
    ASSERT_EQ(spans.size(), 10u);
    for (const ScanPiece &s : spans) {
        EXPECT_NEAR(s.from.x, 0.5f, scanTol);
        EXPECT_NEAR(s.to.x, 9.5f, scanTol);
    }
}

TEST_F(ScannerTest, AxisAlignedAndDiagonalAngles)
{
    shapes.rect(&layer.setting, 0, 0, 10, 10);
    struct Case
    {
        float angle;
        Point2 direction;
    };
    const float r = std::sqrt(0.5f);
    // The direction is (cos, sin) of the angle, so -90 and 270 must agree.
    for (const Case &c : {Case{90, {0, 1}}, Case{-90, {0, -1}}, Case{180, {-1, 0}},
                          Case{45, {r, r}}, Case{270, {0, -1}}}) {
        SCOPED_TRACE(c.angle);
        const auto spans = spansOf(scanOnce(c.angle, 1));
        ASSERT_FALSE(spans.empty());
        for (const ScanPiece &s : spans) {
            const Point2 d = (s.to - s.from).normalized();
            EXPECT_NEAR(d.x, c.direction.x, 1e-3f);
            EXPECT_NEAR(d.y, c.direction.y, 1e-3f);
            // For axis-aligned scans the comparison is exact: the tiny remainder that float sine
            // and cosine leave at a quarter turn must not tilt the lines.
            if (c.direction.x == 0)
                EXPECT_EQ(s.from.x, s.to.x);    // exactly straight
            if (c.direction.y == 0)
                EXPECT_EQ(s.from.y, s.to.y);
            // Both ends lie on the square's outline.
            for (Point2 p : {s.from, s.to}) {
                // Distance to the nearest of the square's four side lines. A span that stopped
                // short or ran past the outline would be caught here.
                const float edge = std::min({std::fabs(p.x), std::fabs(p.x - 10),
                                             std::fabs(p.y), std::fabs(p.y - 10)});
                EXPECT_LT(edge, 1e-3f);
            }
        }
    }
}

TEST_F(ScannerTest, BidirectionalLinesAlternateWithTheLineShiftAcrossEmptyLines)
{
    shapes.rect(&layer.setting, 0, 0, 10, 2);
    shapes.rect(&layer.setting, 0, 4, 10, 2);   // lines 2.5 and 3.5 stay empty
    // Forward, both values are added: 0 + 0.2 + 0.05 = 0.25. In reverse the line shift changes
    // sign and the start adjustment does not: 10 - 0.2 + 0.05 = 9.85 and 0 - 0.2 + 0.05 = -0.15.
    scanner.lineShift = 0.2f;
    scanner.startAdjust = 0.05f;
    const auto spans = spansOf(scanOnce(0, 1, 0, true));
    ASSERT_EQ(spans.size(), 4u);
    const float ys[] = {0.5f, 1.5f, 4.5f, 5.5f};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const ScanPiece &s = spans[size_t(k)];
        EXPECT_FLOAT_EQ(s.from.y, ys[k]);
        // The direction follows the position among the written spans, so y = 4.5, the third one,
        // runs forward.
        if (k % 2 == 0) {
            EXPECT_NEAR(s.from.x, 0.25f, scanTol);
            EXPECT_NEAR(s.to.x, 10.25f, scanTol);
        } else {
            EXPECT_NEAR(s.from.x, 9.85f, scanTol);
            EXPECT_NEAR(s.to.x, -0.15f, scanTol);
        }
    }
}

TEST_F(ScannerTest, OverscanPointsLeadAndTrailEachLineInItsDirection)
{
    shapes.rect(&layer.setting, 0, 0, 10, 2);
    PathShape *out = scanOnce(0, 1, 3, true);
    const auto pieces = piecesOf(out);
    // Two lines of three pieces: leading point, span, trailing point. The points lie 3 mm beyond
    // the span, at 0 - 3 and 10 + 3.
    ASSERT_EQ(pieces.size(), 6u);
    // Forward line: point at -3 (line start), span, point at 13.
    EXPECT_TRUE(pieces[0].point);
    EXPECT_NEAR(pieces[0].from.x, -3.0f, scanTol);
    EXPECT_EQ(pieces[0].startFlags, 1);
    EXPECT_FLOAT_EQ(pieces[0].power, 1.0f);
    EXPECT_FALSE(pieces[1].point);
    // With overscan the line-start flag moves to the leading point, so the span itself no longer
    // carries it.
    EXPECT_EQ(pieces[1].startFlags, 0);
    EXPECT_TRUE(pieces[2].point);
    EXPECT_NEAR(pieces[2].from.x, 13.0f, scanTol);
    EXPECT_EQ(pieces[2].startFlags, 0);
    // Reverse line: point at 13 first.
    EXPECT_NEAR(pieces[3].from.x, 13.0f, scanTol);
    EXPECT_EQ(pieces[3].startFlags, 1);
    EXPECT_NEAR(pieces[4].from.x, 10.0f, scanTol);
    EXPECT_NEAR(pieces[4].to.x, 0.0f, scanTol);
    EXPECT_NEAR(pieces[5].from.x, -3.0f, scanTol);
}

TEST_F(ScannerTest, SpanPowerComesFromTheStartVertexOfTheCrossedEdge)
{
    PathShape *p = shapes.rect(&layer.setting, 0, 0, 10, 10);
    QVector<PathVertex> &v = p->verts.edit();
    for (PathVertex &vertex : v)
        vertex.cp1 = Point2(0.4f, 0);
    for (const ScanPiece &s : spansOf(scanOnce(0, 1)))
        EXPECT_FLOAT_EQ(s.power, 0.4f);
}

TEST_F(ScannerTest, GroupsAreScannedWithTheirMembers)
{
    auto *group = new GroupShape;
    group->cutSetting = &layer.setting;
    auto *a = new PathShape;
    a->cutSetting = &layer.setting;
    appendRect(a, 0, 0, 10, 10);
    auto *b = new PathShape;
    b->cutSetting = &layer.setting;
    appendRect(b, 3, 3, 4, 4);
    group->addChild(a, false);
    group->addChild(b, false);
    shapes.owned.emplace_back(group);
    // Only the group is put in the list; the two members are reached through it. The inner square
    // covers the lines from 3.5 to 6.5, so the count is 6 + 4 * 2 = 14.
    shapes.list.append(group);
    const auto spans = spansOf(scanOnce(0, 1));
    EXPECT_EQ(spans.size(), 14u);   // six full lines, four lines split by the hole
}

TEST_F(ScannerTest, OutputSharesTheSourceGroupOnlyWhenAllShapesDo)
{
    PathShape *a = shapes.rect(&layer.setting, 0, 0, 10, 10);
    PathShape *b = shapes.rect(&layer.setting, 20, 0, 10, 10);
    // Serves as an address to compare with; it is not in the scanned list.
    GroupShape marker;
    a->sourceGroup = &marker;
    b->sourceGroup = &marker;
    EXPECT_EQ(scanOnce(0, 1)->sourceGroup, &marker);
    // One shape that differs is enough for the output to lose the group.
    b->sourceGroup = nullptr;
    EXPECT_EQ(scanOnce(0, 1)->sourceGroup, nullptr);
}

// A 20 mm square with a round hole of radius 4 at its centre, in one path of two outlines.
struct RampTest : ScannerTest
{
    // Both outlines go into one path, so the even-odd rule makes the circle a hole. Tests then
    // change only the ramp settings they are about.
    void SetUp() override
    {
        PathShape *p = shapes.add(&layer.setting);
        appendRect(p, 0, 0, 20, 20);
        appendCircle(p, {10, 10}, 4);
        layer.main().rampLength = 2.0f;
    }
    // Distance to the edge of the hole, from either side. The hole is really a polygon of 96
    // sides, but it strays from the circle by only about 0.002 mm, far below the tolerances used
    // here.
    static float holeDistance(Point2 p) { return std::fabs((p - Point2(10, 10)).length() - 4.0f); }
    static float outerDistance(Point2 p)
    {
        return std::min({p.x, 20 - p.x, p.y, 20 - p.y});
    }
};

TEST_F(RampTest, PowerFallsTowardsTheHoleAndNotAtTheOuterEdge)
{
    PathShape *out = scanOnce(0, 0.25f);
    ASSERT_NE(out, nullptr);
    bool sawFull = false, sawLow = false;
    for (const ScanPiece &s : spansOf(out)) {
        const Point2 mid = (s.from + s.to) * 0.5f;
        // Ramped output carries no line-start flags, unlike the plain scan of a square.
        EXPECT_EQ(s.startFlags, 0);
        // 2.3 is the ramp length of 2 plus a margin. The middle is tested as well because a long
        // span can have both ends far from the hole and still pass close to it.
        if (holeDistance(s.from) > 2.3f && holeDistance(s.to) > 2.3f
            && holeDistance(mid) > 2.3f) {
            EXPECT_FLOAT_EQ(s.power, 1.0f) << s.from.x << "," << s.from.y;
            sawFull = true;
        }
        // Short pieces near the hole carry about distance / ramp length.
        if ((s.to - s.from).length() < 0.3f) {
            // Half a millimetre from the hole the power should be about 0.5 / 2 = 0.25. Longer
            // pieces are left out, since the distance changes too much along them for one value.
            const float expected = std::min(holeDistance(mid), 2.0f) / 2.0f;
            EXPECT_NEAR(s.power, expected, 0.1f) << mid.x << "," << mid.y;
            if (s.power < 0.2f)
                sawLow = true;
        }
    }
    // Without these two checks the test would also pass if no span had reached either branch.
    EXPECT_TRUE(sawFull);
    EXPECT_TRUE(sawLow);
}

TEST_F(RampTest, OuterEdgesRampOnlyWhenAsked)
{
    struct Case
    {
        bool rampOuter;
        bool expectLow;
    };
    for (const Case &c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.rampOuter);
        // The hole begins at y = 6, too far away to affect lines below y = 1. Low power there can
        // only come from the outer edge: 0.125 mm from it, about 0.06.
        layer.main().rampOuter = c.rampOuter;
        bool low = false;
        for (const ScanPiece &s : spansOf(scanOnce(0, 0.25f)))
            if (s.from.y < 1.0f && s.power < 0.5f)
                low = true;
        EXPECT_EQ(low, c.expectLow);
    }
}

TEST_F(RampTest, TheCallersPathsKeepTheirPlanMarks)
{
    auto *p = static_cast<PathShape *>(shapes.list.first());
    // These fields belong to the caller's plan. Whatever a ramped scan does with the shapes, both
    // must read the same afterwards; 42 is just a value that would not turn up by chance.
    p->planFlags = PlanFlag_Filled | PlanFlag_Inner;
    p->planIndex = 42;
    scanOnce(0, 0.5f);
    EXPECT_EQ(p->planFlags, PlanFlag_Filled | PlanFlag_Inner);
    EXPECT_EQ(p->planIndex, 42);
}

// Records the reported values and never asks to cancel, so the scan runs to its end.
struct RecordingProgress : ProgressReporter
{
    void setValue(int value) override { values.push_back(value); }
    void setMaximum(int) override {}
    bool wasCanceled() const override { return false; }
    std::vector<int> values;
};

TEST_F(ScannerTest, ProgressIsReportedEvery128Lines)
{
    shapes.rect(&layer.setting, 0, 0, 10, 300);
    RecordingProgress progress;
    // Progress starts at 1000 and this scan may add up to 500, in proportion to the lines done.
    scanner.setProgress(&progress, 1000, 500);
    scanOnce(0, 1);
    ASSERT_EQ(progress.values.size(), 2u);
    // Reports come after 128 and 256 lines, at indices 127 and 255. The next would be at 383,
    // beyond the lines of a 300 mm shape. The division is in integers, as in the scanner, so the
    // values can be compared exactly.
    EXPECT_EQ(progress.values[0], 1000 + 127 * 500 / scanner.lineCount);
    EXPECT_EQ(progress.values[1], 1000 + 255 * 500 / scanner.lineCount);
}

TEST(DotOutputTest, EveryCrossingIsOnePointAlternatingPerLine)
{
    ScanLayer layer(4);
    layer.setting.ditherMode = 11;
    RasterScanner scanner;
    ASSERT_TRUE(scanner.setUp(Rect2(0, 0, 1, 0.3f), 0, 0.1f));
    // Needs toScan, which setUp has just worked out. The crossings are in scan coordinates and the
    // dots come out in world coordinates.
    scanner.toWorld = scanner.toScan.inverted();
    scanner.addCrossing(0.1f, 1, 0.5f, 1);
    scanner.addCrossing(0.2f, 1, 0.25f, 1);
    scanner.addCrossing(0.3f, 1, 1.0f, 3);
    scanner.addCrossing(0.4f, 1, 1.0f, 3);
    PathShape out;
    scanner.emitDots(&out, 0, true);
    const auto pieces = piecesOf(&out);
    ASSERT_EQ(pieces.size(), 4u);
    for (const ScanPiece &p : pieces)
        EXPECT_TRUE(p.point);
    // Scan coordinates are measured from the centre of the area, so the centre is taken off again
    // before comparing with the crossing.
    EXPECT_NEAR(pieces[0].from.x - scanner.centre.x, 0.1f, scanTol);
    EXPECT_EQ(pieces[0].startFlags, 1);
    EXPECT_FLOAT_EQ(pieces[0].power, 0.5f);
    EXPECT_EQ(pieces[1].startFlags, 0);
    // The second non-empty line runs backwards.
    EXPECT_NEAR(pieces[2].from.x - scanner.centre.x, 0.4f, scanTol);
    EXPECT_EQ(pieces[2].startFlags, 1);
    EXPECT_NEAR(pieces[3].from.x - scanner.centre.x, 0.3f, scanTol);
}

TEST(AddCrossingTest, KeepsLinesSortedAndIgnoresLinesOutsideTheScan)
{
    RasterScanner scanner;
    ASSERT_TRUE(scanner.setUp(Rect2(0, 0, 10, 1), 0, 1));
    for (float x : {5.0f, 1.0f, 3.0f, 3.0f, 9.0f})
        scanner.addCrossing(x, 1, x / 10, 0);
    // Indices -1 and lineCount lie just outside the valid range and must be dropped, not written
    // beside the line array.
    scanner.addCrossing(2.0f, 1, 1, -1);
    scanner.addCrossing(2.0f, 1, 1, scanner.lineCount);
    const auto &line = scanner.lines[0];
    // Both crossings at 3 are kept: merging them would change how the rest of the line pairs up.
    // Equal neighbours are also why the order check below allows equality.
    ASSERT_EQ(line.size(), 5u);
    for (size_t i = 1; i < line.size(); ++i)
        EXPECT_LE(line[i - 1].x, line[i].x);
}

} // namespace
