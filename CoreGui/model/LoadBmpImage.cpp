/*
 * Turns the bytes of a one-bit Windows bitmap into a Format_Mono QImage. Header fields are read as
 * little-endian and checked against the size of the data before the palette and the rows are
 * copied. The target image is assigned in the last step, so a failed load leaves it as it was.
 */
#include "LoadBmpImage.h"

#include <QByteArray>
#include <QImage>
#include <QtEndian>

#include <cstdlib>

namespace {

quint32 u32At(const QByteArray &d, int at)
{
    return qFromLittleEndian<quint32>(d.constData() + at);
}

quint16 u16At(const QByteArray &d, int at)
{
    return qFromLittleEndian<quint16>(d.constData() + at);
}

// Larger one-bit images than this are refused rather than allocated.
constexpr qint64 MaxPixels = qint64(1) << 31;

} // namespace

int loadBmpImage(const QByteArray &data, QImage *image)
{
    // The last fixed field read below ends at byte 46, so this size check covers the header reads.
    if (!image || data.size() < 50 || !data.startsWith("BM"))
        return 4;
    const quint32 offBits = u32At(data, 10);
    const quint32 headerSize = u32At(data, 14);
    const qint32 width = qint32(u32At(data, 18));
    const qint32 rawHeight = qint32(u32At(data, 22));
    const quint16 bitCount = u16At(data, 28);
    const quint32 compression = u32At(data, 30);
    const qint32 xppm = qint32(u32At(data, 38));
    const qint32 yppm = qint32(u32At(data, 42));
    if (compression != 0 || bitCount != 1)
        return 3;
    // A negative height marks rows stored top-down.
    const bool topDown = rawHeight < 0;
    // Widened first, because the lowest 32-bit value has no positive counterpart in 32 bits.
    const qint64 height = std::llabs(qint64(rawHeight));
    if (width <= 0 || height == 0 || qint64(width) * height > MaxPixels)
        return 4;
    // File rows are padded to four bytes: a width of 33 gives (33 + 31) / 32 * 4 = 8 bytes, of
    // which rowBytes copies 5.
    const qint64 stride = ((qint64(width) + 31) / 32) * 4;
    if (qint64(offBits) + stride * height > data.size())
        return 4;

    QImage img(width, int(height), QImage::Format_Mono);
    if (img.isNull())
        return 4;
    // Palette of two BGRA entries after the info header, when it fits before the pixels.
    const qint64 palette = 14 + qint64(headerSize);
    if (headerSize >= 40 && palette + 8 <= qint64(offBits) && palette + 8 <= data.size()) {
        const auto *p = reinterpret_cast<const uchar *>(data.constData() + palette);
        img.setColorTable({qRgb(p[2], p[1], p[0]), qRgb(p[6], p[5], p[4])});
    } else {
        img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    }
    img.setDotsPerMeterX(xppm);
    img.setDotsPerMeterY(yppm);
    const int rowBytes = (width + 7) / 8;
    for (qint64 y = 0; y < height; ++y) {
        // A bottom-up file stores the last row first: row 0 of a 10-row image comes from file row
        // 9.
        const qint64 fileRow = topDown ? y : height - 1 - y;
        const char *src = data.constData() + offBits + fileRow * stride;
        memcpy(img.scanLine(int(y)), src, size_t(rowBytes));
    }
    *image = img;
    return 0;
}
