#pragma once

#include <QImage>
#include <QThread>

#include <cstdint>

// Turns grey images into one-bit images for engraving: thresholds, ordered dither, error
// diffusion, a multi-level diffusion, an adaptive sketch and the halftone screen. Results are
// least significant bit first, a set bit white (no burn). A caller makes one on its stack, calls
// init and hands it the images; it keeps nothing between calls but its tables.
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
    using Matrix = qint16[8][8];

    bool ready = false;
    qint16 gammaTable[256] = {};   // grey 0..255 on the 0..2047 scale
    Matrix matrixA = {};           // ordered matrix of mode 1, [x mod 8][y mod 8], -1023..1023
    Matrix matrixB = {};           // clustered matrix of mode 6

    // The coverage of a square cell by a round dot, 1024 steps of the distance from the cell's
    // centre (0 to sqrt 2 half-widths), as whole numbers 0..127. Shared by every engine and the
    // halftone workers; filled once, never changed.
    static const float *dotAreaTable();
    static constexpr int dotAreaSize = 1024;

    void init(float gamma);

    // The target image of an image mode; null for mode 7 (halftone has its own call) and for
    // unknown modes; modes 9 and 11 hand back the source itself.
    QImage ditherImage(const QImage &source, int mode, int threshold) const;

    // Bit set where low <= value <= high; a 32-bit pixel with alpha below 128 is always set.
    QImage threshold(const QImage &source, int low, int high) const;
    QImage orderedDither(const QImage &source, const Matrix &matrix, int threshold) const;
    QImage atkinson(const QImage &source, int threshold) const;
    QImage floydSteinberg(const QImage &source, int threshold) const;
    QImage stucki(const QImage &source, int threshold) const;
    QImage jarvis(const QImage &source, int threshold) const;
    // levels sub-columns per pixel (2..16, else null); the result is levels times as wide.
    QImage levelDither(const QImage &source, int levels) const;
    QImage sketch(const QImage &source, int strength) const;
    // A rotated screen of round dots: cellSize pixels a period, angle in degrees. The rows are
    // split in three bands, two on worker threads and one on the calling thread.
    QImage halftone(const QImage &source, float cellSize, float angle) const;

    // The noise an error row starts with: the runtime generator of the platform the images were
    // first made on, reseeded with 1, so every seeded row holds the same values.
    static void fillNoiseRow(qint16 *row, int width);
    // A cleared one-bit image (all burnt) with black and white as its two colours; null when
    // it cannot be allocated or has no pixels.
    static QImage newMono(int width, int height);
    // 8-bit grey of any image; red, green and blue weighted, alpha ignored.
    static QImage toGrey(const QImage &image);
};

// One band of rows of a halftone, run as a thread or directly by the caller.
class HT_Worker : public QThread
{
public:
    HT_Worker(const QImage *source, QImage *target, const float screen[6], int bandIndex,
              int bandCount);
    ~HT_Worker() override;
    void run() override;

    const QImage *source = nullptr;
    QImage *target = nullptr;
    float screen[6] = {1, 0, 0, 1, 0, 0};   // m11, m12, m21, m22, dx, dy: pixels to cells
    int bandIndex = 0;
    int bandCount = 1;
};
