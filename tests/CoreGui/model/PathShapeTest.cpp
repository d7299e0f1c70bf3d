// Path shapes: closedness, bounds, extents, hit tests, snapping, keys and clones.
#include "CutSetting.h"
#include "GeometryExpect.h"
#include "PathFixtures.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Builds small paths with makePath, makeSquare and makeArch and checks what PathShape answers
// about them. Closedness and rectangle hits run from tables, where each row becomes its own test,
// while the other tests walk one shape through a sequence of calls. Answers such as closedness are
// cached, so a test that changes vertices or primitives through edit() calls invalidate() before
// it expects new results. Snap tests reduce candidates to their kinds, so a comparison covers both
// the selection and its order.
struct ClosedCase
{
    const char *name;
    // A factory rather than a finished path: gtest copies the parameters, which a unique_ptr would
    // not allow, and every run gets a shape with fresh caches.
    std::function<std::unique_ptr<PathShape>()> make;
    bool closed;
    bool loop;
    bool separate;
};

// gtest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const ClosedCase &c, std::ostream *os)
{
    *os << c.name;
}

// Unequal to itself, so two vertices that hold it do not coincide even when they are written
// alike.
const float nan = std::numeric_limits<float>::quiet_NaN();

// The three flags are closed, loop and separate. Closed demands that pieces join by vertex index;
// loop also accepts different vertices at equal positions. Hence every row that is closed is also
// a loop, but not the reverse.
const ClosedCase closedCases[] = {
    {"Empty", [] { return makePath({}, {}); }, false, false, false},
    {"SingleLine", [] { return makePath({{0, 0}, {0, 0}}, {line(0, 1)}); }, false, false, false},
    {"SingleClosedCubic", [] { return makePath({{0, 0}, {0, 0}}, {cubic(0, 1)}); }, true, true, false},
    {"SingleOpenCubic", [] { return makePath({{0, 0}, {1, 0}}, {cubic(0, 1)}); }, false, false, false},
    {"Square", [] { return makeSquare(); }, true, true, false},
    {"TwoTriangles", [] {
         // Each ring returns to its own first index, 2 to 0 and 5 to 3, so the path is closed
         // although it consists of two pieces.
         return makePath({{0, 0}, {1, 0}, {0, 1}, {5, 5}, {6, 5}, {5, 6}},
                         {line(0, 1), line(1, 2), line(2, 0), line(3, 4), line(4, 5), line(5, 3)});
     }, true, true, true},
    {"SquareEndingOnAnEqualVertex", [] {
         // The last line ends on vertex 4, not on vertex 0. Both lie at (0, 0), so the path is a
         // loop by value but not closed by index.
         return makePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
                         {line(0, 1), line(1, 2), line(2, 3), line(3, 4)});
     }, false, true, false},
    {"OpenChain", [] { return makePath({{0, 0}, {1, 0}, {2, 1}}, {line(0, 1), line(1, 2)}); },
     false, false, false},
    {"BrokenChainBeforeAClosedOne", [] {
         // The first line ends at vertex 1 and the second starts at vertex 2, a different
         // position. The complete triangle that follows does not make up for that open part.
         return makePath({{0, 0}, {1, 0}, {2, 2}, {5, 5}, {6, 5}, {5, 6}},
                         {line(0, 1), line(2, 1), line(3, 4), line(4, 5), line(5, 3)});
     }, false, false, true},
    {"SplitByIndexJoinedByValue", [] {
         // The break between vertices 1 and 2 exists only in the indices, as both lie at (4, 0).
         // It therefore prevents closed, but neither breaks the loop nor makes a separate piece.
         return makePath({{0, 0}, {4, 0}, {4, 0}, {0, 4}},
                         {line(0, 1), line(2, 3), line(3, 0)});
     }, false, true, false},
    {"NanVerticesNeverConnect", [] {
         // The same primitives as the row above, but the two middle vertices now compare unequal,
         // which turns the index break into a real gap.
         return makePath({{0, 0}, {nan, 0}, {nan, 0}, {0, 4}},
                         {line(0, 1), line(2, 3), line(3, 0)});
     }, false, false, true},
    {"IndicesOutOfRange", [] { return makePath({{0, 0}}, {line(0, 7), line(-3, 0), cubic(9, 9)}); },
     false, false, true},
};

class PathClosedness : public testing::TestWithParam<ClosedCase>
{
};

TEST_P(PathClosedness, ByIndexByValueAndPieces)
{
    auto path = GetParam().make();
    EXPECT_EQ(path->isClosed(), GetParam().closed);
    EXPECT_EQ(path->isClosedLoop(), GetParam().loop);
    EXPECT_EQ(path->hasSeparateSubpaths(), GetParam().separate);
    // Asked the other way round, the caches give the same answers.
    path->invalidate();
    EXPECT_EQ(path->isClosedLoop(), GetParam().loop);
    EXPECT_EQ(path->isClosed(), GetParam().closed);
    // Filling follows the strict answer: a path joined only by position, with loop true and closed
    // false, is not fillable.
    EXPECT_EQ(path->isFillable(), GetParam().closed);
}

// The row names become part of the test names, so they must be unique and made of letters and
// digits, without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, PathClosedness, testing::ValuesIn(closedCases),
                         [](const testing::TestParamInfo<ClosedCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(PathShape, ClosednessIsCachedUntilInvalidated)
{
    auto path = makePath({{0, 0}, {1, 0}, {0, 1}}, {line(0, 1), line(1, 2)});
    EXPECT_FALSE(path->isClosed());
    // Adds the missing side 2 to 0. edit() changes the array but leaves the cached answer alone,
    // so the caller has to invalidate.
    path->prims.edit().append(line(2, 0));
    EXPECT_FALSE(path->isClosed());   // not told yet
    path->invalidate();
    EXPECT_TRUE(path->isClosed());
}

TEST(PathShape, EmptyPathHasTheZeroRectAtTheOrigin)
{
    PathShape p;
    // With no vertices there is nothing to move: the rectangle must stay at the origin and not
    // appear at (5, 5).
    p.transform = Transform2::fromTranslation(Point2(5, 5));
    expectRect(p.boundingBox(), 0, 0, 0, 0);
}

TEST(PathShape, BoundsOfLinesInWorldSpace)
{
    auto square = makeSquare();
    // Doubles x, then shifts by (3, -4): x from 0..10 becomes 3..23 and y becomes -4..6, hence a
    // width of 20 and a height of 10.
    square->setTransform(Transform2(2, 0, 0, 1, 3, -4));
    expectRect(square->boundingBox(), 3, -4, 20, 10);
    expectRect(square->controlPointBounds(), 3, -4, 20, 10);

    // The shift applies in world space, after the scaling, so x goes from 3 to 4 and not to 5. The
    // bounds asked for earlier must follow without an explicit invalidate().
    square->translate(Point2(1, 1));
    expectRect(square->boundingBox(), 4, -3, 20, 10);
}

TEST(PathShape, BoundsOfACurveFollowItsExtremaNotItsHandles)
{
    auto arch = makeArch();
    // With the ends at height 0 and the handles at 10, the middle of the cubic is at 3/8 · 10 +
    // 3/8 · 10 = 7.5. Only the control point bounds reach 10.
    expectRect(arch->boundingBox(), 0, 0, 10, 7.5f);
    expectRect(arch->controlPointBounds(), 0, 0, 10, 10);

    // Closed by a line along the base, the top stays at 7.5.
    arch->prims.edit().append(line(1, 0));
    arch->invalidate();
    EXPECT_TRUE(arch->isClosed());
    expectRect(arch->boundingBox(), 0, 0, 10, 7.5f);
}

TEST(PathShape, CurveWithHandlesInsideAddsNoFlattening)
{
    // An S curve whose handles lie within the end points' box.
    auto path = makePath({{0, 0}, {10, 10}}, {cubic(0, 1)});
    QVector<PathVertex> &v = path->verts.edit();
    // The curve leaves its start by cp1 and reaches its end by cp2. The x controls 0, 10, 0, 10
    // give a slope of 30(1 - 2t)², which is not negative, so x stays within 0..10.
    v[0].cp1 = Point2(10, 0);
    v[1].cp2 = Point2(0, 10);
    path->invalidate();
    expectRect(path->boundingBox(), 0, 0, 10, 10);
}

TEST(PathShape, OutputExtentFollowsTheLayerFlags)
{
    CutSetting layer;
    auto square = makeSquare();
    // Deliberately far off: while started is false the first shape must replace this rectangle,
    // not be united with it, or the result would stretch to 101.
    Rect2 extent(100, 100, 1, 1);
    bool started = false;

    square->unionOutputExtent(Transform2(), &extent, &started, false, false);
    EXPECT_FALSE(started);   // no cut setting

    square->cutSetting = &layer;
    layer.doOutput = false;
    square->unionOutputExtent(Transform2(), &extent, &started, false, true);
    EXPECT_FALSE(started);
    // The fourth argument admits a layer whose output is off; the same call with false just above
    // added nothing.
    square->unionOutputExtent(Transform2(), &extent, &started, true, true);
    EXPECT_TRUE(started);
    expectRect(extent, 0, 0, 10, 10);

    layer.doOutput = true;
    layer.frame = false;
    Rect2 framed;
    bool framedStarted = false;
    // Here the last argument is false, so the layer's frame flag decides and the square is left
    // out. The arch below passes true and is counted despite that flag.
    square->unionOutputExtent(Transform2(), &framed, &framedStarted, false, false);
    EXPECT_FALSE(framedStarted);

    auto arch = makeArch();
    arch->cutSetting = &layer;
    // Raised by 20, the arch tops out at 27.5, which extends the square's 0..10. Using its handles
    // would have given 30.
    arch->unionOutputExtent(Transform2::fromTranslation(Point2(0, 20)), &extent, &started, false, true);
    expectRect(extent, 0, 0, 10, 27.5f);
}

TEST(PathShape, PointHitsOnLinesAndCurves)
{
    auto square = makeSquare();
    Shape *hit = nullptr;
    EXPECT_TRUE(square->hitTestPoint(Point2(5, 0.09f), 0.1f, &hit, false));
    EXPECT_EQ(hit, square.get());
    EXPECT_FALSE(square->hitTestPoint(Point2(5, 0.1f), 0.1f, nullptr, false));   // strictly below
    EXPECT_FALSE(square->hitTestPoint(Point2(5, 5), 1.0f, nullptr, false));      // inside, far from edges
    EXPECT_FALSE(square->hitTestPoint(Point2(30, 0), 1.0f, nullptr, false));

    auto arch = makeArch();
    EXPECT_TRUE(arch->hitTestPoint(Point2(5, 7.45f), 0.1f, nullptr, false));
    // Inside the handles' box, yet 1.5 above the curve's top at 7.5, so a tolerance of 0.5 does
    // not reach it.
    EXPECT_FALSE(arch->hitTestPoint(Point2(5, 9.0f), 0.5f, nullptr, false));
    EXPECT_FALSE(arch->hitTestPoint(Point2(5, 2.0f), 0.5f, nullptr, false));
}

TEST(PathShape, HiddenLayerIsHitOnlyWhenAsked)
{
    CutSetting layer;
    layer.hide = true;
    auto square = makeSquare();
    square->cutSetting = &layer;
    EXPECT_FALSE(square->hitTestPoint(Point2(0, 5), 0.5f, nullptr, false));
    // The point lies exactly on the left side, so distance plays no part and only the last
    // argument overrides the hidden layer.
    EXPECT_TRUE(square->hitTestPoint(Point2(0, 5), 0.5f, nullptr, true));
    EXPECT_FALSE(square->hitTestRect(Rect2(-1, -1, 2, 2), false));
    EXPECT_TRUE(square->hitTestRect(Rect2(-1, -1, 2, 2), true));
}

struct RectCase
{
    const char *name;
    Rect2 rect;
    bool square;
    bool arch;
};

void PrintTo(const RectCase &c, std::ostream *os)
{
    *os << c.name;
}

class PathRectHit : public testing::TestWithParam<RectCase>
{
};

TEST_P(PathRectHit, MeetsTheOutline)
{
    EXPECT_EQ(makeSquare()->hitTestRect(GetParam().rect, false), GetParam().square);
    EXPECT_EQ(makeArch()->hitTestRect(GetParam().rect, false), GetParam().arch);
}

INSTANTIATE_TEST_SUITE_P(
        Cases, PathRectHit,
        testing::Values(RectCase{"AroundACorner", Rect2(-1, -1, 2, 2), true, true},
                        RectCase{"AcrossAnEdgeOnly", Rect2(4, -1, 2, 2), true, false},
                        RectCase{"OnTheCurveTop", Rect2(4.9f, 7.3f, 0.2f, 0.4f), false, true},
                        RectCase{"UnderTheCurveTop", Rect2(4.9f, 8.0f, 0.2f, 0.4f), false, false},
                        RectCase{"InsideTheSquare", Rect2(3, 3, 2, 2), false, false},
                        RectCase{"AroundEverything", Rect2(-5, -5, 30, 30), true, true}),
        [](const testing::TestParamInfo<RectCase> &info) { return std::string(info.param.name); });

// Keeps the order of the candidates, so the tests also pin down which kind is offered first.
QVector<int> kinds(const QVector<SnapCandidate> &list)
{
    QVector<int> k;
    for (const SnapCandidate &c : list)
        k.append(c.kind);
    return k;
}

TEST(PathShape, SnapCandidatesNearAVertex)
{
    auto square = makeSquare();
    QVector<SnapCandidate> out;
    square->collectSnapPoints(Point2(9.8f, 0.1f), 1.0f, &out, 0);
    // The vertex, then of each line that passes near its nearest point (the midpoints are
    // too far away).
    ASSERT_EQ(kinds(out), (QVector<int>{2, 6, 6}));
    EXPECT_EQ(out[0].index, 1);
    EXPECT_EQ(out[0].shape, square.get());
    // A vertex candidate carries this large value rather than the real distance, which is about
    // 0.22 here.
    EXPECT_FLOAT_EQ(out[0].distance, 1e26f);
    EXPECT_NEAR(out[1].x, 9.8f, 1e-5f);
    EXPECT_NEAR(out[1].y, 0.0f, 1e-5f);
    EXPECT_EQ(out[1].index, 0);
    EXPECT_NEAR(out[2].x, 10.0f, 1e-5f);
    EXPECT_NEAR(out[2].y, 0.1f, 1e-5f);
    EXPECT_EQ(out[2].index, 1);

    // Beyond the end of a line there is no nearest point on it.
    out.clear();
    // The point projects past x = 10 on the bottom side and below y = 0 on the right side, so only
    // the corner, still within the radius, is left.
    square->collectSnapPoints(Point2(10.2f, -0.1f), 1.0f, &out, 0);
    EXPECT_EQ(kinds(out), (QVector<int>{2}));

    out.clear();
    square->collectSnapPoints(Point2(9.8f, 0.1f), 1.0f, &out, SnapCandidate::NoNearest);
    EXPECT_EQ(kinds(out), (QVector<int>{2}));
}

TEST(PathShape, SnapCentreMidpointAndControlPoints)
{
    auto square = makeSquare();
    QVector<SnapCandidate> out;
    square->collectSnapPoints(Point2(5, 5.5f), 1.0f, &out, 0);
    ASSERT_EQ(kinds(out), (QVector<int>{1}));
    // The centre candidate names no shape, so a reader of the list must allow for null here.
    EXPECT_EQ(out[0].shape, nullptr);

    out.clear();
    square->collectSnapPoints(Point2(5, 0.5f), 1.0f, &out, 0);
    EXPECT_EQ(kinds(out), (QVector<int>{7, 6}));

    auto arch = makeArch();
    out.clear();
    // The point is about 0.28 from the handle at (0, 10); the index reported is that of the vertex
    // owning the handle.
    arch->collectSnapPoints(Point2(0.2f, 9.8f), 1.0f, &out, SnapCandidate::NoCentre);
    ASSERT_EQ(kinds(out), (QVector<int>{4}));
    EXPECT_EQ(out[0].index, 0);

    out.clear();
    arch->collectSnapPoints(Point2(5, 7.4f), 0.5f, &out, 0);
    EXPECT_EQ(kinds(out), (QVector<int>{7, 6}));
}

TEST(PathShape, MidpointAndNearestPointAreSwitchedOffApart)
{
    struct Row { int mask; QVector<int> kinds; };
    // For the point used below, (5, 0) is both the midpoint and the nearest point of the bottom
    // side, so each mask bit removes exactly one of the two candidates.
    const Row rows[] = {
        {0, {7, 6}},
        {SnapCandidate::NoNearest, {7}},
        {SnapCandidate::NoMidpoints, {6}},
        {SnapCandidate::NoNearest | SnapCandidate::NoMidpoints, {}},
    };
    auto square = makeSquare();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.mask);
        QVector<SnapCandidate> out;
        square->collectSnapPoints(Point2(5, 0.5f), 1.0f, &out, r.mask);
        EXPECT_EQ(kinds(out), r.kinds);
    }
}

TEST(PathShape, LockedShapeOffersNothingWhenAskedToSkipLocked)
{
    auto square = makeSquare();
    square->setUser(Shape::locked, true);
    QVector<SnapCandidate> out;
    // The point sits on a corner, so an empty list can only come from the lock. The call without
    // the flag shows that a locked shape still offers its points otherwise.
    square->collectSnapPoints(Point2(0, 0), 1.0f, &out, SnapCandidate::SkipLocked);
    EXPECT_TRUE(out.isEmpty());
    square->collectSnapPoints(Point2(0, 0), 1.0f, &out, 0);
    EXPECT_FALSE(out.isEmpty());
}

TEST(PathShape, PrimitiveKeyIsTheMd5OfLittleEndianTriples)
{
    const QVector<PathPrim> prims = {cubic(2, 3), line(-1, 0x01020304)};
    const QByteArray bytes = QByteArray::fromHex("010000000200000003000000"
                                                 "00000000ffffffff04030201");
    EXPECT_EQ(PathShape::hashPrims(prims), QCryptographicHash::hash(bytes, QCryptographicHash::Md5));
    // No primitives give an empty key, not the MD5 of zero bytes.
    EXPECT_TRUE(PathShape::hashPrims({}).isEmpty());
}

TEST(PathShape, VertexKeyCoversPositionsHandlesAndTheSmoothByte)
{
    // Hashed as 25 bytes: six floats in the order of these arguments, then one byte for smooth.
    // Padding in the struct must not enter the key.
    const PathVertex v(Point2(1, 2), Point2(-2, 0.5f), Point2(0, 4), 1);
    const QByteArray bytes = QByteArray::fromHex("0000803f" "00000040" "000000c0" "0000003f"
                                                 "00000000" "00008040" "01");
    EXPECT_EQ(PathShape::hashVerts({v}), QCryptographicHash::hash(bytes, QCryptographicHash::Md5));

    PathVertex corner = v;
    corner.smooth = 0;
    EXPECT_NE(PathShape::hashVerts({v}), PathShape::hashVerts({corner}));
    EXPECT_TRUE(PathShape::hashVerts({}).isEmpty());
}

TEST(PathShape, VertexEqualityIsIeee)
{
    PathVertex a(Point2(1, 1));
    PathVertex b = a;
    EXPECT_EQ(a, b);
    // Comparing raw memory would fail both halves of this test: it would tell -0.0 from 0.0 and
    // find two identical NaNs equal.
    b.cp2.y = -0.0f;
    a.cp2.y = 0.0f;
    EXPECT_EQ(a, b);
    a.pos.x = nan;
    b.pos.x = nan;
    EXPECT_NE(a, b);
}

TEST(PathShape, CloneSharesDataUntilEdited)
{
    auto src = makeSquare();
    src->startV = 2;
    src->direction = 1;
    // All eight low bits are set to show which survive cloning: of 255 the copy keeps 1 + 4 + 8 =
    // 13.
    src->planFlags = 0xFF;
    src->planValue = 0.5f;
    src->planIndex = 7;
    src->scanAngle = -135.0f;
    src->setUser(Shape::selected, true);
    src->setTabs({Point2(5, 0)}, true);

    // clone() returns a plain pointer to the base type that the caller must own, hence the cast
    // and the unique_ptr.
    std::unique_ptr<PathShape> copy(static_cast<PathShape *>(src->clone()));
    EXPECT_TRUE(copy->prims.sharesWith(src->prims));
    EXPECT_TRUE(copy->verts.sharesWith(src->verts));
    EXPECT_EQ(copy->prims.pool, nullptr);
    EXPECT_EQ(copy->startV, 2);
    EXPECT_EQ(copy->direction, 1);
    EXPECT_EQ(copy->planFlags, 1 | 4 | 8);
    EXPECT_EQ(copy->planIndex, 7);
    EXPECT_FLOAT_EQ(copy->scanAngle, -135.0f) << "a repeated scan pass keeps its angle";
    // User flags are not copied wholesale: the selection is dropped, while the manual tabs flag
    // goes along with the tabs.
    EXPECT_FALSE(copy->testUser(Shape::selected));
    EXPECT_EQ(copy->tabs[0], src->tabs[0]);
    EXPECT_TRUE(copy->testUser(Shape::manualTabs));

    // Writing detaches the copy's vertex array first, so the source keeps its corner at (0, 0)
    // while the copy's box grows to -5..10, 15 wide.
    copy->verts.edit()[0].pos = Point2(-5, -5);
    copy->invalidate();
    EXPECT_FALSE(copy->verts.sharesWith(src->verts));
    EXPECT_EQ(src->verts.at(0).pos, Point2(0, 0));
    expectRect(src->boundingBox(), 0, 0, 10, 10);
    expectRect(copy->boundingBox(), -5, -5, 15, 15);
}

TEST(PathShape, GeometryWithBadIndicesIsSkippedNotRead)
{
    // Only the first line refers to existing vertices; index 5 and index -1 lie outside the array
    // of two. The box, hits and snap points must therefore come from that line alone, which has a
    // height of 0.
    auto path = makePath({{0, 0}, {4, 0}}, {line(0, 1), line(1, 5), cubic(-1, 0)});
    expectRect(path->boundingBox(), 0, 0, 4, 0);
    EXPECT_TRUE(path->hitTestPoint(Point2(2, 0), 0.1f, nullptr, false));
    EXPECT_FALSE(path->hitTestRect(Rect2(10, 10, 1, 1), false));
    QVector<SnapCandidate> out;
    path->collectSnapPoints(Point2(2, 0), 1, &out, 0);
    EXPECT_FALSE(out.isEmpty());
}

} // namespace
