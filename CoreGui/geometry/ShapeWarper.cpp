#include "ShapeWarper.h"

#include "BitmapShape.h"
#include "DebugLog.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "QuadArea.h"
#include "WarpMap_Worker.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

bool usableRect(const Rect2 &r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
           std::isfinite(r.height) && r.width != 0.0f && r.height != 0.0f;
}

} // namespace

qint64 ShapeWarper::destPixelLimit(int w, int h)
{
    return std::min(MaxDestPixels, std::max<qint64>(16 * qint64(w) * h, 4096));
}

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
    if (!usableRect(sourceRect))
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
    switch (s->type()) {
    case Shape::Kind_Group: {
        auto *g = new GroupShape;
        g->cutSetting = s->cutSetting;
        for (Shape *m = static_cast<GroupShape *>(s)->firstChild(); m; m = m->nextShape()) {
            if (Shape *w = warpShape(m))
                g->addChild(w, false);
        }
        return g;
    }
    case Shape::Kind_VirtualArray:
        return nullptr;
    case Shape::Kind_Bitmap:
        if (resampleBitmaps)
            return warpBitmap(static_cast<BitmapShape *>(s));
        break;
    default:
        break;
    }
    PathShape *outline = s->toPath();
    if (!outline)
        return nullptr;
    const Transform2 world = s->worldTransform();
    if (!outline->hasSeparateSubpaths())
        return warpOutline(outline, s, world);
    auto *g = new GroupShape;
    g->cutSetting = s->cutSetting;
    QVector<Shape *> pieces;
    outline->breakApart(pieces);
    for (Shape *piece : qAsConst(pieces))
        g->addChild(warpOutline(static_cast<PathShape *>(piece), s, world), false);
    qDeleteAll(pieces);
    return g;
}

Shape *ShapeWarper::warpBitmap(BitmapShape *b)
{
    PathShape *outline = b->toPath();
    if (!outline || outline->verts.size() != 4)
        return nullptr;
    const Transform2 world = b->worldTransform();
    const int order[4] = {1, 0, 3, 2};
    Point2 corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = warpPoint(world.map(outline->verts.at(order[i]).pos));

    QImage src = !b->processedImage.isNull() ? b->processedImage
                                             : (b->sourceImage ? *b->sourceImage : QImage());
    if (src.isNull())
        return nullptr;
    if (src.format() != QImage::Format_ARGB32)
        src = src.convertToFormat(QImage::Format_ARGB32);
    if (src.isNull())
        return nullptr;
    const int W = src.width(), H = src.height();

    Rect2 box(corners[0]);
    for (Point2 c : corners)
        box.include(c);
    const double D = QuadArea::doubledArea(corners[0], corners[1], corners[2], corners[3]);
    const double scale = QuadArea::pixelScale(W, H, D, box.width, box.height);
    if (!(scale > 0.0))
        return nullptr;
    if (DebugLogging())
        qDebug() << "Src area:" << W << H << "Dest area:" << D << "scale:" << scale;

    const int dw = int(std::lround(box.width * scale)), dh = int(std::lround(box.height * scale));
    if (dw <= 0 || dh <= 0 || qint64(dw) * dh > destPixelLimit(W, H))
        return nullptr;
    QImage dst(dw, dh, QImage::Format_ARGB32);
    if (dst.isNull())
        return nullptr;
    dst.fill(0);
    if (DebugLogging())
        qDebug() << "srcSize:" << W << "x" << H << "dstSize:" << dw << "x" << dh;

    QElapsedTimer timer;
    timer.start();
    WarpMap_Worker workers[4];
    for (int k = 0; k < 4; ++k) {
        WarpMap_Worker &w = workers[k];
        w.source = &src;
        w.dest = &dst;
        w.firstRow = k;
        w.rowStep = 4;
        w.q0 = (corners[0] - Point2(box.x, box.y)) * float(scale);
        w.q1 = (corners[1] - Point2(box.x, box.y)) * float(scale);
        w.q2 = (corners[2] - Point2(box.x, box.y)) * float(scale);
        w.q3 = (corners[3] - Point2(box.x, box.y)) * float(scale);
    }
    for (int k = 1; k < 4; ++k)
        workers[k].start(QThread::InheritPriority);
    workers[0].run();
    for (int k = 1; k < 4; ++k)
        workers[k].wait();
    if (DebugLogging())
        qDebug() << "uSec:" << timer.nsecsElapsed() / 1000;

    dst.setDotsPerMeterX(int(std::lround(dw / (box.width / 1000.0))));
    dst.setDotsPerMeterY(int(std::lround(dh / (box.height / 1000.0))));
    auto result = std::make_unique<BitmapShape>();
    result->cutSetting = b->cutSetting;
    if (!result->setImage(dst, false, false, false))
        return nullptr;
    Transform2 t;
    t.setTranslation(box.center());
    result->setTransform(t);
    return result.release();
}
