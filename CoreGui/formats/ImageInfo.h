#pragma once

#include <QByteArray>
#include <QString>

// The description of one PDF image as its dictionary gives it.
struct ImageInfo
{
    int width = 0;
    int height = 0;
    int bitsPerComponent = 0;
    int predictor = 0;
    QByteArray colorSpace;
    // The image filter still to be applied (JPEG or CCITT fax data stay encoded).
    QByteArray filter;
    int k = 0;
    bool blackIs1 = false;
    bool invert = false;
    // The lookup table of an indexed image (a string's or a stream's bytes) and the colour space
    // of its entries: "RGB", "CMYK" or "Gray".
    QByteArray palette;
    QString baseSpace;

    bool isCCITT() const { return filter == "CCITTFaxDecode" || filter == "CCF"; }
    bool isDCT() const { return filter == "DCTDecode" || filter == "DCT"; }
};
