/*
 * Checks both directions of the text form of a path: vertices as V with a position, optional c0
 * and c1 handle parts and an S flag, and primitives as L or B with two vertex indices, or as one
 * word for a plain run of lines. The writing tests fix the exact text; the reading tests feed
 * short, broken and very long lists to the parsers, which append to a vector. Primitive lists need
 * the vertex count in both directions, to choose or expand the short words and, when reading, to
 * drop indices out of range.
 */
#include "PathGeometryText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The default handles are (1, 0), not zero. The reader gives zero handles where the text has none,
// so expected values for such text must pass {0, 0} twice. cp1 is written as c0 and cp2 as c1.
PathVertex vert(float x, float y, Point2 c0 = {1, 0}, Point2 c1 = {1, 0}, quint8 smooth = 0)
{
    return PathVertex(Point2(x, y), c0, c1, smooth);
}

PathPrim prim(int kind, int a, int b)
{
    return PathPrim{kind, a, b};
}

// Lets tests compare by bits, because == calls 0 and -0 equal. memcpy is the defined way to get at
// a float's bits.
quint32 bitsOf(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

} // namespace

TEST(PathGeometryText, VertListWritesOnlyNonZeroHandlesAndTheSmoothFlag)
{
    const QVector<PathVertex> verts = {vert(10, 20, {0, 0}, {3, 0}),
                                       vert(30, 40, {0, 0}, {0, 0}, 1)};
    EXPECT_EQ(PathGeometryText::vertList(verts), QStringLiteral("V10 20c1x3V30 40S"));
}

TEST(PathGeometryText, VertListUsesEightDigitsAndExponentsLikePrintf)
{
    // 1e8 needs nine digits written out, so at eight it goes over to exponent form, with two
    // exponent digits as printf's %g writes them. 1.23456789 is rounded to 1.2345679.
    const QVector<PathVertex> verts = {vert(1e8f, -0.0000152587890625f, {0, 0}, {0, 0}),
                                       vert(1.23456789f, 0.5f, {0, -2.5f}, {0, 0})};
    EXPECT_EQ(PathGeometryText::vertList(verts), QStringLiteral("V1e+08 -1.5258789e-05V1.2345679 0.5c0y-2.5"));
}

struct PrimListCase
{
    // Becomes the end of the test's name through the lambda given to the suite, so it has to be
    // unique and made of letters, digits or underscores.
    const char *name;
    QVector<PathPrim> prims;
    int vertexCount;
    const char *text;
};

class PrimListForm : public testing::TestWithParam<PrimListCase>
{
};

TEST_P(PrimListForm, ChoosesTheShortestFormThatFits)
{
    const PrimListCase &c = GetParam();
    EXPECT_EQ(PathGeometryText::primList(c.prims, c.vertexCount), QLatin1String(c.text));
}

// The short words fit when lines run through the vertices in order from 0 to the last: three lines
// over 4 vertices are LineOpen, and a fourth from 3 back to 0 makes LineClosed. spareVertex has
// one line over 3 vertices; LineOpen would read back as two lines, so the indices are written out.
// A Bezier or another order has the same effect.
INSTANTIATE_TEST_SUITE_P(
        Forms, PrimListForm,
        testing::Values(
                PrimListCase{"open", {prim(0, 0, 1), prim(0, 1, 2), prim(0, 2, 3)}, 4, "LineOpen"},
                PrimListCase{"closed",
                             {prim(0, 0, 1), prim(0, 1, 2), prim(0, 2, 3), prim(0, 3, 0)}, 4,
                             "LineClosed"},
                PrimListCase{"withBezier", {prim(0, 0, 1), prim(1, 1, 2), prim(0, 2, 3)}, 4,
                             "L0 1B1 2L2 3"},
                PrimListCase{"outOfOrder", {prim(0, 1, 2), prim(0, 0, 1)}, 3, "L1 2L0 1"},
                PrimListCase{"spareVertex", {prim(0, 0, 1)}, 3, "L0 1"},
                PrimListCase{"empty", {}, 0, ""}),
        [](const testing::TestParamInfo<PrimListCase> &info) { return info.param.name; });

TEST(PathGeometryText, VertListReadsHandlesAsZeroUnlessGiven)
{
    QVector<PathVertex> out;
    PathGeometryText::parseVertList(u"V0 0V10 0S", out);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0], vert(0, 0, {0, 0}, {0, 0}));
    EXPECT_EQ(out[1], vert(10, 0, {0, 0}, {0, 0}, 1));
}

TEST(PathGeometryText, VertListReadsWhatItWrites)
{
    // A float can need nine digits to come back exactly and the writer gives eight, so values
    // added here must be ones that eight digits can carry.
    const QVector<PathVertex> verts = {vert(-1.5f, 2.25f, {0.125f, -7}, {1, 0}),
                                       vert(1e-7f, 3e9f, {0, 0}, {0, 4}, 1),
                                       vert(0, 0)};
    QVector<PathVertex> out;
    PathGeometryText::parseVertList(PathGeometryText::vertList(verts), out);
    EXPECT_EQ(out, verts);
}

TEST(PathGeometryText, NegativeZeroReadsAsZeroSoTheNextSaveMatches)
{
    QVector<PathVertex> out;
    PathGeometryText::parseVertList(u"V-0 2c0x-0c0y-0c1x-0c1y-0", out);
    ASSERT_EQ(out.size(), 1);
    for (float v : {out[0].pos.x, out[0].cp1.x, out[0].cp1.y, out[0].cp2.x, out[0].cp2.y})
        EXPECT_FALSE(std::signbit(v));
    EXPECT_EQ(PathGeometryText::vertList(out), PathGeometryText::vertList({vert(0, 2, {0, 0}, {0, 0})}));
}

struct VertParseCase
{
    const char *name;
    const char16_t *text;
    QVector<PathVertex> expected;
};

class VertListInput : public testing::TestWithParam<VertParseCase>
{
};

TEST_P(VertListInput, ReadsWithoutSurprises)
{
    QVector<PathVertex> out;
    PathGeometryText::parseVertList(GetParam().text, out);
    EXPECT_EQ(out, GetParam().expected);
}

// A token that is not wholly a number reads as 0, and the vertex stays. c1y5 # keeps its 5 because
// a space ends the token first; c0x5# 2 loses it, and the stray 2 is passed over. 1e39 is too
// large for a float, which ends at about 3.4e38, and the overlong token reads as 0 though its
// value is close to 1.
INSTANTIATE_TEST_SUITE_P(
        Cases, VertListInput,
        testing::Values(
                VertParseCase{"spaceAfterV", u"V 3 4", {vert(3, 4, {0, 0}, {0, 0})}},
                VertParseCase{"plusSignAndExponent", u"V+1.5e2 -2E-1", {vert(150, -0.2f, {0, 0}, {0, 0})}},
                VertParseCase{"garbageIsPassedOver", u"xyzV1 2c1y5 #", {vert(1, 2, {0, 0}, {0, 5})}},
                VertParseCase{"badNumberReadsZero", u"V1..2 abc", {vert(0, 0, {0, 0}, {0, 0})}},
                VertParseCase{"infinityReadsZero", u"V1e39 inf", {vert(0, 0, {0, 0}, {0, 0})}},
                VertParseCase{"overlongTokenReadsZero",
                              u"V1.00000000000000000000000000000000001 2",
                              {vert(0, 2, {0, 0}, {0, 0})}},
                // Beyond ASCII: a Latin-1 letter and a character outside Latin-1 spoil the number
                // they stand in, but not the next one.
                VertParseCase{"latin1LetterInNumber", u"V1\u00e92 3", {vert(0, 3, {0, 0}, {0, 0})}},
                VertParseCase{"wideCharacterInNumber", u"V4 5\u4e00", {vert(4, 0, {0, 0}, {0, 0})}},
                VertParseCase{"wideCharacterBetweenVertices", u"V1 2\u4e00V3 4",
                              {vert(1, 0, {0, 0}, {0, 0}), vert(3, 4, {0, 0}, {0, 0})}},
                VertParseCase{"handleBeforeAnyVertex", u"c0x5S", {}},
                // Handles of one digit, as line-only vertices write them, and longer ones.
                VertParseCase{"oneDigitHandles", u"V1 2c0x1c1y7", {vert(1, 2, {1, 0}, {0, 7})}},
                VertParseCase{"handleDigitsGoOn", u"V1 2c0x12c1x3.5", {vert(1, 2, {12, 0}, {3.5f, 0})}},
                VertParseCase{"handleDigitEndsTheText", u"V1 2c1x9", {vert(1, 2, {0, 0}, {9, 0})}},
                VertParseCase{"handleDigitWithExponent", u"V0 0c0y1e2", {vert(0, 0, {0, 100}, {0, 0})}},
                VertParseCase{"handleDigitThenSmooth", u"V0 0c0x5S", {vert(0, 0, {5, 0}, {0, 0}, 1)}},
                VertParseCase{"handleDigitThenGarbage", u"V0 0c0x5# 2", {vert(0, 0, {0, 0}, {0, 0})}},
                VertParseCase{"nothing", u"", {}}),
        [](const testing::TestParamInfo<VertParseCase> &info) { return info.param.name; });

struct PrimParseCase
{
    const char *name;
    const char16_t *text;
    int vertexCount;
    QVector<PathPrim> expected;
};

class PrimListInput : public testing::TestWithParam<PrimParseCase>
{
};

TEST_P(PrimListInput, KeepsOnlyPrimitivesOnExistingVertices)
{
    QVector<PathPrim> out;
    PathGeometryText::parsePrimList(GetParam().text, GetParam().vertexCount, out);
    EXPECT_EQ(out, GetParam().expected);
}

// An index out of range drops its primitive, but one that cannot be read becomes 0 and is then
// checked as 0: L1 99999999999999 over 2 vertices stays as a line from 1 to 0, while L-1 0 goes.
// LineClosed over one vertex is a line from 0 to itself.
INSTANTIATE_TEST_SUITE_P(
        Cases, PrimListInput,
        testing::Values(
                PrimParseCase{"closedOverOneVertex", u"LineClosed", 1, {prim(0, 0, 0)}},
                PrimParseCase{"closedOverThree", u"LineClosed", 3,
                              {prim(0, 0, 1), prim(0, 1, 2), prim(0, 2, 0)}},
                PrimParseCase{"openOverThree", u"LineOpen", 3, {prim(0, 0, 1), prim(0, 1, 2)}},
                PrimParseCase{"openOverNone", u"LineOpen", 0, {}},
                PrimParseCase{"explicit", u"L0 1B1 2", 3, {prim(0, 0, 1), prim(1, 1, 2)}},
                PrimParseCase{"indexPastTheEnd", u"L0 5", 3, {}},
                PrimParseCase{"negativeIndex", u"L-1 0L0 1", 2, {prim(0, 0, 1)}},
                PrimParseCase{"unreadableIndexIsZero", u"L1 99999999999999", 2, {prim(0, 1, 0)}},
                PrimParseCase{"garbageBetween", u"L0 1 x B1 0", 2, {prim(0, 0, 1), prim(1, 1, 0)}}),
        [](const testing::TestParamInfo<PrimParseCase> &info) { return info.param.name; });

// The vertex reader takes short decimals without from_chars; every token must still read as
// from_chars reads it, to the last bit, ties between two floats included.
TEST(PathGeometryText, VertListNumbersReadAsFromCharsReadsThem)
{
    // The first six rows sit at or next to a half way point, where turning the decimal into a
    // wider type first and then into a float could round twice and end on the wrong neighbour.
    std::vector<std::string> tokens = {
            "16777217",          // half way between two floats: ties to even, 16777216
            "16777219",          // half way: up to 16777220
            "16777217.000001",   // just past half way
            "16777217.0",        // half way, written with a decimal
            "0.50000002980232",  // just below half way between 0.5 and the next float
            "0.50000002980233",  // just above
            "0.1", "0.7", "123.456", "-2.5", "1.", "007.50", "99999999", "4294967297.5",
            "123456789012345",   // fifteen digits
            "1234567890123456",  // sixteen: past the short form
            "3.4028235e38", "-0", "0.0000000000000000000001", "1e-45",
            "12345678901234567890123.5", // a whole part longer than any mantissa holds
            "00000000000000001.5",       // seventeen digits written, whatever their value
            "1.00000000000000000000000001"};
    // Random [-]digits[.digits] of one to seventeen digits, both sides of the fifteen-digit limit.
    std::mt19937 random(64);
    // Digits come from the raw generator and %, not from a library distribution, so the fixed seed
    // gives the same tokens with each standard library and a failing one can be found again.
    auto digitString = [&](int n) {
        std::string d;
        for (int k = 0; k < n; ++k)
            d += char('0' + random() % 10);
        return d;
    };
    for (int i = 0; i < 20000; ++i) {
        const int whole = 1 + int(random() % 12);
        const int decimals = int(random() % 6);
        std::string t = random() % 4 == 0 ? "-" : "";
        t += digitString(whole);
        if (decimals > 0)
            t += "." + digitString(decimals);
        tokens.push_back(t);
        tokens.push_back("0." + digitString(1 + int(random() % 16)));
    }
    for (const std::string &t : tokens) {
        float expected = 0.0f;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), expected);
        ASSERT_EQ(r.ptr, t.data() + t.size()) << t;
        if (r.ec != std::errc() || !std::isfinite(expected))
            expected = 0.0f;
        // Turns -0 into 0, since the two compare equal: the reader is expected to drop the sign,
        // and bitsOf would tell them apart.
        if (expected == 0.0f)
            expected = 0.0f;
        QVector<PathVertex> out;
        // The same token stands first as the x position and again as a handle part that ends the
        // text, two places where the reader meets a number. The 1 between them shows that reading
        // goes on at the right place.
        PathGeometryText::parseVertList(QString::fromStdString("V" + t + " 1c0x" + t), out);
        ASSERT_EQ(out.size(), 1) << t;
        EXPECT_EQ(bitsOf(out[0].pos.x), bitsOf(expected)) << t;
        EXPECT_EQ(bitsOf(out[0].cp1.x), bitsOf(expected)) << t;
        EXPECT_EQ(out[0].pos.y, 1.0f) << t;
    }
}

TEST(PathGeometryText, PrimListIndicesOfEveryLength)
{
    const struct
    {
        const char16_t *text;
        QVector<PathPrim> expected;
    } rows[] = {
            {u"L123456789 0", {prim(0, 123456789, 0)}},      // nine digits
            {u"L1234567890 0", {prim(0, 1234567890, 0)}},    // ten
            {u"L2147483646 0", {prim(0, 2147483646, 0)}},    // the largest index below the count
            {u"L2147483648 1", {prim(0, 0, 1)}},             // one more reads as 0
            {u"L+7 0", {prim(0, 7, 0)}},
            {u"L-0 1", {prim(0, 0, 1)}},
            {u"L1x 2", {prim(0, 0, 2)}},
            {u"L3 4\u00e9", {prim(0, 3, 0)}},
            {u"L00000000012 0", {prim(0, 12, 0)}},           // eleven digits written
    };
    for (const auto &row : rows) {
        QVector<PathPrim> out;
        // With the largest int as vertex count, 0 to 2147483646 are in range, so the rows test how
        // numbers are read and not the range check. 2147483648 does not fit an int and becomes 0.
        PathGeometryText::parsePrimList(row.text, std::numeric_limits<int>::max(), out);
        EXPECT_EQ(out, row.expected) << QString::fromUtf16(row.text).toStdString();
    }
}

// Lists are counted before they are read, in blocks of 65,535 units: more vertices and
// primitives than one block can count, spread out with a vertex on the first unit after a
// block, and packed one a unit.
TEST(PathGeometryText, ListsLongerThanOneCountingBlockReadWhole)
{
    constexpr int count = 70000;
    // Three spaces shift the V of each four-unit vertex to 3 + 4k, and 3 + 4 * 16383 is 65535, the
    // first unit of the second block. The ASSERT after the loop guards this layout.
    QString verts = QStringLiteral("   ");
    QString prims;
    for (int i = 0; i < count; ++i) {
        verts += QStringLiteral("V1 2");
        prims += i % 2 ? QStringLiteral("B1 0") : QStringLiteral("L0 1");
    }
    ASSERT_EQ(verts.at(65535), QLatin1Char('V'));
    QVector<PathVertex> outVerts;
    PathGeometryText::parseVertList(verts, outVerts);
    ASSERT_EQ(outVerts.size(), count);
    EXPECT_EQ(outVerts.first(), vert(1, 2, {0, 0}, {0, 0}));
    EXPECT_EQ(outVerts.last(), vert(1, 2, {0, 0}, {0, 0}));
    QVector<PathPrim> outPrims;
    PathGeometryText::parsePrimList(prims, 2, outPrims);
    ASSERT_EQ(outPrims.size(), count);
    EXPECT_EQ(outPrims.first(), prim(0, 0, 1));
    EXPECT_EQ(outPrims.last(), prim(1, 1, 0));

    // Letters alone: each starts a vertex or a primitive whose numbers read as 0. New vectors,
    // sized by the count alone.
    QVector<PathVertex> packedVerts;
    PathGeometryText::parseVertList(QString(count, QLatin1Char('V')), packedVerts);
    EXPECT_EQ(packedVerts.size(), count);
    QVector<PathPrim> packedPrims;
    // Both indices read as 0, so a vertex count of 1 is enough to keep each line.
    PathGeometryText::parsePrimList(QString(count, QLatin1Char('L')), 1, packedPrims);
    EXPECT_EQ(packedPrims.size(), count);
}

// The readers append: what the vector held stays in front of what the text adds.
TEST(PathGeometryText, ListsAppendToWhatIsThere)
{
    QVector<PathVertex> verts{vert(9, 9)};
    PathGeometryText::parseVertList(u"V1 2", verts);
    EXPECT_EQ(verts, (QVector<PathVertex>{vert(9, 9), vert(1, 2, {0, 0}, {0, 0})}));
    QVector<PathPrim> prims{prim(1, 0, 0)};
    // L0 7 is dropped against a count of 2, and the primitive already held is left as it is.
    PathGeometryText::parsePrimList(u"L0 1L0 7", 2, prims);
    EXPECT_EQ(prims, (QVector<PathPrim>{prim(1, 0, 0), prim(0, 0, 1)}));
}
