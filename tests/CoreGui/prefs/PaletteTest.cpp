// The palette: compiled colours, "palette.json", the layer lists and the look-ups by colour.
#include "Palette.h"

#include "CutLayer.h"
#include "CutSetting.h"
#include "LayerCutSettings.h"
#include "LayerLists.h"
#include "Prefs.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Fresh lists and preferences for each case; the globals are restored after.
class PaletteFixture : public ::testing::Test
{
protected:
    // The order matters: the lists take their colours from paletteColours, so these are filled
    // first, and GlobalPrefs and DefaultImgSetting exist before the build, after which
    // ListsAsBuilt finds the image default filled in.
    void SetUp() override
    {
        paletteColours.clear();
        for (int i = 0; i < 32; ++i)
            paletteColours.append(defaultPaletteColour(i));
        prefs = std::make_unique<Prefs>();
        prefs->looseColorMatch = false;
        GlobalPrefs = prefs.get();
        DefaultImgSetting = new CutSetting;
        buildLayerLists();
    }
    // The lists are released while the other globals still exist. GlobalPrefs is cleared because
    // it points into the prefs member, which dies with the fixture right after this.
    void TearDown() override
    {
        freeLayerLists();
        delete DefaultImgSetting;
        DefaultImgSetting = nullptr;
        GlobalPrefs = nullptr;
        CurrentPaletteIndex = -1;
    }
    std::unique_ptr<Prefs> prefs;
};

QString hex(const QColor &c)
{
    // QColor writes the form #rrggbb; cutting the first character leaves the six digits used in
    // the expected values.
    return c.name(QColor::HexRgb).mid(1);
}

} // namespace

TEST_F(PaletteFixture, ListsAsBuilt)
{
    // 30 colours and two tools make 32 palette records. The vector list adds the virtual array to
    // reach 33, while the image list has the 30 colour slots alone.
    ASSERT_EQ(paletteLayers.size(), 32);
    ASSERT_EQ(vectorLayers.size(), 33);
    ASSERT_EQ(imageLayers.size(), 30);
    EXPECT_EQ(vectorLayers[0]->name, QStringLiteral("C00"));
    EXPECT_EQ(vectorLayers[29]->name, QStringLiteral("C29"));
    EXPECT_EQ(vectorLayers[30]->name, QStringLiteral("T1"));
    EXPECT_EQ(vectorLayers[31]->name, QStringLiteral("T2"));
    EXPECT_EQ(vectorLayers[32]->name, QStringLiteral("VirtArray"));
    EXPECT_EQ(imageLayers[7]->name, QStringLiteral("C07"));
    for (CutSetting *s : vectorLayers)
        EXPECT_EQ(s->priority, -1);
    EXPECT_EQ(vectorLayers[30]->subLayers.first().type, 5);
    EXPECT_FALSE(vectorLayers[30]->doOutput);
    EXPECT_EQ(imageLayers[3]->subLayers.first().type, 4);
    // Both settings of a colour slot share the palette record.
    EXPECT_EQ(vectorLayers[3]->layer, paletteLayers[3]);
    EXPECT_EQ(imageLayers[3]->layer, paletteLayers[3]);
    // Kind 2 marks a tool record and kind 1 a colour record.
    EXPECT_EQ(paletteLayers[30]->kind, 2);
    EXPECT_EQ(paletteLayers[5]->kind, 1);
    EXPECT_EQ(hex(paletteLayers[30]->colour), QStringLiteral("f36926"));
    EXPECT_EQ(DefaultImgSetting->subLayers.first().type, 4);
    EXPECT_FLOAT_EQ(DefaultImgSetting->subLayers.first().maxPower, 20.0f);
    EXPECT_EQ(DefaultImgSetting->ditherMode, 4);
    EXPECT_FLOAT_EQ(DefaultImgSetting->dpi, 254.0f);
}

TEST_F(PaletteFixture, SlotLookups)
{
    // An index beyond either end yields slot 0, not null, so callers get a usable record.
    EXPECT_EQ(paletteEntry(40), paletteLayers[0]);
    EXPECT_EQ(paletteEntry(-1), paletteLayers[0]);
    EXPECT_EQ(layerCutSetting(5, true), imageLayers[5]);
    EXPECT_EQ(layerCutSetting(-3, false), vectorLayers[0]);
    // A bitmap meant for a tool layer gets the tool setting, whose output is off, not "C00".
    EXPECT_EQ(layerCutSetting(30, true), vectorLayers[30]);
    EXPECT_EQ(layerCutSetting(31, true), vectorLayers[31]);
    EXPECT_FALSE(layerCutSetting(31, true)->doOutput);
    // Index 32 exists in the vector list but lies outside the palette, so the look-up must not
    // return VirtArray and falls back to image slot 0.
    EXPECT_EQ(layerCutSetting(32, true), imageLayers[0]);
    CurrentPaletteIndex = 30;
    EXPECT_EQ(currentLayerCutSetting(true), vectorLayers[30]);
    EXPECT_EQ(currentPaletteEntry(), paletteLayers[30]);
    EXPECT_EQ(paletteIndexOf(vectorLayers[12]), 12);
    EXPECT_EQ(paletteIndexOf(imageLayers[12]), 12);
    // A setting that is in neither list has no slot, and the result is -1. Here slot 0 would be
    // wrong, because the caller could not tell it from a real match.
    CutSetting stranger;
    EXPECT_EQ(paletteIndexOf(&stranger), -1);
}

TEST_F(PaletteFixture, NearestColour)
{
    // Distances are sums of squared channel differences: (250, 5, 5) against pure red gives 25 +
    // 25 + 25 = 75. The strict match still accepts 2117 but refuses the 5275 that the loose match
    // allows.
    struct Row { const char *name; QColor colour; bool tools; bool loose; int slot; };
    const Row rows[] = {
        {"exact red", QColor(255, 0, 0), false, false, 2},
        {"near red, distance 75", QColor(250, 5, 5), false, false, 2},
        {"nothing close", QColor(128, 64, 200), false, false, -1},
        {"loose match reaches slot 17 at 5275", QColor(128, 64, 200), false, true, 17},
        {"tool colour with tools", QColor(0xf3, 0x69, 0x26), true, false, 30},
        {"tool colour without tools: orange at 2117", QColor(0xf3, 0x69, 0x26), false, false, 5},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        prefs->looseColorMatch = row.loose;
        EXPECT_EQ(nearestPaletteIndex(row.colour, row.tools), row.slot);
    }
    prefs->looseColorMatch = false;
    // The second argument is a bit mask of slots already taken, bit n for slot n. With all bits
    // set nothing is left. With bit 2 set, red loses its own slot and no other is close enough, so
    // both give -1.
    EXPECT_EQ(nearestFreePaletteIndex(QColor(255, 0, 0), ~quint64(0)), -1);
    EXPECT_EQ(nearestFreePaletteIndex(QColor(255, 0, 0), quint64(1) << 2), -1);
    EXPECT_EQ(nearestFreePaletteIndex(QColor(0xa0, 0, 0), 0), 10);
}

TEST_F(PaletteFixture, PaletteJson)
{
    // An entry's position in the array is its slot. A number or an unreadable string is passed
    // over without moving the rest, so the fourth string lands in slot 3. Of eight digits the
    // first two are dropped. More than 32 entries refuse the array as a whole, and the result can
    // be true although no colour changed.
    struct Row { const char *name; QByteArray json; bool used; QMap<int, QString> changed; };
    const Row rows[] = {
        {"strings, a number and a bad string", R"(["ff0000",5,"zz","0x00ff00"])", true,
         {{0, "ff0000"}, {3, "00ff00"}}},
        {"alpha dropped", R"(["80ff0000"])", true, {{0, "ff0000"}}},
        {"33 strings", "[" + QByteArray("\"ffffff\",").repeated(32) + "\"ffffff\"]", false, {}},
        {"empty array", "[]", false, {}},
        {"an object", R"({"a":"ff0000"})", false, {}},
        {"not JSON", "ff0000", false, {}},
        {"a leading number sign", R"(["#ff0000"])", true, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the compiled colours, so a change made by one row cannot satisfy or
        // spoil the next.
        QVector<QColor> colours;
        for (int i = 0; i < 32; ++i)
            colours.append(defaultPaletteColour(i));
        EXPECT_EQ(applyPaletteJson(row.json, colours), row.used);
        for (int i = 0; i < 32; ++i) {
            // Slots without an entry in the row must still show their compiled colour, which also
            // proves that refused input changes nothing.
            const QString expected = row.changed.value(i, hex(defaultPaletteColour(i)));
            EXPECT_EQ(hex(colours[i]), expected) << "slot " << i;
            EXPECT_EQ(colours[i].alpha(), 255);
        }
    }
}

TEST_F(PaletteFixture, PaletteFileOfThePreferencesFolder)
{
    QTemporaryDir dir;
    loadPaletteFile(dir.path()); // no file: compiled colours stay
    EXPECT_EQ(hex(paletteColours[1]), QStringLiteral("0000ff"));
    QFile f(dir.filePath("palette.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(["123456"])");
    f.close();
    loadPaletteFile(dir.path());
    EXPECT_EQ(hex(paletteColours[0]), QStringLiteral("123456"));
    // Loading the file changes paletteColours alone. The palette records, and with them the
    // layers, take the new colour when the lists are built again.
    buildLayerLists();
    EXPECT_EQ(hex(paletteLayers[0]->colour), QStringLiteral("123456"));
}

// A stored paste buffer reads a slot index and so points at a palette record; building the
// lists again freed that record under it.
TEST_F(PaletteFixture, PasteBufferKeepsARecordAcrossARebuild)
{
    // The setting now points at a record that belongs to the lists about to be rebuilt.
    DefaultImgSetting->setLayer(paletteLayers[7]);
    buildLayerLists();
    ASSERT_NE(DefaultImgSetting->layer, nullptr);
    // After the rebuild the setting holds a record outside the palette, flagged as its own, and
    // therefore has to release it itself.
    EXPECT_FALSE(paletteLayers.contains(DefaultImgSetting->layer));
    EXPECT_TRUE(DefaultImgSetting->layer->owned);
    // Taking another record releases the own one without touching freed memory.
    DefaultImgSetting->setLayer(paletteLayers[3]);
    EXPECT_EQ(DefaultImgSetting->layer, paletteLayers[3]);
}
