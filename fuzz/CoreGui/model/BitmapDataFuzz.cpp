// Image bytes as a project's Data attribute or an image file hands them to a bitmap: the
// decoders, the one-bit BMP reader and the EXIF resolution, then the tonal and sharpening steps.
#include "BitmapShape.h"
#include "LoadBmpImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));

    QImage bmp;
    const int result = loadBmpImage(bytes, &bmp);
    if (result == 0 && (bmp.isNull() || bmp.format() != QImage::Format_Mono))
        std::abort();
    if (result != 0 && !bmp.isNull())
        std::abort();

    // Huge images only measure the machine's time and memory: only inputs whose size is known
    // to be small go on to the bitmap (a decoder may make a huge image from a few bytes).
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QSize stated = QImageReader(&buffer).size();
    const qint64 limit = qint64(1) << 18;
    const bool smallStated = stated.isValid() && qint64(stated.width()) * stated.height() <= limit;
    const bool smallBmp = result == 0 && qint64(bmp.width()) * bmp.height() <= limit;
    if (!smallStated && !smallBmp)
        return 0;

    BitmapShape shape;
    if (!shape.loadImageData(bytes, size % 2 == 0))
        return 0;
    if (!shape.sourceImage || shape.sourceImage->isNull())
        std::abort();
    shape.setFloatProperty(4, 30.0f);
    shape.setIntProperty(6, 2);
    shape.setFloatProperty(7, 200.0f);
    const QImage out = shape.outputImage();
    if (out.size() != shape.sourceImage->size())
        std::abort();
    return 0;
}
