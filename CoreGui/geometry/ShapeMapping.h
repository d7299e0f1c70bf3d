#pragma once

#include "BitmapShape.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "Rect2.h"
#include "Shape.h"

#include <QImage>
#include <QThread>
#include <QVector>

// What the warp and the deform maps share: how they walk a shape tree and how a bitmap is
// resampled into a new image by four row workers.
namespace ShapeMapping {

// A source rectangle the maps can divide by.
bool usableRect(const Rect2 &r);

// A mapped copy of s owned by the caller, or null. Groups keep their tree, arrays are left
// out, bitmaps go to mapBitmap when resampling, everything else goes to mapOutline as its
// outline, one subpath a shape so that holes stay holes after the map.
template <class OutlineMap, class BitmapMap>
Shape *mapShapeTree(Shape *s, bool resampleBitmaps, OutlineMap &mapOutline, BitmapMap &mapBitmap)
{
    switch (s->type()) {
    case Shape::Kind_Group: {
        auto *g = new GroupShape;
        g->cutSetting = s->cutSetting;
        for (Shape *m = static_cast<GroupShape *>(s)->firstChild(); m; m = m->nextShape()) {
            if (Shape *d = mapShapeTree(m, resampleBitmaps, mapOutline, mapBitmap))
                g->addChild(d, false);
        }
        return g;
    }
    case Shape::Kind_VirtualArray:
        return nullptr;
    case Shape::Kind_Bitmap:
        if (resampleBitmaps)
            return mapBitmap(static_cast<BitmapShape *>(s));
        break;
    default:
        break;
    }
    PathShape *outline = s->toPath();
    if (!outline)
        return nullptr;
    const Transform2 world = s->worldTransform();
    if (!outline->hasSeparateSubpaths())
        return mapOutline(outline, s, world);
    auto *g = new GroupShape;
    g->cutSetting = s->cutSetting;
    QVector<Shape *> pieces;
    outline->breakApart(pieces);
    for (Shape *piece : qAsConst(pieces))
        g->addChild(mapOutline(static_cast<PathShape *>(piece), s, world), false);
    qDeleteAll(pieces);
    return g;
}

// The bitmap's processed image (or its source) as ARGB32; null when it has none.
QImage sourceImage(const BitmapShape *b);

// The blank destination for a mapped image covering box (world millimetres) whose mapped
// area is doubledArea, and the pixels per millimetre it gets; null when the map is degenerate
// or the image would be too large.
QImage destinationImage(const QImage &src, const Rect2 &box, double doubledArea, double &scale);

// Four workers fill every fourth row of dst each; setup fills in a worker's own map.
template <class Worker, class Setup>
void runRowWorkers(QImage *src, QImage *dst, Setup setup)
{
    Worker workers[4];
    for (int k = 0; k < 4; ++k) {
        workers[k].source = src;
        workers[k].dest = dst;
        workers[k].firstRow = k;
        workers[k].rowStep = 4;
        setup(workers[k]);
    }
    for (int k = 1; k < 4; ++k)
        workers[k].start(QThread::InheritPriority);
    workers[0].run();
    for (int k = 1; k < 4; ++k)
        workers[k].wait();
}

// The finished image as a new bitmap shape centred on box, with b's cut setting; null when
// the image cannot be taken.
Shape *mappedBitmap(const BitmapShape *b, QImage dst, const Rect2 &box);

} // namespace ShapeMapping
