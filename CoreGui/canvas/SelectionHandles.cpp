/*
 * Works out where the selection tool's handles stand, which one a point hits, and the numbers
 * behind the bounds text and the corner radius and polygon sides handles. The functions keep no
 * state, so the handle list has to be built again when the bounds, the zoom or the mirrors change.
 * Positions are in world units, with pixel gaps turned into them by mmPerPixel. The last four
 * functions form two pairs: one of each places a handle for a value, the other reads the value
 * back from a dragged point.
 */
#include "SelectionHandles.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

constexpr float Degenerate = 1e-5f;
constexpr float HandlePickPixels = 8.0f;

void addHandle(QVector<SelectionHandle> &out, Point2 p, int kind, int bits)
{
    SelectionHandle h;
    h.position = p;
    h.kind = kind;
    h.bits = bits;
    out.append(h);
}

} // namespace

QVector<SelectionHandle> BuildSelectionHandles(const SelectionHandleInputs &in)
{
    QVector<SelectionHandle> out;
    if (in.count <= 0)
        return out;
    const float x = in.bounds.x, y = in.bounds.y, w = in.bounds.width, h = in.bounds.height;
    const float s = in.mmPerPixel;
    if (!in.anyTransformable) {
        addHandle(out, Point2(x, y + h), SelectionHandle::Kind_Locked, 5);
        addHandle(out, Point2(x + w, y + h), SelectionHandle::Kind_Locked, 6);
        addHandle(out, Point2(x + w, y), SelectionHandle::Kind_Locked, 10);
        addHandle(out, Point2(x, y), SelectionHandle::Kind_Locked, 9);
        return out;
    }
    const int u = in.mirrorX ? -1 : 1;
    const int v = in.mirrorY ? -1 : 1;
    const bool flatW = std::abs(w) < Degenerate;
    const bool flatH = std::abs(h) < Degenerate;
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            // One grid step is half the bounds plus 10 pixels outwards: with x 0, w 100 and 0.5 mm
            // per pixel, j = 1 gives 50 + 50 + 5 = 105.
            const Point2 q(x + w / 2 + j * w / 2 + j * 10 * s, y + h / 2 + i * h / 2 + i * 10 * s);
            if (i == 0 && j == 0) {
                if (in.showMove)
                    addHandle(out, q, SelectionHandle::Kind_Move, 0);
            } else if (in.showScale) {
                const int bits = (j < 0 ? 2 : j > 0 ? 1 : 0) + (i < 0 ? 4 : i > 0 ? 8 : 0);
                // The sides of a flat axis drop out: a horizontal line keeps bits 1 and 2 and
                // loses its corners too.
                const bool skipped = ((bits & 12) && flatH) || ((bits & 3) && flatW);
                if (!skipped) {
                    addHandle(out, q, SelectionHandle::Kind_Scale, bits);
                    if (in.model)
                        addHandle(out,
                                  Point2(x + w / 2 + j * w / 2 + j * 28 * s,
                                         y + h / 2 + i * h / 2 + i * 28 * s),
                                  SelectionHandle::Kind_ModelScale, bits);
                }
            }
            // Runs once, at the grid corner the mirrors choose. That changes where the shear and
            // model rotate handles come in pick order, not where they stand.
            if (j == u && i == v) {
                if (in.showShear) {
                    if (!flatW)
                        addHandle(out, Point2(x + w + 10 * s, y + 0.75f * h + 5 * s),
                                  SelectionHandle::Kind_Shear, 2);
                    if (!flatH)
                        addHandle(out, Point2(x + 0.75f * w + 5 * s, y + h + 10 * s),
                                  SelectionHandle::Kind_Shear, 4);
                }
                if (in.model) {
                    if (!flatW)
                        addHandle(out, Point2(x + w + 54 * s, y + h / 2),
                                  SelectionHandle::Kind_ModelRotate, 2);
                    if (!flatH)
                        addHandle(out, Point2(x + w / 2, y + h + 54 * s),
                                  SelectionHandle::Kind_ModelRotate, 4);
                }
            }
        }
    }
    if (in.showRotate) {
        for (int k = -1; k <= 1; k += 2) {
            for (int l = -1; l <= 1; l += 2) {
                // With mirrorX, l = -1 is the right of the screen, so l = -1 with k = 1 gives 2 +
                // 4 = 6.
                const int bits = (l == u ? 2 : 1) + (k == v ? 4 : 8);
                addHandle(out,
                          Point2(x + w / 2 + l * w / 2 + l * 18 * s,
                                 y + h / 2 + k * h / 2 + k * 18 * s),
                          SelectionHandle::Kind_Rotate, bits);
            }
        }
    }
    if (in.count == 1) {
        if (in.hasTextBend)
            addHandle(out, in.textBend, SelectionHandle::Kind_TextBend, 0);
        if (in.hasCornerRadius)
            addHandle(out, in.cornerRadius, SelectionHandle::Kind_CornerRadius, 0);
        if (in.hasPolygonSides)
            addHandle(out, in.polygonSides, SelectionHandle::Kind_PolygonSides, 0);
    }
    return out;
}

int PickSelectionHandle(const QVector<SelectionHandle> &handles, Point2 point, float mmPerPixel)
{
    int best = -1;
    float bestDistance = 0.0f;
    for (int i = 0; i < handles.size(); ++i) {
        const float d = (handles[i].position - point).length();
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    // The scale is tested before it divides; a distance of exactly 8 pixels already misses.
    if (best < 0 || mmPerPixel <= 0.0f || bestDistance / mmPerPixel >= HandlePickPixels)
        return -1;
    return best;
}

QString SelectionBoundsText(const Rect2 &b, int count, int displayUnits)
{
    const bool inches = displayUnits >= 2 && displayUnits <= 5;
    const float f = inches ? 0.03937008f : 1.0f;
    const int decimals = inches ? 3 : 1;
    return QStringLiteral("  Min (%1x, %2y) to Max (%3x, %4y)  %5 objects")
            .arg(double(b.x * f), 0, 'f', decimals)
            .arg(double(b.y * f), 0, 'f', decimals)
            .arg(double((b.x + b.width) * f), 0, 'f', decimals)
            .arg(double((b.y + b.height) * f), 0, 'f', decimals)
            .arg(count);
}

Point2 CornerRadiusHandlePoint(float a, float b, float r)
{
    // Keeps the handle within the half sizes: a 50, b 30 and r 40 give m 30 and the point (20,
    // 30).
    const float m = std::min({std::abs(r), a, b});
    return r >= 0.0f ? Point2(a - m, b) : Point2(a, b - m);
}

float CornerRadiusForPoint(float a, float b, Point2 local)
{
    const float e = std::max(0.0f, a - local.x);
    const float f = std::max(0.0f, b - local.y);
    // The larger inset picks the sign: for half sizes 50 and 30, (40, 30) gives 10 and (50, 20)
    // gives -10. A point beyond the corner gives 0.
    return e >= f ? e : -f;
}

Point2 PolygonSidesHandlePoint(int sides, float radius)
{
    const float angle = float(sides - 3) * 0.09239978f;
    return Point2(std::sin(angle) * radius, std::cos(angle) * radius);
}

int PolygonSidesForPoint(Point2 local)
{
    // x comes first, so the angle runs from +y; a negative x gives a negative angle and ends at 3.
    const float angle = std::atan2(local.x, local.y);
    const float n = std::clamp(angle / 1.5707964f * 17.0f + 3.0f, 3.0f, 20.0f);
    // Truncates: 45° gives 8.5 + 3 = 11.5 and so 11 sides.
    return int(n);
}
