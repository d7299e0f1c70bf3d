/*
 * Checks the palette from its pixels up to the window's use counts. The first cases render icons
 * without a window and probe single pixels for label ink and for the transparent ring. The fixture
 * cases then compare the palette bar with the layer lists slot by slot, and recount layer use in a
 * document with a plain, a grouped and an array shape. Slot numbers tie it together: the same
 * index picks the button, the icon and the vector layer.
 */
#include "LayerWindowFixture.h"

#include "ArrayShape.h"
#include "CutLayer.h"
#include "GroupShape.h"
#include "LayerPalette.h"
#include "PaletteIcons.h"
#include "Prefs.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QToolBar>
#include <QToolButton>

namespace {

// Whether some pixel of the image has the colour (the label is drawn in it).
bool hasPixel(const QImage &image, QRgb colour)
{
    // Alpha is masked off on both sides, so a colour written with six digits matches an opaque
    // pixel.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                return true;
    return false;
}

} // namespace

TEST(PaletteIcons, LabelsAndTheirColour)
{
    struct Row
    {
        int slot;
        // Kind 1 labels show the slot in two digits, 9 as "09"; kind 2 labels count from slot 30,
        // so 31 gives "T2".
        int kind;
        QRgb colour;
        const char *text;
        bool white;
    };
    // T1 at about 0.55 takes black and T2 at 0.45 takes white, so these two rows hold the switch
    // of ink between them.
    const Row rows[] = {
        {29, 1, 0xffdb66, "29", false}, // luminance about 0.84
        {9, 1, 0x0000a0, "09", true},
        {0, 1, 0x000000, "00", true},
        {30, 2, 0xf36926, "T1", false},
        {31, 2, 0x0c96d9, "T2", true},  // 0.3 x 0.047 + 0.6 x 0.588 + 0.1 x 0.851 = 0.45
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const QColor colour = QColor::fromRgb(row.colour);
        EXPECT_EQ(paletteLabelText(row.slot, row.kind), QLatin1String(row.text));
        EXPECT_EQ(paletteLabelIsWhite(colour), row.white);
        const PaletteIconImages labelled = makePaletteIconImages(row.slot, colour, row.kind, true, QApplication::font());
        EXPECT_EQ(labelled.large.size(), QSize(128, 128));
        EXPECT_EQ(labelled.small.size(), QSize(60, 40));
        // The digits are drawn, in "Arial" or what fontconfig puts in its place.
        EXPECT_TRUE(hasPixel(labelled.large, row.white ? 0xffffff : 0x000000));
        // No row's fill equals its ink, so ink found in the labelled icon comes from the label,
        // and the unlabelled one must have none.
        const PaletteIconImages plain = makePaletteIconImages(row.slot, colour, row.kind, false, QApplication::font());
        EXPECT_FALSE(hasPixel(plain.large, row.white ? 0xffffff : 0x000000));
    }
}

TEST(PaletteIcons, SelectedIconHasATransparentRingInsideItsFrame)
{
    const QImage ring = makePaletteIconImages(2, Qt::red, 1, false, QApplication::font()).selected;
    // Along y = 20 the icon goes opaque at 0, clear at 1 and 2, opaque from 3, clear at 57 and 58,
    // opaque at 59.
    const struct { int x, y; bool clear; } points[] = {
        {0, 0, false},  {59, 39, false}, {30, 0, false}, {0, 20, false}, {59, 20, false}, {30, 39, false},
        {1, 1, true},   {30, 2, true},   {57, 3, true},  {1, 20, true},  {2, 20, true},   {57, 20, true},
        {58, 20, true}, {30, 36, true},  {30, 38, true}, {30, 20, false}, {3, 20, false},  {30, 4, false},
    };
    for (const auto &p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(qAlpha(ring.pixel(p.x, p.y)) == 0, p.clear);
    }
}

TEST_F(LayerWindowTest, PaletteBarHasOneIconAndTipPerSlot)
{
    auto *bar = child<QToolBar>("tbCutPalette");
    ASSERT_EQ(paletteIcons.size(), 32);
    ASSERT_EQ(paletteSelectedIcons.size(), 32);
    // One more vector layer than the 32 icons, so the slot index below stays in range.
    EXPECT_EQ(vectorLayers.size(), 33);
    EXPECT_EQ(imageLayers.size(), 30);
    window->refreshPaletteActions();
    int slot = 0;
    for (QAction *a : bar->actions()) {
        // A separator is an action too; counting it would shift every later slot against
        // vectorLayers.
        if (a->isSeparator())
            continue;
        SCOPED_TRACE(slot);
        EXPECT_FALSE(a->icon().isNull());
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), vectorLayers[slot]->name);
        EXPECT_EQ(a->isChecked(), slot == 0) << "the constructor makes slot 0 current";
        ++slot;
    }
    EXPECT_EQ(slot, 32);
}

TEST_F(LayerWindowTest, CurrentSlotIsTheOnlyCheckedOne)
{
    auto *bar = child<QToolBar>("tbCutPalette");
    // Slot 5 comes twice because choosing the current slot again must not uncheck it; 31 and 0 are
    // the two ends of the bar.
    for (int slot : {5, 5, 31, 0}) {
        window->setCurrentPaletteIndex(slot);
        EXPECT_EQ(CurrentPaletteIndex, slot);
        int checked = 0;
        for (QAction *a : bar->actions())
            checked += a->isChecked() ? 1 : 0;
        EXPECT_EQ(checked, 1);
    }
}

TEST_F(LayerWindowTest, UseCountsWalkGroupsAndSkipVirtualArrays)
{
    addRect(3);
    auto *group = new GroupShape;
    for (int k = 0; k < 2; ++k) {
        auto *r = new RectShape(5.0f, 5.0f);
        r->cutSetting = layerCutSetting(4, false);
        // These two rectangles are reachable only through the group, so slot 4 reaches 2 only if
        // the count descends into it.
        group->addChild(r, false);
    }
    CurrentDocument->addShape(group, false);
    auto *array = new ArrayShape;
    array->cutSetting = layerCutSetting(9, false);
    CurrentDocument->addShape(array, false);
    // Wrong counts on purpose: the recount must put them right.
    vectorLayers[3]->refCount = 7;
    // The three presets differ in kind: slot 3 is too high, 7 for 1, slot 4 too low, 0 for 2, and
    // slot 9 is marked used though the array must not count.
    vectorLayers[4]->refCount = 0;
    vectorLayers[9]->refCount = 2;
    window->resetLayerUseFlags();
    EXPECT_EQ(vectorLayers[3]->refCount, 1);
    EXPECT_EQ(vectorLayers[4]->refCount, 2);
    EXPECT_EQ(vectorLayers[9]->refCount, 0);
    EXPECT_EQ(LayerPalette::checkLayerRefCounts(CurrentDocument), 0);
    // Off by three but in one layer, so the result of 1 is the number of layers that disagree, not
    // the size of the difference.
    vectorLayers[4]->refCount = 5;
    EXPECT_EQ(LayerPalette::checkLayerRefCounts(CurrentDocument), 1) << "only compares";
    EXPECT_EQ(vectorLayers[4]->refCount, 5);
    // The shapes are still in the document here, so the zeros come from clearing and not from a
    // recount.
    window->clearLayerLists();
    for (CutSetting *s : vectorLayers + imageLayers)
        EXPECT_EQ(s->refCount, 0);
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
}
