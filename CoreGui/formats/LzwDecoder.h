#pragma once

#include <QByteArray>
#include <QVector>

// The decoder of PDF's LZWDecode filter: codes from 9 to 12 bits, most significant bit first,
// clear code 256, end code 257, widths changing one code early.
class LzwDecoder
{
public:
    LzwDecoder();

    // True at an end code or when the input runs out; false when there is not one whole code,
    // a code lies beyond the table or the output would pass maxOutput bytes (checked before it
    // grows: each 12-bit code can stand for up to 4 KB, so a small stream can ask for gigabytes).
    bool decode(const char *input, int length, QByteArray &output);
    qint64 maxOutput;
    // Set by decode when maxOutput stopped it.
    bool outputLimited = false;
    void resetTable();

private:
    void refill();
    bool takeCode(int &code);

    const char *input = nullptr;
    int inputLength = 0;
    int inputPosition = 0;
    quint8 bitCount = 0;
    quint8 codeWidth = 9;
    quint32 bitBuffer = 0;
    quint8 maxCodeWidth = 12;
    int tableLimit = 4096;
    QVector<QByteArray> table;
};

// One stream's LZW data into output (emptied first), at most maxBytes of it
// (pdfLimits().maxInflatedBytes when negative); *tooLarge says when that limit stopped it.
bool lzwDecode(const QByteArray &input, QByteArray &output, qint64 maxBytes = -1, bool *tooLarge = nullptr);
