#include "DspPreviewPalette.h"

#include <limits>

namespace {

bool nearWhite(QRgb c)
{
    const QRgb b = DspPreviewPalette::kBackground;
    return qRed(c) >= qRed(b) && qGreen(c) >= qGreen(b) && qBlue(c) >= qBlue(b);
}

int distance(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

} // namespace

int DspPreviewPalette::countColors(const QImage& image, int background)
{
    table.clear();
    backgroundIndex = qBound(0, background, 127);
    if (image.isNull())
        return 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y) | 0xFF000000u;
            if (nearWhite(c) || table.contains(c))
                continue;
            if (table.size() >= backgroundIndex)
                continue; // full: toIndexed maps it to the nearest entry
            table.append(c);
        }
    }
    return table.size();
}

int DspPreviewPalette::indexOf(QRgb rgb) const
{
    if (nearWhite(rgb) || table.isEmpty())
        return backgroundIndex;
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < table.size(); ++i) {
        const int d = distance(rgb, table[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    // Nearer to the background than to any entry: background.
    return distance(rgb, kBackground) < bestDistance ? backgroundIndex : best;
}

QByteArray DspPreviewPalette::toIndexed(const QImage& image, int width, int height) const
{
    QByteArray out(width * height, char(backgroundIndex));
    if (image.isNull())
        return out;
    for (int y = 0; y < height && y < image.height(); ++y) {
        for (int x = 0; x < width && x < image.width(); ++x)
            out[y * width + x] = char(indexOf(image.pixel(x, y) | 0xFF000000u));
    }
    return out;
}
