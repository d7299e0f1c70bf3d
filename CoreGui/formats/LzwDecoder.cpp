/*
 * Turns a stream of variable-width codes into bytes by growing a string table as it reads. decode
 * resets the reading state and the table, then draws codes through takeCode, which refill keeps
 * supplied from the input. Until the table is full, each ordinary code adds the previous code's
 * string plus one byte as a new entry, and the table's size sets the width of the next code, so
 * table and width must advance in step. lzwDecode runs one decoder over one stream.
 */
#include "LzwDecoder.h"

#include "DebugLog.h"
#include "PdfFilters.h"
#include <QDebug>

LzwDecoder::LzwDecoder() : maxOutput(pdfLimits().maxInflatedBytes) {}

void LzwDecoder::resetTable()
{
    table.clear();
    table.reserve(tableLimit);
    for (int i = 0; i < 256; ++i)
        table.append(QByteArray(1, char(i)));
    table.append(QByteArray()); // 256: clear
    table.append(QByteArray()); // 257: end of data
}

void LzwDecoder::refill()
{
    // Bits sit at the top of the 32-bit buffer, so a byte fits while at most 24 are held. The loop
    // leaves 25 or more unless the input ends, enough for a 12-bit code.
    while (bitCount <= 24 && inputPosition < inputLength) {
        bitBuffer |= quint32(quint8(input[inputPosition])) << (24 - bitCount);
        ++inputPosition;
        bitCount += 8;
    }
}

bool LzwDecoder::takeCode(int &code)
{
    refill();
    if (bitCount < codeWidth)
        return false;
    code = int(bitBuffer >> (32 - codeWidth));
    bitBuffer <<= codeWidth;
    bitCount -= codeWidth;
    return true;
}

static int bitLength(int v)
{
    int n = 0;
    while (v > 0) {
        ++n;
        v >>= 1;
    }
    return n;
}

bool LzwDecoder::decode(const char *in, int length, QByteArray &output)
{
    output.clear();
    outputLimited = false;
    input = in;
    inputLength = length < 0 ? 0 : length;
    inputPosition = 0;
    bitCount = 0;
    codeWidth = 9;
    bitBuffer = 0;
    resetTable();
    int previous = 0;
    char first = 0;
    bool any = false;
    // Every append asks this first; on refusal the output is emptied, so the caller gets no
    // cut-off data.
    auto fits = [&](int more) {
        if (qint64(output.size()) + more <= maxOutput)
            return true;
        if (DebugLogging())
            qDebug() << "LZW stream larger than" << maxOutput << "bytes";
        output.clear();
        outputLimited = true;
        return false;
    };
    for (;;) {
        int code = 0;
        if (!takeCode(code)) {
            if (!any)
                return false;
            if (DebugLogging())
                qDebug() << "Problem decoding LZ data - EOB not encountered";
            return true;
        }
        any = true;
        if (code == 256) {
            table.resize(258);
            codeWidth = 9;
            int next = 0;
            if (!takeCode(next))
                return true;
            if (next == 257)
                return true;
            // Only a literal can follow a clear code; anything else would index past the table.
            if (next >= table.size()) {
                if (DebugLogging())
                    qDebug() << "oops - LZW decode OOB error";
                return false;
            }
            if (!fits(table.at(next).size()))
                return false;
            output.append(table.at(next));
            first = table.at(next).isEmpty() ? char(0) : table.at(next).at(0);
            previous = next;
            continue;
        }
        if (code == 257)
            return true;
        const int n = table.size();
        QByteArray s;
        if (code < n) {
            s = table.at(code);
        } else {
            // Only the next code to be defined may be missing from the table.
            if (code > n || previous >= n) {
                if (DebugLogging())
                    qDebug() << "oops - LZW decode OOB error";
                return false;
            }
            // The code names the entry about to be added, whose string is the previous one plus
            // that string's first byte. With 65 read after a clear and then 258, s is "AA", and
            // the entry added below as 258 gets the same bytes.
            s = table.at(previous);
            s.append(first);
        }
        if (!fits(s.size()))
            return false;
        output.append(s);
        if (table.size() < tableLimit) {
            first = s.isEmpty() ? char(0) : s.at(0);
            if (previous >= table.size()) {
                if (DebugLogging())
                    qDebug() << "oops - LZW decode OOB error";
                return false;
            }
            QByteArray entry = table.at(previous);
            entry.append(first);
            table.append(entry);
            // 510 entries give bitLength(511) = 9, 511 give bitLength(512) = 10. A full table
            // stays at 12 bits until a clear code.
            codeWidth = quint8(qMin(bitLength(table.size() + 1), int(maxCodeWidth)));
            previous = code;
        }
    }
}

bool lzwDecode(const QByteArray &input, QByteArray &output, qint64 maxBytes, bool *tooLarge)
{
    LzwDecoder decoder;
    decoder.maxOutput = maxBytes < 0 ? pdfLimits().maxInflatedBytes : maxBytes;
    const bool ok = decoder.decode(input.constData(), input.size(), output);
    if (tooLarge)
        *tooLarge = decoder.outputLimited;
    return ok;
}
