#include "RasterScanner.h"

#include "RasterFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float spanTol = 1e-4f;

struct FloodTest : testing::Test
{
    std::vector<ScanPiece> flood(float joinDistance, bool useSnake = false)
    {
        scanner.snake = useSnake;
        EXPECT_TRUE(scanner.scan(shapes.list, 0, 1, 0, false, true, joinDistance));
        result.reset(scanner.takeOutput());
        return piecesOf(result.get());
    }
    // A 20 mm square with a square hole of the given width at its centre.
    void ring(float hole)
    {
        PathShape *p = shapes.add(&layer.setting);
        appendRect(p, 0, 0, 20, 20);
        appendRect(p, 10 - hole / 2, 10 - hole / 2, hole, hole);
    }

    ScanLayer layer;
    ScanShapes shapes;
    RasterScanner scanner;
    std::unique_ptr<PathShape> result;
};

bool isLeftOfHole(const ScanPiece &s)
{
    return std::max(s.from.x, s.to.x) <= 5.0f + spanTol && s.from.y > 5 && s.from.y < 15;
}

TEST_F(FloodTest, ARingFinishesTheRightSideBeforeTheLeftSideOfTheHole)
{
    ring(10);
    const auto spans = flood(0.4f);
    ASSERT_EQ(spans.size(), 30u);   // ten full lines, ten lines of two spans
    // First region: every line from the bottom up, right of the hole where it splits.
    for (size_t i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(spans[i].from.y, float(i) + 0.5f);
        EXPECT_FALSE(isLeftOfHole(spans[i]));
    }
    // Second region: the spans left of the hole, again from the bottom, starting a line.
    for (size_t i = 20; i < 30; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(isLeftOfHole(spans[i]));
        EXPECT_FLOAT_EQ(spans[i].from.y, float(i - 20) + 5.5f);
    }
}

TEST_F(FloodTest, SpansWithinTheJoinDistanceJoinTheRegionOnTheSameLine)
{
    ring(10);
    const auto spans = flood(10.0f);
    ASSERT_EQ(spans.size(), 30u);
    // One region: lines in order, both spans of a split line together.
    float lastY = -1;
    for (const ScanPiece &s : spans) {
        EXPECT_GE(s.from.y, lastY);
        lastY = s.from.y;
    }
}

TEST_F(FloodTest, SideBySideSquaresAreFilledRightFirstAndARegionNeverEndsEarly)
{
    shapes.rect(&layer.setting, 0, 0, 5, 10);       // taller left square
    shapes.rect(&layer.setting, 10, 0, 5, 5);
    const auto spans = flood(0.4f);
    ASSERT_EQ(spans.size(), 15u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_GE(spans[i].from.x, 10.0f - spanTol) << i;
    // Above the right square the first region goes on with the left square's spans.
    for (size_t i = 5; i < 10; ++i) {
        EXPECT_LT(spans[i].from.x, 5.0f + spanTol) << i;
        EXPECT_FLOAT_EQ(spans[i].from.y, float(i) + 0.5f);
    }
    for (size_t i = 10; i < 15; ++i) {
        EXPECT_LT(spans[i].from.x, 5.0f + spanTol) << i;
        EXPECT_FLOAT_EQ(spans[i].from.y, float(i - 10) + 0.5f);
    }
}

TEST_F(FloodTest, SnakeOnASquareIsOneLinkedZigZag)
{
    shapes.rect(&layer.setting, 0, 0, 10, 10);
    const auto pieces = flood(0.4f, true);
    ASSERT_EQ(pieces.size(), 19u);  // ten spans and nine links
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        const ScanPiece &p = pieces[i];
        if (i % 2 == 0) {
            const bool forward = (i / 2) % 2 == 0;
            EXPECT_FLOAT_EQ(p.from.y, float(i / 2) + 0.5f);
            EXPECT_NEAR(p.from.x, forward ? 0.0f : 10.0f, spanTol);
            EXPECT_NEAR(p.to.x, forward ? 10.0f : 0.0f, spanTol);
            EXPECT_EQ(p.startFlags, 0);
        } else {
            EXPECT_EQ(p.from, pieces[i - 1].to);
            EXPECT_EQ(p.to, pieces[i + 1].from);
        }
    }
}

TEST_F(FloodTest, SnakeRestartsWithoutALinkWhereNoSpanContinuesTheChain)
{
    ring(10);
    const auto pieces = flood(0.4f, true);
    int spans = 0, links = 0;
    for (const ScanPiece &p : pieces) {
        if (p.from.y == p.to.y)
            ++spans;
        else
            ++links;
    }
    EXPECT_EQ(spans, 30);       // nothing is left out
    EXPECT_LT(links, spans - 1); // at least one restart
    // Links join neighbouring lines only.
    for (const ScanPiece &p : pieces)
        if (p.from.y != p.to.y)
            EXPECT_NEAR(std::fabs(p.to.y - p.from.y), 1.0f, spanTol);
}

// Hand-made lines: toWorld the identity, line i at y = i.
struct LinesTest : testing::Test
{
    void lines(std::vector<std::vector<float>> xs)
    {
        scanner.lineCount = int(xs.size());
        scanner.lines.assign(xs.size(), {});
        scanner.lineY.clear();
        for (size_t i = 0; i < xs.size(); ++i) {
            scanner.lineY.push_back(float(i));
            for (float x : xs[i])
                scanner.lines[i].push_back({x, 1, 1.0f});
        }
        scanner.interval = 1;
        scanner.toWorld = Transform2();
        scanner.output = new PathShape;
    }
    RasterScanner scanner;
};

TEST_F(LinesTest, LineSearches)
{
    lines({{0, 1}, {}, {5}, {4, 6}, {}, {20, 21}});
    EXPECT_EQ(scanner.nextLineWithSpans(-1, 1), 0);
    EXPECT_EQ(scanner.nextLineWithSpans(0, 1), 3);  // one crossing is no span
    EXPECT_EQ(scanner.nextLineWithSpans(3, -1), 0);
    EXPECT_EQ(scanner.nextLineWithSpans(5, 1), -1);
    EXPECT_EQ(scanner.nearestLineWithSpan(-1, 1, 0, 1), 0);
    EXPECT_EQ(scanner.nearestLineWithSpan(-1, 1, 30, 1), 5);    // 9.5 + 5 beats 25 + 3
    EXPECT_EQ(scanner.nearestLineWithSpan(2, -1, 5, 1), 0);
    EXPECT_EQ(scanner.nearestLineWithSpan(5, 1, 5, 1), -1);
    // Past 50 mm of line spacing the search stops at what it has found.
    EXPECT_EQ(scanner.nearestLineWithSpan(-1, 1, 1000, 1), 5);
    EXPECT_EQ(scanner.nearestLineWithSpan(-1, 1, 1000, 30), 0);
}

TEST_F(LinesTest, SnakeNeverPlacesAnOddLastCrossing)
{
    lines({{0, 5, 8}, {0, 5}});
    scanner.emitSnake(0, true);
    const auto pieces = piecesOf(scanner.output);
    ASSERT_EQ(pieces.size(), 3u);
    for (const ScanPiece &p : pieces) {
        EXPECT_NE(p.from.x, 8.0f);
        EXPECT_NE(p.to.x, 8.0f);
    }
    EXPECT_EQ(scanner.lines[0].size(), 1u);
}

TEST_F(LinesTest, SnakePlacesTheLastSpansLeftOnItsOwnLine)
{
    // After line 0 and the left span of line 1 no other line has spans left; the right span
    // of line 1 must still be burnt.
    lines({{0, 2}, {0, 2, 10, 12}});
    scanner.emitSnake(0, true);
    int spans = 0;
    for (const ScanPiece &p : piecesOf(scanner.output))
        if (p.from.y == p.to.y)
            ++spans;
    EXPECT_EQ(spans, 3);
    EXPECT_TRUE(scanner.lines[1].empty());
}

TEST_F(LinesTest, RegionsUseEveryLineOnce)
{
    lines({{0, 1, 10, 11}, {0, 1, 10, 11}, {}, {0, 1}});
    scanner.joinDistance = 0;
    scanner.emitRegions(0, false, false, 0, nullptr);
    const auto pieces = piecesOf(scanner.output);
    ASSERT_EQ(pieces.size(), 5u);
    // The right column with the lone span on line 3, then the left column.
    EXPECT_EQ(pieces[0].from, Point2(10, 0));
    EXPECT_EQ(pieces[1].from, Point2(10, 1));
    EXPECT_EQ(pieces[2].from, Point2(0, 3));
    EXPECT_EQ(pieces[3].from, Point2(0, 0));
    EXPECT_EQ(pieces[4].from, Point2(0, 1));
}

} // namespace
