#include "ShapeFileNumbers.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct RealCase
{
    const char *text;
    bool ok;
    float value;
};

// The quick reader of plain numbers and Qt's parser behind it must agree on every form.
TEST(ShapeFileNumbersTest, RealsReadAsTheFilesWriteThem)
{
    const RealCase cases[] = {
        {"1.5", true, 1.5f},
        {" 2 ", true, 2.0f},
        {"+3", true, 3.0f},
        {"-0.25", true, -0.25f},
        {"1e3", true, 1000.0f},
        {".5", true, 0.5f},
        {"+-3", false, 0.0f},
        {"++3", false, 0.0f},
        {"+", false, 0.0f},
        {"", false, 0.0f},
        {"abc", false, 0.0f},
        {"1,5", false, 0.0f},
        {"1.5x", false, 0.0f},
        {"inf", false, 0.0f},
        {"nan", false, 0.0f},
        {"3.5e39", false, 0.0f},   // beyond float
        {"0x10", false, 0.0f},
    };
    for (const RealCase &c : cases) {
        float v = -99.0f;
        EXPECT_EQ(ShapeFileNumbers::parseReal(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(ShapeFileNumbers::toReal(QString::fromLatin1(c.text)), c.ok ? c.value : 0.0f) << c.text;
    }
    // A long form still reads through the general parser.
    EXPECT_EQ(ShapeFileNumbers::toReal(QStringLiteral("1.00000000000000000000000000000000000")), 1.0f);
    // Full-width digits are no number to the quick reader; whatever Qt makes of them stays finite.
    EXPECT_TRUE(std::isfinite(ShapeFileNumbers::toReal(QString::fromUtf8("\xef\xbc\x91"))));
    // A negative zero reads as zero, so that a save after a load writes the same bytes.
    EXPECT_FALSE(std::signbit(ShapeFileNumbers::toReal(QStringLiteral("-0"))));
}

TEST(ShapeFileNumbersTest, IntegersReadAsTheFilesWriteThem)
{
    const struct
    {
        const char *text;
        bool ok;
        int value;
    } cases[] = {
        {"12", true, 12},      {" -7 ", true, -7},     {"+7", true, 7},
        {"2147483647", true, 2147483647},              {"2147483648", false, 0},
        {"1.5", false, 0},     {"0x10", false, 0},     {"+-1", false, 0},
        {"", false, 0},
    };
    for (const auto &c : cases) {
        int v = -99;
        EXPECT_EQ(ShapeFileNumbers::parseInt(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(v, c.value) << c.text;
    }
}

} // namespace
