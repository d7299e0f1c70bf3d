/*
 * Checks how shapes are mapped from a source rectangle onto a quadrilateral, first through
 * ShapeWarper and then through WarpMap_Worker, which resamples pixels row by row. A warper test
 * sets sourceRect and the four corners, hands in sources, calls warpAll() and inspects results;
 * one test calls warpBitmap() directly to see when it gives null. Sources stay with the test,
 * while results must be deleted by the fixture or the test. The worker tests bypass the warper:
 * they invert hand-worked quads and compare the image made by one worker with that made by four.
 */
#include "BitmapFixtures.h"
#include "DocumentFixture.h"
#include "GroupShape.h"
#include "PolylineFixtures.h"
#include "QuadArea.h"
#include "ShapeWarper.h"
#include "WarpMap_Worker.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ShapeWarperTest : public DocumentFixture
{
protected:
    // The results of the last warpAll() are deleted here. The sources are not, because the tests
    // hold them in a unique_ptr or on the stack.
    ~ShapeWarperTest() override { qDeleteAll(warper.results); }
    // The rectangle (0, 0, 10, 10) onto the given corners.
    void setCorners(Point2 c00, Point2 c10, Point2 c11, Point2 c01)
    {
        // With sides of 10, a source coordinate divided by 10 is its bilinear weight: (5, 5) has
        // the weights 0.5 and 0.5.
        warper.sourceRect = Rect2(0, 0, 10, 10);
        warper.corner00 = c00;
        warper.corner10 = c10;
        warper.corner11 = c11;
        warper.corner01 = c01;
    }
    void setIdentity() { setCorners({0, 0}, {10, 0}, {10, 10}, {0, 10}); }
    ShapeWarper warper;
};

void expectNear(Point2 a, Point2 b, const char *what)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
}

TEST_F(ShapeWarperTest, IdentityCornersReproduceTheOutline)
{
    std::unique_ptr<PathShape> square(makeSquare(1, 2, 5));
    square->transform.setTranslation(Point2(1, 1)); // mapped into world coordinates first
    square->invalidate();
    std::unique_ptr<PathShape> curve(makeCubic({0, 0}, {2, 5}, {8, 5}, {10, 0}));
    setIdentity();
    warper.sources = {square.get(), curve.get()};
    warper.warpAll(false);
    ASSERT_EQ(warper.results.size(), 2);
    auto *w = static_cast<PathShape *>(warper.results[0]);
    ASSERT_EQ(w->verts.size(), 4);
    // World positions are written into the vertices, so the result must carry no transform of its
    // own; a translation left in it would move the outline twice.
    EXPECT_TRUE(w->transform.isIdentity());
    // The square starts at (1, 2) with side 5. The translation by (1, 1) takes that corner to (2,
    // 3) and the opposite one, (6, 7), to (7, 8).
    expectNear(w->verts.at(0).pos, {2, 3}, "translated corner");
    expectNear(w->verts.at(2).pos, {7, 8}, "opposite corner");
    auto *c = static_cast<PathShape *>(warper.results[1]);
    ASSERT_EQ(c->prims.size(), 1);
    EXPECT_EQ(c->prims.at(0).kind, int(PathPrim::Cubic));
    // The handle leaving the start is cp1 of the first vertex, the one arriving at the end is cp2
    // of the second. Both must go through the map like the end points.
    expectNear(c->verts.at(0).cp1, {2, 5}, "control point");
    expectNear(c->verts.at(1).cp2, {8, 5}, "control point");
}

TEST_F(ShapeWarperTest, ALineStaysALineBetweenItsMappedEnds)
{
    // Just corner11 moves, from (10, 10) to (20, 20). At (5, 5) each corner weighs a quarter: x =
    // (0 + 10 + 20 + 0) / 4 = 7.5 and y = (0 + 0 + 20 + 10) / 4 = 7.5.
    setCorners({0, 0}, {10, 0}, {20, 20}, {0, 10});
    // hand arithmetic: (5, 5) maps to (7.5, 7.5), (10, 10) to (20, 20)
    expectNear(warper.warpPoint({5, 5}), {7.5f, 7.5f}, "bilinear map");
    // The weights here are 2 and 0, outside 0 to 1. They must not be clamped: 2 * 10 gives x = 20,
    // where clamping would give 10.
    expectNear(warper.warpPoint({20, 0}), {20, 0}, "extrapolated");
    std::unique_ptr<PathShape> line(makePolyline({{0, 0}, {10, 10}}));
    warper.sources = {line.get()};
    warper.warpAll(false);
    ASSERT_EQ(warper.results.size(), 1);
    auto *w = static_cast<PathShape *>(warper.results[0]);
    ASSERT_EQ(w->prims.size(), 1);
    EXPECT_EQ(w->prims.at(0).kind, int(PathPrim::Line));
    expectNear(w->verts.at(1).pos, {20, 20}, "end");
}

TEST_F(ShapeWarperTest, GroupsKeepTheirStructureAndSubpathsBecomeAGroup)
{
    PathShape *two = makeSquare(0, 0, 2);
    // The appended square is a temporary that dies at the end of this statement, so the path must
    // not refer to it afterwards.
    two->appendPath(*std::unique_ptr<PathShape>(makeSquare(5, 5, 2)));
    two->invalidate();
    auto group = std::make_unique<GroupShape>();
    group->addChild(two, false);
    group->addChild(makeSquare(8, 0, 1), false);
    setIdentity();
    warper.sources = {group.get()};
    warper.warpAll(false);
    ASSERT_EQ(warper.results.size(), 1);
    ASSERT_EQ(warper.results[0]->type(), int(Shape::Kind_Group));
    auto *g = static_cast<GroupShape *>(warper.results[0]);
    ASSERT_EQ(g->childCount(), 2);
    // The path with two subpaths turns into a nested group of two, while its sibling with one
    // subpath stays a plain path. The outer group therefore still has two children.
    ASSERT_EQ(g->firstChild()->type(), int(Shape::Kind_Group)) << "two subpaths";
    EXPECT_EQ(static_cast<GroupShape *>(g->firstChild())->childCount(), 2);
    EXPECT_EQ(g->lastChild()->type(), int(Shape::Kind_Path));
}

TEST_F(ShapeWarperTest, ASourceRectangleWithoutWidthOrHeightGivesNoResults)
{
    std::unique_ptr<PathShape> line(makePolyline({{5, 0}, {5, 10}}));
    warper.sources = {line.get()};
    for (Rect2 r : {Rect2(5, 0, 0, 10), Rect2(0, 5, 10, 0)}) {
        // This must come before the next line, because setIdentity() also writes sourceRect and
        // would replace the flat rectangle under test.
        setIdentity();
        warper.sourceRect = r;
        warper.warpAll(false);
        EXPECT_TRUE(warper.results.isEmpty()) << "no NaN vertices reach the document";
    }
}

TEST_F(ShapeWarperTest, BitmapsGiveTheirOutlineFastOrAResampledImage)
{
    BitmapShape bitmap;
    ASSERT_TRUE(bitmap.setImage(rampImage(20, 10, 2000), false, false, false));
    const Rect2 box = bitmap.boundingBox();
    warper.sourceRect = box;
    warper.corner00 = {box.x, box.y};
    warper.corner10 = {box.right(), box.y};
    warper.corner11 = {box.right(), box.top()};
    warper.corner01 = {box.x, box.top()};
    warper.sources = {&bitmap};
    warper.warpAll(false);
    ASSERT_EQ(warper.results.size(), 1);
    ASSERT_EQ(warper.results[0]->type(), int(Shape::Kind_Path));
    EXPECT_EQ(static_cast<PathShape *>(warper.results[0])->verts.size(), 4);
    // qDeleteAll() frees the shapes but leaves their pointers in the vector. The next warpAll()
    // has to start a new list, which the size check of 1 after it confirms.
    qDeleteAll(warper.results);

    warper.warpAll(true);
    ASSERT_EQ(warper.results.size(), 1);
    ASSERT_EQ(warper.results[0]->type(), int(Shape::Kind_Bitmap));
    auto *out = static_cast<BitmapShape *>(warper.results[0]);
    ASSERT_NE(out->sourceImage, nullptr);
    const QImage &img = *out->sourceImage;
    ASSERT_EQ(img.size(), QSize(20, 10)) << "the identity keeps the pixel count";
    // The factors 7 and 13 differ, so a flip or a swap of x and y shows up: (3, 2) holds 47, its
    // mirror image (16, 2) holds 138. Equality also rules out blending with neighbours.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(greyAt(img, x, y), (x * 7 + y * 13) % 256) << x << "," << y;
    expectNear(out->boundingBox().center(), box.center(), "placed on the quad");
}

TEST_F(ShapeWarperTest, DegenerateQuadsGiveNullAndABowTieStillHasArea)
{
    BitmapShape bitmap;
    ASSERT_TRUE(bitmap.setImage(rampImage(10, 10, 2000), false, false, false));
    const Rect2 box = bitmap.boundingBox();
    warper.sourceRect = box;
    // all four corners on one line
    warper.corner00 = {0, 0};
    // The corners all satisfy x = y, so the quad has no area to spread the pixels over and null is
    // the answer.
    warper.corner10 = {10, 10};
    warper.corner11 = {11, 11};
    warper.corner01 = {1, 1};
    EXPECT_EQ(warper.warpBitmap(&bitmap), nullptr);
    // a sliver across a 1000 mm box would ask for about 5 x 10^7 pixels for 100
    warper.corner00 = {0, 0};
    // The sliver covers 1000 * 0.002 = 2 square mm. Its 100 source pixels then take 0.02 square mm
    // each, and a bounding box of 10^6 square mm at that density needs 5 x 10^7 pixels.
    warper.corner10 = {1000, 1000};
    warper.corner11 = {1000, 1000.002f};
    warper.corner01 = {0, 0.002f};
    EXPECT_EQ(warper.warpBitmap(&bitmap), nullptr);

    // bow-tie: swapped, it is the square (10,0),(0,0),(0,10),(10,10), twice its area 200; the
    // plain shoelace sum of the bow-tie is 0
    EXPECT_NEAR(QuadArea::doubledArea({0, 0}, {10, 0}, {0, 10}, {10, 10}), 200.0, 1e-6);
    // The same square with its corners in ring order gives the same 200, so the swap for crossed
    // quads leaves an uncrossed one alone.
    EXPECT_NEAR(QuadArea::doubledArea({0, 0}, {10, 0}, {10, 10}, {0, 10}), 200.0, 1e-6);
    warper.corner00 = {0, 0};
    warper.corner10 = {10, 0};
    warper.corner11 = {0, 10};
    warper.corner01 = {10, 10};
    std::unique_ptr<Shape> tie(warper.warpBitmap(&bitmap));
    EXPECT_NE(tie, nullptr);
}

TEST(WarpMapWorker, InverseBilinearTakesTheLinearBranchForAParallelogram)
{
    struct Row { const char *name; Point2 q0, q1, q2, q3, p; float a, b; };
    // In the second row q2 is off by 0.00001, which makes A about 0.00005 instead of 0. Dividing
    // by so small a value would magnify rounding errors, so the result must still agree with the
    // first row. The trapezoid rows have A = -80 and need the full quadratic.
    const Row rows[] = {
        // g = 0: A = 0, B = 50, C = -25 by hand, so b = 0.5, a = 250 / 500
        {"parallelogram", {0, 0}, {10, 0}, {12, 5}, {2, 5}, {6, 2.5f}, 0.5f, 0.5f},
        {"near-parallelogram", {0, 0}, {10, 0}, {12.00001f, 5}, {2, 5}, {6, 2.5f}, 0.5f, 0.5f},
        // trapezoid: the midpoints of the bottom (5, 0) and top (5, 10) meet at (5, 5)
        {"trapezoid", {0, 0}, {10, 0}, {6, 10}, {4, 10}, {5, 5}, 0.5f, 0.5f},
        {"trapezoid corner", {0, 0}, {10, 0}, {6, 10}, {4, 10}, {6, 10}, 1.0f, 1.0f},
    };
    for (const Row &r : rows) {
        // The start value -1 matches no expected weight, so a call that returned true without
        // setting a and b would fail below.
        float a = -1, b = -1;
        ASSERT_TRUE(WarpMap_Worker::inverseBilinear(r.q0, r.q1, r.q2, r.q3, r.p, a, b)) << r.name;
        EXPECT_NEAR(a, r.a, 1e-3f) << r.name;
        EXPECT_NEAR(b, r.b, 1e-3f) << r.name;
    }
}

QImage runWorkers(const QImage &source, QSize size, Point2 q0, Point2 q1, Point2 q2, Point2 q3,
                  int count)
{
    QImage src = source.convertToFormat(QImage::Format_ARGB32);
    // A QImage made from a size has undefined pixels. The fill with 0 makes those that no worker
    // writes transparent and lets two runs be compared.
    QImage dst(size, QImage::Format_ARGB32);
    dst.fill(0);
    std::vector<std::unique_ptr<WarpMap_Worker>> workers;
    for (int k = 0; k < count; ++k) {
        auto w = std::make_unique<WarpMap_Worker>();
        w->source = &src;
        w->dest = &dst;
        // Rows are dealt out in turn: with four workers, worker 1 takes rows 1, 5, 9 and so on. No
        // row has two writers, so the shared target needs no lock.
        w->firstRow = k;
        w->rowStep = count;
        w->q0 = q0, w->q1 = q1, w->q2 = q2, w->q3 = q3;
        workers.push_back(std::move(w));
    }
    // Worker 0 runs on the calling thread while the others run on their own. The waits must finish
    // before the return, since the workers point at the local images src and dst.
    for (int k = 1; k < count; ++k)
        workers[size_t(k)]->start();
    workers[0]->run();
    for (int k = 1; k < count; ++k)
        workers[size_t(k)]->wait();
    return dst;
}

TEST(WarpMapWorker, FourWorkersEqualOneAndUncoveredPixelsStayTransparent)
{
    QImage src(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            src.setPixel(x, y, qRgba(x * 6, y * 8, 100, 255));
    // The largest y of the quad is 50, so row 51 lies outside it, while (30, 25) is well within.
    const Point2 q0(0, 0), q1(60, 5), q2(45, 50), q3(10, 40);
    const QImage one = runWorkers(src, QSize(64, 52), q0, q1, q2, q3, 1);
    const QImage four = runWorkers(src, QSize(64, 52), q0, q1, q2, q3, 4);
    EXPECT_EQ(one, four) << "pixel for pixel";
    EXPECT_EQ(qAlpha(one.pixel(63, 51)), 0) << "outside the quad";
    EXPECT_EQ(qAlpha(one.pixel(30, 25)), 255) << "inside the quad";

    // a pixel straddling the quad's left edge gets the average of its samples inside
    QImage white(4, 4, QImage::Format_ARGB32);
    white.fill(qRgba(200, 200, 200, 200));
    // Column 0 must keep alpha 200: the sum is divided by the two samples that hit, not by all
    // four, which would give 100.
    const QImage edge = runWorkers(white, QSize(4, 4), {0.5f, 0}, {4.5f, 0}, {4.5f, 4}, {0.5f, 4}, 1);
    // the samples at x + 0.33 miss column 0, those at x + 0.66 hit: two of four count
    EXPECT_EQ(edge.pixel(0, 1), qRgba(200, 200, 200, 200));
    EXPECT_EQ(qAlpha(edge.pixel(3, 1)), 200);
}

} // namespace
