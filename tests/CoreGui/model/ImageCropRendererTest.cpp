/*
 * Paints a known ramp bitmap through different mask shapes and reads single pixels back to see
 * what the mask let through. The scene keeps the bitmap and builds a new renderer for each mask,
 * and the scale of one pixel to the millimetre lets each probe be worked out by adding 50 to a
 * mask coordinate. Groups, open paths, paths with several chains and curves are covered, and the
 * last case also checks the size of a cropped result.
 */
#include "BitmapFixtures.h"
#include "GroupShape.h"
#include "ImageCropRenderer.h"
#include "PathShape.h"
#include "RectShape.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A 100 x 100 px bitmap at 1000 dots per metre: pixel (x, y) is at mm (x - 50, y - 50).
struct MaskScene
{
    // A constructor cannot use gtest's ASSERT macros, which return from the enclosing function, so
    // a failed load is only recorded here.
    MaskScene() { EXPECT_TRUE(bitmap.setImage(rampImage(100, 100, 1000), false, false, false)); }

    QImage paint(Shape *mask)
    {
        ImageCropRenderer r(*bitmap.sourceImage, &bitmap, mask);
        // Without cropping, the result keeps the bitmap's pixel coordinates, which the probes rely
        // on.
        return r.render(false);
    }

    BitmapShape bitmap;
};

bool opaque(const QImage &img, int x, int y)
{
    // Only full alpha counts, so a partly covered pixel on the mask's edge reads as not opaque;
    // the probes stay clear of the edges.
    return qAlpha(img.pixel(x, y)) == 255;
}

PathShape *linePath(std::initializer_list<Point2> points, bool closed)
{
    // The caller owns the returned path. When closed is set, points must not be empty, because the
    // closing line starts at the last vertex.
    auto *path = new PathShape;
    QVector<PathVertex> &v = path->verts.edit();
    for (Point2 p : points)
        v.append(PathVertex(p));
    QVector<PathPrim> &prims = path->prims.edit();
    for (int i = 0; i + 1 < v.size(); ++i)
        prims.append(PathPrim{PathPrim::Line, i, i + 1});
    if (closed)
        prims.append(PathPrim{PathPrim::Line, v.size() - 1, 0});
    path->invalidate();
    return path;
}

} // namespace

TEST(ImageCropRendererTest, GroupMaskPaintsBothMembersWithAHoleWhereTheyOverlap)
{
    MaskScene scene;
    auto *a = new RectShape(40.0f, 20.0f);  // x -20..20, y -10..10
    auto *b = new RectShape(20.0f, 40.0f);  // x -10..10, y -20..20
    GroupShape group;
    group.addChild(a, true);
    group.addChild(b, true);
    const QImage out = scene.paint(&group);
    // Pixel (35, 50) is mm (-15, 0): within a's x range of -20..20 but outside b's -10..10.
    EXPECT_TRUE(opaque(out, 50 - 15, 50));  // inside a only
    EXPECT_TRUE(opaque(out, 50, 50 + 15));  // inside b only
    EXPECT_FALSE(opaque(out, 50, 50));      // inside both: even-odd hole
    EXPECT_FALSE(opaque(out, 5, 5));
    // Painted pixels carry the image's own value.
    EXPECT_EQ(qRed(out.pixel(35, 50)), greyAt(*scene.bitmap.sourceImage, 35, 50));
}

TEST(ImageCropRendererTest, OpenPathsAddNothing)
{
    MaskScene scene;
    std::unique_ptr<PathShape> open(linePath({{-20, -20}, {20, -20}, {20, 20}, {-20, 20}}, false));
    const QImage out = scene.paint(open.get());
    // A mask that adds nothing still gives an image, and the probes below need one to read.
    ASSERT_FALSE(out.isNull());
    for (int y = 0; y < 100; y += 7)
        for (int x = 0; x < 100; x += 7)
            ASSERT_FALSE(opaque(out, x, y));
}

TEST(ImageCropRendererTest, APathWithAGapGivesTwoFigures)
{
    MaskScene scene;
    // Two closed squares in one path: the second chain does not start where the first ends.
    std::unique_ptr<PathShape> path(linePath({{-40, -40}, {-20, -40}, {-20, -20}, {-40, -20}},
                                             true));
    QVector<PathVertex> &v = path->verts.edit();
    QVector<PathPrim> &p = path->prims.edit();
    // Taken before the new vertices are added: the first square has four, so base is 4 and the
    // second square's lines run 4→5, 5→6, 6→7 and 7→4.
    const int base = v.size();
    for (Point2 q : {Point2(20, 20), Point2(40, 20), Point2(40, 40), Point2(20, 40)})
        v.append(PathVertex(q));
    for (int i = 0; i < 4; ++i)
        p.append(PathPrim{PathPrim::Line, base + i, base + (i + 1) % 4});
    path->invalidate();
    ASSERT_TRUE(path->isClosed());
    const QImage out = scene.paint(path.get());
    // The probes at pixels 20 and 80 are mm -30 and 30, the middles of the two squares.
    EXPECT_TRUE(opaque(out, 20, 20));
    EXPECT_TRUE(opaque(out, 80, 80));
    EXPECT_FALSE(opaque(out, 50, 50)); // nothing joins the two squares
}

TEST(ImageCropRendererTest, CurvesAreFlattenedAndCropFollowsTheMask)
{
    MaskScene scene;
    // A circle of radius 20 mm around (10, 0) as four cubics.
    const float k = 0.5522848f * 20.0f;
    auto *circle = new PathShape;
    QVector<PathVertex> &v = circle->verts.edit();
    // The second argument is the handle that leaves the vertex and the third the one that arrives.
    // With k about 11.05, the first curve leaves (30, 0) towards (30, 11.05) and reaches (10, 20)
    // from (21.05, 20).
    v.append(PathVertex(Point2(30, 0), Point2(30, k), Point2(30, -k)));
    v.append(PathVertex(Point2(10, 20), Point2(10 - k, 20), Point2(10 + k, 20)));
    v.append(PathVertex(Point2(-10, 0), Point2(-10, -k), Point2(-10, k)));
    v.append(PathVertex(Point2(10, -20), Point2(10 + k, -20), Point2(10 - k, -20)));
    for (int i = 0; i < 4; ++i)
        circle->prims.edit().append(PathPrim{PathPrim::Cubic, i, (i + 1) % 4});
    circle->invalidate();
    std::unique_ptr<PathShape> owner(circle);
    const QImage out = scene.paint(circle);
    EXPECT_TRUE(opaque(out, 60, 50));
    EXPECT_TRUE(opaque(out, 60, 68));
    // This is mm (-8, 18), about 25.5 mm from the centre at (10, 0), so beyond the radius although
    // the bounding box contains it.
    EXPECT_FALSE(opaque(out, 42, 68)); // inside the box, outside the round
    ImageCropRenderer r(*scene.bitmap.sourceImage, &scene.bitmap, circle);
    const QImage cropped = r.render(true);
    // The diameter is 40 mm, hence 40 px, with one pixel of slack for rounding at the edges.
    EXPECT_NEAR(cropped.width(), 40, 1);
    EXPECT_NEAR(cropped.height(), 40, 1);
}
