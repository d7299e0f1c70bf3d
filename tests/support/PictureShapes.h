#pragma once

#include "BitmapShape.h"
#include "Transform2.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

class CutSetting;

// A bitmap shape of w x h grey pixels of pixelMm each, its lower left corner at (x, y) mm;
// grey(c, r) gives the pixels, row 0 the lowest in the world.
inline BitmapShape *bitmapAt(CutSetting *setting, float x, float y, int w, int h,
                             const std::function<int(int, int)> &grey, float pixelMm = 1.0f)
{
    QImage image(w, h, QImage::Format_Grayscale8);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            image.scanLine(r)[c] = uchar(grey(c, r));
    const int dotsPerMetre = int(std::lround(1000.0 / double(pixelMm)));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    auto *bitmap = new BitmapShape;
    bitmap->cutSetting = setting;
    EXPECT_TRUE(bitmap->setImage(image, false, false, false));
    bitmap->setTransform(Transform2::fromTranslation(
            Point2(x + float(w) * pixelMm * 0.5f, y + float(h) * pixelMm * 0.5f)));
    return bitmap;
}
