#include "DitherEngine.h"

#include <gtest/gtest.h>

#include "Transform2.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Row y of a one-bit image as '1' (white) and '0' (burnt), column 0 first.
QString ditherBits(const QImage &mono, int y)
{
    QString s;
    for (int x = 0; x < mono.width(); ++x)
        s += (mono.constScanLine(y)[x >> 3] >> (x & 7)) & 1 ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

QImage greyImage(int w, int h, const std::function<int(int, int)> &value)
{
    QImage image(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.scanLine(y)[x] = uchar(value(x, y));
    return image;
}

QImage uniformGrey(int w, int h, int v)
{
    return greyImage(w, h, [v](int, int) { return v; });
}

int whiteCount(const QImage &mono)
{
    int n = 0;
    for (int y = 0; y < mono.height(); ++y)
        n += ditherBits(mono, y).count(QLatin1Char('1'));
    return n;
}

DitherEngine readyEngine()
{
    DitherEngine e;
    e.init(1.0f);
    return e;
}

// A seeded grey photo-like picture: a gradient with noise.
QImage seededPicture(int w, int h, quint32 seed)
{
    QRandomGenerator random(seed);
    return greyImage(w, h, [&](int x, int y) {
        return std::clamp(int((x * 7 + y * 3) % 256) + int(random.bounded(41)) - 20, 0, 255);
    });
}

} // namespace

TEST(DitherEngineTest, InitFillsTheTablesOnTheElevenBitScale)
{
    const DitherEngine e = readyEngine();
    EXPECT_TRUE(e.ready);
    // trunc(i / 255 * 2047.1): 1 -> 8.03, 128 -> 1027.6, 255 -> 2047.1.
    EXPECT_EQ(e.gammaTable[0], 0);
    EXPECT_EQ(e.gammaTable[1], 8);
    EXPECT_EQ(e.gammaTable[128], 1027);
    EXPECT_EQ(e.gammaTable[255], 2047);
    // trunc(v * 2046 / 63 - 1023): 0 -> -1023, 1 -> -990.5, 32 -> 16.2, 63 -> 1023.
    EXPECT_EQ(e.matrixA[0][0], -1023);
    EXPECT_EQ(e.matrixA[4][4], -990);   // table value 1
    EXPECT_EQ(e.matrixA[1][0], 16);     // 32: row x mod 8 = 1, column y mod 8 = 0
    EXPECT_EQ(e.matrixA[0][7], 1023);   // 63
    EXPECT_EQ(e.matrixB[1][1], -1023);  // the newsprint table's 0
    EXPECT_EQ(e.matrixB[2][6], 1023);   // and its 63

    const float *dots = DitherEngine::dotAreaTable();
    EXPECT_EQ(dots[0], 0.0f);
    // i = 723: r = 0.99952, inside the cell: pi r^2 / 4 x 127 = 99.6.
    EXPECT_EQ(dots[723], 99.0f);
    EXPECT_EQ(dots[1023], 127.0f);   // the whole cell
    for (int i = 1; i < DitherEngine::dotAreaSize; ++i) {
        ASSERT_GE(dots[i], dots[i - 1]) << i;
        ASSERT_EQ(dots[i], std::trunc(dots[i])) << i;
    }
}

TEST(DitherEngineTest, NoiseRowsRepeatTheSameSeededSequence)
{
    // s = s * 214013 + 2531011 from 1; ((s >> 16) & 0x7FFF & 0x1FF) - 255. The first state is
    // 2745024, >> 16 gives 41, so -214.
    qint16 a[6] = {}, b[6] = {};
    DitherEngine::fillNoiseRow(a, 6);
    DitherEngine::fillNoiseRow(b, 6);
    EXPECT_EQ(a[0], -214);
    EXPECT_EQ(a[1], -220);
    EXPECT_EQ(a[2], -65);
    EXPECT_EQ(a[3], 133);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(a[i], b[i]);
        EXPECT_GE(a[i], -255);
        EXPECT_LE(a[i], 256);
    }
}

// Expected rows worked by hand from the kernels' integer arithmetic. The ramp 17 (x + 4y)
// reads 0, 136, 272, 409 / 545, 682, 818, 955 / 1091, 1228, 1364, 1501 / 1637, 1774, 1910,
// 2047 through the gamma table; T = 1028. Atkinson row 1, for one: the first row's shares
// leave 17, 53, 110, 93 below it; 562 and 805 stay black, 818 + 280 = 1098 turns white
// (-949 passes on -118 to its right), 955 + 75 = 1030 white again.
TEST(DitherEngineTest, ConversionsGiveTheWorkedRows)
{
    const QImage ramp = greyImage(4, 4, [](int x, int y) { return 17 * (x + 4 * y); });
    // Uniform 128 (1027 after gamma) against the ordered matrices: white where the matrix
    // value is 16 or more, that is where the table holds 32 or more.
    const QImage mid = uniformGrey(8, 8, 128);
    auto orderedRows = [](const quint8 table[8][8]) {
        QStringList rows;
        for (int y = 0; y < 8; ++y) {
            QString r;
            for (int x = 0; x < 8; ++x)
                r += table[x][y] >= 32 ? QLatin1Char('1') : QLatin1Char('0');
            rows << r;
        }
        return rows;
    };
    static const quint8 tableA[8][8] = {
        {0, 48, 12, 60, 3, 51, 15, 63},  {32, 16, 44, 28, 35, 19, 47, 31},
        {8, 56, 4, 52, 11, 59, 7, 55},   {40, 24, 36, 20, 43, 27, 39, 23},
        {2, 50, 14, 62, 1, 49, 13, 61},  {34, 18, 46, 30, 33, 17, 45, 29},
        {10, 58, 6, 54, 9, 57, 5, 53},   {42, 26, 38, 22, 41, 25, 37, 21}};
    static const quint8 tableB[8][8] = {
        {24, 10, 12, 26, 35, 47, 49, 37}, {8, 0, 2, 14, 45, 59, 61, 51},
        {22, 6, 4, 16, 43, 57, 63, 53},   {30, 20, 18, 28, 33, 41, 55, 39},
        {34, 46, 48, 36, 25, 11, 13, 27}, {44, 58, 60, 50, 9, 1, 3, 15},
        {42, 56, 62, 52, 23, 7, 5, 17},   {32, 40, 54, 38, 31, 21, 19, 29}};

    struct Case
    {
        const char *name;
        QImage image;
        int mode;
        QStringList rows;
    };
    const std::vector<Case> cases = {
        {"Atkinson ramp", ramp, 2, {"0000", "0011", "1111", "1111"}},
        {"Floyd-Steinberg ramp", ramp, 3, {"0000", "0010", "1101", "1111"}},
        {"Stucki ramp", ramp, 4, {"0000", "0001", "1111", "1111"}},
        {"Jarvis ramp", ramp, 5, {"0000", "0001", "1111", "1111"}},
        {"threshold ramp", ramp, 0, {"0000", "0000", "1111", "1111"}},   // 128 <= p: 136 on
        {"3DSlice thresholds as mode 0", ramp, 10, {"0000", "0000", "1111", "1111"}},
        {"ordered A, uniform 128", mid, 1, orderedRows(tableA)},
        {"ordered B, uniform 128", mid, 6, orderedRows(tableB)},
    };
    const DitherEngine e = readyEngine();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage out = e.ditherImage(c.image, c.mode, 128);
        ASSERT_EQ(out.format(), QImage::Format_MonoLSB);
        ASSERT_EQ(out.size(), c.image.size());
        QStringList got;
        for (int y = 0; y < out.height(); ++y)
            got << ditherBits(out, y);
        EXPECT_EQ(got, c.rows);
        // The noise is seeded: a second run gives the same bits.
        EXPECT_EQ(e.ditherImage(c.image, c.mode, 128), out);
    }
}

TEST(DitherEngineTest, WhiteAndBlackSourcesInEveryDiffusion)
{
    const DitherEngine e = readyEngine();
    const QImage white = uniformGrey(37, 9, 255), black = uniformGrey(37, 9, 0);
    for (int mode : {0, 1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(whiteCount(e.ditherImage(white, mode, 128)), 37 * 9);
        // The first rows start with noise of at most 256, far below the threshold.
        EXPECT_EQ(whiteCount(e.ditherImage(black, mode, 128)), 0);
    }
}

TEST(DitherEngineTest, ModeTableAndEmptySources)
{
    const DitherEngine e = readyEngine();
    const QImage grey = seededPicture(40, 30, 7);
    EXPECT_TRUE(e.ditherImage(grey, 7, 128).isNull());
    for (int mode : {9, 11})
        EXPECT_EQ(e.ditherImage(grey, mode, 128).cacheKey(), grey.cacheKey()) << mode;
    for (int mode : {-1, 13, 1000})
        EXPECT_TRUE(e.ditherImage(grey, mode, 128).isNull()) << mode;
    EXPECT_EQ(e.ditherImage(grey, 8, 128), e.sketch(grey, 64));
    EXPECT_EQ(e.ditherImage(grey, 12, 0), e.levelDither(grey, 8));

    for (int mode = 0; mode <= 12; ++mode) {
        if (mode == 9 || mode == 11)
            continue;
        SCOPED_TRACE(mode);
        EXPECT_TRUE(e.ditherImage(QImage(), mode, 128).isNull());
        EXPECT_TRUE(e.ditherImage(QImage(0, 5, QImage::Format_Grayscale8), mode, 128).isNull());
    }
    EXPECT_TRUE(e.halftone(QImage(), 4.0f, 0.0f).isNull());
}

TEST(DitherEngineTest, ThresholdReadsAlphaOfWidePixels)
{
    const DitherEngine e = readyEngine();
    QImage wide(4, 1, QImage::Format_ARGB32);
    wide.setPixel(0, 0, qRgba(0, 0, 0, 0));        // transparent black: white
    wide.setPixel(1, 0, qRgba(0, 0, 0, 127));      // still below 128
    wide.setPixel(2, 0, qRgba(0, 0, 0, 128));      // opaque enough: burns
    wide.setPixel(3, 0, qRgba(200, 200, 200, 255));
    EXPECT_EQ(ditherBits(e.threshold(wide, 128, 255), 0), QStringLiteral("1101"));
    // Both bounds are inclusive; no gamma applies.
    const QImage ramp = greyImage(5, 1, [](int x, int) { return 100 + x; });
    EXPECT_EQ(ditherBits(e.threshold(ramp, 101, 103), 0), QStringLiteral("01110"));
}

TEST(DitherEngineTest, LevelDitherWidensRowsAndShiftsRunStarts)
{
    const DitherEngine e = readyEngine();
    const QImage white = uniformGrey(100, 16, 255);
    EXPECT_TRUE(e.levelDither(white, 1).isNull());
    EXPECT_TRUE(e.levelDither(white, 17).isNull());
    const QImage out = e.levelDither(white, 8);
    ASSERT_EQ(out.width(), 800);
    ASSERT_EQ(out.height(), 16);
    // Pure white burns nothing: every sub-column of every row stays white. (Runs of
    // value / 256 cells starting at y mod 8 would leave the first y mod 8 cells of each row, and a
    // cell of every pixel where the seeded noise made seven levels, to burn.)
    EXPECT_EQ(whiteCount(out), 800 * 16);
    // A grey pixel still starts its run at sub-column y mod 8, next to white as anywhere.
    const QImage greyThenWhite = greyImage(4, 16, [](int x, int) { return x == 0 ? 128 : 255; });
    const QImage mixed = e.levelDither(greyThenWhite, 8);
    for (int y = 0; y < 16; ++y) {
        SCOPED_TRACE(y);
        const QString bits = ditherBits(mixed, y);
        EXPECT_EQ(bits.left(y % 8), QString(y % 8, QLatin1Char('0'))) << "no white before the first run";
        EXPECT_EQ(bits.mid(16), QString(16, QLatin1Char('1'))) << "the white pixels burn nothing";
    }
    // Black: every level burns (value at most 256 + small shares, below half the levels).
    EXPECT_EQ(whiteCount(e.levelDither(uniformGrey(10, 4, 0), 8)), 0);

    // An 8-bit source is widened, not read four bytes a pixel past its rows.
    const QImage narrow = seededPicture(3, 5, 11);
    EXPECT_EQ(e.levelDither(narrow, 8), e.levelDither(narrow.convertToFormat(QImage::Format_ARGB32), 8));
    EXPECT_EQ(e.levelDither(narrow, 4).width(), 12);
}

TEST(DitherEngineTest, SketchKeepsThinLinesAndUsesItsConstant)
{
    const DitherEngine e = readyEngine();
    // Block 3 on sides below 64: the fixed kernel 1/4, 1/2, 1/4 each way. A one-pixel black
    // column on white: its mean is 127.5 (threshold 111.5), so it stays black; its white
    // neighbours see a mean of 191.25 and stay white.
    const QImage line = greyImage(9, 9, [](int x, int) { return x == 4 ? 0 : 255; });
    const QImage out = e.sketch(line, 64);
    for (int y = 0; y < 9; ++y)
        EXPECT_EQ(ditherBits(out, y), QStringLiteral("111101111")) << y;
    // One pixel of 245 in white: mean 252.5. With C = 16 it is above 236.5 and white. With
    // strength 0 (C = 0) it is below its mean and burns, and so does plain white, which is not
    // above its own mean of 255; only its two row neighbours (mean 253.75) stay white.
    const QImage dot = greyImage(9, 9, [](int x, int y) { return x == 4 && y == 4 ? 245 : 255; });
    EXPECT_EQ(ditherBits(e.sketch(dot, 64), 4), QStringLiteral("111111111"));
    EXPECT_EQ(ditherBits(e.sketch(dot, 0), 4), QStringLiteral("000101000"));
    // Any source format goes through grey first.
    EXPECT_EQ(e.sketch(line.convertToFormat(QImage::Format_RGB888), 64), out);
}

TEST(DitherEngineTest, HalftoneCheckerboardAndExtremes)
{
    const DitherEngine e = readyEngine();
    const int cell = 8;
    const QImage mid = uniformGrey(64, 40, 128);
    const QImage out = e.halftone(mid, float(cell), 0.0f);
    ASSERT_EQ(out.size(), mid.size());
    // Odd cells (cu + cv odd) turn wholly white, even cells black but for their very corners.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) {
            if (x % cell == 0 && y % cell == 0)
                continue;
            const bool odd = ((x / cell + y / cell) & 1) == 1;
            ASSERT_EQ(out.pixelIndex(x, y), odd ? 1 : 0) << x << "," << y;
        }
    EXPECT_EQ(out.pixelIndex(4, 4), 0);   // cell (0, 0), a black-dot cell

    for (float angle : {0.0f, 22.5f, 45.0f, -75.0f}) {
        SCOPED_TRACE(angle);
        EXPECT_EQ(whiteCount(e.halftone(uniformGrey(33, 21, 255), 5.5f, angle)), 33 * 21);
        EXPECT_EQ(whiteCount(e.halftone(uniformGrey(33, 21, 0), 5.5f, angle)), 0);
    }
    // One row: bands 0 and 1 are empty, band 2 does it all.
    const QImage row = seededPicture(50, 1, 3);
    EXPECT_EQ(e.halftone(row, 4.0f, 30.0f).size(), row.size());
}

TEST(DitherEngineTest, HalftoneBandsSplitRowsAndMatchOneBand)
{
    DitherEngine e = readyEngine();
    const QImage white = uniformGrey(5, 10, 255);
    const float screen[6] = {0.25f, 0.0f, 0.0f, 0.25f, 0.0f, 0.0f};
    const QStringList bands = {"0000000111", "0000111000", "1111000000"};
    for (int band = 0; band < 3; ++band) {
        QImage target = DitherEngine::newMono(5, 10);
        HT_Worker worker(&white, &target, screen, band, 3);
        worker.run();
        QString touched;
        for (int y = 9; y >= 0; --y)
            touched += ditherBits(target, y).contains(QLatin1Char('1')) ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(touched, bands.at(band)) << band;   // rows 0-2, 3-5, 6-9, last row first
    }

    // Three bands on three threads give the bits of one band over the whole picture.
    const QImage picture = seededPicture(301, 157, 21);
    for (float angle : {0.0f, 22.5f, 63.0f}) {
        SCOPED_TRACE(angle);
        const QImage threaded = e.halftone(picture, 7.3f, angle);
        Transform2 m;
        m.rotate(angle * 0.017453292f);
        m.scale(1.0f / 7.3f);
        const float s[6] = {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy};
        QImage single = DitherEngine::newMono(picture.width(), picture.height());
        HT_Worker(&picture, &single, s, 0, 1).run();
        EXPECT_EQ(threaded, single);
        EXPECT_EQ(e.halftone(picture.convertToFormat(QImage::Format_ARGB32), 7.3f, angle), threaded);
    }
}

TEST(DitherEngineTest, HalftoneWithoutAFiniteCellStaysInsideItsTable)
{
    // Cells per inch of 0 give an endless cell; a cell size of 0 or NaN gives NaN screen
    // coordinates. All three make the picture of one endless cell, read at its corner.
    const DitherEngine e = readyEngine();
    const QImage picture = seededPicture(41, 13, 5);
    const float inf = std::numeric_limits<float>::infinity();
    const QImage endless = e.halftone(picture, inf, 10.0f);
    ASSERT_FALSE(endless.isNull());
    for (float cell : {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), 1e-38f})
        EXPECT_EQ(e.halftone(picture, cell, 10.0f), endless) << cell;
    EXPECT_EQ(e.halftone(picture, 4.0f, std::numeric_limits<float>::quiet_NaN()), endless);
    // The endless cell is cell (0, 0) at its corner (index 1023): threshold 254 - 127.
    const QImage ramp = greyImage(256, 1, [](int x, int) { return x; });
    EXPECT_EQ(ditherBits(e.halftone(ramp, inf, 0.0f), 0).indexOf(QLatin1Char('1')), 128);
}
