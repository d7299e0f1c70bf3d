#pragma once

#include <QImage>

// Turns grey images into one-bit images for engraving: thresholds, ordered dither, error
// diffusion and halftone screens. Results are least significant bit first, a set bit white.
class DitherEngine
{
public:
    enum Mode {
        Mode_Threshold = 0,
        Mode_Ordered = 1,
        Mode_Atkinson = 2,
        Mode_FloydSteinberg = 3,
        Mode_Stucki = 4,
        Mode_Jarvis = 5,
        Mode_Newsprint = 6,
        Mode_Halftone = 7,
        Mode_Sketch = 8,
        Mode_Grayscale = 9,
        Mode_Slice = 10,
        Mode_DotMode = 11,
        Mode_EightLevel = 12,
    };

    // Prepares the gamma table applied to every grey value before a dither.
    static void init(float gamma);
    // A one-bit image of a grey image (any format is read as grey); mode 12 writes eight bits
    // per pixel along a row. Null for a null image.
    static QImage ditherImage(const QImage &grey, int mode, int threshold);
    // A one-bit halftone screen of round dots, cellPixels wide, turned by angleDegrees.
    static QImage halftone(const QImage &grey, float cellPixels, float angleDegrees);

    // An empty one-bit image (all burnt) with black and white as its two colours; null when
    // it cannot be allocated.
    static QImage newMono(int width, int height);
    // 8-bit grey of any image; red, green and blue weighted, alpha ignored.
    static QImage toGrey(const QImage &image);
};
