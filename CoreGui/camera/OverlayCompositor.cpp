/*
 * Blends overlapping camera tiles into one composite that starts out transparent. setup derives
 * the tile size, step, grid counts and canvas from resolution, scale, offset and stepFraction, so
 * those fields must be set before it runs; calling it again discards what was painted. addTile
 * then converts, feathers and paints one picture, using tileTarget to turn the tile's centre in mm
 * into pixels.
 */
#include "OverlayCompositor.h"

#include "CameraOverlayGeometry.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QPainter>

#include <algorithm>
#include <cmath>

void OverlayCompositor::setup(const Rect2 &area, float ppm, Point2 bedSize, bool mirrorX, bool mirrorYAxis)
{
    mirrorY = mirrorYAxis;
    // Halving keeps both axes at one scale. The reduced value goes into pixelsPerMm, so tileTarget
    // matches the canvas.
    while (ppm > 0.0f && (int(area.width * ppm) > OverlayMaxWidth || int(area.height * ppm) > OverlayMaxHeight))
        ppm *= 0.5f;
    pixelsPerMm = ppm;
    tileSize = Point2(resolution.x / scale.x, resolution.y / scale.y);
    const float sx = mirrorX ? -1.0f : 1.0f;
    const float sy = mirrorYAxis ? -1.0f : 1.0f;
    viewRect = area;
    const float gx = tileSize.x * 0.5f * stepFraction;
    const float gy = tileSize.y * 0.5f * stepFraction;
    const float startX = area.x + sx * offset.x + gx;
    const float endX = startX + area.width - 2.0f * gx;
    const float startY = area.y + sy * offset.y + gy;
    const float endY = startY + area.height - 2.0f * gy;
    captureRect = Rect2::fromCorners(std::max(startX, 0.0f), std::max(startY, 0.0f), std::min(endX, bedSize.x),
                                     std::min(endY, bedSize.y));
    step = tileSize * stepFraction;
    // A 100 mm tile with stepFraction 0.75 steps 75 mm, so a 300 mm wide area needs 4 columns. A
    // zero step gives 0 instead of a division by zero.
    columns = step.x > 0.0f ? std::ceil(area.width / step.x) : 0.0f;
    rows = step.y > 0.0f ? std::ceil(area.height / step.y) : 0.0f;
    composite = QImage(std::max(1, int(area.width * ppm)), std::max(1, int(area.height * ppm)),
                       QImage::Format_ARGB32);
    composite.setDotsPerMeterX(int(ppm * 1000.0f));
    composite.setDotsPerMeterY(int(ppm * 1000.0f));
    composite.fill(QColor(255, 255, 255, 0));
}

QImage OverlayCompositor::prepareTile(const QImage &tile) const
{
    QImage copy = tile.convertToFormat(QImage::Format_ARGB32);
    const int dpm = int(double(tile.width()) / 2592.0 * 5800.0);
    if (dpm > 0) {
        copy.setDotsPerMeterX(dpm);
        copy.setDotsPerMeterY(dpm);
    }
    return copy;
}

// Each ramp starts at alpha 0 on the edge: 2592 pixels at 0.125 fade 324 columns, and column 162
// keeps 127 of 255. When fadeLeft is false the right edge fades instead. Needs 32-bit pixels,
// which prepareTile supplies.
void OverlayCompositor::featherTile(QImage &tile, bool fadeTop, bool fadeLeft) const
{
    const int w = tile.width();
    const int h = tile.height();
    const int fw = std::min(w, int(w * featherFraction + 0.5f));
    const int fh = std::min(h, int(h * featherFraction + 0.5f));
    auto fade = [](QRgb &px, int num) { px = (px & 0x00ffffffu) | (uint(qAlpha(px) * num / 255) << 24); };
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(tile.scanLine(y));
        for (int j = 0; j < fw; ++j)
            fade(line[fadeLeft ? j : w - 1 - j], j * 255 / fw);
        if (fadeTop && y < fh)
            for (int x = 0; x < w; ++x)
                fade(line[x], y * 255 / fh);
    }
}

QRectF OverlayCompositor::tileTarget(Point2 p) const
{
    const float x = (p.x - viewRect.x - tileSize.x / 2.0f - offset.x) * pixelsPerMm;
    // Image rows run downwards, so unmirrored y is measured from the view's far edge.
    const float y = mirrorY ? (p.y - viewRect.y - tileSize.y / 2.0f - offset.y) * pixelsPerMm
                            : (viewRect.height + viewRect.y - p.y - tileSize.y / 2.0f + offset.y) * pixelsPerMm;
    return QRectF(x, y, tileSize.x * pixelsPerMm, tileSize.y * pixelsPerMm);
}

void OverlayCompositor::addTile(const QImage &tile, Point2 position, bool fadeTop, bool fadeLeft)
{
    if (tile.isNull() || composite.isNull())
        return;
    QElapsedTimer clock;
    clock.start();
    QImage prepared = prepareTile(tile);
    qDebug() << "procCap:" << clock.elapsed();
    featherTile(prepared, fadeTop, fadeLeft);
    QPainter painter(&composite);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(tileTarget(position), prepared);
}
