#include "DitherEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

std::array<quint8, 256> gammaTable = [] {
    std::array<quint8, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = quint8(i);
    return t;
}();

// The classic 8 x 8 Bayer matrix, values 0..63.
constexpr int bayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

struct Tap
{
    int dx;
    int dy;
    float weight;
};

const std::vector<Tap> floydTaps = {
    {1, 0, 7.0f / 16}, {-1, 1, 3.0f / 16}, {0, 1, 5.0f / 16}, {1, 1, 1.0f / 16}};
// Atkinson passes on only three quarters of the error, which keeps highlights open.
const std::vector<Tap> atkinsonTaps = {{1, 0, 1.0f / 8}, {2, 0, 1.0f / 8}, {-1, 1, 1.0f / 8},
                                       {0, 1, 1.0f / 8}, {1, 1, 1.0f / 8}, {0, 2, 1.0f / 8}};
const std::vector<Tap> stuckiTaps = {
    {1, 0, 8.0f / 42},  {2, 0, 4.0f / 42},  {-2, 1, 2.0f / 42}, {-1, 1, 4.0f / 42},
    {0, 1, 8.0f / 42},  {1, 1, 4.0f / 42},  {2, 1, 2.0f / 42},  {-2, 2, 1.0f / 42},
    {-1, 2, 2.0f / 42}, {0, 2, 4.0f / 42},  {1, 2, 2.0f / 42},  {2, 2, 1.0f / 42}};
const std::vector<Tap> jarvisTaps = {
    {1, 0, 7.0f / 48},  {2, 0, 5.0f / 48},  {-2, 1, 3.0f / 48}, {-1, 1, 5.0f / 48},
    {0, 1, 7.0f / 48},  {1, 1, 5.0f / 48},  {2, 1, 3.0f / 48},  {-2, 2, 1.0f / 48},
    {-1, 2, 3.0f / 48}, {0, 2, 5.0f / 48},  {1, 2, 3.0f / 48},  {2, 2, 1.0f / 48}};

inline void setWhite(uchar *row, int x)
{
    row[x >> 3] |= uchar(1u << (x & 7));
}

// Grey values after the gamma table, one row after the other.
std::vector<float> gammaValues(const QImage &grey)
{
    std::vector<float> v(size_t(grey.width()) * size_t(grey.height()));
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *src = grey.constScanLine(y);
        float *dst = v.data() + size_t(y) * size_t(grey.width());
        for (int x = 0; x < grey.width(); ++x)
            dst[x] = float(gammaTable[src[x]]);
    }
    return v;
}

QImage diffuse(const QImage &grey, const std::vector<Tap> &taps, int threshold)
{
    const int w = grey.width(), h = grey.height();
    QImage mono = DitherEngine::newMono(w, h);
    if (mono.isNull())
        return mono;
    std::vector<float> v = gammaValues(grey);
    const float cut = float(threshold);
    for (int y = 0; y < h; ++y) {
        uchar *row = mono.scanLine(y);
        float *line = v.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const float old = line[x];
            const float value = old >= cut ? 255.0f : 0.0f;
            if (value > 0.0f)
                setWhite(row, x);
            const float error = old - value;
            for (const Tap &tap : taps) {
                const int tx = x + tap.dx, ty = y + tap.dy;
                if (tx < 0 || tx >= w || ty >= h)
                    continue;
                v[size_t(ty) * size_t(w) + size_t(tx)] += error * tap.weight;
            }
        }
    }
    return mono;
}

QImage thresholdImage(const QImage &grey, int threshold)
{
    const int w = grey.width(), h = grey.height();
    QImage mono = DitherEngine::newMono(w, h);
    if (mono.isNull())
        return mono;
    for (int y = 0; y < h; ++y) {
        const uchar *src = grey.constScanLine(y);
        uchar *row = mono.scanLine(y);
        for (int x = 0; x < w; ++x)
            if (int(gammaTable[src[x]]) >= threshold)
                setWhite(row, x);
    }
    return mono;
}

QImage orderedImage(const QImage &grey)
{
    const int w = grey.width(), h = grey.height();
    QImage mono = DitherEngine::newMono(w, h);
    if (mono.isNull())
        return mono;
    for (int y = 0; y < h; ++y) {
        const uchar *src = grey.constScanLine(y);
        uchar *row = mono.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const float limit = (float(bayer[y & 7][x & 7]) + 0.5f) * (255.0f / 64.0f);
            if (float(gammaTable[src[x]]) > limit)
                setWhite(row, x);
        }
    }
    return mono;
}

// Eight bits per pixel: the pixel's darkness in eighths, carried on by error diffusion, burns
// that many bits centred in the pixel.
QImage eightLevelImage(const QImage &grey)
{
    const int w = grey.width(), h = grey.height();
    if (w > (1 << 27))
        return QImage();
    QImage mono = DitherEngine::newMono(w * 8, h);
    if (mono.isNull())
        return mono;
    std::vector<float> v = gammaValues(grey);
    for (int y = 0; y < h; ++y) {
        uchar *row = mono.scanLine(y);
        float *line = v.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const float darkness = std::clamp((255.0f - line[x]) / 255.0f * 8.0f, 0.0f, 8.0f);
            const int burnt = int(std::lround(darkness));
            const int firstBurnt = (8 - burnt) / 2;
            for (int b = 0; b < 8; ++b)
                if (b < firstBurnt || b >= firstBurnt + burnt)
                    setWhite(row, x * 8 + b);
            const float error = (float(burnt) - darkness) * (255.0f / 8.0f);
            for (const Tap &tap : floydTaps) {
                const int tx = x + tap.dx, ty = y + tap.dy;
                if (tx < 0 || tx >= w || ty >= h)
                    continue;
                v[size_t(ty) * size_t(w) + size_t(tx)] += error * tap.weight;
            }
        }
    }
    return mono;
}

} // namespace

void DitherEngine::init(float gamma)
{
    const float g = (gamma > 0.0f && std::isfinite(gamma)) ? gamma : 1.0f;
    for (int i = 0; i < 256; ++i)
        gammaTable[size_t(i)] = quint8(std::clamp(
                int(std::lround(255.0 * std::pow(double(i) / 255.0, double(g)))), 0, 255));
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

QImage DitherEngine::ditherImage(const QImage &image, int mode, int threshold)
{
    const QImage grey = toGrey(image);
    if (grey.isNull())
        return QImage();
    switch (mode) {
    case Mode_Ordered:
    case Mode_Newsprint:
        return orderedImage(grey);
    case Mode_Atkinson:
        return diffuse(grey, atkinsonTaps, threshold);
    case Mode_FloydSteinberg:
        return diffuse(grey, floydTaps, threshold);
    case Mode_Stucki:
        return diffuse(grey, stuckiTaps, threshold);
    case Mode_Jarvis:
        return diffuse(grey, jarvisTaps, threshold);
    case Mode_EightLevel:
        return eightLevelImage(grey);
    default:
        return thresholdImage(grey, threshold);
    }
}

QImage DitherEngine::halftone(const QImage &image, float cellPixels, float angleDegrees)
{
    const QImage grey = toGrey(image);
    if (grey.isNull())
        return QImage();
    // A cell smaller than a pixel has no dots to draw.
    if (!(cellPixels >= 1.0f) || !std::isfinite(cellPixels) || !std::isfinite(angleDegrees))
        return thresholdImage(grey, 128);
    const int w = grey.width(), h = grey.height();
    QImage mono = newMono(w, h);
    if (mono.isNull())
        return mono;
    const float a = angleDegrees * 0.017453292f;
    const float c = std::cos(a) / cellPixels, s = std::sin(a) / cellPixels;
    constexpr float pi = 3.14159265f;
    for (int y = 0; y < h; ++y) {
        const uchar *src = grey.constScanLine(y);
        uchar *row = mono.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float u = px * c + py * s;
            float v = py * c - px * s;
            u -= std::floor(u) + 0.5f;
            v -= std::floor(v) + 0.5f;
            // The share of the cell a dot reaching this pixel covers: pixels nearer the cell
            // centre burn first as the grey darkens.
            const float cover = std::min(1.0f, pi * (u * u + v * v));
            const float darkness = (255.0f - float(gammaTable[src[x]])) / 255.0f;
            if (!(darkness > 0.0f && darkness >= cover))
                setWhite(row, x);
        }
    }
    return mono;
}
