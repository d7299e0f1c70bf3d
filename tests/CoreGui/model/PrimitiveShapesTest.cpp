// Rectangles, ellipses and regular polygons: outlines, bounds, extents and snap points against
// hand-computed values.
#include "CutSetting.h"
#include "EllipseShape.h"
#include "GeometryExpect.h"
#include "PathShape.h"
#include "PolygonShape.h"
#include "RectShape.h"
#include "ShapePropertyInfo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Absolute tolerance, wide enough for float rounding at these sizes. Checks against sampled curves
// pass a looser one.
constexpr float tol = 1e-4f;
// Handle length of a cubic quarter circle of radius 1: 0.41421356 * 4/3 = 0.5522848. Times a
// radius it gives the handle offset, 1.657 for radius 3.
const float k = (float(std::sqrt(2.0)) - 1.0f) * 1.3333334f;

// Checks the coordinates separately, so a failure names the one that is off and prints the whole
// point. Failures are not fatal; the caller goes on to its next point.
void expectPoint(Point2 p, float x, float y, float t = tol)
{
    EXPECT_NEAR(p.x, x, t) << "x of (" << p.x << ", " << p.y << ")";
    EXPECT_NEAR(p.y, y, t) << "y of (" << p.x << ", " << p.y << ")";
}

// One comparison of the result covers both the number and the order of the primitives. The tests
// write the kinds as bare integers, 0 for a line and 1 for a cubic.
QVector<int> primKinds(PathShape *p)
{
    QVector<int> kinds;
    for (const PathPrim &prim : p->prims)
        kinds.append(prim.kind);
    return kinds;
}

// Expects primitive i to start at vertex i. With n = 4 the modulo sends the last primitive from
// vertex 3 back to 0. An empty path skips the loop and is judged by isClosed() alone.
void expectClosedChain(PathShape *p)
{
    const int n = p->prims.size();
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(p->prims.at(i).start, i);
        EXPECT_EQ(p->prims.at(i).end, (i + 1) % n);
    }
    EXPECT_TRUE(p->isClosed());
}

// The mask takes exclusion flags such as NoNearest, NoCentre and SkipLocked; the default 0 sets
// none.
QVector<SnapCandidate> snapsOf(Shape &s, Point2 p, float radius, int mask = 0)
{
    QVector<SnapCandidate> out;
    s.collectSnapPoints(p, radius, &out, mask);
    return out;
}

bool hasKind(const QVector<SnapCandidate> &list, int kind)
{
    for (const SnapCandidate &c : list) {
        if (c.kind == kind)
            return true;
    }
    return false;
}

TEST(RectShape, DefaultsAndKind)
{
    RectShape r;
    EXPECT_EQ(r.type(), Shape::Kind_Rect);
    EXPECT_EQ(r.typeName(), QStringLiteral("Rect"));
    EXPECT_EQ(r.halfWidth, 0.0f);
    EXPECT_EQ(r.cornerRadius, 0.0f);
    EXPECT_TRUE(r.isClosed());
    EXPECT_TRUE(r.isFillable());
    EXPECT_TRUE(r.isBasicVector());
}

// The constructor takes full sizes, so 20 by 10 is stored as half sizes 10 and 5. The outline
// starts at the lower right and runs clockwise with y up; later tests index vertices and segments
// by that order.
TEST(RectShape, SharpCornersGiveFourLines)
{
    RectShape r(20, 10);
    PathShape *p = r.toPath();
    ASSERT_EQ(p->verts.size(), 4);
    expectPoint(p->verts.at(0).pos, 10, -5);
    expectPoint(p->verts.at(1).pos, -10, -5);
    expectPoint(p->verts.at(2).pos, -10, 5);
    expectPoint(p->verts.at(3).pos, 10, 5);
    // (1, 0) fills a handle slot that no cubic uses, as it does in makeCubic().
    EXPECT_EQ(p->verts.at(0).cp1, Point2(1, 0));
    EXPECT_EQ(p->verts.at(0).smooth, 0);
    EXPECT_EQ(primKinds(p), (QVector<int>{0, 0, 0, 0}));
    expectClosedChain(p);
    EXPECT_FALSE(r.testState(Shape::outlineStale));
}

// Each corner gives way to two vertices 3 units from it (10 - 3 = 7, 5 - 3 = 2), so the primitives
// alternate: even ones are straight sides, odd ones corner arcs.
TEST(RectShape, RoundedCornersGiveLinesAndCubicsWithOutwardHandles)
{
    RectShape r(20, 10, 3);
    PathShape *p = r.toPath();
    ASSERT_EQ(p->verts.size(), 8);
    const Point2 expected[8] = {{7, -5},  {-7, -5}, {-10, -2}, {-10, 2},
                                {-7, 5},  {7, 5},   {10, 2},   {10, -2}};
    for (int i = 0; i < 8; ++i) {
        expectPoint(p->verts.at(i).pos, expected[i].x, expected[i].y);
        EXPECT_EQ(p->verts.at(i).smooth, 1);
    }
    EXPECT_EQ(primKinds(p), (QVector<int>{0, 1, 0, 1, 0, 1, 0, 1}));
    expectClosedChain(p);
    // The lower-left corner arc runs from (-7, -5) to (-10, -2), both handles towards (-10, -5).
    expectPoint(p->verts.at(1).cp1, -7 - 3 * k, -5);
    expectPoint(p->verts.at(2).cp2, -10, -2 - 3 * k);
    // The arc's middle lies on the circle of radius 3 about (-7, -2).
    const PathPrim &arc = p->prims.at(1);
    const Point2 a = p->verts.at(arc.start).pos, b = p->verts.at(arc.end).pos;
    const Point2 c1 = p->verts.at(arc.start).cp1, c2 = p->verts.at(arc.end).cp2;
    // A cubic at t = 0.5 is (a + 3 c1 + 3 c2 + b) / 8. Here x = (-7 - 25.971 - 30 - 10) / 8 =
    // -9.121, which is -7 - 3 * cos 45°.
    const Point2 mid = (a + c1 * 3 + c2 * 3 + b) * 0.125f;
    EXPECT_NEAR((mid - Point2(-7, -2)).length(), 3.0f, 1e-3f);
}

// A negative radius keeps the eight vertices of the rounded outline but turns the handles into the
// rectangle: from (-7, -5) the handle goes up to (-7, -3.343).
TEST(RectShape, InvertedCornersBulgeInwards)
{
    RectShape r(20, 10, -3);
    PathShape *p = r.toPath();
    ASSERT_EQ(p->verts.size(), 8);
    EXPECT_EQ(primKinds(p), (QVector<int>{0, 1, 0, 1, 0, 1, 0, 1}));
    const PathVertex &v1 = p->verts.at(1);
    const PathVertex &v2 = p->verts.at(2);
    expectPoint(v1.cp1, -7, -5 + 3 * k);
    // Both slots hold the same point, although the arc reads only cp1 at its start and cp2 at its
    // end. The vertex is not smooth, because the arc leaves the side at a right angle.
    expectPoint(v1.cp2, -7, -5 + 3 * k);
    expectPoint(v2.cp1, -10 + 3 * k, -2);
    expectPoint(v2.cp2, -10 + 3 * k, -2);
    EXPECT_EQ(v1.smooth, 0);
    // The arc's middle lies on the circle of radius 3 about the corner (-10, -5).
    const Point2 mid = (v1.pos + v1.cp1 * 3 + v2.cp2 * 3 + v2.pos) * 0.125f;
    EXPECT_NEAR((mid - Point2(-10, -5)).length(), 3.0f, 1e-3f);
}

// Building the outline bounds the radius by the smaller half size, 5. Vertex 0 lands at x = 10 - 5
// = 5, and vertices 2 and 3 meet at (-10, 0) because the short side has no straight part left.
TEST(RectShape, OutlineLimitsARadiusLargerThanTheHalfSizes)
{
    RectShape r(20, 10);
    r.cornerRadius = 100;   // as a file might hold it; the setter would clamp
    PathShape *p = r.toPath();
    expectPoint(p->verts.at(0).pos, 5, -5);
    expectPoint(p->verts.at(2).pos, -10, 0);
    expectPoint(p->verts.at(3).pos, -10, 0);
}

// Property 5 is the corner radius. The limit min(10, 5) = 5 applies to its magnitude: -8 becomes
// -5, while 3 passes unchanged. The sign has to survive because it chooses between rounded and
// inverted corners.
TEST(RectShape, CornerRadiusPropertyIsClampedKeepingItsSign)
{
    struct Row {
        float value;
        float stored;
    };
    const Row rows[] = {{8, 5}, {-8, -5}, {3, 3}, {-3, -3}, {0, 0}, {12, 5}};
    for (const Row &row : rows) {
        RectShape r(20, 10);
        // The result tells that the property exists, not that the value was taken as given: it is
        // true for clamped values too.
        EXPECT_TRUE(r.setFloatProperty(5, row.value));
        EXPECT_FLOAT_EQ(r.cornerRadius, row.stored) << row.value;
        float read = 0;
        EXPECT_TRUE(r.getFloatProperty(5, &read));
        EXPECT_FLOAT_EQ(read, row.stored);
    }
    // A later size change does not clamp again.
    RectShape r(20, 10, 5);
    // Height 2 means a half height of 1, below the stored radius of 5. The stored value may
    // therefore exceed the limit, which is why the outline bounds it again when built.
    r.setFloatProperty(4, 2);
    EXPECT_FLOAT_EQ(r.cornerRadius, 5);
}

// With half sizes -1 and 4 the bound is |-1| = 1, so 8 becomes 1 and -8 becomes -1. A signed
// minimum would give a bound of -1 and could flip the radius's sign.
TEST(RectShape, NegativeSizesFromAFileBoundTheRadiusByTheirMagnitude)
{
    // Clamping what was clamped keeps it, so a saved rectangle reads back as it was written.
    for (const float value : {-8.0f, -1.0f, 1.0f, 8.0f}) {
        RectShape r;
        r.halfWidth = -1.0f;
        r.halfHeight = 4.0f;
        r.setCornerRadius(value);
        EXPECT_FLOAT_EQ(std::fabs(r.cornerRadius), 1.0f) << value;
        EXPECT_EQ(r.cornerRadius < 0.0f, value < 0.0f) << value;
        const float once = r.cornerRadius;
        r.setCornerRadius(once);
        EXPECT_FLOAT_EQ(r.cornerRadius, once) << value;
    }
}

TEST(RectShape, SizePropertiesRebuildTheOutline)
{
    RectShape r(20, 10);
    // Building the outline clears the stale flag, so finding it set below is the setter's doing.
    r.toPath();
    EXPECT_TRUE(r.setFloatProperty(3, 40));
    EXPECT_FLOAT_EQ(r.halfWidth, 20);
    EXPECT_TRUE(r.testState(Shape::outlineStale));
    expectPoint(r.toPath()->verts.at(0).pos, 20, -5);
    expectRect(r.boundingBox(), -20, -5, 40, 10);
    float w = 0;
    EXPECT_TRUE(r.getFloatProperty(3, &w));
    EXPECT_FLOAT_EQ(w, 40);
    // The float properties of a rectangle end at index 5; beyond it both accessors return false.
    EXPECT_FALSE(r.setFloatProperty(6, 1));
    EXPECT_FALSE(r.getFloatProperty(6, &w));
}

TEST(RectShape, BoundsFollowTheWorldTransform)
{
    RectShape r(20, 10);
    expectRect(r.boundingBox(), -10, -5, 20, 10);
    Transform2 t;
    // The order matters: the quarter turn swaps the extents to 10 by 20 about the origin, then the
    // shift puts the centre at (100, 50), so the box starts at (95, 40). Shifting first would
    // swing the centre to (-50, 100).
    t.rotate(float(M_PI / 2));
    t.translate(Point2(100, 50));
    r.setTransform(t);
    expectRect(r.boundingBox(), 95, 40, 10, 20);
    // Straight sides have no handles that could widen the control box, so the two boxes are equal.
    EXPECT_EQ(r.controlPointBounds(), r.boundingBox());
}

TEST(RectShape, OutlineCarriesTheOwnTransformAfterAMove)
{
    RectShape r(20, 10);
    CutSetting layer;
    r.cutSetting = &layer;
    r.cutOrder = 7;
    PathShape *p = r.toPath();
    EXPECT_EQ(p->cutSetting, &layer);
    EXPECT_EQ(p->cutOrder, 7);
    // p is read after the move without another toPath(), so translate() has to update the existing
    // outline object in place.
    r.translate(Point2(3, 4));
    EXPECT_EQ(p->transform, r.transform);
    EXPECT_EQ(p->parent, nullptr);
}

// The moved rectangle covers x 40 to 60 and y 45 to 55. Hit testing looks at the outline, so the
// centre, 5 units from the nearest side, misses. containsPoint() looks at the area, boundary
// included.
TEST(RectShape, HitTestsAndContainmentUseTheWorldOutline)
{
    RectShape r(20, 10);
    r.translate(Point2(50, 50));
    EXPECT_TRUE(r.hitTestPoint(Point2(60, 52), 0.5f, nullptr, false));
    EXPECT_FALSE(r.hitTestPoint(Point2(50, 50), 0.5f, nullptr, false));
    EXPECT_TRUE(r.containsPoint(Point2(50, 50)));
    EXPECT_TRUE(r.containsPoint(Point2(60, 55)));   // on a corner
    EXPECT_FALSE(r.containsPoint(Point2(61, 50)));
}

TEST(RectShape, OutputExtentIsTheBoxOfTheFourCorners)
{
    RectShape r(20, 10);
    r.translate(Point2(5, 5));
    Rect2 extent;
    // Stays false until a shape contributes, which tells the caller whether the extent holds
    // anything yet.
    bool started = false;
    r.unionOutputExtent(Transform2(), &extent, &started, true, true);
    EXPECT_FALSE(started);   // no cut setting: nothing

    CutSetting layer;
    layer.doOutput = false;
    r.cutSetting = &layer;
    // A false fourth argument leaves out a shape whose layer has output off; true, as in the next
    // call, counts it anyway.
    r.unionOutputExtent(Transform2(), &extent, &started, false, true);
    EXPECT_FALSE(started);
    // The rectangle covers x -5 to 15 and y 0 to 10; the extra shift of 1 moves its left side to
    // -4.
    r.unionOutputExtent(Transform2::fromTranslation(Point2(1, 0)), &extent, &started, true, true);
    EXPECT_TRUE(started);
    expectRect(extent, -4, 0, 20, 10);
}

// The query point is 0.5 from the corner, and the top and right sides are even closer, 0.3 and
// 0.4. A nearest point is therefore in reach, and its absence shows that the vertex suppresses it.
TEST(RectShape, SnapNearACornerGivesTheCornerAndNoNearestPoint)
{
    RectShape r(20, 10);
    const auto near = snapsOf(r, Point2(9.6f, 4.7f), 1.0f);
    EXPECT_TRUE(hasKind(near, SnapCandidate::Vertex));
    EXPECT_FALSE(hasKind(near, SnapCandidate::Nearest));
    for (const SnapCandidate &c : near) {
        if (c.kind == SnapCandidate::Vertex) {
            expectPoint(Point2(c.x, c.y), 10, 5);
            // A corner candidate names neither segment nor shape and leaves the distance at 1e26;
            // a Nearest candidate does carry its shape and segment.
            EXPECT_EQ(c.index, -1);
            EXPECT_EQ(c.shape, nullptr);
            EXPECT_EQ(c.distance, 1e26f);
        }
    }
}

TEST(RectShape, SnapNearAnEdgeGivesItsMidpointOrTheNearestPoint)
{
    RectShape r(20, 10);
    // The point is 0.36 from the midpoint (0, 5). A key point suppresses the nearest point just as
    // a corner does.
    const auto mid = snapsOf(r, Point2(0.3f, 5.2f), 1.0f);
    EXPECT_TRUE(hasKind(mid, SnapCandidate::KeyPoint));
    EXPECT_FALSE(hasKind(mid, SnapCandidate::Nearest));

    // Midpoint and corner are both about 5 units away, so only the nearest point on the top side
    // remains.
    const auto along = snapsOf(r, Point2(5.0f, 5.4f), 1.0f);
    ASSERT_EQ(along.size(), 1);
    EXPECT_EQ(along.at(0).kind, SnapCandidate::Nearest);
    expectPoint(Point2(along.at(0).x, along.at(0).y), 5, 5);
    EXPECT_EQ(along.at(0).shape, &r);
    // The index is that of the primitive: number 2 runs from (-10, 5) to (10, 5).
    EXPECT_EQ(along.at(0).index, 2);

    EXPECT_TRUE(snapsOf(r, Point2(5.0f, 5.4f), 1.0f, SnapCandidate::NoNearest).isEmpty());
    EXPECT_TRUE(snapsOf(r, Point2(30, 30), 1.0f).isEmpty());
}

// The query point is 0.14 from the centre and 0.9 from the closest sides. With radius 0.5 only the
// centre is in reach, so an empty result shows that a mask excluded it.
TEST(RectShape, SnapCentreAndLockedShapes)
{
    RectShape r(2, 2);
    EXPECT_TRUE(hasKind(snapsOf(r, Point2(0.1f, 0.1f), 0.5f), SnapCandidate::Centre));
    EXPECT_FALSE(hasKind(snapsOf(r, Point2(0.1f, 0.1f), 0.5f, SnapCandidate::NoCentre),
                         SnapCandidate::Centre));
    r.setUser(Shape::locked, true);
    // The lock alone does not stop snapping; the caller has to ask for that with SkipLocked.
    EXPECT_FALSE(snapsOf(r, Point2(0.1f, 0.1f), 0.5f).isEmpty());
    EXPECT_TRUE(snapsOf(r, Point2(0.1f, 0.1f), 0.5f, SnapCandidate::SkipLocked).isEmpty());
}

TEST(RectShape, CloneCopiesParametersBaseAndOutline)
{
    RectShape r(20, 10, 2);
    r.translate(Point2(1, 2));
    r.cutOrder = 4;
    // Gives the original an outline, so that the clone has one to copy. The copy must be a
    // separate object, since each shape owns its own.
    r.toPath();
    std::unique_ptr<Shape> copy(r.clone());
    auto *c = static_cast<RectShape *>(copy.get());
    EXPECT_EQ(c->type(), Shape::Kind_Rect);
    EXPECT_FLOAT_EQ(c->halfWidth, 10);
    EXPECT_FLOAT_EQ(c->halfHeight, 5);
    EXPECT_FLOAT_EQ(c->cornerRadius, 2);
    EXPECT_EQ(c->transform, r.transform);
    EXPECT_EQ(c->cutOrder, 4);
    ASSERT_TRUE(c->outline);
    EXPECT_NE(c->outline.get(), r.outline.get());
    EXPECT_EQ(c->toPath()->verts.items(), r.toPath()->verts.items());
}

// The vertices are the axis ends, clockwise from the right with y up. cp1 leads to the next vertex
// and cp2 back to the previous one, offset by k times the radius: 5k = 2.761 vertically, 10k =
// 5.523 horizontally.
TEST(EllipseShape, FourCubicQuartersWithCircleHandles)
{
    EllipseShape e(10, 5);
    PathShape *p = e.toPath();
    ASSERT_EQ(p->verts.size(), 4);
    expectPoint(p->verts.at(0).pos, 10, 0);
    expectPoint(p->verts.at(1).pos, 0, -5);
    expectPoint(p->verts.at(2).pos, -10, 0);
    expectPoint(p->verts.at(3).pos, 0, 5);
    expectPoint(p->verts.at(0).cp1, 10, -5 * k);
    expectPoint(p->verts.at(0).cp2, 10, 5 * k);
    expectPoint(p->verts.at(1).cp1, -10 * k, -5);
    expectPoint(p->verts.at(1).cp2, 10 * k, -5);
    EXPECT_EQ(p->verts.at(2).smooth, 1);
    EXPECT_EQ(primKinds(p), (QVector<int>{1, 1, 1, 1}));
    expectClosedChain(p);
}

// Degenerate ellipses keep all four vertices, so code that indexes them needs no special case.
TEST(EllipseShape, ZeroWidthGivesAVerticalLineAndZeroSizeAPoint)
{
    EllipseShape thin(0, 5);
    PathShape *p = thin.toPath();
    ASSERT_EQ(p->verts.size(), 4);
    for (const PathVertex &v : p->verts) {
        // Exact comparison holds because a zero radius multiplies to exactly zero.
        EXPECT_EQ(v.pos.x, 0.0f);
        EXPECT_EQ(v.cp1.x, 0.0f);
    }
    expectPoint(p->verts.at(1).pos, 0, -5);
    expectPoint(p->verts.at(3).pos, 0, 5);

    EllipseShape dot;
    for (const PathVertex &v : dot.toPath()->verts)
        EXPECT_EQ(v.pos, Point2(0, 0));
    expectRect(dot.boundingBox(), 0, 0, 0, 0);
}

TEST(EllipseShape, RotatedBoundsSampleTheCurveAndControlBoundsHoldTheHandles)
{
    EllipseShape e(10, 5);
    Transform2 t;
    t.rotate(float(M_PI / 4));
    e.setTransform(t);
    // The exact half extent of the rotated ellipse is sqrt((10² + 5²) / 2).
    const float half = std::sqrt(62.5f);
    // half is 7.906. The looser tolerance allows for samples that fall just short of the curve's
    // true extremes.
    expectRect(e.boundingBox(), -half, -half, 2 * half, 2 * half, 2e-3f);

    // Starting at the centre cannot enlarge the box, because the outline is symmetric about it.
    Rect2 handles(Point2(0, 0));
    for (const PathVertex &v : e.toPath()->verts) {
        handles.include(t.map(v.pos));
        handles.include(t.map(v.cp1));
        handles.include(t.map(v.cp2));
    }
    expectRect(e.controlPointBounds(), handles.x, handles.y, handles.width, handles.height);
    // The handle (10, -2.761) maps to x = 12.761 * 0.7071 = 9.02, beyond the curve's own 7.906.
    EXPECT_GT(e.controlPointBounds().width, e.boundingBox().width);
}

TEST(EllipseShape, SizeChangeRefreshesBothBoxes)
{
    EllipseShape e(10, 5);
    // The result is dropped on purpose: once a box has been computed, one kept past the size
    // change would show up below.
    e.boundingBox();
    e.setFloatProperty(3, 40);
    expectRect(e.boundingBox(), -20, -5, 40, 10, 1e-3f);
    // Without rotation the outermost handles lie along the sides of the curve's box, so both boxes
    // are 40 wide.
    EXPECT_NEAR(e.controlPointBounds().width, 40, 1e-3f);
}

// An axis end such as (0, 5) is a Vertex; the curve's point at 45°, (7.071, 3.536), is a KeyPoint
// and suppresses Nearest.
TEST(EllipseShape, SnapPointsOnTheAxesAndDiagonals)
{
    EllipseShape e(10, 5);
    const auto axis = snapsOf(e, Point2(0.2f, 4.9f), 0.5f);
    EXPECT_TRUE(hasKind(axis, SnapCandidate::Vertex));
    const float c = float(std::cos(M_PI / 4));
    const auto diagonal = snapsOf(e, Point2(10 * c, 5 * c + 0.1f), 0.5f);
    EXPECT_TRUE(hasKind(diagonal, SnapCandidate::KeyPoint));
    EXPECT_FALSE(hasKind(diagonal, SnapCandidate::Nearest));
    // About 0.16 off the curve but 1.5 from the axis end (10, 0), so no fixed point is in reach.
    const auto nearest = snapsOf(e, Point2(9.7f, 1.5f), 0.5f);
    ASSERT_TRUE(hasKind(nearest, SnapCandidate::Nearest));
}

// The shifted ellipse covers x 10 to 30 and y -5 to 5. Its centre (20, 0) lies inside that box, so
// starting there adds nothing.
TEST(EllipseShape, OutputExtentStartsAtTheCentreAndAddsTheSamples)
{
    EllipseShape e(10, 5);
    CutSetting layer;
    e.cutSetting = &layer;
    Rect2 extent;
    bool started = false;
    e.unionOutputExtent(Transform2::fromTranslation(Point2(20, 0)), &extent, &started, false,
                        false);
    EXPECT_TRUE(started);
    expectRect(extent, 10, -5, 20, 10, 1e-3f);
}

// Properties 3 and 4 are twice the radii, so setting 30 stores 15. A count of 5 makes 4 the last
// index; index 5, the corner radius of a rectangle, is refused here.
TEST(EllipseShape, PropertiesAreTheDiameters)
{
    EllipseShape e(10, 5);
    EXPECT_EQ(e.propertyCount(), 5);
    float v = 0;
    EXPECT_TRUE(e.getFloatProperty(3, &v));
    EXPECT_FLOAT_EQ(v, 20);
    EXPECT_TRUE(e.getFloatProperty(4, &v));
    EXPECT_FLOAT_EQ(v, 10);
    EXPECT_TRUE(e.setFloatProperty(4, 30));
    EXPECT_FLOAT_EQ(e.radiusY, 15);
    EXPECT_FALSE(e.getFloatProperty(5, &v));
}

TEST(EllipseShape, CloneCopiesTheRadii)
{
    EllipseShape e(3, 4);
    std::unique_ptr<Shape> copy(e.clone());
    auto *c = static_cast<EllipseShape *>(copy.get());
    EXPECT_EQ(c->type(), Shape::Kind_Ellipse);
    EXPECT_FLOAT_EQ(c->radiusX, 3);
    EXPECT_FLOAT_EQ(c->radiusY, 4);
    EXPECT_FALSE(c->outline);   // none was built yet
}

// Vertex 0 sits at 90° - 180°/sides, 60° here, and the others follow clockwise in steps of
// 360°/sides. The last one, at 120°, has the same height as vertex 0, which makes the top edge
// horizontal.
TEST(PolygonShape, HexagonHasHorizontalTopAndBottomEdges)
{
    PolygonShape hex(10, 10, 6);
    PathShape *p = hex.toPath();
    ASSERT_EQ(p->verts.size(), 6);
    expectPoint(p->verts.at(0).pos, 5, 8.660254f);
    expectPoint(p->verts.at(1).pos, 10, 0);
    expectPoint(p->verts.at(2).pos, 5, -8.660254f);
    expectPoint(p->verts.at(3).pos, -5, -8.660254f);
    expectPoint(p->verts.at(4).pos, -10, 0);
    expectPoint(p->verts.at(5).pos, -5, 8.660254f);
    // The parentheses matter: (6, 0) makes six zeros, whereas braces would list the two values 6
    // and 0.
    EXPECT_EQ(primKinds(p), (QVector<int>(6, 0)));
    expectClosedChain(p);
    expectRect(hex.boundingBox(), -10, -8.660254f, 20, 17.320508f);
}

// The start angle is 90° - 45° = 45°. The sizes are radii of the circle through the corners, so h
// is 7.071 and a side is 14.14 long, not 20.
TEST(PolygonShape, FourSidesMakeAnAxisAlignedSquare)
{
    PolygonShape square(10, 10, 4);
    const float h = 10 * float(std::sin(M_PI / 4));
    PathShape *p = square.toPath();
    expectPoint(p->verts.at(0).pos, h, h);
    expectPoint(p->verts.at(1).pos, h, -h);
    expectPoint(p->verts.at(2).pos, -h, -h);
    expectPoint(p->verts.at(3).pos, -h, h);
}

// The vertex count follows the number of sides even at zero size; all six vertices then lie on the
// origin.
TEST(PolygonShape, DefaultHasSixSidesAndZeroSize)
{
    PolygonShape p;
    EXPECT_EQ(p.sides, 6);
    EXPECT_EQ(p.type(), Shape::Kind_Polygon);
    EXPECT_EQ(p.toPath()->verts.size(), 6);
    expectRect(p.boundingBox(), 0, 0, 0, 0);
}

// The accessor of the wrong type returns false and leaves the shape alone: a float write to
// property 5 keeps three sides.
TEST(PolygonShape, SidesOnlyThroughIntegersAndSizesOnlyThroughFloats)
{
    PolygonShape p(10, 10, 6);
    int n = 0;
    float f = 0;
    EXPECT_TRUE(p.getIntProperty(5, &n));
    EXPECT_EQ(n, 6);
    EXPECT_FALSE(p.getFloatProperty(5, &f));
    EXPECT_FALSE(p.getIntProperty(3, &n));
    EXPECT_TRUE(p.getFloatProperty(3, &f));
    EXPECT_FLOAT_EQ(f, 20);

    EXPECT_TRUE(p.setIntProperty(5, 3));
    EXPECT_EQ(p.toPath()->verts.size(), 3);
    EXPECT_FALSE(p.setFloatProperty(5, 8));
    EXPECT_EQ(p.sides, 3);
    EXPECT_TRUE(p.setFloatProperty(4, 40));
    EXPECT_FLOAT_EQ(p.radiusY, 20);

    ShapePropertyInfo info;
    ASSERT_TRUE(p.propertyInfo(5, &info));
    EXPECT_EQ(info.kind, ShapePropertyInfo::Kind_Int);
    // The limits are read through their integer member because the kind is Kind_Int.
    EXPECT_EQ(info.minimum.i, 3);
    EXPECT_EQ(info.maximum.i, 40);
    EXPECT_EQ(info.name, QStringLiteral("Sides"));
}

TEST(PolygonShape, SnapsVerticesMidpointsAndSegments)
{
    PolygonShape hex(10, 10, 6);
    EXPECT_TRUE(hasKind(snapsOf(hex, Point2(9.8f, 0.1f), 0.5f), SnapCandidate::Vertex));
    const auto mid = snapsOf(hex, Point2(0, 8.7f), 0.5f);
    EXPECT_TRUE(hasKind(mid, SnapCandidate::KeyPoint));
    // Vertex and midpoint of the top edge are each 2.5 away, well outside the radius of 0.5, so
    // Nearest is the only candidate.
    const auto along = snapsOf(hex, Point2(2.5f, 8.9f), 0.5f);
    ASSERT_EQ(along.size(), 1);
    EXPECT_EQ(along.at(0).kind, SnapCandidate::Nearest);
    expectPoint(Point2(along.at(0).x, along.at(0).y), 2.5f, 8.660254f);
}

TEST(PolygonShape, OutputExtentAndClone)
{
    PolygonShape hex(10, 10, 6);
    CutSetting layer;
    hex.cutSetting = &layer;
    Rect2 extent;
    bool started = false;
    hex.unionOutputExtent(Transform2(), &extent, &started, false, false);
    expectRect(extent, -10, -8.660254f, 20, 17.320508f);

    std::unique_ptr<Shape> copy(hex.clone());
    auto *c = static_cast<PolygonShape *>(copy.get());
    EXPECT_EQ(c->sides, 6);
    EXPECT_FLOAT_EQ(c->radiusX, 10);
    // The clone refers to the same layer object and does not copy it.
    EXPECT_EQ(c->cutSetting, &layer);
}

} // namespace
