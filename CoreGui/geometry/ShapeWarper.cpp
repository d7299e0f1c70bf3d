/*
 * Carries shapes through the bilinear map from sourceRect onto the four corners. warpAll checks
 * the rectangle and passes its non-null sources to warpShape, where ShapeMapping walks the shape
 * tree and calls back into warpOutline for paths or warpBitmap for images. The rectangle and
 * corners have to be set first, as warpPoint reads them at every call.
 */
#include "ShapeWarper.h"

#include "BitmapShape.h"
#include "DebugLog.h"
#include "PathShape.h"
#include "QuadArea.h"
#include "ShapeMapping.h"
#include "WarpMap_Worker.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cmath>

// The product is formed in 64 bits, so a large image does not overflow an int. A 10 x 10 source
// gives 1600 and is raised to 4096; 3000 x 3000 gives 144 million and is cut to MaxDestPixels.
qint64 ShapeWarper::destPixelLimit(int w, int h)
{
    return std::min(MaxDestPixels, std::max<qint64>(16 * qint64(w) * h, 4096));
}

// Divides by the sides of sourceRect, so it needs a rectangle with both width and height.
Point2 ShapeWarper::warpPoint(Point2 p) const
{
    const float u = (p.x - sourceRect.x) / sourceRect.width;
    const float v = (p.y - sourceRect.y) / sourceRect.height;
    const Point2 a = corner00 + (corner01 - corner00) * v;
    const Point2 b = corner10 + (corner11 - corner10) * v;
    return a + (b - a) * u;
}

void ShapeWarper::warpAll(bool resample)
{
    resampleBitmaps = resample;
    results.clear();
    if (!ShapeMapping::usableRect(sourceRect))
        return;
    for (Shape *s : qAsConst(sources)) {
        if (Shape *w = s ? warpShape(s) : nullptr)
            results.append(w);
    }
}

Shape *ShapeWarper::warpOutline(PathShape *outline, Shape *source, const Transform2 &world)
{
    auto *p = new PathShape;
    p->cutSetting = source->cutSetting;
    p->plannerKey = source->plannerKey;
    p->prims = outline->prims;
    QVector<PathVertex> verts;
    verts.reserve(outline->verts.size());
    for (const PathVertex &v : outline->verts) {
        PathVertex w = v;
        // The world transform goes into the vertices themselves, so none is set on the new path.
        w.pos = warpPoint(world.map(v.pos));
        w.cp1 = warpPoint(world.map(v.cp1));
        w.cp2 = warpPoint(world.map(v.cp2));
        verts.append(w);
    }
    p->verts.edit() = verts;
    p->invalidate();
    return p;
}

Shape *ShapeWarper::warpShape(Shape *s)
{
    auto outline = [this](PathShape *o, Shape *source, const Transform2 &world) {
        return warpOutline(o, source, world);
    };
    auto bitmap = [this](BitmapShape *b) { return warpBitmap(b); };
    return ShapeMapping::mapShapeTree(s, resampleBitmaps, outline, bitmap);
}

Shape *ShapeWarper::warpBitmap(BitmapShape *b)
{
    PathShape *outline = b->toPath();
    if (!outline || outline->verts.size() != 4)
        return nullptr;
    const Transform2 world = b->worldTransform();
    // Reorders the outline's vertices to match the worker's q0 to q3, which stand for the image
    // corners (0,0), (1,0), (1,1) and (0,1).
    const int order[4] = {1, 0, 3, 2};
    Point2 corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = warpPoint(world.map(outline->verts.at(order[i]).pos));

    QImage src = ShapeMapping::sourceImage(b);
    if (src.isNull())
        return nullptr;

    Rect2 box(corners[0]);
    for (Point2 c : corners)
        box.include(c);
    const double D = QuadArea::doubledArea(corners[0], corners[1], corners[2], corners[3]);
    double scale = 0.0;
    QImage dst = ShapeMapping::destinationImage(src, box, D, scale);
    if (dst.isNull())
        return nullptr;

    QElapsedTimer timer;
    timer.start();
    const Point2 origin(box.x, box.y);
    ShapeMapping::runRowWorkers<WarpMap_Worker>(&src, &dst, [&](WarpMap_Worker &w) {
        // The origin comes off before scaling, which turns world positions into pixels of dst.
        w.q0 = (corners[0] - origin) * float(scale);
        w.q1 = (corners[1] - origin) * float(scale);
        w.q2 = (corners[2] - origin) * float(scale);
        w.q3 = (corners[3] - origin) * float(scale);
    });
    if (DebugLogging())
        qDebug() << "uSec:" << timer.nsecsElapsed() / 1000;
    return ShapeMapping::mappedBitmap(b, dst, box);
}
