/*
 * Checks how a patch of 4 × 4 control points bends paths and bitmaps. setLattice spreads the
 * points so that the patch changes nothing, which makes the expected output known; some tests then
 * move points to bend, fold or collapse the patch. deformAll reads sources and leaves new shapes
 * in results, which have to be freed here, while the sources stay with the test. The last test
 * leaves ShapeDeformer out and drives DeformMap_Worker through runDeform, comparing one worker
 * with four.
 */
#include "BitmapFixtures.h"
#include "DeformMap_Worker.h"
#include "DocumentFixture.h"
#include "PolylineFixtures.h"
#include "ShapeDeformer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

void expectNear(Point2 a, Point2 b, const char *what, float tol = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
}

class ShapeDeformerTest : public DocumentFixture
{
protected:
    // Frees the results alone: sources still holds addresses of shapes that belonged to the test
    // body and are gone by now.
    ~ShapeDeformerTest() override { qDeleteAll(deformer.results); }
    // P(i, j) on the regular lattice over the rectangle: the patch is the identity.
    void setLattice(const Rect2 &r)
    {
        deformer.sourceRect = r;
        // i steps along x and j along y by a third of the side, so indices 0 and 3 lie on the
        // rectangle's border.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                deformer.controlPoint(i, j) = Point2(r.x + i * r.width / 3, r.y + j * r.height / 3);
    }
    ShapeDeformer deformer;
};

TEST_F(ShapeDeformerTest, ARegularLatticeReproducesAClosedSquare)
{
    setLattice(Rect2(0, 0, 10, 10));
    // patchPoint takes fractions of the source rectangle, not millimetres: a quarter and three
    // quarters of 10 give 2.5 and 7.5.
    expectNear(deformer.patchPoint({0.25f, 0.75f}), {2.5f, 7.5f}, "identity patch");
    std::unique_ptr<PathShape> square(makeSquare(2, 2, 6));
    deformer.sources = {square.get()};
    deformer.deformAll(false);
    ASSERT_EQ(deformer.results.size(), 1);
    auto *p = static_cast<PathShape *>(deformer.results[0]);
    // maxLength is (10 + 10) / 10 = 2, so each 6 mm side is three cubics
    ASSERT_EQ(p->prims.size(), 12);
    // Twelve pieces in a row have 13 vertices; closing the path drops the last one and points the
    // last primitive back at the first vertex.
    EXPECT_EQ(p->verts.size(), 12) << "first and last vertex merged";
    EXPECT_EQ(p->prims.at(p->prims.size() - 1).end, p->prims.at(0).start) << "comes back closed";
    EXPECT_TRUE(p->isClosed());
    expectNear(p->verts.at(0).pos, {2, 2}, "first corner");
    expectNear(p->verts.at(3).pos, {8, 2}, "second corner");
    // The first piece runs from x = 2 to 4, so its control is at 2 + 0.33 × 2 = 2.66. The last
    // piece comes down from y = 4 to 2 and has its second control at 4 - 0.66 × 2 = 2.68, which
    // the merged vertex must take over as cp2.
    expectNear(p->verts.at(0).cp1, {2.66f, 2}, "control at 0.33 of the first piece");
    expectNear(p->verts.at(0).cp2, {2, 2.68f}, "incoming control of the merged vertex");
    for (const PathVertex &v : p->verts) {
        const bool onEdge = std::fabs(v.pos.x - 2) < 1e-3f || std::fabs(v.pos.x - 8) < 1e-3f ||
                            std::fabs(v.pos.y - 2) < 1e-3f || std::fabs(v.pos.y - 8) < 1e-3f;
        EXPECT_TRUE(onEdge) << v.pos.x << "," << v.pos.y;
    }
}

TEST_F(ShapeDeformerTest, ShortLinesStayLinesLongOnesBecomeCubics)
{
    setLattice(Rect2(0, 0, 10, 10));
    struct Row { const char *name; float length; int prims; int kind; };
    // With a maxLength of 2 the quarter is 0.5: 0.4 stays a line, 1.5 becomes one cubic and 5 is
    // split into ceil(2.5) = 3.
    const Row rows[] = {{"below a quarter", 0.4f, 1, PathPrim::Line},
                        {"up to maxLength", 1.5f, 1, PathPrim::Cubic},
                        {"longer: ceil(5 / 2) pieces", 5.0f, 3, PathPrim::Cubic}};
    for (const Row &r : rows) {
        std::unique_ptr<PathShape> line(makePolyline({{1, 1}, {1 + r.length, 1}}));
        std::unique_ptr<PathShape> p(deformer.subdividePath(line.get(), Transform2(), 2.0f));
        ASSERT_EQ(p->prims.size(), r.prims) << r.name;
        EXPECT_EQ(p->prims.at(0).kind, r.kind) << r.name;
        expectNear(p->verts.at(p->verts.size() - 1).pos, {1 + r.length, 1}, r.name);
    }
}

TEST_F(ShapeDeformerTest, AControlOnItsVertexStaysOnTheMappedVertex)
{
    setLattice(Rect2(0, 0, 10, 10));
    // Moving two points, (3, 3) from (10, 10) and (1, 2) from about (3.33, 6.67), ends the
    // identity, so the expected end has to come from patchPoint: (9, 9) is the fraction (0.9, 0.9)
    // of the rectangle.
    deformer.controlPoint(3, 3) = Point2(14, 12);
    deformer.controlPoint(1, 2) = Point2(5, 8);
    std::unique_ptr<PathShape> curve(makeCubic({1, 1}, {1, 1}, {6, 9}, {9, 9}));
    deformer.sources = {curve.get()};
    deformer.deformAll(false);
    ASSERT_EQ(deformer.results.size(), 1);
    auto *p = static_cast<PathShape *>(deformer.results[0]);
    expectNear(p->verts.at(0).cp1, p->verts.at(0).pos, "zero arm");
    expectNear(p->verts.at(p->verts.size() - 1).pos, deformer.patchPoint({0.9f, 0.9f}), "end mapped");
}

TEST_F(ShapeDeformerTest, ASourceRectangleWithoutWidthOrHeightGivesNoResults)
{
    // With a width of 0 a position has no fraction along x. The source line is 10 long, so the
    // empty result is due to the rectangle and not to the line.
    setLattice(Rect2(5, 0, 0, 10));
    std::unique_ptr<PathShape> line(makePolyline({{5, 0}, {5, 10}}));
    deformer.sources = {line.get()};
    deformer.deformAll(false);
    EXPECT_TRUE(deformer.results.isEmpty());
}

TEST_F(ShapeDeformerTest, BitmapsGiveTheirOutlineFastOrAResampledImage)
{
    BitmapShape bitmap;
    ASSERT_TRUE(bitmap.setImage(rampImage(20, 10, 2000), false, false, false));
    setLattice(bitmap.boundingBox());
    deformer.sources = {&bitmap};
    deformer.deformAll(false);
    ASSERT_EQ(deformer.results.size(), 1);
    EXPECT_EQ(deformer.results[0]->type(), int(Shape::Kind_Path));
    // qDeleteAll frees the shapes but leaves their addresses in the list. The next deformAll has
    // to replace the list rather than add to it, which the size of 1 below confirms.
    qDeleteAll(deformer.results);

    deformer.deformAll(true);
    ASSERT_EQ(deformer.results.size(), 1);
    ASSERT_EQ(deformer.results[0]->type(), int(Shape::Kind_Bitmap));
    const QImage &img = *static_cast<BitmapShape *>(deformer.results[0])->sourceImage;
    ASSERT_EQ(img.size(), QSize(20, 10)) << "the identity keeps the pixel count";
    // For 20 × 10 pixels the largest value is 19 × 7 + 9 × 13 = 250, so the ramp does not wrap,
    // and a shift by one column would show as a difference of 7.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(greyAt(img, x, y), (x * 7 + y * 13) % 256) << x << "," << y;
    qDeleteAll(deformer.results);

    // folded: the lattice mirrored in x between its rows still has area
    const Rect2 box = bitmap.boundingBox();
    // Rows 0 and 2 now run from right to left while rows 1 and 3 still run from left to right; y
    // is kept.
    for (int j = 0; j < 4; j += 2)
        for (int i = 0; i < 4; ++i)
            deformer.controlPoint(i, j) = Point2(box.right() - i * box.width / 3, deformer.controlPoint(i, j).y);
    deformer.deformAll(true);
    EXPECT_EQ(deformer.results.size(), 1);
    qDeleteAll(deformer.results);

    // every control point on one spot: no area, no image
    for (Point2 &p : deformer.controlPoints)
        p = Point2(3, 3);
    deformer.deformAll(true);
    EXPECT_TRUE(deformer.results.isEmpty());
}

// Worker k handles rows k, k + count, k + 2 × count and so on. No two workers share a row, so they
// can write into one image without a lock. Worker 0 runs on the calling thread.
QImage runDeform(const QImage &src32, QSize size, const DeformMap_Worker::Grid &grid, int count)
{
    QImage src = src32;
    QImage dst(size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; zero makes them transparent, so a pixel that no worker
    // writes keeps alpha 0.
    dst.fill(0);
    std::vector<std::unique_ptr<DeformMap_Worker>> workers;
    for (int k = 0; k < count; ++k) {
        auto w = std::make_unique<DeformMap_Worker>();
        w->source = &src;
        w->dest = &dst;
        w->firstRow = k;
        w->rowStep = count;
        w->grid = grid;
        workers.push_back(std::move(w));
    }
    for (int k = 1; k < count; ++k)
        workers[size_t(k)]->start();
    workers[0]->run();
    // The workers hold pointers to the local src and dst, so they must have finished before dst is
    // returned and the locals go away.
    for (int k = 1; k < count; ++k)
        workers[size_t(k)]->wait();
    return dst;
}

TEST(DeformMapWorker, FourWorkersGiveTheOneWorkerImageAndLeaveUncoveredPixels)
{
    QImage src(64, 48, QImage::Format_ARGB32);
    // The source is opaque throughout, so alpha in the result tells covered pixels from uncovered
    // ones.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            src.setPixel(x, y, qRgba(x * 4, y * 5, (x ^ y) & 255, 255));
    // a wavy lattice whose cell rows meet inside pixel rows
    DeformMap_Worker::Grid grid;
    // 33 × 33 points bound 32 × 32 cells. x stays below 2 + 67.2 + 3 = 72.2 and y below 1.5 +
    // 43.84 + 2 = 47.34, so pixel (79, 51) of the 80 × 52 image lies outside.
    for (int r = 0; r <= 32; ++r)
        for (int c = 0; c <= 32; ++c)
            grid[size_t(r * 33 + c)] = Point2(2.0f + c * 2.1f + 3.0f * std::sin(r * 0.3f),
                                              1.5f + r * 1.37f + 2.0f * std::sin(c * 0.2f));
    const QImage one = runDeform(src, QSize(80, 52), grid, 1);
    const QImage four = runDeform(src, QSize(80, 52), grid, 4);
    EXPECT_EQ(one, four) << "pixel for pixel";
    EXPECT_EQ(qAlpha(one.pixel(79, 51)), 0) << "no sample reaches it";
    EXPECT_EQ(qAlpha(one.pixel(40, 25)), 255);
}

} // namespace
