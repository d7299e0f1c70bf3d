// Shapes turned into world-space polylines, split into separate paths, and sampled along.
#include "ArrayShape.h"
#include "BitmapFixtures.h"
#include "CutSetting.h"
#include "DocumentFixtures.h"
#include "EllipseShape.h"
#include "GroupShape.h"
#include "PathFixtures.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "RectShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Compares each axis on its own, so two points may be up to tol apart in x and in y at once.
bool closeTo(Point2 a, Point2 b, float tol = 1e-4f)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// An empty path also passes, which is why the callers check the number of primitives separately.
bool allLines(const PathShape &p)
{
    for (const PathPrim &prim : p.prims)
        if (prim.kind != PathPrim::Line)
            return false;
    return true;
}

} // namespace

// The conversion bakes all placement into the vertices, so the result has an identity transform.
// Layer and cut order are taken over, and the group that held the rectangle is remembered in
// sourceGroup.
TEST(ShapeConvert, RotatedRectangleInTranslatedGroupGivesItsWorldCorners)
{
    CutSetting setting;
    auto *rect = new RectShape(20.0f, 10.0f);
    rect->cutSetting = &setting;
    rect->cutOrder = 7;
    rect->powerScale = 0.6f;
    Transform2 turn;
    turn.setRotation(30.0f * 3.14159265f / 180.0f);
    rect->setTransform(turn);
    GroupShape group;
    group.setTransform(Transform2::fromTranslation(Point2(100, 50)));
    group.addChild(rect, true);

    std::unique_ptr<PathShape> p(rect->makePath(0.01f, Transform2()));
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->transform.isIdentity());
    // The power scale moves from the shape to its vertices: the path itself goes back to 1, and
    // the 0.6 turns up in the control point fields, which straight lines do not need for their
    // shape.
    EXPECT_EQ(p->powerScale, 1.0f);
    EXPECT_EQ(p->cutSetting, &setting);
    EXPECT_EQ(p->cutOrder, 7);
    EXPECT_EQ(p->sourceGroup, &group);
    ASSERT_EQ(p->verts.size(), 4);
    ASSERT_EQ(p->prims.size(), 4);
    EXPECT_TRUE(allLines(*p));
    EXPECT_TRUE(p->isClosed());

    // The rectangle is centred on its own origin, so 20 by 10 gives corners at plus or minus 10
    // and 5.
    const Point2 corners[] = {{-10, -5}, {10, -5}, {10, 5}, {-10, 5}};
    for (Point2 c : corners) {
        // The rectangle's own turn comes first and the group's shift second.
        const Point2 world = turn.map(c) + Point2(100, 50);
        // Looks for the corner among all vertices, because the test does not depend on which
        // corner the path starts at.
        bool found = false;
        for (const PathVertex &v : p->verts)
            found = found || closeTo(v.pos, world);
        EXPECT_TRUE(found) << world.x << ", " << world.y;
    }
    for (const PathVertex &v : p->verts) {
        EXPECT_EQ(v.cp1, Point2(0.6f, 0.0f));
        EXPECT_EQ(v.cp2, Point2(0.6f, 0.0f));
    }
}

// The order of the two transforms shows in the numbers. The tab at (5, 0) is first doubled to (10,
// 0) and then shifted to (11, -1); shifting first would give (12, -2).
TEST(ShapeConvert, ExtraTransformFollowsTheWorldTransform)
{
    auto square = makeSquare();
    square->setTransform(Transform2::fromScale(2.0f));
    square->tabs[0] = {Point2(5, 0)};
    // Vertex 2 of the square is (10, 10), which ends up at (21, 19).
    square->startV = 2;
    std::unique_ptr<PathShape> same(square->makePath(0.01f, Transform2()));
    std::unique_ptr<PathShape> moved(
        square->makePath(0.01f, Transform2::fromTranslation(Point2(1, -1))));
    ASSERT_EQ(same->verts.size(), 4);
    ASSERT_EQ(moved->verts.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(same->verts.at(i).pos, square->verts.at(i).pos * 2.0f);
        EXPECT_EQ(moved->verts.at(i).pos, square->verts.at(i).pos * 2.0f + Point2(1, -1));
    }
    // Tabs and the chosen start vertex follow the geometry.
    ASSERT_EQ(moved->tabs[0].size(), 1);
    EXPECT_EQ(moved->tabs[0].first(), Point2(11, -1));
    ASSERT_GE(moved->startV, 0);
    // Checked by position, not by index, since the conversion may number its vertices differently.
    EXPECT_EQ(moved->verts.at(moved->startV).pos, Point2(21, 19));
}

TEST(ShapeConvert, StraightRunsOfAnOutlineBecomeOneLine)
{
    // The bottom edge is stored as three collinear pieces.
    auto p = makePath({{0, 0}, {3, 0}, {7, 0}, {10, 0}, {10, 10}, {0, 10}},
                      {line(0, 1), line(1, 2), line(2, 3), line(3, 4), line(4, 5), line(5, 0)});
    // Six stored lines become four, as the points at x = 3 and x = 7 do not bend the outline.
    std::unique_ptr<PathShape> flat(p->makePath(0.01f, Transform2()));
    EXPECT_EQ(flat->prims.size(), 4);
    EXPECT_TRUE(flat->isClosed());
    // The area shows that only collinear points went: losing a real corner would halve it, and a
    // reversed direction would flip its sign.
    EXPECT_NEAR(flat->signedArea(), 100.0f, 1e-3f);
}

TEST(ShapeConvert, EllipseFlattensWithinTolerance)
{
    const float a = 20.0f, b = 10.0f;
    // Both tolerances run through the same checks, so the allowed error has to shrink with the
    // requested one.
    for (float tolerance : {0.1f, 0.01f}) {
        SCOPED_TRACE(tolerance);
        EllipseShape ellipse(a, b);
        std::unique_ptr<PathShape> p(ellipse.makePath(tolerance, Transform2()));
        ASSERT_TRUE(p);
        EXPECT_TRUE(allLines(*p));
        EXPECT_TRUE(p->isClosed());
        // Guards the distance checks below, which would pass without testing anything if there
        // were no primitives.
        EXPECT_GT(p->prims.size(), 8);
        // First-order distance of a point from the ellipse: F / |grad F|.
        auto distance = [&](Point2 q) {
            // Example: for the point (20.1, 0), f is 0.010025 and the gradient 0.1005, which gives
            // a distance of about 0.1, as it should. The gradient vanishes only at the centre,
            // where no outline point lies.
            const float f = q.x * q.x / (a * a) + q.y * q.y / (b * b) - 1.0f;
            const Point2 g(2.0f * q.x / (a * a), 2.0f * q.y / (b * b));
            return std::fabs(f) / g.length();
        };
        for (const PathPrim &prim : p->prims) {
            const Point2 s = p->verts.at(prim.start).pos;
            const Point2 e = p->verts.at(prim.end).pos;
            // The ellipse's own cubic quarters stray up to about 0.03 % of the radius.
            const float cubicError = 0.0003f * a;
            // End points are taken from the curve itself, so they may be off only by the error of
            // the cubics, here 0.006.
            EXPECT_LT(distance(s), cubicError);
            // A chord strays furthest from its arc near the middle, so that is where the tolerance
            // is tested. The limits come to 0.106 and 0.016.
            EXPECT_LT(distance((s + e) * 0.5f), tolerance + cubicError);
        }
    }
}

// Converting a group keeps the structure one level up and down: the new group names the old outer
// group as its source, while its members name the converted group itself and have the new one as
// parent.
TEST(ShapeConvert, GroupConvertsIntoAGroupOfPaths)
{
    GroupShape outer;
    auto *inner = new GroupShape;
    inner->setTransform(Transform2::fromTranslation(Point2(5, 5)));
    inner->addChild(new RectShape(4.0f, 2.0f), true);
    inner->addChild(new EllipseShape(3.0f, 3.0f), true);
    outer.addChild(inner, true);

    // The caller owns the result, and the original stays where it is inside outer.
    std::unique_ptr<Shape> converted(inner->convertToPath(0.01f));
    ASSERT_TRUE(converted);
    ASSERT_EQ(converted->type(), Shape::Kind_Group);
    auto *g = static_cast<GroupShape *>(converted.get());
    EXPECT_EQ(g->sourceGroup, &outer);
    ASSERT_EQ(g->childCount(), 2);
    for (Shape *c = g->firstChild(); c; c = c->nextShape()) {
        EXPECT_EQ(c->type(), Shape::Kind_Path);
        EXPECT_EQ(c->parent, g);
        EXPECT_EQ(c->sourceGroup, inner);
    }
    // The members already lie in world coordinates; the new group adds nothing.
    EXPECT_TRUE(g->transform.isIdentity());
    // The first member is the 4 by 2 rectangle centred on (5, 5), so its box begins at 5 - 2 = 3
    // and 5 - 1 = 4.
    const Rect2 box = g->firstChild()->boundingBox();
    EXPECT_NEAR(box.x, 3.0f, 1e-4f);
    EXPECT_NEAR(box.y, 4.0f, 1e-4f);

    // A shape that is not a group comes back as a bare path, without a group around it.
    RectShape single(2.0f, 2.0f);
    std::unique_ptr<Shape> path(single.convertToPath(0.01f));
    ASSERT_TRUE(path);
    EXPECT_EQ(path->type(), Shape::Kind_Path);
}

TEST(ShapeConvert, SeparatePiecesBecomeSeparatePaths)
{
    struct Row
    {
        const char *name;
        // Makes a new shape for its row, which the loop below then owns.
        std::function<Shape *()> make;
        int paths;
    };
    const Row rows[] = {
        {"two separate squares",
         [] {
             // Two loops over vertices 0 to 3 and 4 to 7. They share no vertex, and that makes
             // them separate pieces of a single path shape.
             return makePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {20, 0}, {30, 0}, {30, 10},
                              {20, 10}},
                             {line(0, 1), line(1, 2), line(2, 3), line(3, 0), line(4, 5),
                              line(5, 6), line(6, 7), line(7, 4)})
                 .release();
         },
         2},
        {"one closed loop", [] { return makeSquare().release(); }, 1},
        {"one open chain stored in order",
         [] { return makePath({{0, 0}, {10, 0}, {10, 10}}, {line(0, 1), line(1, 2)}).release(); },
         1},
        {"group of a square and an ellipse",
         [] {
             auto *g = new GroupShape;
             g->addChild(makeSquare().release(), true);
             g->addChild(new EllipseShape(2.0f, 2.0f), true);
             return static_cast<Shape *>(g);
         },
         2},
        {"bitmap",
         [] {
             auto *b = new BitmapShape;
             b->setImage(rampImage(8, 8), false, false, false);
             b->resetImage(false);
             return static_cast<Shape *>(b);
         },
         0},
        {"empty group", [] { return static_cast<Shape *>(new GroupShape); }, 0},
    };
    CurrentDocumentScope document;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<Shape> shape(row.make());
        if (shape->type() == Shape::Kind_Bitmap)
            ASSERT_TRUE(shape->toPath()) << "a bitmap has an outline, yet converts to nothing";
        QVector<Shape *> out;
        // Appends the pieces to out and leaves the source alone. The pieces belong to the caller,
        // hence the deletion at the end of each round.
        shape->convertToPaths(out, 0.01f);
        EXPECT_EQ(out.size(), row.paths);
        for (Shape *s : out) {
            ASSERT_EQ(s->type(), Shape::Kind_Path);
            // A right count is not enough: one piece could still hold two loops while another is
            // wrong, so each is checked to be in one part.
            EXPECT_FALSE(static_cast<PathShape *>(s)->hasSeparateSubpaths());
        }
        qDeleteAll(out);
    }
}

TEST(ShapeConvert, SamplePointsAlongAnOutline)
{
    struct Row
    {
        const char *name;
        float spacing;
        float first;
        QVector<float> along;       // distances of the expected points from the start
    };
    // The line is 25 long. From 0 the next point after 20 would be 30, past the end, while 5, 15,
    // 25 meets the end exactly and keeps it. A spacing of zero has to stop after one point, as it
    // would never get further along.
    const Row rows[] = {
        {"from the start", 10.0f, 0.0f, {0, 10, 20}},
        {"first offset, end reached exactly", 10.0f, 5.0f, {5, 15, 25}},
        {"first advance past the end", 10.0f, 30.0f, {}},
        {"negative first offset starts one spacing in", 10.0f, -1.0f, {10, 20}},
        {"no spacing keeps only the start", 0.0f, 0.0f, {0}},
    };
    auto path = makePath({{0, 0}, {25, 0}}, {line(0, 1)});
    const Transform2 shift = Transform2::fromTranslation(Point2(0, 3));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QVector<Point2> out;
        // The shift lifts the samples to y = 3, which shows that the transform reaches the points
        // and not only the distances.
        Shape::samplePoints(out, path.get(), row.spacing, row.first, shift);
        // Must stop the test on a mismatch, because the loop below uses the same index for both
        // lists.
        ASSERT_EQ(out.size(), row.along.size());
        for (int i = 0; i < out.size(); ++i)
            EXPECT_TRUE(closeTo(out.at(i), Point2(row.along.at(i), 3.0f))) << i;
    }

    // Curves are measured along the curve, not along their chords.
    EllipseShape circle(10.0f, 10.0f);
    QVector<Point2> around;
    // A quarter of the circumference, about 15.71 for radius 10.
    const float quarter = 3.14159265f * 5.0f;
    // Starting half a quarter in gives distances of about 7.85, 23.56, 39.27 and 54.98. Starting
    // at 0 would put a fifth point right on the end, where rounding decides whether it counts.
    Shape::samplePoints(around, &circle, quarter, quarter * 0.5f, Transform2());
    ASSERT_EQ(around.size(), 4);
    for (Point2 p : around)
        EXPECT_NEAR(p.length(), 10.0f, 1e-3f);
    // Neighbours are 90 degrees apart, so the chord between them is the radius times the square
    // root of 2. Measuring along coarse chords would shift the points and miss this.
    EXPECT_NEAR((around.at(1) - around.at(0)).length(), 10.0f * std::sqrt(2.0f), 0.01f);

    GroupShape none;
    QVector<Point2> nothing;
    // A group without members has no outline to walk along, so the list stays empty.
    EXPECT_TRUE(Shape::samplePoints(nothing, &none, 1.0f, 0.0f, Transform2()).isEmpty());
}

TEST(ShapeConvert, VirtualArrayConvertsItsCopies)
{
    Prefs prefs;
    ProjectDocument doc;
    // Both globals point at locals of this test and have to be reset before it ends.
    CurrentDocument = &doc;
    GlobalPrefs = &prefs;
    TestLayer layer{0};
    RectShape *source = rectOn(&layer, 0, 0);
    doc.addShape(source, true);
    {
        // The inner block makes the array go away while the document, the preferences and the
        // source still exist.
        ArrayShape array;
        array.params.numCols = 3;
        array.addSources({source});
        std::unique_ptr<Shape> converted(array.convertToPath(0.01f));
        ASSERT_TRUE(converted);
        ASSERT_EQ(converted->type(), Shape::Kind_Group);
        auto *g = static_cast<GroupShape *>(converted.get());
        // Every cell but the first, which is the source itself.
        ASSERT_EQ(g->childCount(), 2);
        // The source fills x = 0 to 10 and the cells follow every 15, so the two copies start at
        // 15 and 30.
        float x = 15.0f;
        for (Shape *c = g->firstChild(); c; c = c->nextShape(), x += 15.0f) {
            EXPECT_EQ(c->type(), Shape::Kind_Path);
            EXPECT_NEAR(c->boundingBox().x, x, 1e-4f);
        }
        // Nothing of an array is a separate path of its own.
        QVector<Shape *> out;
        array.convertToPaths(out, 0.01f);
        EXPECT_TRUE(out.isEmpty());
        // The source belongs to the document and outlives the array, so the tie between them is
        // cut before the array is destroyed.
        array.detachSources();
    }
    GlobalPrefs = nullptr;
    CurrentDocument = nullptr;
}

TEST(ShapeConvert, PiecesKeepTheirOwnManualTabsAndTheLayerStaysUpToDate)
{
    CutSetting setting;
    auto twoSquares = makePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {20, 0}, {30, 0}, {30, 10},
                                {20, 10}},
                               {line(0, 1), line(1, 2), line(2, 3), line(3, 0), line(4, 5),
                                line(5, 6), line(6, 7), line(7, 4)});
    twoSquares->cutSetting = &setting;
    // One point lies on the bottom edge of the first square, the other on the right edge of the
    // second, so each piece should receive exactly one. The second argument marks the tabs as
    // placed by hand.
    twoSquares->setTabs({Point2(5, 0), Point2(30, 5)}, true);
    // Cleared after the tabs are set, so that a mark found later can only come from the
    // conversion.
    setting.modified = false;

    QVector<Shape *> out;
    twoSquares->convertToPaths(out, 0.01f);
    ASSERT_EQ(out.size(), 2);
    EXPECT_FALSE(setting.modified);
    const Point2 expected[] = {{5, 0}, {30, 5}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(out.at(i)->cutSetting, &setting);
        // The manual mark has to go along with the points to each piece.
        EXPECT_TRUE(out.at(i)->testUser(Shape::manualTabs));
        ASSERT_EQ(out.at(i)->tabs[0].size(), 1) << i;
        EXPECT_TRUE(closeTo(out.at(i)->tabs[0].first(), expected[i])) << i;
    }
    qDeleteAll(out);
}
