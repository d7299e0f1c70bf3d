#pragma once

#include "UtilsExport.h"

#include <cstdint>

namespace utils {

// Channel records of the colour models. Alpha is an opacity in percent; hue in degrees, the
// saturation, lightness and value in percent.
struct rgb_t
{
    std::uint8_t r = 0, g = 0, b = 0;
    rgb_t() = default;
    rgb_t(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_) : r(r_), g(g_), b(b_) {}
};

struct rgba_t
{
    std::uint8_t r = 0, g = 0, b = 0, a = 100;
    rgba_t() = default;
    rgba_t(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    rgba_t(const rgb_t &rgb, std::uint8_t a_) : r(rgb.r), g(rgb.g), b(rgb.b), a(a_) {}
};

struct cmy_t
{
    std::uint8_t c = 0, m = 0, y = 0;
    cmy_t() = default;
    cmy_t(std::uint8_t c_, std::uint8_t m_, std::uint8_t y_) : c(c_), m(m_), y(y_) {}
};

struct UTILS_API cmyk_t
{
    std::uint8_t c = 0, m = 0, y = 0, k = 0;
    cmyk_t() = default;
    cmyk_t(std::uint8_t c_, std::uint8_t m_, std::uint8_t y_, std::uint8_t k_) : c(c_), m(m_), y(y_), k(k_) {}
    cmyk_t(const cmy_t &cmy, std::uint8_t k_) : c(cmy.c), m(cmy.m), y(cmy.y), k(k_) {}
    // Converts with cmy2cmyk.
    explicit cmyk_t(const cmy_t &cmy);
};

struct hsl_t
{
    std::uint16_t h = 0;
    std::uint8_t s = 0, l = 0;
    hsl_t() = default;
    hsl_t(std::uint16_t h_, std::uint8_t s_, std::uint8_t l_) : h(h_), s(s_), l(l_) {}
};

struct hsv_t
{
    std::uint16_t h = 0;
    std::uint8_t s = 0, v = 0;
    hsv_t() = default;
    hsv_t(std::uint16_t h_, std::uint8_t s_, std::uint8_t v_) : h(h_), s(s_), v(v_) {}
};

// The four bytes of any one model's record, or one gray byte.
union color_values
{
    std::uint8_t bytes[4];
    std::uint8_t gray;
    rgb_t rgb;
    rgba_t rgba;
    cmy_t cmy;
    cmyk_t cmyk;
    hsl_t hsl;
    hsv_t hsv;

    color_values() : bytes{0, 0, 0, 0} {}
    explicit color_values(std::uint8_t grayByte) : bytes{grayByte, 0, 0, 0} {}
    color_values(const rgb_t &v) : rgb(v) {}
    color_values(const rgba_t &v) : rgba(v) {}
    color_values(const cmy_t &v) : cmy(v) {}
    color_values(const cmyk_t &v) : cmyk(v) {}
    color_values(const hsl_t &v) : hsl(v) {}
    color_values(const hsv_t &v) : hsv(v) {}
};
static_assert(sizeof(color_values) == 4, "a colour's values are four bytes");

// Any value outside 1 to 7 is no colour.
enum color_modes : std::uint8_t {
    ColorMode_None = 0,
    ColorMode_Gray = 1,
    ColorMode_Rgb = 2,
    ColorMode_Rgba = 3,
    ColorMode_Cmy = 4,
    ColorMode_Cmyk = 5,
    ColorMode_Hsl = 6,
    ColorMode_Hsv = 7,
};

} // namespace utils
