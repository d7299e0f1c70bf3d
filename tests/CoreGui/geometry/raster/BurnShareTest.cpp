// How much of a processed picture burns, and of a bitmap at its layer's mode.
#include "BurnShare.h"

#include "DitherEngine.h"
#include "RasterBitmap.h"
#include "RasterFixtures.h"

#include <gtest/gtest.h>

namespace {

// A 10 x 2 one-bit picture: ten white pixels and one burnt one; its rows are padded to 16 bits,
// and the padding (cleared) burns nothing.
QImage monoOneOfTwenty()
{
    QImage mono = DitherEngine::newMono(10, 2);
    for (int x = 0; x < 10; ++x)
        mono.scanLine(0)[x >> 3] |= uchar(1u << (x & 7));
    for (int x = 1; x < 10; ++x)
        mono.scanLine(1)[x >> 3] |= uchar(1u << (x & 7));
    return mono;
}

QImage grey(std::initializer_list<int> values)
{
    QImage image(int(values.size()), 1, QImage::Format_Grayscale8);
    int x = 0;
    for (int v : values)
        image.scanLine(0)[x++] = uchar(v);
    return image;
}

} // namespace

TEST(BurnShare, CountsBurntPixelsOnly)
{
    QImage blackAndWhite(2, 1, QImage::Format_ARGB32);
    blackAndWhite.setPixel(0, 0, qRgb(0, 0, 0));
    blackAndWhite.setPixel(1, 0, qRgb(255, 255, 255));
    const struct
    {
        const char *name;
        QImage image;
        double share;
    } rows[] = {
        {"one bit, padding not counted", monoOneOfTwenty(), 1.0 / 20.0},
        {"all burnt one bit", DitherEngine::newMono(3, 3), 1.0},
        {"grey: all but white burns", grey({0, 254, 255, 255}), 0.5},
        {"other formats as grey", blackAndWhite, 0.5},
        {"null", QImage(), 0.0},
    };
    for (const auto &r : rows)
        EXPECT_NEAR(burntShare(r.image), r.share, 1e-9) << r.name;
}

// A soft ramp, black to near white over 64 pixels of 0.5 mm: Sketch finds no edge in it, so it
// burns nothing; Threshold at 128 burns the darker half; Grayscale every pixel but white.
TEST(BurnShare, ABitmapAtItsLayersMode)
{
    ScanLayer layer(4);
    layer.main().interval = 0.5f;
    layer.setting.dpi = 50.8f; // pixels of 0.5 mm
    QImage ramp(64, 16, QImage::Format_ARGB32);
    for (int y = 0; y < ramp.height(); ++y)
        for (int x = 0; x < ramp.width(); ++x)
            ramp.setPixel(x, y, qRgb(x * 4, x * 4, x * 4));
    RasterBitmap bitmap;
    bitmap.image = ramp;
    bitmap.world = Transform2(0.5f, 0, 0, 0.5f, 0, 0);
    bitmap.outline = Rect2(0, 0, 64, 16);
    bitmap.setting = &layer.setting;
    const struct
    {
        int mode;
        double share;
        double tolerance;
    } rows[] = {
        {DitherEngine::Mode_Sketch, 0.0, 0.0},
        {DitherEngine::Mode_Threshold, 0.5, 2.0 / 64.0},
        {DitherEngine::Mode_Grayscale, 1.0, 1.0 / 64.0},
    };
    for (const auto &r : rows) {
        layer.setting.ditherMode = r.mode;
        EXPECT_NEAR(bitmapBurntShare(bitmap), r.share, r.tolerance) << r.mode;
    }
    layer.main().interval = 0.0f;
    EXPECT_EQ(bitmapBurntShare(bitmap), -1.0) << "a layer that cannot scan says nothing";
}
