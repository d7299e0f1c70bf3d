/*
 * Turns a list of shapes into one bitmap shape by rendering them, encoding the picture as PNG in
 * memory and loading those bytes into a new shape. A failed render, encode or decode ends the path
 * early with null.
 */
#include "ConvertShapesToBitmap.h"

#include "BitmapShape.h"
#include "CutLayer.h"
#include "LayerLists.h"
#include "ShapeRasterizer.h"

#include <QBuffer>
#include <QByteArray>
#include <QDebug>
#include <QImage>

#include <memory>

Shape *ConvertShapesToBitmap(ShapeRasterizer *rasterizer, const QList<Shape *> &shapes,
                             const CutLayer *paletteEntry)
{
    const QImage image = RenderShapesToImage(rasterizer, shapes);
    if (image.isNull())
        return nullptr;
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        qDebug() << "ConvertShapesToBitmap: the render could not be encoded";
        return nullptr;
    }
    buffer.close();
    // Held by a unique_ptr so that a failed decode frees it; release() at the end hands it to the
    // caller.
    auto bitmap = std::make_unique<BitmapShape>();
    bitmap->cutSetting = layerCutSetting(paletteEntry ? paletteEntry->index : 0, true);
    bitmap->setPrivateImage(true, false);
    // Orientation on: loading undoes the device's axis mirroring that the render applied.
    if (!bitmap->loadImageData(png, true)) {
        qDebug() << "ConvertShapesToBitmap: the render could not be decoded";
        return nullptr;
    }
    const Rect2 rendered = rasterizer->bounds;
    const Rect2 own = bitmap->boundingBox();
    // Shifts by the difference of the two corners: rendered x 30 and own x 10 give a move of 20.
    bitmap->translate(Point2(rendered.x - own.x, rendered.y - own.y));
    return bitmap.release();
}
