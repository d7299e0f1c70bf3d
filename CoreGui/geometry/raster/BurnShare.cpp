/*
 * Measures how much of a picture burns by rendering a bitmap's scan preview and counting its
 * burning pixels. A bitmap that yields no picture gives -1, which keeps it apart from a picture
 * that burns nothing and gives 0.
 */
#include "BurnShare.h"

#include "RasterBitmap.h"
#include "RasterScanner.h"

#include <bitset>

double burntShare(const QImage &processed)
{
    const int w = processed.width(), h = processed.height();
    if (processed.isNull() || w <= 0 || h <= 0)
        return 0.0;
    qint64 burnt = 0;
    if (processed.format() == QImage::Format_MonoLSB) {
        for (int y = 0; y < h; ++y) {
            const uchar *row = processed.constScanLine(y);
            int x = 0;
            // Whole bytes first: a byte with three set bits adds 5. At width 10 the loop below
            // takes pixels 8 and 9.
            for (; x + 8 <= w; x += 8)
                burnt += 8 - qint64(std::bitset<8>(row[x >> 3]).count());
            // Bits past the width belong to no pixel.
            for (; x < w; ++x)
                burnt += bitSet(row, x) ? 0 : 1;
        }
    } else if (processed.format() == QImage::Format_Grayscale8) {
        for (int y = 0; y < h; ++y) {
            const uchar *row = processed.constScanLine(y);
            for (int x = 0; x < w; ++x)
                burnt += row[x] < 255 ? 1 : 0;
        }
    } else {
        // The converted image takes the grey branch, so the recursion goes one level deep.
        const QImage grey = processed.convertToFormat(QImage::Format_Grayscale8);
        return grey.isNull() ? 0.0 : burntShare(grey);
    }
    // Multiplied as doubles because the product of two ints could overflow.
    return double(burnt) / (double(w) * double(h));
}

double bitmapBurntShare(BitmapShape *bitmap)
{
    return bitmap ? bitmapBurntShare(rasterBitmapOf(bitmap)) : -1.0;
}

double bitmapBurntShare(const RasterBitmap &bitmap)
{
    RasterScanner scanner;
    QImage processed;
    renderBitmapPreview(scanner, bitmap, &processed);
    return processed.isNull() ? -1.0 : burntShare(processed);
}
