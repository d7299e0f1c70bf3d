#include "shape/BezierPath.h"
#include "shape/Matrix2d.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using P = Point2dConcept<double>;

// Every meaningful and stored slot, so a reversal or transform that touches the wrong slot shows.
std::vector<double> slotsOf(const BezierPath &path)
{
    std::vector<double> values;
    for (const BezierSegment &segment : path) {
        values.push_back(static_cast<double>(segment.degree));
        for (const P &p : segment.points) {
            values.push_back(p.x);
            values.push_back(p.y);
        }
    }
    return values;
}

std::vector<double> slotsOf(const BezierPaths &paths)
{
    std::vector<double> values;
    for (const BezierPath &path : paths) {
        const std::vector<double> one = slotsOf(path);
        values.push_back(-1.0);
        values.insert(values.end(), one.begin(), one.end());
    }
    return values;
}

// A then B: A of degree 1 (a0, a1), B of degree 3 (b0 to b3).
BezierPath twoSegments()
{
    return BezierPath{BezierSegment(1, {1, 10}, {2, 20}, {99, 99}, {98, 98}),
                      BezierSegment(3, {3, 30}, {4, 40}, {5, 50}, {6, 60})};
}

TEST(BezierPathShape, ReverseRunsFromTheOldEndToTheOldStart)
{
    BezierPath path = twoSegments();
    path.reverse();
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0].degree, 3u);
    EXPECT_EQ(path[0].points[0].x, 6.0);
    EXPECT_EQ(path[0].points[1].x, 5.0);
    EXPECT_EQ(path[0].points[3].x, 3.0);
    EXPECT_EQ(path[1].points[0].x, 2.0);
    EXPECT_EQ(path[1].points[1].x, 1.0);
    EXPECT_EQ(path[1].points[2].x, 99.0);
    path.reverse();
    EXPECT_EQ(slotsOf(path), slotsOf(twoSegments()));

    BezierPaths set{twoSegments(), BezierPath(1)};
    const std::vector<double> before = slotsOf(set);
    set.reverse();
    EXPECT_EQ(set[0].size(), 1u);
    EXPECT_EQ(set[1][0].points[0].x, 6.0);
    set.reverse();
    EXPECT_EQ(slotsOf(set), before);
}

TEST(BezierPathShape, SetDegreeGivesEverySegmentTheDegreeOrNone)
{
    struct Case
    {
        std::uint64_t n;
        std::uint64_t first, second;
    };
    for (const Case c : {Case{2, 2, 2}, Case{4, 1, 3}, Case{0, 0, 0}}) {
        BezierPath path = twoSegments();
        path.setDegree(c.n);
        EXPECT_EQ(path[0].degree, c.first) << c.n;
        EXPECT_EQ(path[1].degree, c.second) << c.n;
        EXPECT_EQ(path[1].points[3].x, 6.0) << "the points stay: " << c.n;
        BezierPaths set{twoSegments(), twoSegments()};
        set.setDegree(c.n);
        EXPECT_EQ(set[1][0].degree, c.first) << c.n;
        EXPECT_EQ(set[1][1].degree, c.second) << c.n;
    }
}

TEST(BezierPathShape, TheConstTransformLeavesItsObjectAndMapsTheCopy)
{
    const Matrix2d shift = Matrix2d::make(1, 0, 0, 1, 100, 0);
    const BezierPaths set{twoSegments()};
    const BezierPaths mapped = set.postTransform(shift);
    EXPECT_EQ(slotsOf(set), slotsOf(BezierPaths{twoSegments()}));
    EXPECT_EQ(mapped[0][0].points[1].x, 102.0);
    // Slots beyond a segment's degree are not mapped.
    EXPECT_EQ(mapped[0][0].points[2].x, 99.0);
    EXPECT_EQ(mapped[0][1].points[3].x, 106.0);

    const BezierPath path = twoSegments();
    EXPECT_EQ(slotsOf(path.postTransform(shift)), slotsOf(mapped[0]));
    EXPECT_EQ(path[0].points[0].x, 1.0);
    BezierPath inPlace = twoSegments();
    EXPECT_EQ(&inPlace.postTransform(shift), &inPlace);
    EXPECT_EQ(slotsOf(inPlace), slotsOf(mapped[0]));
}

TEST(BezierPathShape, EmptyContainersAndNewSegments)
{
    BezierPath empty;
    empty.reverse();
    empty.setDegree(2);
    empty.postTransform(Matrix2d::make(2, 0, 0, 2, 0, 0));
    EXPECT_TRUE(empty.empty());
    BezierPaths none(2);
    none.reverse();
    ASSERT_EQ(none.size(), 2u);
    EXPECT_TRUE(none[0].empty());

    const BezierPath fresh(3);
    ASSERT_EQ(fresh.size(), 3u);
    EXPECT_EQ(fresh[2].type, SegmentType_Bezier);
    EXPECT_EQ(fresh[2].degree, 0u);
    EXPECT_THROW(fresh.at(3), std::out_of_range);

    BezierPath source = twoSegments();
    BezierPath taken(std::move(source));
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(taken.size(), 2u);
}

} // namespace
