/*
 * Draws small bitmaps from rows of characters, scans them and compares the burn runs in the output
 * path with runs worked out by hand. The usual route is bitmapAt, then Scan, then expectRuns on
 * scanner.output. Some tests instead fill lines and lineY themselves and call buildOutputPath, or
 * call the static span and budget helpers directly. Near the end, bitmaps also go through
 * RasterScanner, whose output the test takes over. The bitmaps point at the fixture's
 * layer.setting, so a mode or power has to be set there before the scan runs.
 */
#include "ImageScanner.h"

#include "BitmapShape.h"
#include "PlanFlags.h"
#include "RasterScanner.h"
#include "RasterFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr float mid = 0.5f; // lines run through the middle of 1 mm pixel rows

// A bitmap of 1 px per mm whose lower left corner lies at (x, y). rows[0] is the lowest row:
// '#' black, '.' white, ' ' transparent.
std::unique_ptr<BitmapShape> bitmapAt(CutSetting *setting, float x, float y,
                                      const std::vector<const char *> &rows)
{
    // The first row fixes the width, so the other rows must be just as long; the loop below reads
    // w characters from each of them.
    const int w = int(strlen(rows[0])), h = int(rows.size());
    QImage image(w, h, QImage::Format_ARGB32);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const char ch = rows[size_t(r)][c];
            // A space becomes white with alpha 0, so it differs from '.' by its alpha alone.
            const int g = ch == '#' ? 0 : 255;
            image.setPixel(c, r, qRgba(g, g, g, ch == ' ' ? 0 : 255));
        }
    // 1000 dots per metre is one pixel per millimetre, which makes the size in millimetres equal
    // to the pixel count.
    image.setDotsPerMeterX(1000);
    image.setDotsPerMeterY(1000);
    auto bitmap = std::make_unique<BitmapShape>();
    bitmap->cutSetting = setting;
    EXPECT_TRUE(bitmap->setImage(image, false, false, true));
    Transform2 t;
    // The transform places the middle of the bitmap, hence the half sizes. Four pixels in one row
    // at (3, 0) are moved to (5, 0.5) and cover x from 3 to 7.
    t.translate(Point2(x + w * 0.5f, y + h * 0.5f));
    bitmap->setTransform(t);
    return bitmap;
}

// One burnt stretch at height y, from a to b in the order it is burnt, so a is greater than b on a
// line that runs backwards.
struct BurnRun
{
    float y, a, b;
};

// The burn runs of an output path in output order (zero-length overscan points left out).
std::vector<BurnRun> runsOf(const PathShape *path)
{
    std::vector<BurnRun> runs;
    for (const PathPrim &p : path->prims) {
        // An overscan point is a primitive that uses one vertex for both ends. Indices are
        // compared, not positions, so a run between two vertices at the same place would still be
        // listed.
        if (p.start == p.end)
            continue;
        const Point2 a = path->verts.at(p.start).pos, b = path->verts.at(p.end).pos;
        runs.push_back({a.y, a.x, b.x});
    }
    return runs;
}

void expectRuns(const PathShape *path, const std::vector<BurnRun> &expected)
{
    const std::vector<BurnRun> got = runsOf(path);
    // A fatal assertion leaves this helper alone, not the calling test. It keeps the loop from
    // indexing past the shorter list.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-4f);
        EXPECT_NEAR(got[i].a, expected[i].a, 1e-4f);
        EXPECT_NEAR(got[i].b, expected[i].b, 1e-4f);
    }
}

struct ImageScannerTest : ::testing::Test
{
    // Mode 0 is the starting point; tests of other modes overwrite it. Each test gets a fresh
    // fixture, so such a change does not reach the next one.
    ImageScannerTest() { layer.setting.ditherMode = 0; }
    ScanLayer layer{4};
};

} // namespace

TEST_F(ImageScannerTest, LinesRunThroughTheMiddleOfThePixelRows)
{
    std::vector<const char *> rows(10, "##########");
    auto b = bitmapAt(&layer.setting, 0, 0, rows);
    ImageScanner scanner;
    scanner.Scan({b.get()}, 0.0f, false, 1.0f, 0.0f, false);
    ASSERT_TRUE(scanner.output);
    ASSERT_EQ(scanner.lineY.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(scanner.lineY.at(i), float(i) + mid, 1e-6f);
    std::vector<BurnRun> expected;
    for (int i = 0; i < 10; ++i)
        expected.push_back({float(i) + mid, 0.0f, 10.0f});
    expectRuns(scanner.output, expected);
    EXPECT_EQ(scanner.output->cutSetting, &layer.setting);
    EXPECT_TRUE(scanner.output->planFlags & PlanFlag_Filled);
    // Ten lines of one run give two vertices each, none shared. With one run per line the even
    // vertices are the line starts, and those carry smooth = 1.
    EXPECT_EQ(scanner.output->verts.size(), 20);
    for (int v = 0; v < scanner.output->verts.size(); ++v)
        EXPECT_EQ(scanner.output->verts.at(v).smooth, v % 2 == 0 ? 1 : 0) << v;
}

TEST_F(ImageScannerTest, LaterBitmapsHideEarlierOnesWhereTheyAreOpaque)
{
    // The top bitmap: burn, opaque white, transparent, burn.
    auto under = bitmapAt(&layer.setting, 0, 0, {"##########"});
    auto over = bitmapAt(&layer.setting, 3, 0, {"#. #"});
    ImageScanner scanner;
    scanner.Scan({under.get(), over.get()}, 0.0f, false, 1.0f, 0.0f, false);
    ASSERT_TRUE(scanner.output);
    const float y = mid;
    // The pixels of the top bitmap lie at 3-4, 4-5, 5-6 and 6-7. Its white one blocks the black
    // below, so 4-5 is missing, while 5-6 shows through from the lower bitmap. Runs of different
    // bitmaps stay separate even where they touch, as 0-3 and 3-4 do.
    expectRuns(scanner.output, {{y, 0, 3}, {y, 3, 4}, {y, 5, 6}, {y, 6, 7}, {y, 7, 10}});
}

TEST_F(ImageScannerTest, ASmallBitmapUnderALargerLaterOneAddsNothing)
{
    // These black pixels cover x from 2 to 4, where the later bitmap is opaque white. What remains
    // is the later bitmap's own black pixel at 0-1.
    auto small = bitmapAt(&layer.setting, 2, 0, {"##"});
    auto large = bitmapAt(&layer.setting, 0, 0, {"#.........."});
    ImageScanner scanner;
    scanner.Scan({small.get(), large.get()}, 0.0f, false, 1.0f, 0.0f, false);
    ASSERT_TRUE(scanner.output);
    expectRuns(scanner.output, {{mid, 0, 1}});
}

TEST_F(ImageScannerTest, LineOrderFollowsTheAngleAndTheMirror)
{
    struct Case
    {
        float angle;
        bool mirrored;
        bool ascending;
    };
    // A half turn and the mirror each reverse the order of the lines, and together they cancel
    // out.
    for (const Case c : {Case{0, false, true}, Case{180, false, false}, Case{0, true, false},
                         Case{180, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.angle << " " << c.mirrored);
        auto b = bitmapAt(&layer.setting, 0, 0, {"#", "#"});
        ImageScanner scanner;
        scanner.Scan({b.get()}, c.angle, c.mirrored, 1.0f, 0.0f, false);
        ASSERT_TRUE(scanner.output);
        const std::vector<BurnRun> runs = runsOf(scanner.output);
        ASSERT_EQ(runs.size(), 2u);
        // The two rows burn at y = 0.5 and y = 1.5, so comparing the two heights is enough to tell
        // the order.
        EXPECT_EQ(runs[0].y < runs[1].y, c.ascending);
        // The angle is recorded as passed in. With the mirror at 0 degrees the lines come from the
        // top down, yet scanAngle stays 0.
        EXPECT_EQ(scanner.output->scanAngle, c.angle);
    }
}

TEST_F(ImageScannerTest, BidirectionalLinesAlternateDirectionAndOffset)
{
    ImageScanner scanner;
    scanner.scanOffset = 0.1f;
    scanner.lineShift = 0.05f;
    // buildOutputPath is called without Scan here, so the path it writes to and the matching lines
    // and lineY lists have to be supplied first.
    scanner.output = new PathShape;
    const QVector<ImageScanner::ScanSegment> run{{1.0f, 3.0f, 1.0f}};
    scanner.lines = {run, {}, run, {}, {}, run};
    scanner.lineY = {0, 1, 2, 3, 4, 5};
    // Forward, both values are added: 1 + 0.1 + 0.05 = 1.15. Backwards, the scan offset changes
    // sign while the line shift does not: 3 - 0.1 + 0.05 = 2.95 and 1 - 0.1 + 0.05 = 0.95.
    scanner.buildOutputPath(6, true, 0.0f);
    // Empty lines neither flip the direction nor the sign of the offset.
    expectRuns(scanner.output, {{0, 1.15f, 3.15f}, {2, 2.95f, 0.95f}, {5, 1.15f, 3.15f}});
}

TEST_F(ImageScannerTest, OverscanPointsAreWrittenEvenWhenDotCorrectionDropsTheRun)
{
    ImageScanner scanner;
    scanner.dotCorrection = 0.5f;
    scanner.output = new PathShape;
    // The correction takes 0.5 off both ends. The run 2-3 shrinks to nothing at 2.5, while 2-5
    // becomes 2.5-4.5.
    scanner.lines = {{{2.0f, 3.0f, 1.0f}}, {{2.0f, 5.0f, 1.0f}}};
    scanner.lineY = {0, 1};
    scanner.buildOutputPath(2, true, 1.5f);
    const PathShape *out = scanner.output;
    // Line 0: lead-in, no run, lead-out. Line 1, backwards: lead-in, shortened run, lead-out.
    ASSERT_EQ(out->verts.size(), 6);
    const std::vector<float> xs{0.5f, 4.5f, 6.5f, 4.5f, 2.5f, 0.5f};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(out->verts.at(i).pos.x, xs[size_t(i)], 1e-5f) << i;
    EXPECT_EQ(out->verts.at(0).smooth, 1);
    EXPECT_EQ(out->verts.at(2).smooth, 1);
    expectRuns(out, {{1, 4.5f, 2.5f}});
    // Four overscan points of one vertex each and one run of two vertices make five primitives on
    // six vertices.
    EXPECT_EQ(out->prims.size(), 5);
}

TEST_F(ImageScannerTest, GreyModesBurnWhiteInsideTheBitmapUnlessMinimumPowerIsZero)
{
    layer.setting.ditherMode = 9;
    for (const float minPower : {20.0f, 0.0f}) {
        SCOPED_TRACE(minPower);
        // With a minimum power of 20 the three white pixels still burn as one run, 0-3, and the
        // transparent fourth does not. At 0 nothing is burnt, but an output path is still made.
        layer.main().minPower = minPower;
        auto b = bitmapAt(&layer.setting, 0, 0, {"... "});
        ImageScanner scanner;
        scanner.Scan({b.get()}, 0.0f, false, 1.0f, 0.0f, false);
        ASSERT_TRUE(scanner.output);
        if (minPower == 0.0f)
            expectRuns(scanner.output, {});
        else
            expectRuns(scanner.output, {{mid, 0, 3}});
    }
}

TEST_F(ImageScannerTest, BitmapsWithoutAnImageOrTooLargeForTheResolutionAddNothing)
{
    BitmapShape empty;
    empty.cutSetting = &layer.setting;
    auto huge = bitmapAt(&layer.setting, 0, 0, {"#"});
    ImageScanner scanner;
    // At 1e-5 mm a pixel the 1 mm bitmap would need 100000 pixels a side. Both bitmaps are
    // skipped, but because the list was not empty there is still an output path without
    // primitives; the empty list below gives no output at all.
    scanner.Scan({&empty, huge.get()}, 0.0f, false, 1e-5f, 0.0f, false);
    ASSERT_TRUE(scanner.output);
    EXPECT_TRUE(scanner.targetImages.isEmpty());
    EXPECT_TRUE(scanner.output->prims.isEmpty());
    ImageScanner none;
    none.Scan({}, 0.0f, false, 1.0f, 0.0f, false);
    EXPECT_FALSE(none.output);
}

TEST_F(ImageScannerTest, ACanvasOverThePixelBudgetIsRefusedBeforeItIsAllocated)
{
    // 1 mm at 0.05 um is 20000 x 20000 pixels: each side fits, the 4e8 pixels do not.
    auto fine = bitmapAt(&layer.setting, 0, 0, {"#"});
    ImageScanner scanner;
    // The limit is 2^28 = 268435456 pixels. A side of 20000 is within the side limit of 32767, so
    // the refusal here comes from the product.
    scanner.GenerateTargetImage(fine.get(), 1.0f / 20000.0f);
    EXPECT_TRUE(scanner.targetImages.isEmpty());
}

TEST_F(ImageScannerTest, AKeptCanvasGivesTheSameTargetAsAFreshOne)
{
    auto first = bitmapAt(&layer.setting, 0, 0, {"#.#.", " ## "});
    auto other = bitmapAt(&layer.setting, 0, 0, {".##.", "#  #"});
    // A kept canvas of the wrong size is replaced; one of the right size but stale content is
    // filled afresh.
    QImage kept(3, 3, QImage::Format_ARGB32);
    // Opaque black would show up in both image and mask if any of it were left over.
    kept.fill(Qt::black);
    // The first round meets the 3 x 3 canvas. The next two meet one of the right size that still
    // holds the other bitmap's pixels.
    for (BitmapShape *b : {first.get(), other.get(), first.get()}) {
        ImageScanner fresh;
        fresh.GenerateTargetImage(b, 0.5f);
        ImageScanner reusing;
        reusing.canvasCache = &kept;
        reusing.GenerateTargetImage(b, 0.5f);
        ASSERT_TRUE(fresh.targetImages.contains(b));
        ASSERT_TRUE(reusing.targetImages.contains(b));
        EXPECT_EQ(reusing.targetImages.value(b).image, fresh.targetImages.value(b).image);
        EXPECT_EQ(reusing.targetImages.value(b).mask, fresh.targetImages.value(b).mask);
        // The scanner writes the replacement back through the pointer: 4 x 2 mm at 0.5 mm a pixel
        // is 8 x 4.
        EXPECT_EQ(kept.size(), QSize(8, 4));
    }
}

// The sides are rounded before they are multiplied. 16384.4 squared is over 2^28 as it stands, but
// counts as 16384 x 16384 and fits; 16384.6 becomes 16385 and does not.
TEST(ImageScannerBudget, CountsWholeCanvasPixelsAgainst2To28)
{
    struct Row
    {
        float cols, rows;
        bool fits;
    };
    const Row rows[] = {
        {16384, 16384, true},       // exactly 2^28
        {16384, 16385, false},
        {32767, 8192, true},        // 268427264
        {32767, 8193, false},
        {32768, 1, false},          // a side over the painter's limit
        {16384.4f, 16384.4f, true}, // the canvas is the rounded size
        {16383.6f, 16383.6f, true},
        {16384.6f, 16384.0f, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.cols << " x " << r.rows);
        EXPECT_EQ(ImageScanner::withinPixelBudget(r.cols, r.rows), r.fits);
    }
}

TEST(ImageScannerSpans, SubtractAndAddKeepTheCoveredListSortedAndDisjoint)
{
    using Span = ImageScanner::Span;
    // Gives spans as text such as "2-4 6-8". An empty list gives an empty string, which is what a
    // fully covered cut is compared with.
    auto str = [](const QVector<Span> &spans) {
        QStringList parts;
        for (const Span &s : spans)
            parts << QString("%1-%2").arg(s.a).arg(s.b);
        return parts.join(' ');
    };
    const QVector<Span> covered{{2, 4}, {6, 8}};
    struct Cut
    {
        float a, b;
        const char *pieces;
    };
    // What comes back are the parts of the cut outside the covered spans: 0-10 loses 2-4 and 6-8.
    // A cut that only touches its neighbours, like 4-6, stays whole, and no zero-length pieces
    // appear.
    for (const Cut &c : {Cut{0, 1, "0-1"}, Cut{9, 10, "9-10"}, Cut{0, 10, "0-2 4-6 8-10"},
                         Cut{3, 7, "4-6"}, Cut{2, 4, ""}, Cut{2.5f, 3, ""}, Cut{4, 6, "4-6"},
                         Cut{1, 3, "1-2"}}) {
        SCOPED_TRACE(c.pieces);
        EXPECT_EQ(str(ImageScanner::subtractCoveredSpans(covered, c.a, c.b)), c.pieces);
    }
    struct Add
    {
        float a, b;
        const char *after;
    };
    // Overlapping or touching spans merge: 4-6 meets both neighbours and gives 2-8. 4.5-5 touches
    // neither and is inserted between them.
    for (const Add &c : {Add{9, 10, "2-4 6-8 9-10"}, Add{0, 1, "0-1 2-4 6-8"},
                         Add{3, 7, "2-8"}, Add{4.5f, 5, "2-4 4.5-5 6-8"},
                         Add{1, 9, "1-9"}, Add{4, 6, "2-8"}}) {
        SCOPED_TRACE(c.after);
        // addCoveredSpan changes the list in place, so each case starts from its own copy.
        QVector<Span> list = covered;
        ImageScanner::addCoveredSpan(list, c.a, c.b);
        EXPECT_EQ(str(list), c.after);
    }
}

TEST_F(ImageScannerTest, RasterScanOfOnePassThroughBitmapRunsAlongItsPixelRows)
{
    layer.setting.passThrough = true;
    auto b = bitmapAt(&layer.setting, 0, 0, {"####", "####", "####", "####"});
    RasterScanner scanner;
    // The angle of 30 and the interval of 0.25 both give way to the pixel grid: the output is at
    // angle 0 with one line for each of the four rows, where 0.25 mm would have given 16.
    ASSERT_TRUE(scanner.scan({b.get()}, 30.0f, 0.25f, 0.0f, false, false, 0.0f));
    PathShape *out = scanner.takeOutput();
    ASSERT_TRUE(out);
    std::unique_ptr<PathShape> owned(out);
    EXPECT_EQ(out->scanAngle, 0.0f);
    const std::vector<BurnRun> runs = runsOf(out);
    ASSERT_EQ(runs.size(), 4u);
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_NEAR(runs[i].y, float(i) + 0.5f, 1e-3f) << i;
        EXPECT_NEAR(std::fabs(runs[i].b - runs[i].a), 4.0f, 1e-3f) << i;
    }
}

TEST_F(ImageScannerTest, RasterScanOfABitmapBurnsItsDarkPixelsWhereTheyLie)
{
    // 25.4 dots per inch is one per millimetre, the same as the bitmap's own pixels, so the pixel
    // columns map one to one.
    layer.setting.dpi = 25.4f;
    auto b = bitmapAt(&layer.setting, 0, 0, {"#..#", "#..#"});
    RasterScanner scanner;
    ASSERT_TRUE(scanner.scan({b.get()}, 0.0f, 1.0f, 0.0f, false, false, 0.0f));
    std::unique_ptr<PathShape> out(scanner.takeOutput());
    ASSERT_TRUE(out);
    const std::vector<BurnRun> runs = runsOf(out.get());
    ASSERT_EQ(runs.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(runs[i].y, i < 2 ? 0.5f : 1.5f, 1e-3f) << i;
        EXPECT_NEAR(runs[i].b - runs[i].a, 1.0f, 1e-3f) << i;
    }
    // The rows keep their pixel spacing; where a row starts is the row code's placement.
    EXPECT_NEAR(runs[1].a - runs[0].a, 3.0f, 1e-3f);
    EXPECT_NEAR(runs[2].a, runs[0].a, 1e-3f);
}

TEST_F(ImageScannerTest, HacktoneBurnsTheEighthPixelRunsOfTheRotatedScan)
{
    layer.setting.ditherMode = 12;
    // The rotated scan's row, 1 mm a pixel: the black pixel burns, pure white burns none of its
    // sub-columns (six or seven levels would have burnt 1.75-2 and 2.875-3), and the transparent
    // end burns nothing.
    auto b = bitmapAt(&layer.setting, 0, 0, {"#...  "});
    ImageScanner scanner;
    scanner.Scan({b.get()}, 0.0f, false, 1.0f, 0.0f, false);
    ASSERT_TRUE(scanner.output);
    expectRuns(scanner.output, {{mid, 0, 1}});

    // Black takes no level anywhere (noise and shares stay far below half the levels).
    auto black = bitmapAt(&layer.setting, 0, 0, {"###  ", "###  "});
    ImageScanner second;
    second.Scan({black.get()}, 0.0f, false, 1.0f, 0.0f, false);
    ASSERT_TRUE(second.output);
    expectRuns(second.output, {{mid, 0, 3}, {1 + mid, 0, 3}});
}

TEST_F(ImageScannerTest, AnUnknownImageModeBurnsNothing)
{
    auto b = bitmapAt(&layer.setting, 0, 0, {"####"});
    for (int mode : {-1, 13}) {
        SCOPED_TRACE(mode);
        // An unknown mode is not an error to the caller: the output path exists, but it has no
        // runs and no target image is prepared.
        layer.setting.ditherMode = mode;
        ImageScanner scanner;
        scanner.Scan({b.get()}, 0.0f, false, 1.0f, 0.0f, false);
        ASSERT_TRUE(scanner.output);
        EXPECT_TRUE(runsOf(scanner.output).empty());
        EXPECT_TRUE(scanner.targetImages.isEmpty());
    }
}
