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
    // The /Decode range of a one-component picture (grey, one bit, a stencil mask): the grey a
    // sample of 0 and one of full value stand for, 0 and 1 unless the picture turns them round.
    float decodeLow = 0.0f;
    float decodeHigh = 1.0f;
    // The lookup table of an indexed image (a string's or a stream's bytes) and the colour space
    // of its entries: "RGB", "CMYK" or "Gray".
    QByteArray palette;
    QString baseSpace;

    bool isCCITT() const { return filter == "CCITTFaxDecode" || filter == "CCF"; }
    bool isDCT() const { return filter == "DCTDecode" || filter == "DCT"; }
    bool hasDecode() const { return decodeLow != 0.0f || decodeHigh != 1.0f; }
};
