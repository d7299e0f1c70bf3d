// The signed area that tells a closed path's orientation, against hand-computed areas: a path
// of fewer than two primitives has none, even a curve that comes back to its start.
#include "PathFixtures.h"
#include "PathShape.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

TEST(PathSignedArea, FollowsTheOrientationAndNeedsTwoPrimitives)
{
    const struct
    {
        const char *name;
        std::function<std::unique_ptr<PathShape>()> make;
        float area; // mm², y up: counter-clockwise is positive
    } cases[] = {
        {"square, counter-clockwise", [] { return makeSquare(); }, 100.0f},
        {"square, clockwise",
         [] {
             return makePath({{0, 0}, {0, 10}, {10, 10}, {10, 0}},
                             {line(0, 1), line(1, 2), line(2, 3), line(3, 0)});
         },
         -100.0f},
        // Half of the 10 x 5 box: 25.
        {"open right triangle, the closing side counted",
         [] { return makePath({{0, 0}, {10, 0}, {10, 5}}, {line(0, 1), line(1, 2)}); }, 25.0f},
        {"one line", [] { return makePath({{0, 0}, {10, 0}}, {line(0, 1)}); }, 0.0f},
        // A loop of one cubic from (0,0) back to (0,0): it encloses a drop, but one primitive
        // has no area.
        {"one closed cubic",
         [] {
             auto p = std::make_unique<PathShape>();
             p->verts.edit() = {PathVertex(Point2(0, 0), Point2(10, 10), Point2(-10, 10))};
             p->prims.edit() = {cubic(0, 0)};
             p->invalidate();
             return p;
         },
         0.0f},
        {"no primitive", [] { return makePath({{1, 1}}, {}); }, 0.0f},
    };
    for (const auto &c : cases) {
        const std::unique_ptr<PathShape> path = c.make();
        EXPECT_NEAR(path->signedArea(), c.area, 1e-3f) << c.name;
    }
}
