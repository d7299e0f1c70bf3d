#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QVector>
#include <QtGui/QImage>

// The colour table of an indexed job preview: near-white pixels take the background index, every
// other colour an index below it, so each index is an operand byte (bit 7 clear).
class DspPreviewPalette
{
public:
    // Builds the table from image; answers the number of colours besides the background. Once
    // the table is full further colours share the nearest entry.
    int countColors(const QImage& image, int backgroundIndex);

    // One index per pixel of image, rows top first, by the table built before; a null image
    // gives width x height background indexes.
    QByteArray toIndexed(const QImage& image, int width, int height) const;

    const QVector<QRgb>& colors() const { return table; }
    int background() const { return backgroundIndex; }

    // The near-white colour that stands for the background.
    static constexpr QRgb kBackground = 0xFFF0F0F0;

private:
    int indexOf(QRgb rgb) const;

    QVector<QRgb> table;
    int backgroundIndex = 127;
};
