/*
 * Checks the search for slots, notches and tabs of one size and their change to another, here from
 * 2 to 3 with a tolerance of 0.1. The fixture's resize() runs the steps in the order they depend
 * on: analyzeShapes(), the mode, scanSlots(), then resizedShapes(), which fills a list parallel to
 * the input. An entry of that list is either the original pointer or a changed copy, and the tests
 * tell the two apart by comparing pointers. Originals and copies are both owned by the fixture.
 * Two parameterized suites cover rectangles by their world size and plate outlines by depth,
 * direction and mode.
 */
#include "GeometryFixtures.h"

#include "RectShape.h"
#include "SlotResizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

class SlotResizing : public testing::Test
{
protected:
    SlotResizing()
    {
        setting.setLayer(new CutLayer(0, QColor(Qt::black), 1, true));
        // The numbers used below follow from these: sides from 1.9 to 2.1 match, a side of exactly
        // 2 is scaled by 1.5, and a notch moves by 0.5 on each side.
        resizer.oldSize = 2.0f;
        resizer.newSize = 3.0f;
        resizer.tolerance = 0.1f;
    }
    ~SlotResizing() override
    {
        // This body runs before the members are destroyed, so the copies go while the cut setting
        // and the originals still exist.
        for (Shape *s : qAsConst(made))
            delete s;
    }

    Shape *own(Shape *s)
    {
        // The shape gets a plain pointer to the fixture's setting, and the fixture takes over the
        // shape. A test must not delete what it passes in here.
        s->cutSetting = &setting;
        shapes.emplace_back(s);
        return s;
    }
    RectShape *rect(float w, float h)
    {
        auto *r = new RectShape(w, h);
        r->invalidate();
        return static_cast<RectShape *>(own(r));
    }
    // Scans the shapes in the mode and keeps the copies it makes.
    bool resize(const QVector<Shape *> &shapes, int mode, QVector<Shape *> &out)
    {
        // The parameter hides the member of the same name, so just the shapes handed in are
        // examined, not everything the fixture owns.
        resizer.analyzeShapes(shapes);
        resizer.mode = mode;
        resizer.scanSlots();
        const bool any = resizer.resizedShapes(out);
        // Position i of out belongs to position i of shapes, so out must not be longer than the
        // input. A different pointer means a copy, which is kept for deletion; an unchanged entry
        // is already owned and would be deleted twice if it were added.
        for (int i = 0; i < out.size(); ++i) {
            if (out.at(i) != shapes.at(i))
                made.append(out.at(i));
        }
        return any;
    }

    // Declared before shapes on purpose of lifetime: members are destroyed in reverse order, so
    // the setting outlives the shapes that point to it.
    CutSetting setting;
    std::vector<std::unique_ptr<Shape>> shapes;
    SlotResizer resizer;
    QVector<Shape *> made;
};

// Width and height of a shape's world bounds.
Point2 sizeOf(Shape *s)
{
    const Rect2 b = s->boundingBox();
    return {b.width, b.height};
}

TEST_F(SlotResizing, ARectangleOfTheOldWidthTakesTheNewOneAboutItsCentre)
{
    RectShape *r = rect(2.0f, 10.0f);
    // The offset separates scaling about the shape's centre from scaling about the origin, which
    // would move the centre from 5 to 7.5.
    r->transform.dx = 5.0f;
    r->invalidate();
    QVector<Shape *> out;
    ASSERT_TRUE(resize({r}, SlotResizer::Mode_SlotWidth, out));
    ASSERT_EQ(resizer.foundSlots.size(), 1);
    EXPECT_TRUE(resizer.foundSlots.at(0).isRectangle);
    EXPECT_FLOAT_EQ(resizer.foundSlots.at(0).scale, 1.5f);
    // A changed shape must come back as a new object, since the original is measured again at the
    // end and has to be 2 wide still.
    ASSERT_NE(out.at(0), r);
    EXPECT_NEAR(sizeOf(out.at(0)).x, 3.0f, 1e-4);
    EXPECT_NEAR(sizeOf(out.at(0)).y, 10.0f, 1e-4);
    EXPECT_NEAR(out.at(0)->boundingBox().center().x, 5.0f, 1e-4);
    // The original is not changed.
    EXPECT_NEAR(sizeOf(r).x, 2.0f, 1e-4);
}

struct RectCase
{
    const char *name;
    float w, h;
    float scaleX, shear;
    bool found;
    // Measured along x whichever side matched. It is ignored when found is false.
    float newWorldWidth;   // of the copy, when found
};

// GoogleTest finds this overload by the argument's type and prints the case name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const RectCase &c, std::ostream *os)
{
    *os << c.name;
}

class SlotRectangles : public SlotResizing, public testing::WithParamInterface<RectCase>
{
};

// A side within the tolerance of the old size either way is a slot; a narrower rectangle is
// not (a small engraved square must keep its size). Sizes are world sizes.
TEST_P(SlotRectangles, MatchByTheirWorldSides)
{
    const RectCase &c = GetParam();
    RectShape *r = rect(c.w, c.h);
    Transform2 t;
    // The rectangle keeps its own w and h, and the scale changes just its world size. A width of 1
    // scaled by 2 must therefore match the old size 2.
    t.scale(c.scaleX, 1.0f);
    if (c.shear != 0.0f)
        t.setShear(c.shear, 0.0f);
    r->setTransform(t);
    QVector<Shape *> out;
    EXPECT_EQ(resize({r}, SlotResizer::Mode_SlotWidth, out), c.found) << c.name;
    if (c.found)
        EXPECT_NEAR(sizeOf(out.at(0)).x, c.newWorldWidth, 1e-3) << c.name;
    else
        EXPECT_EQ(out, QVector<Shape *>{r}) << c.name;
}

// The row with 2.05 expects exactly 3, so the factor comes from the measured side, 3 / 2.05, and
// not from 3 / 2, which would give 3.075. In the row 10 x 2 the height is the matching side, so
// the width stays 10. The sheared rectangle has the right w but is no longer a rectangle in the
// world, so it is left alone.
INSTANTIATE_TEST_SUITE_P(
        Sizes, SlotRectangles,
        testing::Values(RectCase{"narrower", 1.0f, 10.0f, 1.0f, 0.0f, false, 0.0f},
                        RectCase{"withinTolerance", 2.05f, 10.0f, 1.0f, 0.0f, true, 3.0f},
                        RectCase{"heightMatches", 10.0f, 2.0f, 1.0f, 0.0f, true, 10.0f},
                        RectCase{"scaledToTheOldSize", 1.0f, 10.0f, 2.0f, 0.0f, true, 3.0f},
                        RectCase{"sheared", 2.0f, 10.0f, 1.0f, 0.3f, false, 0.0f}),
        [](const testing::TestParamInfo<RectCase> &info) { return info.param.name; });

TEST_F(SlotResizing, RectanglesAreNoNotchesInTheDepthModes)
{
    // The same 2 x 10 rectangle is a slot in the width mode, so it is the mode that rules it out
    // here and not its size.
    RectShape *r = rect(2.0f, 10.0f);
    QVector<Shape *> out;
    EXPECT_FALSE(resize({r}, SlotResizer::Mode_SlotDepth, out));
    EXPECT_FALSE(resize({r}, SlotResizer::Mode_TabHeight, out));
}

TEST_F(SlotResizing, AFourSidedPathOfTheOldWidthIsStretchedAlongItsSides)
{
    // 2 x 10, turned by 90 degrees in its vertices.
    Shape *p = own(newPolyline({{0, 0}, {10, 0}, {10, 2}, {0, 2}}, true));
    QVector<Shape *> out;
    ASSERT_TRUE(resize({p}, SlotResizer::Mode_SlotWidth, out));
    // Side 1 runs from (10, 0) to (10, 2) and is the first one of length 2. Stretching along it
    // takes y from 0..2 to -0.5..2.5, which keeps the centre at 1 and the length of 10.
    EXPECT_EQ(resizer.foundSlots.at(0).index, 1);
    EXPECT_NEAR(sizeOf(out.at(0)).x, 10.0f, 1e-4);
    EXPECT_NEAR(sizeOf(out.at(0)).y, 3.0f, 1e-4);
    EXPECT_NEAR(out.at(0)->boundingBox().center().y, 1.0f, 1e-4);
}

// A 20 x 20 counter-clockwise plate with a feature in its top edge between x = 9 and 11:
// a notch of the given depth (negative: a tab of that height).
PathShape *plate(float depth, bool clockwise = false)
{
    const float y = 20.0f - depth;
    std::vector<Point2> points = {{0, 0}, {20, 0}, {20, 20}, {11, 20}, {11, y}, {9, y}, {9, 20}, {0, 20}};
    // Reversing the points keeps the outline but flips the sense of each turn, so a notch turns
    // the way a tab does in the other direction.
    if (clockwise)
        std::reverse(points.begin(), points.end());
    auto *path = new PathShape;
    for (Point2 p : points)
        path->verts.edit().append(PathVertex(p));
    for (int i = 0; i < 8; ++i)
        path->prims.edit().append(PathPrim{PathPrim::Line, i, (i + 1) % 8});
    path->invalidate();
    return path;
}

float vertexX(Shape *s, Point2 near)
{
    auto *path = static_cast<PathShape *>(s);
    float best = 1e9f;
    float x = 0.0f;
    for (const PathVertex &v : path->verts.items()) {
        // Nearness is the sum of the x and y distances. Looking a vertex up by place rather than
        // by index also works for the reversed outlines.
        const float d = std::fabs(v.pos.y - near.y) + std::fabs(v.pos.x - near.x);
        if (d < best) {
            best = d;
            x = v.pos.x;
        }
    }
    return x;
}

TEST_F(SlotResizing, ANotchWidensByHalfTheChangeOnEachSide)
{
    Shape *p = own(plate(5.0f));
    QVector<Shape *> out;
    ASSERT_TRUE(resize({p}, SlotResizer::Mode_SlotWidth, out));
    ASSERT_EQ(resizer.foundSlots.size(), 1);
    EXPECT_EQ(resizer.foundSlots.at(0).index, 4);
    EXPECT_EQ(resizer.foundSlots.at(0).kind, 0);
    auto *copy = static_cast<PathShape *>(out.at(0));
    const QVector<PathVertex> &v = copy->verts.items();
    ASSERT_EQ(v.size(), 8);
    EXPECT_NEAR(v.at(3).pos.x, 11.5f, 1e-4);
    EXPECT_NEAR(v.at(4).pos.x, 11.5f, 1e-4);
    EXPECT_NEAR(v.at(5).pos.x, 8.5f, 1e-4);
    EXPECT_NEAR(v.at(6).pos.x, 8.5f, 1e-4);
    EXPECT_NEAR(v.at(4).pos.y, 15.0f, 1e-4);
    // A 5 mm deep notch has no sides of the old size.
    EXPECT_FALSE(resize({p}, SlotResizer::Mode_SlotDepth, out));
}

struct FeatureCase
{
    const char *name;
    float depth;        // negative: a tab
    bool clockwise;
    int mode;
    bool found;
    // Read just when found is true; the other rows carry 0 as a filler.
    float newY;         // of the feature's bottom in the copy
};

void PrintTo(const FeatureCase &c, std::ostream *os)
{
    *os << c.name;
}

class SlotFeatures : public SlotResizing, public testing::WithParamInterface<FeatureCase>
{
};

// Notches are found in the depth mode and tabs in the tab mode, whichever way the outline runs.
TEST_P(SlotFeatures, AreFoundByTheirSidesInTheirOwnMode)
{
    const FeatureCase &c = GetParam();
    Shape *p = own(plate(c.depth, c.clockwise));
    QVector<Shape *> out;
    EXPECT_EQ(resize({p}, c.mode, out), c.found) << c.name;
    if (!c.found)
        return;
    ASSERT_EQ(resizer.foundSlots.size(), 1) << c.name;
    EXPECT_EQ(resizer.foundSlots.at(0).kind, 1) << c.name;
    const float oldY = 20.0f - c.depth;
    // Both corners of the old bottom must have moved. If one stayed behind, the bottom would be
    // slanted.
    for (const PathVertex &v : static_cast<PathShape *>(out.at(0))->verts.items()) {
        EXPECT_NE(v.pos.y, oldY) << c.name;
    }
    EXPECT_NEAR(vertexX(out.at(0), Point2(11.0f, c.newY)), 11.0f, 1e-4) << c.name;
    // The check of x above takes the nearest vertex, however far away it is, and the mouth at (11,
    // 20) would satisfy it too. This loop makes sure that a vertex really lies at the new depth.
    bool reached = false;
    for (const PathVertex &v : static_cast<PathShape *>(out.at(0))->verts.items())
        reached = reached || std::fabs(v.pos.y - c.newY) < 1e-4f;
    EXPECT_TRUE(reached) << c.name;
}

// The change of 1 goes into the depth: a notch of 2 becomes 3 deep, 20 - 3 = 17, and a tab becomes
// 3 high, 20 + 3 = 23. The clockwise rows expect the same as the others, so the search must take
// the direction of the outline into account.
INSTANTIATE_TEST_SUITE_P(
        Outlines, SlotFeatures,
        testing::Values(
                FeatureCase{"notchInDepthMode", 2.0f, false, SlotResizer::Mode_SlotDepth, true, 17.0f},
                FeatureCase{"notchInTabMode", 2.0f, false, SlotResizer::Mode_TabHeight, false, 0.0f},
                FeatureCase{"tabInTabMode", -2.0f, false, SlotResizer::Mode_TabHeight, true, 23.0f},
                FeatureCase{"tabInDepthMode", -2.0f, false, SlotResizer::Mode_SlotDepth, false, 0.0f},
                FeatureCase{"clockwiseTab", -2.0f, true, SlotResizer::Mode_TabHeight, true, 23.0f},
                FeatureCase{"clockwiseTabInDepthMode", -2.0f, true, SlotResizer::Mode_SlotDepth, false, 0.0f},
                FeatureCase{"clockwiseNotch", 2.0f, true, SlotResizer::Mode_SlotDepth, true, 17.0f}),
        [](const testing::TestParamInfo<FeatureCase> &info) { return info.param.name; });

TEST_F(SlotResizing, NotchesBesideCurvesAreNotFoundButACurvedBottomIs)
{
    PathShape *sides = plate(2.0f);
    sides->prims.edit()[3].kind = PathPrim::Cubic;
    own(sides);
    QVector<Shape *> out;
    EXPECT_FALSE(resize({sides}, SlotResizer::Mode_SlotDepth, out));

    PathShape *bottom = plate(2.0f);
    bottom->prims.edit()[4].kind = PathPrim::Cubic;
    own(bottom);
    EXPECT_TRUE(resize({bottom}, SlotResizer::Mode_SlotDepth, out));
}

TEST_F(SlotResizing, NothingFoundGivesTheShapesBack)
{
    // The sides are 10 and 5 long, far from the old size 2. The list must then hold the same two
    // pointers, so there is nothing to delete.
    Shape *a = own(newSquare(0, 0, 10));
    RectShape *b = rect(5.0f, 5.0f);
    QVector<Shape *> out;
    EXPECT_FALSE(resize({a, b}, SlotResizer::Mode_SlotWidth, out));
    EXPECT_EQ(out, (QVector<Shape *>{a, b}));
    EXPECT_TRUE(resizer.foundSlots.isEmpty());
}

TEST_F(SlotResizing, SeveralNotchesOfOneShapeShareOneCopy)
{
    // Two notches 2 wide, 5 deep in the top edge.
    auto *path = newPolyline({{0, 0}, {30, 0}, {30, 20}, {21, 20}, {21, 15}, {19, 15}, {19, 20},
                              {11, 20}, {11, 15}, {9, 15}, {9, 20}, {0, 20}},
                             true);
    own(path);
    QVector<Shape *> out;
    ASSERT_TRUE(resize({path}, SlotResizer::Mode_SlotWidth, out));
    EXPECT_EQ(resizer.foundSlots.size(), 2);
    // Both notches must be applied to the same copy; with one copy per notch, the single entry in
    // out could show just one of them widened.
    EXPECT_EQ(made.size(), 1);
    const QVector<PathVertex> &v = static_cast<PathShape *>(out.at(0))->verts.items();
    // The notch between 19 and 21 becomes 18.5 to 21.5, the one between 9 and 11 becomes 8.5 to
    // 11.5.
    EXPECT_NEAR(v.at(3).pos.x - v.at(6).pos.x, 3.0f, 1e-4);
    EXPECT_NEAR(v.at(7).pos.x - v.at(10).pos.x, 3.0f, 1e-4);
}

} // namespace
