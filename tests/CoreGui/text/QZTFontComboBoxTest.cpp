// The font chooser: sections, the row chosen for the current font, stepping over headers, the
// show toggles and the context menu.
#include "QZTFontComboBox.h"

#include "FontRegistry.h"
#include "Prefs.h"
#include "QZTFontFamilyDelegate.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// The first three must be installed system fonts. The last one exists only as the SHX entry the
// fixture registers.
const QString Sans = QStringLiteral("DejaVu Sans");
const QString Serif = QStringLiteral("DejaVu Serif");
const QString Mono = QStringLiteral("DejaVu Sans Mono");
const QString Romans = QStringLiteral("romans");

// Only the kind marks the record as SHX. Family and name are the same string, so a lookup by name
// and the row's text agree.
ZTFont shxFont(const QString &name)
{
    ZTFont f;
    f.kind = ZTFont::Kind_Shx;
    f.family = name;
    f.name = name;
    return f;
}

// The system fonts come from the font database (fonts-dejavu-core); the SHX part is one
// registered entry, as the SHX folder scan would leave it.
class FontCombo : public ::testing::Test
{
protected:
    // The registry is one object for the whole program, so its lists are saved before they are
    // emptied. Only the SHX entry is added here; the system fonts the tests find are filled in
    // when a combo box is built. The preferences must be in place before that as well, since the
    // box reads them while building its rows.
    FontCombo()
    {
        saved = registry().fonts;
        savedSystem = registry().systemFonts;
        savedShx = registry().shxFonts;
        registry().fonts.clear();
        registry().systemFonts.clear();
        registry().shxFonts.clear();
        registry().addFont(shxFont(Romans));
        GlobalPrefs = &prefs;
    }
    // The combo boxes are locals of the tests and already gone here, so none is left to use the
    // cleared preferences pointer or the replaced font lists.
    ~FontCombo() override
    {
        GlobalPrefs = nullptr;
        registry().fonts = saved;
        registry().systemFonts = savedSystem;
        registry().shxFonts = savedShx;
    }
    static FontRegistry &registry() { return FontRegistry::instance(); }

    // A font can have a row in more than one section. Passing a start row past the upper sections
    // finds its later row; -1 means there is none from there on.
    static int rowOf(const QZTFontComboBox &box, const QString &text, int from = 0)
    {
        for (int i = from; i < box.count(); ++i)
            if (box.itemText(i) == text)
                return i;
        return -1;
    }
    // Separators are left out, so the result holds only entries that can be chosen.
    static QStringList actionTexts(QMenu *menu)
    {
        QStringList out;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                out << a->text();
        return out;
    }

    Prefs prefs;
    QVector<ZTFont> saved;
    QMap<QString, ZTFont> savedSystem, savedShx;
};

TEST_F(FontCombo, SectionsAndTheRowOfTheCurrentFont)
{
    {
        // With no favourites and no recent fonts those two sections are missing altogether,
        // headers included, and "All Fonts" moves up to row 0.
        QZTFontComboBox box;
        ASSERT_GT(box.count(), 3);
        EXPECT_EQ(box.itemText(0), QStringLiteral("All Fonts"));
        // The flags tell the kinds of row apart: 8 for a header and, further down, 2 for an SHX
        // font.
        EXPECT_EQ(box.itemData(0, QZTFontComboBox::FlagsRole).toInt(), 8);
        EXPECT_EQ(box.headerRows, QVector<int>{0});
        const int romans = rowOf(box, Romans);
        ASSERT_GT(romans, 0);
        EXPECT_EQ(box.itemData(romans, QZTFontComboBox::FlagsRole).toInt(), 2);
        EXPECT_EQ(box.itemData(romans, QZTFontComboBox::NameRole).toString(), Romans);
        EXPECT_EQ(box.itemData(rowOf(box, Sans), Qt::ToolTipRole).toString(), Sans);
    }

    // Each entry is a kind and a name, with 0 for the system fonts here and 2 for the SHX one. The
    // three favourites give only two rows, so the headers land on 0, 3 and 6 and the full list
    // starts at row 7.
    prefs.fontFavorites = {{0, Serif}, {2, Romans}, {0, QStringLiteral("No Such Font")}};
    prefs.fontRecents = {{0, Mono}, {0, Sans}};
    QZTFontComboBox box;
    EXPECT_EQ(box.itemText(0), QStringLiteral("Favorite"));
    EXPECT_EQ(box.itemText(1), Serif);
    EXPECT_EQ(box.itemText(2), Romans);
    EXPECT_EQ(box.itemText(3), QStringLiteral("Recent")); // the unknown favourite has no row
    EXPECT_EQ(box.itemText(4), Mono);
    EXPECT_EQ(box.itemText(5), Sans);
    EXPECT_EQ(box.itemText(6), QStringLiteral("All Fonts"));
    EXPECT_EQ(box.headerRows, (QVector<int>{0, 3, 6}));
    // Only the row under "All Fonts" was seen to carry a tool tip above; the favourite row of the
    // same kind of font has none.
    EXPECT_FALSE(box.itemData(1, Qt::ToolTipRole).isValid());

    // A favourite is shown in its favourite row; a font only recent in its "All Fonts" row.
    box.setCurrentFont(Serif);
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(box.lastIndex, 1);
    // This font has a row under "Recent" too, row 4. The search from row 7 makes sure that the row
    // in the full list was chosen.
    box.setCurrentFont(Mono);
    EXPECT_EQ(box.currentIndex(), rowOf(box, Mono, 7));
}

TEST_F(FontCombo, SetCurrentFontReportsOnlyChanges)
{
    QZTFontComboBox box;
    QSignalSpy changed(&box, &QZTFontComboBox::currentZTFontChanged);
    box.setCurrentFont(QStringLiteral("dejavu serif")); // looked up without regard to case
    ASSERT_EQ(changed.count(), 1);
    // The signal carries the registry's own spelling and not the one passed in, so receivers can
    // compare names directly.
    EXPECT_EQ(changed.last().first().value<ZTFont>().name, Serif);
    EXPECT_EQ(box.currentText(), Serif);
    // Neither call may report anything: the first names the font that is already current, the
    // second a font that cannot be found and so leaves the current one in place.
    box.setCurrentFont(Serif);
    box.setCurrentFont(QStringLiteral("Unknown"));
    EXPECT_EQ(changed.count(), 1);

    // A font the registry does not know can be current; it has no row and row 0 shows.
    ZTFont stranger;
    stranger.name = QStringLiteral("Stranger");
    // Passing a whole font record skips the lookup by name. That is why an unknown font is
    // accepted here although its name alone would have been ignored.
    box.setCurrentFont(stranger);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(box.currentFont.name, QStringLiteral("Stranger"));
    EXPECT_EQ(box.currentIndex(), 0);
}

TEST_F(FontCombo, ChoosingRows)
{
    prefs.fontFavorites = {{0, Serif}};
    QZTFontComboBox box;
    // Rows are now 0 "Favorite", 1 the serif font, 2 "All Fonts" and fonts from 3 on. The spy is
    // created after this call, so the change made here is not counted.
    box.setCurrentFont(Serif);
    QSignalSpy changed(&box, &QZTFontComboBox::currentZTFontChanged);

    // A click on a header changes nothing.
    box.setCurrentIndex(2);
    // The box itself has already moved to the header when it hears of the choice, so it has to go
    // back to the last valid row, which is 1.
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(box.currentFont.name, Serif);
    EXPECT_EQ(changed.count(), 0);

    // The font already current, in another section: nothing, and the previous row again.
    box.setCurrentIndex(rowOf(box, Serif, 3));
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(changed.count(), 0);

    // A real change reports once and moves the current font, the highlighted font and the
    // remembered row together. If the remembered row lagged behind, the next click on a header
    // would go back to the wrong place.
    box.setCurrentIndex(rowOf(box, Romans));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(box.currentFont.isShx());
    EXPECT_EQ(box.highlightedFont.name, Romans);
    EXPECT_EQ(box.lastIndex, rowOf(box, Romans));
}

TEST_F(FontCombo, KeysAndWheelStepOverHeaders)
{
    prefs.fontFavorites = {{0, Serif}};
    QZTFontComboBox box;
    box.setCurrentFont(Serif); // row 1, just above the "All Fonts" header
    QSignalSpy changed(&box, &QZTFontComboBox::currentZTFontChanged);
    // One step down from row 1 would be row 2, the header, so the box goes on in the same
    // direction to row 3.
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.currentIndex(), 3);
    EXPECT_EQ(box.currentFont.name, box.itemText(3));
    EXPECT_EQ(changed.count(), 0);
    // No direction may remain once the key is handled. A header chosen directly returns to the
    // previous row, while one reached by key is passed over, and a leftover direction would mix up
    // the two.
    EXPECT_EQ(box.navDirection, 0);

    // Up from the first font row after the header lands above it, on the favourite.
    box.setCurrentIndex(4);
    // Going to row 4 and back makes row 3 an ordinary choice, not just the place where the step
    // over the header ended.
    box.setCurrentIndex(3);
    ASSERT_EQ(box.currentIndex(), 3);
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(box.currentFont.name, Serif);

    // The wheel steps the same way.
    const struct
    {
        int dy;
        bool inverted;
        int expectedRow;
    } wheels[] = {{-120, false, 3}, {120, false, 1}};
    for (const auto &w : wheels) {
        // Every round has to start from row 1 again, as the first one ends on row 3.
        box.setCurrentFont(Serif);
        box.setCurrentIndex(1);
        ASSERT_EQ(box.currentIndex(), 1);
        // The pixel delta is left empty and the movement is given as an angle delta, where 120 is
        // one notch of an ordinary wheel.
        QWheelEvent event(QPointF(5, 5), box.mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, w.dy), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, w.inverted);
        QApplication::sendEvent(&box, &event);
        EXPECT_EQ(box.currentIndex(), w.expectedRow) << w.dy << w.inverted;
        EXPECT_EQ(box.navDirection, 0);
    }
}

TEST_F(FontCombo, HighlightingKeepsTheFontUnderTheMouse)
{
    QZTFontComboBox box;
    box.setCurrentFont(Sans);
    const int serif = rowOf(box, Serif);
    // Moving over a row is kept apart from choosing it: only the highlighted font changes, which
    // lets a listener preview a font without making it current.
    box.onHighlighted(serif);
    EXPECT_EQ(box.highlightedFont.name, Serif);
    EXPECT_EQ(box.currentFont.name, Sans);
    box.onHighlighted(0); // a header is ignored
    EXPECT_EQ(box.highlightedFont.name, Serif);
}

TEST_F(FontCombo, PopupOpeningAndClosingAreReported)
{
    QZTFontComboBox box;
    box.show();
    QSignalSpy popup(&box, &QZTFontComboBox::popupStateChanged);
    // Opening and closing send one signal each, with true and then false. A listener that previews
    // fonts needs the second one to know when to restore them.
    box.showPopup();
    box.hidePopup();
    ASSERT_EQ(popup.count(), 2);
    EXPECT_TRUE(popup.at(0).first().toBool());
    EXPECT_FALSE(popup.at(1).first().toBool());
}

TEST_F(FontCombo, ShowTogglesKeepOneKindShown)
{
    QZTFontComboBox box;
    box.setCurrentFont(Sans);
    // The sans font is current throughout, which matters below: it keeps its row even while the
    // system fonts are switched off.
    box.onShowSHX(false);
    EXPECT_EQ(rowOf(box, Romans), -1);
    box.onShowTTF(false); // both off would list nothing: SHX comes back
    EXPECT_TRUE(prefs.fontsShowSHX);
    EXPECT_FALSE(prefs.fontsShowTTF);
    EXPECT_NE(rowOf(box, Romans), -1);
    EXPECT_EQ(rowOf(box, Serif), -1);
    EXPECT_NE(rowOf(box, Sans), -1); // the current font stays listed
    // The same rule from the other side. System fonts are off at this point, so switching SHX off
    // as well turns them on again.
    box.onShowSHX(false);
    EXPECT_TRUE(prefs.fontsShowTTF);
    EXPECT_FALSE(prefs.fontsShowSHX);

    // The caller owns the menu. Both kind toggles are offered here because the registry holds
    // fonts of both kinds.
    std::unique_ptr<QMenu> menu(box.createContextMenu());
    const QStringList texts = actionTexts(menu.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("Show System Fonts")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Show SHX Fonts")));
}

TEST_F(FontCombo, WithoutShxFontsEveryFontIsListedAndTheKindTogglesAreAbsent)
{
    // Removing the SHX entry leaves one kind only. System fonts are listed although the preference
    // set here says they are off, since obeying it would leave the box empty.
    registry().shxFonts.clear();
    registry().fonts.clear();
    prefs.fontsShowTTF = false;
    QZTFontComboBox box;
    EXPECT_NE(rowOf(box, Serif), -1);
    std::unique_ptr<QMenu> menu(box.createContextMenu());
    const QStringList texts = actionTexts(menu.get());
    EXPECT_FALSE(texts.contains(QStringLiteral("Show System Fonts")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Show SHX Fonts")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Show Hidden Fonts")));
}

TEST_F(FontCombo, HiddenFontsAreListedWhenCurrentShownOrFavourite)
{
    prefs.fontsHidden = {{0, Serif}};
    QZTFontComboBox box;
    EXPECT_EQ(rowOf(box, Serif), -1);
    // The toggle rebuilds the rows, so row numbers found earlier no longer hold and are looked up
    // again after each call.
    box.onShowHidden(true);
    const int shown = rowOf(box, Serif);
    ASSERT_NE(shown, -1);
    // A hidden font that is shown anyway is marked with 0x80 in its flags, which sets it apart
    // from the ordinary rows.
    EXPECT_EQ(box.itemData(shown, QZTFontComboBox::FlagsRole).toInt(), 0x80);
    box.onShowHidden(false);
    EXPECT_EQ(rowOf(box, Serif), -1);

    prefs.fontFavorites = {{0, Serif}};
    // Assigning the field directly sends no signal from the preferences, so the rows have to be
    // rebuilt by hand.
    box._q_updateModel();
    // A favourite keeps its row at the top even while it is hidden. The search from row 2 shows
    // that it is still missing from the full list.
    EXPECT_EQ(rowOf(box, Serif), 1);
    EXPECT_EQ(rowOf(box, Serif, 2), -1);
    // Becoming the current font brings the hidden font back into the full list as well, in
    // addition to its favourite row.
    box.setCurrentFont(registry().systemFont(Serif));
    EXPECT_NE(rowOf(box, Serif, 2), -1);
}

TEST_F(FontCombo, MenuManagesFavouritesAndHiddenFontsOfTheCurrentRow)
{
    QZTFontComboBox box;
    box.setCurrentFont(Serif);
    // The entries are chosen when the menu is created, so a new menu is built after each change to
    // see the opposite entry.
    std::unique_ptr<QMenu> menu(box.createContextMenu());
    QStringList texts = actionTexts(menu.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("Add to Favorites")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Hide this font")));

    box.onAddFavorite();
    ASSERT_EQ(prefs.fontFavorites.size(), 1);
    EXPECT_EQ(prefs.fontFavorites.first().name, Serif);
    EXPECT_EQ(box.itemText(0), QStringLiteral("Favorite")); // the preferences' signal rebuilt it
    // The rebuild has moved all rows down, and the current font is now shown by its new favourite
    // row.
    EXPECT_EQ(box.currentIndex(), 1);
    menu.reset(box.createContextMenu());
    EXPECT_TRUE(actionTexts(menu.get()).contains(QStringLiteral("Remove from Favorites")));
    box.onRemoveFavorite();
    EXPECT_TRUE(prefs.fontFavorites.isEmpty());

    box.setCurrentFont(Romans);
    box.onAddHidden();
    ASSERT_EQ(prefs.fontsHidden.size(), 1);
    EXPECT_EQ(prefs.fontsHidden.first().kind, 2);
    // Hiding is recorded twice: as an entry in the preferences and as a bit added to the kind of
    // the registry's own font. Removing it has to undo both, which is why both are checked again
    // at the end.
    EXPECT_TRUE(registry().shxFont(Romans).kind & ZTFont::Kind_Hidden);
    menu.reset(box.createContextMenu());
    EXPECT_TRUE(actionTexts(menu.get()).contains(QStringLiteral("Remove from Hidden fonts")));
    box.onRemoveHidden();
    EXPECT_TRUE(prefs.fontsHidden.isEmpty());
    EXPECT_FALSE(registry().shxFont(Romans).kind & ZTFont::Kind_Hidden);
}

// A header row is no font: the menu offers no favourite or hidden entry for it, and the actions
// store nothing.
TEST_F(FontCombo, AHeaderRowIsNeitherFavouriteNorHidden)
{
    QZTFontComboBox box;
    ZTFont stranger;
    stranger.name = QStringLiteral("Stranger");
    // An unknown font has no row, so the box falls back to row 0. This is a way to get a header as
    // the current row, which a direct choice would refuse.
    box.setCurrentFont(stranger); // row 0, the header, shows
    ASSERT_EQ(box.currentIndex(), 0);
    std::unique_ptr<QMenu> menu(box.createContextMenu());
    const QStringList texts = actionTexts(menu.get());
    EXPECT_FALSE(texts.contains(QStringLiteral("Add to Favorites")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Hide this font")));
    box.onAddFavorite();
    box.onAddHidden();
    EXPECT_TRUE(prefs.fontFavorites.isEmpty());
    EXPECT_TRUE(prefs.fontsHidden.isEmpty());
}

TEST_F(FontCombo, RowsArePaintedByKind)
{
    // Both settings are needed: the first hides the serif font, the second gives it a row all the
    // same, so that there is a hidden row to paint.
    prefs.fontsHidden = {{0, Serif}};
    prefs.fontsShowHidden = true;
    QZTFontComboBox box;
    QZTFontFamilyDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 300, 30);
    option.palette = box.palette();
    option.font = box.font();
    // The state leaves out selection and mouse-over, so their colours cannot cover the background
    // being checked.
    option.state = QStyle::State_Enabled;

    // The image starts out white, so a pixel that is still white afterwards belongs to a row whose
    // background the delegate left alone, as it does for the sans font.
    auto paintRow = [&](int row) {
        QImage image(300, 30, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        delegate.paint(&p, option, box.model()->index(row, 0));
        return image;
    };
    // Far right of the row, past the text: the background alone.
    EXPECT_EQ(paintRow(0).pixel(299, 15), option.palette.dark().color().rgb());
    EXPECT_EQ(paintRow(rowOf(box, Serif)).pixel(299, 15), option.palette.button().color().rgb());
    EXPECT_EQ(paintRow(rowOf(box, Sans)).pixel(299, 15), QColor(Qt::white).rgb());
    const QSize size = delegate.sizeHint(option, box.model()->index(rowOf(box, Sans), 0));
    EXPECT_GT(size.width(), 0);
    // Rows must be taller than one line of the view's own font.
    EXPECT_GT(size.height(), QFontMetrics(option.font).height());
}

} // namespace
