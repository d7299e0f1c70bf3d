#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QVector>

// The pictures of the palette slots: a 128 x 128 image for the tool bar and a 60 x 40 one for
// the layer lists, with the slot number drawn on them when labels are on.

// Per slot the 60 x 40 icon, and the same with a transparent ring for the current layer.
extern QVector<QIcon> paletteIcons;
extern QVector<QIcon> paletteSelectedIcons;

// "00".."29", or "T1", "T2" for a tool record (kind 2).
QString paletteLabelText(int slot, int kind);
// White digits on dark colours: 0.3 R + 0.6 G + 0.1 B <= 0.51, components from 0 to 1.
bool paletteLabelIsWhite(const QColor &colour);

struct PaletteIconImages
{
    QImage large;     // 128 x 128
    QImage small;     // 60 x 40
    QImage selected;  // small with the ring cleared
};
// The images of one slot. font is the family and style to start from; the label is drawn in
// "Arial" (or what fontconfig substitutes for it) at 64 pixels.
PaletteIconImages makePaletteIconImages(int slot, const QColor &colour, int kind, bool labels,
                                        const QFont &font);
// Fills paletteIcons and paletteSelectedIcons from the palette records, and answers the large
// images in slot order for the tool bar actions.
QVector<QImage> updatePaletteIconImages(bool labels, const QFont &font);
