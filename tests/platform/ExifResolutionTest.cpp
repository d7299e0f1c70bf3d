#include "EXIFStream.h"
#include "ExifFixtures.h"
#include "ExifResolution.h"

#include <gtest/gtest.h>

namespace {

const QByteArray jfifStart("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00",
                           20);
const QByteArray imageEnd("\xFF\xD9", 2);

ExifResolution readAll(const QByteArray &bytes, bool *ok = nullptr)
{
    EXIFStream stream(bytes);
    ExifResolution r;
    const bool found = r.read(stream);
    if (ok)
        *ok = found;
    return r;
}

} // namespace

TEST(EXIFStreamTest, RequestsStopAtTheEnd)
{
    EXIFStream empty{QByteArray()};
    EXPECT_FALSE(empty.isValid());
    EXPECT_EQ(empty.getBuffer(1), nullptr);

    EXIFStream s(QByteArray("abcdef"));
    ASSERT_TRUE(s.isValid());
    const uchar *p = s.getBuffer(2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 'a');
    EXPECT_TRUE(s.skip(2));
    EXPECT_EQ(s.getBuffer(3), nullptr); // only "ef" remains
    EXPECT_EQ(s.position(), 4);
    EXPECT_FALSE(s.skip(2));            // reaches the end
    EXPECT_FALSE(s.skip(-1));
    EXPECT_EQ(s.getBuffer(-1), nullptr);
}

TEST(ExifResolutionTest, ReadsTheStatedResolution)
{
    struct Row { const char *name; ExifBlock block; double x, y; int unit; };
    ExifBlock inchLE;
    ExifBlock cmBE;
    cmBE.bigEndian = true;
    cmBE.xNum = 118; cmBE.yNum = 236; cmBE.unit = 3;
    ExifBlock fractional;
    fractional.xNum = 601; fractional.xDen = 2; fractional.yNum = 150; fractional.extraEntries = 3;
    ExifBlock noUnit;
    noUnit.unit = -1;
    ExifBlock zeroDenominator;
    zeroDenominator.xDen = 0;
    const Row rows[] = {
        {"inch, little-endian", inchLE, 300, 300, 2},
        {"centimetre, big-endian", cmBE, 118 * 2.54, 236 * 2.54, 3},
        {"fraction after other tags", fractional, 300.5, 150, 2},
        {"no unit stated", noUnit, 0, 0, 0},
        {"zero denominator", zeroDenominator, 0, 300, 2},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        bool ok = false;
        const ExifResolution res = readAll(jfifStart + r.block.segment() + imageEnd, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(res.resolutionUnit, r.unit);
        EXPECT_NEAR(res.xDotsPerInch(), r.x, 1e-9);
        EXPECT_NEAR(res.yDotsPerInch(), r.y, 1e-9);
    }
}

TEST(ExifResolutionTest, DamagedOrMissingBlocksGiveNothing)
{
    const QByteArray good = ExifBlock().segment();
    QByteArray badOrder = good;
    badOrder[10] = 'X';
    QByteArray hugeIfdOffset = good;
    hugeIfdOffset[14] = char(0xFF);
    hugeIfdOffset[15] = char(0xFF);
    QByteArray hugeCount = good;
    hugeCount[18] = char(0xFF);
    hugeCount[19] = char(0xFF);
    struct Row { const char *name; QByteArray bytes; };
    const Row rows[] = {
        {"empty", QByteArray()},
        {"not a JPEG", QByteArray("\x89PNG\r\n\x1a\n", 8)},
        {"no EXIF block", jfifStart + imageEnd},
        {"EXIF after the image data", jfifStart + QByteArray("\xFF\xDA\x00\x02", 4) + good},
        {"truncated segment", jfifStart + good.left(good.size() - 5)},
        {"length below 2", jfifStart + QByteArray("\xFF\xE1\x00\x01", 4)},
        {"unknown byte order", jfifStart + badOrder},
        {"IFD beyond the block", jfifStart + hugeIfdOffset},
        {"just the start marker", QByteArray("\xFF\xD8", 2)},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        bool ok = true;
        const ExifResolution res = readAll(r.bytes, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(res.xDotsPerInch(), 0.0);
    }
    // An entry count beyond the block reads the entries that fit.
    bool ok = false;
    const ExifResolution partial = readAll(jfifStart + hugeCount, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(partial.resolutionUnit, 2);
}

TEST(ExifResolutionTest, FillBytesBeforeAMarkerAreSkipped)
{
    const QByteArray bytes = QByteArray("\xFF\xD8\xFF\xFF\xFF", 5) + ExifBlock().segment().mid(1);
    bool ok = false;
    const ExifResolution res = readAll(bytes, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(res.xDotsPerInch(), 300.0);
}
