/*
 * Exercises BitmapShape from loading to output: setImage() stores the picture and its size in
 * millimetres, writes to the image properties raise the reprocess flag, and outputImage() then
 * rebuilds the adjusted or masked pixels. Tests that write a field directly and then ask for
 * output raise the flag by hand. The sharing tests open a CurrentDocumentScope before any shape,
 * because the image cache they count in belongs to its document. Layers and masks are attached as
 * plain pointers to locals, so declaration order and detaching matter. The work area and
 * GlobalPrefs are global state and are put back after use.
 */
#include "BitmapFixtures.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "GroupShape.h"
#include "ImageCache.h"
#include "PathShape.h"
#include "Prefs.h"
#include "RectShape.h"
#include "ShapePropertyInfo.h"
#include "WorkArea.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Uses EXPECT rather than ASSERT because the ASSERT macros return without a value and cannot stand
// in a function that returns one; a failed load is reported and the shape is still handed back.
std::unique_ptr<BitmapShape> bitmapOf(const QImage &img, bool mirror = false)
{
    auto b = std::make_unique<BitmapShape>();
    EXPECT_TRUE(b->setImage(img, mirror, false, false));
    return b;
}

struct OutputLayer
{
    // The setting is given the record's address, so record is declared first: it is built before
    // setting and destroyed after it.
    OutputLayer() : record(1, Qt::black, 1, false) { setting.setLayer(&record); }
    CutLayer record;
    CutSetting setting;
};

} // namespace

TEST(BitmapShapeBasics, KindOutlineAndFlags)
{
    auto b = bitmapOf(rampImage(20, 10, 1000));
    // A bare number instead of Shape::Kind_Bitmap, so renumbering the shape kinds fails here.
    EXPECT_EQ(b->type(), 5);
    EXPECT_EQ(b->typeName(), QStringLiteral("Bitmap"));
    EXPECT_TRUE(b->isClosed());
    EXPECT_FALSE(b->isVector());
    EXPECT_FALSE(b->isFillable());
    EXPECT_EQ(b->propertyCount(), 9);

    // 20 px at 1000 dots per metre are 20 mm.
    EXPECT_FLOAT_EQ(b->width, 20.0f);
    EXPECT_FLOAT_EQ(b->height, 10.0f);
    PathShape *path = b->toPath();
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->verts.size(), 4);
    ASSERT_EQ(path->prims.size(), 4);
    // The outline is in local coordinates around the centre: half of 20 x 10 mm gives corners at
    // 10 and 5 on either side of the origin.
    EXPECT_EQ(path->verts.at(0).pos, Point2(10.0f, -5.0f));
    EXPECT_EQ(path->verts.at(1).pos, Point2(-10.0f, -5.0f));
    EXPECT_EQ(path->verts.at(2).pos, Point2(-10.0f, 5.0f));
    EXPECT_EQ(path->verts.at(3).pos, Point2(10.0f, 5.0f));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(path->prims.at(i).kind, PathPrim::Line);
        EXPECT_EQ(path->prims.at(i).start, i);
        // The modulo closes the outline: edge 3 runs from vertex 3 back to vertex 0.
        EXPECT_EQ(path->prims.at(i).end, (i + 1) % 4);
    }

    b->translate(Point2(100.0f, 50.0f));
    // The centre moves from the origin to (100, 50), so the box starts at 100 - 10 = 90 and 50 - 5
    // = 45. This holds only while the work area centre, where a new bitmap is placed, is the
    // origin.
    const Rect2 r = b->boundingBox();
    EXPECT_FLOAT_EQ(r.x, 90.0f);
    EXPECT_FLOAT_EQ(r.y, 45.0f);
    EXPECT_FLOAT_EQ(r.width, 20.0f);
    EXPECT_FLOAT_EQ(r.height, 10.0f);
    // The outline carries the shape's own transform.
    EXPECT_EQ(b->toPath()->transform, b->transform);
}

TEST(BitmapShapeBasics, LowResolutionBecomes72Dpi)
{
    auto b = bitmapOf(rampImage(300, 150, 10));
    ASSERT_NE(b->sourceImage, nullptr);
    // 72 dots per inch are 72 / 0.0254 = 2834.6 dots per metre, cut to a whole 2834. The width
    // follows from the cut value: 300 / 2834 m = 105.86 mm.
    EXPECT_EQ(b->sourceImage->dotsPerMeterX(), 2834);
    EXPECT_EQ(b->sourceImage->dotsPerMeterY(), 2834);
    EXPECT_NEAR(b->width, 105.86, 0.01);
    EXPECT_NEAR(b->height, 52.93, 0.01);
    EXPECT_NEAR(b->halfWidth, 52.93, 0.01);
}

TEST(BitmapShapeBasics, EmptyImageIsRefused)
{
    BitmapShape b;
    EXPECT_FALSE(b.setImage(QImage(), false, false, false));
    // A zero width makes a null image even though a height is given, and it is refused like the
    // default one; after both refusals the shape still has no source image.
    EXPECT_FALSE(b.setImage(QImage(0, 5, QImage::Format_Grayscale8), false, false, false));
    EXPECT_EQ(b.sourceImage, nullptr);
    EXPECT_FALSE(b.replaceImage(QImage(), Point2(1, 1), false, false, false, false));
}

TEST(BitmapShapeBasics, ImagesAreStoredGreyAndFlippedForTheCanvas)
{
    QImage colour(4, 2, QImage::Format_RGB32);
    colour.fill(qRgb(255, 0, 0));
    colour.setPixel(0, 0, qRgb(255, 255, 255));
    auto b = bitmapOf(colour, true);
    ASSERT_EQ(b->sourceImage->format(), QImage::Format_Grayscale8);
    // Row 0 of the file is the top; stored rows run bottom-up.
    EXPECT_EQ(greyAt(*b->sourceImage, 0, 1), 255);
    // With two rows, stored row 0 is the file's row 1, which is all red. The expected grey is Qt's
    // weighting (11 r + 16 g + 5 b) / 32, here 2805 / 32 = 87.
    EXPECT_EQ(greyAt(*b->sourceImage, 0, 0), qGray(qRgb(255, 0, 0)));
}

TEST(BitmapShapeBasics, AlphaIsKeptBesideTheGreyValue)
{
    QImage img(3, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(200, 200, 200, 255));
    img.setPixel(1, 0, qRgba(100, 100, 100, 0));
    img.setPixel(2, 0, qRgba(50, 50, 50, 128));
    auto b = bitmapOf(img);
    ASSERT_EQ(b->sourceImage->format(), QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(b->sourceImage->pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(b->sourceImage->pixel(1, 0)), 0);
    EXPECT_EQ(qAlpha(b->sourceImage->pixel(2, 0)), 128);
    // The four-byte form repeats one grey value in all three colour channels, so any of them can
    // be read as the grey.
    const QRgb p = b->sourceImage->pixel(0, 0);
    EXPECT_EQ(qRed(p), qGreen(p));
    EXPECT_EQ(qGreen(p), qBlue(p));
}

TEST(BitmapShapeAdjustments, NeutralValuesKeepThePixels)
{
    // Qt pads each row of a one-byte format to a multiple of four bytes, so 37 pixels occupy 40. A
    // loop that takes the width for the row length would shift the rows and fail the comparison.
    const QImage img = rampImage(37, 11, 3000);
    auto b = bitmapOf(img);
    const QImage out = b->outputImage();
    EXPECT_EQ(pixelBytes(out), pixelBytes(img));
}

TEST(BitmapShapeAdjustments, PropertiesChangeTheOutputLazily)
{
    const QImage img = rampImage(64, 4, 3000);
    auto b = bitmapOf(img);
    const QByteArray plain = pixelBytes(b->outputImage());

    ASSERT_TRUE(b->setFloatProperty(5, 50.0f)); // brightness +50 %
    EXPECT_FLOAT_EQ(b->brightness, 0.5f);
    // The setter only marks the picture as stale; the pixels are computed by the next
    // outputImage(), which lowers the flag again.
    EXPECT_TRUE(b->reprocess);
    const QImage bright = b->outputImage();
    EXPECT_FALSE(b->reprocess);
    // Counted with >= because a pixel already at 255 cannot get brighter. That alone would also
    // accept an unchanged picture, so the comparison with plain below has to show a difference.
    int brighter = 0;
    for (int x = 0; x < 64; ++x)
        brighter += greyAt(bright, x, 0) >= greyAt(img, x, 0);
    EXPECT_EQ(brighter, 64);
    EXPECT_NE(pixelBytes(bright), plain);

    // Back to neutral gives the source pixels again, not the table's rounding.
    ASSERT_TRUE(b->setFloatProperty(5, 0.0f));
    EXPECT_EQ(pixelBytes(b->outputImage()), plain);

    // Higher gamma darkens the mid tones.
    ASSERT_TRUE(b->setFloatProperty(3, 2.0f));
    const QImage dark = b->outputImage();
    EXPECT_LT(greyAt(dark, 20, 0), greyAt(img, 20, 0));
    // Black is a fixed point: 0 raised to any positive power stays 0.
    EXPECT_EQ(greyAt(dark, 0, 0), 0);
}

TEST(BitmapShapeAdjustments, RepeatedStepsReuseTheBufferButNeverAHeldResult)
{
    struct Row
    {
        const char *name;
        bool alpha;
    };
    for (const Row &r : {Row{"grey", false}, Row{"grey with alpha", true}}) {
        SCOPED_TRACE(r.name);
        QImage img = rampImage(64, 4, 3000);
        if (r.alpha) {
            img = img.convertToFormat(QImage::Format_ARGB32);
            img.setPixel(5, 1, qRgba(80, 80, 80, 40));
        }
        auto b = std::make_unique<BitmapShape>();
        ASSERT_TRUE(b->setImage(img, false, false, r.alpha));
        // The reference goes from the source to gamma 2 in one step. The other bitmap passes
        // through 1.5 and 3 first and must end on the same bytes, which fails if a step starts
        // from adjusted pixels instead of the source.
        auto fresh = std::make_unique<BitmapShape>();
        ASSERT_TRUE(fresh->setImage(img, false, false, r.alpha));
        ASSERT_TRUE(fresh->setFloatProperty(3, 2.0f));
        const QByteArray wanted = pixelBytes(fresh->outputImage());

        ASSERT_TRUE(b->setFloatProperty(3, 1.5f));
        // Copying a QImage shares its pixel block. If a later step wrote into that block in place,
        // held would change too, so the buffer may be reused only when nobody else refers to it.
        const QImage held = b->outputImage();
        const QByteArray heldBytes = pixelBytes(held);
        ASSERT_TRUE(b->setFloatProperty(3, 3.0f));
        // The result is dropped at once, so no caller holds this buffer when the next step runs.
        b->outputImage();
        ASSERT_TRUE(b->setFloatProperty(3, 2.0f));
        const QImage last = b->outputImage();
        // The same pixels as a bitmap adjusted once, alpha kept; the earlier result untouched.
        EXPECT_EQ(pixelBytes(last), wanted);
        EXPECT_EQ(pixelBytes(held), heldBytes);
        EXPECT_EQ(last.dotsPerMeterX(), 3000);
        if (r.alpha)
            EXPECT_EQ(qAlpha(last.pixel(5, 1)), 40);
    }
}

// Gamma reaches every four-byte picture: a premultiplied one (a soft-masked PDF picture) is read
// unpremultiplied, and a colour one kept in colour keeps its colours, each channel through the
// table. Gamma 2 takes v to about v^2 / 255: 128 to 64, 200 to 157, 100 to 39, 50 to 10.
TEST(BitmapShapeAdjustments, EveryFourBytePictureIsAdjustedAndKeepsItsColours)
{
    struct Row
    {
        const char *name;
        QImage::Format format;
        QRgb pixel;   // unpremultiplied
        bool keepColour;
        int red, green, blue, alpha;
    };
    const Row rows[] = {
        {"premultiplied grey, half transparent", QImage::Format_ARGB32_Premultiplied,
         qRgba(128, 128, 128, 128), false, 64, 64, 64, 128},
        {"colour", QImage::Format_RGB32, qRgb(200, 100, 50), true, 157, 39, 10, 255},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Filled unpremultiplied and then converted, so Qt does the premultiplying: 128 at alpha
        // 128 is stored as about 64. Running the stored value through the table would give about
        // 16, which reads back as 32 and not the expected 64.
        QImage img(3, 2, QImage::Format_ARGB32);
        img.fill(r.pixel);
        img = img.convertToFormat(r.format);
        auto b = std::make_unique<BitmapShape>();
        ASSERT_TRUE(b->setImage(img, false, r.keepColour, !r.keepColour));
        // The source keeps the format it came in, so the adjustment itself has to cope with each
        // one.
        ASSERT_EQ(b->sourceImage->format(), r.format);
        ASSERT_TRUE(b->setFloatProperty(3, 2.0f));
        const QColor out = b->outputImage().pixelColor(1, 1);
        // The tolerance covers rounding in the table and, at half alpha, in going to premultiplied
        // values and back.
        EXPECT_NEAR(out.red(), r.red, 2);
        EXPECT_NEAR(out.green(), r.green, 2);
        EXPECT_NEAR(out.blue(), r.blue, 2);
        EXPECT_EQ(out.alpha(), r.alpha);
    }
}

TEST(BitmapShapeAdjustments, ContrastOutOfRangeDoesNotBreakTheTable)
{
    auto b = bitmapOf(rampImage(16, 16, 3000));
    b->contrast = 1.0156862f; // 259 / 255: the formula's pole
    b->reprocess = true;
    const QImage out = b->outputImage();
    EXPECT_EQ(out.size(), QSize(16, 16));
    // Every ordered comparison with NaN is false, so a plain clamp can let it through, and
    // converting NaN to an integer is undefined in C++. Contrast is still at the pole here. Only
    // the size is checked; the pixel values are not fixed by this test.
    b->gamma = std::numeric_limits<float>::quiet_NaN();
    b->reprocess = true;
    EXPECT_EQ(b->outputImage().size(), QSize(16, 16));
}

TEST(BitmapShapeAdjustments, EnhancementSharpensAnEdgeAndDenoiseSparesFlatAreas)
{
    QImage img(20, 1, QImage::Format_Grayscale8);
    for (int x = 0; x < 20; ++x)
        setGrey(img, x, 0, x < 10 ? 100 : 160);
    img.setDotsPerMeterX(3000);
    img.setDotsPerMeterY(3000);
    auto b = bitmapOf(img);
    // Radius 3 and 100 % amount. The blurred value at x = 9 lies above 100 because it takes in the
    // bright side; if it were 125, the result would be 100 + (100 - 125) = 75. Far from the edge
    // blur and pixel agree, so nothing is added.
    ASSERT_TRUE(b->setIntProperty(6, 3));
    ASSERT_TRUE(b->setFloatProperty(7, 100.0f));
    const QImage sharp = b->outputImage();
    // Unsharp mask: darker before the edge, brighter after it, untouched far away.
    EXPECT_LT(greyAt(sharp, 9, 0), 100);
    EXPECT_GT(greyAt(sharp, 10, 0), 160);
    EXPECT_EQ(greyAt(sharp, 0, 0), 100);
    EXPECT_EQ(greyAt(sharp, 19, 0), 160);

    // At the top of the denoise range the sharpening drops out altogether, even for the step of 60
    // at the edge, and the source bytes come back.
    ASSERT_TRUE(b->setIntProperty(8, 255));
    EXPECT_EQ(pixelBytes(b->outputImage()), pixelBytes(img));
}

TEST(BitmapShapeProperties, TableReadsAndWritesScaledValues)
{
    BitmapShape b;
    // The pointer to member lets one loop check different fields: each row names the property
    // index, the value as shown and the field that must hold the stored value.
    struct Row { int index; float shown; float BitmapShape::*field; float stored; };
    // Gamma is stored as shown, the others are percentages stored as fractions: -40 becomes -0.4
    // and 300 becomes 3.
    const Row rows[] = {
        {3, 1.5f, &BitmapShape::gamma, 1.5f},
        {4, -40.0f, &BitmapShape::contrast, -0.4f},
        {5, 25.0f, &BitmapShape::brightness, 0.25f},
        {7, 300.0f, &BitmapShape::enhanceAmount, 3.0f},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.index);
        ASSERT_TRUE(b.setFloatProperty(r.index, r.shown));
        EXPECT_FLOAT_EQ(b.*(r.field), r.stored);
        float back = 0.0f;
        ASSERT_TRUE(b.getFloatProperty(r.index, &back));
        EXPECT_FLOAT_EQ(back, r.shown);
        int dummy = 0;
        // Access with the wrong type is refused, not converted, so callers must pick the accessor
        // by the property's kind.
        EXPECT_FALSE(b.getIntProperty(r.index, &dummy));
        ShapePropertyInfo info;
        ASSERT_TRUE(b.propertyInfo(r.index, &info));
        EXPECT_EQ(info.kind, ShapePropertyInfo::Kind_Decimal);
    }
    ASSERT_TRUE(b.setIntProperty(6, 12));
    ASSERT_TRUE(b.setIntProperty(8, 40));
    EXPECT_EQ(b.enhanceRadius, 12);
    EXPECT_EQ(b.enhanceDenoise, 40);
    // Still -1 although brightness is now 0.25: no output has been asked for, and setting
    // properties does not fill the cached value.
    EXPECT_FLOAT_EQ(b.cachedBrightness, -1.0f);
    // Property 6 is an integer and 3 a decimal, so both writes use the wrong type; index 9 is one
    // past the last of the nine properties.
    EXPECT_FALSE(b.setFloatProperty(6, 3.0f));
    EXPECT_FALSE(b.setIntProperty(3, 3));
    EXPECT_FALSE(b.setIntProperty(9, 3));
    ShapePropertyInfo info;
    EXPECT_FALSE(b.propertyInfo(9, &info));
    ASSERT_TRUE(b.propertyInfo(8, &info));
    EXPECT_EQ(info.name, QStringLiteral("Enhance denoise"));
    EXPECT_EQ(info.maximum.i, 255);
    // Power scale does not reprocess the image.
    b.reprocess = false;
    ASSERT_TRUE(b.setFloatProperty(1, 50.0f));
    EXPECT_FLOAT_EQ(b.powerScale, 0.5f);
    EXPECT_FALSE(b.reprocess);
}

TEST(BitmapShapeGeometry, PointsOnTheEdgeAndInsideHit)
{
    auto b = bitmapOf(rampImage(20, 10, 1000));
    b->translate(Point2(50.0f, 50.0f));
    struct Row { const char *name; Point2 p; bool hit; };
    // The bitmap covers x 40 to 60 and y 45 to 55. With a distance of 0.1 a point at 60.05 is 0.05
    // outside and still hits, while 60.5 is 0.5 outside and misses.
    const Row rows[] = {
        {"centre", {50, 50}, true},
        {"on the left edge", {40, 50}, true},
        {"on a corner", {60, 55}, true},
        {"just outside", {60.5f, 50}, false},
        {"near the edge within distance", {60.05f, 50}, true},
        {"far away", {0, 0}, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        Shape *hit = nullptr;
        EXPECT_EQ(b->hitTestPoint(r.p, 0.1f, &hit, true), r.hit);
        if (r.hit)
            EXPECT_EQ(hit, b.get());
    }
}

TEST(BitmapShapeGeometry, HiddenLayerIsNotHitUnlessAsked)
{
    // Declared before the bitmap that points to its setting: locals are destroyed in reverse
    // order, so the setting outlives the shape.
    OutputLayer layer;
    layer.setting.hide = true;
    auto b = bitmapOf(rampImage(20, 10, 1000));
    b->cutSetting = &layer.setting;
    // A caller that needs only the answer may pass null for the hit shape.
    EXPECT_FALSE(b->hitTestPoint(Point2(0, 0), 0.1f, nullptr, false));
    EXPECT_TRUE(b->hitTestPoint(Point2(0, 0), 0.1f, nullptr, true));
}

TEST(BitmapShapeGeometry, SnapsToCentreAndCorners)
{
    auto b = bitmapOf(rampImage(20, 10, 1000));
    QVector<SnapCandidate> out;
    // The corner (10, 5) is about 0.71 away and so within reach. The edges are nearer still, at
    // 0.5, yet the corner is the only candidate: a vertex takes precedence over a nearest point.
    b->collectSnapPoints(Point2(9.5f, 4.5f), 1.0f, &out, 0);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out.at(0).kind, SnapCandidate::Vertex);
    EXPECT_FLOAT_EQ(out.at(0).x, 10.0f);
    out.clear();
    b->collectSnapPoints(Point2(0.0f, 4.8f), 1.0f, &out, 0);
    // The centre is too far; the nearest point on the top edge is taken.
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out.at(0).kind, SnapCandidate::Nearest);
    EXPECT_EQ(out.at(0).index, -1);
    EXPECT_FLOAT_EQ(out.at(0).y, 5.0f);
    out.clear();
    // With NoNearest the edges offer nothing; the centre is 0.2 away.
    b->collectSnapPoints(Point2(0.2f, 0.0f), 1.0f, &out, SnapCandidate::NoNearest);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out.at(0).kind, SnapCandidate::Centre);
}

TEST(BitmapShapeGeometry, OutputExtentIsTheMasksWhenMasked)
{
    OutputLayer layer;
    auto b = bitmapOf(rampImage(100, 100, 1000));
    b->cutSetting = &layer.setting;
    Rect2 r;
    // Tells whether r already holds a box. The first extent must replace the empty rectangle,
    // since a union with it would pull in the origin.
    bool started = false;
    b->unionOutputExtent(Transform2(), &r, &started, true, true);
    ASSERT_TRUE(started);
    EXPECT_FLOAT_EQ(r.width, 100.0f);

    RectShape mask(20.0f, 10.0f);
    mask.translate(Point2(5.0f, 5.0f));
    OutputLayer hiddenLayer;
    hiddenLayer.setting.doOutput = false;
    mask.cutSetting = &hiddenLayer.setting; // the bitmap's own layer decides, not the mask's
    b->mask = &mask;
    // The pointer was assigned without setMask(), so the partner flag has to be set by hand for
    // removeMask() to have something to clear.
    b->setUser(Shape::hasPartner, true);
    // Both are reset, otherwise the 100 mm extent from the first call would stay in the union and
    // hide the mask's smaller one.
    r = Rect2();
    started = false;
    b->unionOutputExtent(Transform2(), &r, &started, false, false);
    ASSERT_TRUE(started);
    // The mask is 20 x 10 around (5, 5), so it starts at 5 - 10 = -5 and 5 - 5 = 0.
    EXPECT_FLOAT_EQ(r.x, -5.0f);
    EXPECT_FLOAT_EQ(r.y, 0.0f);
    EXPECT_FLOAT_EQ(r.width, 20.0f);
    EXPECT_FLOAT_EQ(r.height, 10.0f);
    b->removeMask();
    EXPECT_EQ(b->mask, nullptr);
    EXPECT_FALSE(b->testUser(Shape::hasPartner));
}

TEST(BitmapShapeMask, MaskedOutputKeepsPixelsInsideTheMaskOnly)
{
    // 100 x 100 px at 1000 dots per metre: 1 px per mm, centred on the origin.
    auto b = bitmapOf(rampImage(100, 100, 1000));
    RectShape mask(20.0f, 20.0f);
    mask.translate(Point2(10.0f, 0.0f));
    b->mask = &mask;
    b->reprocess = true;
    const QImage out = b->outputImage();
    // Uncropped output keeps the full size and gains an alpha channel, since the pixels outside
    // the mask are made transparent instead of being removed.
    ASSERT_EQ(out.size(), QSize(100, 100));
    ASSERT_EQ(out.format(), QImage::Format_ARGB32);
    // Mask covers pixels x 50..70, y 40..60.
    const QRgb inside = out.pixel(60, 50);
    EXPECT_EQ(qAlpha(inside), 255);
    EXPECT_EQ(qRed(inside), greyAt(*b->sourceImage, 60, 50));
    EXPECT_EQ(qAlpha(out.pixel(20, 50)), 0);
    EXPECT_EQ(qAlpha(out.pixel(60, 10)), 0);

    // Called after outputImage(), which brings adjustedImage up to date. Cropping leaves the
    // mask's own box, 20 mm at 1 px per mm.
    const QImage cropped = b->renderMasked(b->adjustedImage, true);
    EXPECT_EQ(cropped.size(), QSize(20, 20));
    // The mask is declared after the bitmap and is destroyed first, so the pointer must be cleared
    // before the test ends.
    b->mask = nullptr;
}

TEST(BitmapShapeMask, ContentMaskMarksWhatLiesOutsideTheDarkContent)
{
    QImage img(5, 3, QImage::Format_Grayscale8);
    img.fill(255);
    setGrey(img, 1, 1, 0);
    setGrey(img, 3, 1, 0);
    img.setDotsPerMeterX(1000);
    img.setDotsPerMeterY(1000);
    auto b = bitmapOf(img);
    const QImage m = b->contentMask(128, false);
    ASSERT_EQ(m.size(), QSize(5, 3));
    // In this mask 0 marks the content and 255 what lies outside it.
    EXPECT_EQ(greyAt(m, 0, 1), 255);
    EXPECT_EQ(greyAt(m, 1, 1), 0);
    EXPECT_EQ(greyAt(m, 2, 1), 255); // below and above the column's dark rows: none in col 2
    EXPECT_EQ(greyAt(m, 3, 1), 0);
    EXPECT_EQ(greyAt(m, 4, 1), 255);
    EXPECT_EQ(greyAt(m, 1, 0), 255);
    // Inverted, the white background is the content: it spans the whole image.
    const QImage inverted = b->contentMask(128, true);
    // In columns 1 and 3 the black pixel sits between white ones in rows 0 and 2. Content runs
    // from the first to the last matching row of a column, so the gap is filled and no 255
    // remains.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(greyAt(inverted, x, y), 0);
}

TEST(BitmapShapeClone, CopiesStateAndSharesTheCachedImage)
{
    // Opened before any shape: loading registers the picture in this document's cache, and the
    // shapes must give up their uses before the document goes.
    CurrentDocumentScope scope;
    auto b = bitmapOf(rampImage(30, 20, 2000));
    b->gamma = 1.3f;
    b->fileName = QStringLiteral("/tmp/a.png");
    b->sourceBytes = QByteArrayLiteral("abc");
    b->sourceBytesValid = true;
    ASSERT_FALSE(b->sourceHash.isEmpty());
    EXPECT_EQ(scope.doc.imageCache.count(b->sourceHash), 1);

    std::unique_ptr<BitmapShape> copy(static_cast<BitmapShape *>(b->clone()));
    EXPECT_EQ(copy->sourceHash, b->sourceHash);
    EXPECT_EQ(scope.doc.imageCache.count(b->sourceHash), 2);
    // Equal addresses prove sharing, not just equal pixels. constBits() is needed here because
    // bits() would detach and make a copy.
    EXPECT_EQ(copy->sourceImage->constBits(), b->sourceImage->constBits());
    EXPECT_FLOAT_EQ(copy->gamma, 1.3f);
    EXPECT_FLOAT_EQ(copy->halfWidth, b->halfWidth);
    EXPECT_EQ(copy->fileName, b->fileName);
    EXPECT_EQ(copy->sourceBytes, b->sourceBytes);
    EXPECT_TRUE(copy->sourceBytesValid);

    // Copied out because the next line destroys the shape that holds the string. Each destroyed
    // shape gives back one use, and the last one removes the cache entry.
    const QString hash = b->sourceHash;
    b.reset();
    EXPECT_EQ(scope.doc.imageCache.count(hash), 1);
    copy.reset();
    EXPECT_FALSE(scope.doc.imageCache.contains(hash));
}

TEST(BitmapShapeClone, PrivateImageIsCopiedNotShared)
{
    CurrentDocumentScope scope;
    BitmapShape b;
    // Made private before the image is loaded, so that setImage() neither computes a hash nor adds
    // a cache entry.
    b.setPrivateImage(true, true);
    ASSERT_TRUE(b.setImage(rampImage(8, 8, 2000), false, false, false));
    EXPECT_TRUE(b.sourceHash.isEmpty());
    EXPECT_EQ(scope.doc.imageCache.size(), 0);
    std::unique_ptr<Shape> copy(b.clone());
    EXPECT_EQ(scope.doc.imageCache.size(), 0);
}

TEST(BitmapShapeSharing, AdoptedImageOfAnotherResolutionKeepsThePhysicalSize)
{
    CurrentDocumentScope scope;
    auto first = bitmapOf(rampImage(40, 20, 2000));  // 20 x 10 mm
    auto second = bitmapOf(rampImage(40, 20, 4000)); // the same pixels, 10 x 5 mm
    // The hash depends on the pixels and not on the resolution, so the second bitmap adopts the
    // first one's image together with its 2000 dots per metre. From that image alone it would
    // measure 20 mm; the shape must still come out at its own 10 mm.
    ASSERT_EQ(second->sourceHash, first->sourceHash);
    EXPECT_EQ(second->sourceImage->constBits(), first->sourceImage->constBits());
    EXPECT_EQ(second->sourceImage->dotsPerMeterX(), 2000);
    const Rect2 r = second->boundingBox();
    EXPECT_FLOAT_EQ(r.width, 10.0f);
    EXPECT_FLOAT_EQ(r.height, 5.0f);
}

TEST(BitmapShapeSharing, PrivateImagesJoinTheCacheWhenShared)
{
    CurrentDocumentScope scope;
    BitmapShape a;
    a.setPrivateImage(true, true);
    ASSERT_TRUE(a.setImage(rampImage(10, 10, 2000), false, false, false));
    ASSERT_TRUE(a.sourceHash.isEmpty());
    a.shareImage();
    ASSERT_FALSE(a.sourceHash.isEmpty());
    EXPECT_EQ(scope.doc.imageCache.count(a.sourceHash), 1);

    BitmapShape b;
    // An unknown hash is refused and leaves the shape without an image.
    EXPECT_FALSE(b.shareImageByHash(QStringLiteral("0123")));
    EXPECT_EQ(b.sourceImage, nullptr);
    ASSERT_TRUE(b.shareImageByHash(a.sourceHash));
    EXPECT_EQ(scope.doc.imageCache.count(a.sourceHash), 2);
    EXPECT_EQ(b.sourceImage->constBits(), a.sourceImage->constBits());
    // The shape had no size of its own, so it takes the one from the adopted image: 10 px at 2000
    // dots per metre are 5 mm.
    EXPECT_FLOAT_EQ(b.width, 5.0f);
}

TEST(BitmapShapeSharing, SharingOffKeepsImagesPrivate)
{
    CurrentDocumentScope scope;
    Prefs prefs;
    prefs.shareImages = false;
    // Set before the shape is built, because the constructor already takes privateImage from the
    // preferences. The inner block destroys the shape while prefs is still in place.
    GlobalPrefs = &prefs;
    {
        BitmapShape a;
        EXPECT_TRUE(a.privateImage);
        a.setPrivateImage(false, false); // sharing off wins unless forced
        EXPECT_TRUE(a.privateImage);
        ASSERT_TRUE(a.setImage(rampImage(10, 10, 2000), false, false, false));
        EXPECT_TRUE(a.sourceHash.isEmpty());
        EXPECT_EQ(scope.doc.imageCache.size(), 0);
    }
    GlobalPrefs = nullptr;
}

TEST(BitmapShapeBasics, OnlyANewBitmapStartsOnTheWorkAreaCentre)
{
    WorkArea &area = WorkArea::instance();
    // The work area is shared by all tests in the process, and the others expect new bitmaps
    // around the origin, so the old size is put back at the end.
    const float oldW = area.width, oldH = area.height;
    area.width = 400.0f;
    area.height = 200.0f;
    BitmapShape b;
    ASSERT_TRUE(b.setImage(rampImage(20, 10, 1000), false, false, false));
    EXPECT_FLOAT_EQ(b.transform.dx, 200.0f);
    EXPECT_FLOAT_EQ(b.transform.dy, 100.0f);
    // Moved off the centre so that placing it there again would show as 200 instead of 150.
    b.translate(Point2(-50.0f, 0.0f));
    // A new image for a placed bitmap keeps its place and its size.
    ASSERT_TRUE(b.setImage(rampImage(40, 40, 1000), false, false, false));
    EXPECT_FLOAT_EQ(b.transform.dx, 150.0f);
    EXPECT_FLOAT_EQ(b.transform.dy, 100.0f);
    // Loaded afresh, 40 px at 1000 dots per metre would be 40 mm wide.
    EXPECT_FLOAT_EQ(b.width, 20.0f);
    area.width = oldW;
    area.height = oldH;
}

TEST(BitmapShapeMask, OnlyVectorShapesWithoutBitmapsCanMask)
{
    BitmapShape b;
    auto other = std::make_unique<BitmapShape>();
    RectShape rect(4.0f, 4.0f);
    GroupShape empty;
    GroupShape withBitmap;
    withBitmap.addChild(new RectShape(2.0f, 2.0f), true);
    withBitmap.addChild(new BitmapShape(), true);
    GroupShape ofRects;
    ofRects.addChild(new RectShape(2.0f, 2.0f), true);
    struct Row { const char *name; const Shape *mask; bool ok; };
    // A group is judged by its content: without children it has no outline to cut with, and a
    // single bitmap among vector shapes is enough to refuse it.
    const Row rows[] = {
        {"none", nullptr, false},
        {"itself", &b, false},
        {"another bitmap", other.get(), false},
        {"a rectangle", &rect, true},
        {"an empty group", &empty, false},
        {"a group holding a bitmap", &withBitmap, false},
        {"a group of rectangles", &ofRects, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(b.acceptsMask(r.mask), r.ok);
    }
    // Two bitmaps cannot mask each other, so neither extent nor output loops.
    other->setMask(&b);
    // setMask() refuses an unsuitable shape without an error; callers that need to know must ask
    // acceptsMask() first.
    EXPECT_EQ(other->mask, nullptr);
    b.setMask(&rect);
    EXPECT_EQ(b.mask, &rect);
    // The link has two ends: the bitmap's mask pointer, and usedBy with the linkedPartner flag on
    // the mask. Setting null has to clear both, or the mask would keep pointing at a bitmap that
    // no longer uses it.
    EXPECT_EQ(rect.usedBy, &b);
    EXPECT_TRUE(rect.testUser(Shape::linkedPartner));
    b.setMask(nullptr);
    EXPECT_EQ(rect.usedBy, nullptr);
    EXPECT_FALSE(rect.testUser(Shape::linkedPartner));
    EXPECT_FALSE(b.testUser(Shape::hasPartner));
}

TEST(BitmapShapeAdjustments, AHugeEnhanceRadiusFromAFileIsHeldToTheRange)
{
    auto b = bitmapOf(rampImage(64, 64, 3000));
    // Written straight to the field, so no setter has limited it and the limit must be applied
    // when the image is processed.
    b->enhanceRadius = 1000000;
    b->enhanceAmount = 1.0f;
    b->reprocess = true;
    const QImage out = b->outputImage(); // would blur with a 2-million-wide kernel
    EXPECT_EQ(out.size(), QSize(64, 64));
}
