/*
 * Checks the plane and space geometry types with small worked numbers, so a change of convention
 * shows up as a wrong coordinate. Points, rectangles and boxes are tested alone first; the
 * transforms are then tested through the points they map. Products run from left to right, and the
 * plane transform is also compared with QTransform. The work area test differs from the rest: it
 * listens for events through the shared CurrentMainWindow pointer, which it must set before the
 * calls and clear afterwards.
 */
#include "Box3.h"
#include "GeometryExpect.h"
#include "LaserEvent.h"
#include "Point2.h"
#include "ProgramPointers.h"
#include "Rect2.h"
#include "Transform2.h"
#include "Transform3.h"
#include "WorkArea.h"

#include <QDebug>
#include <QObject>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Absolute tolerance for values that have been through a sine, cosine or angle, where rounding
// rules out an exact match.
constexpr float Tol = 1e-5f;

// Exact to a few units in the last place: these rectangles come from exact arithmetic.
void expectSameRect(const Rect2 &r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}

} // namespace

TEST(Point2, LengthAndNormalizeIgnoreTinyVectors)
{
    EXPECT_FLOAT_EQ(Point2(3, 4).length(), 5.0f);
    // A vector this short has a length of exactly 0, and normalize() then leaves it as it was
    // instead of dividing by almost nothing.
    Point2 tiny(1e-6f, 0);
    EXPECT_EQ(tiny.length(), 0.0f);
    tiny.normalize();
    EXPECT_EQ(tiny, Point2(1e-6f, 0));
    EXPECT_EQ(tiny.normalized(), tiny);
    expectNear(Point2(3, 4).normalized(), Point2(0.6f, 0.8f));
    expectNear(Point2(3, 4).scaledTo(10), Point2(6, 8));
    // Scaling a zero vector to length 10 has no direction to follow, so the result stays zero and
    // does not become NaN.
    expectNear(Point2(0, 0).scaledTo(10), Point2(0, 0));
}

TEST(Point2, NearnessAndHelpers)
{
    // An offset of 0.00005 on both axes still counts as equal, while 0.0002 on one axis does not.
    EXPECT_TRUE(FuzzyEqual(Point2(1, 1), Point2(1.00005f, 0.99995f)));
    EXPECT_FALSE(FuzzyEqual(Point2(1, 1), Point2(1.0002f, 1)));
    // The distance here is about 0.57, more than 0.5, yet the points are near: each axis is
    // compared by itself. The next line shows that the limit is strict, as a difference of exactly
    // 0.5 fails.
    EXPECT_TRUE(Point2(0, 0).isNear(Point2(0.4f, -0.4f), 0.5f));
    EXPECT_FALSE(Point2(0, 0).isNear(Point2(0.5f, 0), 0.5f));
    expectNear(Lerp(Point2(0, 0), Point2(10, -4), 0.25f), Point2(2.5f, -1));
    // The QPointF helpers work in double and have their own, much smaller cut-off: 1e-11 already
    // measures 0, and 1e-14 comes back from NormalizedF unchanged.
    EXPECT_DOUBLE_EQ(PointLength(QPointF(1e-11, 0)), 0.0);
    QPointF p(3, 4);
    NormalizeF(p);
    EXPECT_DOUBLE_EQ(p.x(), 0.6);
    EXPECT_EQ(NormalizedF(QPointF(1e-14, 0)), QPointF(1e-14, 0));
}

TEST(Point2, DebugStreamKeepsSpacing)
{
    QString text;
    // The point operator must put the stream's automatic spacing back after writing its brackets,
    // or "after" would follow without a space.
    QDebug(&text) << Point2(1.5f, -2) << "after";
    EXPECT_EQ(text, QStringLiteral("Point2(1.5, -2) after "));
}

TEST(Rect2, ConstructorsNormaliseCorners)
{
    // The corners may come in any order: x is min(5, 2) = 2, y is min(1, 4) = 1, and both sides
    // are 3, so width and height never turn negative here.
    expectSameRect(Rect2(Point2(5, 1), Point2(2, 4)), 2, 1, 3, 3);
    expectSameRect(Rect2::fromCorners(5, 4, 2, 1), 2, 1, 3, 3);
    expectSameRect(Rect2(Point2(7, 8)), 7, 8, 0, 0);
}

TEST(Rect2, IncludeGrowsOnlyWhereNeeded)
{
    Rect2 r(0, 0, 10, 10);
    r.include(Point2(10, 5));
    expectSameRect(r, 0, 0, 10, 10);
    // Growing to the left moves x to -5 and widens the rectangle from 10 to 15, which keeps the
    // right edge at 10.
    r.include(Point2(-5, 3));
    expectSameRect(r, -5, 0, 15, 10);
    r.include(Point2(2, 20));
    expectSameRect(r, -5, 0, 15, 20);
    // The far edges stay at x = 10 and y = 20, so the size becomes 10 + 10 = 20 by 20 + 10 = 30.
    r.include(Rect2(-10, -10, 1, 1));
    expectSameRect(r, -10, -10, 20, 30);
}

TEST(Rect2, IntersectsAndContains)
{
    const Rect2 a(0, 0, 10, 10);
    EXPECT_TRUE(a.intersects(Rect2(10, 0, 5, 5))) << "shared edge";
    EXPECT_FALSE(a.intersects(Rect2(10.5f, 0, 5, 5)));
    // The gap between the rectangles is 0.5, and the optional margin of 1 bridges it.
    EXPECT_TRUE(a.intersects(Rect2(10.5f, 0, 5, 5), 1.0f));
    EXPECT_FALSE(a.intersects(Rect2(0, -6, 5, 5)));
    // Edges belong to the rectangle, so it contains itself and its own corner point.
    EXPECT_TRUE(a.contains(a));
    EXPECT_FALSE(a.contains(Rect2(-1, 0, 5, 5)));
    EXPECT_TRUE(a.contains(Rect2(-1, 0, 5, 5), 1.0f));
    EXPECT_TRUE(a.contains(Point2(10, 10)));
    EXPECT_FALSE(a.contains(Point2(10.1f, 10)));
    EXPECT_TRUE(a.contains(Point2(10.1f, 10), 0.2f));
}

TEST(Rect2, GrowClampAnchorsAndCorners)
{
    Rect2 r(0, 0, 10, 4);
    expectNear(r.clampPoint(Point2(-3, 9)), Point2(0, 4));
    // The first index picks the column and the second the row. Row 0 is the larger y (4) and row 2
    // the smaller (0).
    expectNear(r.anchorPoint(1, 0), Point2(5, 4)); // middle of the edge with the larger y
    expectNear(r.anchorPoint(2, 2), Point2(10, 0));
    // Each index is judged alone: column 7 keeps the input's x of 99, while row 1 still gives the
    // middle y of 2.
    expectNear(r.anchorPoint(7, 1, Point2(99, 99)), Point2(99, 2)); // bad index keeps the input
    // The corners start at the smallest x and y, go along x first and then round the rectangle.
    const auto c = r.corners();
    expectNear(c[0], Point2(0, 0));
    expectNear(c[1], Point2(10, 0));
    expectNear(c[2], Point2(10, 4));
    expectNear(c[3], Point2(0, 4));
    EXPECT_EQ(r.cornersF()[2], QPointF(10, 4));
    // Each side moves out by 1, so the origin drops by 1 and both sizes grow by 2.
    r.grow(1);
    expectSameRect(r, -1, -1, 12, 6);
}

TEST(Transform2, ProductAppliesLeftOperandFirst)
{
    const Point2 t(3, -2);
    // The origin moves to (3, -2) and is then doubled to (6, -4). In the other order scaling
    // leaves the origin alone, and only the move shows.
    const Transform2 moveThenScale = Transform2::fromTranslation(t) * Transform2::fromScale(2);
    const Transform2 scaleThenMove = Transform2::fromScale(2) * Transform2::fromTranslation(t);
    expectNear(moveThenScale.map(Point2()), t * 2);
    expectNear(scaleThenMove.map(Point2()), t);

    // These two matrices do not commute: m11 of the product is 3 one way and 0.5 the other, so
    // swapped operands cannot pass.
    const Transform2 a(1, 2, 3, 4, 5, 6), b(-1, 0.5f, 2, 1, 0, 3);
    const QTransform q = a * b.toQTransform();
    const Transform2 f = a * b;
    EXPECT_FLOAT_EQ(float(q.m11()), f.m11);
    EXPECT_FLOAT_EQ(float(q.m22()), f.m22);
    EXPECT_FLOAT_EQ(float(q.dx()), f.dx);
    EXPECT_FLOAT_EQ(float(q.dy()), f.dy);
    // Same convention as QTransform: mapping through the Qt form gives the same point.
    const QPointF viaQt = a.toQTransform().map(QPointF(2, 7));
    expectNear(a.map(Point2(2, 7)), Point2(viaQt));
}

TEST(Transform2, InverseOfSingularTransformStaysFinite)
{
    const Transform2 singular(1, 2, 2, 4, 5, 6);
    ASSERT_EQ(singular.determinant(), 0.0f);
    const Transform2 inv = singular.inverted();
    for (float v : {inv.m11, inv.m12, inv.m21, inv.m22, inv.dx, inv.dy})
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_FLOAT_EQ(inv.m11, 4 * 1e10f);

    const auto invF = InvertedAffineF({0, 0, 0, 0, 1, 1});
    for (double v : invF)
        EXPECT_TRUE(std::isfinite(v));
    // The determinant is about -1e-12. Were it replaced by a positive minimum, the inverse would
    // lose the mirroring.
    const Transform2 negTiny(-1e-6f, 0, 0, 1e-6f, 0, 0);
    EXPECT_LT(negTiny.inverted().m11, 0) << "tiny negative determinant keeps its sign";
}

TEST(Transform2, InverseUndoesTransform)
{
    struct Row { const char *name; Transform2 t; };
    Transform2 rot;
    rot.setRotation(0.7f);
    rot.setTranslation(Point2(4, -1));
    const std::vector<Row> rows = {
        {"translation", Transform2::fromTranslation(Point2(3, 4))},
        {"scale", Transform2(2, 0, 0, 0.5f, 1, 1)},
        {"rotation", rot},
        {"shear", Transform2(1, 0.3f, -0.2f, 1, 2, 2)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Transform2 inv = row.t.inverted();
        // The tolerance is wider than Tol because each point passes through two maps and the
        // errors add up at larger coordinates.
        for (Point2 p : {Point2(0, 0), Point2(10, -3), Point2(-2.5f, 7)})
            expectNear(inv.map(row.t.map(p)), p, 1e-4f);
    }
    // Undoing a rotation is rotating by the opposite angle. Only the four matrix entries are
    // compared, since the inverse's translation also depends on the rotation.
    Transform2 minus;
    minus.setRotation(-0.7f);
    const Transform2 inv = rot.inverted();
    EXPECT_NEAR(inv.m11, minus.m11, Tol);
    EXPECT_NEAR(inv.m12, minus.m12, Tol);
    EXPECT_NEAR(inv.m21, minus.m21, Tol);
    EXPECT_NEAR(inv.m22, minus.m22, Tol);
}

TEST(Transform2, RotateScaleShearAndDecompose)
{
    Transform2 t;
    t.setRotation(0.5f);
    t.dx = 3;
    // The skew starts at 1, so the later check for 0 also proves that decompose() writes it.
    float angle = 0, skew = 1;
    Point2 translation, scale;
    t.decompose(angle, translation, scale, skew);
    EXPECT_NEAR(angle, 0.5f, Tol);
    expectNear(scale, Point2(1, 1));
    EXPECT_NEAR(skew, 0.0f, 1e-4f);
    expectNear(translation, Point2(3, 0));

    // A mirrored axis must come out as a negative y scale.
    Transform2 mirrored(2, 0, 0, -3, 0, 0);
    mirrored.decompose(angle, translation, scale, skew);
    expectNear(scale, Point2(2, -3));

    // rotate() acts after what is already there: (2, 1) first moves to (3, 1) and is then rotated.
    Transform2 r = Transform2::fromTranslation(Point2(1, 0));
    r.rotate(0.5f);
    Transform2 expected;
    expected.setRotation(0.5f);
    expectNear(r.map(Point2(2, 1)), expected.map(Point2(3, 1)));

    // scale() also comes last and so scales the translation: (1, 1) goes to (2, 2), then (4, 6).
    // The later factor 0.5 halves that to (2, 3).
    Transform2 s = Transform2::fromTranslation(Point2(1, 1));
    s.scale(2, 3);
    expectNear(s.map(Point2(1, 1)), Point2(4, 6));
    s.scale(0.5f);
    expectNear(s.map(Point2(1, 1)), Point2(2, 3));

    Transform2 sh;
    sh.setShear(0.5f, 0.25f);
    EXPECT_EQ(sh.m21, 0.5f);
    EXPECT_EQ(sh.m12, 0.25f);

    Transform2 degenerate(0, 0, 0, 0, 0, 0);
    degenerate.decompose(angle, translation, scale, skew);
    EXPECT_FALSE(std::isnan(skew));
}

TEST(Transform2, IdentityTestsCompareBits)
{
    EXPECT_TRUE(Transform2().isIdentity());
    EXPECT_TRUE(IdentityTransform2.isIdentity());
    // Negative zero equals zero in an ordinary comparison but has another bit pattern, so both
    // tests must refuse it.
    Transform2 negZero;
    negZero.m12 = -0.0f;
    EXPECT_FALSE(negZero.isIdentity());
    EXPECT_FALSE(negZero.isTranslationOnly());
    EXPECT_TRUE(Transform2::fromTranslation(Point2(5, 5)).isTranslationOnly());
    EXPECT_FALSE(Transform2::fromTranslation(Point2(5, 5)).isIdentity());

    // The perspective entries 0.5 and 0.25 have no place in an affine transform and are dropped;
    // the move by (7, 8) stays.
    const QTransform projective(1, 0, 0.5, 0, 1, 0.25, 7, 8, 1);
    const Transform2 fromQt(projective);
    EXPECT_EQ(fromQt, Transform2(1, 0, 0, 1, 7, 8));
}

TEST(Transform3, ProductMapRotateAndScale)
{
    // (1, 1, 1) moves to (2, 3, 4) and is then doubled to (4, 6, 8).
    const Transform3 t = Transform3::fromTranslation(Point3(1, 2, 3)) * Transform3::fromScale(2);
    const Point3 p = t.map(Point3(1, 1, 1));
    EXPECT_FLOAT_EQ(p.x, 4);
    EXPECT_FLOAT_EQ(p.y, 6);
    EXPECT_FLOAT_EQ(p.z, 8);
    EXPECT_FLOAT_EQ(Transform3::fromScale(2).dx, 0);

    Transform3 r;
    // Angles are in degrees, one per axis. A quarter turn about z takes +x to -y, and the one
    // about x below takes +y to -z.
    r.rotate(Point3(0, 0, 90));
    const Point3 q = r.map(Point3(1, 0, 0));
    EXPECT_NEAR(q.x, 0, Tol);
    EXPECT_NEAR(q.y, -1, Tol);

    Transform3 rx;
    rx.rotate(Point3(90, 0, 0));
    const Point3 qy = rx.map(Point3(0, 1, 0));
    EXPECT_NEAR(qy.y, 0, Tol);
    EXPECT_NEAR(qy.z, -1, Tol);

    Transform3 s = Transform3::fromTranslation(Point3(1, 1, 1));
    s.scale(Point3(2, 3, 4));
    const Point3 sp = s.map(Point3(0, 0, 0));
    EXPECT_FLOAT_EQ(sp.x, 2);
    EXPECT_FLOAT_EQ(sp.y, 3);
    EXPECT_FLOAT_EQ(sp.z, 4);
}

TEST(Box3, IncludeGrowsLikeRect2)
{
    Box3 b(Point3(1, 1, 1));
    // x already covers 1, so only the width grows to 2; y drops to 0 with height 1; z is
    // unchanged, so the depth stays 0.
    b.include(Point3(3, 0, 1));
    EXPECT_FLOAT_EQ(b.x, 1);
    EXPECT_FLOAT_EQ(b.y, 0);
    EXPECT_FLOAT_EQ(b.width, 2);
    EXPECT_FLOAT_EQ(b.height, 1);
    EXPECT_FLOAT_EQ(b.depth, 0);
    const Box3 copy(b);
    EXPECT_FLOAT_EQ(copy.width, 2);
}

namespace {

// Records the LaserEvent types it receives.
class EventRecorder : public QObject
{
public:
    // Takes every event, Qt's own included, without calling the base class, and reports each as
    // handled.
    bool event(QEvent *e) override
    {
        types.push_back(int(e->type()));
        return true;
    }
    std::vector<int> types;
};

} // namespace

TEST(WorkArea, ClampAndBedSizesNotify)
{
    EventRecorder recorder;
    // The setters reach the recorder through this pointer. It must be cleared before the recorder
    // leaves scope, or later tests would send to a dead object.
    CurrentMainWindow = &recorder;
    WorkArea area;
    area.setBedSize(Point2(600, 400));
    area.setBedSizeSecondary(Point2(600, 400));
    CurrentMainWindow = nullptr;
    // No event loop runs here, so both notices must be delivered during the calls, in this order.
    EXPECT_EQ(recorder.types, (std::vector<int>{LE_WorkAreaStored, LE_WorkAreaReset}));
    EXPECT_FLOAT_EQ(area.bedWidth, 600);
    EXPECT_FLOAT_EQ(area.areaHeight, 400);

    struct Row { Point2 in, out; };
    for (const Row &row : {Row{{-5, 700}, {0, 400}}, Row{{300, 200}, {300, 200}},
                           Row{{601, -1}, {600, 0}}})
        expectNear(area.clamp(row.in), row.out);

    // With the origin at 100 the allowed x range moves from 0..600 to -100..500.
    area.originX = 100;
    expectNear(area.clamp(Point2(-150, 0)), Point2(-100, 0));
    expectNear(area.clamp(Point2(550, 0)), Point2(500, 0));

    // A new work area has no extent, so every point given here falls back to (0, 0).
    WorkArea empty;
    expectNear(empty.clamp(Point2(5, 5)), Point2(0, 0));
}
