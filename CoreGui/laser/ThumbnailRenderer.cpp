#include "ThumbnailRenderer.h"

#include "DitherEngine.h"
#include "PathShape.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

ThumbnailRenderer::ThumbnailRenderer() = default;

ThumbnailRenderer::~ThumbnailRenderer() = default;

void ThumbnailRenderer::setSize(int width, int height)
{
    if (width <= 0 || height <= 0 || qint64(width) * height > 64LL * 1024 * 1024) {
        picture = QImage();
        return;
    }
    picture = QImage(width, height, QImage::Format_ARGB32);
    margin = 0.99f;
}

void ThumbnailRenderer::setShapes(const QVector<Shape *> &list)
{
    shapes = list;
    haveBounds = false;
    for (Shape *shape : shapes) {
        if (shape == nullptr)
            continue;
        const Rect2 b = shape->boundingBox();
        if (!haveBounds) {
            bounds = b;
            haveBounds = true;
        } else {
            bounds.include(b);
        }
    }
}

void ThumbnailRenderer::render(bool antialias, bool mode)
{
    if (picture.isNull())
        return;
    picture.fill(Qt::white);
    if (!haveBounds)
        return;
    const float w = qMax(bounds.width, 1e-3f);
    const float h = qMax(bounds.height, 1e-3f);
    const float scale = qMin(float(picture.width()) / w, float(picture.height()) / h) * margin;
    const float offsetX = (float(picture.width()) - w * scale) * 0.5f;
    const float offsetY = (float(picture.height()) - h * scale) * 0.5f;
    auto toImage = [&](Point2 p) {
        // Image rows run downwards, the design's y upwards.
        return QPointF(offsetX + (p.x - bounds.x) * scale,
                       double(picture.height()) - (offsetY + (p.y - bounds.y) * scale));
    };
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, antialias);
    QPen pen(Qt::black);
    pen.setWidthF(mode ? 2.0 : 1.0);
    painter.setPen(pen);
    for (Shape *shape : shapes) {
        PathShape *path = shape != nullptr && shape->type() == Shape::Kind_Path ? shape->toPath() : nullptr;
        if (path == nullptr)
            continue;
        const Transform2 m = path->worldTransform();
        QPainterPath outline;
        int previousEnd = -1;
        for (int i = 0; i < path->prims.size(); ++i) {
            const PathPrim &prim = path->prims.at(i);
            if (!path->primIsValid(prim))
                continue;
            const PathVertex &a = path->verts.at(prim.start);
            const PathVertex &b = path->verts.at(prim.end);
            if (prim.start != previousEnd)
                outline.moveTo(toImage(m.map(a.pos)));
            if (prim.kind == PathPrim::Cubic)
                outline.cubicTo(toImage(m.map(a.cp1)), toImage(m.map(b.cp2)), toImage(m.map(b.pos)));
            else
                outline.lineTo(toImage(m.map(b.pos)));
            previousEnd = prim.end;
        }
        painter.drawPath(outline);
    }
}

void ThumbnailRenderer::ditherToMono()
{
    if (picture.isNull())
        return;
    DitherEngine::init(1.0f);
    picture = DitherEngine::ditherImage(DitherEngine::toGrey(picture), DitherEngine::Mode_Stucki,
                                        128);
}

void ThumbnailRenderer::scaleTo(int width, int height)
{
    if (picture.isNull() || width <= 0 || height <= 0)
        return;
    picture = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
