/*
 * Checks the integer and floating-point metrics of a text font in two settings: a hand-made SHX
 * font, where the expected numbers follow from glyph units, and a system font, where Qt's own
 * metrics are the reference. The two helpers build a font at a given pixel size, and the tests
 * wrap it in TextFontMetrics, TextFontMetricsF or both. SHX results scale by pixel size over cap
 * height, so at 21 pixels one unit of the basic font is one pixel.
 */
#include "ShxFontFixtures.h"

#include "TextFontMetrics.h"
#include "TextFontMetricsF.h"
#include "ZTFont.h"

#include <gtest/gtest.h>

using namespace ShxFixtures;

namespace {

ZTFont shxAtSize(int px, const QVector<Def> &defs = basicGlyphs())
{
    ZTFont f;
    f.kind = ZTFont::Kind_Shx;
    f.shx.checkHeader(shapeFont(defs, QStringLiteral("M")));
    f.setPixelSize(px);
    return f;
}

ZTFont dejaVu()
{
    ZTFont f;
    f.family = f.name = QStringLiteral("DejaVu Sans");
    f.font = QFont(f.family);
    f.setPixelSize(100);
    return f;
}

} // namespace

TEST(TextFontMetricsShx, SizeFortyOfCapTwentyOneDescentSeven)
{
    const ZTFont f = shxAtSize(40);
    const TextFontMetrics m(f);
    EXPECT_EQ(m.ascent(), 40);
    EXPECT_EQ(m.capHeight(), 40);
    // The exact descent is 7 · 40 / 21 = 13.33; the integer metrics give 13, and the height adds
    // up as 40 + 13.
    EXPECT_EQ(m.descent(), 13);
    EXPECT_EQ(m.height(), 53);
    EXPECT_EQ(FontStrikeOutPos(m), 20);
    const TextFontMetricsF mf(f);
    EXPECT_NEAR(mf.ascent(), 40.0, 1e-4);
    EXPECT_NEAR(mf.lineSpacing(), 40.0 + 40.0 / 3.0 + 16.0 / 3.0, 1e-4);
    EXPECT_NEAR(FontStrikeOutPosF(mf), 20.0, 1e-5);
    // "X" is 24 units wide: 24 · 40 / 21.
    EXPECT_NEAR(mf.width(QStringLiteral("XX")), 2 * 24 * 40.0 / 21.0, 1e-3);
    EXPECT_NEAR(mf.width(QStringLiteral("XX"), 1), 24 * 40.0 / 21.0, 1e-3);
    // 24 · 40 / 21 = 45.71, so the integer width is rounded to nearest and not cut off at 45.
    EXPECT_EQ(m.width(QStringLiteral("XX"), 1), 46);
    EXPECT_DOUBLE_EQ(mf.horizontalAdvance(QStringLiteral("XX")), mf.width(QStringLiteral("XX")));
    EXPECT_EQ(m.charWidth(QLatin1Char('?')), 0);
}

TEST(TextFontMetricsShx, NoCapHeightGivesZeros)
{
    const ZTFont f = shxAtSize(40, {glyph('I', {8, 0, 21})});
    const TextFontMetrics m(f);
    EXPECT_EQ(m.ascent(), 0);
    EXPECT_EQ(m.capHeight(), 0);
    EXPECT_EQ(m.descent(), 0);
    EXPECT_EQ(m.height(), 0);
    // With no cap height the sizes collapse to 0, but the strike-out position still comes out as
    // 1, here and in the floating-point form.
    EXPECT_EQ(FontStrikeOutPos(m), 1);
    const TextFontMetricsF mf(f);
    EXPECT_DOUBLE_EQ(mf.lineSpacing(), 0.0);
    EXPECT_DOUBLE_EQ(FontStrikeOutPosF(mf), 1.0);
}

TEST(TextFontMetricsShx, MeasuringLeavesTheFontUntouched)
{
    ZTFont f = shxAtSize(21);
    // A point other than the origin, set before the metrics are made, shows up a measurement that
    // moves or resets it.
    f.shx.currentPoint = Point2(5, 5);
    const TextFontMetricsF mf(f);
    mf.width(QStringLiteral("XjX"));
    EXPECT_EQ(mf.font.shx.currentPoint, Point2(5, 5));
}

TEST(TextFontMetricsWidthZero, SystemGivesNothingShxTheWholeText)
{
    const QString text = QStringLiteral("XX");
    const ZTFont sys = dejaVu();
    // A length of 0 means no characters for a system font but no limit for an SHX font: 2 · 24
    // units at 21 pixels give 48.
    EXPECT_EQ(TextFontMetrics(sys).width(text, 0), 0);
    EXPECT_DOUBLE_EQ(TextFontMetricsF(sys).width(text, 0), 0.0);
    const ZTFont shx = shxAtSize(21);
    EXPECT_EQ(TextFontMetrics(shx).width(text, 0), 48);
    EXPECT_DOUBLE_EQ(TextFontMetricsF(shx).width(text, 0), 48.0);
}

TEST(TextFontMetricsSystem, AdvanceAgainstInkedExtent)
{
    const ZTFont f = dejaVu();
    const TextFontMetricsF mf(f);
    const QFontMetricsF qt(f.font);
    // A blank has an advance but no ink; "l" has side bearings.
    EXPECT_DOUBLE_EQ(mf.width(QStringLiteral("l ")), qt.horizontalAdvance(QStringLiteral("l ")));
    EXPECT_LT(mf.horizontalAdvance(QStringLiteral("l ")), mf.width(QStringLiteral("l ")));
    // The names run against Qt's: width() is Qt's advance, while horizontalAdvance() is the width
    // of the inked box.
    EXPECT_DOUBLE_EQ(mf.horizontalAdvance(QStringLiteral("l ")),
                     qt.tightBoundingRect(QStringLiteral("l ")).width());
    EXPECT_DOUBLE_EQ(mf.width(QStringLiteral("ll"), 1), qt.horizontalAdvance(QStringLiteral("l")));
    EXPECT_DOUBLE_EQ(mf.lineSpacing(), qt.lineSpacing());
    const TextFontMetrics m(f);
    EXPECT_EQ(m.width(QStringLiteral("ll"), 1), QFontMetrics(f.font).horizontalAdvance(QStringLiteral("l")));
    EXPECT_LT(m.horizontalAdvance(QStringLiteral("l ")), m.width(QStringLiteral("l ")));
}
