#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The texts and pictures that network cameras send, read without trusting them.
class CameraNetFormat
{
public:
    // Pictures above this many pixels are not decoded.
    static constexpr qint64 MaxPicturePixels = 100'000'000;

    // "1920x1080@30" -> 1920, 1080. False for a text without "@" or without exactly two
    // "x"-separated parts; parts that are no numbers read as 0.
    static bool parseResolution(const QString &value, int &width, int &height);
    // The largest stream of a "/config" document ("Stream" -> each stream -> "resolution" ->
    // "value"); a later stream wins only when strictly larger. False (and 0 x 0) without
    // "Stream"; 0 x 0 when no stream qualifies.
    static bool largestStream(const QByteArray &json, int &width, int &height);
    // The picture in the bytes, or a null image when it does not decode or its stated size is
    // above MaxPicturePixels (checked before any pixel is decoded).
    static QImage decodeBounded(const QByteArray &bytes);
};
