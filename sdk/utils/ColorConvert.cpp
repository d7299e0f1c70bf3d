/*
 * Converts colours between the RGB, CMY, CMYK, HSL and HSV records, one free function per
 * direction, with no shared state. Each function takes its source by reference and returns a new
 * record. The arithmetic runs in int, float or double and is narrowed to bytes at the end, mostly
 * through two helpers: one cuts off the fraction, the other also caps percentages at 100. RGB is
 * the hub: HSL and HSV are reached only from it.
 */
#include "ColorConvert.h"

#include <algorithm>
#include <cmath>

namespace utils {

namespace {

// Drops the fraction, so 127.5 becomes 127. The byte cast wraps instead of clamping, so callers
// must pass values within 0 to 255.
std::uint8_t colorTrunc(double value)
{
    return static_cast<std::uint8_t>(static_cast<int>(value));
}

// Truncates too, so callers add 0.5 first to round to nearest. Only the upper end is limited.
std::uint8_t colorPercent(float value)
{
    const int whole = static_cast<int>(value);
    return static_cast<std::uint8_t>(std::min(whole, 100));
}

// The hue shared by the HSL and HSV conversions, from the widened spread.
std::uint16_t colorHue(const rgb_t &v, int max, float spread)
{
    // The spread is at least 1, so a gray divides 0 by 1 and gets hue 0. The 0.5 in each offset
    // rounds.
    float hue;
    // Red wins ties. For (255, 0, 128) the spread is 256, so -30 + 360.5 gives 330; the larger
    // offset keeps the hue from going negative.
    if (max == v.r)
        hue = (v.g - v.b) * 60.0f / spread + (v.g < v.b ? 360.5f : 0.5f);
    else if (max == v.g)
        hue = (v.b - v.r) * 60.0f / spread + 120.5f;
    else
        hue = (v.r - v.g) * 60.0f / spread + 240.5f;
    return static_cast<std::uint16_t>(static_cast<int>(hue));
}

// Evaluates one channel from the low level p, the high level q and its hue position t in turns.
double hslChannel(double p, double q, double t)
{
    // A channel offset of a third of a turn can leave 0 to 1, and one wrap brings it back.
    if (t < 0.0)
        t += 1.0;
    if (t > 1.0)
        t -= 1.0;
    if (t < 1.0 / 6.0)
        return p + (q - p) * 6.0 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3.0)
        return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

} // namespace

rgb_t rgba2rgb(const rgba_t &v)
{
    const float alpha = v.a / 100.0f;
    // At 50 percent a channel of 0 becomes 127.5, stored as 127; at 100 percent the channel is
    // unchanged.
    auto over = [alpha](std::uint8_t c) { return colorTrunc(c * alpha + 255.0f * (1.0f - alpha)); };
    return rgb_t(over(v.r), over(v.g), over(v.b));
}

cmy_t rgb2cmy(const rgb_t &v)
{
    return cmy_t(255 - v.r, 255 - v.g, 255 - v.b);
}

rgb_t cmy2rgb(const cmy_t &v)
{
    return rgb_t(255 - v.c, 255 - v.m, 255 - v.y);
}

cmyk_t rgb2cmyk(const rgb_t &v)
{
    const int k = 255 - std::max({v.r, v.g, v.b});
    // Black leaves early because 255 - k would be a zero divisor below.
    if (k == 255)
        return cmyk_t(0, 0, 0, 255);
    // (200, 100, 50) gives k = 55 and the parts 0, 127 and 191.
    auto part = [k](std::uint8_t c) { return colorTrunc((255 - c - k) * 255.0f / (255 - k)); };
    return cmyk_t(part(v.r), part(v.g), part(v.b), static_cast<std::uint8_t>(k));
}

cmyk_t cmy2cmyk(const cmy_t &v)
{
    const int k = std::min({v.c, v.m, v.y});
    // Full ink in all three channels would also divide by zero.
    if (k == 255)
        return cmyk_t(0, 0, 0, 255);
    auto part = [k](std::uint8_t c) { return colorTrunc((c - k) * 255.0f / (255 - k)); };
    return cmyk_t(part(v.c), part(v.m), part(v.y), static_cast<std::uint8_t>(k));
}

rgb_t cmyk2rgb(const cmyk_t &v)
{
    // Integer division truncates: c = 127 with k = 55 gives 128 * 200 / 255 = 100.
    auto back = [&v](std::uint8_t c) { return static_cast<std::uint8_t>((255 - c) * (255 - v.k) / 255); };
    return rgb_t(back(v.c), back(v.m), back(v.y));
}

cmy_t cmyk2cmy(const cmyk_t &v)
{
    return rgb2cmy(cmyk2rgb(v));
}

hsl_t rgb2hsl(const rgb_t &v)
{
    const int max = std::max({v.r, v.g, v.b});
    const int min = std::min({v.r, v.g, v.b});
    const float spread = static_cast<float>(max - min + 1);
    hsl_t out;
    out.h = colorHue(v, max, spread);
    out.l = colorPercent((min + max) * 50.0f / 255.0f + 0.5f);
    // Lightness 0 covers a sum of 0 and the second test covers white, so neither divisor below can
    // be 0.
    if (out.l == 0 || min + max == 510)
        out.s = 0;
    else if (out.l <= 50)
        out.s = colorPercent(spread * 100.0f / (min + max) + 0.5f);
    else
        out.s = colorPercent(spread * 100.0f / (510 - min - max) + 0.5f);
    return out;
}

hsv_t rgb2hsv(const rgb_t &v)
{
    const int max = std::max({v.r, v.g, v.b});
    const int min = std::min({v.r, v.g, v.b});
    const float spread = static_cast<float>(max - min + 1);
    hsv_t out;
    out.h = colorHue(v, max, spread);
    out.v = colorPercent(max * 100.0f / 255.0f + 0.5f);
    // Black has no maximum to divide by, so its saturation is set to 0.
    out.s = max == 0 ? 0 : colorPercent(spread * 100.0f / max + 0.5f);
    return out;
}

rgb_t hsl2rgb(const hsl_t &v)
{
    const double s = v.s / 100.0;
    const double l = v.l / 100.0;
    if (s == 0.0) {
        const std::uint8_t c = colorTrunc(l * 255.0);
        return rgb_t(c, c, c);
    }
    // Hue 120 with s = 1 and l = 0.5 gives q = 1 and p = 0, hence (0, 255, 0).
    const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double p = 2.0 * l - q;
    const double h = v.h / 360.0;
    return rgb_t(colorTrunc(hslChannel(p, q, h + 1.0 / 3.0) * 255.0), colorTrunc(hslChannel(p, q, h) * 255.0),
                 colorTrunc(hslChannel(p, q, h - 1.0 / 3.0) * 255.0));
}

rgb_t hsv2rgb(const hsv_t &v)
{
    if (v.h >= 360)
        return rgb_t();
    const double c = (v.v / 100.0) * (v.s / 100.0);
    // x is the middle channel: hue 90 at full saturation and value gives x = 0.5 and the result
    // (127, 255, 0).
    const double x = c * (1.0 - std::fabs(std::fmod(v.h / 60.0, 2.0) - 1.0));
    const double m = v.v / 100.0 - c;
    double r, g, b;
    if (v.h < 60) {
        r = c, g = x, b = 0;
    } else if (v.h < 120) {
        r = x, g = c, b = 0;
    } else if (v.h < 180) {
        r = 0, g = c, b = x;
    } else if (v.h < 240) {
        r = 0, g = x, b = c;
    } else if (v.h < 300) {
        r = x, g = 0, b = c;
    } else {
        r = c, g = 0, b = x;
    }
    return rgb_t(colorTrunc((r + m) * 255.0), colorTrunc((g + m) * 255.0), colorTrunc((b + m) * 255.0));
}

unsigned char colorGrayLevel(const rgb_t &v)
{
    // The weights add up to 1, so the sum stays in byte range; (10, 20, 30) gives 18.15, stored as
    // 18.
    return colorTrunc(0.587 * v.g + 0.299 * v.r + 0.114 * v.b);
}

// No recursion arises, because cmy2cmyk builds its result with the four-value constructor.
cmyk_t::cmyk_t(const cmy_t &cmy) : cmyk_t(cmy2cmyk(cmy)) {}

} // namespace utils
