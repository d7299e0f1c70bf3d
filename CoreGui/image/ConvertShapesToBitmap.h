#pragma once

#include <QList>

class CutLayer;
class Shape;
class ShapeRasterizer;

// Renders the shapes with the rasterizer's settings into a new bitmap shape on the image layer
// of the palette entry (entry 0 when null), placed where the shapes were. The caller owns the
// result; null when the render failed.
Shape *ConvertShapesToBitmap(ShapeRasterizer *rasterizer, const QList<Shape *> &shapes,
                             const CutLayer *paletteEntry);
