#pragma once

#include <QByteArray>
#include <QtGlobal>

// Limits that keep a hostile PDF from exhausting memory; the fuzzer lowers them.
struct PdfLimits
{
    // One stream's decoded bytes, whatever filter made them.
    qint64 maxInflatedBytes = qint64(256) << 20;
    // Every stream, filter and image of one import together (see DecodeBudget).
    qint64 maxDecodedBytes = qint64(512) << 20;
    int maxNesting = 256;
    qint64 maxImagePixels = qint64(1) << 28;
};
PdfLimits &pdfLimits();

// zlib-wrapped deflate data into out (empty on failure). A stream that would inflate past
// maxBytes (pdfLimits().maxInflatedBytes when negative) fails before its output grows past it,
// and says so in *tooLarge.
bool inflateZlib(const char *data, qint64 length, QByteArray &out, qint64 maxBytes = -1, bool *tooLarge = nullptr);
// The PNG row filters None, Sub, Up, Average and Paeth; other types give x.
quint8 pngPredict(int type, quint8 x, quint8 a, quint8 b, quint8 c);
QByteArray asciiHexDecode(const QByteArray &in);
QByteArray ascii85Decode(const QByteArray &in);
// A length byte n: n + 1 literal bytes follow (n below 128), or the next byte 257 - n times (n above
// 128); 128 or the end of the input ends the data. Output that would grow past maxBytes
// (pdfLimits().maxInflatedBytes when negative) gives false and no output, saying so in *tooLarge.
bool runLengthDecode(const QByteArray &in, QByteArray &out, qint64 maxBytes = -1, bool *tooLarge = nullptr);
// The n - 1 most significant bytes of value (nothing for n below 2).
void appendTopBytes(quint32 value, int n, QByteArray &out);
void appendTiffShortEntry(QByteArray &out, quint16 tag, quint16 value);
void appendTiffLongEntry(QByteArray &out, quint16 tag, quint32 value);
