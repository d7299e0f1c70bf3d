/*
 * Checks the arithmetic behind the selection tool without a canvas or a document. The handle tests
 * fill a SelectionHandleInputs, build the list and compare it entry by entry, since its order
 * decides which handle wins a pick. The drag tests feed press and pointer positions to free
 * functions and compare factors, angles and status texts. Angles go in and out in radians, so the
 * tests convert with Deg where they state degrees.
 */
#include "SelectionDragMath.h"
#include "SelectionHandles.h"
#include "SelectionTool.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float Tol = 1e-4f;
constexpr float Deg = 0.017453292f;

struct HandleRow
{
    float x, y;
    // Kinds and bits are compared as raw numbers, so renumbering them fails these tests.
    int kind;
    // Side bits: 1 larger x, 2 smaller x, 4 smaller y, 8 larger y. A scale corner combines two, so
    // 9 is larger x with larger y.
    int bits;
};

// The comparison is by index, so a right set of handles in another order fails.
void expectHandles(const QVector<SelectionHandle> &actual, const std::vector<HandleRow> &rows)
{
    // Guards the indexing below. A failed ASSERT leaves only this helper, and the calling test
    // goes on.
    ASSERT_EQ(actual.size(), int(rows.size()));
    for (int i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i].position.x, rows[size_t(i)].x, Tol);
        EXPECT_NEAR(actual[i].position.y, rows[size_t(i)].y, Tol);
        EXPECT_EQ(actual[i].kind, rows[size_t(i)].kind);
        EXPECT_EQ(actual[i].bits, rows[size_t(i)].bits);
    }
}

// One shape at 1 mm per pixel, so pixel offsets can be read directly as millimetres. The show
// flags keep their defaults, which the tests then switch off one by one.
SelectionHandleInputs box(float x, float y, float w, float h)
{
    SelectionHandleInputs in;
    in.bounds = Rect2(x, y, w, h);
    in.count = 1;
    in.mmPerPixel = 1.0f;
    return in;
}

} // namespace

// Rotate handles carry the bits of the opposite corner: the one at (-8, 2), beyond the smaller-x,
// smaller-y corner, has 9. The shear handles sit halfway between a middle and a corner handle, so
// (40, 40) lies between (40, 30) and (40, 50).
TEST(SelectionHandles, FullSetInPickOrder)
{
    // Bounds 10..30 × 20..40 at 1 mm per pixel: the box points pushed 10 px out, shear handles
    // on the larger-x and larger-y sides, rotate handles 18 px beyond the corners.
    expectHandles(BuildSelectionHandles(box(10, 20, 20, 20)),
                  {{0, 10, 3, 6}, {20, 10, 3, 4}, {40, 10, 3, 5},
                   {0, 30, 3, 2}, {20, 30, 2, 0}, {40, 30, 3, 1},
                   {0, 50, 3, 10}, {20, 50, 3, 8}, {40, 50, 3, 9},
                   {40, 40, 5, 2}, {30, 50, 5, 4},
                   {-8, 2, 4, 9}, {48, 2, 4, 10}, {-8, 58, 4, 5}, {48, 58, 4, 6}});
}

TEST(SelectionHandles, MirrorsMoveShearAndRenameRotateCorners)
{
    SelectionHandleInputs in = box(10, 20, 20, 20);
    // Mirroring swaps bits 1 and 2 of the rotate handles and leaves their positions alone: at (-8,
    // 2) the bits go from 9 to 10.
    in.mirrorX = true;
    in.showScale = false;
    in.showMove = false;
    // u = -1: the shear pair is added on the j = -1 pass, still on the larger sides; the
    // smaller-x corner is now on the screen's right.
    expectHandles(BuildSelectionHandles(in),
                  {{40, 40, 5, 2}, {30, 50, 5, 4},
                   {-8, 2, 4, 10}, {48, 2, 4, 9}, {-8, 58, 4, 6}, {48, 58, 4, 5}});
}

TEST(SelectionHandles, LockedSelectionGetsFourMarksOnly)
{
    SelectionHandleInputs in = box(10, 20, 20, 20);
    // With nothing transformable the marks lie on the bounds' corners themselves, not pushed out,
    // and again carry the opposite corner's bits. The corner radius handle asked for below is left
    // out too.
    in.anyTransformable = false;
    in.hasCornerRadius = true;
    expectHandles(BuildSelectionHandles(in),
                  {{10, 40, 0, 5}, {30, 40, 0, 6}, {30, 20, 0, 10}, {10, 20, 0, 9}});
}

TEST(SelectionHandles, FlatAxisDropsItsHandles)
{
    SelectionHandleInputs in = box(0, 0, 20, 0);
    in.showRotate = false;
    // Each model scale handle follows the plain one of its side in the list, 18 px further out:
    // -10 gives -28 and 30 gives 48.
    in.model = true;
    // No y bit survives a zero height, and neither does the shear beyond the larger-y side.
    expectHandles(BuildSelectionHandles(in),
                  {{-10, 0, 3, 2}, {-28, 0, 9, 2}, {0 + 10, 0, 2, 0}, {30, 0, 3, 1}, {48, 0, 9, 1},
                   {30, 5, 5, 2}, {74, 0, 10, 2}});
}

TEST(SelectionHandles, ExtrasOnlyForOneShape)
{
    SelectionHandleInputs in = box(0, 0, 10, 10);
    // With the ordinary handles off, only the shape's own remain, placed at exactly the points
    // given and with no side bits.
    in.showMove = in.showRotate = in.showScale = in.showShear = false;
    in.hasTextBend = in.hasCornerRadius = in.hasPolygonSides = true;
    in.textBend = Point2(1, 2);
    in.cornerRadius = Point2(3, 4);
    in.polygonSides = Point2(5, 6);
    expectHandles(BuildSelectionHandles(in), {{1, 2, 6, 0}, {3, 4, 7, 0}, {5, 6, 8, 0}});
    in.count = 2;
    EXPECT_TRUE(BuildSelectionHandles(in).isEmpty());
    in.count = 0;
    EXPECT_TRUE(BuildSelectionHandles(in).isEmpty());
}

TEST(SelectionHandles, PickTakesTheFirstOfEqualsWithinEightPixels)
{
    QVector<SelectionHandle> list(2);
    list[0].position = Point2(0, 0);
    list[0].kind = 3;
    list[1].position = Point2(2, 0);
    list[1].kind = 4;
    // Both handles are 1 mm away here, and the lower index wins. At 1.1 the distances are 1.1 and
    // 0.9, so the second handle is nearer.
    EXPECT_EQ(PickSelectionHandle(list, Point2(1, 0), 0.5f), 0);
    EXPECT_EQ(PickSelectionHandle(list, Point2(1.1f, 0), 0.5f), 1);
    // 0.5 mm per pixel: 3.9 mm is 7.8 px, 4 mm is 8 px and too far.
    EXPECT_EQ(PickSelectionHandle(list, Point2(-3.9f, 0), 0.5f), 0);
    EXPECT_EQ(PickSelectionHandle(list, Point2(-4.0f, 0), 0.5f), -1);
    EXPECT_EQ(PickSelectionHandle(QVector<SelectionHandle>(), Point2(), 1.0f), -1);
}

TEST(SelectionHandles, BoundsText)
{
    EXPECT_EQ(SelectionBoundsText(Rect2(10, 20, 20, 20), 1, 0),
              QStringLiteral("  Min (10.0x, 20.0y) to Max (30.0x, 40.0y)  1 objects"));
    // Unit 2 divides by 25.4 and shows three decimals. The maximum is position plus size: 25.4 +
    // 25.4 = 50.8 mm, shown as 2.000.
    EXPECT_EQ(SelectionBoundsText(Rect2(25.4f, 0, 25.4f, 12.7f), 3, 2),
              QStringLiteral("  Min (1.000x, 0.000y) to Max (2.000x, 0.500y)  3 objects"));
}

TEST(SelectionHandles, CornerRadiusHandleAndDrag)
{
    struct Row { float r; Point2 handle; };
    // Half sizes 10 × 5: the handle runs along the top edge for a round corner, the right edge
    // for an inverted one, never past the middle.
    const Row rows[] = {{2, {8, 5}}, {-2, {10, 3}}, {20, {5, 5}}, {-20, {10, 0}}, {0, {10, 5}}};
    // The radius is limited to the smaller half size, 5: for 20 the handle stops at x = 10 - 5,
    // for -20 at y = 5 - 5.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.r);
        const Point2 h = CornerRadiusHandlePoint(10, 5, row.r);
        EXPECT_NEAR(h.x, row.handle.x, Tol);
        EXPECT_NEAR(h.y, row.handle.y, Tol);
    }
    // The way back from a point: 3 short of the corner along the top edge is radius 3, 4 down the
    // right edge is -4, and a point beyond the corner is 0.
    EXPECT_FLOAT_EQ(CornerRadiusForPoint(10, 5, Point2(7, 5)), 3.0f);
    EXPECT_FLOAT_EQ(CornerRadiusForPoint(10, 5, Point2(10, 1)), -4.0f);
    EXPECT_FLOAT_EQ(CornerRadiusForPoint(10, 5, Point2(20, 20)), 0.0f);
    // Off both edges, the gap of 2 in x outweighs the gap of 1 in y, so the radius is 2 and
    // positive.
    EXPECT_FLOAT_EQ(CornerRadiusForPoint(10, 5, Point2(8, 4)), 2.0f);
}

TEST(SelectionHandles, PolygonSidesFromTheHandleAngle)
{
    struct Row { Point2 p; int sides; };
    const Row rows[] = {
        {{0, 10}, 3},      // +y axis
        {{10, 0}, 20},     // +x axis
        {{10, 10}, 11},    // 45°: 17 / 2 + 3 = 11.5, truncated
        {{-10, 0}, 3},     // beyond, clamped
        {{0, -10}, 20},
        {{0, 0}, 3},
    };
    // The quarter turn from +y to +x spans 3 to 20 sides; angles outside it end at the nearer
    // limit, and the origin, which has no angle, gives 3.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.sides);
        EXPECT_EQ(PolygonSidesForPoint(row.p), row.sides);
    }
    // The opposite direction: the handle for 3 sides lies on +y and the one for 20 on +x, at the
    // given radius.
    const Point2 three = PolygonSidesHandlePoint(3, 10);
    EXPECT_NEAR(three.x, 0.0f, Tol);
    EXPECT_NEAR(three.y, 10.0f, Tol);
    const Point2 twenty = PolygonSidesHandlePoint(20, 10);
    EXPECT_NEAR(twenty.x, 10.0f, 1e-3f);
    EXPECT_NEAR(twenty.y, 0.0f, 1e-3f);
}

TEST(SelectionDrag, ScaleFactors)
{
    struct Row
    {
        const char *name;
        int bits;
        Point2 press, point;
        bool ctrl, shift;
        // Each factor is the pointer's distance from the anchor over that of the press, with
        // signs. For a corner without Shift the larger magnitude serves both axes while each keeps
        // its own sign: to (-10, 15) the raw factors are -1 and 1.5, giving -1.5 and 1.5. Ctrl
        // moves the anchor to the centre, (5, 5), so x becomes 10 / 5 = 2.
        Point2 factors;
    };
    // Bounds 0..10 × 0..10; the handle bits 9 is the larger-x, larger-y corner.
    const Row rows[] = {
        {"corner keeps the aspect", 9, {10, 10}, {15, 12}, false, false, {1.5f, 1.5f}},
        {"shift frees it", 9, {10, 10}, {15, 12}, false, true, {1.5f, 1.2f}},
        {"across the anchor", 9, {10, 10}, {-10, -5}, false, false, {-1, -1}},
        {"across one axis", 9, {10, 10}, {-10, 15}, false, false, {-1.5f, 1.5f}},
        {"ctrl about the centre", 9, {10, 10}, {15, 12}, true, false, {2, 2}},
        {"side scales one axis", 1, {10, 5}, {15, 12}, false, false, {1.5f, 1}},
        {"smaller-x side", 2, {0, 5}, {-5, 5}, false, false, {1.5f, 1}},
        {"smaller-y side", 4, {5, 0}, {5, 5}, false, false, {1, 0.5f}},
        {"upper left corner", 5, {10, 0}, {20, 0}, false, true, {2, 1}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Point2 f = ScaleFactors(Rect2(0, 0, 10, 10), row.bits, row.press, row.point,
                                      row.ctrl, row.shift);
        EXPECT_NEAR(f.x, row.factors.x, Tol);
        EXPECT_NEAR(f.y, row.factors.y, Tol);
    }
    // An axis of no size keeps the factor 1.
    const Point2 flat = ScaleFactors(Rect2(0, 0, 10, 0), 8, Point2(5, 0), Point2(5, 7), false,
                                     false);
    // Press and anchor share y = 0 here, so a plain quotient would divide by zero.
    EXPECT_FLOAT_EQ(flat.y, 1.0f);
    // The anchor is the corner opposite the handle: bits 5, larger x with smaller y, are held at
    // smaller x and larger y.
    const Point2 a = ScaleAnchor(Rect2(0, 0, 10, 10), 5, false);
    EXPECT_FLOAT_EQ(a.x, 0.0f);
    EXPECT_FLOAT_EQ(a.y, 10.0f);
}

TEST(SelectionDrag, RotationSnapsAndText)
{
    struct Row { float degrees; bool ctrl, shift; float snapped; };
    const Row rows[] = {
        {7, true, false, 5}, {8, true, false, 10}, {20, false, true, 15}, {23, false, true, 30},
        {30, true, true, 45}, {-20, true, true, 0}, {12.3f, false, false, 12.3f},
    };
    // Ctrl rounds to steps of 5°, Shift to 15° and both together to 45°: 23 / 15 = 1.53 rounds to
    // 2 steps, 30°. With neither the angle passes unrounded.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.degrees);
        EXPECT_NEAR(SnapRotationAngle(row.degrees * Deg, row.ctrl, row.shift) / Deg, row.snapped,
                    1e-3f);
    }
    EXPECT_EQ(RotationText(15 * Deg), QStringLiteral("15.0 deg"));
    // The text wraps into one turn, with the half turn always shown as positive; 190° becomes 190
    // - 360 = -170.
    EXPECT_EQ(RotationText(-180 * Deg), QStringLiteral("180.0 deg"));
    EXPECT_EQ(RotationText(190 * Deg), QStringLiteral("-170.0 deg"));
}

TEST(SelectionDrag, ShearAndModelArithmetic)
{
    // A sideways move of 2 mm at 20 mm from the anchor shears x by 2 / 20 = 0.1.
    Point2 h = ShearFactors(Point2(0, 0), 4, Point2(10, 20), Point2(12, 20));
    EXPECT_NEAR(h.x, 0.1f, Tol);
    EXPECT_EQ(h.y, 0.0f);
    h = ShearFactors(Point2(0, 0), 2, Point2(10, 20), Point2(10, 24));
    EXPECT_NEAR(h.y, 0.1f, Tol);
    // Without movement both factors must be zero, which the sum of squares checks at once.
    h = ShearFactors(Point2(0, 0), 2, Point2(10, 20), Point2(10, 20));
    EXPECT_EQ(h.x * h.x + h.y * h.y, 0.0f);

    // Only the axis named by the side bits scales: x goes from 10 to 20, a factor of 2, and the y
    // movement is ignored.
    Point2 s = ModelScaleFactors(Point2(0, 0), 1, Point2(10, 10), Point2(20, 5));
    EXPECT_FLOAT_EQ(s.x, 2.0f);
    EXPECT_FLOAT_EQ(s.y, 1.0f);
    s = ModelScaleFactors(Point2(0, 0), 4, Point2(10, 10), Point2(20, 5));
    EXPECT_FLOAT_EQ(s.x, 1.0f);
    EXPECT_FLOAT_EQ(s.y, 0.5f);

    // 1.745329 mm of drag is 10° of drag angle: 10° plainly, 50° with Ctrl (5° steps).
    Point2 r = ModelRotation(Point2(0, 0), Point2(1.745329f, 0), false, false);
    // One millimetre of drag counts as 0.1 rad, so 1.745329 mm is 0.1745 rad, or 10°.
    EXPECT_NEAR(r.x, -10 * Deg, 1e-4f);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_EQ(ModelRotationText(r), QStringLiteral("-10.0 deg"));
    r = ModelRotation(Point2(0, 0), Point2(1.745329f, 1.745329f), true, false);
    EXPECT_NEAR(r.x, -50 * Deg, 1e-4f);
    EXPECT_NEAR(r.y, 50 * Deg, 1e-4f);
    // The axes are named only when both turn; a single angle is shown as plain degrees.
    EXPECT_EQ(ModelRotationText(r), QStringLiteral("-50.0 xdeg, 50.0 ydeg"));

    EXPECT_EQ(MoveText(Point2(10, -2.5f), 0), QStringLiteral("10.0x, -2.5y"));
    // Inches again, but with two decimals where the bounds text has three.
    EXPECT_EQ(MoveText(Point2(25.4f, 12.7f), 3), QStringLiteral("1.00x, 0.50y"));
}

TEST(SelectionDrag, SelectionByModifiers)
{
    // Made-up addresses that serve as identities only. They must never be dereferenced, so this
    // works as long as the function just compares and copies pointers.
    auto *a = reinterpret_cast<Shape *>(0x10);
    auto *b = reinterpret_cast<Shape *>(0x20);
    auto *c = reinterpret_cast<Shape *>(0x30);
    using List = QVector<Shape *>;
    struct Row
    {
        const char *name;
        List current, hits;
        bool ctrl, shift, changed;
        List result;
    };
    const Row rows[] = {
        {"plain replaces", {a}, {b, c}, false, false, true, {b, c}},
        {"plain on empty with empty", {}, {}, false, false, false, {}},
        {"plain on the same single shape", {a}, {a}, false, false, false, {a}},
        {"plain on empty canvas clears", {a, b}, {}, false, false, true, {}},
        {"shift adds new ones in hit order", {a}, {c, a, b}, false, true, true, {a, c, b}},
        {"shift with nothing new", {a, b}, {a}, false, true, false, {a, b}},
        {"ctrl toggles", {a, b}, {b, c}, true, false, true, {a, c}},
        {"ctrl+shift removes", {a, b}, {b, c}, true, true, true, {a}},
        {"ctrl+shift with nothing to remove", {a}, {c}, true, true, false, {a}},
        {"modifier on empty canvas keeps", {a}, {}, true, false, false, {a}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        List out;
        EXPECT_EQ(SelectionTool::SelectionByModifiers(row.current, row.hits, row.ctrl, row.shift,
                                                      out),
                  row.changed);
        // For an unchanged selection only the return value is checked, and the content of out is
        // left open.
        if (row.changed)
            EXPECT_EQ(out, row.result);
    }
}

// On a US layout the two characters of each pair share a key, so holding Shift keeps the code the
// same. Other keys give 0.
TEST(SelectionDrag, RotationKeys)
{
    EXPECT_EQ(SelectionTool::RotationKeyCode(Qt::Key_Comma), 188);
    EXPECT_EQ(SelectionTool::RotationKeyCode(Qt::Key_Less), 188);
    EXPECT_EQ(SelectionTool::RotationKeyCode(Qt::Key_Period), 190);
    EXPECT_EQ(SelectionTool::RotationKeyCode(Qt::Key_Greater), 190);
    EXPECT_EQ(SelectionTool::RotationKeyCode(Qt::Key_B), 0);
}
