/*
 * Inverts the bilinear map for four points in each destination pixel and averages the source
 * colours they land on. Both images are accessed as rows of QRgb, so they need 32 bits per pixel.
 * scanLine() detaches a shared QImage, so dest must have no other copy while the workers run.
 */
#include "WarpMap_Worker.h"

#include <QImage>

#include <cmath>

bool WarpMap_Worker::inverseBilinear(Point2 q0, Point2 q1, Point2 q2, Point2 q3, Point2 p,
                                     float &a, float &b)
{
    // Eliminating a from the equation leaves A*b*b + B*b + C = 0.
    const Point2 e = q1 - q0, f = q3 - q0, g = q0 - q1 + q2 - q3, h = p - q0;
    const float A = g.x * f.y - g.y * f.x;
    const float B = h.x * g.y - h.y * g.x + e.x * f.y - e.y * f.x;
    const float C = h.x * e.y - h.y * e.x;
    // In a parallelogram g is zero and the equation is linear. A square of side 10 at the origin
    // with p = (2,5) has B = 100 and C = -50, so b = 0.5 and a = 0.2. Division by zero gives no
    // finite value and so returns false.
    if (std::fabs(A) < 0.001f) {
        b = -C / B;
        a = (h.x * B + f.x * C) / (e.x * B - g.x * C);
        return std::isfinite(a) && std::isfinite(b);
    }
    const float disc = B * B - 4.0f * A * C;
    if (disc < 0.0f)
        return false;
    const float root = std::sqrt(disc);
    b = (-B - root) * 0.5f / A;
    a = (h.x - f.x * b) / (g.x * b + e.x);
    if (a < 0.0f || a > 1.0f || b < 0.0f || b > 1.0f) {
        b = (root - B) * 0.5f / A;
        a = (h.x - f.x * b) / (g.x * b + e.x);
    }
    return std::isfinite(a) && std::isfinite(b);
}

void WarpMap_Worker::run()
{
    const int sw = source->width(), sh = source->height();
    const int dw = dest->width(), dh = dest->height();
    static const float offsets[2] = {0.33f, 0.66f};
    for (int y = firstRow; y < dh; y += rowStep) {
        auto *out = reinterpret_cast<QRgb *>(dest->scanLine(y));
        for (int x = 0; x < dw; ++x) {
            int count = 0, sa = 0, sr = 0, sg = 0, sb = 0;
            for (float oy : offsets) {
                for (float ox : offsets) {
                    float a, b;
                    if (!inverseBilinear(q0, q1, q2, q3, Point2(float(x) + ox, float(y) + oy), a, b))
                        continue;
                    // Tested before the cast, because int() turns -0.3 into 0 and would pick an
                    // edge pixel.
                    if (a < 0.0f || b < 0.0f)
                        continue;
                    // Compared as floats first: a huge value must not overflow the int.
                    const float fx = a * float(sw), fy = b * float(sh);
                    if (fx >= float(sw) || fy >= float(sh))
                        continue;
                    const int px = int(fx), py = int(fy);
                    if (px >= sw || py >= sh)
                        continue;
                    const QRgb c = reinterpret_cast<const QRgb *>(source->constScanLine(py))[px];
                    sa += qAlpha(c);
                    sr += qRed(c);
                    sg += qGreen(c);
                    sb += qBlue(c);
                    ++count;
                }
            }
            // The average covers the points that hit the source; a pixel without hits keeps what
            // dest already held.
            if (count > 0)
                out[x] = qRgba(sr / count, sg / count, sb / count, sa / count);
        }
    }
}
