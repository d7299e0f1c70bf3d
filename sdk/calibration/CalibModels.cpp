#include "CalibModels.h"

#include "LenPar.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double kHalfPi = 1.5707963267948966;

double tableFactor(int n, double u, const mvkcal::TableView &pos, const mvkcal::TableView &fac)
{
    if (n < 1 || n > 99 || std::fabs(u) < 0.000001)
        return 1.0;
    const std::size_t last = static_cast<std::size_t>(n - 1);
    if (u <= pos.at(0))
        return fac.at(0);
    if (u >= pos.at(last))
        return fac.at(last);
    for (std::size_t i = 0; i < last; ++i) {
        const double p0 = pos.at(i);
        const double p1 = pos.at(i + 1);
        if (p0 <= u && u < p1) {
            if (p1 == p0)
                return fac.at(i);
            return fac.at(i) + (fac.at(i + 1) - fac.at(i)) * (u - p0) / (p1 - p0);
        }
    }
    return 1.0;
}

// A non-finite output is no device position: it goes to the centre. Then the field's range.
float centreAndClamp(double v, const mvkcal::ModelView &par)
{
    float f = static_cast<float>(v);
    if (!std::isfinite(f))
        return static_cast<float>(par.centre);
    f += static_cast<float>(par.centre);
    if (f < 0.0f)
        f = 0.0f;
    if (f > static_cast<float>(par.resolution))
        f = static_cast<float>(par.resolution);
    return f;
}

// A correction term that divides by a zero half-length adds nothing.
double finiteOrZero(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

void shapeCorrection(const CalDataPt9 &p, double qx, double qy, double &rx, double &ry)
{
    const float x1 = static_cast<float>(qx - qy * p.parallelX);
    float x2 = 0.0f;
    if (x1 < 0.0f)
        x2 = static_cast<float>(x1 + finiteOrZero(qy * p.trapXL * x1 / p.axisXL));
    else if (x1 > 0.0f)
        x2 = static_cast<float>(x1 - finiteOrZero(qy * p.trapXR * x1 / p.axisXR));
    float y2 = 0.0f;
    if (qy < 0.0)
        y2 = static_cast<float>(qy + finiteOrZero(x1 * p.trapYB * qy / p.axisYB));
    else if (qy > 0.0)
        y2 = static_cast<float>(qy - finiteOrZero(x1 * p.trapYT * qy / p.axisYT));
    rx = static_cast<float>(x2 * p.gainX);
    ry = static_cast<float>(y2 * p.gainY);
}

// Along one cell edge from a to b at distance d: the measured coordinate, or a's when the two
// are equal.
double alongEdge(double a, double b, double d, double s)
{
    return a == b ? a : a + d * (b - a) / s;
}

void gridCorrection(const StackData &g, double valSize, double px, double py, double &dx, double &dy)
{
    dx = 0.0;
    dy = 0.0;
    const int n = g.gridSize;
    if (n < 2 || g.points.size() < static_cast<std::size_t>(n) * static_cast<std::size_t>(n))
        return;
    const double half = valSize / 2.0;
    px = std::fmax(-half, std::fmin(half, px));
    py = std::fmax(-half, std::fmin(half, py));
    const double s = static_cast<float>(valSize / (n - 1));
    auto at = [&](int r, int c) -> const CalData & { return g.points[static_cast<std::size_t>(r * n + c)]; };
    for (int r = 1; r < n; ++r) {
        for (int j = 1; j < n; ++j) {
            const CalData &tl = at(r - 1, j - 1);
            const CalData &tr = at(r - 1, j);
            const CalData &bl = at(r, j - 1);
            const CalData &br = at(r, j);
            if (!(tl.setX <= px && px <= br.setX && tl.setY >= py && py >= br.setY))
                continue;
            const double dT = std::fabs(px - tl.setX);
            const double uT = tl.actualX + dT * (tr.actualX - tl.actualX) / s;
            const double vT = alongEdge(tl.actualY, tr.actualY, dT, s);
            const double eTx = uT - px;
            const double eTy = vT - tl.setY;
            const double dB = std::fabs(px - bl.setX);
            const double uB = bl.actualX + dB * (br.actualX - bl.actualX) / s;
            const double vB = alongEdge(bl.actualY, br.actualY, dB, s);
            const double eBx = uB - px;
            const double eBy = vB - bl.setY;
            const double eL = std::fabs(py - tl.setY);
            const double uL = alongEdge(tl.actualX, bl.actualX, eL, s);
            const double vL = tl.actualY + eL * (bl.actualY - tl.actualY) / s;
            const double eLy = vL - py;
            const double eR = std::fabs(py - tr.setY);
            const double uR = alongEdge(tr.actualX, br.actualX, eR, s);
            const double vR = tr.actualY + eR * (br.actualY - tr.actualY) / s;
            // The crossing of the row line L-R with the column line T-B by Cramer's rule;
            // parallel lines have none, and then the top edge's deviation stands alone.
            const double a1 = vL - vR, b1 = uR - uL, w1 = uL * vR - uR * vL;
            const double a2 = vT - vB, b2 = uB - uT, w2 = uT * vB - uB * vT;
            const double det = a1 * b2 - a2 * b1;
            double qx = uT, qy = vT;
            if (det != 0.0) {
                qx = (b1 * w2 - b2 * w1) / det;
                qy = (a2 * w1 - a1 * w2) / det;
                if (!std::isfinite(qx) || !std::isfinite(qy)) {
                    qx = uT;
                    qy = vT;
                }
            }
            double cx = uB != uT ? eTx + (qx - uT) * (eBx - eTx) / (uB - uT) : eTx;
            double cy = vB != vT ? eTy + (qy - vT) * (eBy - eTy) / (vB - vT) : eLy;
            if (std::isfinite(cx) && std::isfinite(cy)) {
                dx = cx;
                dy = cy;
            }
            return;
        }
    }
}

// y = b·x through the origin: b = Σxy / Σx². False when that is not a finite number.
bool fitThroughOrigin(const double *x, const double *y, int n, double &b)
{
    double sxy = 0.0, sxx = 0.0;
    for (int i = 0; i < n; ++i) {
        sxy += x[i] * y[i];
        sxx += x[i] * x[i];
    }
    const double v = sxy / sxx;
    if (!std::isfinite(v))
        return false;
    b = v;
    return true;
}

void setIfFinite(double &member, double value)
{
    if (std::isfinite(value))
        member = value;
}

double lineAngle(const CalData &a1, const CalData &a2, const CalData &b1, const CalData &b2)
{
    const double dA = static_cast<double>(a2.actualX) - a1.actualX;
    const double dB = static_cast<double>(b2.actualX) - b1.actualX;
    const double mA = (static_cast<double>(a2.actualY) - a1.actualY) / dA;
    const double mB = (static_cast<double>(b2.actualY) - b1.actualY) / dB;
    if (dA != 0.0 && dB != 0.0)
        return std::atan((mB - mA) / (mB * mA + 1.0));
    if (dA != 0.0)
        return kHalfPi - std::atan(mA);
    if (dB != 0.0)
        return std::atan(mB);
    return kHalfPi - std::atan(mA);
}

} // namespace

void mvkcal::axisFlagSigns(int swap, int xInvert, int yInvert, double &x, double &y)
{
    if (!swap) {
        if (xInvert)
            x = -x;
        if (yInvert)
            y = -y;
    } else {
        if (xInvert)
            y = -y;
        if (yInvert)
            x = -x;
    }
}

bool mvkcal::calibBox(const ModelView &par, const tagTolPointF &in, tagTolPointF &out)
{
    const double k = static_cast<double>(par.resolution) / par.fieldSize;
    const float xs = static_cast<float>(in.x * par.scaleX / 100.0);
    const float ys = static_cast<float>(in.y * par.scaleY / 100.0);
    const float x1 = static_cast<float>(xs - (1.0 - par.prrlX) * ys);
    const float y1 = static_cast<float>(ys - (1.0 - par.prrlY) * xs);
    const float x2 = static_cast<float>(x1 - 2.0 * (1.0 - par.trapeX) * x1 * y1 / par.fieldSize);
    const float y2 = static_cast<float>(y1 - 2.0 * (1.0 - par.trapeY) * x1 * y1 / par.fieldSize);
    const double X = x2 * k;
    const double Y = y2 * k;
    double ox = static_cast<float>(X + (par.bucketX - 1.0) * X * Y * Y / par.barrelNorm);
    double oy = static_cast<float>(Y + (par.bucketY - 1.0) * Y * X * X / par.barrelNorm);
    if (par.equiScaleOn == 1) {
        double u = in.x, v = in.y;
        mvkcal::axisFlagSigns(par.xyFlip, par.xInvert, par.yInvert, u, v);
        ox *= tableFactor(par.equiCorNum, u, par.setValX, par.fsrX);
        oy *= tableFactor(par.equiCorNum, v, par.setValY, par.fsrY);
    }
    out.x = centreAndClamp(ox, par);
    out.y = centreAndClamp(oy, par);
    return true;
}

bool mvkcal::calib9Pt(const ModelView &par, const tagTolPointF &in, tagTolPointF &out)
{
    static const CalDataPt9 kDefaultPt9;
    const CalDataPt9 &p = par.pt9 ? *par.pt9 : kDefaultPt9;
    const double k = static_cast<double>(par.resolution) / par.fieldSize;
    const double x = in.x, y = in.y;
    const double qx = static_cast<float>(x + p.coefX[1] * x * x);
    const double qy = static_cast<float>(y + p.coefY[1] * y * y);
    double rx = 0.0, ry = 0.0;
    shapeCorrection(p, qx, qy, rx, ry);
    double ox = static_cast<float>(rx * k + p.kValues[2] * ry * ry * rx);
    double oy = static_cast<float>(ry * k + p.kValues[3] * rx * rx * ry);

    double ux = x, uy = y;
    mvkcal::axisFlagSigns(par.lenXYFlip, par.lenXInvert, par.lenYInvert, ux, uy);
    double sx = 0.0, sy = 0.0;
    for (std::size_t i = 0; i < par.gridCount; ++i) {
        double dx = 0.0, dy = 0.0;
        gridCorrection(par.grids[i], par.valSize, ux, uy, dx, dy);
        sx += dx;
        sy += dy;
    }
    mvkcal::axisFlagSigns(par.lenXYFlip, par.lenXInvert, par.lenYInvert, sx, sy);
    const double gx = par.lenXYFlip ? p.gainY : p.gainX;
    const double gy = par.lenXYFlip ? p.gainX : p.gainY;
    if (std::fabs(sx) <= 0.001)
        sx *= 0.25;
    if (std::fabs(sy) <= 0.001)
        sy *= 0.25;
    ox = static_cast<float>(ox - sx * k * gx);
    oy = static_cast<float>(oy - sy * k * gy);

    if (par.grid == 1) {
        ox *= tableFactor(par.lineCount, in.x, par.lineXT, par.lineXR);
        oy *= tableFactor(par.lineCount, in.y, par.lineYT, par.lineYR);
    }
    out.x = centreAndClamp(ox, par);
    out.y = centreAndClamp(oy, par);
    return true;
}

void mvkcal::fitNinePoints(tagLenPar &par)
{
    CalDataPt9 &p = par.calPar.pt9;
    const CalData *m = p.points;
    const double V = par.valSize;
    const double G = par.fieldSize;
    const double k = static_cast<double>(par.resolution) / G;

    double xs[9], ys[9], b = 0.0;
    const int row[3] = {3, 4, 5};
    const int col[3] = {1, 4, 7};
    for (int i = 0; i < 3; ++i) {
        const double ax = m[row[i]].actualX;
        xs[i] = ax * ax;
        ys[i] = m[row[i]].setX - ax;
    }
    p.coefX[0] = 1.0;
    if (fitThroughOrigin(xs, ys, 3, b))
        p.coefX[1] = b;
    for (int i = 0; i < 3; ++i) {
        const double ay = m[col[i]].actualY;
        xs[i] = ay * ay;
        ys[i] = m[col[i]].setY - ay;
    }
    p.coefY[0] = 1.0;
    if (fitThroughOrigin(xs, ys, 3, b))
        p.coefY[1] = b;

    // The measured points as the pre-distortion of the model sees them.
    double qx[9], qy[9];
    for (int i = 0; i < 9; ++i) {
        const double ax = m[i].actualX, ay = m[i].actualY;
        qx[i] = static_cast<float>(ax + p.coefX[1] * ax * ax);
        qy[i] = static_cast<float>(ay + p.coefY[1] * ay * ay);
    }

    p.axisXL = std::fabs(m[3].actualX);
    p.axisXR = std::fabs(m[5].actualX);
    p.axisYT = std::fabs(m[1].actualY);
    p.axisYB = std::fabs(m[7].actualY);
    p.originX = (p.axisXR - p.axisXL) / 2.0;
    p.originY = (p.axisYT - p.axisYB) / 2.0;

    setIfFinite(p.y2xAngle, lineAngle(m[1], m[7], m[3], m[5]));
    double t = 0.0;
    if (std::fabs(p.y2xAngle) >= 0.000001)
        t = std::tan(p.y2xAngle - kHalfPi);
    if (!std::isfinite(t))
        t = 0.0;
    p.parallelX = t;
    p.parallelY = t;

    setIfFinite(p.scaleXL, V / (2.0 * p.axisXL));
    setIfFinite(p.scaleXR, V / (2.0 * p.axisXR));
    setIfFinite(p.gainX, V / (p.axisXL + p.axisXR));
    setIfFinite(p.scaleYT, V / (2.0 * p.axisYT));
    setIfFinite(p.scaleYB, V / (2.0 * p.axisYB));
    setIfFinite(p.gainY, V / (p.axisYT + p.axisYB));

    auto xt = [&](int i) { return static_cast<double>(static_cast<float>(m[i].actualX - m[i].actualY * t)); };
    auto trap = [](double num, double den) { return std::fabs(den) < 0.000001 ? 0.0 : num / den; };
    setIfFinite(p.trapXL, trap(xt(6) - xt(0), static_cast<double>(m[6].actualY) - m[0].actualY));
    setIfFinite(p.trapXR, trap(xt(8) - xt(2), static_cast<double>(m[8].actualY) - m[2].actualY));
    setIfFinite(p.trapYT, trap(static_cast<double>(m[0].actualY) - m[2].actualY, xt(0) - xt(2)));
    setIfFinite(p.trapYB, trap(static_cast<double>(m[6].actualY) - m[8].actualY, xt(6) - xt(8)));

    double bx[9], by[9], cx[9], cy[9];
    for (int i = 0; i < 9; ++i) {
        double rx = 0.0, ry = 0.0;
        shapeCorrection(p, qx[i], qy[i], rx, ry);
        bx[i] = rx * ry * ry;
        by[i] = k * (m[i].setX - rx);
        cx[i] = rx * rx * ry;
        cy[i] = k * (m[i].setY - ry);
    }
    p.kValues[0] = 1.0;
    p.kValues[1] = 1.0;
    if (fitThroughOrigin(bx, by, 9, b))
        p.kValues[2] = b;
    if (fitThroughOrigin(cx, cy, 9, b))
        p.kValues[3] = b;
}

bool mvkcal::recManParas(const double *measured, const double *current, double *result)
{
    const double nominalX = measured[0], nominalY = measured[1], angle = measured[2];
    const double lenX1 = measured[3], lenX2 = measured[4], lenX3 = measured[5];
    const double lenY1 = measured[6], lenY2 = measured[7], lenY3 = measured[8];
    const double size = current[8];
    double v[8];
    v[0] = nominalX * current[0] / lenX2;
    v[1] = nominalY * current[1] / lenY2;
    v[2] = current[2] - (lenX1 + lenX3 - 2.0 * lenX2) * size * size / (2.0 * lenX2 * lenY2 * lenY2);
    v[3] = current[3] - (lenY1 + lenY3 - 2.0 * lenY2) * size * size / (2.0 * lenY2 * lenX2 * lenX2);
    v[4] = angle != 90.0 ? current[4] - 1.0 / std::tan(angle * 3.14159 / 180.0) : current[4];
    v[5] = current[5];
    v[6] = (lenX1 - lenX3) / (2.0 * lenY2) + current[6];
    v[7] = (lenY1 - lenY3) / (2.0 * lenX2) + current[7];
    double fixed[8];
    for (int i = 0; i < 8; ++i) {
        const double scaled = v[i] * 1000000.0;
        // The six-decimal form goes through a signed 32-bit integer; outside it the cast is
        // undefined, so such a value is refused.
        if (!std::isfinite(scaled) || scaled <= static_cast<double>(std::numeric_limits<std::int32_t>::min()) - 1.0 ||
            scaled >= static_cast<double>(std::numeric_limits<std::int32_t>::max()) + 1.0)
            return false;
        fixed[i] = static_cast<std::int32_t>(scaled) / 1000000.0;
    }
    for (int i = 0; i < 8; ++i)
        result[i] = fixed[i];
    return true;
}
