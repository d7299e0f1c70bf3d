// Colour models and their conversions, with expected values worked out by hand from the
// formulas (truncation after the rounding constant, spread max - min + 1).
#include "Color.h"
#include "ColorConvert.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace utils;

namespace {

std::string show(const rgb_t &v)
{
    return std::to_string(v.r) + "," + std::to_string(v.g) + "," + std::to_string(v.b);
}
std::string show(const rgba_t &v)
{
    return show(rgb_t(v.r, v.g, v.b)) + "," + std::to_string(v.a);
}
std::string show(const cmy_t &v)
{
    return std::to_string(v.c) + "," + std::to_string(v.m) + "," + std::to_string(v.y);
}
std::string show(const cmyk_t &v)
{
    return show(cmy_t(v.c, v.m, v.y)) + "," + std::to_string(v.k);
}
std::string show(const hsl_t &v)
{
    return std::to_string(v.h) + "," + std::to_string(v.s) + "," + std::to_string(v.l);
}
std::string show(const hsv_t &v)
{
    return std::to_string(v.h) + "," + std::to_string(v.s) + "," + std::to_string(v.v);
}

struct ConversionCase
{
    const char *name;
    std::function<std::string()> convert;
    const char *expected;
};

} // namespace

TEST(ColorConvert, FreeFunctionsGiveTheHandWorkedValues)
{
    const std::vector<ConversionCase> cases = {
        {"rgba2rgb black at half opacity", [] { return show(rgba2rgb(rgba_t(0, 0, 0, 50))); }, "127,127,127"},
        {"rgba2rgb fully transparent", [] { return show(rgba2rgb(rgba_t(0, 0, 0, 0))); }, "255,255,255"},
        {"rgba2rgb opaque", [] { return show(rgba2rgb(rgba_t(10, 20, 30, 100))); }, "10,20,30"},
        {"rgb2cmy", [] { return show(rgb2cmy(rgb_t(10, 20, 30))); }, "245,235,225"},
        {"cmy2rgb", [] { return show(cmy2rgb(cmy_t(245, 235, 225))); }, "10,20,30"},
        {"rgb2cmyk white", [] { return show(rgb2cmyk(rgb_t(255, 255, 255))); }, "0,0,0,0"},
        {"rgb2cmyk black", [] { return show(rgb2cmyk(rgb_t(0, 0, 0))); }, "0,0,0,255"},
        {"rgb2cmyk red", [] { return show(rgb2cmyk(rgb_t(255, 0, 0))); }, "0,255,255,0"},
        {"cmy2cmyk full ink", [] { return show(cmy2cmyk(cmy_t(255, 255, 255))); }, "0,0,0,255"},
        // k = 100; (50 * 255 / 155) = 82.3, (100 * 255 / 155) = 164.5
        {"cmy2cmyk mixed", [] { return show(cmy2cmyk(cmy_t(100, 150, 200))); }, "0,82,164,100"},
        {"cmyk_t from cmy_t converts", [] { return show(cmyk_t(cmy_t(100, 150, 200))); }, "0,82,164,100"},
        {"cmyk_t from cmy_t and k keeps", [] { return show(cmyk_t(cmy_t(1, 2, 3), 4)); }, "1,2,3,4"},
        {"cmyk2rgb no ink", [] { return show(cmyk2rgb(cmyk_t(0, 0, 0, 0))); }, "255,255,255"},
        {"cmyk2rgb all black", [] { return show(cmyk2rgb(cmyk_t(0, 0, 0, 255))); }, "0,0,0"},
        // 155 * 204 / 255 = 124, 255 * 204 / 255 = 204
        {"cmyk2rgb mixed", [] { return show(cmyk2rgb(cmyk_t(100, 0, 0, 51))); }, "124,204,204"},
        {"cmyk2cmy no ink", [] { return show(cmyk2cmy(cmyk_t(0, 0, 0, 0))); }, "0,0,0"},
        {"cmyk2cmy mixed", [] { return show(cmyk2cmy(cmyk_t(100, 0, 0, 51))); }, "131,51,51"},
        {"rgb2hsl red", [] { return show(rgb2hsl(rgb_t(255, 0, 0))); }, "0,100,50"},
        {"rgb2hsl blue", [] { return show(rgb2hsl(rgb_t(0, 0, 255))); }, "240,100,50"},
        // hue 100 * 60 / 256 + 240.5 = 263.9; l (0 + 255) * 50 / 255 + 0.5 = 50.5
        {"rgb2hsl violet", [] { return show(rgb2hsl(rgb_t(100, 0, 255))); }, "263,100,50"},
        {"rgb2hsl mid gray", [] { return show(rgb2hsl(rgb_t(128, 128, 128))); }, "0,0,50"},
        {"rgb2hsl white", [] { return show(rgb2hsl(rgb_t(255, 255, 255))); }, "0,0,100"},
        {"rgb2hsl near white clamps s", [] { return show(rgb2hsl(rgb_t(255, 255, 254))); }, "30,100,100"},
        {"rgb2hsl darkest red", [] { return show(rgb2hsl(rgb_t(1, 0, 0))); }, "0,0,0"},
        {"rgb2hsv green", [] { return show(rgb2hsv(rgb_t(0, 255, 0))); }, "120,100,100"},
        {"rgb2hsv black", [] { return show(rgb2hsv(rgb_t(0, 0, 0))); }, "0,0,0"},
        // spread 2 over max 1 would be 200
        {"rgb2hsv darkest red clamps s", [] { return show(rgb2hsv(rgb_t(1, 0, 0))); }, "0,100,0"},
        // -1 * 60 / 256 + 360.5 = 360.27: the hue is not wrapped
        {"rgb2hsv hue keeps 360", [] { return show(rgb2hsv(rgb_t(255, 0, 1))); }, "360,100,100"},
        {"hsl2rgb gray", [] { return show(hsl2rgb(hsl_t(0, 0, 50))); }, "127,127,127"},
        {"hsl2rgb red", [] { return show(hsl2rgb(hsl_t(0, 100, 50))); }, "255,0,0"},
        {"hsl2rgb green", [] { return show(hsl2rgb(hsl_t(120, 100, 50))); }, "0,255,0"},
        {"hsv2rgb orange", [] { return show(hsv2rgb(hsv_t(30, 100, 100))); }, "255,127,0"},
        {"hsv2rgb blue", [] { return show(hsv2rgb(hsv_t(240, 100, 100))); }, "0,0,255"},
        {"hsv2rgb white", [] { return show(hsv2rgb(hsv_t(0, 0, 100))); }, "255,255,255"},
        {"hsv2rgb hue 360", [] { return show(hsv2rgb(hsv_t(360, 100, 100))); }, "0,0,0"},
    };
    for (const ConversionCase &c : cases)
        EXPECT_EQ(c.convert(), c.expected) << c.name;
}

TEST(Color, AccessorsConvertFromTheStoredModel)
{
    const Color gray(ColorMode_Gray, color_values(200));
    const Color none(static_cast<color_modes>(0), color_values(rgba_t(1, 2, 3, 4)));
    const Color nine(static_cast<color_modes>(9), color_values(rgba_t(1, 2, 3, 4)));
    const std::vector<ConversionCase> cases = {
        {"default rgba", [] { return show(Color().rgbaValue()); }, "255,255,255,0"},
        {"default rgb", [] { return show(Color().rgbValue()); }, "255,255,255"},
        {"default gray", [] { return std::to_string(Color().grayValue()); }, "255"},
        {"rgb as rgba", [] { return show(Color::from_rgb(10, 20, 30).rgbaValue()); }, "10,20,30,100"},
        // 0.299 * 255 = 76.2
        {"gray level of red", [] { return std::to_string(Color::from_rgb(255, 0, 0).grayValue()); }, "76"},
        // 127 composed over white; the weighted sum in double is 126.99999...
        {"gray level of rgba", [] { return std::to_string(Color::from_rgba(0, 0, 0, 50).grayValue()); }, "126"},
        {"gray byte", [&] { return std::to_string(gray.grayValue()); }, "200"},
        {"gray as rgba", [&] { return show(gray.rgbaValue()); }, "0,0,0,100"},
        {"gray as hsv", [&] { return show(gray.hsvValue()); }, "0,0,0"},
        {"no mode as gray", [&] { return std::to_string(none.grayValue()); }, "0"},
        {"no mode as rgba", [&] { return show(none.rgbaValue()); }, "0,0,0,100"},
        {"mode 9 as cmyk", [&] { return show(nine.cmykValue()); }, "0,0,0,0"},
        {"cmyk as rgb", [] { return show(Color::from_cmyk(0, 255, 255, 0).rgbValue()); }, "255,0,0"},
        {"cmyk as cmy", [] { return show(Color::from_cmyk(100, 0, 0, 51).cmyValue()); }, "131,51,51"},
        {"cmy as cmyk", [] { return show(Color::from_cmy(100, 150, 200).cmykValue()); }, "0,82,164,100"},
        {"hsl as cmy", [] { return show(Color::from_hsl(0, 100, 50).cmyValue()); }, "0,255,255"},
        {"hsl as hsl", [] { return show(Color::from_hsl(400, 7, 8).hslValue()); }, "400,7,8"},
        {"hsv as hsl", [] { return show(Color::from_hsv(120, 100, 100).hslValue()); }, "120,100,50"},
        {"hsl as hsv", [] { return show(Color::from_hsl(120, 100, 50).hsvValue()); }, "120,100,100"},
        {"rgba over white as cmyk", [] { return show(Color::from_rgba(255, 0, 0, 100).cmykValue()); }, "0,255,255,0"},
    };
    for (const ConversionCase &c : cases)
        EXPECT_EQ(c.convert(), c.expected) << c.name;
}

TEST(Color, NamedColoursAreOpaqueRgbaExceptTransparent)
{
    const struct
    {
        const char *name;
        const Color &color;
        const char *rgba;
    } cases[] = {
        {"Transparent", Color::Transparent, "255,255,255,0"}, {"White", Color::White, "255,255,255,100"},
        {"Black", Color::Black, "0,0,0,100"},                 {"Gray", Color::Gray, "190,190,190,100"},
        {"Red", Color::Red, "255,0,0,100"},                   {"Green", Color::Green, "0,255,0,100"},
        {"Blue", Color::Blue, "0,0,255,100"},                 {"Yellow", Color::Yellow, "255,255,0,100"},
        {"Cyan", Color::Cyan, "0,255,255,100"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(show(c.color.rgbaValue()), c.rgba) << c.name;
}

TEST(Color, InPlaceConversionChangesModelOrReportsWhyNot)
{
    SdkError err = SdkError_Failed;
    Color c = Color::Transparent;
    c.toRGB(err);
    EXPECT_EQ(err, SdkError_Ok);
    // Now stored as rgb: the opacity is gone.
    EXPECT_EQ(show(c.rgbaValue()), "255,255,255,100");

    err = SdkError_Failed;
    c.toRGB(err);
    EXPECT_EQ(err, SdkError_Ok) << "the same mode is no error";

    Color red = Color::Red;
    red.toGray(err);
    EXPECT_EQ(err, SdkError_Ok);
    EXPECT_EQ(red.grayValue(), 76);
    red.toHSV(err);
    EXPECT_EQ(err, SdkError_WrongMode);
    EXPECT_EQ(red.grayValue(), 76);
    EXPECT_EQ(show(red.rgbValue()), "0,0,0") << "still gray";

    Color none(static_cast<color_modes>(0), color_values(rgba_t(1, 2, 3, 4)));
    none.toCMYK(err);
    EXPECT_EQ(err, SdkError_NotPrepared);
    none.toGray(err);
    EXPECT_EQ(err, SdkError_NotPrepared);

    Color hsv = Color::from_hsv(30, 100, 100);
    hsv.toCMY(err).toRGB(err);
    EXPECT_EQ(err, SdkError_Ok);
    EXPECT_EQ(show(hsv.rgbValue()), "255,127,0");
}

TEST(Color, ConstConversionReturnsACopy)
{
    SdkError err = SdkError_Failed;
    const Color transparent;
    const Color rgb = transparent.toRGB(err);
    EXPECT_EQ(err, SdkError_Ok);
    EXPECT_EQ(show(rgb.rgbaValue()), "255,255,255,100");
    EXPECT_EQ(show(transparent.rgbaValue()), "255,255,255,0");

    const Color gray(ColorMode_Gray, color_values(9));
    const Color same = gray.toHSL(err);
    EXPECT_EQ(err, SdkError_WrongMode);
    EXPECT_EQ(same.grayValue(), 9);
}
