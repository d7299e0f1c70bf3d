/*
 * Compares plane geometry, number classification, a few numeric helpers and byte swapping with
 * known answers. The typed tests run once for float and once for double with a tolerance that fits
 * the type, while the precision tests pin down where a result is rounded to float. Output
 * arguments are filled with a marker value before calls that should fail, so that a failed call
 * can be seen to leave them alone. The byte order test holds on little-endian hosts only.
 */
#include "algorithm/ByteOrder.h"
#include "algorithm/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace utils::_impl;
using utils::PointLinePosition;

namespace {

// Fixture for the typed tests, which see the number type as TypeParam. It carries no data, only
// the tolerance: 1e-5 for float and 1e-12 for double.
template <typename T>
class GeometryBothTypes : public testing::Test
{
protected:
    // Float answers carry float rounding; the expected values are exact or to 15 digits.
    static double tol() { return std::is_same<T, float>::value ? 1e-5 : 1e-12; }
};

using GeometryTypes = testing::Types<float, double>;
// Registers the suite for both types, so a failure report names the type it happened with.
TYPED_TEST_SUITE(GeometryBothTypes, GeometryTypes);

} // namespace

TYPED_TEST(GeometryBothTypes, AnglesAndDistances)
{
    using T = TypeParam;
    // The this-> is required: the base class depends on the template parameter, so the compiler
    // would not look there for a bare tol().
    const double tol = this->tol();
    struct Case
    {
        const char *what;
        T got;
        double expected;
    };
    // The calls run while the table is built. radianOfVector answers in radians and turns negative
    // angles into positive ones, so (0, -1) gives 3π/2 and not -π/2. calcAngleBySides answers in
    // degrees for the angle opposite the third side, and gives 0 when the sides close no real
    // triangle, also for 1, 2, 3 where 1 + 2 equals 3. radianOf3Point measures at its middle
    // point. distanceSmooth takes the larger of the two steps, here max(3, 2).
    const Case cases[] = {
        {"radianOfVector(0, -1) is 3π/2", radianOfVector(T(0), T(-1)), 4.71238898038469},
        {"radianOfVector(1, 0)", radianOfVector(T(1), T(0)), 0},
        {"radianOfVector of the zero vector", radianOfVector(T(0), T(0)), 0},
        {"radianOfVector(-1, -1) is 5π/4", radianOfVector(T(-1), T(-1)), 3.9269908169872414},
        {"calcAngleBySides(3, 4, 5)", calcAngleBySides(T(3), T(4), T(5)), 90},
        {"calcAngleBySides(1, 1, 1)", calcAngleBySides(T(1), T(1), T(1)), 60},
        {"calcAngleBySides(1, 2, 3) degenerate", calcAngleBySides(T(1), T(2), T(3)), 0},
        {"calcAngleBySides b too long", calcAngleBySides(T(1), T(3), T(1)), 0},
        {"calcAngleBySides a too long", calcAngleBySides(T(3), T(1), T(1)), 0},
        {"radianOf3Point right angle", radianOf3Point(T(1), T(0), T(0), T(0), T(0), T(1)), 1.5707963267948966},
        {"radianOf3Point unsigned", radianOf3Point(T(0), T(1), T(0), T(0), T(1), T(0)), 1.5707963267948966},
        {"radianOf3Point straight", radianOf3Point(T(-1), T(0), T(0), T(0), T(1), T(0)), 3.141592653589793},
        {"radianOf3Point zero ray", radianOf3Point(T(0), T(0), T(0), T(0), T(1), T(0)), 0},
        {"distance 3 4", distance(T(3), T(4)), 5},
        {"Chebyshev distance", distanceSmooth(T(1), T(5), T(4), T(3)), 3},
        {"point on segment", distancePtToSegSmooth(T(0), T(0), T(4), T(0), T(1), T(0)), 0},
        // 5 + 5 - 8: P three above the middle of a segment eight long.
        {"point off segment", distancePtToSegSmooth(T(0), T(0), T(8), T(0), T(4), T(3)), 2},
        {"slope", calcSlopeByPoints(T(0), T(0), T(2), T(1), 1e-9), 0.5},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(double(c.got), c.expected, tol) << c.what;
}

TYPED_TEST(GeometryBothTypes, VerticalSlopeIsTheLargestValue)
{
    using T = TypeParam;
    // A step in x below the tolerance counts as vertical and gives the largest finite value, not
    // infinity.
    EXPECT_EQ(calcSlopeByPoints(T(0), T(0), T(0), T(5), 1e-9), std::numeric_limits<T>::max());
    // The test is strict: a step equal to the tolerance is a slope.
    EXPECT_EQ(calcSlopeByPoints(T(0), T(0), T(0.5), T(1), 0.5), T(2));
    // Tolerance 0 and equal x divide by zero.
    EXPECT_FALSE(isFinite(calcSlopeByPoints(T(0), T(0), T(0), T(5), 0)));
}

TYPED_TEST(GeometryBothTypes, CircleThroughThreePoints)
{
    using T = TypeParam;
    // The value 7 differs from the expected answers, so an output that was not written would show.
    T cx = T(7), cy = T(7), r = T(7);
    ASSERT_TRUE(circleFrom3Points(T(1), T(0), T(0), T(1), T(-1), T(0), cx, cy, r, 1e-9));
    EXPECT_NEAR(cx, 0, this->tol());
    EXPECT_NEAR(cy, 0, this->tol());
    EXPECT_NEAR(r, 1, this->tol());
    // The three points each lie 2 away from (1, 2): to the right, above and to the left.
    ASSERT_TRUE(circleFrom3Points(T(3), T(2), T(1), T(4), T(-1), T(2), cx, cy, r, 1e-9));
    EXPECT_NEAR(cx, 1, this->tol());
    EXPECT_NEAR(cy, 2, this->tol());
    EXPECT_NEAR(r, 2, this->tol());
    // Points on one line have no circle through them. The call returns false and the three outputs
    // keep the marker.
    cx = cy = r = T(7);
    EXPECT_FALSE(circleFrom3Points(T(0), T(0), T(1), T(1), T(2), T(2), cx, cy, r, 1e-9));
    EXPECT_EQ(cx, T(7));
    EXPECT_EQ(cy, T(7));
    EXPECT_EQ(r, T(7));
}

TYPED_TEST(GeometryBothTypes, PointSideOfLine)
{
    using T = TypeParam;
    struct Case
    {
        T px, py;
        // The limit is inclusive: 0.5 away with tolerance 0.5 is still on the line, while 2 away
        // with tolerance 1 is to the left. The line has no ends here, so (5, 0) lies on it
        // although it is beyond (1, 0).
        double tol;
        PointLinePosition expected;
    };
    // The line from (0,0) to (1,0); c = -py, so tolerances compare with |py|.
    const Case cases[] = {
        {T(0), T(1), 1e-9, utils::LeftOfLine},
        {T(0), T(-1), 1e-9, utils::RightOfLine},
        {T(5), T(0), 0, utils::OnLine},
        {T(0), T(0.5), 0.5, utils::OnLine},
        {T(0), T(-0.25), 0.5, utils::OnLine},
        {T(3), T(2), 1, utils::LeftOfLine},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pointLinePosition(c.px, c.py, T(0), T(0), T(1), T(0), c.tol), c.expected)
            << c.px << "," << c.py << " tol " << c.tol;
}

TYPED_TEST(GeometryBothTypes, SegmentsCross)
{
    using T = TypeParam;
    struct Case
    {
        const char *what;
        // Four coordinates of the first segment's ends, then four of the second's.
        T s[8];
        bool expected;
    };
    // Touching counts as crossing. In the row where only the boxes meet, the second segment runs
    // from (2, 0) to (1.5, 0.4), inside the first one's box but wholly below the line y = x, so a
    // box test alone would answer wrongly.
    const Case cases[] = {
        {"shared end point", {0, 0, 1, 1, 1, 1, 2, 0}, true},
        {"parallel apart", {0, 0, 1, 0, 0, 1, 1, 1}, false},
        {"proper cross", {0, 0, 2, 2, 0, 2, 2, 0}, true},
        {"collinear overlap", {0, 0, 2, 0, 1, 0, 3, 0}, true},
        {"collinear apart", {0, 0, 1, 0, 2, 0, 3, 0}, false},
        {"boxes meet but lines miss", {0, 0, 2, 2, 2, 0, 1.5, 0.4}, false},
        {"touching end on the inside", {0, 0, 2, 0, 1, 0, 1, 5}, true},
    };
    for (const Case &c : cases) {
        const T *s = c.s;
        EXPECT_EQ(isLineCross(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]), c.expected) << c.what;
        // The answer must not depend on which segment comes first.
        EXPECT_EQ(isLineCross(s[4], s[5], s[6], s[7], s[0], s[1], s[2], s[3]), c.expected) << c.what << ", swapped";
    }
}

TYPED_TEST(GeometryBothTypes, CrossingOfLines)
{
    using T = TypeParam;
    T x = T(9), y = T(9);
    // The diagonals of the unit square meet at 0.5, which both types hold exactly, so the results
    // can be compared without a tolerance.
    ASSERT_TRUE(lineCrossPoint(T(0), T(0), T(1), T(1), T(0), T(1), T(1), T(0), x, y, 1e-9));
    EXPECT_EQ(x, T(0.5));
    EXPECT_EQ(y, T(0.5));
    // The lines, not the segments: these meet beyond both.
    ASSERT_TRUE(lineCrossPoint(T(0), T(0), T(1), T(0), T(3), T(1), T(3), T(2), x, y, 1e-9));
    // x = 3 lies beyond the first pair of points, which ends at 1, and y = 0 lies before the
    // second pair, which starts at 1.
    EXPECT_EQ(x, T(3));
    EXPECT_EQ(y, T(0));
    x = y = T(9);
    // y = x and y = x + 1 are parallel: no crossing, and the outputs stay at 9.
    EXPECT_FALSE(lineCrossPoint(T(0), T(0), T(1), T(1), T(0), T(1), T(1), T(2), x, y, 1e-9));
    EXPECT_EQ(x, T(9));
    EXPECT_EQ(y, T(9));
}

TEST(GeometryPrecision, DoubleCrossingIsRoundedToFloat)
{
    // Lines x = 0.1 and y = 1/3 meet at (0.1, 1/3); the double form answers the float values.
    double x = 0, y = 0;
    ASSERT_TRUE(lineCrossPoint(0.1, 0.0, 0.1, 1.0, 0.0, 1.0 / 3, 1.0, 1.0 / 3, x, y, 1e-9));
    EXPECT_EQ(x, double(0.1f));
    EXPECT_EQ(y, double(1.0f / 3));
    // The double nearest to 0.1 is not the widened 0.1f, so this fails once the rounding to float
    // goes away.
    EXPECT_NE(x, 0.1);
}

TEST(GeometryPrecision, FloatAngleAddsTheTurnInDouble)
{
    // atan2f(-1e-7, 1) + 2π: in float arithmetic the sum would be 2π rounded first.
    const float angle = radianOfVector(1.0f, -1e-7f);
    EXPECT_EQ(angle, float(double(std::atan2(-1e-7f, 1.0f)) + 6.283185307179586));
    // Floats near 2π are about 4.8e-7 apart. The double sum 6.283185207 rounds to 6.28318501,
    // while 2π itself rounds to 6.28318548. A float sum would land on the second value and fail
    // here.
    EXPECT_LT(angle, float(6.283185307179586));
}

TEST(GeometryClassify, BitsDecide)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double v;
        bool nan, inf, finite;
    };
    // The rows include the edges of the finite range, the largest double and the smallest
    // denormal, and a NaN with the sign turned.
    const Case cases[] = {
        {0.0, false, false, true},        {-1.5, false, false, true}, {inf, false, true, false},
        {-inf, false, true, false},       {nan, true, false, false},  {-nan, true, false, false},
        {std::numeric_limits<double>::max(), false, false, true},
        {std::numeric_limits<double>::denorm_min(), false, false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isNaN(c.v), c.nan) << c.v;
        EXPECT_EQ(isInf(c.v), c.inf) << c.v;
        EXPECT_EQ(isFinite(c.v), c.finite) << c.v;
        const float f = float(c.v);
        EXPECT_EQ(isNaN(f), c.nan) << f;
        // Narrowing can change the class: the largest double becomes infinity as a float, while
        // the smallest denormal becomes 0 and stays finite. The expectation is therefore worked
        // out from the magnitude. A comparison with NaN is false, so NaN comes out as neither
        // infinite nor finite.
        EXPECT_EQ(isInf(f), c.inf || std::abs(c.v) > std::numeric_limits<float>::max()) << f;
        EXPECT_EQ(isFinite(f), std::abs(c.v) <= std::numeric_limits<float>::max()) << f;
    }
}

TEST(NumericHelpers, LogBinomialRoundsToTheNearestInteger)
{
    struct Case
    {
        std::uint64_t n, k, expected;
    };
    // 200 over 100 is near 9e58, far above the 1.8e19 that 64 bits can hold, so the answer stops
    // at the largest value and does not wrap. In the last row n is itself the largest value, where
    // an integer n + 1 would wrap to 0.
    const Case cases[] = {
        {4, 2, 6},   {3, 0, 1},   {5, 2, 10}, {6, 3, 20}, {10, 5, 252}, {52, 5, 2598960},
        {7, 7, 1},   {7, 1, 7},   // k above n has no way to choose
        {2, 3, 0},   {0, 1, 0},
        {62, 31, 465428353255261088ull},
        {200, 100, std::numeric_limits<std::uint64_t>::max()}, // does not fit: saturated
        {~0ull, ~0ull >> 1, std::numeric_limits<std::uint64_t>::max()},
    };
    for (const Case &c : cases) {
        const std::uint64_t got = utils::LogBinomial(c.n, c.k);
        if (c.n == 62) // the logarithms carry about 15 digits
            EXPECT_NEAR(double(got), double(c.expected), double(c.expected) * 1e-12);
        else
            EXPECT_EQ(got, c.expected) << c.n << " over " << c.k;
    }
}

TEST(NumericHelpers, InverseSquareRootAndPolar)
{
    // The tolerance is 0.2 % of the answer, so for 4 anything from 0.499 to 0.501 passes. Callers
    // must not expect full precision.
    EXPECT_NEAR(utils::invertSqrtRoot(4.0f), 0.5f, 0.5f * 0.002f);
    EXPECT_NEAR(utils::invertSqrtRoot(4.0), 0.5, 0.5 * 0.002);
    EXPECT_NEAR(utils::invertSqrtRoot(100.0), 0.1, 0.1 * 0.002);
    float a = 0, b = 0;
    // The angle is in degrees: 2·sin 30° is 1.
    utils::polarToRect(2.0f, 30.0f, a, b);
    EXPECT_NEAR(a, 1.0f, 1e-6f);          // r·sin first
    EXPECT_NEAR(b, std::sqrt(3.0f), 1e-6f); // r·cos second
    double r = 0, angle = 0;
    utils::rectToPolar(-1.0, 0.0, r, angle);
    EXPECT_DOUBLE_EQ(r, 1.0);
    EXPECT_DOUBLE_EQ(angle, 180.0);
    // Pointing straight down gives -90 and not 270, unlike radianOfVector, which avoids negative
    // angles.
    utils::rectToPolar(0.0, -2.0, r, angle);
    EXPECT_DOUBLE_EQ(r, 2.0);
    EXPECT_DOUBLE_EQ(angle, -90.0);
}

TEST(ByteOrder, NetworkOrderOnTheSdkHosts)
{
    // The swapped constants below are right only on a little-endian host, so this comes first and
    // explains their failure elsewhere.
    EXPECT_TRUE(utils::isLittleEndian());
    EXPECT_FALSE(utils::isBigEndian());
    EXPECT_EQ(utils::ut_htonll(0x0102030405060708ull), 0x0807060504030201ull);
    EXPECT_EQ(utils::ut_ntohll(0x0807060504030201ull), 0x0102030405060708ull);
    EXPECT_EQ(utils::ut_htons(0x1234), 0x3412);
    EXPECT_EQ(utils::ut_ntohs(0x3412), 0x1234);
    EXPECT_EQ(utils::ut_htonl(0x01020304u), 0x04030201u);
    EXPECT_EQ(utils::ut_ntohl(0x04030201u), 0x01020304u);
    // The bytes in memory of a converted field are the big-endian ones.
    const std::uint32_t wire = utils::ut_htonl(0xC0A80001u);
    // Reading an object through unsigned char is allowed by the aliasing rules and shows the bytes
    // in memory order.
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(&wire);
    EXPECT_EQ(bytes[0], 0xC0);
    EXPECT_EQ(bytes[3], 0x01);
}
