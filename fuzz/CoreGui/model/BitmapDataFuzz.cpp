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

    // Huge stated sizes only measure the machine's memory; the readers are what is tested.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QSize stated = QImageReader(&buffer).size();
    if (stated.width() > 2048 || stated.height() > 2048
        || qint64(bmp.width()) * bmp.height() > (1 << 22))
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
