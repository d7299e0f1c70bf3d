// Points, rectangles, paths and groups of paths: extents, unite and the point's JSON form.
#include "ParamTestSupport.h"
#include "SeriObjectPeer.h"

#include "SeriFields.h"
#include "shape/MPointF2d.h"
#include "shape/MultiPathsConcept.h"
#include "shape/PathConcept.h"
#include "shape/PathsConcept.h"
#include "shape/Point2dConcept.h"
#include "shape/Rect2dConcept.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using PointD = Point2dConcept<double>;
using RectD = Rect2dConcept<PointD>;
using PathD = PathConcept<PointD>;
using PathsD = PathsConcept<PathD>;

std::string text(const RectD &r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + ")";
}

PathD path(std::uint8_t kind, std::vector<PointD> points)
{
    PathD p;
    p.kind = kind;
    p.points = std::move(points);
    return p;
}

class GeometryPointJson : public CapturedLogTest
{
};

} // namespace

TEST(GeometryConcept, NewValuesHaveTheirDefaults)
{
    const RectD rect;
    EXPECT_EQ(text(rect), text(RectD(0, 0, -1, -1)));
    EXPECT_TRUE(rect.isEmpty());
    EXPECT_EQ(PathD().kind, 1);
    EXPECT_EQ(PathsD().kind, 0);
    const MPointF2d fromPoint(PointD{1.5, -2.5});
    EXPECT_EQ(fromPoint.x, 1.5);
    EXPECT_EQ(fromPoint.y, -2.5);
    EXPECT_EQ(fromPoint.pointFlag, 0u);
}

TEST(GeometryConcept, ExtentOfPoints)
{
    struct Case
    {
        const char *name;
        std::vector<PointD> points;
        RectD extent;
        bool empty;
    };
    const Case cases[] = {
        {"no points", {}, RectD(0, 0, -1, -1), true},
        {"one point is not empty", {{3, 4}}, RectD(3, 4, 0, 0), false},
        {"points in any order", {{2, -1}, {-3, 5}, {0, 0}}, RectD(-3, -1, 5, 6), false},
        {"points on a line", {{1, 2}, {4, 2}}, RectD(1, 2, 3, 0), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RectD extent = RectD::extentOf(c.points);
        EXPECT_EQ(text(extent), text(c.extent));
        EXPECT_EQ(extent.isEmpty(), c.empty);
        EXPECT_EQ(text(path(1, c.points).extent()), text(c.extent));
    }
}

TEST(GeometryConcept, Unite)
{
    struct Case
    {
        const char *name;
        RectD self;
        RectD other;
        RectD result;
    };
    const Case cases[] = {
        {"overlapping", RectD(0, 0, 2, 2), RectD(1, 1, 3, 3), RectD(0, 0, 4, 4)},
        {"apart, other first", RectD(5, 5, 1, 1), RectD(-1, 0, 1, 2), RectD(-1, 0, 7, 6)},
        {"inside", RectD(0, 0, 10, 10), RectD(2, 2, 1, 1), RectD(0, 0, 10, 10)},
        {"empty takes the other's values", RectD(), RectD(1, 2, 3, 4), RectD(1, 2, 3, 4)},
        {"empty with empty takes the other's values", RectD(0, 0, -1, -1), RectD(7, 8, -2, 5), RectD(7, 8, -2, 5)},
        {"an empty other changes nothing", RectD(1, 1, 2, 2), RectD(9, 9, -1, 3), RectD(1, 1, 2, 2)},
        {"a point's extent counts", RectD(0, 0, 1, 1), RectD(3, 4, 0, 0), RectD(0, 0, 3, 4)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RectD rect = c.self;
        rect.unite(c.other);
        EXPECT_EQ(text(rect), text(c.result));
    }
}

TEST(GeometryConcept, GroupExtentLeavesOutKinds16And17)
{
    PathsD onlyGuides;
    onlyGuides.paths = {path(16, {{0, 0}, {5, 5}}), path(17, {{-1, -1}})};
    EXPECT_EQ(text(onlyGuides.extent()), text(RectD()));
    // Their points are still there to be moved.
    EXPECT_EQ(onlyGuides.paths[0].points.size(), 2u);

    PathsD mixed;
    mixed.paths = {path(16, {{-100, -100}}), path(1, {{0, 0}, {2, 1}}), path(17, {{50, 50}}), path(2, {{1, 3}})};
    EXPECT_EQ(text(mixed.extent()), text(RectD(0, 0, 2, 3)));

    EXPECT_EQ(text(PathsD().extent()), text(RectD()));

    MultiPathsConcept<PathsD> groups;
    groups.push_back(onlyGuides);
    groups.push_back(mixed);
    PathsD far;
    far.paths = {path(1, {{10, -4}})};
    groups.push_back(far);
    EXPECT_EQ(text(groups.extent()), text(RectD(0, -4, 10, 7)));
    EXPECT_EQ(text(MultiPathsConcept<PathsD>().extent()), text(RectD()));
}

TEST(GeometryConcept, MovedFromPathsAreEmpty)
{
    PathsD group;
    group.paths = {path(1, {{0, 0}})};
    PathsD moved = std::move(group);
    EXPECT_EQ(moved.paths.size(), 1u);
    EXPECT_TRUE(group.paths.empty()); // NOLINT(bugprone-use-after-move): the moved-from state is the point
}

namespace {

struct PointHolder
{
    PointD point{1, 2};
    Point2dConcept<int> device{5, 6};
};

const auto kPointHolderFields =
    std::make_tuple(param::field("point", &PointHolder::point), param::field("device", &PointHolder::device));

} // namespace

TEST_F(GeometryPointJson, PointIsReadOnlyAsAWhole)
{
    struct Case
    {
        const char *name;
        const char *json;
        SdkError result;
        double x;
        double y;
    };
    const Case cases[] = {
        {"both numbers", R"({"point":{"x":-3.5,"y":4}})", SdkError_Ok, -3.5, 4},
        {"x without y", R"({"point":{"x":9}})", SdkError_NotFound, 1, 2},
        {"y without x", R"({"point":{"y":9}})", SdkError_NotFound, 1, 2},
        {"y is text", R"({"point":{"x":9,"y":"1"}})", SdkError_WrongType, 1, 2},
        {"not an object", R"({"point":[9,9]})", SdkError_WrongType, 1, 2},
        {"no key", R"({})", SdkError_NotFound, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SeriObjectPeer object(c.json);
        PointD point{1, 2};
        EXPECT_EQ(param::SeriValue<PointD>::load(object, "point", point), c.result);
        EXPECT_EQ(point.x, c.x);
        EXPECT_EQ(point.y, c.y);
    }
}

TEST_F(GeometryPointJson, PointsRoundTripAsFieldsOfARecord)
{
    PointHolder saved;
    saved.point = {0.25, -8};
    saved.device = {-32768, 65535};
    SeriObject object(utils::JsonSave::instance);
    ASSERT_EQ(param::saveFields(object, saved, kPointHolderFields), SdkError_Ok);
    SeriObject point(utils::JsonLoad::instance);
    ASSERT_EQ(object.getSeriObject("point", point), SdkError_Ok);
    EXPECT_EQ(point.keys(), (std::vector<std::string>{"x", "y"}));

    PointHolder loaded;
    ASSERT_EQ(param::loadFields(object, loaded, kPointHolderFields), SdkError_Ok);
    EXPECT_EQ(loaded.point.x, 0.25);
    EXPECT_EQ(loaded.point.y, -8);
    EXPECT_EQ(loaded.device.x, -32768);
    EXPECT_EQ(loaded.device.y, 65535);

    // A device point takes no fraction.
    const SeriObjectPeer fractional(R"({"point":{"x":1,"y":2},"device":{"x":1.5,"y":2}})");
    PointHolder kept;
    EXPECT_EQ(param::loadFields(fractional, kept, kPointHolderFields), SdkError_WrongType);
    EXPECT_EQ(kept.device.x, 5);
}

TEST_F(GeometryPointJson, NonFinitePointIsNotStored)
{
    SeriObject object(utils::JsonSave::instance);
    EXPECT_EQ(param::SeriValue<PointD>::save(object, "point", PointD{1, std::nan("")}), SdkError_InvalidArgument);
    EXPECT_FALSE(object.exist("point"));
}
