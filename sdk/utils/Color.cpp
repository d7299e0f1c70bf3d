#include "Color.h"

#include "ColorConvert.h"

namespace utils {

const Color Color::Transparent(ColorMode_Rgba, rgba_t(255, 255, 255, 0));
const Color Color::White(ColorMode_Rgba, rgba_t(255, 255, 255, 100));
const Color Color::Black(ColorMode_Rgba, rgba_t(0, 0, 0, 100));
const Color Color::Gray(ColorMode_Rgba, rgba_t(190, 190, 190, 100));
const Color Color::Red(ColorMode_Rgba, rgba_t(255, 0, 0, 100));
const Color Color::Green(ColorMode_Rgba, rgba_t(0, 255, 0, 100));
const Color Color::Blue(ColorMode_Rgba, rgba_t(0, 0, 255, 100));
const Color Color::Yellow(ColorMode_Rgba, rgba_t(255, 255, 0, 100));
const Color Color::Cyan(ColorMode_Rgba, rgba_t(0, 255, 255, 100));

// Not a copy of Transparent: a Color made during static start-up must not depend on the
// order in which the constants are made.
Color::Color() : m_mode(ColorMode_Rgba), m_values(rgba_t(255, 255, 255, 0)) {}

Color::Color(color_modes mode, color_values values) : m_mode(mode), m_values(values) {}

Color Color::from_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return Color(ColorMode_Rgb, rgb_t(r, g, b));
}

Color Color::from_rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    return Color(ColorMode_Rgba, rgba_t(r, g, b, a));
}

Color Color::from_cmy(std::uint8_t c, std::uint8_t m, std::uint8_t y)
{
    return Color(ColorMode_Cmy, cmy_t(c, m, y));
}

Color Color::from_cmyk(std::uint8_t c, std::uint8_t m, std::uint8_t y, std::uint8_t k)
{
    return Color(ColorMode_Cmyk, cmyk_t(c, m, y, k));
}

Color Color::from_hsl(std::uint16_t h, std::uint8_t s, std::uint8_t l)
{
    return Color(ColorMode_Hsl, hsl_t(h, s, l));
}

Color Color::from_hsv(std::uint16_t h, std::uint8_t s, std::uint8_t v)
{
    return Color(ColorMode_Hsv, hsv_t(h, s, v));
}

unsigned char Color::grayValue() const
{
    if (m_mode == ColorMode_Gray)
        return m_values.gray;
    if (m_mode < ColorMode_Rgb || m_mode > ColorMode_Hsv)
        return 0;
    return colorGrayLevel(rgbValue());
}

rgb_t Color::rgbValue() const
{
    switch (m_mode) {
    case ColorMode_Rgb:
        return m_values.rgb;
    case ColorMode_Rgba:
        return rgba2rgb(m_values.rgba);
    case ColorMode_Cmy:
        return cmy2rgb(m_values.cmy);
    case ColorMode_Cmyk:
        return cmyk2rgb(m_values.cmyk);
    case ColorMode_Hsl:
        return hsl2rgb(m_values.hsl);
    case ColorMode_Hsv:
        return hsv2rgb(m_values.hsv);
    default:
        return rgb_t();
    }
}

rgba_t Color::rgbaValue() const
{
    if (m_mode == ColorMode_Rgba)
        return m_values.rgba;
    return rgba_t(rgbValue(), 100);
}

cmy_t Color::cmyValue() const
{
    if (m_mode == ColorMode_Cmy)
        return m_values.cmy;
    if (m_mode == ColorMode_Cmyk)
        return cmyk2cmy(m_values.cmyk);
    if (m_mode < ColorMode_Rgb || m_mode > ColorMode_Hsv)
        return cmy_t();
    return rgb2cmy(rgbValue());
}

cmyk_t Color::cmykValue() const
{
    if (m_mode == ColorMode_Cmyk)
        return m_values.cmyk;
    if (m_mode == ColorMode_Cmy)
        return cmy2cmyk(m_values.cmy);
    if (m_mode < ColorMode_Rgb || m_mode > ColorMode_Hsv)
        return cmyk_t();
    return rgb2cmyk(rgbValue());
}

hsl_t Color::hslValue() const
{
    if (m_mode == ColorMode_Hsl)
        return m_values.hsl;
    if (m_mode < ColorMode_Rgb || m_mode > ColorMode_Hsv)
        return hsl_t();
    return rgb2hsl(rgbValue());
}

hsv_t Color::hsvValue() const
{
    if (m_mode == ColorMode_Hsv)
        return m_values.hsv;
    if (m_mode < ColorMode_Rgb || m_mode > ColorMode_Hsv)
        return hsv_t();
    return rgb2hsv(rgbValue());
}

bool Color::convertible(color_modes target, SdkError &err) const
{
    err = SdkError_Ok;
    if (m_mode == target)
        return false;
    if (m_mode == ColorMode_Gray) {
        err = SdkError_WrongMode;
        return false;
    }
    if (m_mode < ColorMode_Gray || m_mode > ColorMode_Hsv) {
        err = SdkError_NotPrepared;
        return false;
    }
    return true;
}

Color &Color::toGray(SdkError &err)
{
    if (convertible(ColorMode_Gray, err))
        *this = Color(ColorMode_Gray, color_values(grayValue()));
    return *this;
}

Color &Color::toRGB(SdkError &err)
{
    if (convertible(ColorMode_Rgb, err))
        *this = Color(ColorMode_Rgb, rgbValue());
    return *this;
}

Color &Color::toRGBA(SdkError &err)
{
    if (convertible(ColorMode_Rgba, err))
        *this = Color(ColorMode_Rgba, rgbaValue());
    return *this;
}

Color &Color::toCMY(SdkError &err)
{
    if (convertible(ColorMode_Cmy, err))
        *this = Color(ColorMode_Cmy, cmyValue());
    return *this;
}

Color &Color::toCMYK(SdkError &err)
{
    if (convertible(ColorMode_Cmyk, err))
        *this = Color(ColorMode_Cmyk, cmykValue());
    return *this;
}

Color &Color::toHSL(SdkError &err)
{
    if (convertible(ColorMode_Hsl, err))
        *this = Color(ColorMode_Hsl, hslValue());
    return *this;
}

Color &Color::toHSV(SdkError &err)
{
    if (convertible(ColorMode_Hsv, err))
        *this = Color(ColorMode_Hsv, hsvValue());
    return *this;
}

Color Color::toGray(SdkError &err) const
{
    Color copy(*this);
    return copy.toGray(err);
}

Color Color::toRGB(SdkError &err) const
{
    Color copy(*this);
    return copy.toRGB(err);
}

Color Color::toRGBA(SdkError &err) const
{
    Color copy(*this);
    return copy.toRGBA(err);
}

Color Color::toCMY(SdkError &err) const
{
    Color copy(*this);
    return copy.toCMY(err);
}

Color Color::toCMYK(SdkError &err) const
{
    Color copy(*this);
    return copy.toCMYK(err);
}

Color Color::toHSL(SdkError &err) const
{
    Color copy(*this);
    return copy.toHSL(err);
}

Color Color::toHSV(SdkError &err) const
{
    Color copy(*this);
    return copy.toHSV(err);
}

} // namespace utils
