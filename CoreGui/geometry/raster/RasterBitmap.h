#pragma once

#include "Rect2.h"
#include "Transform2.h"

#include <QImage>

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
