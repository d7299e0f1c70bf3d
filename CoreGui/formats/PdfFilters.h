#pragma once

#include <QByteArray>
#include <QtGlobal>

// Limits that keep a hostile PDF from exhausting memory; the fuzzer lowers them.
struct PdfLimits
{
    qint64 maxInflatedBytes = qint64(256) << 20;
    int maxNesting = 256;
    qint64 maxImagePixels = qint64(1) << 28;
};
PdfLimits &pdfLimits();

// zlib-wrapped deflate data into out (empty on failure). A stream that would inflate past
// pdfLimits().maxInflatedBytes fails.
bool inflateZlib(const char *data, qint64 length, QByteArray &out);
// The PNG row filters None, Sub, Up, Average and Paeth; other types give x.
quint8 pngPredict(int type, quint8 x, quint8 a, quint8 b, quint8 c);
QByteArray asciiHexDecode(const QByteArray &in);
QByteArray ascii85Decode(const QByteArray &in);
// The n - 1 most significant bytes of value (nothing for n below 2).
void appendTopBytes(quint32 value, int n, QByteArray &out);
void appendTiffShortEntry(QByteArray &out, quint16 tag, quint16 value);
void appendTiffLongEntry(QByteArray &out, quint16 tag, quint32 value);
