/*
 * These tests check Matrix2d, an affine transform of six doubles: how transforms are built and
 * combined, compared, taken apart and stored as JSON. Cases stand in tables, and expectElements
 * compares the elements of a result with hand-calculated numbers. The JSON tests at the end use a
 * handler log to show that a matrix load returns its error without asking the handler.
 */
#include "ParamTestSupport.h"
#include "SeriObjectPeer.h"

#include "SeriArray.h"
#include "SeriObject.h"
#include "shape/Matrix2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

// The reference to an array of six lets callers pass a braced list directly. The small tolerance
// is needed because sine and cosine of angles such as 90 degrees are not exact in doubles.
void expectElements(const Matrix2d &m, const double (&expected)[6], const std::string &name)
{
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-12) << name << " element " << i;
}

struct MatrixCase
{
    const char *name;
    // Builds the matrix when the loop calls it. A function is used because some cases need several
    // statements or a named matrix to start from.
    std::function<Matrix2d()> make;
    double expected[6];
};

// Expected elements worked out by hand from the mapping x' = m0·x + m2·y + m4,
// y' = m1·x + m3·y + m5 and the composition rule.
TEST(Matrix2dTransforms, BuildTheElementsOfEachTransform)
{
    // For a transform about a centre, the offsets follow from the centre staying in place. Scaling
    // by (2, 3) about (1, 1) gives m4 = 1 - 2 = -1 and m5 = 1 - 3 = -2. The mirror across y = 5
    // maps y to 10 - y, and the shear about y = 2 maps x to x + (y - 2), hence the -2.
    const MatrixCase cases[] = {
        {"identity", [] { return Matrix2d(); }, {1, 0, 0, 1, 0, 0}},
        {"make", [] { return Matrix2d::make(1, 2, 3, 4, 5, 6); }, {1, 2, 3, 4, 5, 6}},
        {"translate", [] { return Matrix2d::makeTranslate(3, 4); }, {1, 0, 0, 1, 3, 4}},
        {"scale about (1, 1)", [] { return Matrix2d::makeScale(2, 3, 1, 1); }, {2, 0, 0, 3, -1, -2}},
        {"rotate 90", [] { return Matrix2d::makeRotate(90, 0, 0); }, {0, 1, -1, 0, 0, 0}},
        {"rotate 90 about (1, 1)", [] { return Matrix2d::makeRotate(90, 1, 1); }, {0, 1, -1, 0, 2, 0}},
        {"mirror across y = 5", [] { return Matrix2d::makeMirror(true, false, 0, 5); }, {1, 0, 0, -1, 0, 10}},
        {"mirror across x = 5", [] { return Matrix2d::makeMirror(false, true, 5, 0); }, {-1, 0, 0, 1, 10, 0}},
        {"shear 45 about the origin", [] { return Matrix2d::makeShear(45, 0, 0, 0); }, {1, 0, 1, 1, 0, 0}},
        {"shear 45 about y = 2", [] { return Matrix2d::makeShear(45, 0, 0, 2); }, {1, 0, 1, 1, -2, 0}},
        {"translateTo",
         [] {
             Matrix2d m;
             // Takes a start point and an end point: from (1, 2) to (4, 6) is a shift by (3, 4).
             return Matrix2d::translateTo(m, 1, 2, 4, 6);
         },
         {1, 0, 0, 1, 3, 4}},
        {"scale after a translation",
         [] {
             Matrix2d m = Matrix2d::makeTranslate(1, 1);
             // Mind the argument order: the member scale takes the centre first and then the
             // factors, while makeScale takes the factors first. The same holds for rotate and
             // makeRotate, and for mirror and makeMirror. Here the earlier shift of (1, 1) is
             // scaled too and becomes (2, 2).
             return m.scale(0, 0, 2, 2);
         },
         {2, 0, 0, 2, 2, 2}},
        {"translate then rotate (postConcat)",
         [] { return Matrix2d::makeTranslate(1, 0).postConcat(Matrix2d::makeRotate(90, 0, 0)); },
         {0, 1, -1, 0, 0, 1}},
        {"operator* is postConcat",
         [] { return Matrix2d::makeTranslate(1, 0) * Matrix2d::makeRotate(90, 0, 0); },
         {0, 1, -1, 0, 0, 1}},
        {"rotate then translate (preConcat)",
         [] {
             Matrix2d m = Matrix2d::makeTranslate(1, 0);
             // preConcat applies its argument first, so the rotation comes before the shift and
             // the offset stays (1, 0). With postConcat above, the shift is itself rotated and
             // ends up as (0, 1).
             return m.preConcat(Matrix2d::makeRotate(90, 0, 0));
         },
         {0, 1, -1, 0, 1, 0}},
        {"reset",
         [] {
             Matrix2d m = Matrix2d::make(1, 2, 3, 4, 5, 6);
             return m.reset();
         },
         {1, 0, 0, 1, 0, 0}},
    };
    for (const MatrixCase &c : cases)
        expectElements(c.make(), c.expected, c.name);
}

TEST(Matrix2dTransforms, ConstFormsLeaveTheMatrixAsItWas)
{
    // The matrix is const, so the calls below use the forms that return a new matrix. Its own
    // elements are checked after all three calls.
    const Matrix2d base = Matrix2d::makeTranslate(1, 2);
    const Matrix2d moved = base.translate(3, 4);
    const Matrix2d turned = base.rotate(0, 0, 90);
    const Matrix2d product = base.postConcat(Matrix2d::makeScale(2, 2, 0, 0));
    expectElements(base, {1, 0, 0, 1, 1, 2}, "base");
    expectElements(moved, {1, 0, 0, 1, 4, 6}, "translated copy");
    // The shift (1, 2) turned by 90 degrees about the origin becomes (-2, 1).
    expectElements(turned, {0, 1, -1, 0, -2, 1}, "rotated copy");
    expectElements(product, {2, 0, 0, 2, 2, 4}, "product");
}

TEST(Matrix2dTransforms, MapsPointsAsTheMappingSays)
{
    // A point (x, y) with the point (ex, ey) it must be mapped to. This shows which way a
    // transform goes without looking at single elements.
    struct PointCase
    {
        const char *name;
        Matrix2d m;
        double x, y, ex, ey;
    };
    const PointCase cases[] = {
        {"rotate 90 maps (1, 0) to (0, 1)", Matrix2d::makeRotate(90, 0, 0), 1, 0, 0, 1},
        {"mirror(5, 0, false, true) maps (6, 2) to (4, 2)", Matrix2d().mirror(5, 0, false, true), 6, 2, 4, 2},
        {"mirror(0, 5, true, false) maps (2, 6) to (2, 4)", Matrix2d().mirror(0, 5, true, false), 2, 6, 2, 4},
        {"a rotation keeps its centre", Matrix2d::makeRotate(37, 3, -2), 3, -2, 3, -2},
    };
    for (const PointCase &c : cases) {
        // The mapping is written out here from the elements, so the check does not depend on
        // another method of the class.
        const double x = c.m[0] * c.x + c.m[2] * c.y + c.m[4];
        const double y = c.m[1] * c.x + c.m[3] * c.y + c.m[5];
        EXPECT_NEAR(x, c.ex, 1e-12) << c.name;
        EXPECT_NEAR(y, c.ey, 1e-12) << c.name;
    }
}

TEST(Matrix2dCompare, EqualWithinATenThousandthAndNeverWithNaN)
{
    struct EqualCase
    {
        double delta;
        bool equal;
    };
    // The limit itself no longer counts as equal: 0.00005 passes and 0.0001 does not, in both
    // directions. NaN makes the matrices unequal, so operator!= has to return true for it as well.
    const EqualCase cases[] = {{0.0, true},     {0.00005, true},  {-0.00005, true},
                               {0.0001, false}, {-0.0001, false}, {std::numeric_limits<double>::quiet_NaN(), false}};
    for (const EqualCase &c : cases) {
        // Only one element differs in each round, so an element left out of the comparison would
        // be found.
        for (int i = 0; i < 6; ++i) {
            // From zero, so that the difference is the delta itself, without rounding.
            const Matrix2d a = Matrix2d::make(0, 0, 0, 0, 0, 0);
            Matrix2d b = a;
            b[i] = c.delta;
            EXPECT_EQ(a == b, c.equal) << "delta " << c.delta << " at " << i;
            EXPECT_EQ(a != b, !c.equal) << "delta " << c.delta << " at " << i;
        }
    }
}

TEST(Matrix2dCompare, DeterminantAndReversible)
{
    // The determinant is m0 * m3 - m1 * m2. It is 1 * 0 - 0 * 0 = 0 here, so the matrix can't be
    // inverted; the second matrix gives 2 * 4 - 1 * 3 = 5. The member and static forms must agree.
    const Matrix2d singular = Matrix2d::make(1, 0, 0, 0, 0, 0);
    EXPECT_EQ(singular.determinant(), 0.0);
    EXPECT_FALSE(singular.reversible());
    EXPECT_FALSE(Matrix2d::reversible(singular));
    const Matrix2d m = Matrix2d::make(2, 1, 3, 4, 0, 0);
    EXPECT_EQ(m.determinant(), 5.0);
    EXPECT_EQ(Matrix2d::determinant(m), 5.0);
    EXPECT_TRUE(m.reversible());
}

// The fields stand in the order of the deconstruct arguments, so the braced lists below can be
// read in that same order.
struct Decomposition
{
    double x, y, rotation, scaleX, scaleY, shearX, shearY;
};

TEST(Matrix2dDeconstruct, SplitsIntoTranslationRotationScaleAndShear)
{
    // The expected translation is taken from elements 4 and 5 of the matrix. It includes the
    // offset caused by rotating about (10, 5), not just the later shift of (3, 4).
    const Matrix2d rotated = Matrix2d::makeRotate(30, 10, 5).postConcat(Matrix2d::makeTranslate(3, 4));
    struct DeconstructCase
    {
        const char *name;
        Matrix2d m;
        bool ok;
        Decomposition expected;
    };
    // The flag ok tells whether the parts rebuild the given matrix. The outputs are checked in
    // either case, since the last one returns false and still reports 45 degrees and the scales 2
    // and 3. Angles are reported from 0 up to but not including 360, so -90 reads as 270.
    const DeconstructCase cases[] = {
        {"identity", Matrix2d(), true, {0, 0, 0, 1, 1, 0, 0}},
        {"rotation about a point, then a translation", rotated, true, {rotated[4], rotated[5], 30, 1, 1, 0, 0}},
        {"negative rotation reads in [0, 360)", Matrix2d::makeRotate(-90, 0, 0), true, {0, 0, 270, 1, 1, 0, 0}},
        {"uniform scale and rotation", Matrix2d::makeScale(2, 2, 0, 0).rotate(0, 0, 60), true, {0, 0, 60, 2, 2, 0, 0}},
        {"unequal scales", Matrix2d::makeScale(2, 3, 0, 0), true, {0, 0, 0, 2, 3, 0, 0}},
        // The rebuild scales the rotated axes, so unequal scales under 45° do not come back.
        {"unequal scales rotated by 45", Matrix2d::makeScale(2, 3, 0, 0).rotate(0, 0, 45), false, {0, 0, 45, 2, 3, 0, 0}},
    };
    for (const DeconstructCase &c : cases) {
        Decomposition d{};
        EXPECT_EQ(c.m.deconstruct(d.x, d.y, d.rotation, d.scaleX, d.scaleY, d.shearX, d.shearY), c.ok) << c.name;
        EXPECT_NEAR(d.x, c.expected.x, 1e-9) << c.name;
        EXPECT_NEAR(d.y, c.expected.y, 1e-9) << c.name;
        EXPECT_NEAR(d.rotation, c.expected.rotation, 1e-9) << c.name;
        EXPECT_NEAR(d.scaleX, c.expected.scaleX, 1e-9) << c.name;
        EXPECT_NEAR(d.scaleY, c.expected.scaleY, 1e-9) << c.name;
        EXPECT_NEAR(d.shearX, c.expected.shearX, 1e-9) << c.name;
        // Compared exactly, not with a tolerance: the shear in y is 0 in all these cases.
        EXPECT_EQ(d.shearY, 0.0) << c.name;
    }
}

TEST(Matrix2dDeconstruct, SingularMatrixLeavesEveryOutputUntouched)
{
    const Matrix2d singular = Matrix2d::make(1, 0, 0, 0, 7, 8);
    // Each output gets its own value beforehand, so a single write would be seen. Even the
    // translation (7, 8), which could be read from the matrix, must not be stored when the matrix
    // is singular.
    Decomposition d{-1, -2, -3, -4, -5, -6, -7};
    EXPECT_FALSE(singular.deconstruct(d.x, d.y, d.rotation, d.scaleX, d.scaleY, d.shearX, d.shearY));
    const double before[7] = {-1, -2, -3, -4, -5, -6, -7};
    const double after[7] = {d.x, d.y, d.rotation, d.scaleX, d.scaleY, d.shearX, d.shearY};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(after[i], before[i]) << i;
}

class Matrix2dJson : public CapturedLogTest
{
};

TEST_F(Matrix2dJson, LoadReadsUpToSixNumbersAndReportsWithoutTheHandler)
{
    // The entries are written one by one, and those before an error stay. With "x" in third place,
    // elements 0 and 1 become 1 and 2, element 2 keeps 30, and the 4 after the text is not read.
    struct LoadCase
    {
        const char *name;
        const char *json;
        SdkError result;
        double expected[6];
    };
    // The matrix starts as 10, 20, ... 60 in each case.
    const LoadCase cases[] = {
        {"two numbers keep the rest", R"({"m": [1, 2]})", SdkError_Ok, {1, 2, 30, 40, 50, 60}},
        {"a seventh number is ignored", R"({"m": [1, 2, 3, 4, 5, 6, 7]})", SdkError_Ok, {1, 2, 3, 4, 5, 6}},
        {"a string at the third entry", R"({"m": [1, 2, "x", 4]})", SdkError_WrongType, {1, 2, 30, 40, 50, 60}},
        {"the key is missing", R"({"n": [1, 2]})", SdkError_NotFound, {10, 20, 30, 40, 50, 60}},
        {"the key holds an object", R"({"m": {"a": 1}})", SdkError_WrongType, {10, 20, 30, 40, 50, 60}},
        {"an empty array", R"({"m": []})", SdkError_Ok, {10, 20, 30, 40, 50, 60}},
    };
    for (const LoadCase &c : cases) {
        // A new log for each case, so codes from one load can't be counted in another. It has to
        // stay empty even for the failing loads, whose error the caller learns from the return
        // value alone.
        HandlerLog answer;
        answerEveryError(utils::ErrorResponseType_Stop, answer);
        SeriObjectPeer obj(c.json);
        Matrix2d m = Matrix2d::make(10, 20, 30, 40, 50, 60);
        EXPECT_EQ(m.load(obj, "m"), c.result) << c.name;
        expectElements(m, c.expected, c.name);
        EXPECT_TRUE(answer.codes.empty()) << c.name;
    }
}

TEST_F(Matrix2dJson, SaveStoresTheSixElementsInOrderAndLoadsBack)
{
    // All six values can be held exactly in binary, so the stored numbers may be compared without
    // a tolerance. They also differ from one another, which makes a changed order visible.
    const Matrix2d m = Matrix2d::make(1.5, -2, 0.25, 4, 1e6, -7.125);
    SeriObject obj(utils::JsonSave{});
    ASSERT_EQ(m.save(obj, "matrix"), SdkError_Ok);
    SeriArray array(utils::JsonLoad{});
    ASSERT_EQ(obj.getSeriArray("matrix", array), SdkError_Ok);
    // The size is asserted before the loop, so a missing entry is reported as such and a surplus
    // one does not go unnoticed.
    ASSERT_EQ(array.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        double v = 0;
        ASSERT_EQ(array.get(i, v), SdkError_Ok);
        EXPECT_EQ(v, m[i]) << i;
    }
    // Starts as the identity, which differs from the saved matrix in nearly every element, so a
    // load that did nothing would fail.
    Matrix2d back;
    ASSERT_EQ(back.load(obj, "matrix"), SdkError_Ok);
    expectElements(back, {1.5, -2, 0.25, 4, 1e6, -7.125}, "loaded back");
}

} // namespace
