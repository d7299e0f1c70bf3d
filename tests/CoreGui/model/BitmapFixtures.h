#pragma once

#include "BitmapShape.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"

#include <QImage>

// A grey test image whose pixel (x, y) is (x * 7 + y * 13) mod 256, at the given resolution.
inline QImage rampImage(int w, int h, int dotsPerMetre = 0)
{
    QImage img(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        uchar *line = img.scanLine(y);
        for (int x = 0; x < w; ++x)
            line[x] = uchar((x * 7 + y * 13) % 256);
    }
    img.setDotsPerMeterX(dotsPerMetre);
    img.setDotsPerMeterY(dotsPerMetre);
    return img;
}

// Makes a fresh document current for the test's lifetime, so bitmaps share through its cache.
struct CurrentDocumentScope
{
    CurrentDocumentScope() : previous(CurrentDocument) { CurrentDocument = &doc; }
    ~CurrentDocumentScope()
    {
        while (Shape *s = doc.firstShape())
            delete doc.shapes.remove(s);
        if (CurrentDocument == &doc)
            CurrentDocument = previous;
    }
    ProjectDocument doc;
    ProjectDocument *previous;
};

// The pixels of an image as bytes, line padding left out.
inline QByteArray pixelBytes(const QImage &img)
{
    QByteArray out;
    const int perLine = img.width() * img.depth() / 8;
    for (int y = 0; y < img.height(); ++y)
        out.append(reinterpret_cast<const char *>(img.constScanLine(y)), perLine);
    return out;
}

// The first byte of pixel (x, y): the grey value of grey and ARGB32 images alike.
inline int greyAt(const QImage &img, int x, int y)
{
    return img.constScanLine(y)[x * (img.depth() / 8)];
}

inline void setGrey(QImage &img, int x, int y, int v)
{
    img.scanLine(y)[x] = uchar(v);
}
