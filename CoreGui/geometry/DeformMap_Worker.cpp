/*
 * Redraws the source through the lattice by working backwards from the destination. For each cell
 * it walks the box around the four mapped corners, inverts the bilinear mapping at four points per
 * pixel and averages the source pixels they hit. The grid, images and row settings must be in
 * place before the thread starts, and both images must outlive the run.
 */
#include "DeformMap_Worker.h"

#include "WarpMap_Worker.h"

#include <QImage>

#include <algorithm>
#include <cmath>

void DeformMap_Worker::run()
{
    const int sw = source->width(), sh = source->height();
    const int dw = dest->width(), dh = dest->height();
    static const float offsets[2] = {0.33f, 0.66f};
    for (int r = 0; r < Cells; ++r) {
        for (int c = 0; c < Cells; ++c) {
            const Point2 q0 = at(c, r), q1 = at(c + 1, r), q2 = at(c + 1, r + 1), q3 = at(c, r + 1);
            const float minX = std::min({q0.x, q1.x, q2.x, q3.x});
            const float maxX = std::max({q0.x, q1.x, q2.x, q3.x});
            const float minY = std::min({q0.y, q1.y, q2.y, q3.y});
            const float maxY = std::max({q0.y, q1.y, q2.y, q3.y});
            const int x0 = std::max(0, int(std::floor(minX)));
            const int x1 = std::min(dw, int(std::ceil(maxX)));
            const int y0 = std::max(0, int(std::floor(minY)));
            const int y1 = std::min(dh, int(std::ceil(maxY)));
            // The first of this worker's rows at or below y0.
            int y = y0 + ((firstRow - y0) % rowStep + rowStep) % rowStep;
            // The second modulo is needed because a C++ remainder can be negative: with y0 = 10,
            // firstRow = 1 and rowStep = 4, -9 % 4 is -1, which becomes 3, so y starts at 13.
            for (; y < y1; y += rowStep) {
                auto *out = reinterpret_cast<QRgb *>(dest->scanLine(y));
                for (int x = x0; x < x1; ++x) {
                    int count = 0, sa = 0, sr = 0, sg = 0, sb = 0;
                    for (float oy : offsets) {
                        for (float ox : offsets) {
                            float a, b;
                            if (!WarpMap_Worker::inverseBilinear(
                                    q0, q1, q2, q3, Point2(float(x) + ox, float(y) + oy), a, b))
                                continue;
                            // The upper bounds are exclusive because 1.0 belongs to the next cell;
                            // the negated form also drops NaN.
                            if (!(a >= 0.0f && a < 1.0f && b >= 0.0f && b < 1.0f))
                                continue;
                            const int px = int((float(c) + a) / Cells * float(sw));
                            const int py = int((float(r) + b) / Cells * float(sh));
                            if (px < 0 || py < 0 || px >= sw || py >= sh)
                                continue;
                            const QRgb p = reinterpret_cast<const QRgb *>(source->constScanLine(py))[px];
                            sa += qAlpha(p);
                            sr += qRed(p);
                            sg += qGreen(p);
                            sb += qBlue(p);
                            ++count;
                        }
                    }
                    // Dividing by the hits, not by four, keeps partly covered edge pixels at full
                    // strength; without a hit the pixel keeps its old value.
                    if (count > 0)
                        out[x] = qRgba(sr / count, sg / count, sb / count, sa / count);
                }
            }
        }
    }
}
