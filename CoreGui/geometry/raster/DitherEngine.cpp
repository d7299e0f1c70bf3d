#include "DitherEngine.h"

#include "Transform2.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Fixed index tables of the two ordered matrices: row x mod 8, column y mod 8.
constexpr quint8 orderedTableA[8][8] = {
    {0, 48, 12, 60, 3, 51, 15, 63},  {32, 16, 44, 28, 35, 19, 47, 31},
    {8, 56, 4, 52, 11, 59, 7, 55},   {40, 24, 36, 20, 43, 27, 39, 23},
    {2, 50, 14, 62, 1, 49, 13, 61},  {34, 18, 46, 30, 33, 17, 45, 29},
    {10, 58, 6, 54, 9, 57, 5, 53},   {42, 26, 38, 22, 41, 25, 37, 21},
};
// Clustered dots, two clusters a tile, as newsprint is screened.
constexpr quint8 orderedTableB[8][8] = {
    {24, 10, 12, 26, 35, 47, 49, 37}, {8, 0, 2, 14, 45, 59, 61, 51},
    {22, 6, 4, 16, 43, 57, 63, 53},   {30, 20, 18, 28, 33, 41, 55, 39},
    {34, 46, 48, 36, 25, 11, 13, 27}, {44, 58, 60, 50, 9, 1, 3, 15},
    {42, 56, 62, 52, 23, 7, 5, 17},   {32, 40, 54, 38, 31, 21, 19, 29},
};

inline void ditherSetBit(uchar *row, int x)
{
    row[x >> 3] |= uchar(1u << (x & 7));
}

// 16-bit arithmetic as the stored images were made with: sums wrap rather than widen.
inline qint16 add16(qint16 a, int b)
{
    return qint16(int(a) + b);
}

// The conversions read the first byte of each pixel: 8-bit grey as it is, 32-bit by its blue
// byte. Anything else (indexed, 24-bit, mono) would be read wrongly and is converted first;
// wideOnly asks for 32 bits whatever the source is.
QImage engineSource(const QImage &image, bool wideOnly)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return QImage();
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return image;
    case QImage::Format_Grayscale8:
        if (!wideOnly)
            return image;
        break;
    default:
        break;
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

inline int firstByte(const uchar *row, int x, bool wide)
{
    return wide ? qBlue(reinterpret_cast<const QRgb *>(row)[x]) : row[x];
}

// Error rows with guard entries on both sides, rotated after every image row.
class ErrorRows
{
public:
    ErrorRows(int width, int count, int guard)
        : m_stride(size_t(width) + 2 * size_t(guard)), m_guard(guard), m_width(width),
          m_count(count), m_data(m_stride * size_t(count), 0)
    {
        for (int i = 0; i < count; ++i)
            m_rows[i] = m_data.data() + size_t(i) * m_stride;
    }
    qint16 *row(int i) const { return m_rows[i] + m_guard; }
    void seed(int i) { DitherEngine::fillNoiseRow(row(i), m_width); }
    // The next row becomes the current one; the old current row comes back cleared as the last.
    void rotate()
    {
        qint16 *first = m_rows[0];
        for (int i = 1; i < m_count; ++i)
            m_rows[i - 1] = m_rows[i];
        m_rows[m_count - 1] = first;
        std::fill(first, first + m_stride, qint16(0));
    }

private:
    size_t m_stride;
    int m_guard;
    int m_width;
    int m_count;
    std::vector<qint16> m_data;
    qint16 *m_rows[3] = {nullptr, nullptr, nullptr};
};

// The threshold of the diffusion modes on the 0..2047 scale (128 gives 1028).
inline int diffusionThreshold(int t)
{
    return (t >> 5) | (t << 3);
}

// Runs a diffusion kernel over every row; spread(value, x, rows) passes the error on.
template<typename Spread>
QImage diffuseRows(const DitherEngine &engine, const QImage &image, int t, int rowCount,
                   int guard, int seededRows, Spread spread)
{
    const QImage source = engineSource(image, false);
    if (source.isNull())
        return QImage();
    const int w = source.width(), h = source.height();
    QImage target = DitherEngine::newMono(w, h);
    if (target.isNull())
        return target;
    const bool wide = source.depth() == 32;
    const int T = diffusionThreshold(t);
    ErrorRows rows(w, rowCount, guard);
    for (int i = 0; i < seededRows; ++i)
        rows.seed(i);
    for (int y = 0; y < h; ++y) {
        const uchar *src = source.constScanLine(y);
        uchar *out = target.scanLine(y);
        qint16 *cur = rows.row(0);
        for (int x = 0; x < w; ++x) {
            qint16 value = add16(engine.gammaTable[firstByte(src, x, wide)], cur[x]);
            if (value >= T) {
                ditherSetBit(out, x);
                value = add16(value, -2047);
            }
            spread(int(value), x, rows);
        }
        rows.rotate();
    }
    return target;
}

// The wide kernels (Stucki, Jarvis) share their shape: a to the next pixel and below, b one
// further out, c two out below and one out two rows down, d at the far corners.
inline void wideSpread(int x, const ErrorRows &rows, int a, int b, int c, int d)
{
    qint16 *cur = rows.row(0), *n = rows.row(1), *r = rows.row(2);
    cur[x + 1] = add16(cur[x + 1], a);
    cur[x + 2] = add16(cur[x + 2], b);
    n[x - 2] = add16(n[x - 2], c);
    n[x - 1] = add16(n[x - 1], b);
    n[x] = add16(n[x], a);
    n[x + 1] = add16(n[x + 1], b);
    n[x + 2] = add16(n[x + 2], c);
    r[x - 2] = add16(r[x - 2], d);
    r[x - 1] = add16(r[x - 1], c);
    r[x] = add16(r[x], b);
    r[x + 1] = add16(r[x + 1], c);
    r[x + 2] = add16(r[x + 2], d);
}

// The Stucki weights: 8, 4, 2, 1 over 42, as shifts of one share.
inline void stuckiSpread(int value, int x, const ErrorRows &rows)
{
    const int f = value * 8 / 42;
    wideSpread(x, rows, f, f >> 1, f >> 2, f >> 3);
}

float dotCoverage(int i)
{
    const float r = float(i) / 1023.0f * std::sqrt(2.0f);
    float a = 3.14159265f * r * r;
    if (r > 1.0f) {
        const float t = std::acos(1.0f / r);
        a -= 4.0f * 0.5f * r * r * (2.0f * t - std::sin(2.0f * t));
    }
    return a * 0.25f;
}

// A cell number: trunc, one less below zero. Coordinates beyond any cell count are cell 0.
inline qint64 halftoneCell(float u)
{
    if (!(std::fabs(u) < 4.0e18f))
        return 0;
    const qint64 c = qint64(u);
    return u < 0.0f ? c - 1 : c;
}

inline float halftoneFraction(float u)
{
    const float m = std::fmod(u, 1.0f);
    return u >= 0.0f ? 2.0f * m - 1.0f : 2.0f * m + 2.0f - 1.0f;
}

} // namespace

const float *DitherEngine::dotAreaTable()
{
    static const std::vector<float> table = [] {
        std::vector<float> t(dotAreaSize);
        for (int i = 0; i < dotAreaSize; ++i)
            t[size_t(i)] = std::trunc(std::clamp(dotCoverage(i), 0.0f, 1.0f) * 127.0f);
        return t;
    }();
    return table.data();
}

void DitherEngine::init(float gamma)
{
    // Callers pass 1.0; a gamma that is no positive number would fill the table with garbage.
    const float g = (gamma > 0.0f && std::isfinite(gamma)) ? gamma : 1.0f;
    for (int i = 0; i < 256; ++i) {
        const float v = std::pow(float(i) / 255.0f, g) * 2047.1f;
        gammaTable[i] = qint16(std::clamp(std::trunc(v), 0.0f, 2047.0f));
    }
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            matrixA[r][c] = qint16(std::trunc(float(orderedTableA[r][c]) * 2046.0f / 63.0f - 1023.0f));
            matrixB[r][c] = qint16(std::trunc(float(orderedTableB[r][c]) * 2046.0f / 63.0f - 1023.0f));
        }
    }
    dotAreaTable();
    ready = true;
}

void DitherEngine::fillNoiseRow(qint16 *row, int width)
{
    quint32 state = 1;
    for (int x = 0; x < width; ++x) {
        state = state * 214013u + 2531011u;
        const int r = int((state >> 16) & 0x7FFFu);
        row[x] = qint16((r & 0x1FF) - 255);
    }
}

QImage DitherEngine::newMono(int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    QImage mono(width, height, QImage::Format_MonoLSB);
    if (mono.isNull())
        return mono;
    mono.setColorCount(2);
    mono.setColor(0, qRgb(0, 0, 0));
    mono.setColor(1, qRgb(255, 255, 255));
    mono.fill(0);
    return mono;
}

QImage DitherEngine::toGrey(const QImage &image)
{
    if (image.isNull())
        return QImage();
    if (image.format() == QImage::Format_Grayscale8)
        return image;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QImage grey(argb.width(), argb.height(), QImage::Format_Grayscale8);
    if (grey.isNull() || argb.isNull())
        return QImage();
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *dst = grey.scanLine(y);
        for (int x = 0; x < argb.width(); ++x)
            dst[x] = uchar(qGray(src[x]));
    }
    return grey;
}

QImage DitherEngine::ditherImage(const QImage &source, int mode, int t) const
{
    switch (mode) {
    case Mode_Threshold:
    case Mode_Slice:
        return threshold(source, t, 255);
    case Mode_Ordered:
        return orderedDither(source, matrixA, t);
    case Mode_Atkinson:
        return atkinson(source, t);
    case Mode_FloydSteinberg:
        return floydSteinberg(source, t);
    case Mode_Stucki:
        return stucki(source, t);
    case Mode_Jarvis:
        return jarvis(source, t);
    case Mode_Newsprint:
        return orderedDither(source, matrixB, t);
    case Mode_Sketch:
        return sketch(source, 64);
    case Mode_Grayscale:
    case Mode_DotMode:
        return source;
    case Mode_EightLevel:
        return levelDither(source, 8);
    default:
        return QImage();
    }
}

QImage DitherEngine::threshold(const QImage &image, int low, int high) const
{
    const QImage source = engineSource(image, false);
    if (source.isNull())
        return QImage();
    const int w = source.width(), h = source.height();
    QImage target = newMono(w, h);
    if (target.isNull())
        return target;
    const bool wide = source.depth() == 32;
    for (int y = 0; y < h; ++y) {
        const uchar *src = source.constScanLine(y);
        uchar *out = target.scanLine(y);
        if (wide) {
            const QRgb *px = reinterpret_cast<const QRgb *>(src);
            for (int x = 0; x < w; ++x) {
                const int b = qBlue(px[x]);
                if (qAlpha(px[x]) < 128 || (low <= b && b <= high))
                    ditherSetBit(out, x);
            }
        } else {
            for (int x = 0; x < w; ++x)
                if (low <= src[x] && src[x] <= high)
                    ditherSetBit(out, x);
        }
    }
    return target;
}

QImage DitherEngine::orderedDither(const QImage &image, const Matrix &matrix, int t) const
{
    const QImage source = engineSource(image, false);
    if (source.isNull())
        return QImage();
    const int w = source.width(), h = source.height();
    QImage target = newMono(w, h);
    if (target.isNull())
        return target;
    const bool wide = source.depth() == 32;
    const int limit = t << 3;
    for (int y = 0; y < h; ++y) {
        const uchar *src = source.constScanLine(y);
        uchar *out = target.scanLine(y);
        const int column = y & 7;
        for (int x = 0; x < w; ++x) {
            const int value = gammaTable[firstByte(src, x, wide)] + matrix[x & 7][column];
            if (value >= limit)
                ditherSetBit(out, x);
        }
    }
    return target;
}

QImage DitherEngine::atkinson(const QImage &source, int t) const
{
    return diffuseRows(*this, source, t, 3, 2, 0, [](int value, int x, const ErrorRows &rows) {
        const int s = value / 8;
        qint16 *c = rows.row(0), *n = rows.row(1), *r = rows.row(2);
        c[x + 1] = add16(c[x + 1], s);
        c[x + 2] = add16(c[x + 2], s);
        n[x - 1] = add16(n[x - 1], s);
        n[x] = add16(n[x], s);
        n[x + 1] = add16(n[x + 1], s);
        r[x] = add16(r[x], s);
    });
}

QImage DitherEngine::floydSteinberg(const QImage &source, int t) const
{
    return diffuseRows(*this, source, t, 2, 1, 1, [](int value, int x, const ErrorRows &rows) {
        qint16 *c = rows.row(0), *n = rows.row(1);
        c[x + 1] = add16(c[x + 1], value * 7 / 16);
        n[x - 1] = add16(n[x - 1], value * 3 / 16);
        n[x] = add16(n[x], value * 5 / 16);
        n[x + 1] = add16(n[x + 1], value / 16);
    });
}

QImage DitherEngine::stucki(const QImage &source, int t) const
{
    return diffuseRows(*this, source, t, 3, 2, 2, stuckiSpread);
}

QImage DitherEngine::jarvis(const QImage &source, int t) const
{
    return diffuseRows(*this, source, t, 3, 2, 2, [](int value, int x, const ErrorRows &rows) {
        wideSpread(x, rows, value * 7 / 48, value * 5 / 48, value / 16, value / 48);
    });
}

QImage DitherEngine::levelDither(const QImage &image, int L) const
{
    if (L < 2 || L > 16)
        return QImage();
    // Every pixel is read as 32 bits; an 8-bit source is widened rather than read past its rows.
    const QImage source = engineSource(image, true);
    if (source.isNull())
        return QImage();
    const int w = source.width(), h = source.height();
    if (qint64(w) * L > qint64(INT_MAX / 2))
        return QImage();
    const int subColumns = w * L;
    QImage target = newMono(subColumns, h);
    if (target.isNull())
        return target;
    const int step = (L / 2 + 2047) / L;
    const int half = L >> 1;
    ErrorRows rows(w, 3, 2);
    rows.seed(0);
    rows.seed(1);
    for (int y = 0; y < h; ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        uchar *out = target.scanLine(y);
        const qint16 *cur = rows.row(0);
        const int shift = y % L;
        for (int x = 0; x < w; ++x) {
            if (qBlue(src[x]) == 255) {
                // Pure white burns nothing: its whole run of L cells stays white, at the left edge
                // also the cells before the first run, and it passes on no error (a run of
                // value / step cells would leave one cell of every pixel, and the first
                // y mod L cells of every row, to burn).
                const int start = x == 0 ? 0 : shift + x * L;
                const int end = int(std::min<qint64>(qint64(shift) + qint64(x) * L + L, subColumns));
                for (int b = start; b < end; ++b)
                    ditherSetBit(out, b);
                stuckiSpread(0, x, rows);
                continue;
            }
            qint16 value = add16(gammaTable[qBlue(src[x])], cur[x]);
            int n = qint16(value / step);
            if (n < half)
                n = 0;
            value = add16(value, -n * step);
            const int start = shift + x * L;
            const int end = int(std::min<qint64>(qint64(start) + n, subColumns));
            for (int b = start; b < end; ++b)
                ditherSetBit(out, b);
            stuckiSpread(int(value), x, rows);
        }
        rows.rotate();
    }
    return target;
}

QImage DitherEngine::sketch(const QImage &image, int strength) const
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return QImage();
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull())
        return QImage();
    const int w = grey.width(), h = grey.height();
    QImage target = newMono(w, h);
    if (target.isNull())
        return target;
    int block = (std::min(w, h) / 32) | 1;
    if (block == 1)
        block = 3;
    // The source is only read; the threshold goes to a matrix of its own rather than over a
    // detached copy of the grey image.
    const cv::Mat src(h, w, CV_8UC1, const_cast<uchar *>(grey.constBits()), size_t(grey.bytesPerLine()));
    cv::Mat thresholded;
    cv::adaptiveThreshold(src, thresholded, 255, cv::ADAPTIVE_THRESH_GAUSSIAN_C, cv::THRESH_BINARY, block,
                          double(strength) * 0.25);
    for (int y = 0; y < h; ++y) {
        const uchar *row = thresholded.ptr<uchar>(y);
        uchar *out = target.scanLine(y);
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            uchar bits = 0;
            for (int k = 0; k < 8; ++k)
                bits |= uchar((row[x + k] >= 128) << k);
            out[x >> 3] = bits;
        }
        for (; x < w; ++x)
            if (row[x] >= 128)
                ditherSetBit(out, x);
    }
    return target;
}

QImage DitherEngine::halftone(const QImage &image, float cellSize, float angle) const
{
    const QImage source = engineSource(image, false);
    if (source.isNull())
        return QImage();
    QImage target = newMono(source.width(), source.height());
    if (target.isNull())
        return target;
    Transform2 screen;
    screen.rotate(angle * 0.017453292f);
    screen.scale(1.0f / cellSize);
    const float m[6] = {screen.m11, screen.m12, screen.m21, screen.m22, screen.dx, screen.dy};
    dotAreaTable();
    HT_Worker first(&source, &target, m, 0, 3);
    HT_Worker second(&source, &target, m, 1, 3);
    HT_Worker third(&source, &target, m, 2, 3);
    first.start(QThread::InheritPriority);
    second.start(QThread::InheritPriority);
    third.run();
    first.wait();
    second.wait();
    // A thread that could not be started leaves its band to the caller.
    if (!first.isFinished())
        first.run();
    if (!second.isFinished())
        second.run();
    return target;
}

HT_Worker::HT_Worker(const QImage *source_, QImage *target_, const float screen_[6], int bandIndex_,
                     int bandCount_)
    : source(source_), target(target_), bandIndex(bandIndex_), bandCount(bandCount_)
{
    std::copy(screen_, screen_ + 6, screen);
}

HT_Worker::~HT_Worker()
{
    // Never leave a thread running over images that are about to go.
    wait();
}

void HT_Worker::run()
{
    if (!source || !target || bandCount <= 0 || source->size() != target->size())
        return;
    const qint64 h = target->height();
    const int y0 = int(qint64(bandIndex) * h / bandCount);
    const int y1 = int(qint64(bandIndex + 1) * h / bandCount);
    const int w = target->width();
    // The pixel size from the depth: bytes per line over width would count the row padding of a
    // narrow 8-bit image as pixels.
    const bool wide = source->depth() == 32;
    const float *table = DitherEngine::dotAreaTable();
    const float m11 = screen[0], m12 = screen[1], m21 = screen[2], m22 = screen[3];
    const float dx = screen[4], dy = screen[5];
    for (int y = y0; y < y1; ++y) {
        const uchar *src = source->constScanLine(y);
        uchar *out = target->scanLine(y);
        const float fy = float(y);
        for (int x = 0; x < w; ++x) {
            const float fx = float(x);
            float u = fx * m11 + fy * m21 + dx;
            float v = fx * m12 + fy * m22 + dy;
            // A cell size of 0 or NaN makes no screen; such pixels read as the cell centre's
            // corner would with an endless cell, never outside the table.
            if (!std::isfinite(u))
                u = 0.0f;
            if (!std::isfinite(v))
                v = 0.0f;
            const float fu = halftoneFraction(u), fv = halftoneFraction(v);
            const float index = std::sqrt(fu * fu + fv * fv) * 723.37024f;
            const int i = index < 1023.0f ? int(index) : 1023;
            float T = table[std::max(0, i)];
            if (((halftoneCell(u) + halftoneCell(v)) & 1) == 0)
                T = 254.0f - T;
            if (float(firstByte(src, x, wide)) > T)
                ditherSetBit(out, x);
        }
    }
}
