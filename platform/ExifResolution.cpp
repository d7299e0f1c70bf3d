/*
 * Finds the print resolution in a JPEG file. read steps from marker to marker through the
 * EXIFStream and passes the first Exif payload to readTiff, which fills the public fields; the
 * dots per inch are worked out from them on request. Offsets inside the block count from its
 * byte-order mark, not from the start of the file.
 */
#include "ExifResolution.h"

#include "EXIFStream.h"

#include <cmath>
#include <cstring>

namespace {

// Values of one TIFF block in its own byte order; every read is bounds-checked.
struct TiffBlock
{
    const unsigned char *data;
    int size;
    bool bigEndian;

    bool u16(int at, unsigned &out) const
    {
        // Subtracting from size keeps the test free of overflow, and a block shorter than 2 bytes
        // fails for every position.
        if (at < 0 || at > size - 2)
            return false;
        out = bigEndian ? (unsigned(data[at]) << 8) | data[at + 1]
                        : (unsigned(data[at + 1]) << 8) | data[at];
        return true;
    }
    bool u32(int at, quint32 &out) const
    {
        if (at < 0 || at > size - 4)
            return false;
        const unsigned char *p = data + at;
        const quint32 b0 = p[0], b1 = p[1], b2 = p[2], b3 = p[3];
        out = bigEndian ? (b0 << 24) | (b1 << 16) | (b2 << 8) | b3
                        : (b3 << 24) | (b2 << 16) | (b1 << 8) | b0;
        return true;
    }
    bool rational(quint32 offset, double &out) const
    {
        quint32 num = 0, den = 0;
        // The offset comes from the file and is compared unsigned before the cast, as a value
        // above the int range could turn negative. The numerator stands at the offset, the
        // denominator 4 bytes later.
        if (offset > quint32(size) || !u32(int(offset), num) || !u32(int(offset) + 4, den))
            return false;
        // A zero denominator becomes 0.0, which perInch treats as no usable value.
        out = den ? double(num) / double(den) : 0.0;
        return true;
    }
};

constexpr unsigned TagXResolution = 0x011A;
constexpr unsigned TagYResolution = 0x011B;
constexpr unsigned TagResolutionUnit = 0x0128;
constexpr unsigned TypeShort = 3;
constexpr unsigned TypeRational = 5;

} // namespace

bool ExifResolution::read(EXIFStream &stream)
{
    if (!stream.isValid())
        return false;
    const uchar *soi = stream.getBuffer(2);
    if (!soi || soi[0] != 0xFF || soi[1] != 0xD8)
        return false;
    for (;;) {
        const uchar *lead = stream.getBuffer(1);
        if (!lead || *lead != 0xFF)
            return false;
        // Any number of fill bytes may stand before the marker's kind.
        const uchar *k = stream.getBuffer(1);
        while (k && *k == 0xFF)
            k = stream.getBuffer(1);
        if (!k)
            return false;
        const uchar kind = *k;
        if (kind == 0xD9 || kind == 0xDA)
            return false; // end of image, or image data: no EXIF block before them
        // These markers carry no length field; reading one would swallow the start of the next
        // marker.
        if (kind == 0x01 || (kind >= 0xD0 && kind <= 0xD7))
            continue;
        const uchar *len = stream.getBuffer(2);
        if (!len)
            return false;
        // The length is big-endian and includes its own two bytes: 00 10 means 16, so 14 bytes of
        // payload follow.
        const int length = (int(len[0]) << 8) | len[1];
        if (length < 2)
            return false;
        const uchar *payload = stream.getBuffer(length - 2);
        if (!payload)
            return false;
        // APP1 blocks with another signature are passed over. The 8 taken off are the length
        // field's 2 bytes and the signature's 6, so a length of 34 leaves 26 bytes of TIFF data.
        if (kind == 0xE1 && length - 2 >= 6 && std::memcmp(payload, "Exif\0\0", 6) == 0)
            return readTiff(payload + 6, length - 8);
    }
}

bool ExifResolution::readTiff(const unsigned char *data, int size)
{
    if (size < 8)
        return false;
    TiffBlock tiff{data, size, false};
    if (data[0] == 'M' && data[1] == 'M')
        tiff.bigEndian = true;
    else if (data[0] != 'I' || data[1] != 'I')
        return false;
    unsigned magic = 0;
    quint32 ifd = 0;
    // 42 is read in the stated byte order, so a block with the wrong mark fails here. The offset
    // is checked before it is cast to int.
    if (!tiff.u16(2, magic) || magic != 42 || !tiff.u32(4, ifd) || ifd > quint32(size))
        return false;
    unsigned count = 0;
    if (!tiff.u16(int(ifd), count))
        return false;
    bool found = false;
    for (unsigned i = 0; i < count; ++i) {
        // Entries of 12 bytes follow the 2-byte count: with the directory at 8 they start at 10,
        // 22, 34. The 64-bit sum cannot overflow.
        const qint64 at = qint64(ifd) + 2 + qint64(i) * 12;
        // A directory cut short still counts if an earlier entry gave a value.
        if (at > size - 12)
            return found;
        unsigned tag = 0, type = 0;
        quint32 n = 0, value = 0;
        // The results of these reads need no check, as the test above keeps all 12 bytes inside
        // the block.
        tiff.u16(int(at), tag);
        tiff.u16(int(at) + 2, type);
        tiff.u32(int(at) + 4, n);
        tiff.u32(int(at) + 8, value);
        if ((tag == TagXResolution || tag == TagYResolution) && type == TypeRational && n >= 1) {
            double r = 0.0;
            // A rational takes 8 bytes and does not fit the entry's 4-byte value field, which
            // therefore holds its offset. A bad offset leaves the field as it was.
            if (tiff.rational(value, r)) {
                (tag == TagXResolution ? xResolution : yResolution) = r;
                found = true;
            }
        } else if (tag == TagResolutionUnit && type == TypeShort && n >= 1) {
            unsigned unit = 0;
            // A short sits in the first two bytes of the value field; in a big-endian block value
            // would hold unit 2 as 0x00020000.
            tiff.u16(int(at) + 8, unit);
            resolutionUnit = int(unit);
            found = true;
        }
    }
    return found;
}

double ExifResolution::perInch(double value) const
{
    if (!std::isfinite(value) || value <= 0.0)
        return 0.0;
    if (resolutionUnit == 2)
        return value;
    // An inch is 2.54 cm, so 100 dots per cm give 254 per inch.
    if (resolutionUnit == 3)
        return value * 2.54;
    // Any other unit ends here, including the initial 0 when the file states none.
    return 0.0;
}

double ExifResolution::xDotsPerInch() const
{
    return perInch(xResolution);
}

double ExifResolution::yDotsPerInch() const
{
    return perInch(yResolution);
}
