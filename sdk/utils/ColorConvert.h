#pragma once

#include "ColorTypes.h"
#include "UtilsExport.h"

namespace utils {

// Alpha composes over white.
UTILS_API rgb_t rgba2rgb(const rgba_t &v);
UTILS_API cmy_t rgb2cmy(const rgb_t &v);
UTILS_API rgb_t cmy2rgb(const cmy_t &v);
UTILS_API cmyk_t rgb2cmyk(const rgb_t &v);
UTILS_API cmyk_t cmy2cmyk(const cmy_t &v);
UTILS_API rgb_t cmyk2rgb(const cmyk_t &v);
UTILS_API cmy_t cmyk2cmy(const cmyk_t &v);
// The spread is max - min + 1, so saturation can come out above 100 for very dark or very
// light colours; it is clamped to 100, as are lightness and value.
UTILS_API hsl_t rgb2hsl(const rgb_t &v);
UTILS_API hsv_t rgb2hsv(const rgb_t &v);
UTILS_API rgb_t hsl2rgb(const hsl_t &v);
// A hue of 360 or more gives black.
UTILS_API rgb_t hsv2rgb(const hsv_t &v);

// The luma of an RGB triple, truncated.
unsigned char colorGrayLevel(const rgb_t &v);

} // namespace utils
