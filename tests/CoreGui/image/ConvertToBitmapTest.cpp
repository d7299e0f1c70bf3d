// The Convert to Bitmap dialog driven through its widgets, and the conversion that turns its
// render into a bitmap shape lying where the shapes were.
#include "RasterFixture.h"

#include "BitmapShape.h"
#include "ConvertShapesToBitmap.h"
#include "ConvertToBitmapDialog.h"
#include "LayerLists.h"

#include <QDialogButtonBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <memory>

namespace {

// Puts the dialog, a rasterizer and four image layers of its own around each test. imageLayers
// lives outside the fixture, so its content is saved on construction and put back on destruction;
// in between it points into imageList.
class ConvertToBitmapTest : public RasterFixture
{
protected:
    // The copy is taken in the initialiser list because the body clears imageLayers.
    ConvertToBitmapTest() : savedImageLayers(imageLayers)
    {
        // Shared by address: a test that changes prefs.mirrorX later reaches the rasterizer
        // without setting this again.
        rasterizer.prefs = &prefs;
        // A view of 500 x 400 pixels: the preview fits 100 mm in 400 pixels at 101.6 DPI.
        dialog.findChild<QGraphicsView *>(QStringLiteral("graphicsView"))->resize(500, 400);
        imageLayers.clear();
        for (TestLayer &l : imageList)
            imageLayers.append(&l.setting);
    }
    // Runs before the members are destroyed, so imageLayers never holds addresses of dead records
    // from imageList.
    ~ConvertToBitmapTest() override { imageLayers = savedImageLayers; }

    // A closed four-point path with (x, y) as its lowest coordinates, in millimetres. A null layer
    // leaves the shape with no cut setting.
    Shape *rectangle(float x, float y, float w, float h, TestLayer *on)
    {
        PathShape *p = makePolyline({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, true);
        p->cutSetting = on ? &on->setting : nullptr;
        return keep(p);
    }
    // Finds a widget of the dialog by object name and type. A missing one is reported under its
    // name here, before the caller uses the pointer.
    template <typename W>
    W *child(const char *name)
    {
        W *w = dialog.findChild<W *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QPushButton *okButton()
    {
        return child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok);
    }

    QVector<CutSetting *> savedImageLayers;
    // Built by a lambda called on the spot, before the constructor body takes the addresses.
    // Returning the vector hands over its buffer, so the elements stay where they were made.
    std::vector<TestLayer> imageList = [] {
        std::vector<TestLayer> l;
        // A layer's record is shared by address: the vector must not move them.
        l.reserve(4);
        for (int i = 0; i < 4; ++i)
            l.emplace_back(i, 4);
        return l;
    }();
    // Declared before the dialog and so destroyed after it: setSource gives the dialog this
    // object's address.
    ShapeRasterizer rasterizer;
    ConvertToBitmapDialog dialog;
};

// The result is the lowest of three limits: a fixed 2000, the longest side at 32768 pixels, and a
// memory limit cut down to a multiple of ten. In a large square the last two nearly meet and the
// cut decides, so 3000 mm gives 270 and not 277. In a long strip the side decides and is not cut
// to tens, which gives 416.
TEST_F(ConvertToBitmapTest, TheHighestResolutionKeepsTheImageWithinItsLimits)
{
    struct Row
    {
        float w, h;
        int dpi;
    };
    const Row rows[] = {
        {100, 100, 2000},      // memory 8323 cut to 8320, then to 2000; side 8323
        {2000, 10, 416},       // side 32768 / 2000 mm = 16.384 px/mm = 416.15 DPI
        {3000, 3000, 270},     // memory 277.4 cut to 270; side 277
        {10000, 10000, 80},    // memory 83.2 cut to 80; side 83
        {1, 1, 2000},
        {0, 10, 0},            // no area: no resolution renders it
        {10, 0, 0},
    };
    for (const Row &r : rows)
        EXPECT_EQ(ConvertToBitmapDialog::maximumDpi(r.w, r.h), r.dpi) << r.w << " x " << r.h;
}

TEST_F(ConvertToBitmapTest, TheSourceSetsTheModeTheRangeAndAFirstPreview)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Convert to Bitmap"));
    EXPECT_TRUE(dialog.windowFlags() & Qt::Window);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    // Set before setSource, which reads the mode to choose the radio button.
    rasterizer.renderMode = ShapeRasterizer::UseCuts;
    dialog.setSource(&rasterizer, {rectangle(0, 0, 100, 100, &line)});
    EXPECT_TRUE(child<QRadioButton>("rbRender_UseCuts")->isChecked());
    // No resolution is set in this test: 254 is what the rasterizer starts with, and both controls
    // must show it.
    EXPECT_EQ(child<QSpinBox>("sbDPI")->value(), 254);
    EXPECT_EQ(child<QSlider>("sliderDPI")->value(), 254);
    EXPECT_EQ(child<QSpinBox>("sbDPI")->maximum(), 2000);
    EXPECT_EQ(child<QSlider>("sliderDPI")->maximum(), 2000);
    EXPECT_EQ(child<QSlider>("sliderDPI")->minimum(), 10);
    EXPECT_EQ(child<QLabel>("lblDPI_Max")->text(), QStringLiteral("2000"));
    EXPECT_EQ(child<QLabel>("lblDPI_Min")->text(), QStringLiteral("10"));
    EXPECT_TRUE(okButton()->isEnabled());
    // 254 DPI would be 1000 pixels; the preview is drawn at 101 DPI: 397.64 rounded up.
    EXPECT_EQ(dialog.lastPreviewDpi, 101);
    EXPECT_EQ(dialog.previewPixmap.size(), QSize(398, 398));
    // The smaller preview resolution must not be written back, since the conversion reads this
    // value.
    EXPECT_EQ(rasterizer.dpi, 254);
}

// The position in buttons is the mode's number, so the test also fixes the order no fill, fill
// all, use cuts. The buttons that should be off are checked as well.
TEST_F(ConvertToBitmapTest, TheCheckedModeIsTheRasterizers)
{
    const char *buttons[] = {"rbRender_NoFill", "rbRender_FillAll", "rbRender_UseCuts"};
    for (int mode = 0; mode < 3; ++mode) {
        // A new dialog for each mode, so that no button stays checked from the pass before.
        ConvertToBitmapDialog d;
        rasterizer.renderMode = mode;
        d.setSource(&rasterizer, {rectangle(0, 0, 10, 10, &line)});
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(d.findChild<QRadioButton *>(QLatin1String(buttons[b]))->isChecked(), b == mode)
                    << mode << " " << buttons[b];
    }
}

TEST_F(ConvertToBitmapTest, AResolutionAboveTheLimitStartsAtTheLimit)
{
    rasterizer.dpi = 3000;
    dialog.setSource(&rasterizer, {rectangle(0, 0, 2000, 10, &line)});
    // The limit is written back into the rasterizer and not only shown: 2000 mm on the long side
    // allows 416 DPI.
    EXPECT_EQ(rasterizer.dpi, 416);
    EXPECT_EQ(child<QSpinBox>("sbDPI")->value(), 416);
    EXPECT_EQ(child<QLabel>("lblDPI_Max")->text(), QStringLiteral("416"));
    EXPECT_TRUE(okButton()->isEnabled());
}

TEST_F(ConvertToBitmapTest, TheControlsChangeTheRasterizerAndRenderAgain)
{
    rasterizer.renderMode = ShapeRasterizer::NoFill;
    dialog.setSource(&rasterizer, {rectangle(0, 0, 100, 100, &line)});
    // Reads the preview anew at each call. The middle of the square is far from its outline, so it
    // is transparent without fill and opaque with it.
    auto centreAlpha = [&] {
        const QImage img = dialog.previewPixmap.toImage();
        return qAlpha(img.pixel(img.width() / 2, img.height() / 2));
    };
    EXPECT_EQ(centreAlpha(), 0);

    // Both resolutions chosen here lie below the 101 DPI that fits the view, so the preview is
    // drawn at the chosen value and its size shows which one was used. The spin box and the slider
    // are each moved once, and the other must follow.
    child<QSpinBox>("sbDPI")->setValue(100);
    EXPECT_EQ(rasterizer.dpi, 100);
    EXPECT_EQ(child<QSlider>("sliderDPI")->value(), 100);
    EXPECT_EQ(dialog.previewPixmap.size(), QSize(394, 394));   // 100 mm at 100 DPI, rounded up
    child<QSlider>("sliderDPI")->setValue(50);
    EXPECT_EQ(rasterizer.dpi, 50);
    EXPECT_EQ(child<QSpinBox>("sbDPI")->value(), 50);
    EXPECT_EQ(dialog.previewPixmap.size(), QSize(197, 197));

    child<QRadioButton>("rbRender_FillAll")->click();
    EXPECT_EQ(rasterizer.renderMode, int(ShapeRasterizer::FillAll));
    EXPECT_EQ(centreAlpha(), 255);
    child<QRadioButton>("rbRender_NoFill")->click();
    EXPECT_EQ(rasterizer.renderMode, int(ShapeRasterizer::NoFill));
    EXPECT_EQ(centreAlpha(), 0);
    child<QRadioButton>("rbRender_UseCuts")->click();
    EXPECT_EQ(rasterizer.renderMode, int(ShapeRasterizer::UseCuts));
}

TEST_F(ConvertToBitmapTest, ShapesWithoutAreaShowTheFailureAndKeepOkOff)
{
    // Must exist before setSource, because the render that fails and logs its message happens in
    // there.
    LogCapture log;
    // A level line is 40 mm wide and 0 mm high, so it has no area to render.
    dialog.setSource(&rasterizer, {polyline({{0, 5}, {40, 5}}, &line)});
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(okButton()->isEnabled());
    EXPECT_TRUE(log.has(QStringLiteral("Unable to create bitmap buffer")));
    // The failure picture: white, with its two lines of black text about the middle.
    ASSERT_EQ(dialog.previewPixmap.size(), QSize(1024, 1024));
    const QImage picture = dialog.previewPixmap.toImage();
    EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 255, 255));
    // Counts dark pixels in the middle band of rows only. The bound of 500 is loose, as the exact
    // number depends on the font.
    int dark = 0;
    for (int y = 300; y < 724; ++y)
        for (int x = 0; x < 1024; ++x)
            dark += qGray(picture.pixel(x, y)) < 128;
    EXPECT_GT(dark, 500);
    // Fitted into the view.
    auto *item = static_cast<QGraphicsPixmapItem *>(child<QGraphicsView>("graphicsView")->scene()->items().first());
    const QSize view = child<QGraphicsView>("graphicsView")->size();
    // The scene holds a scaled copy, while previewPixmap keeps its 1024 x 1024. The copy may take
    // 98 % of the view, rounded down: in a view of 500 x 400 that is 490 x 392.
    EXPECT_LE(item->pixmap().width(), int(view.width() * 0.98));
    EXPECT_LE(item->pixmap().height(), int(view.height() * 0.98));
    EXPECT_GT(item->pixmap().width(), 0);
    // The resolution that failed is the highest left to choose.
    EXPECT_EQ(child<QSpinBox>("sbDPI")->maximum(), child<QSpinBox>("sbDPI")->value());
}

TEST_F(ConvertToBitmapTest, PreviewResolutionFitsTheView)
{
    struct Row
    {
        float w, h;
        int dpi, width, height, preview;
    };
    const Row rows[] = {
        {100, 100, 254, 500, 400, 101},    // 25.4 * 400 / 100 = 101.6
        {100, 100, 50, 500, 400, 50},      // the chosen one already fits
        {20, 10, 2000, 500, 400, 635},     // 25.4 * min(25, 40) = 635
        {1000, 1, 300, 800, 600, 20},      // 25.4 * 0.8 = 20.32
        {10000, 10000, 80, 100, 100, 1},   // never below 1
        {0, 10, 300, 500, 400, 300},       // no area: the render itself says why
    };
    for (const Row &r : rows)
        EXPECT_EQ(ConvertToBitmapDialog::previewDpi(r.w, r.h, r.dpi, QSize(r.width, r.height)), r.preview)
            << r.w << " x " << r.h << " at " << r.dpi;
}

// At the highest resolution a slider step draws a view's worth of pixels, and the bitmap made
// after OK still has the chosen resolution.
TEST_F(ConvertToBitmapTest, HighResolutionsPreviewAtTheViewsAndRenderOnceOnOk)
{
    Shape *square = rectangle(0, 0, 20, 20, &line);
    dialog.setSource(&rasterizer, {square});
    child<QSpinBox>("sbDPI")->setValue(2000);
    EXPECT_EQ(rasterizer.dpi, 2000);
    EXPECT_TRUE(okButton()->isEnabled());
    // 25.4 * 400 / 20 = 508 DPI: exactly 400 pixels, where 2000 DPI would be 1575.
    EXPECT_EQ(dialog.lastPreviewDpi, 508);
    EXPECT_EQ(dialog.previewPixmap.size(), QSize(400, 400));
    // The conversion gets the rasterizer and not the dialog, so it renders at the 2000 DPI the
    // spin box left there. The caller owns the returned shape.
    std::unique_ptr<Shape> bitmap(ConvertShapesToBitmap(&rasterizer, {square}, nullptr));
    ASSERT_TRUE(bitmap);
    auto *b = static_cast<BitmapShape *>(bitmap.get());
    ASSERT_NE(b->sourceImage, nullptr);
    EXPECT_EQ(b->sourceImage->size(), QSize(1575, 1575));   // 20 mm at 2000 DPI = 1574.8 rounded up
}

// Adds nothing to the fixture; it gives the conversion tests a suite name of their own on the same
// set-up.
class ConvertShapesToBitmapTest : public ConvertToBitmapTest
{
};

TEST_F(ConvertShapesToBitmapTest, TheBitmapLiesWhereTheShapesWereOnTheEntrysImageLayer)
{
    struct Row
    {
        bool mirrorX, mirrorY;
    };
    // The entry's index 2 must lead to the image layer at position 2, not to the first one.
    CutLayer entry(2, Qt::green, 1, false);
    for (const Row &r : {Row{false, false}, Row{true, false}, Row{false, true}, Row{true, true}}) {
        SCOPED_TRACE(testing::Message() << "mirror x " << r.mirrorX << ", y " << r.mirrorY);
        prefs.mirrorX = r.mirrorX;
        prefs.mirrorY = r.mirrorY;
        rasterizer.renderMode = ShapeRasterizer::FillAll;
        // 10 x 5 mm at 254 DPI: 100 x 50 pixels of 0.1 mm.
        std::unique_ptr<Shape> bitmap(ConvertShapesToBitmap(
                &rasterizer, {rectangle(12.3f, 45.6f, 6, 5, &line), rectangle(18.3f, 45.6f, 4, 1, &line)}, &entry));
        ASSERT_NE(bitmap, nullptr);
        ASSERT_EQ(bitmap->type(), Shape::Kind_Bitmap);
        // Compares addresses: the bitmap must share the layer's record, not hold an equal copy.
        EXPECT_EQ(bitmap->cutSetting, &imageList[2].setting);
        const Rect2 box = bitmap->boundingBox();
        // Half a pixel of tolerance, as one pixel is 0.1 mm at 254 DPI.
        EXPECT_NEAR(box.x, 12.3, 0.05);
        EXPECT_NEAR(box.y, 45.6, 0.05);
        EXPECT_NEAR(box.width, 10, 0.05);
        EXPECT_NEAR(box.height, 5, 0.05);
        auto *b = static_cast<BitmapShape *>(bitmap.get());
        ASSERT_NE(b->sourceImage, nullptr);
        EXPECT_EQ(b->sourceImage->size(), QSize(100, 50));
    }
    // Without an entry the bitmap goes on the first image layer.
    std::unique_ptr<Shape> first(ConvertShapesToBitmap(&rasterizer, {rectangle(0, 0, 5, 5, &line)}, nullptr));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->cutSetting, &imageList[0].setting);
}

// A round trip: the shapes are rendered, converted to a bitmap, and that bitmap is rendered again
// under the same axes. The two pictures must agree in size and, pixel by pixel, in alpha.
TEST_F(ConvertShapesToBitmapTest, TheBitmapShowsWhatWasRendered)
{
    // A square at the lower left and a small one at the upper right of a 30 x 20 mm box: the
    // bitmap drawn again must put each where the shapes were, whatever the axes.
    struct Row
    {
        bool mirrorX, mirrorY;
    };
    for (const Row &r : {Row{false, false}, Row{true, false}, Row{false, true}, Row{true, true}}) {
        SCOPED_TRACE(testing::Message() << "mirror x " << r.mirrorX << ", y " << r.mirrorY);
        prefs.mirrorX = r.mirrorX;
        prefs.mirrorY = r.mirrorY;
        const QList<Shape *> shapes = {rectangle(0, 0, 10, 10, &line), rectangle(25, 15, 5, 5, &line)};
        // Set again on each pass, because the second render below leaves NoFill behind.
        rasterizer.renderMode = ShapeRasterizer::FillAll;
        const QImage rendered = RenderShapesToImage(&rasterizer, shapes);
        std::unique_ptr<Shape> bitmap(ConvertShapesToBitmap(&rasterizer, shapes, nullptr));
        ASSERT_NE(bitmap, nullptr);
        bitmap->cutSetting = &image.setting;
        rasterizer.renderMode = ShapeRasterizer::NoFill;
        const QImage again = RenderShapesToImage(&rasterizer, {bitmap.get()});
        ASSERT_EQ(again.size(), rendered.size());
        // Differences are counted and checked once, so a shifted picture gives one failure and not
        // thousands. Alpha may differ by up to 8 of 255.
        int different = 0;
        for (int y = 0; y < rendered.height(); ++y)
            for (int x = 0; x < rendered.width(); ++x)
                different += std::abs(alphaAt(again, x, y) - alphaAt(rendered, x, y)) > 8;
        EXPECT_EQ(different, 0);
        // The lower-left square where the axes put it.
        const int x = r.mirrorX ? 250 : 50, y = r.mirrorY ? 50 : 150;
        EXPECT_EQ(alphaAt(again, x, y), 255);
        // The same row on the other side is empty: the small square lies in the opposite half of
        // the height too.
        EXPECT_EQ(alphaAt(again, 300 - x, y), 0);
    }
}

TEST_F(ConvertShapesToBitmapTest, AFailedRenderMakesNoBitmap)
{
    LogCapture log;
    // An upright line has no width, so there is nothing to render and no shape comes back.
    EXPECT_EQ(ConvertShapesToBitmap(&rasterizer, {polyline({{0, 0}, {0, 30}}, &line)}, nullptr), nullptr);
    // Set directly, past the dialog and its limit: 1000 mm at this resolution is about 3.9 million
    // pixels a side, and the reason must name the 32768 allowed.
    rasterizer.dpi = 100000;
    EXPECT_EQ(ConvertShapesToBitmap(&rasterizer, {rectangle(0, 0, 1000, 1000, &line)}, nullptr), nullptr);
    EXPECT_TRUE(rasterizer.failureReason.contains(QLatin1String("32768")));
}

} // namespace
