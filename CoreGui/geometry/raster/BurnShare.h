#pragma once

#include <QImage>

class BitmapShape;
struct RasterBitmap;

// Below this share of its pixels a picture burns almost nothing: one pixel in five hundred.
constexpr double LittleBurnShare = 0.002;

// The share, 0..1, of a processed picture's pixels that burn: the clear bits of a one-bit image
// (a set bit is white), the grey pixels darker than white. 0 for a null image.
double burntShare(const QImage &processed);

// The share of a bitmap's pixels that its layer burns, from the picture the scan makes at the
// layer's mode and interval; -1 when the layer cannot scan it.
double bitmapBurntShare(const RasterBitmap &bitmap);
double bitmapBurntShare(BitmapShape *bitmap);
