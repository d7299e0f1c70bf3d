#include "PathGeometryText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

PathVertex vert(float x, float y, Point2 c0 = {1, 0}, Point2 c1 = {1, 0}, quint8 smooth = 0)
{
    return PathVertex(Point2(x, y), c0, c1, smooth);
}

PathPrim prim(int kind, int a, int b)
{
    return PathPrim{kind, a, b};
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
    const QVector<PathVertex> verts = {vert(1e8f, -0.0000152587890625f, {0, 0}, {0, 0}),
                                       vert(1.23456789f, 0.5f, {0, -2.5f}, {0, 0})};
    EXPECT_EQ(PathGeometryText::vertList(verts), QStringLiteral("V1e+08 -1.5258789e-05V1.2345679 0.5c0y-2.5"));
}

struct PrimListCase
{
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
