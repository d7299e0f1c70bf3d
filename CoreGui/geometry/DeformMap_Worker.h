#pragma once

#include "Point2.h"

#include <QThread>

#include <array>

class QImage;

// Resamples a bitmap through the 32 x 32 cells of a mapped lattice, each cell taken as
// bilinear. Cells of neighbouring rows share the pixel row along their common edge, so a
// worker owns destination pixel rows (every rowStep-th from firstRow), not cell rows: no pixel
// is ever written by two threads, and the cells are visited in one fixed order, so any number
// of workers gives the same image.
class DeformMap_Worker : public QThread
{
public:
    static constexpr int Cells = 32;
    using Grid = std::array<Point2, (Cells + 1) * (Cells + 1)>;

    void run() override;
    Point2 &at(int c, int r) { return grid[size_t(r * (Cells + 1) + c)]; }

    QImage *source = nullptr;
    QImage *dest = nullptr;
    int firstRow = 0;
    int rowStep = 4;
    // Destination pixel position of source point (c / 32 x width, r / 32 x height).
    Grid grid;
};
