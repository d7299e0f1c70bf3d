/*
 * Reads a network camera's stream list and pictures. largestStream passes the value texts to
 * parseResolution and keeps the biggest usable size, while decodeBounded handles picture bytes on
 * its own.
 */
#include "CameraNetFormat.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>

bool CameraNetFormat::parseResolution(const QString &value, int &width, int &height)
{
    const int at = value.indexOf(QLatin1Char('@'));
    // Without an "@" the size stays empty, and splitting it gives one part, so the check below
    // refuses the text.
    const QString size = at < 0 ? QString() : value.left(at);
    const QStringList parts = size.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return false;
    width = parts.at(0).toInt();
    height = parts.at(1).toInt();
    return true;
}

bool CameraNetFormat::largestStream(const QByteArray &json, int &width, int &height)
{
    width = 0;
    height = 0;
    const QJsonObject top = QJsonDocument::fromJson(json).object();
    if (!top.contains(QLatin1String("Stream")))
        return false;
    const QJsonObject streams = top.value(QLatin1String("Stream")).toObject();
    qint64 bestArea = 0;
    for (auto it = streams.begin(); it != streams.end(); ++it) {
        const QJsonObject resolution = it.value().toObject().value(QLatin1String("resolution")).toObject();
        const QJsonValue value = resolution.value(QLatin1String("value"));
        if (resolution.isEmpty() || !value.isString())
            continue;
        int w = 0, h = 0;
        if (!parseResolution(value.toString(), w, h))
            continue;
        // Widened before multiplying, since the product of two large ints would overflow.
        const qint64 area = qint64(w) * h;
        // Both sides are tested because two negative numbers also have a positive area.
        if (w > 0 && h > 0 && area > bestArea) {
            bestArea = area;
            width = w;
            height = h;
        }
    }
    return true;
}

QImage CameraNetFormat::decodeBounded(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asks for the stated size without decoding; a picture whose size cannot be read is refused
    // too.
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > MaxPicturePixels)
        return QImage();
    return reader.read();
}
