/*
 * Turns the pictures of a PDF, image objects as well as inline ones between "BI" and "EI", into
 * bitmap shapes. readImageInfo gathers a picture's properties from its dictionary, decodeImage
 * makes a QImage from those and the bytes, and placeImage sets that image through the current
 * transformation. JPEG and CCITT data go to Qt's readers, CCITT inside a TIFF wrapper made here,
 * while raw samples are turned into eight-bit grey. Sizes are checked and the shared decode budget
 * is charged before pixels are made. An inline picture must first be cut out of the content
 * stream, and its abbreviated names written out, before it takes the same path. A picture that
 * cannot be read yields null and the import goes on.
 */
#include "AITranslator.h"

#include "DebugLog.h"
#include "ImageInfo.h"
#include "PDFObject.h"
#include "PdfFilters.h"
#include "PostScriptLine.h"

#include "BitmapShape.h"
#include "GroupShape.h"
#include "LayerLists.h"
#include "Prefs.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QDebug>
#include <QImageReader>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// A point is 1/72 inch: 25.4 / 72 = 0.35277778 mm.
constexpr float PostScriptPointMm = 0.35277778f;

// The image size when it is positive and within the pixel limit.
bool imageSizeOk(qint64 width, qint64 height)
{
    // The product is taken in 64 bits, so two large int sizes cannot overflow before the
    // comparison.
    return width > 0 && height > 0 && width * height <= pdfLimits().maxImagePixels;
}

// Reads encoded image bytes with Qt's readers, refusing sizes beyond the pixel limit or the
// budget (four bytes a pixel, the most a reader gives) before any pixel is decoded.
QImage readEncodedImage(const QByteArray &bytes, DecodeBudget *budget)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size comes from the file's header. A format that does not tell its size there gives an
    // invalid one and is refused, as its cost could not be checked beforehand.
    const QSize sz = reader.size();
    if (!sz.isValid() || !imageSizeOk(sz.width(), sz.height()))
        return {};
    if (!budget->take(qint64(sz.width()) * sz.height() * 4))
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

// Wraps bare CCITT data in a one-strip, little-endian TIFF so that Qt's TIFF reader can decode it.
// The width, height and coding come from the PDF dictionary, since the data itself carries no
// header.
QByteArray ccittAsTiff(const ImageInfo &info, const QByteArray &data)
{
    QByteArray tiff;
    tiff.append("II", 2);
    tiff.append(char(42)).append(char(0));
    // The directory starts at byte 8, right after the header. The next line gives its entry count,
    // 9, which must match the number of entries appended below; TIFF wants them in ascending tag
    // order.
    tiff.append(char(8)).append(3, char(0));
    tiff.append(char(9)).append(char(0));
    appendTiffLongEntry(tiff, 256, quint32(info.width));
    appendTiffLongEntry(tiff, 257, quint32(info.height));
    appendTiffShortEntry(tiff, 258, 1);
    // A negative K means Group 4 coding (TIFF compression 4); zero or more means Group 3
    // (compression 3).
    appendTiffShortEntry(tiff, 259, info.k < 0 ? 4 : 3);
    // With BlackIs1 black runs become samples of 1, which grey shows as white. The photometric
    // value 1 instead of 0 gives that reversal.
    appendTiffShortEntry(tiff, 262, info.blackIs1 ? 1 : 0);
    // Where the strip begins: 8 header bytes, 2 for the entry count, 9 entries of 12 bytes and 4
    // for the next-directory offset make 8 + 2 + 108 + 4 = 122. Adding or removing an entry
    // changes this number by 12.
    appendTiffLongEntry(tiff, 273, 122);
    appendTiffShortEntry(tiff, 277, 1);
    appendTiffLongEntry(tiff, 278, quint32(info.height));
    appendTiffLongEntry(tiff, 279, quint32(data.size()));
    // A next-directory offset of zero: the file holds a single image.
    tiff.append(4, char(0));
    tiff.append(data);
    return tiff;
}

// Restores PNG-filtered rows: each row is a filter byte and rowBytes bytes.
QByteArray pngRows(const QByteArray &data, int rows, int rowBytes, int bpp)
{
    // The caller must have checked that data holds rows * (rowBytes + 1) bytes; nothing is checked
    // here. bpp is the distance in bytes to the matching byte of the pixel on the left, at least
    // 1.
    QByteArray out;
    out.reserve(rows * rowBytes);
    // Both row buffers start with bpp zero bytes that are never written, so the left and
    // upper-left neighbours of a row's first pixel read as 0. The zeroed previous row serves as
    // the row above the first one.
    QByteArray previous(rowBytes + bpp, '\0');
    QByteArray current(rowBytes + bpp, '\0');
    const quint8 *in = reinterpret_cast<const quint8 *>(data.constData());
    for (int r = 0; r < rows; ++r) {
        const quint8 *row = in + qint64(r) * (rowBytes + 1);
        const int type = row[0];
        quint8 *cur = reinterpret_cast<quint8 *>(current.data()) + bpp;
        const quint8 *prev = reinterpret_cast<const quint8 *>(previous.constData()) + bpp;
        for (int i = 0; i < rowBytes; ++i)
            cur[i] = pngPredict(type, row[1 + i], cur[i - bpp], prev[i], prev[i - bpp]);
        out.append(reinterpret_cast<const char *>(cur), rowBytes);
        // The restored row becomes the row above for the next pass; the older buffer is reused and
        // overwritten in full.
        std::swap(previous, current);
    }
    return out;
}

} // namespace

// Fills info from the picture's dictionary; data is needed only for its size, to guess a colour
// space that the dictionary does not settle. False means the dictionary lacks something essential,
// and info may then be partly filled.
bool AITranslator::readImageInfo(const PDFObject_Dictionary *d, const QByteArray &data, ImageInfo &info) const
{
    if (!d)
        return false;
    PDFObject *filter = d->value("Filter");
    if (const PDFObject_Name *n = pdfName(filter)) {
        info.filter = n->bytes;
    } else if (const PDFObject_Array *a = pdfArray(filter)) {
        // In a chain of filters only the two picture codecs handled by decodeImage are recorded;
        // with several matches the last one counts.
        for (PDFObject *item : a->items)
            if (const PDFObject_Name *n = pdfName(item))
                if (n->bytes == "DCTDecode" || n->bytes == "CCITTFaxDecode")
                    info.filter = n->bytes;
    }
    const PDFObject_Int *w = pdfInt(d->value("Width"));
    const PDFObject_Int *h = pdfInt(d->value("Height"));
    const PDFObject_Int *bpc = pdfInt(d->value("BitsPerComponent"));
    if (!w || !h || !bpc)
        return false;
    info.width = w->value;
    info.height = h->value;
    info.bitsPerComponent = bpc->value;
    // Without a colour space only pictures of one bit pass, which is what a stencil mask looks
    // like.
    if (!d->entries.contains("ColorSpace") && info.bitsPerComponent >= 2)
        return false;
    PDFObject *parms = d->value("DecodeParms");
    if (PDFObject_Array *a = pdfArray(parms))
        parms = a->items.isEmpty() ? nullptr : pdfDictionary(a->items.first());
    if (const PDFObject_Dictionary *p = pdfDictionary(parms)) {
        if (const PDFObject_Int *v = pdfInt(p->value("Predictor")))
            info.predictor = v->value;
        if (const PDFObject_Int *v = pdfInt(p->value("K")))
            info.k = v->value;
        PDFObject *black = p->value("BlackIs1");
        if (black && black->kind == PDFKind_Bool && static_cast<PDFObject_Bool *>(black)->value)
            info.blackIs1 = true;
    }
    // Stays set after the branches below, as the guess by size further down looks through the
    // array's names for a black separation.
    const PDFObject_Array *spaceArray = nullptr;
    if (const PDFObject_Name *n = pdfName(d->value("ColorSpace"))) {
        info.colorSpace = n->bytes;
    } else if ((spaceArray = pdfArray(dictEntry(d, "ColorSpace", PDFKind_Array))) && spaceArray->items.size() > 1) {
        const PDFObject_Name *head = pdfName(spaceArray->items.first());
        auto streamOf = [this](PDFObject *o) -> PDFObject_Stream * {
            if (const PDFObject_Reference *r = pdfReference(o))
                return pdfStream(object(r->number));
            return pdfStream(o);
        };
        if (head && head->bytes == "ICCBased") {
            // A profile is not interpreted; its Alternate space stands in. Without one colorSpace
            // stays empty here and the data's size decides below.
            if (PDFObject_Stream *s = streamOf(spaceArray->items.at(1)))
                if (const PDFObject_Name *alt = pdfName(s->dictionary ? s->dictionary->value("Alternate") : nullptr))
                    info.colorSpace = alt->bytes;
        } else if (head && head->bytes == "Indexed") {
            // [/Indexed base hival lookup]. Indices are no grey levels: without a usable palette
            // there is no image.
            info.colorSpace = "Indexed";
            auto resolved = [this](PDFObject *o) {
                const PDFObject_Reference *r = pdfReference(o);
                return r ? object(r->number) : o;
            };
            // value() gives null for an index past the end, so a short array leads to no base or
            // palette instead of a failed access.
            PDFObject *base = resolved(spaceArray->items.value(1));
            if (const PDFObject_Array *a = pdfArray(base)) {
                // A colour space with parameters: its family, or an ICC profile's component count.
                const PDFObject_Name *family = pdfName(a->items.value(0));
                const bool icc = family && family->bytes == "ICCBased";
                const PDFObject_Stream *profile = icc ? streamOf(a->items.value(1)) : nullptr;
                const PDFObject_Dictionary *header = profile ? profile->dictionary : nullptr;
                // The profile's component count gives the size of a palette entry: 4 is CMYK, 1 is
                // grey, and other counts are taken as RGB.
                const PDFObject_Int *count = header ? pdfInt(header->value("N")) : nullptr;
                if (count)
                    info.baseSpace = count->value == 4 ? QStringLiteral("CMYK")
                                   : count->value == 1 ? QStringLiteral("Gray") : QStringLiteral("RGB");
                else if (family && family->bytes == "CalGray")
                    info.baseSpace = QStringLiteral("Gray");
            } else if (const PDFObject_Name *n = pdfName(base)) {
                if (n->bytes == "DeviceCMYK")
                    info.baseSpace = QStringLiteral("CMYK");
                else if (n->bytes == "DeviceRGB")
                    info.baseSpace = QStringLiteral("RGB");
                else if (n->bytes == "DeviceGray")
                    info.baseSpace = QStringLiteral("Gray");
            }
            // The palette may be a stream or a string, given directly or through a reference.
            PDFObject *lookup = resolved(spaceArray->items.value(3));
            if (const PDFObject_Stream *s = pdfStream(lookup))
                info.palette = s->data;
            else if (lookup && lookup->kind == PDFKind_String)
                info.palette = static_cast<const PDFObject_String *>(lookup)->bytes;
        }
    }
    if (info.colorSpace.isEmpty()) {
        // With no known space, eight-bit samples are told apart by their count. For 10 x 10
        // pixels, 100 bytes are grey and 300 are RGB; other sizes leave the space empty.
        const qint64 n = qint64(info.width) * qint64(info.height);
        if (n == data.size()) {
            info.colorSpace = "DeviceGray";
            bool separation = false, cmyk = false, black = false;
            if (spaceArray) {
                for (PDFObject *item : spaceArray->items) {
                    if (const PDFObject_Name *nm = pdfName(item)) {
                        separation |= nm->bytes == "Separation";
                        cmyk |= nm->bytes == "DeviceCMYK";
                        black |= nm->bytes == "Black";
                    }
                }
            }
            // In a separation of black a sample is an amount of ink: 0 is bare paper and 255 full
            // black, the reverse of grey. decodeImage inverts the pixels for it.
            info.invert = separation && cmyk && black;
        } else if (n * 3 == data.size()) {
            info.colorSpace = "DeviceRGB";
        }
    }
    // Two numbers are the range of a single component; an indexed picture's are no grey.
    float range[2];
    // Only a pair of numbers is used, so the six or eight numbers of an RGB or CMYK picture are
    // ignored. Values that are not finite are dropped because they would spoil the level table in
    // applyDecodeRange.
    const PDFObject_Array *decode = pdfArray(dictEntry(d, "Decode", PDFKind_Array));
    if (decode && decode->items.size() == 2 && info.colorSpace != "Indexed" && pdfNumbers(decode, 2, range)
        && std::isfinite(range[0]) && std::isfinite(range[1])) {
        info.decodeLow = range[0];
        info.decodeHigh = range[1];
    }
    return true;
}

namespace {

// Maps each grey level of a one-component picture through its /Decode range.
QImage applyDecodeRange(const QImage &picture, float low, float high)
{
    // A single range says nothing about separate colour channels, so coloured pictures pass
    // unchanged.
    if (picture.isNull() || !picture.allGray())
        return picture;
    QImage image = picture.convertToFormat(QImage::Format_Grayscale8);
    uchar levels[256];
    // The 256 possible results are worked out once. With the range 1 to 0, level 0 becomes 255 and
    // level 64 becomes 191. Clamping keeps a range beyond 0 to 1 within a byte.
    for (int v = 0; v < 256; ++v)
        levels[v] = uchar(std::lround(std::clamp(low + v / 255.0f * (high - low), 0.0f, 1.0f) * 255.0f));
    for (int y = 0; y < image.height(); ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            row[x] = levels[row[x]];
    }
    return image;
}

} // namespace

// Picks the decoder by filter, then applies the Decode range and last the ink inversion. The data
// must already be free of transport filters such as Flate. Null means that the picture cannot be
// read.
QImage AITranslator::decodeImage(const ImageInfo &info, const QByteArray &data) const
{
    QImage image;
    if (info.isDCT()) {
        image = readEncodedImage(data, budget);
    } else if (info.isCCITT()) {
        // Checked before the wrapper is built, since the width and height go into the TIFF as
        // unsigned numbers and a negative one would turn huge.
        if (!imageSizeOk(info.width, info.height))
            return {};
        image = readEncodedImage(ccittAsTiff(info, data), budget);
    } else if (info.filter == "JPXDecode" || info.filter == "JBIG2Decode") {
        return {};
    } else {
        image = decodeRawImage(info, data);
    }
    // Range and inversion can both apply: a black separation with the range 1 to 0 turns sample 0
    // into 255 and then back into 0.
    if (info.hasDecode())
        image = applyDecodeRange(image, info.decodeLow, info.decodeHigh);
    // Separation black, its tint ink: only raw samples are read as that.
    if (!image.isNull() && info.invert && !info.isDCT() && !info.isCCITT())
        image.invertPixels();
    return image;
}

// Makes an eight-bit grey image from unpacked samples; colours are reduced to their grey value.
// Each form compares the data's length with what its rows need before it reads them. A combination
// of space and depth that has no form gives null.
QImage AITranslator::decodeRawImage(const ImageInfo &info, const QByteArray &data) const
{
    const int w = info.width, h = info.height;
    if (!imageSizeOk(w, h))
        return {};
    const qint64 n = qint64(w) * h;
    // Every form below makes one byte a pixel.
    if (!budget->take(n))
        return {};
    const qint64 len = data.size();
    // May be pointed at the restored rows below when the data is PNG-filtered.
    const quint8 *in = reinterpret_cast<const quint8 *>(data.constData());
    auto makeGray = [&]() { return QImage(w, h, QImage::Format_Grayscale8); };
    const int bpc = info.bitsPerComponent;
    const QByteArray &space = info.colorSpace;

    // Tested before the one-bit form, which would take one-bit indices for black and white instead
    // of looking them up.
    if (space == "Indexed" && !info.palette.isEmpty() && (bpc == 1 || bpc == 2 || bpc == 4 || bpc == 8)) {
        // Each row starts on a byte; an index takes bpc bits, the most significant first.
        const qint64 rowBytes = (qint64(w) * bpc + 7) / 8;
        // Predictors from 10 up are the PNG ones, where a filter byte precedes each row; the
        // length check below counts it.
        const bool predicted = info.predictor >= 10;
        if (len < (rowBytes + (predicted ? 1 : 0)) * h)
            return {};
        // Left neighbours are one byte away, since an index never takes more than a byte. This
        // buffer must live as long as the loop, because in points into it.
        const QByteArray rows = predicted ? pngRows(data, h, int(rowBytes), 1) : QByteArray();
        if (predicted)
            in = reinterpret_cast<const quint8 *>(rows.constData());
        const QByteArray &pal = info.palette;
        // Bytes in a palette entry. A base that is neither CMYK nor grey counts as RGB.
        const int entry = info.baseSpace == QLatin1String("CMYK") ? 4 : info.baseSpace == QLatin1String("Gray") ? 1 : 3;
        const quint8 *pp = reinterpret_cast<const quint8 *>(pal.constData());
        const int perByte = 8 / bpc, mask = (1 << bpc) - 1;
        int maxIndex = -1;
        QImage image = makeGray();
        for (int y = 0; y < h; ++y) {
            const quint8 *row = in + rowBytes * y;
            uchar *out = image.scanLine(y);
            for (int x = 0; x < w; ++x) {
                // With 2 bits, pixel 5 lies in byte 5 / 4 = 1 and is shifted down by (4 - 1 - 1) *
                // 2 = 4, which leaves bits 5 and 4 after the mask.
                const int u = (row[x / perByte] >> ((perByte - 1 - x % perByte) * bpc)) & mask;
                maxIndex = qMax(maxIndex, u);
                // An index past the palette's end reads as black rather than past the data.
                if (qint64(u) * entry + entry > pal.size()) {
                    out[x] = 0;
                    continue;
                }
                const quint8 *e = pp + qint64(u) * entry;
                if (entry == 4)
                    out[x] = uchar(cmykToGray(e[0], e[1], e[2], e[3]));
                else if (entry == 1)
                    out[x] = e[0];
                else
                    out[x] = uchar(rgbToGray(e));
            }
        }
        // The largest index is gathered for this line alone; it shows whether the picture reaches
        // past its palette.
        if (DebugLogging())
            qDebug() << "maxIndex" << pal.size() / entry - 1 << "largest index" << maxIndex;
        return image;
    }
    // Set bits are white and clear ones black, whatever the colour space says; masks without a
    // space come through here too. Rows start on a byte, so 10 pixels take 2 bytes.
    if (bpc == 1) {
        const qint64 rowBytes = (qint64(w) + 7) / 8;
        if (len < rowBytes * h)
            return {};
        QImage image = makeGray();
        for (int y = 0; y < h; ++y) {
            const quint8 *row = in + rowBytes * y;
            uchar *out = image.scanLine(y);
            for (int x = 0; x < w; ++x)
                out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
        }
        return image;
    }
    if (space == "DeviceRGB" && bpc == 8) {
        const bool predicted = info.predictor >= 10;
        const qint64 rowBytes = qint64(w) * 3;
        if (len < (rowBytes + (predicted ? 1 : 0)) * h)
            return {};
        // Unfiltered data is wrapped without a copy, so rows then refers to the caller's bytes,
        // which outlive this block.
        const QByteArray rows = predicted ? pngRows(data, h, int(rowBytes), 3)
                                          : QByteArray::fromRawData(data.constData(), int(rowBytes * h));
        const quint8 *p = reinterpret_cast<const quint8 *>(rows.constData());
        QImage image = makeGray();
        for (int y = 0; y < h; ++y) {
            uchar *out = image.scanLine(y);
            // p runs on from row to row without a reset, as these rows have no padding between
            // them.
            for (int x = 0; x < w; ++x, p += 3)
                out[x] = uchar(rgbToGray(p));
        }
        return image;
    }
    if (space == "DeviceGray" && bpc == 8) {
        QImage image = makeGray();
        const qint64 padded = qint64(h) * ((w & ~3) + 4);
        if (len >= padded && len != n) {
            // The bytes a padded row takes, rounded up to a multiple of four: 10 pixels take 12,
            // and the last 2 are not copied.
            const int stride = w % 4 ? w + 4 - w % 4 : w;
            for (int y = 0; y < h; ++y)
                memcpy(image.scanLine(y), in + qint64(y) * stride, size_t(w));
            return image;
        }
        // One byte more per row is either the PNG filter byte, undone by pngRows, or, without a
        // PNG predictor, a byte after the pixels that is skipped.
        if (len == qint64(h) * (w + 1)) {
            if (info.predictor >= 10) {
                const QByteArray rows = pngRows(data, h, w, 1);
                for (int y = 0; y < h; ++y)
                    memcpy(image.scanLine(y), rows.constData() + qint64(y) * w, size_t(w));
            } else {
                for (int y = 0; y < h; ++y)
                    memcpy(image.scanLine(y), in + qint64(y) * (w + 1), size_t(w));
            }
            return image;
        }
        // Surplus bytes after the last row are tolerated; missing ones are not.
        if (len < n)
            return {};
        for (int y = 0; y < h; ++y)
            memcpy(image.scanLine(y), in + qint64(y) * w, size_t(w));
        return image;
    }
    if (space == "DeviceCMYK" && bpc == 8) {
        // Declared outside the branch because p may point into it until the last row is converted.
        QByteArray rows;
        const quint8 *p = nullptr;
        // The length must fit exactly: four bytes a pixel, or the same plus a filter byte per row
        // under a PNG predictor.
        if (len == n * 4) {
            p = in;
        } else if (len == qint64(h) * (4 * qint64(w) + 1) && info.predictor >= 10) {
            rows = pngRows(data, h, 4 * w, 4);
            p = reinterpret_cast<const quint8 *>(rows.constData());
        } else {
            return {};
        }
        QImage image = makeGray();
        for (int y = 0; y < h; ++y) {
            uchar *out = image.scanLine(y);
            for (int x = 0; x < w; ++x, p += 4)
                out[x] = uchar(cmykToGray(p[0], p[1], p[2], p[3]));
        }
        return image;
    }
    return {};
}

// Returns a new shape that belongs to the caller, or null when the picture cannot be read. A soft
// mask that cannot be read does not stop the import; the picture is then placed without it.
Shape *AITranslator::importImageXObject(const PDFObject_Dictionary *d, const QByteArray &data)
{
    ImageInfo info;
    if (!readImageInfo(d, data, info))
        return nullptr;
    QImage mask;
    if (d->entries.contains("SMask")) {
        // The mask is a picture of its own and takes the same two steps, so it also draws on the
        // decode budget.
        if (PDFObject_Stream *s = pdfStream(dictEntry(d, "SMask", PDFKind_Stream))) {
            ImageInfo maskInfo;
            if (readImageInfo(s->dictionary, s->data, maskInfo))
                mask = decodeImage(maskInfo, s->data);
        }
    }
    QImage image = decodeImage(info, data);
    if (image.isNull())
        return nullptr;
    // The mask is not rescaled: with a size other than the picture's it is left out and the
    // picture stays opaque.
    if (!mask.isNull() && mask.size() == image.size() && mask.allGray())
        image.setAlphaChannel(mask);
    return placeImage(image, origin);
}

namespace {

bool inlineWhite(char ch)
{
    // PDF counts the zero byte as white space, which isspace does not. The cast is needed because
    // isspace is undefined for negative char values.
    return ch == '\0' || std::isspace(static_cast<unsigned char>(ch)) != 0;
}

bool inlineDelimiter(char ch)
{
    // strchr would also match the zero that ends its string, hence the test for it first.
    return inlineWhite(ch) || (ch != '\0' && std::strchr("()<>[]{}/%", ch) != nullptr);
}

// The index just past the bracketed value that starts at `at` ("(", "[", "<" or "<<"), or the end.
qint64 inlineValueEnd(const char *c, qint64 n, qint64 at)
{
    const char open = c[at];
    const bool dictionary = open == '<' && at + 1 < n && c[at + 1] == '<';
    // A hexadecimal string cannot nest, so the first ">" ends it.
    if (open == '<' && !dictionary) {
        while (at < n && c[at] != '>')
            ++at;
        return qMin(n, at + 1);
    }
    // Counts only brackets of the opening kind. In "(a(b)c)" the depth runs 1, 2, 1, 0 and the
    // result is 7, just past the last bracket.
    int depth = 0;
    for (; at < n; ++at) {
        const char ch = c[at];
        // An escaped character in a string neither opens nor closes it, so the one after the
        // backslash is jumped over.
        if (open == '(' && ch == '\\') {
            ++at;
        } else if (ch == open) {
            ++depth;
        } else if ((open == '(' && ch == ')') || (open == '[' && ch == ']') || (open == '<' && ch == '>')) {
            // Each '<' and '>' of a dictionary counts, so ">>" closes its "<<".
            if (--depth == 0)
                return at + 1;
        }
    }
    return n;
}

} // namespace

namespace {

// The full names of an inline picture's abbreviated keys, filters and colour spaces.
QByteArray fullInlineKey(const QByteArray &key)
{
    static const QHash<QByteArray, QByteArray> names{
        {"W", "Width"},   {"H", "Height"},      {"BPC", "BitsPerComponent"}, {"CS", "ColorSpace"},
        {"F", "Filter"},  {"DP", "DecodeParms"}, {"IM", "ImageMask"},        {"D", "Decode"},
        {"I", "Interpolate"}, {"L", "Length"}};
    // A key that is not in the table is returned as it is, so dictionaries that already use full
    // names pass unchanged. The filter and colour space tables below work the same way.
    return names.value(key, key);
}

QByteArray fullFilterName(const QByteArray &name)
{
    static const QHash<QByteArray, QByteArray> names{
        {"AHx", "ASCIIHexDecode"}, {"A85", "ASCII85Decode"}, {"LZW", "LZWDecode"}, {"Fl", "FlateDecode"},
        {"RL", "RunLengthDecode"}, {"CCF", "CCITTFaxDecode"}, {"DCT", "DCTDecode"}};
    return names.value(name, name);
}

QByteArray fullSpaceName(const QByteArray &name)
{
    // Kept apart from the keys because a short name depends on its place: "I" is Indexed here but
    // Interpolate as a key.
    static const QHash<QByteArray, QByteArray> names{
        {"G", "DeviceGray"}, {"RGB", "DeviceRGB"}, {"CMYK", "DeviceCMYK"}, {"I", "Indexed"}};
    return names.value(name, name);
}

// Writes out the names of a value: a name, or the names of an array (the first count of them).
void expandNames(PDFObject *value, QByteArray (*full)(const QByteArray &), int count = INT_MAX)
{
    // Names are changed in place, inside the objects that the dictionary holds. Arrays within the
    // array are not entered.
    if (PDFObject_Name *n = pdfName(value)) {
        n->bytes = full(n->bytes);
    } else if (PDFObject_Array *a = pdfArray(value)) {
        for (int i = 0; i < a->items.size() && i < count; ++i)
            if (PDFObject_Name *n = pdfName(a->items.at(i)))
                n->bytes = full(n->bytes);
    }
}

int inlineComponents(const PDFObject_Dictionary *d)
{
    const PDFObject_Name *space = pdfName(d->value("ColorSpace"));
    if (space && space->bytes == "DeviceRGB")
        return 3;
    if (space && space->bytes == "DeviceCMYK")
        return 4;
    // Grey, masks and Indexed spaces, whose value is an array and no name, take one sample a
    // pixel.
    return 1;
}

} // namespace

// Parses the bytes between "BI" and "ID" as an ordinary dictionary and returns a new one under
// full names, which the caller owns.
PDFObject_Dictionary *AITranslator::inlineImageDictionary(const QByteArray &text) const
{
    // The line break keeps a "%" comment at the end of the text from swallowing the closing
    // brackets.
    const QByteArray wrapped = "<<" + text + "\n>>";
    // A second translator serves as the parser, so this one's data and position stay untouched. It
    // reads wrapped in place, which must therefore outlive it.
    AITranslator reader;
    reader.setData(wrapped.constData(), wrapped.size());
    std::unique_ptr<PDFObject> parsed(reader.parseToken());
    PDFObject_Dictionary *abbreviated = pdfDictionary(parsed.get());
    if (!abbreviated)
        return nullptr;
    auto *d = new PDFObject_Dictionary;
    QMap<QByteArray, PDFObject *> entries;
    // Takes the values out of the parsed dictionary, so that it no longer holds them when it is
    // destroyed and the new one can.
    std::swap(entries, abbreviated->entries);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        d->insert(fullInlineKey(it.key()), it.value());
    // Works only after the keys are written out, as it looks for the full "Filter" and
    // "ColorSpace".
    expandNames(d->value("Filter"), fullFilterName);
    // [/I base hival lookup]: the family and its base.
    expandNames(d->value("ColorSpace"), fullSpaceName, 2);
    // A stencil mask is one bit a pixel unless it says otherwise.
    const PDFObject *mask = d->value("ImageMask");
    // readImageInfo refuses a dictionary without BitsPerComponent, so a mask that omits it would
    // be lost.
    if (mask && mask->kind == PDFKind_Bool && static_cast<const PDFObject_Bool *>(mask)->value
        && !d->value("BitsPerComponent"))
        d->insert("BitsPerComponent", new PDFObject_Int(1));
    return d;
}

void AITranslator::notePictureLeftOut(const QList<QByteArray> &filters)
{
    QStringList names;
    for (const QByteArray &f : filters)
        names << QString::fromLatin1(f);
    const QString note = QCoreApplication::translate("File_Import", "A picture encoded with %1 could not be read "
                                                                     "and was left out.")
                             .arg(names.isEmpty() ? QStringLiteral("no filter") : names.join(QLatin1String(", ")));
    // The sentence depends on the filter names alone, so comparing the finished text is enough to
    // say it once.
    if (!importNotes.contains(note))
        importNotes << note;
}

void AITranslator::noteRawPictureLeftOut(const PDFObject_Dictionary *d)
{
    // The colour space's family, as the file names it.
    PDFObject *space = dictEntry(d, "ColorSpace", PDFKind_Array);
    if (const PDFObject_Array *a = pdfArray(space))
        space = a->items.value(0);
    // dictEntry was asked for an array and gives null for a plain name, which is fetched here.
    if (!space)
        space = d->value("ColorSpace");
    const PDFObject_Name *family = pdfName(space);
    const PDFObject_Int *bits = pdfInt(d->value("BitsPerComponent"));
    // An eight-bit picture in DeviceN gives "DeviceN, 8 bits a component".
    QString what = family ? QString::fromLatin1(family->bytes) : QStringLiteral("no colour space");
    if (bits)
        what += QStringLiteral(", %1 bits a component").arg(bits->value);
    const QString note = QCoreApplication::translate("File_Import", "A picture in %1 could not be read and was left "
                                                                     "out.")
                             .arg(what);
    if (!importNotes.contains(note))
        importNotes << note;
}

// Finds where the picture ends before decoding anything, so that offset gets past it even when the
// picture is hidden or unreadable. Otherwise its bytes would be run as drawing operators.
void AITranslator::readInlineImage(const PDFObject_Dictionary *page, const QByteArray &content, qint64 &offset)
{
    Q_UNUSED(page)
    const qint64 n = content.size();
    const char *c = content.constData();
    if (offset < 0)
        offset = 0;
    // The picture's dictionary, token by token, up to the "ID" that begins its data.
    qint64 idStart = -1, dataStart = -1;
    // Whole tokens are stepped over so that "ID" inside a string, an array or a comment is not
    // taken for the keyword. A name "/ID" is one token of three bytes and does not match either.
    for (qint64 p = offset; p < n;) {
        const char ch = c[p];
        if (inlineWhite(ch)) {
            ++p;
            continue;
        }
        if (ch == '%') {
            while (p < n && c[p] != '\n' && c[p] != '\r')
                ++p;
            continue;
        }
        const qint64 start = p;
        if (ch == '(' || ch == '[' || ch == '<') {
            p = inlineValueEnd(c, n, p);
        } else {
            // The first byte is passed without a test, so a stray delimiter such as ")" still
            // moves the scan on.
            for (++p; p < n && !inlineDelimiter(c[p]);)
                ++p;
        }
        if (p - start == 2 && c[start] == 'I' && c[start + 1] == 'D') {
            idStart = start;
            // One white-space byte separates the keyword from the data.
            dataStart = qMin(n, p + 1);
            break;
        }
    }
    // Without "ID" there is no telling where the picture ends, so the rest of the content is given
    // up.
    if (dataStart < 0) {
        offset = n;
        return;
    }
    // The stream reader's own filters decode the data, under the names written out.
    PDFObject_Stream stream;
    stream.setDictionary(inlineImageDictionary(content.mid(int(offset), int(idStart - offset))));
    // An empty dictionary stands in for one that cannot be read, so "EI" is still looked for;
    // readImageInfo then refuses the picture and a note is made.
    if (!stream.dictionary)
        stream.setDictionary(new PDFObject_Dictionary);
    const PDFObject_Dictionary *d = stream.dictionary;
    const QList<QByteArray> filters = stream.filterNames();
    const QByteArray first = filters.value(0);

    // A view of the same bytes, searched by length, so zero bytes in the data do not end the
    // search.
    const std::string_view view(c, size_t(n));
    qint64 searchFrom = dataStart;
    qint64 expected = -1;
    if (first == "DCTDecode") {
        // A JPEG begins at its start marker: a line end of two bytes after "ID" is no data.
        qint64 at = dataStart;
        while (at < n && at - dataStart < 2 && inlineWhite(c[at]))
            ++at;
        if (n - at >= 2 && quint8(c[at]) == 0xFF && quint8(c[at + 1]) == 0xD8)
            dataStart = searchFrom = at;
    } else if (first == "ASCIIHexDecode" || first == "ASCII85Decode") {
        // The filter's end marker ends the data, so "EI" may follow it at once.
        const char *marker = first == "ASCIIHexDecode" ? ">" : "~>";
        const size_t at = view.find(marker, size_t(dataStart));
        if (at != std::string_view::npos)
            searchFrom = qint64(at + std::strlen(marker));
    } else if (filters.isEmpty()) {
        // Raw data has a known length; the "EI" after it ends the picture even when the bytes
        // hold "EI" themselves.
        const PDFObject_Int *w = pdfInt(d->value("Width"));
        const PDFObject_Int *h = pdfInt(d->value("Height"));
        const PDFObject_Int *bpc = pdfInt(d->value("BitsPerComponent"));
        // The limits on pixels and bits also keep the 64-bit product below from overflowing.
        if (w && h && bpc && imageSizeOk(w->value, h->value) && bpc->value > 0 && bpc->value <= 16) {
            // Rows are padded to whole bytes: 10 RGB pixels of 8 bits take 30 bytes, 10 mask
            // pixels of 1 bit take 2.
            const qint64 rowBytes = (qint64(w->value) * inlineComponents(d) * bpc->value + 7) / 8;
            expected = rowBytes * h->value;
            // Data shorter than the dictionary promises is searched from its start instead.
            if (expected <= n - dataStart)
                searchFrom = dataStart + expected;
        }
    }
    qint64 ei = -1;
    // Compressed data can hold the letters "EI" by chance, so they count only with white space or
    // the content's end after them, and white space or the start of the search before them.
    for (size_t from = size_t(searchFrom);;) {
        const size_t f = view.find("EI", from);
        if (f == std::string_view::npos)
            break;
        const qint64 at = qint64(f);
        const bool before = at == searchFrom || inlineWhite(c[at - 1]);
        const bool after = at + 2 == n || inlineWhite(c[at + 2]);
        if (before && after) {
            ei = at;
            break;
        }
        from = f + 1;
    }
    if (ei < 0) {
        // No end: the rest of the content is data, never read as operators.
        offset = n;
        return;
    }
    offset = ei + 2;
    // Checked before decoding, so a picture on a switched-off layer costs no budget and is only
    // counted.
    if (contentHidden()) {
        ++hiddenLeftOut;
        return;
    }
    stream.data = content.mid(int(dataStart), int(ei - dataStart));
    // The white space before "EI" is no pixel.
    if (expected >= 0 && stream.data.size() > expected)
        stream.data.truncate(int(expected));
    // Data a filter could not undo is no picture.
    if (!stream.decode(budget)) {
        notePictureLeftOut(filters);
        return;
    }
    ImageInfo info;
    QImage image;
    if (readImageInfo(d, stream.data, info))
        image = decodeImage(info, stream.data);
    // A codec that failed is named by its filters; raw samples are described by colour space and
    // depth.
    if (image.isNull()) {
        if (info.isDCT() || info.isCCITT())
            notePictureLeftOut(filters);
        else
            noteRawPictureLeftOut(d);
        return;
    }
    BitmapShape *shape = placeImage(image, origin);
    if (shape && currentGroup) {
        currentGroup->addChild(shape, false);
        noteClipped(shape);
    } else {
        // No group took the shape, so it is still owned here. Deleting null does nothing.
        delete shape;
    }
}

// The returned shape belongs to the caller. offset is in millimetres and is added last, so neither
// the matrix nor the mirroring changes it.
BitmapShape *AITranslator::placeImage(const QImage &image, Point2 offset)
{
    if (image.isNull())
        return nullptr;
    // Image rows run from the top down, while the unit square that PDF paints a picture into has y
    // pointing up.
    QImage img = image.mirrored(false, true);
    // A thousand dots a metre is one a millimetre, so the shape's size in millimetres equals its
    // size in pixels, as the scaling by 1 / width and 1 / height below relies on.
    img.setDotsPerMeterX(1000);
    img.setDotsPerMeterY(1000);
    auto *shape = new BitmapShape;
    if (!shape->setImage(img, false, false, img.hasAlphaChannel())) {
        delete shape;
        return nullptr;
    }
    shape->cutSetting = layerCutSetting(0, true);
    const bool mirrorX = prefs() && prefs()->mirrorX;
    const bool mirrorY = prefs() && prefs()->mirrorY;
    // Moves the centred bitmap's corner to the origin, then shrinks it to the unit square, applies
    // ctm and turns points into millimetres. With 200 x 100 pixels and a ctm that scales by 72 and
    // 36, the far corner goes from (200, 100) to (1, 1), (72, 36) and (25.4, 12.7). The order of
    // these steps matters.
    Transform2 t = Transform2::fromTranslation(Point2(shape->halfWidth, shape->halfHeight));
    t.scale(1.0f / float(img.width()), 1.0f / float(img.height()));
    t = t * ctm;
    t.scale(mirrorX ? -PostScriptPointMm : PostScriptPointMm, mirrorY ? -PostScriptPointMm : PostScriptPointMm);
    t.translate(offset);
    // A hostile matrix gives no bitmap rather than one placed at infinity.
    if (!std::isfinite(t.m11) || !std::isfinite(t.m12) || !std::isfinite(t.m21) || !std::isfinite(t.m22)
        || !std::isfinite(t.dx) || !std::isfinite(t.dy)) {
        delete shape;
        return nullptr;
    }
    shape->setTransform(t);
    return shape;
}
