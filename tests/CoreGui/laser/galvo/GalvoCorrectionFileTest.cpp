// Lens correction files built byte by byte from the two layouts, and the fixtures of the data
// folder (see its script for how they were made).
#include "GalvoCorrectionFile.h"

#include "TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include <sys/stat.h>

namespace {

// Copies the value's raw bytes in the machine's byte order. Where the array has to grow,
// QByteArray::resize leaves the new bytes uninitialised, so the builders below start from a
// zero-filled array that already reaches past their last field.
template <typename T>
void put(QByteArray &b, int offset, T value)
{
    if (b.size() < offset + int(sizeof(T)))
        b.resize(offset + int(sizeof(T)));
    // memcpy works at any offset; the format 2 scale, a double at offset 28, is not 8-byte
    // aligned.
    std::memcpy(b.data() + offset, &value, sizeof(T));
}

// Each of the 11 characters is followed by a zero byte, which gives the 22 bytes that format1()
// places at the start.
QByteArray format1Magic()
{
    QByteArray b;
    for (char c : QByteArray("LMC1COR_1.0"))
        b.append(c).append('\0');
    return b;
}

// A format 1 file of the given length: factors 1.1 to 1.6, switches, field 150 mm.
QByteArray format1(int length, int switch1, int switch2)
{
    QByteArray b(length, '\0');
    b.replace(0, 22, format1Magic());
    // Six consecutive doubles at offsets 40 to 80, the last ending at 88; i = 5 stores 1.6.
    for (int i = 0; i < 6; ++i)
        put<double>(b, 40 + 8 * i, 1.1 + 0.1 * i);
    put<int32_t>(b, 360, switch1);
    put<int32_t>(b, 364, switch2);
    put<double>(b, 368, 436.9);
    put<double>(b, 376, 150.0);
    // A length below 384 makes the puts grow the array; this cuts it back to the size asked for.
    b.resize(length);
    return b;
}

// The default length is 36 + 4225 * 8 = 33836: the header, then a pair of 32-bit integers for each
// point of a 65 x 65 grid.
QByteArray format2(double scale, int length = 33836)
{
    // At least 36 bytes, so that the scale at 28 to 35 fits; the resize at the end restores a
    // shorter length.
    QByteArray b(std::max(length, 36), '\0');
    b.replace(0, 11, QByteArray("JCZ_COR_2_1"));
    put<double>(b, 28, scale);
    b.resize(length);
    return b;
}

class CorrectionFile : public testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes into a folder
    // that was not created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString write(const char *name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QLatin1String(name));
        writeFileBytes(path, bytes);
        return path;
    }
    QTemporaryDir dir;
};

// ZT_GALVO_TEST_DATA has to be a string literal macro, since the compiler joins it to "/lens/".
QString fixture(const char *name)
{
    return QStringLiteral(ZT_GALVO_TEST_DATA "/lens/") + QLatin1String(name);
}

} // namespace

TEST(CorrectionEntry, SignMagnitudeWithFifteenBits)
{
    struct Case
    {
        int32_t value;
        uint16_t entry;
    };
    // Bit 15 is the sign and the low 15 bits the magnitude: -5 gives 0x8000 | 5 = 0x8005. INT_MIN
    // is listed because its negation does not fit an int.
    const Case ints[] = {
        {-5, 0x8005}, {5, 0x0005}, {0, 0x0000}, {32767, 0x7FFF}, {-32767, 0xFFFF},
        // Beyond 15 bits the magnitude is held, never wrapped into the sign bit.
        {32768, 0x7FFF}, {40000, 0x7FFF}, {-40000, 0xFFFF}, {INT_MAX, 0x7FFF}, {INT_MIN, 0xFFFF},
    };
    for (const Case &c : ints)
        EXPECT_EQ(GalvoCorrectionFile::tableEntry(c.value), c.entry) << c.value;

    struct DoubleCase
    {
        double value;
        uint16_t entry;
    };
    // Fractions are cut toward zero, so 2.9 gives 2 and -1.5 gives 0x8001. A magnitude cut to 0
    // loses its sign too: -0.7 gives 0x0000, not 0x8000. NaN becomes 0.
    const DoubleCase doubles[] = {
        {-0.7, 0x0000}, {-1.5, 0x8001}, {2.9, 0x0002}, {1e300, 0x7FFF}, {-1e300, 0xFFFF},
        {std::numeric_limits<double>::infinity(), 0x7FFF}, {std::numeric_limits<double>::quiet_NaN(), 0x0000},
    };
    for (const DoubleCase &c : doubles)
        EXPECT_EQ(GalvoCorrectionFile::tableEntry(c.value), c.entry) << c.value;
}

TEST_F(CorrectionFile, Format2ScaleDecidesValidityAndFieldSize)
{
    struct Case
    {
        const char *name;
        double scale;
        bool valid;
        double fieldSize;
    };
    // The field size is 65536 / scale, so 5.0 gives 13107.2. A refused scale leaves it at -1.
    const Case cases[] = {
        {"five", 5.0, true, 13107.2},
        {"below_five", 4.99, false, -1.0},
        {"zero", 0.0, false, -1.0},
        {"nan", std::numeric_limits<double>::quiet_NaN(), false, -1.0},
        {"infinite", std::numeric_limits<double>::infinity(), false, -1.0},
    };
    for (const Case &c : cases) {
        GalvoCorrectionFile f;
        f.setFileName(write(c.name, format2(c.scale)));
        EXPECT_EQ(f.isValid(), c.valid) << c.name;
        // The format is 2 even for a refused scale: the magic text alone settles it.
        EXPECT_EQ(f.format, 2) << c.name;
        EXPECT_NEAR(f.fieldSize, c.fieldSize, 1e-9) << c.name;
        EXPECT_EQ(f.hasTable(), c.valid) << c.name;
        if (!c.valid)
            EXPECT_EQ(f.unitsPerMm, -1.0) << c.name;
    }
}

TEST_F(CorrectionFile, Format1WithoutTablesGivesFactorsAndField)
{
    GalvoCorrectionFile f;
    f.setFileName(write("no_tables.cor", format1(528, 0, 0)));
    ASSERT_TRUE(f.isValid());
    EXPECT_FALSE(f.hasTable());
    EXPECT_DOUBLE_EQ(f.bulge1, 1.1);
    EXPECT_DOUBLE_EQ(f.bulge2, 1.2);
    EXPECT_DOUBLE_EQ(f.skew1, 1.3);
    EXPECT_DOUBLE_EQ(f.skew2, 1.4);
    EXPECT_DOUBLE_EQ(f.trapezoid1, 1.5);
    EXPECT_DOUBLE_EQ(f.trapezoid2, 1.6);
    EXPECT_DOUBLE_EQ(f.unitsPerMm, 436.9);
    EXPECT_DOUBLE_EQ(f.fieldSize, 150.0);
    // Filled beforehand to show that a failed tables() leaves both vectors as they were.
    QVector<uint16_t> a{1}, b{2};
    EXPECT_FALSE(f.tables(a, b));
    EXPECT_EQ(a, QVector<uint16_t>{1});
    EXPECT_EQ(b, QVector<uint16_t>{2});
}

TEST_F(CorrectionFile, Format1TablesOnlyAtTheExactLength)
{
    struct Case
    {
        const char *name;
        int length;
        bool tables;
    };
    // 68128 is the 528 bytes of the file without tables plus 16 bytes for each of 4225 points.
    const Case cases[] = {{"short", 68127, false}, {"exact", 68128, true}, {"long", 68129, false}};
    for (const Case &c : cases) {
        GalvoCorrectionFile f;
        f.setFileName(write(c.name, format1(c.length, 0, 1)));
        ASSERT_TRUE(f.isValid()) << c.name;
        // hasTable() follows the switches, here the second one alone, and not the length; a wrong
        // length shows only when tables() is called.
        EXPECT_TRUE(f.hasTable()) << c.name;
        QVector<uint16_t> a, b;
        EXPECT_EQ(f.tables(a, b), c.tables) << c.name;
        EXPECT_EQ(a.size(), c.tables ? 4225 : 0) << c.name;
    }
}

TEST_F(CorrectionFile, MagicTextsMatchByteForByteAndAreTriedAgain)
{
    QByteArray lower = format2(400.0);
    lower.replace(0, 11, QByteArray("jcz_cor_2_1"));
    QByteArray ascii = format1(528, 0, 0);
    // Padded to 22 bytes so that the whole interleaved text is overwritten and the later fields
    // keep their offsets.
    ascii.replace(0, 22, QByteArray("LMC1COR_1.0").leftJustified(22, '\0'));
    for (const auto &bytes : {lower, ascii, QByteArray()}) {
        const QString path = write("magic.cor", bytes);
        GalvoCorrectionFile f;
        f.setFileName(path);
        EXPECT_FALSE(f.isValid());
        EXPECT_FALSE(f.headerRead);
        EXPECT_EQ(f.format, -1);
        // Not recognised: the next question reads the file again.
        writeFileBytes(path, format2(400.0));
        // The same object answers differently without another setFileName(), so a failed attempt
        // must not be remembered as final.
        EXPECT_TRUE(f.isValid());
    }
}

TEST_F(CorrectionFile, MissingEmptyAndUnreadableNames)
{
    GalvoCorrectionFile f;
    EXPECT_FALSE(f.isValid()) << "no name";
    f.setFileName(QString());
    EXPECT_FALSE(f.isValid());
    EXPECT_FALSE(f.headerRead);

    const QString later = dir.filePath(QStringLiteral("later.cor"));
    f.setFileName(later);
    EXPECT_FALSE(f.isValid());
    writeFileBytes(later, format2(400.0));
    EXPECT_TRUE(f.isValid()) << "a file that appears is read at the next question";

    // A pipe would block the open: it is no correction file.
    const QString fifo = dir.filePath(QStringLiteral("pipe.cor"));
    // Opening a pipe for reading normally waits for a writer, so an implementation that opened it
    // would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    f.setFileName(fifo);
    EXPECT_FALSE(f.isValid());
    f.setFileName(dir.path());
    EXPECT_FALSE(f.isValid()) << "a folder";
}

TEST_F(CorrectionFile, Format2TablesTruncatedOrTooLarge)
{
    // Ten grid points present, the rest of the tables missing: those read as 0.
    QByteArray shortFile = format2(400.0, 36 + 8 * 10);
    // Each point holds the value for a, then the one for b. Point 9 has -10 at offset 108 and 10
    // at 112, read back as 0x800A and 0x000A.
    for (int k = 0; k < 10; ++k) {
        put<int32_t>(shortFile, 36 + 8 * k, -(k + 1));
        put<int32_t>(shortFile, 36 + 8 * k + 4, k + 1);
    }
    GalvoCorrectionFile f;
    f.setFileName(write("short.cor", shortFile));
    ASSERT_TRUE(f.isValid());
    QVector<uint16_t> a, b;
    ASSERT_TRUE(f.tables(a, b));
    // Fatal on a mismatch, because the indexing below needs all 4225 entries.
    ASSERT_EQ(a.size(), 4225);
    EXPECT_EQ(a[9], 0x800A);
    EXPECT_EQ(b[9], 0x000A);
    EXPECT_EQ(a[10], 0);
    EXPECT_EQ(b[4224], 0);

    GalvoCorrectionFile large;
    // One byte more than 128 KiB: the header is still accepted and only tables() refuses.
    large.setFileName(write("large.cor", format2(400.0, 131073)));
    EXPECT_TRUE(large.isValid());
    EXPECT_TRUE(large.hasTable());
    EXPECT_FALSE(large.tables(a, b));
}

TEST(CorrectionFixtures, BothFormatsReadAsTheScriptWroteThem)
{
    GalvoCorrectionFile one;
    one.setFileName(fixture("format1.cor"));
    ASSERT_TRUE(one.isValid());
    EXPECT_EQ(one.format, 1);
    EXPECT_DOUBLE_EQ(one.bulge1, 1.01);
    EXPECT_DOUBLE_EQ(one.trapezoid2, 0.998);
    EXPECT_DOUBLE_EQ(one.fieldSize, 110.0);
    QVector<uint16_t> a, b;
    ASSERT_TRUE(one.tables(a, b));
    // Point 0: -32 * 10.7 = -342.4 -> 0x8000 + 342; 32 * 20.3 = 649.6 -> 649.
    EXPECT_EQ(a[0], 0x8156);
    EXPECT_EQ(b[0], 0x0289);
    // Index 2112 = 32 * 65 + 32 is the middle of the grid, where neither axis is corrected.
    EXPECT_EQ(a[2112], 0);
    EXPECT_EQ(b[2112], 0);
    EXPECT_EQ(a[4224], 0x7FFF);
    EXPECT_EQ(b[4224], 0xFFFF);

    GalvoCorrectionFile two;
    two.setFileName(fixture("format2.cor"));
    ASSERT_TRUE(two.isValid());
    EXPECT_EQ(two.format, 2);
    EXPECT_NEAR(two.fieldSize, 175.0, 1e-9);
    // The vectors still hold the first fixture's entries, so these checks also show that tables()
    // replaces old contents.
    ASSERT_TRUE(two.tables(a, b));
    // Point 0: -3200 and 3200; point 64 (last of the first row): 3200 and 3200.
    EXPECT_EQ(a[0], 0x8C80);
    EXPECT_EQ(b[0], 0x0C80);
    // Along the first row a changes sign while b stays the same, so a table read with rows and
    // columns exchanged would fail here.
    EXPECT_EQ(a[64], 0x0C80);
    EXPECT_EQ(b[64], 0x0C80);
    EXPECT_EQ(a[4224], 0x7FFF);
    EXPECT_EQ(b[4224], 0xFFFF);
}
