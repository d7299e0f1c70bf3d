/*
 * Checks that font records and the registry holding them keep system fonts and SHX fonts apart
 * while both are looked up by name. The registry stores a font twice, in a common list and in a
 * map for its kind; lookups ignore case and go through the maps, and several tests compare the two
 * views. Two helpers build records by hand for the lookup tests. The filling tests load real
 * system fonts and SHX files written to a temporary folder, with a predicate that chooses which
 * fonts start out hidden.
 */
#include "ShxFontFixtures.h"

#include "FontRegistry.h"
#include "ShxFontList.h"
#include "ZTFont.h"

#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ShxFixtures;

namespace {

// kind keeps its default of 0, which is what marks a system font.
ZTFont systemFont(const QString &family)
{
    ZTFont f;
    f.family = family;
    f.name = family;
    f.font = QFont(family);
    return f;
}

// The base name is the key for lookups. The font's own name becomes the family, and the base name
// stands in when the font has none.
ZTFont shxFont(const QString &baseName, const QString &ownName = QString())
{
    ZTFont f;
    f.kind = ZTFont::Kind_Shx;
    f.name = baseName;
    f.family = ownName.isEmpty() ? baseName : ownName;
    f.shx = basicFont(ownName);
    return f;
}

} // namespace

// One set of setters serves both kinds. For an SHX record they write to the shx part and leave the
// QFont untouched.
TEST(ZTFontSetters, FollowTheKind)
{
    ZTFont shx = shxFont(QStringLiteral("romans"));
    const QFont before = shx.font;
    shx.setPixelSize(20);
    EXPECT_EQ(shx.font, before);
    EXPECT_EQ(shx.shx.size, 20);
    // The scale is the requested size over the fixture font's cap height of 21 units.
    EXPECT_FLOAT_EQ(shx.shx.scale, 20.0f / 21.0f);
    shx.setWeight(true);
    EXPECT_EQ(shx.font, before);
    shx.setStyle(1);
    shx.setLetterSpacing(QFont::AbsoluteSpacing, 2.5);
    EXPECT_EQ(shx.font, before);
    EXPECT_EQ(shx.shx.style, 1);
    EXPECT_FLOAT_EQ(shx.shx.letterSpacing, 2.5f);

    ZTFont sys = systemFont(QStringLiteral("DejaVu Sans"));
    sys.setPixelSize(20);
    EXPECT_EQ(sys.font.pixelSize(), 20);
    // Still the initial size: on a system font, setPixelSize does not reach the shx part.
    EXPECT_EQ(sys.shx.size, 100);
    sys.setWeight(true);
    // 75 is QFont::Bold.
    EXPECT_EQ(sys.font.weight(), 75);
    sys.setStyle(1);
    EXPECT_EQ(sys.font.style(), QFont::StyleItalic);
    EXPECT_EQ(sys.shx.style, 1); // the SHX part follows the style in both kinds
}

// The SHX font is added first, yet findFont returns the system font of the same name. An SHX font
// hidden behind a system name can be reached through shxFont.
TEST(FontRegistryLookup, CaseInsensitiveAndSystemFirst)
{
    FontRegistry r;
    r.addFont(shxFont(QStringLiteral("arial")));
    r.addFont(systemFont(QStringLiteral("Arial")));
    EXPECT_FALSE(r.findFont(QStringLiteral("ARIAL")).isShx());
    EXPECT_EQ(r.findFont(QStringLiteral("ARIAL")).family, QStringLiteral("Arial"));
    EXPECT_TRUE(r.shxFont(QStringLiteral("Arial")).isShx());
    EXPECT_TRUE(r.contains(QStringLiteral("aRiAl")));
    EXPECT_FALSE(r.contains(QStringLiteral("Helvetica")));
    // A failed lookup returns an empty record. Its kind, 0, is also that of a system font, so the
    // empty name is what tells a miss from a hit.
    const ZTFont none = r.findFont(QStringLiteral("Helvetica"));
    EXPECT_EQ(none.kind, 0);
    EXPECT_TRUE(none.name.isEmpty());
    EXPECT_TRUE(r.systemFont(QStringLiteral("romans")).name.isEmpty());
}

// romans and ROMANS share one map key, so the second replaces the first, while the list simply
// grows to two entries.
TEST(FontRegistryLookup, ReAddReplacesTheEntryButTheListKeepsBoth)
{
    FontRegistry r;
    r.addFont(shxFont(QStringLiteral("romans"), QStringLiteral("First")));
    r.addFont(shxFont(QStringLiteral("ROMANS"), QStringLiteral("Second")));
    EXPECT_EQ(r.shxFonts.size(), 1);
    EXPECT_EQ(r.shxFont(QStringLiteral("romans")).family, QStringLiteral("Second"));
    EXPECT_EQ(r.fonts.size(), 2);
    // rebuild leaves the registry empty; it does not fill it again.
    r.rebuild();
    EXPECT_TRUE(r.fonts.isEmpty());
    EXPECT_TRUE(r.shxFonts.isEmpty());
}

// The second argument picks the map: true for SHX fonts, false for system fonts. Hidden is a bit
// added to the kind, so an SHX font stays one while hidden, and clearHidden takes away just that
// bit. An unknown name changes nothing.
TEST(FontRegistryLookup, HiddenMarks)
{
    FontRegistry r;
    r.addFont(shxFont(QStringLiteral("romans")));
    r.addFont(systemFont(QStringLiteral("Mixed")));
    r.setHidden(QStringLiteral("nothere"), true);
    EXPECT_EQ(r.fonts.at(0).kind, ZTFont::Kind_Shx);
    r.setHidden(QStringLiteral("ROMANS"), true);
    EXPECT_EQ(r.shxFont(QStringLiteral("romans")).kind, ZTFont::Kind_Shx | ZTFont::Kind_Hidden);
    EXPECT_EQ(r.fonts.at(0).kind, ZTFont::Kind_Shx | ZTFont::Kind_Hidden);
    // A name not all in lower case is marked in its map only.
    r.setHidden(QStringLiteral("mixed"), false);
    EXPECT_EQ(r.systemFont(QStringLiteral("mixed")).kind, ZTFont::Kind_Hidden);
    EXPECT_EQ(r.fonts.at(1).kind, 0);
    r.clearHidden(QStringLiteral("romans"), true);
    EXPECT_EQ(r.shxFont(QStringLiteral("romans")).kind, ZTFont::Kind_Shx);
}

TEST(FontRegistryFill, SystemFontsAndWindowsNames)
{
    FontRegistry r;
    r.addFont(shxFont(QStringLiteral("romans")));
    r.fillSystemFonts(QFontDatabase::Any,
                      [](const ZTFont &f) { return f.name == QLatin1String("DejaVu Sans"); });
    // Filling in the system fonts keeps the SHX fonts that were already there.
    EXPECT_TRUE(r.hasShxFont(QStringLiteral("romans")));
    ASSERT_TRUE(r.hasSystemFont(QStringLiteral("DejaVu Sans")));
    EXPECT_EQ(r.systemFont(QStringLiteral("dejavu sans")).kind, ZTFont::Kind_Hidden);
    // No entry may sort before its predecessor; equal neighbours are allowed.
    for (int i = 1; i < r.fonts.size(); ++i)
        EXPECT_FALSE(FontLess(r.fonts.at(i), r.fonts.at(i - 1)));
    // The Windows names checked below are served by the Liberation fonts, so the rest of the test
    // means nothing without them.
    if (!r.hasSystemFont(QStringLiteral("Liberation Sans")))
        GTEST_SKIP() << "fonts-liberation2 is not installed";
    ASSERT_TRUE(r.hasSystemFont(QStringLiteral("Arial")));
    const ZTFont arial = r.findFont(QStringLiteral("arial"));
    EXPECT_EQ(arial.name, QStringLiteral("Arial"));
    // The record asks for Arial by name, and Qt resolves that request to Liberation Sans.
    EXPECT_EQ(arial.font.family(), QStringLiteral("Arial"));
    EXPECT_EQ(QFontInfo(arial.font).family(), QStringLiteral("Liberation Sans"));
    EXPECT_TRUE(r.hasSystemFont(QStringLiteral("Times New Roman")));
    EXPECT_TRUE(r.hasSystemFont(QStringLiteral("Courier New")));
}

TEST(FontRegistryFill, ShxFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile named(dir.filePath(QStringLiteral("romans.shx")));
    ASSERT_TRUE(named.open(QIODevice::WriteOnly));
    named.write(shapeFont(basicGlyphs(), QStringLiteral("Roman Simplex")));
    // Closing writes out the buffered bytes before the registry reads the folder.
    named.close();
    QFile plain(dir.filePath(QStringLiteral("plain.shx")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write(shapeFont(basicGlyphs()));
    plain.close();

    FontRegistry r;
    ShxFontList list;
    r.addFont(systemFont(QStringLiteral("Sys")));
    ASSERT_TRUE(r.reloadShxFonts(dir.path(), list,
                                 [](const ZTFont &f) { return f.name == QLatin1String("plain"); }));
    ASSERT_EQ(r.fonts.size(), 3);
    // Loading SHX fonts keeps the system font and its place at the front.
    EXPECT_EQ(r.fonts.at(0).name, QStringLiteral("Sys"));
    const ZTFont romans = r.shxFont(QStringLiteral("ROMANS"));
    EXPECT_EQ(romans.kind, ZTFont::Kind_Shx);
    EXPECT_EQ(romans.family, QStringLiteral("Roman Simplex"));
    EXPECT_FLOAT_EQ(romans.shx.capHeight, 21.0f);
    const ZTFont p = r.shxFont(QStringLiteral("plain"));
    EXPECT_EQ(p.family, QStringLiteral("plain"));
    EXPECT_EQ(p.kind, ZTFont::Kind_Shx | ZTFont::Kind_Hidden);

    const QString missing = dir.filePath(QStringLiteral("gone"));
    // A missing folder is reported as a failure and leaves the two loaded fonts in place, both in
    // the registry and in the list.
    EXPECT_FALSE(r.reloadShxFonts(missing, list));
    EXPECT_EQ(r.shxFonts.size(), 2);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(FontRegistry::shxFolderMessageTitle(), QStringLiteral("SHX Font Load"));
    EXPECT_EQ(FontRegistry::shxFolderMessage(missing),
              QStringLiteral("SHX Font directory unavailable or does not exist: ") + missing);

    // A null path succeeds and unloads the SHX fonts. Only the system font remains, hence the
    // count of 1.
    EXPECT_TRUE(r.reloadShxFonts(QString(), list));
    EXPECT_TRUE(r.shxFonts.isEmpty());
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(r.fonts.size(), 1);
}
