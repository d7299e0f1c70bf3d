/*
 * Draws the palette pictures from the slot records and keeps the icons made from them in two
 * program-wide lists. Each slot gets a large image first; the small one reuses its drawn label,
 * and the selected one is the small one with a ring cut out. Icon positions equal slot numbers, so
 * the lists are rebuilt whole after the records change.
 */
#include "PaletteIcons.h"

#include "CutLayer.h"
#include "LayerLists.h"

#include <QPainter>

QVector<QIcon> paletteIcons;
QVector<QIcon> paletteSelectedIcons;

QString paletteLabelText(int slot, int kind)
{
    if (kind == 2)
        return CutLayer::toolName(slot);
    return QStringLiteral("%1").arg(slot, 2, 10, QChar('0'));
}

bool paletteLabelIsWhite(const QColor &colour)
{
    // Green weighs most: full blue gives 0.1 and full red 0.3, both with white digits, while
    // 0x00e000 gives about 0.53 and gets black ones.
    const float luminance = 0.3f * float(colour.redF()) + 0.6f * float(colour.greenF())
        + 0.1f * float(colour.blueF());
    return luminance <= 0.51f;
}

namespace {

// The ring the editor shows around its current layer: rows 1-3 and 36-38 over columns 1-57,
// and columns 1, 2, 57, 58 over rows 1-38; the outer frame and the inside keep the colour.
QImage ringCleared(const QImage &small)
{
    // Works on a copy, so the caller's small image keeps its full colour. The fixed coordinates
    // need an image of at least 59 x 39 pixels.
    QImage out = small.convertToFormat(QImage::Format_ARGB32);
    const QRgb clear = qRgba(0, 0, 0, 0);
    for (int y : {1, 2, 3, 36, 37, 38})
        for (int x = 1; x <= 57; ++x)
            out.setPixel(x, y, clear);
    for (int y = 1; y <= 38; ++y)
        for (int x : {1, 2, 57, 58})
            out.setPixel(x, y, clear);
    return out;
}

} // namespace

PaletteIconImages makePaletteIconImages(int slot, const QColor &colour, int kind, bool labels,
                                        const QFont &font)
{
    PaletteIconImages images;
    images.large = QImage(128, 128, QImage::Format_ARGB32);
    images.large.fill(colour);
    images.small = QImage(60, 40, QImage::Format_ARGB32);
    images.small.fill(colour);
    if (labels) {
        QFont labelFont = font;
        labelFont.setFamily(QStringLiteral("Arial"));
        labelFont.setPixelSize(64);
        QPainter big(&images.large);
        big.setFont(labelFont);
        big.setPen(paletteLabelIsWhite(colour) ? Qt::white : Qt::black);
        // The point is the left end of the text's baseline, not its top corner.
        big.drawText(QPoint(24, 84), paletteLabelText(slot, kind));
        // Painting on the large image ends before it serves as the source of the small one.
        big.end();
        QPainter little(&images.small);
        // The labelled image shrinks to 48 x 48 and is centred on the 60 x 40 one: 6 columns stay
        // free on either side, and 4 rows are cut off at the top and bottom.
        little.drawImage(QPoint(6, -4),
                         images.large.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    images.selected = ringCleared(images.small);
    return images;
}

// Needs the palette records built; without them both icon lists end up empty. QPixmap also
// requires a running QGuiApplication.
QVector<QImage> updatePaletteIconImages(bool labels, const QFont &font)
{
    QVector<QImage> large;
    paletteIcons.clear();
    paletteSelectedIcons.clear();
    for (int slot = 0; slot < paletteLayers.size(); ++slot) {
        const CutLayer *record = paletteLayers[slot];
        const PaletteIconImages images = makePaletteIconImages(slot, record->colour, record->kind, labels, font);
        large.append(images.large);
        paletteIcons.append(QIcon(QPixmap::fromImage(images.small)));
        paletteSelectedIcons.append(QIcon(QPixmap::fromImage(images.selected)));
    }
    return large;
}
