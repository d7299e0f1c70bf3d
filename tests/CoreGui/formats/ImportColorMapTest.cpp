// Colours of an import mapped to palette layers.
#include "ImportColorMap.h"

#include "BitmapShape.h"
#include "CutSetting.h"
#include "LayerCutSettings.h"
#include "LayerLists.h"
#include "Palette.h"
#include "PathShape.h"
#include "Prefs.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class ColorMapFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        paletteColours.clear();
        for (int i = 0; i < 32; ++i)
            paletteColours.append(defaultPaletteColour(i));
        prefs = std::make_unique<Prefs>();
        prefs->looseColorMatch = false;
        prefs->matchToolLayerColors = false;
        GlobalPrefs = prefs.get();
        buildLayerLists();
    }
    void TearDown() override
    {
        shapes.clear();
        freeLayerLists();
        GlobalPrefs = nullptr;
    }
    Shape *path()
    {
        shapes.push_back(std::make_unique<PathShape>());
        return shapes.back().get();
    }
    int slotOf(Shape *s) const { return paletteIndexOf(s->cutSetting); }

    std::unique_ptr<Prefs> prefs;
    std::vector<std::unique_ptr<Shape>> shapes;
};

} // namespace

TEST_F(ColorMapFixture, ContestedSlotGoesToTheFirstColour)
{
    ImportColorMap map;
    map.prefs = prefs.get();
    Shape *a = path();
    Shape *b = path();
    Shape *c = path();
    map.addShape(QColor(255, 0, 0), a);   // exact slot 2
    map.addShape(QColor(250, 10, 10), b); // also nearest to 2; nothing else close: lowest free
    map.addShape(QColor(255, 0, 0, 10), c); // alpha does not make another colour
    EXPECT_EQ(map.colorGroups().size(), 2);
    EXPECT_EQ(a->importColorMark, 1);
    EXPECT_EQ(c->importColorMark, 1);
    EXPECT_EQ(b->importColorMark, 2);
    map.assignLayers();
    EXPECT_EQ(slotOf(a), 2);
    EXPECT_EQ(slotOf(c), 2);
    EXPECT_EQ(slotOf(b), 0);
    for (Shape *s : {a, b, c})
        EXPECT_EQ(s->importColorMark, 0);
}

TEST_F(ColorMapFixture, ToolColoursFollowThePreference)
{
    for (bool match : {false, true}) {
        SCOPED_TRACE(match);
        prefs->matchToolLayerColors = match;
        ImportColorMap map;
        map.prefs = prefs.get();
        Shape *s = path();
        map.addShape(QColor(0xf3, 0x69, 0x26), s);
        map.assignLayers();
        EXPECT_EQ(slotOf(s), match ? 30 : 5);
    }
}

TEST_F(ColorMapFixture, ThirtyFiveFarColoursShareTheLastSlot)
{
    ImportColorMap map;
    map.prefs = prefs.get();
    QVector<Shape *> list;
    for (int i = 0; i < 35; ++i) {
        // Violets at least 2560 (squared) away from every palette colour.
        Shape *s = path();
        map.addShape(QColor(40 + 4 * i, 32, 200), s);
        list.append(s);
    }
    map.assignLayers();
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(slotOf(list[i]), i) << i;
    for (int i = 30; i < 35; ++i)
        EXPECT_EQ(slotOf(list[i]), 29) << i;
}

TEST_F(ColorMapFixture, BitmapsTakeTheImageLayer)
{
    ImportColorMap map;
    map.prefs = prefs.get();
    Shape *p = path();
    auto bitmap = std::make_unique<BitmapShape>();
    map.addShape(QColor(0, 0, 255), p);
    map.addShape(QColor(0, 0, 255), bitmap.get());
    map.assignLayers();
    EXPECT_EQ(p->cutSetting, vectorLayers[1]);
    EXPECT_EQ(bitmap->cutSetting, imageLayers[1]);
}

TEST_F(ColorMapFixture, RemovedShapesAndCopies)
{
    ImportColorMap map;
    map.prefs = prefs.get();
    Shape *kept = path();
    Shape *dropped = path();
    Shape *copy = path();
    map.addShape(QColor(0, 0, 255), kept);
    map.addShape(QColor(0, 0, 255), dropped);
    map.removeShape(QColor(0, 0, 255), dropped);
    map.addCopy(kept, copy);
    EXPECT_EQ(copy->importColorMark, kept->importColorMark);
    map.assignLayers();
    EXPECT_EQ(slotOf(kept), 1);
    EXPECT_EQ(slotOf(copy), 1);
    EXPECT_EQ(dropped->cutSetting == vectorLayers[1], false);
}

// A shape is listed once, in the group it was last filed in; one taken out is listed nowhere,
// also when shapes around it were taken out and filed again in between.
TEST_F(ColorMapFixture, EachShapeIsListedOnceWhereItWasLastFiled)
{
    ImportColorMap map;
    map.prefs = prefs.get();
    const QColor blue(0, 0, 255), red(255, 0, 0);
    Shape *a = path(), *b = path(), *c = path(), *gone = path();
    map.addShape(blue, a);
    map.addShape(blue, gone);
    map.addShape(blue, b);
    map.removeShape(blue, a);
    map.addShape(red, a);   // filed again elsewhere
    map.addShape(blue, b);  // filed again in its own group
    map.removeShapes({gone});
    map.addShape(blue, c);
    ASSERT_EQ(map.colorGroups().size(), 2);
    EXPECT_EQ(map.colorGroups().at(0).shapes, (QVector<Shape *>{b, c}));
    EXPECT_EQ(map.colorGroups().at(1).shapes, QVector<Shape *>{a});
    map.removeShape(blue, c);
    EXPECT_EQ(map.colorGroups().at(0).shapes, QVector<Shape *>{b});
    map.assignLayers();
    EXPECT_EQ(slotOf(a), 2);
    EXPECT_EQ(slotOf(b), 1);
    EXPECT_EQ(slotOf(gone), -1);
}

TEST_F(ColorMapFixture, SlotsGivenInTheSecondPassAreTaken)
{
    // Both latecomers are nearest to red, which the first colour holds; with loose matching the
    // dark red slot is close to both. The first takes it; the second must not share it while
    // other close slots are free, and takes the brown one.
    prefs->looseColorMatch = true;
    ImportColorMap map;
    map.prefs = prefs.get();
    Shape *red = path();
    Shape *b = path();
    Shape *c = path();
    map.addShape(QColor(255, 0, 0), red);
    map.addShape(QColor(230, 0, 0), b);
    map.addShape(QColor(228, 0, 0), c);
    map.assignLayers();
    EXPECT_EQ(slotOf(red), 2);
    EXPECT_EQ(slotOf(b), 10);
    EXPECT_EQ(slotOf(c), 26);
}

TEST_F(ColorMapFixture, ToolSlotBitmapsKeepTheirToolSetting)
{
    // A bitmap filed on a tool layer takes that tool slot's own setting, not the first layer's.
    prefs->matchToolLayerColors = true;
    for (int slot : {30, 31}) {
        SCOPED_TRACE(slot);
        ImportColorMap map;
        map.prefs = prefs.get();
        auto bitmap = std::make_unique<BitmapShape>();
        map.addShape(defaultPaletteColour(slot), bitmap.get());
        map.assignLayers();
        EXPECT_EQ(bitmap->cutSetting, layerCutSetting(slot, true));
        EXPECT_NE(bitmap->cutSetting, layerCutSetting(0, true));
    }
}
