#pragma once

#include "Rect2.h"
#include "Transform2.h"

#include <QImage>

#include <cmath>

class BitmapShape;
class CutSetting;

// What the raster scanner reads of a bitmap shape: its processed picture, where it lies and
// the layer that decides how it is burnt.
struct RasterBitmap
{
    QImage image;                       // the processed image, one pixel per image pixel
    Transform2 world;                   // local to world
    Rect2 outline;                      // the image rectangle in local coordinates
    float powerScale = 1.0f;
    const CutSetting *setting = nullptr;
    QString fileName;
};

// The scanner's view of a bitmap shape: its processed image under its world transform.
RasterBitmap rasterBitmapOf(BitmapShape *bitmap);

// Pixel x of a row of a one-bit image whose lowest bit comes first.
inline bool bitSet(const uchar *row, int x)
{
    return (row[x >> 3] >> (x & 7)) & 1;
}

// Whole pixels of one pitch across an extent, rounded: 3.7 mm at 0.1 mm is 36.999996 in float,
// and a truncated 36 would leave the picture's last row or column unburnt. Every scan counts so.
inline double pixelsAcross(float extentMm, float pitchMm)
{
    return std::round(double(extentMm) / double(pitchMm));
}

// The pixel a position counted in pixels has reached: float arithmetic leaves a run that ends
// on pixel 37 at 36.999998, which must still reach it.
inline int pixelReached(double pixels)
{
    return int(std::floor(pixels + 0.01));
}
