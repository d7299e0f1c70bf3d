/*
 * Checks how pictures become crossings on scan lines: dithered, grey, dot and eight-level rows,
 * transparency, ramps, pass-through and the preview image. A test builds a small picture from
 * strings, places it with a transform, lays out the lines with setUp and then scans, since the
 * scan writes into the lines setUp made. The results are flattened and compared with positions
 * worked out by hand. Scans with imageOnly set leave their picture in the shared
 * scanPreviewImage(), which the tests empty again so that no later check sees a stale one.
 */
#include "RasterScanner.h"

#include "DitherEngine.h"
#include "RasterBitmap.h"
#include "RasterFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Far finer than the 0.125 mm pixels used here, so an edge that is off by one pixel, or by one
// eighth of a pixel, fails.
constexpr float rowTol = 1e-5f;

// One crossing together with the index of its line, so that a whole scan can be written as a flat
// table.
struct Expected
{
    int line;
    float x;
    int winding;
    float power;
};

// Walks the lines in order and keeps the order within each line. The comparison therefore also
// notices crossings that are right in value but stored in the wrong sequence.
std::vector<Expected> crossingsOf(const RasterScanner &scanner)
{
    std::vector<Expected> got;
    for (size_t i = 0; i < scanner.lines.size(); ++i)
        for (const ScanCrossing &c : scanner.lines[i])
            got.push_back({int(i), c.x, c.winding, c.power});
    return got;
}

void expectLines(const RasterScanner &scanner, const std::vector<Expected> &expected)
{
    const std::vector<Expected> got = crossingsOf(scanner);
    // Leaves this helper before the loop can index past the shorter list. The calling test itself
    // carries on.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(got[k].line, expected[k].line);
        EXPECT_NEAR(got[k].x, expected[k].x, rowTol);
        EXPECT_EQ(got[k].winding, expected[k].winding);
        EXPECT_NEAR(got[k].power, expected[k].power, 1e-3f);
    }
}

// Rows of characters: '#' black, '+' grey 127, '.' white, ' ' transparent.
QImage picture(const std::vector<const char *> &rows)
{
    // The first string sets the width, so the others must be at least as long. A blank becomes
    // white with alpha 0, which means a scan that ignored alpha would burn it under Negative.
    QImage image(int(strlen(rows[0])), int(rows.size()), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const char c = rows[size_t(y)][x];
            const int g = c == '#' ? 0 : c == '+' ? 127 : 255;
            image.setPixel(x, y, qRgba(g, g, g, c == ' ' ? 0 : 255));
        }
    return image;
}

// Builds the one-bit form that addMonoRows and rampBitmap take: a set bit is white, a clear bit
// burns. The lowest bit comes first, so pixel 10 is bit 2 of byte 1. Only white is written, which
// relies on newMono handing out cleared rows.
QImage monoPicture(const std::vector<const char *> &rows)
{
    QImage mono = DitherEngine::newMono(int(strlen(rows[0])), int(rows.size()));
    for (int y = 0; y < mono.height(); ++y)
        for (int x = 0; x < mono.width(); ++x)
            if (rows[size_t(y)][x] == '.')
                mono.scanLine(y)[x >> 3] |= uchar(1u << (x & 7));
    return mono;
}

// A 4 x 4 picture of 0.125 mm pixels at 203.2 dpi, on lines of the same pitch.
struct BitmapTest : testing::Test
{
    BitmapTest() : layer(4)
    {
        // 25.4 / 203.2 = 0.125 mm, the same as the scale in world and the line interval in
        // setUpLines, so one picture pixel meets one target pixel and the expected edges can be
        // counted off.
        layer.setting.dpi = 203.2f;
        layer.setting.ditherMode = 0;
        layer.main().minPower = 0;
        bitmap.image = picture({"##..", ".+.#", "....", "#.#."});
        bitmap.world = Transform2(0.125f, 0, 0, 0.125f, 0, 0);
        bitmap.outline = Rect2(0, 0, 4, 4);
        // Points into the layer member, so a test that changes layer.setting later changes what
        // the next scan sees without touching the bitmap.
        bitmap.setting = &layer.setting;
    }
    // Lays four lines over the 0.5 mm box. Tests that scan several times call it before each scan,
    // because it also drops the crossings of the scan before.
    void setUpLines() { ASSERT_TRUE(scanner.setUp(Rect2(0, 0, 0.5f, 0.5f), 0, 0.125f)); }

    ScanLayer layer;
    RasterBitmap bitmap;
    RasterScanner scanner;
};

TEST_F(BitmapTest, DitheredRowsAreRunsOfBurntPixels)
{
    setUpLines();
    scanner.scanBitmap(bitmap);
    // The 0.5 mm picture is centred on the frame's origin, so pixel k covers
    // [-0.25 + k x 0.125, -0.125 + k x 0.125); grey 127 lies below the threshold 128 and burns.
    expectLines(scanner, {{0, -0.25f, 1, 1}, {0, 0.0f, -1, 1},
                          {1, -0.125f, 1, 1}, {1, 0.0f, -1, 1},
                          {1, 0.125f, 1, 1}, {1, 0.25f, -1, 1},
                          {3, -0.25f, 1, 1}, {3, -0.125f, -1, 1},
                          {3, 0.0f, 1, 1}, {3, 0.125f, -1, 1}});
    EXPECT_FLOAT_EQ(scanner.imageRowOffset, 0.0f);
}

TEST_F(BitmapTest, HalftoneWithoutCellsPerInchBurnsAsOneEndlessCell)
{
    // Cells per inch of 0 make an endless cell, a damaged file's NaN no cell at all: every
    // pixel compares with 127, so the rows are those of the threshold (grey 127 burns), with
    // no index outside the dot table.
    layer.setting.ditherMode = 7;
    for (float cells : {0.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(cells);
        layer.setting.cellsPerInch = cells;
        // A scanner of its own for each value, so the crossings of the first cannot add to those
        // of the second.
        RasterScanner fresh;
        ASSERT_TRUE(fresh.setUp(Rect2(0, 0, 0.5f, 0.5f), 0, 0.125f));
        EXPECT_NO_THROW(fresh.scanBitmap(bitmap));
        expectLines(fresh, {{0, -0.25f, 1, 1}, {0, 0.0f, -1, 1},
                            {1, -0.125f, 1, 1}, {1, 0.0f, -1, 1},
                            {1, 0.125f, 1, 1}, {1, 0.25f, -1, 1},
                            {3, -0.25f, 1, 1}, {3, -0.125f, -1, 1},
                            {3, 0.0f, 1, 1}, {3, 0.125f, -1, 1}});
    }
}

TEST_F(BitmapTest, PowerScaleOfTheBitmapIsThePowerOfItsRuns)
{
    setUpLines();
    bitmap.powerScale = 0.5f;
    scanner.scanBitmap(bitmap);
    // Start and end of a run both have to carry the scaled power.
    for (const auto &line : scanner.lines)
        for (const ScanCrossing &c : line)
            EXPECT_FLOAT_EQ(c.power, 0.5f);
}

TEST_F(BitmapTest, GreyRowsFollowTheGreyValue)
{
    layer.setting.ditherMode = 9;
    setUpLines();
    scanner.scanGreyBitmap(bitmap);
    // m = 4 x 0.125 / 2; white is skipped when laser 1 has no minimum power.
    expectLines(scanner, {{0, -0.25f, 1, 1}, {0, 0.0f, 1, 1},
                          {1, -0.125f, 1, 0.5f}, {1, 0.0f, 1, 0.5f},
                          {1, 0.125f, 1, 1}, {1, 0.25f, 1, 1},
                          {3, -0.25f, 1, 1}, {3, -0.125f, 1, 1},
                          {3, 0.0f, 1, 1}, {3, 0.125f, 1, 1}});
}

TEST_F(BitmapTest, NeighbouringGreyRunsKeepTheirOwnPower)
{
    layer.setting.ditherMode = 9;
    // Pixels 0, 1 and 2 touch but differ in grey, so they must stay three runs. At x = -0.125 the
    // end of the first and the start of the second coincide, and the end has to come first with
    // its own power; sorting by x alone would not settle that.
    bitmap.image = picture({"#+#.", "...."});
    bitmap.outline = Rect2(0, 0, 4, 2);
    ASSERT_TRUE(scanner.setUp(Rect2(0, 0, 0.5f, 0.25f), 0, 0.125f));
    scanner.scanGreyBitmap(bitmap);
    expectLines(scanner, {{0, -0.25f, 1, 1}, {0, -0.125f, 1, 1},
                          {0, -0.125f, 1, 0.5f}, {0, 0.0f, 1, 0.5f},
                          {0, 0.0f, 1, 1}, {0, 0.125f, 1, 1}});
}

TEST_F(BitmapTest, WhiteIsScannedAtPowerZeroWhenTheMinimumPowerIsNotZero)
{
    layer.setting.ditherMode = 9;
    layer.main().minPower = 10;
    setUpLines();
    scanner.scanGreyBitmap(bitmap);
    ASSERT_EQ(scanner.lines[2].size(), 2u);     // the white row is one run
    EXPECT_NEAR(scanner.lines[2][0].x, -0.25f, rowTol);
    EXPECT_NEAR(scanner.lines[2][1].x, 0.25f, rowTol);
    EXPECT_FLOAT_EQ(scanner.lines[2][0].power, 0.0f);
}

TEST_F(BitmapTest, WhiteReplacementFollowsTheEnabledLaser)
{
    struct Case
    {
        bool laser1;
        float min1;
        bool laser2;
        float min2;
        bool whiteScanned;
    };
    // While laser 1 is on, its minimum alone decides: in the first row laser 2's 10 does not make
    // white scanned. With laser 1 off, laser 2's minimum decides, 0 skipping white and 5 scanning
    // it. With both off white is scanned, although both minima are 0.
    const Case cases[] = {
        {true, 0, true, 10, false}, {true, 10, false, 0, true}, {false, 0, true, 0, false},
        {false, 0, true, 5, true},  {false, 0, false, 0, true},
    };
    layer.setting.ditherMode = 9;
    for (const Case &c : cases) {
        layer.main().enableLaser1 = c.laser1;
        layer.main().minPower = c.min1;
        layer.main().enableLaser2 = c.laser2;
        layer.main().minPower2 = c.min2;
        setUpLines();
        scanner.scanGreyBitmap(bitmap);
        EXPECT_EQ(!scanner.lines[2].empty(), c.whiteScanned)
                << c.laser1 << c.min1 << c.laser2 << c.min2;
    }
}

TEST_F(BitmapTest, DotRowsHaveOneCrossingPerPixel)
{
    layer.setting.ditherMode = 11;
    setUpLines();
    scanner.scanGreyBitmap(bitmap);
    // Each burnt pixel gives a single crossing at its left edge and no end. The two black pixels
    // of row 0 stand at -0.25 and -0.125, and white pixels leave a gap in the positions without a
    // crossing of their own.
    expectLines(scanner, {{0, -0.25f, 1, 1}, {0, -0.125f, 1, 1},
                          {1, -0.125f, 1, 0.5f}, {1, 0.125f, 1, 1},
                          {3, -0.25f, 1, 1}, {3, 0.0f, 1, 1}});
}

TEST_F(BitmapTest, FiveBlackPixelsInDotModeGiveFiveCrossings)
{
    layer.setting.ditherMode = 11;
    // Five is odd on purpose: dot rows cannot be read as pairs of start and end, and neighbouring
    // pixels of equal grey are not merged.
    bitmap.image = picture({"#####...", "........"});
    bitmap.outline = Rect2(0, 0, 8, 2);
    ASSERT_TRUE(scanner.setUp(Rect2(0, 0, 1, 0.25f), 0, 0.125f));
    scanner.scanGreyBitmap(bitmap);
    EXPECT_EQ(scanner.lines[0].size(), 5u);
    EXPECT_TRUE(scanner.lines[1].empty());
}

TEST_F(BitmapTest, ARowOfThePictureTopGoesToTheTopLineWhenTheWorldFlipsY)
{
    bitmap.world = Transform2(0.125f, 0, 0, -0.125f, 0, 0.5f);
    setUpLines();
    scanner.scanBitmap(bitmap);
    // The picture's first row ("##..") is now line 3.
    ASSERT_EQ(scanner.lines[3].size(), 2u);
    EXPECT_NEAR(scanner.lines[3][0].x, -0.25f, rowTol);
    EXPECT_NEAR(scanner.lines[3][1].x, 0.0f, rowTol);
}

TEST_F(BitmapTest, NegativeSwapsBurntAndWhite)
{
    layer.setting.negative = true;
    setUpLines();
    scanner.scanBitmap(bitmap);
    // Row 2 was all white and is now one burnt run; row 0 burns its white half.
    ASSERT_EQ(scanner.lines[2].size(), 2u);
    ASSERT_EQ(scanner.lines[0].size(), 2u);
    EXPECT_NEAR(scanner.lines[0][0].x, 0.0f, rowTol);
    EXPECT_NEAR(scanner.lines[0][1].x, 0.25f, rowTol);
}

TEST_F(BitmapTest, TransparentPixelsAreNeverBurnt)
{
    // Row 0 burns pixels 0 to 1 and pixel 3, two runs and so four crossings. Under Negative the
    // black row 2 is the one that must vanish, while the clear row 1 stays empty both ways.
    bitmap.image = picture({"## #", "    ", "####", "#  #"});
    for (bool negative : {false, true}) {
        SCOPED_TRACE(negative);
        layer.setting.negative = negative;
        setUpLines();
        scanner.scanBitmap(bitmap);
        EXPECT_TRUE(scanner.lines[1].empty());
        if (!negative)
            EXPECT_EQ(scanner.lines[0].size(), 4u);
        else
            EXPECT_TRUE(scanner.lines[2].empty());
    }
}

// A pixel of partial transparency counts as covered from alpha 128 in the dithered modes: below,
// it stays white with and without Negative, where Negative would burn a white one (the fixtures
// held only clear and opaque pixels, so a test of alpha 0 alone passed). The grey modes take a
// pixel as clear below alpha 127, and at 127 only when it is black. Each picture is the
// fixture's, every pixel at the row's alpha; the rows it must give are those of the same picture
// opaque, with the pixels that count as clear made clear.
TEST_F(BitmapTest, PartlyTransparentPixelsBurnOnlyFromHalfCovered)
{
    const std::vector<const char *> rows = {"##..", ".+.#", "....", "#.#."};
    // Gives every pixel the same alpha but keeps its colour; pixels that were clear stay clear.
    // With keepBlack false the black ones are cleared as well, which builds the reference for
    // alpha 127 in the grey modes. The image is taken by value, so the caller's picture is
    // unchanged.
    const auto atAlpha = [](QImage image, int alpha, bool keepBlack) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                const bool clear = qAlpha(c) == 0 || (!keepBlack && qGray(c) == 0);
                image.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), clear ? 0 : alpha));
            }
        return image;
    };
    // Sets mode, Negative and image anew on each call, because the fixture's layer and bitmap keep
    // the values of the call before. The scanner is new each time, so its lines hold this scan
    // alone.
    const auto scan = [&](int mode, bool negative, const QImage &image) {
        layer.setting.ditherMode = mode;
        layer.setting.negative = negative;
        bitmap.image = image;
        RasterScanner fresh;
        EXPECT_TRUE(fresh.setUp(Rect2(0, 0, 0.5f, 0.5f), 0, 0.125f));
        if (mode == DitherEngine::Mode_Grayscale || mode == DitherEngine::Mode_DotMode)
            fresh.scanGreyBitmap(bitmap);
        else
            fresh.scanBitmap(bitmap);
        return crossingsOf(fresh);
    };
    // Hacktone's eight bits a pixel follow the picture's colours alone.
    for (int mode : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) {
        const bool grey = mode == DitherEngine::Mode_Grayscale || mode == DitherEngine::Mode_DotMode;
        for (bool negative : {false, true}) {
            const QImage opaque = picture(rows);
            const std::vector<Expected> none;
            const std::vector<Expected> allBurn = scan(mode, negative, opaque);
            const std::vector<Expected> blackClear = scan(mode, negative, atAlpha(opaque, 255, false));
            // Without this, a mode that burnt nothing at all would match its empty references and
            // pass.
            ASSERT_FALSE(allBurn.empty()) << "mode " << mode << ": the opaque picture burns";
            // The expected lists are held by reference and must outlive the table. At alpha 127 a
            // grey mode loses just its black pixels, while a dithered mode burns nothing yet; from
            // 128 on both equal the opaque picture.
            const struct
            {
                int alpha;
                const std::vector<Expected> &burns;
            } cases[] = {
                {1, none},
                {100, none},
                {127, grey ? blackClear : none},
                {128, allBurn},
            };
            for (const auto &c : cases) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << (negative ? ", Negative" : "") << ", alpha "
                                                << c.alpha);
                // Black is kept here, so deciding which pixels count as clear is left to the
                // scanner.
                const std::vector<Expected> got = scan(mode, negative, atAlpha(opaque, c.alpha, true));
                EXPECT_EQ(got.size(), c.burns.size());
                // The size check above does not stop the test, so the loop tests the sizes again
                // and skips lists of unequal length; the remaining alphas and modes still run.
                for (size_t k = 0; k < got.size() && got.size() == c.burns.size(); ++k) {
                    EXPECT_EQ(got[k].line, c.burns[k].line) << k;
                    EXPECT_NEAR(got[k].x, c.burns[k].x, rowTol) << k;
                    EXPECT_EQ(got[k].winding, c.burns[k].winding) << k;
                    EXPECT_NEAR(got[k].power, c.burns[k].power, 1e-3f) << k;
                }
            }
        }
    }
}

TEST_F(BitmapTest, ARotatedBitmapLeavesItsCornersUnburnt)
{
    QImage black(40, 40, QImage::Format_ARGB32);
    black.fill(qRgba(0, 0, 0, 255));
    bitmap.image = black;
    bitmap.outline = Rect2(0, 0, 40, 40);
    Transform2 world(0.125f, 0, 0, 0.125f, 0, 0);
    world.rotate(30 * 0.017453292f);
    bitmap.world = world;
    for (bool negative : {false, true}) {
        SCOPED_TRACE(negative);
        layer.setting.negative = negative;
        // Makes the scan leave its target picture in scanPreviewImage(), where the pixels can be
        // looked at directly.
        scanner.imageOnly = true;
        // The picture is 5 mm square. Turned by 30 degrees it reaches from x = -2.5 to 4.33 and up
        // to y = 6.83, so this box holds all of it.
        ASSERT_TRUE(scanner.setUp(Rect2(-3, 0, 8, 8), 0, 0.125f));
        scanner.scanBitmap(bitmap);
        QImage &preview = scanPreviewImage();
        ASSERT_FALSE(preview.isNull());
        EXPECT_EQ(preview.format(), QImage::Format_MonoLSB);
        // The turned square's bounding box is 6.83 mm wide, about 55 pixels of 0.125 mm. The
        // target must grow beyond the source's 40, and its corners then lie outside the picture.
        EXPECT_GT(preview.width(), 40);
        auto white = [&](int x, int y) { return (preview.scanLine(y)[x >> 3] >> (x & 7)) & 1; };
        const int w = preview.width(), h = preview.height();
        // Corners are white in both rounds: Negative may swap the picture's own pixels, as the
        // centre shows, but not the area around it.
        EXPECT_TRUE(white(0, 0));
        EXPECT_TRUE(white(w - 1, 0));
        EXPECT_TRUE(white(0, h - 1));
        EXPECT_TRUE(white(w - 1, h - 1));
        EXPECT_EQ(white(w / 2, h / 2), negative ? 1 : 0);
        // One pixel per 0.125 mm is 8000 per metre; the bound leaves room for rounding.
        EXPECT_GT(preview.dotsPerMeterX(), 7800);
        // The reference is to the shared image. Emptying it means the null check of the next round
        // cannot pass on this round's picture.
        preview = QImage();
    }
}

// The target has one pixel per line interval, the count rounded: a truncated 199.99999 would
// leave the last row and column of a 20 mm picture at 0.1 mm unburnt. Counts by hand.
TEST_F(BitmapTest, TheTargetCoversTheWholePicture)
{
    struct Row
    {
        const char *name;
        float widthMm, heightMm, interval;
        int columns, rows;
    } rows[] = {
        {"20 x 20 at 0.1", 20.0f, 20.0f, 0.1f, 200, 200},
        {"10 x 5 at 0.1", 10.0f, 5.0f, 0.1f, 100, 50},
        {"25.4 at 0.0847: 299.88", 25.4f, 25.4f, 0.0847f, 300, 300},
        {"12.7 at 0.0635", 12.7f, 12.7f, 0.0635f, 200, 200},
        {"3 x 2 at 0.2", 3.0f, 2.0f, 0.2f, 15, 10},
        {"5 at 0.3: 16.67", 5.0f, 5.0f, 0.3f, 17, 17},
    };
    QImage black(40, 40, QImage::Format_ARGB32);
    black.fill(qRgba(0, 0, 0, 255));
    bitmap.image = black;
    bitmap.outline = Rect2(0, 0, 40, 40);
    // Threshold and Atkinson are dithered, 3D Slice scans as dithered too, Grayscale is grey.
    for (int mode : {0, 2, 10, 9}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(testing::Message() << row.name << ", mode " << mode);
            layer.setting.ditherMode = mode;
            // Keeps the resolution in step with the line interval: 0.1 mm gives 254 dpi.
            layer.setting.dpi = 25.4f / row.interval;
            // Stretches the 40 x 40 source to the wanted size, each axis by itself: 10 x 5 mm
            // becomes 0.25 by 0.125 mm per source pixel.
            bitmap.world = Transform2(row.widthMm / 40.0f, 0, 0, row.heightMm / 40.0f, 0, 0);
            const Rect2 box(0, 0, row.widthMm, row.heightMm);
            auto scan = [&](RasterScanner &s) {
                if (mode == 9)
                    s.scanGreyBitmap(bitmap);
                else
                    s.scanBitmap(bitmap);
            };
            // The preview scanner shows the size of the target, and a second scanner without
            // imageOnly shows what is burnt from it. Both use the same box and interval.
            RasterScanner preview;
            preview.imageOnly = true;
            ASSERT_TRUE(preview.setUp(box, 0, row.interval));
            scan(preview);
            QImage &image = scanPreviewImage();
            EXPECT_EQ(image.width(), row.columns);
            EXPECT_EQ(image.height(), row.rows);
            image = QImage();

            // Burnt: every row, each one run over every column.
            RasterScanner burn;
            ASSERT_TRUE(burn.setUp(box, 0, row.interval));
            scan(burn);
            int burntRows = 0;
            int shortRows = 0;
            for (const auto &line : burn.lines) {
                if (line.empty())
                    continue;
                ++burntRows;
                // The width is measured in whole target columns, not in the picture's millimetres:
                // 5 mm at 0.3 gives 17 columns and therefore 5.1 mm. A truncated count of 16 would
                // give 4.8 and be counted as short.
                if (line.size() < 2
                    || std::fabs(line.back().x - line.front().x - row.columns * row.interval) > 1e-3f)
                    ++shortRows;
            }
            EXPECT_EQ(burntRows, row.rows);
            EXPECT_EQ(shortRows, 0);
        }
    }
}

TEST_F(BitmapTest, PreviewShowsThePictureTopRowFirst)
{
    // A picture placed in the y-up world: its first row lies highest.
    bitmap.world = Transform2(0.125f, 0, 0, -0.125f, 0, 0.5f);
    // This test does not call setUp; renderBitmapPreview goes by the layer's interval, and 0.5 /
    // 0.125 gives the 4 x 4 pixels expected below.
    layer.main().interval = 0.125f;
    QImage preview;
    renderBitmapPreview(scanner, bitmap, &preview);
    ASSERT_EQ(preview.size(), QSize(4, 4));
    // Row 1 differs from the source: its grey 127 burns under the threshold, so the preview shows
    // it black. Index 1 is white.
    const char *expected[] = {"##..", ".#.#", "....", "#.#."};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(preview.pixelIndex(x, y), expected[y][x] == '.' ? 1 : 0) << x << "," << y;
    // The shared image has been handed over and is empty again, but imageOnly stays set on the
    // scanner, which matters to whoever wants lines from it next.
    EXPECT_TRUE(scanPreviewImage().isNull());
    EXPECT_TRUE(scanner.imageOnly);

    layer.setting.ditherMode = 9;
    renderBitmapPreview(scanner, bitmap, &preview);
    ASSERT_EQ(preview.format(), QImage::Format_Grayscale8);
    // Pixel (1, 1) is the grey one, and its value arrives unchanged instead of being dithered.
    EXPECT_EQ(preview.pixelColor(1, 1).red(), 127);

    // Without an interval there is no pixel size. The preview must then come back null and not
    // keep the grey picture of the call before.
    layer.main().interval = 0;
    renderBitmapPreview(scanner, bitmap, &preview);
    EXPECT_TRUE(preview.isNull());
}

TEST_F(BitmapTest, PassThroughAtExactlyNinetyDegreesKeepsThePixels)
{
    layer.setting.passThrough = true;
    bitmap.image = picture({"#.#.", ".#.#"});
    bitmap.outline = Rect2(0, 0, 4, 2);
    Transform2 world;
    // The float nearest to a quarter turn; its cosine is tiny but not exactly zero, so the matrix
    // need not be a clean swap of axes. The pixels must still come through one to one.
    world.setRotation(1.5707964f);
    world.scale(0.125f);
    bitmap.world = world;
    // The 4 x 2 picture stands upright after the turn, 0.25 mm wide and 0.5 mm high to the left of
    // x = 0, which makes four lines.
    ASSERT_TRUE(scanner.setUp(Rect2(-0.25f, 0, 0.25f, 0.5f), 0, 0.125f));
    scanner.scanBitmap(bitmap);
    int rows = 0;
    for (const auto &line : scanner.lines) {
        if (line.empty())
            continue;
        ++rows;
        ASSERT_EQ(line.size(), 2u);     // one pixel burnt of two in every turned row
        EXPECT_NEAR(line[1].x - line[0].x, 0.125f, rowTol);
        // Adding 0.125, half the turned width, moves the origin to the left edge. The start must
        // then be a whole number of pixels: -0.125 gives 0 and 0 gives 1.
        const float pixels = (line[0].x + 0.125f) / 0.125f;
        EXPECT_NEAR(pixels, std::round(pixels), 1e-3f);
    }
    EXPECT_EQ(rows, 4);
}

TEST_F(BitmapTest, APassThroughBitmapIsScannedAlongItsPixelRows)
{
    bitmap.image = picture({"#.#.#.", ".#.#.#"});
    bitmap.outline = Rect2(0, 0, 6, 2);
    struct Case
    {
        float bitmapTurn;
        float scanAngle;
        float snapped;
    };
    // The picture's own turn plus the scan angle decides whether lines run along its rows or
    // its columns; either way one line per pixel of 0.125 mm.
    for (const Case &c : {Case{0, 30, 0}, Case{0, 50, 90}, Case{90, 0, 0}, Case{30, -100, -90}}) {
        SCOPED_TRACE(c.scanAngle);
        Transform2 world(0.125f, 0, 0, 0.125f, 0, 0);
        world.rotate(c.bitmapTurn * 0.017453292f);
        bitmap.world = world;
        float angle = c.scanAngle, interval = 1;
        // With pass-through off the call reports false and must leave the angle as it was. The
        // setting is switched on just for the next call and off again, since the layer is shared
        // by all four cases and each begins with this check.
        EXPECT_FALSE(RasterScanner::snapPassThrough(bitmap, angle, interval));
        EXPECT_EQ(angle, c.scanAngle);
        layer.setting.passThrough = true;
        ASSERT_TRUE(RasterScanner::snapPassThrough(bitmap, angle, interval));
        layer.setting.passThrough = false;
        EXPECT_EQ(angle, c.snapped);
        // The interval started at 1, so finding 0.125 shows that it was written. It is checked
        // only for pictures lying square to the axes.
        if (c.bitmapTurn == 0 || c.bitmapTurn == 90)
            EXPECT_NEAR(interval, 0.125f, 1e-5f);
    }
}

TEST_F(BitmapTest, EightLevelRowsHaveEightBitsPerPixel)
{
    layer.setting.ditherMode = 12;
    bitmap.image = picture({"#...", "...."});
    bitmap.outline = Rect2(0, 0, 4, 2);
    ASSERT_TRUE(scanner.setUp(Rect2(0, 0, 0.5f, 0.25f), 0, 0.125f));
    scanner.scanBitmap(bitmap);
    // Row 0 by hand: the black pixel gets -214 from the noise (no level) and burns its eight
    // sub-columns; pure white burns none of its own, whatever the noise (at six or seven levels
    // it would burn 14-16 and 23-24). Burnt: 0-8, each sub-column an eighth of a pixel.
    ASSERT_EQ(scanner.lines[0].size(), 2u);
    // c is half the row: 32 sub-columns are 4 pixels, 0.5 mm, so 0.25. q is one sub-column,
    // 0.015625 mm. The edges 0 and 8 thus land at -0.25 and -0.125, exactly the black pixel.
    const float c = 32 / 8 * 0.125f * 0.5f, q = 0.125f / 8;
    const float edges[2] = {0, 8};
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(scanner.lines[0][size_t(i)].x, edges[i] * q - c, rowTol) << i;
}

TEST_F(BitmapTest, AnUnknownImageModeBurnsNothingAndIsNoShortageOfMemory)
{
    setUpLines();
    // One value on either side of the modes 0 to 12 that the tests here use. The lines are laid
    // out once, before the loop, so a run left by either mode would still be there at the end.
    for (int mode : {-1, 13}) {
        layer.setting.ditherMode = mode;
        EXPECT_NO_THROW(scanner.scanBitmap(bitmap)) << mode;
    }
    for (int r = 0; r < 4; ++r)
        EXPECT_TRUE(scanner.lines[r].empty()) << r;
}

TEST(MonoRowsTest, RunsOfClearBitsBecomeSpansAcrossByteBoundaries)
{
    RasterScanner scanner;
    ASSERT_TRUE(scanner.setUp(Rect2(0, 0, 2, 0.3f), 0, 0.1f));
    // Rows are 18 pixels wide, which is no multiple of 8: a run may span bytes, and one that
    // reaches the edge must close at 18 and not at the 24 bits stored.
    const QImage mono = monoPicture({"..###.............", "##################",
                                     "................##"});
    // Pixel k lies at k x 0.1 - 1.0. Row 0 burns pixels 2 to 4, hence 2 x 0.1 - 1.0 = -0.8 to 5 x
    // 0.1 - 1.0 = -0.5.
    scanner.addMonoRows(mono, 0.1f, 1.0f, 0.75f);
    expectLines(scanner, {{0, -0.8f, 1, 0.75f}, {0, -0.5f, -1, 0.75f},
                          {1, -1.0f, 1, 0.75f}, {1, 0.8f, -1, 0.75f},
                          {2, 0.6f, 1, 0.75f}, {2, 0.8f, -1, 0.75f}});
}

TEST(MonoRowsTest, RowsBeyondTheLinesAreLeftOut)
{
    RasterScanner scanner;
    ASSERT_TRUE(scanner.setUp(Rect2(0, 0, 1, 0.1f), 0, 0.1f));
    // A new mono image is all clear bits, so each of its rows is one burnt run. It has three rows
    // more than there are lines; the surplus must be dropped, leaving one pair on each line.
    QImage mono = DitherEngine::newMono(4, scanner.lineCount + 3);
    scanner.addMonoRows(mono, 0.1f, 0, 1);
    for (const auto &line : scanner.lines)
        EXPECT_EQ(line.size(), 2u);
}

TEST(DistanceToWhiteTest, RingSearch)
{
    QImage mono = DitherEngine::newMono(20, 20);
    mono.scanLine(5)[0] |= uchar(1u << 5);      // white at (5, 5)
    struct Case
    {
        int x, y, radius, expected;
    };
    // The distance is straight-line and whole: (8, 9) is 3 and 4 away, giving 5, and (6, 6) is
    // 1.41 away, giving 1. When no white lies within reach the radius itself comes back, as for
    // (19, 19), so a result of 10 there means 10 or more.
    for (const Case &c : {Case{5, 8, 10, 3}, Case{8, 9, 10, 5}, Case{5, 6, 1, 1},
                          Case{19, 19, 10, 10}, Case{5, 15, 10, 10}, Case{6, 6, 10, 1}}) {
        EXPECT_EQ(distanceToNearestWhite(mono, c.x, c.y, c.radius), c.expected)
                << c.x << "," << c.y << " r " << c.radius;
    }
}

TEST(RampBitmapTest, BurntPixelsNearWhiteRampUpToFullPower)
{
    // 10 pixels per millimetre, a 1 mm ramp: white left of x = 10.
    ScanLayer layer(4);
    layer.setting.dpi = 254;
    RasterBitmap bitmap;
    bitmap.setting = &layer.setting;
    RasterScanner scanner;
    ASSERT_TRUE(scanner.setUp(Rect2(0, 0, 6, 0.1f), 0, 0.1f));
    const QImage mono = monoPicture({"..........##################################################"});
    // The last argument is the ramp's length in pixels. Pixel 10 + k is k + 1 away from white and
    // gets about (k + 1) / 10 of full power.
    scanner.rampBitmap(mono, bitmap, 10);
    const auto &line = scanner.lines[0];
    ASSERT_EQ(line.size(), 20u);    // nine one-pixel runs, then one run at full power
    // Half the width of the 60-pixel row, 3 mm, since rows are centred on the origin.
    const float m = 60 * 0.1f * 0.5f;
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(line[size_t(2 * k)].x, float(10 + k) * 0.1f - m, rowTol);
        // Power passes through a grey level of 0 to 254. For k = 0 that is 0.9 x 254 = 228.6,
        // rounded to 229, so the power is 25 / 254 = 0.098 and not 0.1. Hence the tight check
        // against the level and the loose one against the ideal ramp.
        const int g = int(std::lround(float(10 - (k + 1)) / 10.0f * 254.0f));
        EXPECT_NEAR(line[size_t(2 * k)].power, float(254 - g) / 254.0f, 1e-4f);
        EXPECT_NEAR(line[size_t(2 * k)].power, float(k + 1) / 10.0f, 0.01f);
    }
    // Pixel 19 is the tenth from white, where the ramp reaches full power, so it joins the run
    // that continues to the end of the row.
    EXPECT_NEAR(line[18].x, 1.9f - m, rowTol);
    EXPECT_NEAR(line[19].x, 6.0f - m, rowTol);
    EXPECT_FLOAT_EQ(line[18].power, 1.0f);
}

} // namespace
