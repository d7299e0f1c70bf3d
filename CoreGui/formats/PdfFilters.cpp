/*
 * Holds the decoders that turn filtered PDF stream bytes into plain ones, the PNG row predictor,
 * and small writers for TIFF directory entries. The inflating and run-length decoders check each
 * piece against a limit before adding it, falling back on the shared pdfLimits() when the caller
 * passes a negative one. The two ASCII decoders have no such check, as their output stays near or
 * below the input's size, except for the 'z' shorthand. Partial ASCII85 groups and whole ones both
 * end in appendTopBytes().
 */
#include "PdfFilters.h"

#include "DebugLog.h"
#include <QDebug>

#include <zlib.h>

#include <cstdlib>
#include <limits>

PdfLimits &pdfLimits()
{
    // One instance made at the first call and shared by reference, so a changed limit holds for
    // later calls.
    static PdfLimits limits;
    return limits;
}

bool inflateZlib(const char *data, qint64 length, QByteArray &out, qint64 maxBytes, bool *tooLarge)
{
    out.clear();
    if (tooLarge)
        *tooLarge = false;
    // Zeroed fields select zlib's own allocator and leave avail_in at 0, which makes the first
    // pass of the loop load input.
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    const qint64 limit = maxBytes < 0 ? pdfLimits().maxInflatedBytes : maxBytes;
    qint64 remaining = length;
    const Bytef *next = reinterpret_cast<const Bytef *>(data);
    char buffer[2048];
    bool ok = false;
    for (;;) {
        if (zs.avail_in == 0 && remaining > 0) {
            // zlib counts input in 32 bits; hand it over in slices.
            const uInt slice = uInt(qMin<qint64>(remaining, std::numeric_limits<uInt>::max()));
            zs.next_in = const_cast<Bytef *>(next);
            zs.avail_in = slice;
            next += slice;
            remaining -= slice;
        }
        zs.next_out = reinterpret_cast<Bytef *>(buffer);
        zs.avail_out = sizeof buffer;
        const int r = inflate(&zs, Z_PARTIAL_FLUSH);
        const int produced = int(sizeof buffer - zs.avail_out);
        // Tested before the append, so out never holds more than limit bytes; exactly limit bytes
        // still pass.
        if (out.size() + qint64(produced) > limit) {
            if (DebugLogging())
                qDebug() << "Error: inflated stream larger than" << limit << "bytes";
            if (tooLarge)
                *tooLarge = true;
            break;
        }
        out.append(buffer, produced);
        if (r == Z_STREAM_END) {
            ok = true;
            break;
        }
        // zlib could make no progress. With input left, the next pass loads another slice;
        // otherwise the bytes inflated so far are accepted although no end marker came.
        if (r == Z_BUF_ERROR) {
            if (remaining > 0)
                continue;
            // A truncated trailer: all input consumed and nothing more comes out.
            ok = zs.avail_in == 0 && produced == 0;
            break;
        }
        if (r != Z_OK) {
            if (zs.msg)
                if (DebugLogging())
                    qDebug() << "zlib:" << zs.msg;
            break;
        }
    }
    // Once inflateInit has succeeded, each way out of the loop leads here, which is why the loop
    // uses break and not return: the zlib state has to be freed.
    inflateEnd(&zs);
    if (!ok)
        out.clear();
    return ok;
}

quint8 pngPredict(int type, quint8 x, quint8 a, quint8 b, quint8 c)
{
    switch (type) {
    case 0:
        return x;
    case 1:
        return quint8(x + a);
    case 2:
        return quint8(x + b);
    // Summed as int, because 200 + 100 would wrap to 44 in eight bits; the half is then 150, not
    // 22.
    case 3:
        return quint8(x + (int(a) + int(b)) / 2);
    case 4: {
        // The neighbour nearest to a + b - c is the prediction, with ties going to a, then b. For
        // a = 100, b = 120, c = 100, p is 120 and the distances are 20, 0 and 20, so b is added to
        // x.
        const int p = int(a) + int(b) - int(c);
        const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        const int pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        return quint8(x + pred);
    }
    default:
        return x;
    }
}

static int hexValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

static bool isPdfSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v' || ch == 0;
}

QByteArray asciiHexDecode(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size() / 2 + 1);
    int i = 0;
    const int n = in.size();
    while (i < n) {
        if (isPdfSpace(in.at(i))) {
            ++i;
            continue;
        }
        // The closing '>' is no digit, so it ends the data like any other stray byte. "4A 7>"
        // gives 0x4A, then 0x70.
        const int hi = hexValue(in.at(i));
        if (hi < 0)
            break;
        // White space may stand between the two digits of a byte too (lines wrapped at any
        // width); a first digit without a second counts it as 0.
        int j = i + 1;
        while (j < n && isPdfSpace(in.at(j)))
            ++j;
        const int lo = j < n ? hexValue(in.at(j)) : -1;
        out.append(char(hi * 16 + (lo < 0 ? 0 : lo)));
        if (lo < 0)
            break;
        i = j + 1;
    }
    return out;
}

QByteArray ascii85Decode(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size() * 4 / 5 + 4);
    // Five base-85 digits reach 4437053124, more than 32 bits hold, so the sum is kept in 64 bits
    // and can be compared afterwards.
    quint64 value = 0;
    int count = 0;
    for (char ch : in) {
        if (isPdfSpace(ch))
            continue;
        if (ch == 'z') {
            value = 0;
            count = 0;
            out.append(4, '\0');
            continue;
        }
        // The '~' of the end marker lies above 'u' and stops the loop here.
        if (ch < '!' || ch > 'u')
            break;
        value = value * 85 + quint64(ch - '!');
        if (++count == 5) {
            // A group above 2^32 - 1 is no valid data: the data end there.
            if (value > 0xffffffffULL)
                return out;
            appendTopBytes(quint32(value), 5, out);
            value = 0;
            count = 0;
        }
    }
    // A short group of count digits yields count - 1 bytes; a lone digit yields none. Padding with
    // the highest digit, 84, makes up for what the encoder cut off: "5l" has digits 20 and 75,
    // pads to 0x41028C2F and gives the one byte 0x41.
    if (count >= 2) {
        for (int k = count; k < 5; ++k)
            value = value * 85 + 84;
        if (value <= 0xffffffffULL)
            appendTopBytes(quint32(value), count, out);
    }
    return out;
}

bool runLengthDecode(const QByteArray &in, QByteArray &out, qint64 maxBytes, bool *tooLarge)
{
    out.clear();
    if (tooLarge)
        *tooLarge = false;
    const qint64 limit = maxBytes < 0 ? pdfLimits().maxInflatedBytes : maxBytes;
    const int n = in.size();
    for (int i = 0; i < n;) {
        // Read as unsigned, since the codes above 128 would be negative in a signed char. The
        // bytes 2, a, b, c, 254, x give "abcxxx": 2 + 1 literals, then 257 - 254 repeats.
        const int length = quint8(in.at(i++));
        if (length == 128)
            break;
        // A run cut short by the end of the data gives the bytes that are there.
        const int count = length < 128 ? qMin(length + 1, n - i) : (i < n ? 257 - length : 0);
        if (out.size() + qint64(count) > limit) {
            if (tooLarge)
                *tooLarge = true;
            out.clear();
            return false;
        }
        if (length < 128) {
            out.append(in.constData() + i, count);
            i += count;
        } else if (count > 0) {
            // A repeated run uses up one input byte, whatever its count. A length byte with
            // nothing after it has count 0 and adds nothing.
            out.append(count, in.at(i++));
        }
    }
    return true;
}

// n is the number of ASCII85 digits, one more than the bytes they carry. With n = 3, 0x41424344
// appends 0x41 and 0x42; the bound of 4 on k keeps the shift from going negative.
void appendTopBytes(quint32 value, int n, QByteArray &out)
{
    for (int k = 0; k < n - 1 && k < 4; ++k)
        out.append(char((value >> (24 - 8 * k)) & 0xff));
}

static void appendLE16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

static void appendLE32(QByteArray &out, quint32 v)
{
    for (int k = 0; k < 4; ++k)
        out.append(char((v >> (8 * k)) & 0xff));
}

// A TIFF directory entry takes 12 bytes: tag, type (3 is SHORT), count and a four-byte value
// field. A short stands at the front of that field, so two zero bytes must follow it. The low byte
// comes first throughout, which suits a little-endian TIFF.
void appendTiffShortEntry(QByteArray &out, quint16 tag, quint16 value)
{
    appendLE16(out, tag);
    appendLE16(out, 3);
    appendLE32(out, 1);
    appendLE16(out, value);
    appendLE16(out, 0);
}

// Type 4 is LONG, whose value fills the four-byte field without padding.
void appendTiffLongEntry(QByteArray &out, quint16 tag, quint32 value)
{
    appendLE16(out, tag);
    appendLE16(out, 4);
    appendLE32(out, 1);
    appendLE32(out, value);
}
