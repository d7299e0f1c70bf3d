#pragma once

#include "Point2.h"
#include "Rect2.h"

#include <QImage>

// Paints the pictures of a head-mounted camera into one composite of the bed: each tile with its
// edges feathered where it overlaps its neighbours. One per capture.
class OverlayCompositor
{
public:
    OverlayCompositor() = default;

    // Lays out the grid over area (mm) at up to pixelsPerMm; bedSize bounds the head's positions,
    // mirror says which axes the device turns.
    void setup(const Rect2 &area, float pixelsPerMm, Point2 bedSize, bool mirrorX, bool mirrorY);
    void addTile(const QImage &tile, Point2 position, bool fadeTop, bool fadeLeft);
    QImage prepareTile(const QImage &tile) const;
    // The alpha ramps of addTile, in place on a 32-bit ARGB picture.
    void featherTile(QImage &tile, bool fadeTop, bool fadeLeft) const;
    // Where a tile taken at position lands in the composite (pixels).
    QRectF tileTarget(Point2 position) const;

    Point2 offset{0.0f, 0.0f};
    Point2 resolution{0.0f, 0.0f};
    Point2 scale{1.0f, 1.0f};
    float featherFraction = 0.125f;
    float stepFraction = 0.75f;
    float columns = 0.0f;
    float rows = 0.0f;
    float pixelsPerMm = 0.0f;
    Point2 tileSize{0.0f, 0.0f};
    Point2 step{0.0f, 0.0f};
    Rect2 viewRect;
    Rect2 captureRect;
    QImage composite;
    bool mirrorY = false;
};
