// The rasterizer against pixels worked out by hand: sizes from the resolution and the bounds,
// what each mode fills or strokes, where the axes put a shape, and the renders it refuses.
#include "RasterFixture.h"

#include "ArrayShape.h"
#include "BitmapFixtures.h"
#include "EllipseShape.h"
#include "GroupShape.h"

#include <cmath>

namespace {

class ShapeRasterizerTest : public RasterFixture
{
protected:
    ShapeRasterizerTest() { rasterizer.prefs = &prefs; }
    Shape *rectangle(float w, float h, TestLayer *on)
    {
        PathShape *p = makePolyline({{0, 0}, {w, 0}, {w, h}, {0, h}}, true);
        p->cutSetting = on ? &on->setting : nullptr;
        return keep(p);
    }
    QImage render(const QList<Shape *> &shapes, int mode, int dpi = 254)
    {
        rasterizer.renderMode = mode;
        rasterizer.dpi = dpi;
        return RenderShapesToImage(&rasterizer, shapes);
    }
    // A black picture of side mm, centred on the shape's origin.
    BitmapShape *blackBitmap(float sideMm, TestLayer *on)
    {
        auto *b = new BitmapShape;
        QImage picture(10, 10, QImage::Format_Grayscale8);
        picture.fill(0);
        picture.setDotsPerMeterX(int(10000 / sideMm));
        picture.setDotsPerMeterY(int(10000 / sideMm));
        EXPECT_TRUE(b->setImage(picture, false, false, false));
        b->cutSetting = on ? &on->setting : nullptr;
        return b;
    }

    ShapeRasterizer rasterizer;
};

TEST_F(ShapeRasterizerTest, PixelSizeAndResolutionFollowTheBoundsAndDpi)
{
    struct Row
    {
        const char *name;
        float w, h;
        int dpi;
        int pixelsX, pixelsY, dotsPerMetre;
    };
    const Row rows[] = {
        {"254 DPI is ten pixels a mm", 10, 5, 254, 100, 50, 10000},
        {"an inch at 100 DPI", 25.4f, 12.7f, 100, 100, 50, 3937},
        {"a part pixel takes a whole one", 10.05f, 1, 254, 101, 10, 10000},
        {"300 DPI rounds up", 1, 2, 300, 12, 24, 11811},
        {"72 DPI", 100, 50, 72, 284, 142, 2834},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const QImage img = render({rectangle(r.w, r.h, &line)}, ShapeRasterizer::NoFill, r.dpi);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.width(), r.pixelsX);
        EXPECT_EQ(img.height(), r.pixelsY);
        EXPECT_EQ(img.dotsPerMeterX(), r.dotsPerMetre);
        EXPECT_EQ(img.dotsPerMeterY(), r.dotsPerMetre);
        EXPECT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied);
        // Outlines only: the middle stays transparent.
        EXPECT_EQ(alphaAt(img, r.pixelsX / 2, r.pixelsY / 2), 0);
    }
}

TEST_F(ShapeRasterizerTest, RendersAbove2To24PixelsKeepSixteenBitsAPixel)
{
    struct Row
    {
        float w;
        QImage::Format format;
    };
    for (const Row &r : {Row{409.6f, QImage::Format_ARGB32_Premultiplied},
                         Row{409.7f, QImage::Format_ARGB4444_Premultiplied}}) {
        const QImage img = render({rectangle(r.w, 409.6f, &line)}, ShapeRasterizer::NoFill);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.width(), r.w > 409.65f ? 4097 : 4096);
        EXPECT_EQ(img.height(), 4096);
        EXPECT_EQ(img.format(), r.format);
    }
}

TEST_F(ShapeRasterizerTest, RefusesRendersItCannotMakeAndSaysWhy)
{
    struct Row
    {
        const char *name;
        QList<Shape *> shapes;
        int dpi;
        const char *reason;
    };
    const Row rows[] = {
        {"nothing to render", {}, 254, "there are no shapes"},
        {"a line has no height", {polyline({{0, 5}, {20, 5}}, &line)}, 254, "no width or no height"},
        {"no resolution", {rectangle(10, 10, &line)}, 0, "above 0 DPI"},
        // A million pixels a side would ask for terabytes: refused before any allocation.
        {"ten metres at 2540 DPI", {rectangle(10000, 10000, &line)}, 2540, "no side may have more than 32768"},
        {"one pixel over the longest side", {rectangle(3276.9f, 1, &line)}, 254, "32769 x 10 pixels"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        LogCapture log;
        const QImage img = render(r.shapes, ShapeRasterizer::FillAll, r.dpi);
        EXPECT_TRUE(img.isNull());
        EXPECT_TRUE(rasterizer.failureReason.contains(QLatin1String(r.reason)))
                << rasterizer.failureReason.toStdString();
        EXPECT_TRUE(log.has(QStringLiteral("Unable to create bitmap buffer")));
    }
    // The longest side allowed still renders, and the rasterizer forgets the failure.
    const QImage widest = render({rectangle(3276.8f, 1, &line)}, ShapeRasterizer::NoFill);
    EXPECT_EQ(widest.width(), 32768);
    EXPECT_TRUE(rasterizer.failureReason.isEmpty());
}

TEST_F(ShapeRasterizerTest, FilledModeFillsInsideAndOutlineModeOnlyTheEdge)
{
    // Two 10 mm squares at opposite corners of a 30 mm box: 300 x 300 pixels, y up.
    const QList<Shape *> shapes = {square(0, 0, 10, &line), square(20, 20, 10, &line)};
    const QImage filled = render(shapes, ShapeRasterizer::FillAll);
    ASSERT_EQ(filled.size(), QSize(300, 300));
    EXPECT_EQ(filled.pixel(50, 250), qRgba(127, 127, 127, 255));   // inside the lower square
    EXPECT_EQ(filled.pixel(250, 50), qRgba(127, 127, 127, 255));   // inside the upper square
    EXPECT_EQ(alphaAt(filled, 150, 150), 0);                        // between them
    EXPECT_EQ(alphaAt(filled, 250, 250), 0);
    EXPECT_EQ(alphaAt(filled, 50, 50), 0);

    const QImage outlines = render(shapes, ShapeRasterizer::NoFill);
    EXPECT_EQ(alphaAt(outlines, 50, 250), 0);
    EXPECT_EQ(alphaAt(outlines, 150, 150), 0);
    // The lower square's right edge at x = 10 mm is pixel column 100.
    EXPECT_GT(alphaNear(outlines, 100, 250), 0);
    EXPECT_EQ(alphaAt(outlines, 104, 250), 0);
    EXPECT_EQ(alphaAt(outlines, 96, 250), 0);
}

TEST_F(ShapeRasterizerTest, TheDeviceAxesChooseTheCornerAShapeLandsIn)
{
    struct Row
    {
        bool mirrorX, mirrorY;
        QPoint lowerSquare;   // where the square at the lowest x and y lands
    };
    for (const Row &r : {Row{false, false, {50, 250}}, Row{false, true, {50, 50}},
                         Row{true, false, {250, 250}}, Row{true, true, {250, 50}}}) {
        SCOPED_TRACE(testing::Message() << "mirror x " << r.mirrorX << ", y " << r.mirrorY);
        prefs.mirrorX = r.mirrorX;
        prefs.mirrorY = r.mirrorY;
        const QImage img = render({square(0, 0, 10, &line), square(20, 20, 10, &line)},
                                  ShapeRasterizer::FillAll);
        for (const QPoint p : {QPoint(50, 250), QPoint(50, 50), QPoint(250, 250), QPoint(250, 50)}) {
            const bool lower = p == r.lowerSquare;
            const bool upper = p == QPoint(300, 300) - r.lowerSquare;
            EXPECT_EQ(alphaAt(img, p.x(), p.y()), lower || upper ? 255 : 0) << p.x() << "," << p.y();
        }
    }
}

TEST_F(ShapeRasterizerTest, EachModeDrawsALayerAsItsKindSays)
{
    TestLayer hidden{5, 1};
    hidden.setting.hide = true;
    TestLayer offsetFill{8, 2};
    struct Row
    {
        const char *name;
        TestLayer *layer;
        int mode;
        bool squareFilled, openPathDrawn;
    };
    const Row rows[] = {
        {"line layer, outlines", &line, ShapeRasterizer::NoFill, false, true},
        {"line layer, fill all", &line, ShapeRasterizer::FillAll, true, false},
        {"line layer, cut settings", &line, ShapeRasterizer::UseCuts, false, true},
        {"fill layer, outlines", &fill, ShapeRasterizer::NoFill, false, true},
        {"fill layer, fill all", &fill, ShapeRasterizer::FillAll, true, true},
        {"fill layer, cut settings", &fill, ShapeRasterizer::UseCuts, true, true},
        // Neither filled, cut nor engraved: drawn with cut settings as when all is filled.
        {"offset fill layer, fill all", &offsetFill, ShapeRasterizer::FillAll, true, false},
        {"offset fill layer, cut settings", &offsetFill, ShapeRasterizer::UseCuts, true, false},
        {"image layer, outlines", &image, ShapeRasterizer::NoFill, false, true},
        {"image layer, fill all", &image, ShapeRasterizer::FillAll, false, false},
        {"no layer, outlines", nullptr, ShapeRasterizer::NoFill, false, true},
        {"no layer, fill all", nullptr, ShapeRasterizer::FillAll, false, false},
        {"no layer, cut settings", nullptr, ShapeRasterizer::UseCuts, false, false},
        {"hidden layer, outlines", &hidden, ShapeRasterizer::NoFill, false, false},
        {"hidden layer, fill all", &hidden, ShapeRasterizer::FillAll, false, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // A 10 mm square and a line from (20, 5) to (30, 5): 300 x 100 pixels.
        const QImage img = render({square(0, 0, 10, r.layer), polyline({{20, 5}, {30, 5}}, r.layer)}, r.mode);
        ASSERT_EQ(img.size(), QSize(300, 100));
        EXPECT_EQ(alphaAt(img, 50, 50) == 255, r.squareFilled);
        EXPECT_EQ(alphaNear(img, 250, 50) > 0, r.openPathDrawn);
    }
    // Without a layer an outline is drawn in yellow whatever the colour asked for.
    const QImage img = render({polyline({{0, 5}, {30, 5}}, nullptr), square(0, 0, 10, &line)},
                              ShapeRasterizer::NoFill);
    int x = 200, y = 49;
    while (y <= 51 && alphaAt(img, x, y) < 100)
        ++y;
    ASSERT_LE(y, 51);
    const QColor yellow = img.pixelColor(x, y);
    EXPECT_EQ(yellow.hue(), 60);
    EXPECT_EQ(yellow.saturation(), 255);
    EXPECT_GE(yellow.value(), 250);
}

TEST_F(ShapeRasterizerTest, NestedShapesOfOneLayerLeaveAHoleAndOfTwoLayersStack)
{
    TestLayer red{6, 1}, blue{7, 1};
    red.record.colour = Qt::red;
    blue.record.colour = Qt::blue;
    struct Row
    {
        const char *name;
        TestLayer *outer, *inner;
        int outerPriority, innerPriority;
        QRgb ring, centre;
    };
    const Row rows[] = {
        {"one layer: a ring", &red, &red, 0, 0, qRgba(255, 0, 0, 255), 0},
        {"inner layer drawn last", &red, &blue, 0, 1, qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 255)},
        {"outer layer drawn last", &red, &blue, 1, 0, qRgba(255, 0, 0, 255), qRgba(255, 0, 0, 255)},
    };
    rasterizer.useLayerColors = true;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        r.outer->setting.priority = r.outerPriority;
        r.inner->setting.priority = r.innerPriority;
        const QImage img = render({square(0, 0, 30, r.outer), square(10, 10, 10, r.inner)},
                                  ShapeRasterizer::FillAll);
        EXPECT_EQ(img.pixel(50, 150), r.ring);
        EXPECT_EQ(img.pixel(150, 150), r.centre);
    }
}

TEST_F(ShapeRasterizerTest, CurvesAreFlattenedFinelyWhateverTheTolerance)
{
    // A disc of radius 10 mm is 100 pixels in radius: pi * 100^2 pixels of coverage. On a
    // line layer filling adds no outline around it.
    const double expected = M_PI * 100 * 100;
    struct Row
    {
        float tolerance;
        double within;
    };
    // A zero tolerance would split for ever without the depth limit.
    for (const Row &r : {Row{1.0f, 0.01}, Row{0.25f, 0.005}, Row{0.0f, 0.005}}) {
        SCOPED_TRACE(r.tolerance);
        prefs.displayTolerance = r.tolerance;
        auto *disc = keep(new EllipseShape(10, 10));
        disc->cutSetting = &line.setting;
        const QImage img = render({disc}, ShapeRasterizer::FillAll);
        ASSERT_EQ(img.size(), QSize(200, 200));
        double coverage = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                coverage += alphaAt(img, x, y) / 255.0;
        EXPECT_NEAR(coverage, expected, expected * r.within);
        EXPECT_EQ(alphaAt(img, 100, 100), 255);
        EXPECT_EQ(alphaAt(img, 5, 5), 0);
    }
}

TEST_F(ShapeRasterizerTest, ABitmapInAGroupIsDrawnWithTheGroupsTransform)
{
    for (int mode : {int(ShapeRasterizer::NoFill), int(ShapeRasterizer::FillAll)}) {
        SCOPED_TRACE(mode);
        // A black 10 mm bitmap centred at the group's origin, the group moved to (25, 5);
        // beside it a square from 0 to 10: the box is 30 x 10 mm, 300 x 100 pixels.
        GroupShape *group = keep(groupOf({blackBitmap(10, &image)}));
        group->translate(Point2(25, 5));
        const QImage img = render({group, square(0, 0, 10, &line)}, mode);
        ASSERT_EQ(img.size(), QSize(300, 100));
        EXPECT_EQ(img.pixel(250, 50), qRgba(0, 0, 0, 255));
        EXPECT_EQ(img.pixel(205, 10), qRgba(0, 0, 0, 255));
        EXPECT_EQ(alphaAt(img, 150, 50), 0);
    }
}

TEST_F(ShapeRasterizerTest, AnArrayDrawsItsListedSourcesInEveryCopy)
{
    CurrentDocumentScope scope;
    // Three columns 5 mm apart: the 10 mm square repeats at x = 15 and 30, and so does a
    // second source above it, which is not in the list.
    Shape *listed = square(0, 0, 10, &fill);
    Shape *unlisted = square(0, 20, 10, &fill);
    auto *array = new ArrayShape();
    array->params.numCols = 3;
    array->params.colSpace = 5;
    scope.doc.addShape(listed, true);
    scope.doc.addShape(unlisted, true);
    scope.doc.addShape(array, true);
    owned.removeAll(listed);
    owned.removeAll(unlisted);
    array->addSources({listed, unlisted});
    // Box 40 x 30 mm: 400 x 300 pixels; the listed square's row is y 250, the other's 50.
    for (int mode : {int(ShapeRasterizer::FillAll), int(ShapeRasterizer::UseCuts)}) {
        SCOPED_TRACE(mode);
        const QImage img = render({listed, array}, mode);
        ASSERT_EQ(img.size(), QSize(400, 300));
        for (int x : {50, 200, 350})
            EXPECT_EQ(alphaAt(img, x, 250), 255) << x;
        for (int x : {125, 275})
            EXPECT_EQ(alphaAt(img, x, 250), 0) << x;
        for (int x : {50, 200, 350})
            EXPECT_EQ(alphaAt(img, x, 50), 0) << x;
    }
    const QImage outlines = render({listed, array}, ShapeRasterizer::NoFill);
    EXPECT_GT(alphaNear(outlines, 250, 250), 0);   // the second copy's right edge, x = 25 mm
    EXPECT_EQ(alphaNear(outlines, 250, 50), 0);
}

TEST_F(ShapeRasterizerTest, OneRasterizerRendersAgainWithItsNewSettings)
{
    const QList<Shape *> shapes = {square(0, 0, 10, &line)};
    const QImage first = render(shapes, ShapeRasterizer::FillAll);
    const QImage again = render(shapes, ShapeRasterizer::FillAll);
    EXPECT_EQ(first, again);
    const QImage finer = render(shapes, ShapeRasterizer::FillAll, 508);
    EXPECT_EQ(finer.size(), QSize(200, 200));
    rasterizer.color = QColor(10, 20, 30);
    EXPECT_EQ(render(shapes, ShapeRasterizer::FillAll).pixel(50, 50), qRgba(10, 20, 30, 255));
}

} // namespace
