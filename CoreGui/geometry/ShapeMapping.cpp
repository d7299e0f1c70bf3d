/*
 * Handles the pixels on both sides of a mapping: it picks the bitmap's input image, sizes an empty
 * output and wraps the filled output as a new shape. The source image also sets the pixel limit
 * for the destination, which the caller must fill before mappedBitmap takes it. A null result at
 * any step ends the mapping.
 */
#include "ShapeMapping.h"

#include "BitmapShape.h"
#include "DebugLog.h"
#include "QuadArea.h"
#include "ShapeWarper.h"

#include <QDebug>

#include <cmath>
#include <memory>

namespace ShapeMapping {

bool usableRect(const Rect2 &r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
           std::isfinite(r.height) && r.width != 0.0f && r.height != 0.0f;
}

QImage sourceImage(const BitmapShape *b)
{
    QImage src = !b->processedImage.isNull() ? b->processedImage
                                             : (b->sourceImage ? *b->sourceImage : QImage());
    if (!src.isNull() && src.format() != QImage::Format_ARGB32)
        src = src.convertToFormat(QImage::Format_ARGB32);
    return src;
}

QImage destinationImage(const QImage &src, const Rect2 &box, double doubledArea, double &scale)
{
    const int W = src.width(), H = src.height();
    scale = QuadArea::pixelScale(W, H, doubledArea, box.width, box.height);
    // The negated comparison refuses a NaN scale as well as zero and negative ones.
    if (!(scale > 0.0))
        return QImage();
    if (DebugLogging())
        qDebug() << "Src area:" << W << H << "Dest area:" << doubledArea << "scale:" << scale;
    const int dw = int(std::lround(box.width * scale)), dh = int(std::lround(box.height * scale));
    if (dw <= 0 || dh <= 0 || qint64(dw) * dh > ShapeWarper::destPixelLimit(W, H))
        return QImage();
    QImage dst(dw, dh, QImage::Format_ARGB32);
    if (dst.isNull())
        return dst;
    // A new QImage holds uninitialised memory, so pixels the mapping never writes would otherwise
    // show garbage.
    dst.fill(0);
    if (DebugLogging())
        qDebug() << "srcSize:" << W << "x" << H << "dstSize:" << dw << "x" << dh;
    return dst;
}

Shape *mappedBitmap(const BitmapShape *b, QImage dst, const Rect2 &box)
{
    // Box sizes are millimetres, hence the division by 1000: 500 pixels across 50 mm give 500 /
    // 0.05 = 10000 dots per metre.
    dst.setDotsPerMeterX(int(std::lround(dst.width() / (box.width / 1000.0))));
    dst.setDotsPerMeterY(int(std::lround(dst.height() / (box.height / 1000.0))));
    auto result = std::make_unique<BitmapShape>();
    result->cutSetting = b->cutSetting;
    if (!result->setImage(dst, false, false, false))
        return nullptr;
    Transform2 t;
    t.setTranslation(box.center());
    result->setTransform(t);
    return result.release();
}

} // namespace ShapeMapping
