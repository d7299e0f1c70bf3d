// The font chooser: the registry's fonts, selection by name and the reported font.
#include "QZTFontComboBox.h"

#include "FontRegistry.h"

#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

ZTFont font(const char *family, bool shx = false)
{
    ZTFont f;
    f.family = QLatin1String(family);
    f.name = f.family;
    if (shx)
        f.kind = ZTFont::Kind_Shx;
    return f;
}

class FontComboTest : public ::testing::Test
{
protected:
    FontComboTest()
    {
        saved = registry().fonts;
        savedSystem = registry().systemFonts;
        savedShx = registry().shxFonts;
        registry().fonts.clear();
        registry().systemFonts.clear();
        registry().shxFonts.clear();
        registry().addFont(font("Alpha"));
        registry().addFont(font("Beta"));
        registry().addFont(font("romans", true));
        ZTFont hidden = font("Hidden");
        hidden.kind |= ZTFont::Kind_Hidden;
        registry().addFont(hidden);
    }
    ~FontComboTest() override
    {
        registry().fonts = saved;
        registry().systemFonts = savedSystem;
        registry().shxFonts = savedShx;
    }
    static FontRegistry &registry() { return FontRegistry::instance(); }

    QVector<ZTFont> saved;
    QMap<QString, ZTFont> savedSystem, savedShx;
};

} // namespace

TEST_F(FontComboTest, ListsTheVisibleRegistryFonts)
{
    QZTFontComboBox box;
    QStringList rows;
    for (int i = 0; i < box.count(); ++i)
        rows << box.itemText(i);
    EXPECT_EQ(rows, (QStringList{"Alpha", "Beta", "romans"}));
}

TEST_F(FontComboTest, SetCurrentFontByName)
{
    const struct
    {
        const char *asked;
        const char *current; // the font afterwards
        bool shx;
        int changes;
    } rows[] = {
        {"beta", "Beta", false, 1},
        {"ROMANS", "romans", true, 1},
        {"Unknown", "Alpha", false, 0}, // nothing changes
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.asked);
        QZTFontComboBox box;
        box.setCurrentFont(QStringLiteral("Alpha"));
        QSignalSpy changed(&box, &QZTFontComboBox::currentZTFontChanged);
        box.setCurrentFont(QLatin1String(row.asked));
        EXPECT_EQ(box.currentFont.name, QLatin1String(row.current));
        EXPECT_EQ(box.currentFont.isShx(), row.shx);
        EXPECT_EQ(box.currentText(), QLatin1String(row.current));
        EXPECT_EQ(changed.count(), row.changes);
    }
}

TEST_F(FontComboTest, ChoosingARowReportsItsFont)
{
    QZTFontComboBox box;
    QSignalSpy changed(&box, &QZTFontComboBox::currentZTFontChanged);
    box.setCurrentIndex(2);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().value<ZTFont>().name, QStringLiteral("romans"));
    EXPECT_TRUE(box.currentFont.isShx());
}

// A rebuild of the font lists keeps the chosen font selected.
TEST_F(FontComboTest, RebuildKeepsTheCurrentFont)
{
    QZTFontComboBox box;
    box.setFontFilters(13);
    EXPECT_EQ(box.fontFilters, 13);
    box.setCurrentFont(QStringLiteral("Beta"));
    registry().addFont(font("Aardvark"));
    emit qApp->fontDatabaseChanged();
    EXPECT_EQ(box.count(), 4);
    EXPECT_EQ(box.currentText(), QStringLiteral("Beta"));
    EXPECT_EQ(box.currentFont.name, QStringLiteral("Beta"));
}
