#pragma once

#include "ColorTypes.h"
#include "UtilsExport.h"
#include "debug/SdkError.h"

#include <cstdint>

namespace utils {

// One colour: its model and the values in that model. The accessors convert through RGB;
// the in-place conversions set err to 0x260000 for a gray colour (gray has no way back) and to
// 0x230000 when no colour is stored, leaving the object unchanged.
class UTILS_API Color
{
public:
    Color();
    Color(color_modes mode, color_values values);

    static Color from_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    static Color from_rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
    static Color from_cmy(std::uint8_t c, std::uint8_t m, std::uint8_t y);
    static Color from_cmyk(std::uint8_t c, std::uint8_t m, std::uint8_t y, std::uint8_t k);
    static Color from_hsl(std::uint16_t h, std::uint8_t s, std::uint8_t l);
    static Color from_hsv(std::uint16_t h, std::uint8_t s, std::uint8_t v);

    unsigned char grayValue() const;
    rgb_t rgbValue() const;
    rgba_t rgbaValue() const;
    cmy_t cmyValue() const;
    cmyk_t cmykValue() const;
    hsl_t hslValue() const;
    hsv_t hsvValue() const;

    Color &toGray(SdkError &err);
    Color &toRGB(SdkError &err);
    Color &toRGBA(SdkError &err);
    Color &toCMY(SdkError &err);
    Color &toCMYK(SdkError &err);
    Color &toHSL(SdkError &err);
    Color &toHSV(SdkError &err);
    Color toGray(SdkError &err) const;
    Color toRGB(SdkError &err) const;
    Color toRGBA(SdkError &err) const;
    Color toCMY(SdkError &err) const;
    Color toCMYK(SdkError &err) const;
    Color toHSL(SdkError &err) const;
    Color toHSV(SdkError &err) const;

    static const Color Transparent;
    static const Color White;
    static const Color Black;
    static const Color Gray;
    static const Color Red;
    static const Color Green;
    static const Color Blue;
    static const Color Yellow;
    static const Color Cyan;

private:
    // Runs the conversion steps; true when the values are to change to the target's.
    bool convertible(color_modes target, SdkError &err) const;

    color_modes m_mode;
    color_values m_values;
};

} // namespace utils
