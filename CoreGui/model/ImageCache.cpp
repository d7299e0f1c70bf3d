#include "ImageCache.h"

#include <QImage>

#include <algorithm>

ImageCache::ImageCache() = default;

ImageCache::~ImageCache()
{
    clear();
}

QString ImageCache::imageHash(const QImage &image)
{
    hasher.reset();
    const int w = image.width();
    const int h = image.height();
    hasher.addData(QByteArray::number(w));
    hasher.addData(QByteArray::number(h));
    hasher.addData(QString::number(image.devicePixelRatio(), 'g', 6).toUtf8());
    // Every byte of a line's pixels counts, whatever the format, but never the padding: a
    // premultiplied picture has four bytes a pixel, and two that agree only in their first
    // quarter are different pictures. Beyond grey and 32-bit RGB the format and the colour table
    // count too, so equal bytes of another meaning stay apart. Hashes are never written to a
    // file (the project numbers them), so no stored project depends on the digest.
    const QImage::Format format = image.format();
    if (format != QImage::Format_Grayscale8 && format != QImage::Format_ARGB32
        && format != QImage::Format_RGB32) {
        hasher.addData(QByteArray::number(int(format)));
        for (QRgb c : image.colorTable())
            hasher.addData(QByteArray::number(c, 16));
    }
    const qsizetype wanted = (qsizetype(w) * image.depth() + 7) / 8;
    const qsizetype lineBytes = std::min<qsizetype>(wanted, image.bytesPerLine());
    for (int y = 0; y < h; ++y)
        hasher.addData(reinterpret_cast<const char *>(image.constScanLine(y)), int(lineBytes));
    const QString hash = QString::fromLatin1(hasher.result().toHex());
    hasher.reset();
    return hash;
}

QImage *ImageCache::insert(QImage *image, QString *hash)
{
    if (!image)
        return nullptr;
    const QString key = imageHash(*image);
    if (hash)
        *hash = key;
    if (QImage *cached = images.value(key, nullptr))
        return cached;
    images.insert(key, image);
    hashes.insert(image, key);
    counts.insert(key, 1);
    return image;
}

QImage *ImageCache::imageForHash(const QString &hash)
{
    QImage *image = images.value(hash, nullptr);
    if (image)
        ++counts[hash];
    return image;
}

void ImageCache::release(const QString &hash)
{
    if (hash.isEmpty() || !images.contains(hash))
        return;
    int &n = counts[hash];
    if (--n > 0)
        return;
    QImage *image = images.take(hash);
    hashes.remove(image);
    counts.remove(hash);
    delete image;
}

bool ImageCache::releaseImage(QImage *image)
{
    const auto it = hashes.constFind(image);
    if (it == hashes.constEnd())
        return false;
    release(it.value());
    return true;
}

void ImageCache::clear()
{
    // Bitmaps hold handles of their own, so the cache's handles go with it.
    qDeleteAll(images);
    images.clear();
    hashes.clear();
    counts.clear();
}

void ImageCache::assignIds()
{
    written.clear();
    ids.clear();
    loadIds.clear();
    int n = 0;
    for (auto it = images.constBegin(); it != images.constEnd(); ++it)
        ids.insert(it.key(), QString::number(n++));
}
