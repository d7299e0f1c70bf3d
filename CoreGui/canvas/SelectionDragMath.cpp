/*
 * Turns a drag on a selection handle into scale factors, shears, angles and the texts that show
 * them. The functions keep no state: each result follows from the press point, the current point
 * and the handle bits alone. In those bits 1 and 2 are the high and low x sides, 4 and 8 the low
 * and high y sides, and a corner is the sum of two. Angles are in radians until a text is made.
 */
#include "SelectionDragMath.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float RadToDeg = 57.295776f;

// std::round takes halves away from zero, as the step snapping expects.
float roundAway(float v)
{
    return std::round(v);
}

// Brings an angle into the range above -180 up to and including 180: -190 becomes 170, and -180
// becomes 180.
float wrapDegrees(float d)
{
    while (d <= -180.0f)
        d += 360.0f;
    while (d > 180.0f)
        d -= 360.0f;
    return d;
}

float signedLike(float magnitude, float sign)
{
    return sign < 0.0f ? -magnitude : magnitude;
}

} // namespace

// Returns the corner that stays put, opposite the dragged side or corner: 5 drags high x and low
// y, so low x and high y are held.
Point2 ScaleAnchor(const Rect2 &b, int bits, bool aboutCentre)
{
    if (aboutCentre)
        return b.center();
    switch (bits) {
    case 2: case 4: case 6:
        return Point2(b.x + b.width, b.y + b.height);
    case 5:
        return Point2(b.x, b.y + b.height);
    case 10:
        return Point2(b.x + b.width, b.y);
    default:
        return Point2(b.x, b.y);
    }
}

Point2 ScaleFactors(const Rect2 &b, int bits, Point2 press, Point2 point, bool aboutCentre,
                    bool freeAspect)
{
    const float fx = (bits & 3) ? 1.0f : 0.0f;
    const float fy = (bits & 12) ? 1.0f : 0.0f;
    // The moving corner is the one opposite the side anchor, whatever the centre option.
    const Point2 m = (bits == 2 || bits == 4 || bits == 6) ? Point2(b.x, b.y)
            : (bits == 5) ? Point2(b.x + b.width, b.y)
            : (bits == 10) ? Point2(b.x, b.y + b.height)
            : Point2(b.x + b.width, b.y + b.height);
    const Point2 a = ScaleAnchor(b, bits, aboutCentre);
    // The corner moves by the drag's delta and not to the pointer, so pressing slightly off the
    // handle causes no jump.
    const Point2 n(m.x + (point.x - press.x) * fx, m.y + (point.y - press.y) * fy);
    const Point2 old = m - a;
    const Point2 now = n - a;
    // A box with no extent along an axis keeps factor 1 there, which avoids dividing by zero.
    float sx = std::abs(old.x) > 0.0001f ? now.x / old.x : 1.0f;
    float sy = std::abs(old.y) > 0.0001f ? now.y / old.y : 1.0f;
    const bool corner = bits == 5 || bits == 6 || bits == 9 || bits == 10;
    // The larger factor wins on both axes and each keeps its own sign: a 100 by 50 box dragged 50
    // wider by corner 9 has 1.5 and 1, and becomes 1.5 on both.
    if (corner && !freeAspect) {
        const float k = std::max(std::abs(sx), std::abs(sy));
        sx = signedLike(k, sx);
        sy = signedLike(k, sy);
    }
    return Point2(sx, sy);
}

float SnapRotationAngle(float a, bool ctrl, bool shift)
{
    // Steps per radian, giving 45, 15 or 5 degrees. With shift, 0.3 rad * 3.82 = 1.15 rounds to 1
    // and returns 0.262 rad, or 15 degrees.
    float steps = 0.0f;
    if (ctrl && shift)
        steps = 1.2732395f;
    else if (shift)
        steps = 3.8197184f;
    else if (ctrl)
        steps = 11.459155f;
    return steps > 0.0f ? roundAway(a * steps) / steps : a;
}

QString RotationText(float a)
{
    float d = a * RadToDeg;
    if (d <= -180.0f)
        d += 360.0f;
    else if (d > 180.0f)
        d -= 360.0f;
    return QStringLiteral("%1 deg").arg(double(d), 0, 'f', 1);
}

Point2 ShearFactors(Point2 c, int bits, Point2 press, Point2 point)
{
    const Point2 d0 = press - c;
    const Point2 dd = point - press;
    Point2 h(0.0f, 0.0f);
    // Dragging by 10 from a press 20 away from the centre gives 10 / 20 * 0.5 = 0.25. Bits other
    // than 2 and 4 give no shear.
    if (bits == 4 && std::abs(d0.x) > 0.00001f)
        h.x = dd.x / d0.x * 0.5f;
    if (bits == 2 && std::abs(d0.y) > 0.0001f)
        h.y = dd.y / d0.y * 0.5f;
    return h;
}

Point2 ModelScaleFactors(Point2 c, int bits, Point2 press, Point2 point)
{
    const float ox = press.x - c.x, oy = press.y - c.y;
    float sx = std::abs(ox) > 0.0001f ? (point.x - c.x) / ox : 1.0f;
    float sy = std::abs(oy) > 0.0001f ? (point.y - c.y) / oy : 1.0f;
    // A side handle scales its own axis only, even if the pointer strays along the other one.
    if (bits == 1 || bits == 2)
        sy = 1.0f;
    if (bits == 4 || bits == 8)
        sx = 1.0f;
    return Point2(sx, sy);
}

Point2 ModelRotation(Point2 press, Point2 point, bool ctrl, bool shift)
{
    const float dx = (point.x - press.x) / 10.0f;
    const float dy = (point.y - press.y) / 10.0f;
    const float k = (ctrl && shift) ? 45.0f : ctrl ? 5.0f : shift ? 15.0f : 1.0f;
    // Ten units of drag make one radian, rounded to whole degrees, and each degree then counts as
    // k. With shift, a dx of 1 is 5.73 degrees, rounded to 6, and turns by 6 * 15 = 90 degrees.
    const float q = RadToDeg / k;
    const float ax = -roundAway(dx * RadToDeg) / q;
    const float ay = roundAway(dy * RadToDeg) / q;
    return Point2(ax, ay);
}

QString ModelRotationText(Point2 r)
{
    const float xd = wrapDegrees(r.x * RadToDeg);
    const float yd = wrapDegrees(r.y * RadToDeg);
    // An axis without rotation is left out of the text; if both are zero, the y angle is shown as
    // 0.0.
    if (r.x == 0.0f)
        return QStringLiteral("%1 deg").arg(double(yd), 0, 'f', 1);
    if (r.y == 0.0f)
        return QStringLiteral("%1 deg").arg(double(xd), 0, 'f', 1);
    return QStringLiteral("%1 xdeg, %2 ydeg").arg(double(xd), 0, 'f', 1).arg(double(yd), 0, 'f', 1);
}

QString MoveText(Point2 d, int displayUnits)
{
    // These units show the distance divided by 25.4, so 50.8 reads 2.00.
    if (displayUnits >= 2 && displayUnits <= 5)
        return QStringLiteral("%1x, %2y")
                .arg(double(d.x / 25.4f), 0, 'f', 2)
                .arg(double(d.y / 25.4f), 0, 'f', 2);
    return QStringLiteral("%1x, %2y").arg(double(d.x), 0, 'f', 1).arg(double(d.y), 0, 'f', 1);
}
